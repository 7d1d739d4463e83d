#include "core/pooled_memory.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <thread>

#include <sys/mman.h>

// The pool runs under AddressSanitizer too: pieces not handed out are poisoned, so a piece used
// after it was given back, or past its size, is still caught.
#if defined(__SANITIZE_ADDRESS__)
#define GLINTRA_POOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GLINTRA_POOL_ASAN 1
#endif
#endif
#ifdef GLINTRA_POOL_ASAN
#include <sanitizer/asan_interface.h>
#define POOL_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define POOL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define POOL_POISON(p, n) ((void)(p), (void)(n))
#define POOL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace glintra::pooled {

namespace {

constexpr std::size_t kSlab = std::size_t(2) << 20;
// Pieces are 8-byte aligned, as every kind kept here needs: a record of 104 bytes takes 104.
constexpr std::size_t kGrain = 8;
constexpr std::size_t kClasses = kMaxSmall / kGrain;

// The head of a slab, at its 2 MiB-aligned start: pieces of one size follow it. A piece's slab
// is found by masking its address.
struct Slab {
    Slab *prev = nullptr;
    Slab *next = nullptr;
    void *freeList = nullptr; // pieces given back, linked through their first word
    std::size_t bump = 0;     // offset of the first piece never handed out
    std::size_t live = 0;
    std::size_t klass = 0;
    bool hasRoom = false; // in its class's list of slabs with room
};
constexpr std::size_t kSlabHead = 64;
static_assert(sizeof(Slab) <= kSlabHead);

struct SizeClass {
    Slab *withRoom = nullptr;
    std::size_t slabs = 0;
    std::size_t emptySlabs = 0;
};

// A listing takes and gives back pieces a few times per row, nearly always from one thread,
// and holds the lock for a few instructions: one exchange to take it and a plain store to give
// it back cost less than a mutex's two calls. A thread that finds it held (another one mapping
// a slab) yields instead of spinning on.
class PieceLock {
public:
    void lock() noexcept
    {
        while (held_.exchange(true, std::memory_order_acquire))
            while (held_.load(std::memory_order_relaxed))
                std::this_thread::yield();
    }
    void unlock() noexcept { held_.store(false, std::memory_order_release); }

private:
    std::atomic<bool> held_{false};
};

struct State {
    PieceLock lock;
    SizeClass classes[kClasses];
    Usage usage;
};

// Never destroyed: pieces may be given back while statics are torn down.
State &state()
{
    static State *s = new State;
    return *s;
}

// length bytes of fresh memory at an address aligned to kSlab, or null.
void *mapAligned(std::size_t length)
{
    void *raw = ::mmap(nullptr, length + kSlab, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + kSlab - 1) & ~(std::uintptr_t(kSlab) - 1);
    if (aligned > start)
        ::munmap(raw, aligned - start);
    const std::uintptr_t end = start + length + kSlab;
    if (end > aligned + length)
        ::munmap(reinterpret_cast<void *>(aligned + length), end - aligned - length);
    return reinterpret_cast<void *>(aligned);
}

void unlink(SizeClass &c, Slab *s)
{
    if (s->prev)
        s->prev->next = s->next;
    else
        c.withRoom = s->next;
    if (s->next)
        s->next->prev = s->prev;
    s->prev = s->next = nullptr;
    s->hasRoom = false;
}

void link(SizeClass &c, Slab *s)
{
    s->prev = nullptr;
    s->next = c.withRoom;
    if (c.withRoom)
        c.withRoom->prev = s;
    c.withRoom = s;
    s->hasRoom = true;
}

Slab *newSlab(SizeClass &c, std::size_t klass)
{
    void *memory = mapAligned(kSlab);
    if (!memory)
        throw std::bad_alloc();
    // The first slab of a size stays in small pages: a small document does not pay 2 MiB a
    // size. Only a listing that fills one gets huge pages for the next.
    if (c.slabs > 0)
        ::madvise(memory, kSlab, MADV_HUGEPAGE);
    auto *s = new (memory) Slab;
    POOL_POISON(static_cast<char *>(memory) + kSlabHead, kSlab - kSlabHead);
    s->bump = kSlabHead;
    s->klass = klass;
    ++c.slabs;
    ++c.emptySlabs;
    ++state().usage.slabs;
    link(c, s);
    return s;
}

} // namespace

void *allocate(std::size_t bytes)
{
    if (bytes > kMaxSmall) {
        if (void *p = std::malloc(bytes))
            return p;
        throw std::bad_alloc();
    }
    const std::size_t klass = bytes == 0 ? 0 : (bytes - 1) / kGrain;
    const std::size_t size = (klass + 1) * kGrain;
    State &st = state();
    const std::lock_guard<PieceLock> hold(st.lock);
    SizeClass &c = st.classes[klass];
    Slab *s = c.withRoom ? c.withRoom : newSlab(c, klass);
    void *piece;
    if (s->freeList) {
        piece = s->freeList;
        POOL_UNPOISON(piece, sizeof(void *));
        s->freeList = *static_cast<void **>(piece);
    } else {
        piece = reinterpret_cast<char *>(s) + s->bump;
        s->bump += size;
    }
    POOL_POISON(piece, size);
    POOL_UNPOISON(piece, bytes);
    if (s->live++ == 0)
        --c.emptySlabs;
    ++st.usage.pieces;
    if (!s->freeList && s->bump + size > kSlab)
        unlink(c, s);
    return piece;
}

void release(void *memory, std::size_t bytes) noexcept
{
    if (!memory)
        return;
    if (bytes > kMaxSmall) {
        std::free(memory);
        return;
    }
    auto *s = reinterpret_cast<Slab *>(reinterpret_cast<std::uintptr_t>(memory) & ~(std::uintptr_t(kSlab) - 1));
    State &st = state();
    const std::lock_guard<PieceLock> hold(st.lock);
    SizeClass &c = st.classes[s->klass];
    const std::size_t size = (s->klass + 1) * kGrain;
    POOL_UNPOISON(memory, sizeof(void *));
    *static_cast<void **>(memory) = s->freeList;
    POOL_POISON(memory, size);
    s->freeList = memory;
    --s->live;
    --st.usage.pieces;
    if (!s->hasRoom)
        link(c, s);
    if (s->live > 0)
        return;
    // An empty slab goes back to the system, but one is kept for each size, so that a piece
    // taken and given back over and over does not map and unmap a slab each time.
    if (c.emptySlabs == 0) {
        ++c.emptySlabs;
        return;
    }
    unlink(c, s);
    s->~Slab();
    // Memory mapped later at this address must not find the poison of these pieces.
    POOL_UNPOISON(s, kSlab);
    ::munmap(s, kSlab);
    --c.slabs;
    --st.usage.slabs;
}

void *allocateArray(std::size_t bytes)
{
    if (bytes < kLargeArray) {
        if (void *p = std::malloc(bytes == 0 ? 1 : bytes))
            return p;
        throw std::bad_alloc();
    }
    const std::size_t length = (bytes + kSlab - 1) / kSlab * kSlab;
    void *memory = mapAligned(length);
    if (!memory)
        throw std::bad_alloc();
    ::madvise(memory, length, MADV_HUGEPAGE);
    return memory;
}

void releaseArray(void *memory, std::size_t bytes) noexcept
{
    if (!memory)
        return;
    if (bytes < kLargeArray) {
        std::free(memory);
        return;
    }
    ::munmap(memory, (bytes + kSlab - 1) / kSlab * kSlab);
}

Usage usage()
{
    State &st = state();
    const std::lock_guard<PieceLock> hold(st.lock);
    return st.usage;
}

} // namespace glintra::pooled
