#pragma once
// The records every reader fills: one per thumbnail-list row, one per found file,
// and the one document record of the open Thumbs.db.

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QtGlobal>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

namespace glintra {

// Kind codes are compared exactly; stored files and extraction depend on the values.
enum ItemKind : qint32 {
    KindDocumentOrCarved = 0,
    KindVistaCache = 9,
    KindVistaIndex = 10,
    KindWin7Index = 11,
    KindWin7Or8Cache = 12,
    KindWin8Index = 30,
};

struct TAList {
    QString numberText;
    QString streamName;
    QString entryName;
    QString detailText;
    QString timeKey;
    std::array<quint8, 8> entryHash{};
    // Offsets and sizes are 64-bit: carving runs over swap and hibernation files past 4 GiB.
    qint64 startOffset = 0;
    qint64 endOffset = 0;
    qint64 dataSize = 0;
    qint64 headerOffset = 0;
    QString typeTag = QStringLiteral(".jpg");
    qint32 kind = KindDocumentOrCarved;
    qint32 rotation = 0;
    qint32 inStorage = 0;

    // Virtual only so that a row owning an index record frees it through the base.
    virtual ~TAList() = default;
};

// Slot order of the per-size cache offsets of an index entry.
enum CacheSlot { Slot32, Slot96, Slot256, Slot1024, SlotSr, Slot16, Slot48, SlotWide, SlotExif, CacheSlotCount };

struct TVistaList : TAList {
    std::array<quint32, CacheSlotCount> cacheOffsets{};
    TVistaList() { kind = KindVistaIndex; }
};

inline bool isIndexKind(qint32 kind)
{
    return kind == KindVistaIndex || kind == KindWin7Index || kind == KindWin8Index;
}

// Quarter turns kept in -2..2: left adds one, right takes one away.
inline qint32 rotateLeft(qint32 rotation) { return rotation >= 2 ? -1 : rotation + 1; }
inline qint32 rotateRight(qint32 rotation) { return rotation <= -2 ? 1 : rotation - 1; }

struct TdbList {
    QString displayName;
    qint64 fileSize = 0;
    QString modifiedText;
    QString folder;
    QString fullPath;
};

class CompoundFile;
class CompoundStream;

// The document record; the compound-file handles are owned while a Thumbs.db is read.
struct TthmbFileInfo {
    QString path;
    qint32 catalogVersion = 0;
    std::unique_ptr<CompoundFile> storage;
    std::unique_ptr<CompoundStream> catalogStream;
    quint32 catalogKey = 0;
    qint32 entryCount = 0;
    quint32 thumbWidth = 0;
    quint32 thumbHeight = 0;
    qint64 firstEntryOffset = 0;
    // The Catalog stream's bytes, read once per open: the walks parse entries from memory.
    QByteArray catalogBytes;
    // Indexes of the entries a walk of the catalog reaches, built on first use per open.
    std::optional<QSet<quint32>> reachableIndexes;

    TthmbFileInfo();
    ~TthmbFileInfo();
    TthmbFileInfo(const TthmbFileInfo &) = delete;
    TthmbFileInfo &operator=(const TthmbFileInfo &) = delete;
};

} // namespace glintra
