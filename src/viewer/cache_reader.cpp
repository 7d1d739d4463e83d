#include "viewer/cache_reader.h"

#include "core/byte_source.h"
#include "formats/image/sniff.h"
#include "model/viewer_state.h"

#include <limits>

namespace glintra {

namespace {

// The few type texts a listing meets, each made once: most rows repeat the one before.
class TypeTags {
public:
    const CompactText &of(const QString &type)
    {
        if (type != last_) {
            last_ = type;
            tag_ = CompactText(type);
        }
        return tag_;
    }

private:
    QString last_;
    CompactText tag_;
};

// A row the listing rules pass over has no bytes: it starts where its image would (within its
// entry) and is 0 bytes long, with no type.
void markWithoutImage(TAList &record, const CacheEntryHead &e)
{
    record.startOffset = std::min(record.startOffset, record.headerOffset + qint64(e.size));
    record.dataSize = 0;
    record.endOffset = record.startOffset;
    record.typeTag = CompactText();
    record.noImageData = true;
}

void addRow(DocumentState &document, const UiTexts &texts, const CacheLayout &layout, const ListedCacheEntry &found,
            TypeTags &types)
{
    const CacheEntryHead &e = found.head;
    // Every field has its initial value: the record need not be zeroed first as make_unique
    // would.
    std::unique_ptr<TAList> record(new TAList);
    record->entryName = CompactText::fromUtf16Le(found.name);
    record->startOffset = found.pos + imageStartInEntry(layout, e);
    record->dataSize = listedImageLength(layout, e);
    record->damaged = dataSizePastEntry(layout, e);
    record->endOffset = record->startOffset + record->dataSize;
    record->headerOffset = found.pos;
    record->entryHash = e.hash;
    record->typeTag = types.of(SniffImageType(found.sniff));
    record->kind = layout.kind;
    record->numberText = CompactText::number(document.list.rowCount() + 1);
    if (found.noImage)
        markWithoutImage(*record, e);
    // Caption, name and start as the list shows them; the name's characters are shared with
    // the record's.
    ThumbnailRow row;
    row.caption = record->numberText;
    row.subItems = RowTexts(3);
    row.subItems.set(0, record->entryName);
    if (found.noImage)
        row.subItems.set(1, CompactText(texts(TxtImageDataAbsent)));
    row.subItems.set(2, CompactText::number(record->startOffset));
    row.record = std::move(record);
    document.currentItem = document.list.appendRow(std::move(row));
}

} // namespace

void ShowCacheFileHeader(DetailsTree &tree, const UiTexts &texts, Bytes header24, qint64 at, const FileHeaderFields &names)
{
    DetailsNode &root = tree.addRoot(texts.text(TxtFileHeader), fieldAt(QStringLiteral("file header"), at, kCacheFileHeaderLength));
    const QByteArray tag(reinterpret_cast<const char *>(header24.data()), 4);
    root.addChild(QString::fromLatin1(tag) + QStringLiteral(" (") + hexBytesText(header24.first(4)) + QLatin1Char(')'),
                  fieldAt(QLatin1String(names[0]), at, 4));
    for (size_t off = 4; off < size_t(kCacheFileHeaderLength); off += 4)
        root.addChild(valueText32(decodeLE(header24.subspan(off), 4)), fieldAt(QLatin1String(names[off / 4]), at + qint64(off), 4));
    tree.changed();
}

namespace {

// The rows' progress: some generations pace by how far the walk is towards its end bound, the
// others by entries.
class CachePacing {
public:
    CachePacing(Progress &progress, const CacheLayout &layout, Bytes header)
        : progress_(progress), at20_(decodeLE(header.subspan(20), 4)), byBound_(layout.endBoundAt20 && at20_ > 0),
          stride_(progress, at20_)
    {
        progress.begin(0, 100);
    }
    void step(qint64 pos)
    {
        if (!byBound_) {
            stride_.step();
        } else if (pos >= nextPercentAt_) {
            // Worked out only where the next percent starts: positions only grow.
            const int percent = int(std::min<qint64>(100, pos * 100 / at20_));
            if (percent > progress_.position())
                progress_.set(percent);
            nextPercentAt_ = percent >= 100 ? std::numeric_limits<qint64>::max() : ((percent + 1) * qint64(at20_) + 99) / 100;
        }
        progress_.pump();
    }

private:
    Progress &progress_;
    const quint32 at20_;
    const bool byBound_;
    ProgressStride stride_;
    qint64 nextPercentAt_ = 0;
};

} // namespace

std::optional<int> readCacheDatabase(DocumentState &document, SessionState &session, const ByteSource &file,
                                     const CacheLayout &layout, const ListedEntryBytes &onListed, CacheWalkResult *walk)
{
    Progress &progress = *session.progress;
    std::optional<CachePacing> pacing;
    TypeTags types;
    const int rowsBefore = document.list.rowCount();
    CacheWalkCallbacks callbacks;
    callbacks.onHeader = [&](Bytes header) {
        ShowCacheFileHeader(document.fileDetails, session.texts, header, 0, layout.fileHeaderFields);
        pacing.emplace(progress, layout, header);
    };
    callbacks.onEstimate = [&](int expected) {
        constexpr qint64 kMaxReservedRows = 1 << 24;
        document.list.reserve(int(std::min<qint64>(qint64(rowsBefore) + expected, kMaxReservedRows)));
    };
    callbacks.onEntry = [&](const ListedCacheEntry &entry) {
        addRow(document, session.texts, layout, entry, types);
        pacing->step(entry.pos);
    };
    // The window's events are let through while the rows wait for the walk.
    callbacks.whileWaiting = [&progress] { progress.pump(); };
    if (onListed && rowsBefore > 0)
        callbacks.onListedBytes = [&](int listed, Bytes entry, const CacheLayout &l) { onListed(rowsBefore + listed, entry, l); };
    else
        callbacks.onListedBytes = onListed;
    const CacheWalkResult w = walkCache(file, layout, document.listEntriesWithoutImage, callbacks);
    if (walk)
        *walk = w;
    if (w.end == CacheWalkEnd::NoHeader)
        return std::nullopt;
    if (w.end == CacheWalkEnd::NotStarted)
        return 0;
    document.entriesWithoutImage = w.withoutImage;
    progress.end();
    return w.listed;
}

} // namespace glintra
