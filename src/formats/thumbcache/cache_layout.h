#pragma once
// The generations of thumbnail-cache databases ("CMMM"), stated once: detection, the walk,
// the entry details and the lookup read this table. A new generation is a new row.

#include <QtGlobal>

#include <array>
#include <string_view>

namespace glintra {

// The rows of kCacheLayouts, in order. Versions 26 and 28 were written by builds of Windows 8
// before its release, 31 by Windows 8.1, 32 by Windows 10 and 11: all in the Windows 8 layout.
enum class CacheGeneration { Vista, Win7, Win8, Win8v26, Win8v28, Win81, Win10 };

// Where the walk finds the first entry.
enum class FirstEntryRule { AfterVersionField, AtHeaderOffset12, AtHeaderOffset16 };
// How many image bytes an entry holds, as the walk lists it.
enum class ImageLengthRule { RestOfEntry, DataSizeField };
// Where a lookup finds an entry's image.
enum class ImagePositionRule { EntryEndMinusDataSize, AfterNameAndPadding };

// The names of the six 32-bit fields of a cache or index file header, as the file details
// name them: the signature, the version, then four values.
using FileHeaderFields = std::array<const char *, 6>;

struct CacheLayout {
    CacheGeneration generation;
    const char *name;            // the kind's name, as the CLI prints it
    // Version bytes at offset 4 that select the row; the row with otherVersions takes the rest
    // (as far as they read: a file of such a version that lists nothing is one we do not read yet).
    std::array<quint8, 4> versions;
    bool otherVersions;
    FirstEntryRule firstEntry;
    bool requiresVersionFits;    // no rows unless 6 + (16-bit value at 4) fits the file
    bool endBoundAt20;           // header value at 20 bounds where entries may start
    qint64 nameLengthAt;
    qint64 paddingLengthAt;
    qint64 dataSizeAt;
    qint64 extensionAt;          // 4 UTF-16 characters; -1 when the layout has none
    qint64 headerLength;         // where the name begins
    qint64 lookupHeaderBytes;    // what a lookup reads at an entry's offset
    ImageLengthRule imageLength;
    ImagePositionRule imagePosition;
    bool placeholderWhenEmpty;   // a lookup of an entry without data shows the placeholder (else fails silently)
    qint64 minListedImage;       // an image of this many bytes or fewer is not listed
    bool skipsNameless;          // entries with name length 0 are not listed
    qint32 kind;                 // item kind of the rows
    // The entry details show the header's fields from the name length up to here as 32-bit
    // values, then 8-byte runs up to the header's end.
    qint64 shownValuesTo;
    qint64 pictureSizeAt;        // the picture's width, its height after it; -1 when the layout has none
    // Every generation ends its header with the two CRC-64s: the data's, then the header's
    // (taken over the header up to that field).
    qint64 dataChecksumAt;
    qint64 headerChecksumAt;
    // Named in the file details; null for the generations whose file details list no such line.
    const char *generationText;
    FileHeaderFields fileHeaderFields;
};

inline constexpr qint64 kCacheFileHeaderLength = 24;
// The header's six fields are 32 bits each, one name each.
static_assert(std::tuple_size_v<FileHeaderFields> * 4 == kCacheFileHeaderLength);
inline constexpr qint64 kEntrySizeAt = 4;
inline constexpr qint64 kEntryHashAt = 8;
inline constexpr qint64 kCacheVersionAt = 4;

// The Windows 8 row, which the later generations start from.
inline constexpr CacheLayout kWin8CacheLayout = {
    .generation = CacheGeneration::Win8,
    .name = "Win8Cache",
    .versions = {30},
    .otherVersions = false,
    .firstEntry = FirstEntryRule::AtHeaderOffset16,
    .requiresVersionFits = false,
    .endBoundAt20 = true,
    .nameLengthAt = 16,
    .paddingLengthAt = 20,
    .dataSizeAt = 24,
    .extensionAt = -1,
    .headerLength = 56,
    .lookupHeaderBytes = 88,
    .imageLength = ImageLengthRule::DataSizeField,
    .imagePosition = ImagePositionRule::AfterNameAndPadding,
    .placeholderWhenEmpty = true,
    .minListedImage = 16,
    .skipsNameless = false,
    .kind = 12,
    .shownValuesTo = 40, // then the two 8-byte checksums
    .pictureSizeAt = 28,
    .dataChecksumAt = 40,
    .headerChecksumAt = 48,
    .generationText = nullptr,
    // The generations that find their first entry at 16 moved every field after 8 on by one.
    .fileHeaderFields = {"signature", "version", "cache type", "unknown", "first entry offset", "first free entry offset"},
};

// The generations after Windows 8 changed nothing in the entries the walk reads: each is the
// Windows 8 row with its own version and name.
constexpr CacheLayout laterWin8Cache(CacheGeneration generation, const char *name, quint8 version, const char *text)
{
    CacheLayout layout = kWin8CacheLayout;
    layout.generation = generation;
    layout.name = name;
    layout.versions = {version};
    layout.generationText = text;
    return layout;
}

inline constexpr CacheLayout kCacheLayouts[] = {
    {
        .generation = CacheGeneration::Vista,
        .name = "VistaCache",
        .versions = {20},
        .otherVersions = true, // and every version no other row claims
        .firstEntry = FirstEntryRule::AfterVersionField,
        .requiresVersionFits = true,
        .endBoundAt20 = false,
        .nameLengthAt = 24,
        .paddingLengthAt = 28,
        .dataSizeAt = 32,
        .extensionAt = 16,
        .headerLength = 56,
        .lookupHeaderBytes = 88,
        .imageLength = ImageLengthRule::RestOfEntry,
        .imagePosition = ImagePositionRule::EntryEndMinusDataSize,
        .placeholderWhenEmpty = false,
        .minListedImage = 12,
        .skipsNameless = true,
        .kind = 9,
        .shownValuesTo = 56,
        .pictureSizeAt = -1,
        .dataChecksumAt = 40,
        .headerChecksumAt = 48,
        .generationText = nullptr,
        .fileHeaderFields = {"signature", "version", "cache type", "first entry offset", "first free entry offset", "entry count"},
    },
    {
        .generation = CacheGeneration::Win7,
        .name = "Win7Cache",
        .versions = {21},
        .otherVersions = false,
        .firstEntry = FirstEntryRule::AtHeaderOffset12,
        .requiresVersionFits = true,
        .endBoundAt20 = false,
        .nameLengthAt = 16,
        .paddingLengthAt = 20,
        .dataSizeAt = 24,
        .extensionAt = -1,
        .headerLength = 48,
        .lookupHeaderBytes = 80,
        .imageLength = ImageLengthRule::RestOfEntry,
        .imagePosition = ImagePositionRule::EntryEndMinusDataSize,
        .placeholderWhenEmpty = false,
        .minListedImage = 12,
        .skipsNameless = true,
        .kind = 12,
        .shownValuesTo = 48,
        .pictureSizeAt = -1,
        .dataChecksumAt = 32,
        .headerChecksumAt = 40,
        .generationText = nullptr,
        .fileHeaderFields = {"signature", "version", "cache type", "first entry offset", "first free entry offset", "entry count"},
    },
    kWin8CacheLayout,
    laterWin8Cache(CacheGeneration::Win8v26, "Win8v26Cache", 26, "Windows 8 before its release (cache version 26)"),
    laterWin8Cache(CacheGeneration::Win8v28, "Win8v28Cache", 28, "Windows 8 before its release (cache version 28)"),
    laterWin8Cache(CacheGeneration::Win81, "Win81Cache", 31, "Windows 8.1 (cache version 31)"),
    laterWin8Cache(CacheGeneration::Win10, "Win10Cache", 32, "Windows 10 or 11 (cache version 32)"),
};

constexpr const CacheLayout &cacheLayout(CacheGeneration g) { return kCacheLayouts[int(g)]; }

// The row a version byte selects.
constexpr const CacheLayout &cacheLayoutForVersion(quint8 version)
{
    for (const CacheLayout &layout : kCacheLayouts)
        for (quint8 v : layout.versions)
            if (v != 0 && v == version)
                return layout;
    for (const CacheLayout &layout : kCacheLayouts)
        if (layout.otherVersions)
            return layout;
    return kCacheLayouts[0];
}

namespace cache_layout_checks {

constexpr bool consistent(const CacheLayout &l)
{
    // The three lengths follow one another, the shown values end inside the header, and a
    // lookup reads at least the whole header.
    return l.paddingLengthAt == l.nameLengthAt + 4 && l.dataSizeAt == l.paddingLengthAt + 4
        && l.shownValuesTo <= l.headerLength
        && (l.headerLength - l.shownValuesTo) % 8 == 0 && l.lookupHeaderBytes >= l.headerLength
        && l.dataSizeAt + 4 <= l.headerLength && (l.extensionAt < 0 || l.extensionAt + 8 <= l.nameLengthAt)
        && l.headerChecksumAt + 8 == l.headerLength && l.dataChecksumAt + 8 == l.headerChecksumAt
        && l.dataChecksumAt >= l.dataSizeAt + 4
        && (l.pictureSizeAt < 0 || (l.pictureSizeAt >= l.dataSizeAt + 4 && l.pictureSizeAt + 8 <= l.dataChecksumAt));
}

// The file header names the field the walk takes its first entry from as such.
constexpr bool namesFirstEntryField(const CacheLayout &l)
{
    const size_t at = l.firstEntry == FirstEntryRule::AtHeaderOffset16 ? 4 : 3;
    return l.fileHeaderFields[0] == std::string_view("signature") && l.fileHeaderFields[1] == std::string_view("version")
        && l.fileHeaderFields[at] == std::string_view("first entry offset");
}

constexpr bool rowsInOrder()
{
    for (size_t i = 0; i < std::size(kCacheLayouts); ++i)
        if (int(kCacheLayouts[i].generation) != int(i) || !consistent(kCacheLayouts[i]) || !namesFirstEntryField(kCacheLayouts[i]))
            return false;
    int catchAll = 0;
    for (const CacheLayout &l : kCacheLayouts)
        catchAll += l.otherVersions ? 1 : 0;
    return catchAll == 1;
}

static_assert(rowsInOrder(), "every row consistent, in enum order, exactly one row for other versions");
static_assert(cacheLayoutForVersion(21).generation == CacheGeneration::Win7);
static_assert(cacheLayoutForVersion(26).generation == CacheGeneration::Win8v26);
static_assert(cacheLayoutForVersion(32).generation == CacheGeneration::Win10);
static_assert(cacheLayoutForVersion(27).generation == CacheGeneration::Vista);

} // namespace cache_layout_checks

} // namespace glintra
