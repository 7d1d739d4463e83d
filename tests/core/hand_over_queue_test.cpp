#include "core/hand_over_queue.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace glintra;

namespace {

struct Batch {
    std::vector<int> values;
};

// A producer thread hands over `batches` batches of `perBatch` numbers counting up, then
// closes; what the consumer takes, in order.
std::vector<int> handOver(size_t depth, int batches, int perBatch)
{
    HandOverQueue<Batch> queue(depth);
    std::thread producer([&] {
        int next = 0;
        for (int b = 0; b < batches; ++b) {
            auto batch = queue.takeFree();
            if (!batch)
                break;
            batch->values.clear();
            for (int i = 0; i < perBatch; ++i)
                batch->values.push_back(next++);
            queue.giveFull(std::move(batch));
        }
        queue.close();
    });
    std::vector<int> taken;
    while (auto batch = queue.takeFull()) {
        taken.insert(taken.end(), batch->values.begin(), batch->values.end());
        queue.giveFree(std::move(batch));
    }
    producer.join();
    return taken;
}

} // namespace

// Every number arrives once and in order, whatever the depth: with one batch in flight the two
// threads take turns; with more the producer runs ahead; none, or batches left when the
// producer closes, end the same way.
TEST(HandOverQueue, EveryItemOnceAndInOrder)
{
    const struct {
        size_t depth;
        int batches, perBatch;
    } cases[] = {{1, 200, 3}, {2, 500, 1}, {4, 1000, 7}, {4, 0, 1}, {8, 3, 5}};
    for (const auto &c : cases) {
        const std::vector<int> taken = handOver(c.depth, c.batches, c.perBatch);
        ASSERT_EQ(taken.size(), size_t(c.batches * c.perBatch)) << c.depth << " deep";
        for (size_t i = 0; i < taken.size(); ++i)
            ASSERT_EQ(taken[i], int(i)) << c.depth << " deep";
    }
}

// Closed, the producer gets no free item even where one is there, and the consumer gets what
// was handed over before and then nothing: a stopped walk ends at once and loses no batch.
TEST(HandOverQueue, ClosedGivesWhatIsLeftThenNothing)
{
    HandOverQueue<Batch> queue(3);
    auto first = queue.takeFree();
    first->values = {1};
    queue.giveFull(std::move(first));
    queue.close();
    EXPECT_EQ(queue.takeFree(), nullptr);
    auto left = queue.takeFull();
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->values, std::vector<int>{1});
    EXPECT_EQ(queue.takeFull(), nullptr);
}

// A consumer waiting on a slow producer keeps calling idle (a window's events go on), and a
// close from the other thread ends its wait.
TEST(HandOverQueue, AWaitingConsumerIdlesUntilClosed)
{
    HandOverQueue<Batch> queue(2);
    std::atomic<int> idles{0};
    std::thread closer([&] {
        while (idles.load() < 2)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        queue.close();
    });
    EXPECT_EQ(queue.takeFull([&idles] { ++idles; }), nullptr);
    closer.join();
    EXPECT_GE(idles.load(), 2);
}
