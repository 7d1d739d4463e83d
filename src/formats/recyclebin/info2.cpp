/*
 * Decodes the index by stepping through it at the stride its header states, turning each record's
 * bytes into an Info2Record and handing it to the caller's visitor. The header is checked once
 * before the walk, and the name helpers then work from a decoded record or path alone, without the
 * file.
 */
#include "formats/recyclebin/info2.h"

#include "core/byte_source.h"

namespace glintra {

std::optional<qint64> info2RecordLength(Bytes header)
{
    auto length = readLE(header, kInfo2RecordLengthOffset, 4);
    if (!length || *length < kInfo2MinRecordLength)
        return std::nullopt;
    return qint64(*length);
}

Info2Record parseInfo2Record(Bytes record)
{
    Info2Record r;
    qsizetype n = 0;
    // A path that fills all 260 bytes has no zero, so the bound stops the scan where the index
    // field begins.
    while (n < kInfo2PathLength && record[size_t(n)] != std::byte{0})
        ++n;
    // The system code page's text; Latin-1 keeps every byte as one character.
    r.formerPath = QString::fromLatin1(reinterpret_cast<const char *>(record.data()), n);
    // These reads have values because the caller supplies at least 280 bytes and the last field
    // read ends at 276.
    r.index = *readLE(record, kInfo2IndexOffset, 4);
    r.drive = *readLE(record, kInfo2DriveOffset, 4);
    r.deletionTime = *readLE64(record, kInfo2TimeOffset);
    return r;
}

std::optional<qint64> forEachInfo2Record(const ByteSource &file,
                                         const std::function<bool(const Info2Record &)> &visit)
{
    auto length = info2RecordLength(file.view(0, kInfo2FirstRecord));
    if (!length)
        return std::nullopt;
    BlockReader reader(file);
    qint64 count = 0;
    // Only whole records: the file's size bounds the walk whatever the header states.
    for (qint64 at = kInfo2FirstRecord; file.size() - at >= *length; at += *length) {
        // Only the fields' bytes are viewed, while the step is the full stated length: a length of
        // 800 gives records at 20, 820 and 1620.
        Bytes bytes = reader.view(at, kInfo2MinRecordLength);
        if (qint64(bytes.size()) < kInfo2MinRecordLength)
            break;
        Info2Record record = parseInfo2Record(bytes);
        record.offset = at;
        // Counted before the visit, so the record that stops the walk is included.
        ++count;
        if (!visit(record))
            break;
    }
    return count;
}

QString windowsFileName(const QString &path)
{
    // With no separator both searches give -1, and mid(0) returns the whole path.
    qsizetype cut = qMax(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
    return path.mid(cut + 1);
}

QString deletedFileName(const Info2Record &record)
{
    if (record.drive > 25)
        return {};
    QString name = windowsFileName(record.formerPath);
    // Searching the name, not the path, keeps a folder's dot out: C:\a.b\readme with drive 2 and
    // index 5 gives "DC5".
    qsizetype dot = name.lastIndexOf(u'.');
    QString extension = dot >= 0 ? name.mid(dot) : QString();
    return QStringLiteral("D") + QChar(u'A' + char16_t(record.drive)) + QString::number(record.index) + extension;
}

} // namespace glintra
