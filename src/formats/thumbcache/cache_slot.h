#pragma once
// The sizes an index entry can point into, and how each is named in cache file names, in a
// row's sizes text and in the size summary.

#include <array>

namespace glintra {

// Slot order of the per-size cache offsets of an index record. New sizes are only ever added
// at the end: the CLI prints the offsets by slot, the first nine for the generations that
// have no others.
enum CacheSlot {
    Slot32, Slot96, Slot256, Slot1024, SlotSr, Slot16, Slot48, SlotWide, SlotExif,
    Slot768, Slot1280, Slot1600, Slot1920, Slot2560, SlotWideAlternate, SlotCustomStream,
    CacheSlotCount
};
// The slots of the Vista, 7 and 8 records.
inline constexpr int kFirstNineSlots = SlotExif + 1;

// The sizes of a generation, as slots; sizes are numbered by position, and the lookup tries
// them from the last down. Windows keeps them in this order in its index headers too.
inline constexpr std::array<CacheSlot, 5> kFiveSizes = {Slot32, Slot96, Slot256, Slot1024, SlotSr};
inline constexpr std::array<CacheSlot, 9> kNineSizes = {Slot16, Slot32, Slot48, Slot96, Slot256, Slot1024, SlotSr, SlotWide, SlotExif};
// Windows 8.1.
inline constexpr std::array<CacheSlot, 11> kElevenSizes = {Slot16,  Slot32, Slot48,   Slot96,   Slot256,          Slot1024,
                                                           Slot1600, SlotSr, SlotWide, SlotExif, SlotWideAlternate};
// Windows 10 and 11.
inline constexpr std::array<CacheSlot, 14> kFourteenSizes = {
    Slot16,  Slot32, Slot48,   Slot96,   Slot256,           Slot768,         Slot1280,
    Slot1920, Slot2560, SlotSr, SlotWide, SlotExif, SlotWideAlternate, SlotCustomStream};
inline constexpr int kMostSizes = int(kFourteenSizes.size());

// " 32x32", " SR" ...: the parts of a row's sizes text.
const char *sizeTextPart(CacheSlot slot);
// "32 x 32: " ...: the count lines of the size summary.
const char *sizeCountLine(CacheSlot slot);
// "32", "sr", "wide_alternate" ...: the size in cache file names.
const char *sizeFileTag(CacheSlot slot);

} // namespace glintra
