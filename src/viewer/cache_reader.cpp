#include "viewer/cache_reader.h"

#include "formats/image/sniff.h"

#include "core/file_reader.h"
#include "model/viewer_state.h"

namespace glintra {

namespace {

// Names are read up to this many bytes; the image still starts after the whole stated name.
constexpr qint64 kMaxNameBytes = 4096;

struct EntryHead {
    qint64 offset = 0;
    quint32 size = 0;
    std::array<quint8, 8> hash{};
    quint32 nameLength = 0;
    quint32 paddingLength = 0;
    quint32 dataSize = 0;
};

std::optional<EntryHead> readEntryHead(const FileReader &file, const CacheLayout &layout, qint64 pos)
{
    const QByteArray head = file.readAt(pos, layout.headerLength);
    const Bytes h = asBytes(head);
    if (head.size() < 8 || !isCacheSignature(h.first(4)))
        return std::nullopt;
    EntryHead e;
    e.offset = pos;
    e.size = decodeLE(h.subspan(kEntrySizeAt), 4);
    // An entry reaching past the end of the file ends the walk; one that ends exactly at the
    // end (a cache copied or cut out whole) is read.
    if (pos + qint64(e.size) > file.size() || qint64(e.size) < layout.headerLength || head.size() < layout.headerLength)
        return std::nullopt;
    for (int i = 0; i < 8; ++i)
        e.hash[size_t(i)] = std::to_integer<quint8>(h[size_t(kEntryHashAt + i)]);
    e.nameLength = decodeLE(h.subspan(size_t(layout.nameLengthAt)), 4);
    e.paddingLength = decodeLE(h.subspan(size_t(layout.paddingLengthAt)), 4);
    e.dataSize = decodeLE(h.subspan(size_t(layout.dataSizeAt)), 4);
    return e;
}

qint64 imageLength(const CacheLayout &layout, const EntryHead &e)
{
    if (layout.imageLength == ImageLengthRule::DataSizeField)
        return e.dataSize;
    return qint64(e.size) - (layout.headerLength + qint64(e.nameLength) + qint64(e.paddingLength));
}

bool listed(const CacheLayout &layout, const EntryHead &e)
{
    if (layout.skipsNameless && e.nameLength == 0)
        return false;
    return imageLength(layout, e) > layout.minListedImage;
}

void addRow(ViewerState &state, const FileReader &file, const CacheLayout &layout, const EntryHead &e)
{
    auto record = std::make_unique<TAList>();
    const qint64 nameAt = e.offset + layout.headerLength;
    record->entryName = cacheEntryName(asBytes(file.readAt(nameAt, std::min<qint64>(e.nameLength, kMaxNameBytes))));
    record->startOffset = nameAt + qint64(e.nameLength) + qint64(e.paddingLength);
    record->dataSize = imageLength(layout, e);
    record->endOffset = record->startOffset + record->dataSize;
    record->headerOffset = e.offset;
    record->entryHash = e.hash;
    record->typeTag = SniffImageType(asBytes(file.readAt(record->startOffset, 12)));
    record->kind = layout.kind;
    record->numberText = QString::number(state.list.rowCount() + 1);
    const QString caption = record->numberText, name = record->entryName, start = QString::number(record->startOffset);
    state.currentItem = state.list.addRow(caption, {name, QString(), start}, std::move(record));
}

qint64 firstEntry(const CacheLayout &layout, Bytes header, quint32 version16)
{
    switch (layout.firstEntry) {
    case FirstEntryRule::AfterVersionField: return 4 + qint64(version16);
    case FirstEntryRule::AtHeaderOffset12: return decodeLE(header.subspan(12), 4);
    case FirstEntryRule::AtHeaderOffset16: return decodeLE(header.subspan(16), 4);
    }
    return 0;
}

} // namespace

bool isCacheSignature(Bytes four)
{
    static const char tag[] = "CMMM";
    if (four.size() < 4)
        return false;
    for (int i = 0; i < 4; ++i) {
        int c = std::to_integer<int>(four[size_t(i)]);
        if (c >= 'a' && c <= 'z')
            c -= 'a' - 'A';
        if (c != tag[i])
            return false;
    }
    return true;
}

QString cacheEntryName(Bytes nameBytes)
{
    QString name(qsizetype(nameBytes.size() / 2), Qt::Uninitialized);
    for (qsizetype i = 0; i < name.size(); ++i)
        name[i] = QChar(ushort(std::to_integer<int>(nameBytes[size_t(2 * i)]) | (std::to_integer<int>(nameBytes[size_t(2 * i + 1)]) << 8)));
    return name;
}

void ShowCacheFileHeader(DetailsTree &tree, const UiTexts &texts, Bytes header24)
{
    DetailsNode &root = tree.addRoot(texts.text(TxtFileHeader));
    const QByteArray tag(reinterpret_cast<const char *>(header24.data()), 4);
    root.addChild(QString::fromLatin1(tag) + QStringLiteral(" (") + hexBytesText(header24.first(4)) + QLatin1Char(')'));
    for (size_t off = 4; off < 24; off += 4)
        root.addChild(valueText32(decodeLE(header24.subspan(off), 4)));
    tree.changed();
}

std::optional<int> readCacheDatabase(ViewerState &state, const FileReader &file, const CacheLayout &layout)
{
    // The version check comes first: a file too short for the version it states lists nothing.
    const quint32 version16 = decodeLE(asBytes(file.readAt(4, 2)), 2);
    if (layout.requiresVersionFits && 6 + qint64(version16) > file.size())
        return 0;
    const QByteArray headerBytes = file.readAt(0, kCacheFileHeaderLength);
    if (headerBytes.size() < kCacheFileHeaderLength)
        return std::nullopt;
    const Bytes header = asBytes(headerBytes);
    ShowCacheFileHeader(state.fileDetails, state.texts, header);
    const quint32 at20 = decodeLE(header.subspan(20), 4);
    Progress &progress = *state.progress;
    progress.begin(0, 100);
    ProgressStride stride(progress, at20);
    int listedCount = 0;
    qint64 pos = firstEntry(layout, header, version16);
    quint32 previousSize = 0;
    // Every pass moves forward by an entry of at least a header's length, so the walk ends.
    for (;;) {
        pos += previousSize;
        if ((layout.endBoundAt20 && pos > qint64(at20)) || pos > file.size())
            break;
        const auto entry = readEntryHead(file, layout, pos);
        if (!entry)
            break;
        previousSize = entry->size;
        if (!listed(layout, *entry))
            continue;
        addRow(state, file, layout, *entry);
        ++listedCount;
        // Windows 8 paces by how far the walk is towards its end bound, the others by entries.
        if (layout.endBoundAt20 && at20 > 0) {
            const int percent = int(std::min<qint64>(100, pos * 100 / at20));
            if (percent > progress.position())
                progress.set(percent);
        } else {
            stride.step();
        }
        progress.pump();
    }
    progress.end();
    return listedCount;
}

} // namespace glintra
