#pragma once
// The Recycle Bin index (INFO2) of Windows 95 to XP: a 20-byte header, then fixed-length
// records, one per deleted file, each starting with the file's former path.

#include "core/le_fields.h"

#include <QString>

#include <functional>
#include <optional>

namespace glintra {

class ByteSource;

inline constexpr qint64 kInfo2RecordLengthOffset = 12;
inline constexpr qint64 kInfo2FirstRecord = 20;
inline constexpr qint64 kInfo2PathLength = 260;
inline constexpr qint64 kInfo2IndexOffset = 260;
inline constexpr qint64 kInfo2DriveOffset = 264;
inline constexpr qint64 kInfo2TimeOffset = 268;
inline constexpr qint64 kInfo2SizeOffset = 276;
// The fields we read end here; a shorter stated record length would make records overlap.
inline constexpr qint64 kInfo2MinRecordLength = 280;

struct Info2Record {
    QString formerPath;  // single-byte text up to its first zero, at most 260 bytes
    quint32 index = 0;
    quint32 drive = 0;   // 0 for A
    quint64 deletionTime = 0; // FILETIME
    qint64 offset = 0;   // of the record in the file
};

// The record length the header states, or nothing when the header is short or the length is
// below kInfo2MinRecordLength.
std::optional<qint64> info2RecordLength(Bytes header);
// One record's fields; record holds at least kInfo2MinRecordLength bytes.
Info2Record parseInfo2Record(Bytes record);

// Each whole record of the file in order; the walk ends at the last record the file holds
// whole, or when visit returns false. The number of records visited, or nothing when the
// header is unusable.
std::optional<qint64> forEachInfo2Record(const ByteSource &file,
                                         const std::function<bool(const Info2Record &)> &visit);

// The name Windows gave the deleted file in the index's folder: "D", the drive letter, the
// index number and the former name's extension ("DC5.db"). Empty for a drive past Z, which
// no letter names.
QString deletedFileName(const Info2Record &record);
// The file-name part of a Windows path (split on both separators).
QString windowsFileName(const QString &path);

} // namespace glintra
