#pragma once
// Finding the JFIF identifier ("JFIF" and a zero byte) in a file read block by block, with the
// results of a 10-byte window shifted over every byte: an identifier counts once the byte nine
// places after its first has been read, so one whose first byte lies in the last nine bytes of
// the file is never found. A vector search over whole blocks stands in for the shift, and
// the last nine bytes of a block go in front of the next, so that an identifier across two
// blocks is found once.

#include <QtGlobal>

#include <algorithm>
#include <vector>

namespace glintra {

inline constexpr char kJfifIdentifier[5] = {'J', 'F', 'I', 'F', '\0'};
// The window: the first byte of an identifier is tested when the byte this many places on is read.
inline constexpr qint64 kJfifWindow = 10;

// The first offset in [from, limit) at which data holds the identifier, or limit when none does.
// data must hold limit + 4 bytes.
qint64 findJfifIdentifier(const char *data, qint64 from, qint64 limit);

// Each way of searching this processor can run, the one findJfifIdentifier uses among them, so
// that tests hold every one to the same results.
struct JfifSearchVariant {
    const char *name;
    qint64 (*search)(const char *data, qint64 from, qint64 limit);
};
std::vector<JfifSearchVariant> jfifSearchVariants();

class JfifBlockSearch {
public:
    explicit JfifBlockSearch(qint64 blockSize);

    // Where the next block's bytes are read to, and how many may go there. The block starts on
    // a cache line, where the system copies it fastest; the bytes kept go just before it.
    char *room() { return room_; }
    qint64 roomSize() const { return blockSize_; }
    // File bytes taken so far.
    qint64 taken() const { return taken_; }

    // Takes the n bytes read into room(), and calls found(file offset) for each identifier the
    // window has now passed, in file order. Stops when found returns false, and returns false.
    template <typename Found>
    bool take(qint64 n, Found &&found)
    {
        const char *data = room() - kept_;
        const qint64 total = kept_ + n;
        const qint64 base = taken_ - kept_;
        const qint64 limit = total - (kJfifWindow - 1);
        taken_ += n;
        for (qint64 at = 0; at < limit; ++at) {
            at = findJfifIdentifier(data, at, limit);
            if (at < limit && !found(base + at))
                return false;
        }
        keepTail(total);
        return true;
    }
    // Takes n zero bytes, a hole of a sparse file, without reading them: only the first nine can
    // complete an identifier begun before the hole.
    template <typename Found>
    bool takeZeros(qint64 n, Found &&found)
    {
        const qint64 fed = std::min(n, kJfifWindow - 1);
        std::fill(room(), room() + fed, '\0');
        if (!take(fed, found))
            return false;
        taken_ += n - fed;
        return true;
    }

private:
    void keepTail(qint64 total);

    qint64 blockSize_;
    std::vector<char> buffer_;
    char *room_;      // in buffer_, 64-byte aligned, after room for the bytes kept
    qint64 kept_ = 0; // the last bytes of the last block, just before room_
    qint64 taken_ = 0;
};

} // namespace glintra
