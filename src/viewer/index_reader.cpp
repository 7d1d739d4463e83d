#include "viewer/index_reader.h"

#include "viewer/cache_reader.h"

#include "core/file_reader.h"
#include "core/filetime.h"
#include "model/viewer_state.h"

#include <QFileInfo>

namespace glintra {

const char *sizeTextPart(CacheSlot slot)
{
    static const char *const parts[] = {" 32x32", " 96x96", " 256x256", " 1024x1024", " SR", " 16x16", " 48x48", " WIDE", " EXIF"};
    return parts[slot];
}

const char *sizeCountLine(CacheSlot slot)
{
    static const char *const lines[] = {"32 x 32: ", "96 x 96: ", "256 x 256: ", "1024 x 1024: ", "SR: ", "16 x 16: ", "48 x 48: ", "WIDE: ", "EXIF: "};
    return lines[slot];
}

const char *sizeFileTag(CacheSlot slot)
{
    static const char *const tags[] = {"32", "96", "256", "1024", "sr", "16", "48", "wide", "exif"};
    return tags[slot];
}

std::span<const CacheSlot> indexSizes(const IndexLayout &layout)
{
    if (layout.sizeCount == 9)
        return kNineSizes;
    return kFiveSizes;
}

QString sizesText(const TVistaList &record, const IndexLayout &layout)
{
    QString text;
    for (CacheSlot slot : indexSizes(layout))
        if (record.cacheOffsets[slot] != 0)
            text += QLatin1String(sizeTextPart(slot));
    return text;
}

namespace {

struct IndexEntry {
    std::unique_ptr<TVistaList> record;
    quint32 flags = 0;
    quint64 filetime = 0;
};

IndexEntry parseEntry(Bytes e, const IndexLayout &layout, qint64 offset, qint32 kind)
{
    IndexEntry out;
    out.record = std::make_unique<TVistaList>();
    TVistaList &r = *out.record;
    r.kind = kind;
    r.headerOffset = offset;
    for (int i = 0; i < 8; ++i)
        r.entryHash[size_t(i)] = std::to_integer<quint8>(e[size_t(i)]);
    for (CacheSlot slot : indexSizes(layout)) {
        const quint32 v = decodeLE(e.subspan(size_t(layout.offsetAt[slot])), 4);
        r.cacheOffsets[slot] = v == 0xFFFFFFFFu ? 0 : v;
    }
    if (layout.flagsAt >= 0)
        out.flags = decodeLE(e.subspan(size_t(layout.flagsAt)), 4);
    if (layout.timeAt >= 0)
        out.filetime = decodeLE64(e.subspan(size_t(layout.timeAt)), 8);
    return out;
}

int zeroHashBytes(const TAList &r)
{
    return int(std::count(r.entryHash.begin(), r.entryHash.end(), 0));
}

// The row's sizes text, or nothing when the entry is not listed.
std::optional<QString> listedSizes(const IndexEntry &entry, const IndexLayout &layout, const UiTexts &texts)
{
    const TVistaList &r = *entry.record;
    QString text = sizesText(r, layout);
    const bool hashSet = zeroHashBytes(r) < 8;
    switch (layout.generation) {
    case IndexGeneration::Vista:
        if (entry.flags != 0)
            return texts.text(103);
        if (text.isEmpty() && !hashSet && entry.filetime == 0)
            return std::nullopt;
        return text;
    case IndexGeneration::Win7:
        if (entry.flags == 0)
            text.clear();
        if (text.isEmpty() && !hashSet)
            return std::nullopt;
        return text;
    case IndexGeneration::Win8:
        if (text.isEmpty())
            return hashSet ? std::optional<QString>(texts.text(103)) : std::nullopt;
        if (zeroHashBytes(r) >= 2)
            return std::nullopt;
        return text;
    }
    return std::nullopt;
}

void addRow(ViewerState &state, IndexEntry entry, const IndexLayout &layout, const QString &sizes)
{
    TVistaList &r = *entry.record;
    r.numberText = QString::number(state.list.rowCount() + 1);
    if (layout.timeAt >= 0) {
        r.detailText = fileTimeText(entry.filetime);
        r.timeKey = fileTimeKey(entry.filetime);
    }
    QStringList subItems{sizes};
    if (layout.generation == IndexGeneration::Vista)
        subItems << r.detailText << QString() << QString();
    else
        subItems << QString() << QString();
    const QString caption = r.numberText;
    state.currentItem = state.list.addRow(caption, subItems, std::move(entry.record));
}

void showSizeSummary(ViewerState &state, const IndexLayout &layout, const std::array<int, CacheSlotCount> &counts)
{
    DetailsNode &root = state.fileDetails.addRoot(state.ui(104));
    for (CacheSlot slot : indexSizes(layout))
        root.addChild(QLatin1String(sizeCountLine(slot)) + QString::number(counts[slot]));
    state.fileDetails.changed();
}

} // namespace

void readIndexDatabase(ViewerState &state, const QString &path, const IndexLayout &layout)
{
    if (!QFileInfo::exists(path))
        return;
    Progress &progress = *state.progress;
    progress.begin(0, 100);
    std::array<int, CacheSlotCount> counts{};
    FileReader file;
    const QByteArray header = file.open(path) ? file.readAt(0, layout.headerLength) : QByteArray();
    if (header.size() < layout.headerLength) {
        state.errors.logError(603, path, QString());
        progress.end();
        showSizeSummary(state, layout, counts);
        return;
    }
    const Bytes h = asBytes(header);
    ShowCacheFileHeader(state.fileDetails, state.texts, h.subspan(size_t(layout.signatureAt), 24));
    const qint32 kind = layout.kind != 0 ? layout.kind : qint32(decodeLE(h.subspan(8), 4));
    ProgressStride stride(progress, decodeLE(h.subspan(size_t(layout.pacingAt)), 4));
    // A trailing fragment shorter than one entry is not an entry: it is left out.
    for (qint64 offset = layout.headerLength; offset + layout.entryLength <= file.size(); offset += layout.entryLength) {
        const QByteArray bytes = file.readAt(offset, layout.entryLength);
        if (bytes.size() < layout.entryLength) {
            state.errors.logError(604, path, QString());
            break;
        }
        IndexEntry entry = parseEntry(asBytes(bytes), layout, offset, kind);
        if (const auto sizes = listedSizes(entry, layout, state.texts)) {
            for (CacheSlot slot : indexSizes(layout))
                counts[slot] += entry.record->cacheOffsets[slot] != 0 ? 1 : 0;
            addRow(state, std::move(entry), layout, *sizes);
            progress.pump();
        }
        stride.step();
    }
    progress.end();
    showSizeSummary(state, layout, counts);
}

} // namespace glintra
