#pragma once
// The records every reader fills: one per thumbnail-list row, one per found file,
// and the one document record of the open Thumbs.db.

#include "core/pooled_memory.h"
#include "formats/thumbcache/index_layout.h"
#include "model/compact_text.h"

#include <QString>
#include <QtGlobal>

#include <array>
#include <cstdint>
#include <memory>

namespace glintra {

// A row's kind code is compared exactly; stored files and extraction depend on the values.
// Thumbs.db and carved rows are 0; caches and indexes take theirs from their layout tables.
inline constexpr qint32 kKindDocumentOrCarved = 0;

// The type every record starts with, made once: a listing makes a record per row.
inline CompactText jpegTypeTag()
{
    static const CompactText tag(QStringLiteral(".jpg"));
    return tag;
}

// The texts are CompactTexts: they read and take QStrings as before, in eight bytes each, so a
// record of a Thumbs.db entry (number, stream name and time key, all held in place) needs no
// block of its own for any of them.
struct TAList {
    CompactText numberText;
    CompactText streamName;
    CompactText entryName;
    CompactText detailText;
    CompactText timeKey;
    std::array<quint8, 8> entryHash{};
    // Offsets and sizes are 64-bit: carving runs over swap and hibernation files past 4 GiB.
    qint64 startOffset = 0;
    qint64 endOffset = 0;
    qint64 dataSize = 0;
    qint64 headerOffset = 0;
    CompactText typeTag = jpegTypeTag();
    // Quarter turns (-2..2), kind codes (the layout tables' values, or a newer index's header
    // value), inStorage 0 or 1: the narrow types and no table of virtual functions keep a record
    // within 96 bytes, so that a carving scan's 2,000,000 rows stay under 300 MB (see
    // carving_scanner.h).
    qint16 kind = kKindDocumentOrCarved;
    qint8 rotation = 0;
    qint8 inStorage = 0;
    // The entry's own fields contradict each other (a data size past the entry); the offsets
    // and size above are its true bounds.
    bool damaged : 1 = false;
    // A cache entry that keeps a hash and a name but no picture, listed only when asked for:
    // the row has no bytes (its data size is 0, and 0 is not "the default range" here).
    bool noImageData : 1 = false;
    // An index slot past the slot count its file header states.
    bool beyondHeaderCount : 1 = false;
    // A TVistaList: its row frees it as one (RecordDelete), there being no virtual destructor.
    bool indexRecord : 1 = false;

    // Records of a listing come from pooled memory (a million of them would otherwise cost a
    // page fault every 36 records); the sized delete is given the size of the record's own kind.
    static void *operator new(std::size_t bytes) { return pooled::allocate(bytes); }
    static void operator delete(void *memory, std::size_t bytes) { pooled::release(memory, bytes); }
};
static_assert(sizeof(TAList) <= 96);
static_assert(alignof(TAList) <= 8, "pooled pieces are 8-byte aligned");

struct TVistaList : TAList {
    std::array<quint32, CacheSlotCount> cacheOffsets{};
    TVistaList()
    {
        kind = qint16(indexLayout(IndexGeneration::Vista).kind);
        indexRecord = true;
    }
};

// How a row frees the record it owns: an index record as the TVistaList it is. It takes over
// from std::default_delete, so a std::unique_ptr<TAList> or <TVistaList> moves into a row.
struct RecordDelete {
    RecordDelete() = default;
    template <typename T>
    RecordDelete(const std::default_delete<T> &) noexcept
    {
    }
    void operator()(TAList *record) const noexcept
    {
        if (record && record->indexRecord)
            delete static_cast<TVistaList *>(record);
        else
            delete record;
    }
};
using RecordPtr = std::unique_ptr<TAList, RecordDelete>;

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

// The document record: what the Catalog header of the open Thumbs.db says. The open
// compound file itself lives only as long as one operation (viewer/catalog_storage.h).
struct TthmbFileInfo {
    QString path;
    qint32 catalogVersion = 0;
    quint32 catalogKey = 0;
    qint32 entryCount = 0;
    quint32 thumbWidth = 0;
    quint32 thumbHeight = 0;
    qint64 firstEntryOffset = 0;
};

} // namespace glintra
