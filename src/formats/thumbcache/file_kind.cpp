/*
 * Maps a file's first bytes to a kind that points at its row in the cache or index layout table,
 * so callers get the layout along with the format. Compound and cache signatures are tried first,
 * then "IMMM" at offset 0 and at 4.
 */
#include "formats/thumbcache/file_kind.h"

#include "formats/ole/compound_file.h"
#include "formats/thumbcache/cache_entry.h"

namespace glintra {

namespace {

quint8 byteAt(Bytes head, size_t offset) { return std::to_integer<quint8>(head[offset]); }

ThumbFileKind indexKind(Bytes head, qint64 signatureAt)
{
    // The version byte after the signature must be readable.
    if (qint64(head.size()) < signatureAt + 8)
        return ThumbFileKind::NotRecognised;
    const IndexLayout *layout = indexLayoutFor(signatureAt, byteAt(head, size_t(signatureAt + 4)));
    // At offset 4 a version without a row, such as 33, gives OtherIndex; at offset 0 the Vista row
    // takes every version not listed elsewhere.
    return layout ? ThumbFileKind{FileFormat::Index, nullptr, layout} : ThumbFileKind::OtherIndex;
}

} // namespace

QString ThumbFileKind::name() const
{
    switch (format) {
    case FileFormat::NotRecognised: return QStringLiteral("NotRecognised");
    case FileFormat::CompoundDocument: return QStringLiteral("CompoundDocument");
    // Relies on cache being set whenever format is Cache, as classifySignature does.
    case FileFormat::Cache: return QLatin1String(cache->name);
    case FileFormat::Index: return QLatin1String(index->name);
    case FileFormat::OtherIndex: return QStringLiteral("OtherIndex");
    }
    return {};
}

ThumbFileKind classifySignature(Bytes head, qint64 fileSize)
{
    if (fileSize <= 8 || head.size() < 8)
        return ThumbFileKind::NotRecognised;
    if (isCompoundSignature(head))
        return ThumbFileKind::CompoundDocument;
    if (isCacheSignature(head))
        return {FileFormat::Cache, &cacheLayoutForVersion(byteAt(head, kCacheVersionAt))};
    if (hasAsciiTag(head, 0, "IMMM"))
        return indexKind(head, 0);
    if (hasAsciiTag(head, 4, "IMMM"))
        return indexKind(head, 4);
    return ThumbFileKind::NotRecognised;
}

} // namespace glintra
