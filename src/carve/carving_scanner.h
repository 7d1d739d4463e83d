#pragma once
// The carving scanner ("Brute Force Attack"): every JFIF image in any file becomes a row of the
// thumbnail list with the byte range it occupies. Ranges, not images: a row starts at its
// identifier's offset minus 6 (where FF D8, FF E0 and the segment length stand in a JFIF file),
// ends where the next row starts, and the last runs to the end of the file (an end offset is
// one past the row's last byte); no range is longer than 10 MiB, though its end offset stays
// the true one. The viewer's range
// readers read the rows' bytes back.

#include <QLatin1StringView>
#include <QString>

#include <atomic>
#include <functional>

namespace glintra {

struct DocumentState;
struct ViewerState;

// A JPEG segment list stands this far before its JFIF identifier.
inline constexpr qint64 kJfifStartBefore = 6;
inline constexpr qint64 kCarvedSizeCap = 10485760;
// The name, modified and type texts of a carved row; other routines know carved rows by them.
inline constexpr QLatin1StringView kCarvedMarker("---");
// A file of nothing but identifiers would list a row every five bytes until memory runs out;
// a scan that reaches this many rows stops as failed, its rows kept. At 144 bytes a row (a
// list row and its record, nothing on the side) the limit costs under 300 MB.
inline constexpr int kMaxCarvedItems = 2000000;
// Bytes read at a time: the search runs over what the read left in the processor's cache
// (half of a common 1 MiB second-level cache).
inline constexpr qint64 kCarveBlockSize = 512 << 10;

struct CarveOptions {
    qint64 blockSize = kCarveBlockSize;
    // Read after every block; once set, the scan ends there (a signal handler may set it).
    const std::atomic<bool> *stop = nullptr;
    // After every block: the bytes passed so far, of the file's size.
    std::function<void(qint64 scanned, qint64 size)> afterBlock;
    int maxItems = kMaxCarvedItems;
};

struct CarveOutcome {
    qint64 size = 0;        // the file's size, taken once before the first read
    qint64 scanned = 0;     // the bytes passed: read, or skipped as a hole of a sparse file
    bool complete = false;  // the scan reached the end of the file without failure
    bool stopped = false;   // options.stop ended it; the last row then ends where the scan did
    int openError = 0;      // the system's error number when the file could not be opened
};

// Scans path into the thumbnail list, which the caller has emptied. True when the scan ran to
// the end without failure and listed a row; then the carved-list flag is set and every row is
// closed. Failures stop the scan and are logged with the path and the system's message
// (code::Open, code::Read; code::Carving for a list grown to options.maxItems or anything
// unexpected); the rows found so far stay, the last possibly open (size 0).
bool BruteForceScan(ViewerState &state, const QString &path, const CarveOptions &options = {},
                    CarveOutcome *outcome = nullptr);

// Closes the open row, if any, at start, then appends an open row at start.
void StartCarvedItem(DocumentState &document, qint64 start);
// Closes the open row at offset: a row tagged tag as it is; any open row for "eof", capped at
// kCarvedSizeCap and removed when empty. Carved rows are tagged "---", so an end-of-image
// marker (tag "jpg") never ends one, and the scan does not look for them.
void EndCarvedItem(DocumentState &document, const QString &tag, qint64 offset);

} // namespace glintra
