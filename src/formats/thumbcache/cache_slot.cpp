/*
 * Each size slot's three spellings sit in one constant table, and the accessors index it directly,
 * so the returned pointers stay valid for the whole run.
 */
#include "formats/thumbcache/cache_slot.h"

namespace glintra {

namespace {

struct SlotNames {
    const char *textPart;
    const char *countLine;
    const char *fileTag;
};

// Rows must follow the CacheSlot order: Slot16 is 5, so it reads the sixth row. A slot added
// without a row would still compile, leaving null pointers.
constexpr SlotNames kSlotNames[CacheSlotCount] = {
    {" 32x32", "32 x 32: ", "32"},
    {" 96x96", "96 x 96: ", "96"},
    {" 256x256", "256 x 256: ", "256"},
    {" 1024x1024", "1024 x 1024: ", "1024"},
    {" SR", "SR: ", "sr"},
    {" 16x16", "16 x 16: ", "16"},
    {" 48x48", "48 x 48: ", "48"},
    {" WIDE", "WIDE: ", "wide"},
    {" EXIF", "EXIF: ", "exif"},
    {" 768x768", "768 x 768: ", "768"},
    {" 1280x1280", "1280 x 1280: ", "1280"},
    {" 1600x1600", "1600 x 1600: ", "1600"},
    {" 1920x1920", "1920 x 1920: ", "1920"},
    {" 2560x2560", "2560 x 2560: ", "2560"},
    {" WIDE_ALTERNATE", "WIDE_ALTERNATE: ", "wide_alternate"},
    {" CUSTOM_STREAM", "CUSTOM_STREAM: ", "custom_stream"},
};

} // namespace

// No range check: CacheSlotCount itself would read past the table.
const char *sizeTextPart(CacheSlot slot) { return kSlotNames[slot].textPart; }
const char *sizeCountLine(CacheSlot slot) { return kSlotNames[slot].countLine; }
const char *sizeFileTag(CacheSlot slot) { return kSlotNames[slot].fileTag; }

} // namespace glintra
