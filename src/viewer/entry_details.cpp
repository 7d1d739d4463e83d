/*
 * Builds the thumbnail-details tree from raw bytes: each field becomes a node with its text and
 * the place in the file it was read from. The index entry comes first, clears the tree and sets
 * keepContents, so the cache entry header that follows is added below it instead of clearing
 * again; the checksums then add a root of their own. The lookup for a Vista row runs from the
 * row's hash to the index beside the document, updates the row with the time found there and hands
 * the entry on to the "More Details" root. Failures go to the session's error log, and those of
 * the index entry also show in the tree.
 */
#include "viewer/entry_details.h"

#include "formats/thumbcache/cache_entry.h"
#include "formats/thumbcache/entry_checksum.h"
#include "formats/thumbcache/index_entry.h"
#include "formats/thumbcache/index_slots.h"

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

QString entryHeaderTitle(const UiTexts &texts, const QString &filePath)
{
    QString title = texts.text(TxtEntryHeader);
    if (!filePath.isEmpty())
        title += QStringLiteral(" (") + QFileInfo(filePath).fileName() + QLatin1Char(')');
    return title;
}

// Shows the whole error log of the session, not just the latest failure; with an empty log the
// tree gets no root.
void showErrorsInTree(DocumentState &document, const SessionState &session)
{
    if (session.errors.isEmpty())
        return;
    DetailsNode &root = document.thumbDetails.addRoot(session.ui(TxtErrorsList));
    for (const QString &line : session.errors.lines())
        root.addChild(line);
    root.expanded = true;
}

} // namespace

void ShowIndexEntryDetails(DocumentState &document, SessionState &session, const TVistaList &record, const QString &indexPath,
                           const IndexLayout &layout)
{
    DetailsTree &tree = document.thumbDetails;
    tree.clear();
    // Set before the early returns below: after a missing index or a failed read, the cache
    // entry's header still goes under what is here, such as the error list.
    tree.keepContents = true;
    if (!QFileInfo::exists(indexPath)) {
        tree.changed();
        return;
    }
    ByteSource file;
    std::optional<Failure> failure;
    QByteArray entry;
    const QString structure = QStringLiteral("index entry");
    // The checks stop at the first that fails, so the read happens only with an offset inside the
    // file. An entry cut off by the end of the file gives fewer bytes than entryLength and counts
    // as a read failure.
    if (!file.open(indexPath))
        failure = failureOf(code::Open);
    else if (record.headerOffset < 0 || record.headerOffset >= file.size())
        failure = failureAt(code::Seek, structure, record.headerOffset);
    else if ((entry = file.readAt(record.headerOffset, layout.entryLength)).size() < layout.entryLength)
        failure = failureAt(code::Read, structure, record.headerOffset);
    if (failure) {
        // Logged first, so the error list put in the tree already holds this failure.
        session.errors.logFailure(*failure, document.documentPath);
        showErrorsInTree(document, session);
        tree.changed();
        return;
    }
    const Bytes e = asBytes(entry);
    const auto place = [&](const QString &name, qint64 off, qint64 length) {
        FieldPlace p = fieldAt(name, record.headerOffset + off, length);
        // A place without a file means the open document, so the path is set only when the index
        // is another file.
        if (indexPath != document.documentPath)
            p.file = indexPath;
        return p;
    };
    DetailsNode &root = tree.addRoot(entryHeaderTitle(session.texts, indexPath),
                                     place(QStringLiteral("index entry"), 0, layout.entryLength));
    root.addChild(hexBytesText(e.first(8)), place(QStringLiteral("entry hash"), 0, 8));
    // A negative timeAt marks a layout without a time stamp. The text comes from the record, while
    // the bytes and the date value come from the entry just read.
    if (layout.timeAt >= 0)
        root.addChild(textWithBytes(record.detailText, e.subspan(size_t(layout.timeAt), 8)),
                      place(QStringLiteral("time stamp"), layout.timeAt, 8))
            .withDate(decodeLE64(e.subspan(size_t(layout.timeAt)), 8), record.detailText.toString());
    // Without a flags field the values start right after the 8 bytes of the time stamp: a stamp at
    // 8 would give 16.
    const qint64 valuesFrom = layout.flagsAt >= 0 ? layout.flagsAt : layout.timeAt + 8;
    // The bound keeps the last value whole: values from 16 in an entry of 32 bytes are read at 16,
    // 20, 24 and 28.
    for (qint64 off = valuesFrom; off + 4 <= layout.entryLength; off += 4)
        root.addChild(valueText32(decodeLE(e.subspan(size_t(off)), 4)), place(indexEntryFieldName(layout, off), off, 4));
    tree.changed();
}

void ShowCacheEntryHeader(DocumentState &document, const UiTexts &texts, Bytes header, Bytes nameBytes,
                          const QString &cachePath, const CacheLayout &layout,
                          qint64 entryOffset)
{
    DetailsTree &tree = document.thumbDetails;
    if (!tree.keepContents)
        tree.clear();
    // The flag holds for one header. It is reset before the length check, so even a header that is
    // too short uses it up, and the next one starts on an empty tree unless the flag is set again.
    tree.keepContents = false;
    // The field reads below take their offsets from the layout without checks of their own; this
    // test is what keeps them inside the header.
    if (qint64(header.size()) < layout.headerLength)
        return;
    // Offsets within the entry, placed in the cache file (which is the document when cachePath is empty).
    const auto place = [&](const QString &name, qint64 off, qint64 length) {
        FieldPlace p = fieldAt(name, entryOffset + off, length);
        p.file = cachePath;
        return p;
    };
    DetailsNode &root =
        tree.addRoot(entryHeaderTitle(texts, cachePath), place(QStringLiteral("cache entry header"), 0, layout.headerLength));
    const auto add = [&](const QString &text, const QString &name, qint64 off, qint64 length) {
        root.addChild(text, place(name, off, length));
    };
    const QByteArray tag(reinterpret_cast<const char *>(header.data()), 4);
    add(QString::fromLatin1(tag) + QStringLiteral(" (") + hexBytesText(header.first(4)) + QLatin1Char(')'), QStringLiteral("signature"),
        0, 4);
    add(valueText32(decodeLE(header.subspan(size_t(kEntrySizeAt)), 4)), QStringLiteral("entry size"), kEntrySizeAt, 4);
    add(hexBytesText(header.subspan(size_t(kEntryHashAt), 8)), QStringLiteral("entry hash"), kEntryHashAt, 8);
    // A negative extensionAt marks a layout whose header has no extension field.
    if (layout.extensionAt >= 0) {
        const Bytes extension = header.subspan(size_t(layout.extensionAt), 8);
        add(textWithBytes(cacheEntryName(extension), extension), QStringLiteral("extension"), layout.extensionAt, 8);
    }
    // Two runs cover the rest of the header: 4-byte numbers up to shownValuesTo, then raw blocks
    // of 8 bytes. With nameLengthAt 16 and shownValuesTo 32, say, the numbers are at 16, 20, 24
    // and 28.
    for (qint64 off = layout.nameLengthAt; off + 4 <= layout.shownValuesTo; off += 4)
        add(valueText32(decodeLE(header.subspan(size_t(off)), 4)), cacheEntryFieldName(layout, off, 4), off, 4);
    // Only the start of a block is tested, so the stretch from shownValuesTo to headerLength has
    // to be a multiple of 8, or the last block would reach beyond the header.
    for (qint64 off = layout.shownValuesTo; off < layout.headerLength; off += 8)
        add(hexBytesText(header.subspan(size_t(off), 8)), cacheEntryFieldName(layout, off, 8), off, 8);
    // The name's bytes follow the header directly, so their place starts at headerLength.
    add(textWithBytes(cacheEntryName(nameBytes), nameBytes), QStringLiteral("name"), layout.headerLength, qint64(nameBytes.size()));
    tree.changed();
}

// Adds its root without clearing, so it has to run after ShowCacheEntryHeader, which may empty the
// tree.
void ShowEntryChecksums(DocumentState &document, const UiTexts &texts, const ByteSource &file, qint64 entryOffset,
                        const CacheLayout &layout,
                        const QString &cachePath)
{
    const auto sums = verifyEntryChecksums(file, entryOffset, layout);
    if (!sums)
        return;
    DetailsTree &tree = document.thumbDetails;
    DetailsNode &root = tree.addRoot(texts.text(TxtChecksums));
    // The cut note goes only with a mismatch: a sum that agrees reads "OK" even when cut is set.
    const auto add = [&](int label, const char *field, const StoredChecksum &sum, bool ok, bool cut, qint64 at) {
        QString text = texts.text(label) + QStringLiteral(" 0x") + checksumHex(sum.stored) + QStringLiteral(": ");
        if (ok)
            text += QStringLiteral("OK");
        else
            text += texts.text(TxtComputed) + QStringLiteral(" 0x") + checksumHex(sum.computed)
                + (cut ? QStringLiteral(" (") + texts.text(TxtImageEndsEarly) + QLatin1Char(')') : QString());
        FieldPlace p = fieldAt(QLatin1String(field), entryOffset + at, 8);
        p.file = cachePath;
        root.addChild(text, p);
    };
    add(TxtHeaderChecksum, "header checksum", sums->header, sums->headerOk(), false, layout.headerChecksumAt);
    add(TxtDataChecksum, "data checksum", sums->data, sums->dataOk(), sums->dataCut, layout.dataChecksumAt);
    root.expanded = true;
    tree.changed();
}

void ShowMoreDetails(DocumentState &document, const UiTexts &texts, Bytes indexEntry, const QString &dateText,
                     const QString &indexPath, qint64 entryOffset)
{
    const IndexLayout &layout = indexLayout(IndexGeneration::Vista);
    DetailsTree &tree = document.thumbDetails;
    auto &roots = tree.roots();
    // The earlier root is found by its caption. Removing it keeps a repeated lookup from leaving
    // two, and the new root goes to the end.
    const auto old = std::find_if(roots.begin(), roots.end(),
                                  [&](const DetailsNode &n) { return n.text == texts.text(TxtMoreDetails); });
    if (old != roots.end())
        roots.erase(old);
    DetailsNode &root = tree.addRoot(texts.text(TxtMoreDetails));
    const auto place = [&](const QString &name, qint64 off, qint64 length) {
        FieldPlace p = fieldAt(name, entryOffset + off, length);
        p.file = indexPath;
        return p;
    };
    root.addChild(texts.text(TxtModified) + QStringLiteral(": ") + dateText, place(QStringLiteral("time stamp"), layout.timeAt, 8));
    // Only the exact value 1 gives this line; 0 or 3 adds nothing.
    if (decodeLE(indexEntry.subspan(size_t(layout.flagsAt)), 4) == 1)
        root.addChild(texts.text(TxtImageDataAbsent), place(QStringLiteral("flags"), layout.flagsAt, 4));
    for (CacheSlot slot : layout.sizes) {
        const qint64 off = layout.offsetAt[slot];
        // The offset is taken as signed: the bytes FF FF FF FF are -1 and, like 0, give no line,
        // while 00 01 00 00 is 256 and names the cache file.
        if (qint32(decodeLE(indexEntry.subspan(size_t(off)), 4)) > 0)
            root.addChild(texts.text(TxtContainedIn) + QStringLiteral(" thumbcache_") + QLatin1String(sizeFileTag(slot))
                              + QStringLiteral(".db"),
                          place(indexEntryFieldName(layout, off), off, 4));
    }
    root.expanded = true;
    // The new root is the last one, so its index is the count less one.
    tree.focusRoot = int(roots.size()) - 1;
    tree.changed();
}

// Walks the index from its start and stops at the first entry with the row's hash. Without a match
// the row and the tree stay as they were.
void lookUpMoreDetails(DocumentState &document, SessionState &session, int row)
{
    if (row < 0 || row >= document.list.rowCount())
        return;
    const QString indexPath = QDir(QFileInfo(document.documentPath).absolutePath()).filePath(QStringLiteral("thumbcache_idx.db"));
    if (!QFileInfo::exists(indexPath))
        return;
    ThumbnailRow &r = document.list.row(row);
    if (!r.record)
        return;
    const IndexLayout &layout = indexLayout(IndexGeneration::Vista);
    ByteSource file;
    if (!file.open(indexPath)) {
        session.errors.logError(code::Open, document.documentPath, QString());
        return;
    }
    if (file.size() < layout.headerLength) {
        session.errors.logFailure(failureAt(code::Seek, QStringLiteral("index header"), 0), document.documentPath);
        return;
    }
    // Both hashes are compared as 8 raw bytes in stored order, so no byte order comes into it.
    const QByteArray hash(reinterpret_cast<const char *>(r.record->entryHash.data()), 8);
    // The slot walk passes a sparse index's holes and its zero slots (no hash matches those).
    IndexSlotWalk walk(file, layout);
    qint64 off = 0;
    Bytes entry;
    while (walk.next(off, entry)) {
        if (std::memcmp(entry.data(), hash.constData(), 8) != 0)
            continue;
        const quint64 time = decodeLE64(entry.subspan(8), 8);
        // The first match decides: when its time gives no text, the lookup ends without changing
        // the row, and later entries are not tried.
        const QString date = fileTimeText(time);
        if (date.isEmpty())
            return;
        // The row's text, the record's text and its time key change together, so they describe the
        // same time stamp.
        r.subItems[1] = date;
        r.record->detailText = date;
        r.record->timeKey = fileTimeKey(time);
        ShowMoreDetails(document, session.texts, entry, date, indexPath, off);
        return;
    }
}

} // namespace glintra
