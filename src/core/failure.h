#pragma once
// What went wrong, where: the step's code, the structure being read and its file offset.
// Low-level steps return a Failure; the routine that started the work logs it once, at its
// end, and returns false (the one return convention: true on success).

#include <QString>
#include <QtGlobal>

#include <utility>
#include <variant>

namespace glintra {

struct Failure {
    int code = 0;
    QString structure; // "cache entry header", "index entry", ...; empty when no structure is involved
    qint64 offset = -1; // -1 when not known
    QString detail;
    QString file;       // the file the offset lies in, when it is not the one the log entry names
};

inline Failure failureAt(int code, QString structure, qint64 offset)
{
    return Failure{code, std::move(structure), offset, {}, {}};
}
inline Failure failureOf(int code, QString detail = {})
{
    return Failure{code, {}, -1, std::move(detail), {}};
}

// A value, or the failure that prevented it.
template <typename T>
class Expected {
public:
    Expected(T value) : v_(std::move(value)) {}
    Expected(Failure failure) : v_(std::move(failure)) {}

    explicit operator bool() const { return v_.index() == 0; }
    const T &operator*() const { return std::get<0>(v_); }
    T &operator*() { return std::get<0>(v_); }
    const T *operator->() const { return &std::get<0>(v_); }
    T *operator->() { return &std::get<0>(v_); }
    const Failure &failure() const { return std::get<1>(v_); }

private:
    std::variant<T, Failure> v_;
};

// The failure codes. Each routine numbers its own steps from 601 (the numbers are what users
// and their old reports know), so a number alone means little: each name below has one
// meaning, and the Failure's structure and offset say what was being read.
namespace code {

inline constexpr int Handler = 100;    // an exception caught by a command, or a picture that cannot be drawn
inline constexpr int Carving = 500;    // an unexpected failure while carving
inline constexpr int Silent = 627;     // a failure that is never logged
inline constexpr int Document = 660;   // an unexpected failure while opening or reading a document

// Plain file steps: the file-size query, the range reader, the index entry details and the
// More Details lookup.
inline constexpr int Create = 601;
inline constexpr int Open = 602;
inline constexpr int Seek = 603;       // positioning, or reading a header that must be there
inline constexpr int Read = 604;
inline constexpr int Close = 605;
inline constexpr int SeekStart = 609;  // positioning at the start of the file

// Copying a byte range into a new file.
inline constexpr int CopyWriteLast = 606;
inline constexpr int CopyWriteBlock = 607;
inline constexpr int CopySourceClose = 608;
inline constexpr int CopyOutputClose = 609;

// Walking an index database.
inline constexpr int IndexOpen = 603;  // the file cannot be opened or its header read
inline constexpr int IndexEntry = 604; // an entry cannot be read

// Reading one cache entry's image.
inline constexpr int EntryOpen = 603;       // the cache database cannot be opened
inline constexpr int EntrySeek = 605;       // the entry's offset lies outside the file
inline constexpr int EntryRead = 606;       // the header or the image cannot be read
inline constexpr int EntryShortImage = 607; // the image is shorter than its data size
inline constexpr int EntrySeekImage = 609;  // the image's position lies outside the file

} // namespace code

} // namespace glintra
