#pragma once
// The sizes an index entry can point into, and how each is named in cache file names, in a
// row's sizes text and in the size summary.

#include <array>

namespace glintra {

// Slot order of the per-size cache offsets of an index record; the Windows 8 sizes come last.
enum CacheSlot { Slot32, Slot96, Slot256, Slot1024, SlotSr, Slot16, Slot48, SlotWide, SlotExif, CacheSlotCount };

// The sizes of a generation from the smallest, as slots; sizes are numbered by position.
inline constexpr std::array<CacheSlot, 5> kFiveSizes = {Slot32, Slot96, Slot256, Slot1024, SlotSr};
inline constexpr std::array<CacheSlot, 9> kNineSizes = {Slot16, Slot32, Slot48, Slot96, Slot256, Slot1024, SlotSr, SlotWide, SlotExif};

// " 32x32", " SR" ...: the parts of a row's sizes text.
const char *sizeTextPart(CacheSlot slot);
// "32 x 32: " ...: the count lines of the size summary.
const char *sizeCountLine(CacheSlot slot);
// "32", "sr", "wide" ...: the size in cache file names.
const char *sizeFileTag(CacheSlot slot);

} // namespace glintra
