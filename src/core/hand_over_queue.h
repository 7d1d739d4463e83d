#pragma once
// Items handed from one thread to another with a few in flight, so neither waits on the
// other's every step: the producer takes a free item, fills it and gives it full; the consumer
// takes it full, empties it and gives it back free. The depth bounds the memory in flight.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace glintra {

namespace hand_over_detail {
// Lets the other thread of a shared core run on while this one waits awake for a while.
void pauseAwhile();
} // namespace hand_over_detail

template <typename Item>
class HandOverQueue {
public:
    explicit HandOverQueue(size_t depth)
    {
        for (size_t i = 0; i < depth; ++i)
            free_.push_back(std::make_unique<Item>());
        freeCount_.store(free_.size());
    }
    HandOverQueue(const HandOverQueue &) = delete;
    HandOverQueue &operator=(const HandOverQueue &) = delete;

    // Nothing once the queue is closed.
    std::unique_ptr<Item> takeFree() { return take(free_, true); }
    // idle is called every kIdleEvery while no item is there (a slow disk, large entries), so a
    // window's events go on being let through. Nothing once it is closed and empty.
    std::unique_ptr<Item> takeFull(const std::function<void()> &idle = {}) { return take(full_, false, idle); }
    void giveFree(std::unique_ptr<Item> item) { give(free_, std::move(item)); }
    void giveFull(std::unique_ptr<Item> item) { give(full_, std::move(item)); }
    // The producer has ended, or must: takeFree gives nothing more, takeFull what is left and
    // then nothing.
    void close()
    {
        {
            std::lock_guard lock(mutex_);
            closed_.store(true, std::memory_order_release);
        }
        ready_.notify_all();
    }

    static constexpr std::chrono::milliseconds kIdleEvery{20};

private:
    using List = std::deque<std::unique_ptr<Item>>;

    std::unique_ptr<Item> take(List &from, bool noneOnceClosed, const std::function<void()> &idle = {})
    {
        waitAwake(countOf(from));
        std::unique_lock lock(mutex_);
        const auto ready = [&] { return !from.empty() || closed_; };
        if (!idle) {
            ready_.wait(lock, ready);
        } else {
            while (!ready_.wait_for(lock, kIdleEvery, ready)) {
                lock.unlock();
                idle();
                lock.lock();
            }
        }
        if (from.empty() || (closed_ && noneOnceClosed))
            return nullptr;
        auto item = std::move(from.front());
        from.pop_front();
        countOf(from).store(from.size(), std::memory_order_release);
        return item;
    }

    // An item is usually a fraction of a millisecond away: waiting for it awake spares both
    // sides the sleep and the wake-up, which on a virtual machine cost tens of microseconds each
    // (an interrupt between processors). Measured: in busy hours, verifying a cache's listing
    // took a tenth less with it.
    void waitAwake(const std::atomic<size_t> &count) const
    {
        const auto until = std::chrono::steady_clock::now() + kWaitAwake;
        while (count.load(std::memory_order_acquire) == 0 && !closed_.load(std::memory_order_acquire)
               && std::chrono::steady_clock::now() < until)
            hand_over_detail::pauseAwhile();
    }

    void give(List &to, std::unique_ptr<Item> item)
    {
        {
            std::lock_guard lock(mutex_);
            to.push_back(std::move(item));
            countOf(to).store(to.size(), std::memory_order_release);
        }
        ready_.notify_all();
    }

    std::atomic<size_t> &countOf(const List &list) { return &list == &full_ ? fullCount_ : freeCount_; }

    static constexpr std::chrono::microseconds kWaitAwake{300};

    std::mutex mutex_;
    std::condition_variable ready_;
    List free_, full_;
    std::atomic<size_t> freeCount_{0}, fullCount_{0}; // the two lists' sizes, read awake without the mutex
    std::atomic<bool> closed_{false};                 // written under the mutex, read awake without it
};

} // namespace glintra
