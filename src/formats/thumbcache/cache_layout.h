#pragma once
// The three generations of thumbnail-cache databases ("CMMM"), stated once: the walk, the
// entry details, the lookup and the fixture generator's checks read this table.

#include <QtGlobal>

namespace glintra {

enum class CacheGeneration { Vista, Win7, Win8 };

enum class FirstEntryRule { AfterVersionField, AtHeaderOffset12, AtHeaderOffset16 };
enum class ImageLengthRule { RestOfEntry, DataSizeField };

struct CacheLayout {
    CacheGeneration generation;
    FirstEntryRule firstEntry;
    bool requiresVersionFits;  // no rows unless 6 + (16-bit value at 4) fits the file
    bool endBoundAt20;         // header value at 20 bounds where entries may start
    qint64 nameLengthAt;
    qint64 paddingLengthAt;
    qint64 dataSizeAt;
    qint64 extensionAt;        // 4 UTF-16 characters; -1 when the layout has none
    qint64 headerLength;       // where the name begins
    qint64 lookupHeaderBytes;  // what a lookup reads at an entry's offset
    ImageLengthRule imageLength;
    qint64 minListedImage;     // an image of this many bytes or fewer is not listed
    bool skipsNameless;        // entries with name length 0 are not listed
    qint32 kind;               // item kind of the rows
    // Header fields shown in the entry details after the data size, as 32-bit values.
    qint64 shownValuesFrom, shownValuesTo;
};

inline constexpr qint64 kCacheFileHeaderLength = 24;
inline constexpr qint64 kEntrySizeAt = 4;
inline constexpr qint64 kEntryHashAt = 8;

inline constexpr CacheLayout kCacheLayouts[] = {
    {CacheGeneration::Vista, FirstEntryRule::AfterVersionField, true, false, 24, 28, 32, 16, 56, 88,
     ImageLengthRule::RestOfEntry, 12, true, 9, 36, 56},
    {CacheGeneration::Win7, FirstEntryRule::AtHeaderOffset12, true, false, 16, 20, 24, -1, 48, 80,
     ImageLengthRule::RestOfEntry, 12, true, 12, 28, 48},
    {CacheGeneration::Win8, FirstEntryRule::AtHeaderOffset16, false, true, 16, 20, 24, -1, 56, 88,
     ImageLengthRule::DataSizeField, 16, false, 12, 28, 40},
};

constexpr const CacheLayout &cacheLayout(CacheGeneration g) { return kCacheLayouts[int(g)]; }

// The three lengths follow one another, and the shown values end where the name (or, for
// Windows 8, two 8-byte runs) begins.
static_assert(kCacheLayouts[0].paddingLengthAt == kCacheLayouts[0].nameLengthAt + 4);
static_assert(kCacheLayouts[1].dataSizeAt == kCacheLayouts[1].paddingLengthAt + 4);
static_assert(kCacheLayouts[2].dataSizeAt == kCacheLayouts[2].paddingLengthAt + 4);
static_assert(kCacheLayouts[0].shownValuesTo == kCacheLayouts[0].headerLength);
static_assert(kCacheLayouts[1].shownValuesTo == kCacheLayouts[1].headerLength);
static_assert(kCacheLayouts[2].shownValuesTo + 16 == kCacheLayouts[2].headerLength);
static_assert(kCacheLayouts[0].lookupHeaderBytes >= kCacheLayouts[0].headerLength);
static_assert(int(CacheGeneration::Win8) == 2 && kCacheLayouts[2].generation == CacheGeneration::Win8);

} // namespace glintra
