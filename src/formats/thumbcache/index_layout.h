#pragma once
// The three generations of index databases ("IMMM"), stated once.

#include "model/item_records.h"

#include <array>

namespace glintra {

enum class IndexGeneration { Vista, Win7, Win8 };

struct IndexLayout {
    IndexGeneration generation;
    qint64 signatureAt;
    qint64 headerLength;   // also where the first entry is
    qint64 pacingAt;       // header value that paces the progress display
    qint64 entryLength;
    qint64 timeAt;         // FILETIME in the entry; -1 when none
    qint64 flagsAt;        // -1 when none
    std::array<qint64, CacheSlotCount> offsetAt; // per cache slot (32, 96, 256, 1024, sr, 16, 48, wide, exif); -1 when none
    qint32 kind;           // 0: the header's value at offset 8
    int sizeCount;         // sizes of the generation, smallest first (see indexSizeOrder)
};

inline constexpr IndexLayout kIndexLayouts[] = {
    {IndexGeneration::Vista, 0, 24, 16, 40, 8, 16, {20, 24, 28, 32, 36, -1, -1, -1, -1}, KindVistaIndex, 5},
    {IndexGeneration::Win7, 0, 24, 16, 32, -1, 8, {12, 16, 20, 24, 28, -1, -1, -1, -1}, KindWin7Index, 5},
    {IndexGeneration::Win8, 4, 48, 20, 56, 8, -1, {20, 28, 32, 36, 40, 16, 24, 44, 48}, 0, 9},
};
inline constexpr qint64 kWin8ExtraValueAt = 52;

constexpr const IndexLayout &indexLayout(IndexGeneration g) { return kIndexLayouts[int(g)]; }

static_assert(kIndexLayouts[0].offsetAt[SlotSr] + 4 == kIndexLayouts[0].entryLength);
static_assert(kIndexLayouts[1].offsetAt[SlotSr] + 4 == kIndexLayouts[1].entryLength);
static_assert(kIndexLayouts[2].offsetAt[SlotExif] + 4 == kWin8ExtraValueAt && kWin8ExtraValueAt + 4 == kIndexLayouts[2].entryLength);

// The sizes of a generation from the smallest, as cache slots; sizes are numbered by position.
inline constexpr std::array<CacheSlot, 5> kFiveSizes = {Slot32, Slot96, Slot256, Slot1024, SlotSr};
inline constexpr std::array<CacheSlot, 9> kNineSizes = {Slot16, Slot32, Slot48, Slot96, Slot256, Slot1024, SlotSr, SlotWide, SlotExif};

// " 32x32", " SR" ...: the parts of a row's sizes text.
const char *sizeTextPart(CacheSlot slot);
// "32 x 32: " ...: the count lines of the size summary.
const char *sizeCountLine(CacheSlot slot);
// "32", "sr", "wide" ...: the size in cache file names.
const char *sizeFileTag(CacheSlot slot);

} // namespace glintra
