#include "viewer/entry_details.h"

#include "formats/thumbcache/cache_entry.h"

#include "core/byte_source.h"
#include "core/filetime.h"
#include "model/viewer_state.h"

#include <QDir>

#include <cstring>
#include <optional>
#include <QFileInfo>

namespace glintra {

namespace {

QString textWithBytes(const QString &text, Bytes bytes)
{
    return text + QStringLiteral(" (") + hexBytesText(bytes) + QLatin1Char(')');
}

void addValues(DetailsNode &root, Bytes bytes, qint64 from, qint64 to)
{
    for (qint64 off = from; off + 4 <= to && off + 4 <= qint64(bytes.size()); off += 4)
        root.addChild(valueText32(decodeLE(bytes.subspan(size_t(off)), 4)));
}

QString entryHeaderTitle(const ViewerState &state, const QString &filePath)
{
    QString title = state.ui(TxtEntryHeader);
    if (!filePath.isEmpty())
        title += QStringLiteral(" (") + QFileInfo(filePath).fileName() + QLatin1Char(')');
    return title;
}

void showErrorsInTree(ViewerState &state)
{
    if (state.errors.isEmpty())
        return;
    DetailsNode &root = state.thumbDetails.addRoot(state.ui(TxtErrorsList));
    for (const QString &line : state.errors.lines())
        root.addChild(line);
    root.expanded = true;
}

} // namespace

void ShowIndexEntryDetails(ViewerState &state, const TVistaList &record, const QString &indexPath, const IndexLayout &layout)
{
    DetailsTree &tree = state.thumbDetails;
    tree.clear();
    tree.keepContents = true;
    if (!QFileInfo::exists(indexPath)) {
        tree.changed();
        return;
    }
    ByteSource file;
    std::optional<Failure> failure;
    QByteArray entry;
    const QString structure = QStringLiteral("index entry");
    if (!file.open(indexPath))
        failure = failureOf(code::Open);
    else if (record.headerOffset < 0 || record.headerOffset >= file.size())
        failure = failureAt(code::Seek, structure, record.headerOffset);
    else if ((entry = file.readAt(record.headerOffset, layout.entryLength)).size() < layout.entryLength)
        failure = failureAt(code::Read, structure, record.headerOffset);
    if (failure) {
        state.errors.logFailure(*failure, state.documentPath);
        showErrorsInTree(state);
        tree.changed();
        return;
    }
    const Bytes e = asBytes(entry);
    DetailsNode &root = tree.addRoot(entryHeaderTitle(state, indexPath));
    root.addChild(hexBytesText(e.first(8)));
    if (layout.timeAt >= 0)
        root.addChild(textWithBytes(record.detailText, e.subspan(size_t(layout.timeAt), 8)));
    const qint64 valuesFrom = layout.flagsAt >= 0 ? layout.flagsAt : layout.timeAt + 8;
    addValues(root, e, valuesFrom, layout.entryLength);
    tree.changed();
}

void ShowCacheEntryHeader(ViewerState &state, Bytes header, Bytes nameBytes, const QString &cachePath, const CacheLayout &layout)
{
    DetailsTree &tree = state.thumbDetails;
    if (!tree.keepContents)
        tree.clear();
    tree.keepContents = false;
    if (qint64(header.size()) < layout.headerLength)
        return;
    DetailsNode &root = tree.addRoot(entryHeaderTitle(state, cachePath));
    const QByteArray tag(reinterpret_cast<const char *>(header.data()), 4);
    root.addChild(QString::fromLatin1(tag) + QStringLiteral(" (") + hexBytesText(header.first(4)) + QLatin1Char(')'));
    root.addChild(valueText32(decodeLE(header.subspan(size_t(kEntrySizeAt)), 4)));
    root.addChild(hexBytesText(header.subspan(size_t(kEntryHashAt), 8)));
    if (layout.extensionAt >= 0)
        root.addChild(textWithBytes(cacheEntryName(header.subspan(size_t(layout.extensionAt), 8)), header.subspan(size_t(layout.extensionAt), 8)));
    addValues(root, header, layout.nameLengthAt, layout.shownValuesTo);
    for (qint64 off = layout.shownValuesTo; off < layout.headerLength; off += 8)
        root.addChild(hexBytesText(header.subspan(size_t(off), 8)));
    root.addChild(textWithBytes(cacheEntryName(nameBytes), nameBytes));
    tree.changed();
}

void ShowMoreDetails(ViewerState &state, Bytes indexEntry, const QString &dateText)
{
    DetailsTree &tree = state.thumbDetails;
    auto &roots = tree.roots();
    const auto old = std::find_if(roots.begin(), roots.end(), [&](const DetailsNode &n) { return n.text == state.ui(TxtMoreDetails); });
    if (old != roots.end())
        roots.erase(old);
    DetailsNode &root = tree.addRoot(state.ui(TxtMoreDetails));
    root.addChild(state.ui(TxtModified) + QStringLiteral(": ") + dateText);
    if (decodeLE(indexEntry.subspan(16), 4) == 1)
        root.addChild(state.ui(TxtImageDataAbsent));
    static const char *const files[] = {" thumbcache_32.db", " thumbcache_96.db", " thumbcache_256.db", " thumbcache_1024.db", " thumbcache_sr.db"};
    for (int i = 0; i < 5; ++i)
        if (qint32(decodeLE(indexEntry.subspan(size_t(20 + 4 * i)), 4)) > 0)
            root.addChild(state.ui(TxtContainedIn) + QLatin1String(files[i]));
    root.expanded = true;
    tree.focusRoot = int(roots.size()) - 1;
    tree.changed();
}

void ActionMoreDetailsExecute(ViewerState &state, int row)
{
    if (row < 0 || row >= state.list.rowCount())
        return;
    const QString indexPath = QDir(QFileInfo(state.documentPath).absolutePath()).filePath(QStringLiteral("thumbcache_idx.db"));
    if (!QFileInfo::exists(indexPath))
        return;
    ThumbnailRow &r = state.list.row(row);
    if (!r.record)
        return;
    const IndexLayout &layout = indexLayout(IndexGeneration::Vista);
    ByteSource file;
    if (!file.open(indexPath)) {
        state.errors.logError(code::Open, state.documentPath, QString());
        return;
    }
    if (file.size() < layout.headerLength) {
        state.errors.logFailure(failureAt(code::Seek, QStringLiteral("index header"), 0), state.documentPath);
        return;
    }
    const QByteArray hash(reinterpret_cast<const char *>(r.record->entryHash.data()), 8);
    for (qint64 off = layout.headerLength; off + layout.entryLength <= file.size(); off += layout.entryLength) {
        const Bytes entry = file.view(off, layout.entryLength);
        if (std::memcmp(entry.data(), hash.constData(), 8) != 0)
            continue;
        const quint64 time = decodeLE64(entry.subspan(8), 8);
        const QString date = fileTimeText(time);
        if (date.isEmpty())
            return;
        r.subItems[1] = date;
        r.record->detailText = date;
        r.record->timeKey = fileTimeKey(time);
        ShowMoreDetails(state, entry, date);
        return;
    }
}

} // namespace glintra
