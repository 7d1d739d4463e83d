#pragma once
// Memory for the many small, long-lived pieces of a listing (item records, texts) and for its
// large arrays, taken from the system in 2 MiB pieces that the kernel may back with huge pages.
// A listing of a million entries otherwise takes its memory in some 50,000 page faults, which on
// a virtual machine cost more than reading the file (about 12 µs each on the machines we
// measured). Nothing here changes what is stored.

#include <cstddef>
#include <limits>
#include <new>

namespace glintra::pooled {

// Pieces up to this size come from slabs of one size each; larger ones from malloc.
inline constexpr std::size_t kMaxSmall = 256;

// bytes of memory aligned to 8 bytes (what records and texts need), or to malloc's alignment
// when larger than kMaxSmall; never null (throws std::bad_alloc).
void *allocate(std::size_t bytes);
// Gives back what allocate(bytes) returned; bytes must be the size it was asked for.
void release(void *memory, std::size_t bytes) noexcept;

// Arrays of at least this size are mapped on their own and advised to use huge pages.
inline constexpr std::size_t kLargeArray = std::size_t(1) << 20;
void *allocateArray(std::size_t bytes);
void releaseArray(void *memory, std::size_t bytes) noexcept;

// Slab statistics, for tests: slabs held and pieces in use over all sizes.
struct Usage {
    std::size_t slabs = 0;
    std::size_t pieces = 0;
};
Usage usage();

// A std::allocator for the large arrays of a listing (its rows).
template <typename T>
struct ArrayAllocator {
    using value_type = T;
    ArrayAllocator() = default;
    template <typename U>
    ArrayAllocator(const ArrayAllocator<U> &) noexcept
    {
    }
    T *allocate(std::size_t n)
    {
        if (n > std::numeric_limits<std::size_t>::max() / sizeof(T))
            throw std::bad_array_new_length();
        return static_cast<T *>(allocateArray(n * sizeof(T)));
    }
    void deallocate(T *p, std::size_t n) noexcept { releaseArray(p, n * sizeof(T)); }
    template <typename U>
    bool operator==(const ArrayAllocator<U> &) const noexcept
    {
        return true;
    }
};

} // namespace glintra::pooled
