#pragma once
// The generations of index databases ("IMMM"), stated once: detection, the walk, the entry
// details and the lookup read this table. A new generation is a new row.

#include "formats/thumbcache/cache_layout.h"
#include "formats/thumbcache/cache_slot.h"

#include <array>
#include <initializer_list>
#include <span>
#include <string_view>

namespace glintra {

// The rows of kIndexLayouts, in order: Windows 8.1 writes version 31, Windows 10 and 11 32.
enum class IndexGeneration { Vista, Win7, Win8, Win81, Win10 };

// Which entries a walk lists, and when a listed entry reads "No Image" instead of its sizes.
enum class IndexListRule {
    FlagsMeanNoImage,   // a flags value other than 0 reads "No Image"; an entry with no size, no hash and no time is not listed
    FlagsGateSizes,     // flags 0 hide the sizes; an entry with no size and no hash is not listed
    HashDecides,        // no size: "No Image" when a hash is set, else not listed; a hash with two zero bytes or more is not listed
    HashMarksUse,       // a zero hash marks an unused entry; a used one with no size reads "No Image"
};

using SlotOffsets = std::array<qint64, CacheSlotCount>;

// Offsets of the sizes one after another from first, in the order of sizes; -1 for the others.
template <size_t N>
constexpr SlotOffsets offsetsInOrder(const std::array<CacheSlot, N> &sizes, qint64 first)
{
    SlotOffsets at{};
    for (qint64 &v : at)
        v = -1;
    for (size_t n = 0; n < N; ++n)
        at[sizes[n]] = first + 4 * qint64(n);
    return at;
}

// Per slot, in CacheSlot order; the slots a layout has not are -1.
constexpr SlotOffsets slotOffsets(std::initializer_list<qint64> firstNine)
{
    SlotOffsets at{};
    for (qint64 &v : at)
        v = -1;
    size_t slot = 0;
    for (qint64 v : firstNine)
        at[slot++] = v;
    return at;
}

struct IndexLayout {
    IndexGeneration generation;
    const char *name;              // the kind's name, as the CLI prints it
    qint64 signatureAt;            // "IMMM"; the version byte follows it
    std::array<quint8, 4> versions;
    bool otherVersions;            // the row for every other version with this signature offset
    qint64 headerLength;           // also where the first entry is
    qint64 slotCountAt;            // header value: the entry slots the file holds; it also paces the progress display
    qint64 entryLength;
    qint64 timeAt;                 // FILETIME in the entry; -1 when none
    bool timeInList;               // the FILETIME fills the list's date column
    qint64 flagsAt;                // -1 when none
    SlotOffsets offsetAt;          // per slot (CacheSlot order); -1 when none
    qint32 kind;                   // item kind of the rows; 0: the header's value at offset 8
    std::span<const CacheSlot> sizes; // smallest first; sizes are numbered by position
    IndexListRule listRule;
    CacheGeneration caches;        // the layout of the caches beside the index
    bool sizeSelector;             // the window offers the sizes found for a row to choose from
    // Named in the file details; null for the generations whose file details list no such line.
    const char *generationText;
    // The 24 bytes from the signature: the slot count follows the count of used slots; the
    // other values are not read.
    FileHeaderFields fileHeaderFields;
};

inline constexpr IndexLayout kIndexLayouts[] = {
    {
        .generation = IndexGeneration::Vista,
        .name = "VistaIndex",
        .signatureAt = 0,
        .versions = {20},
        .otherVersions = true,
        .headerLength = 24,
        .slotCountAt = 16,
        .entryLength = 40,
        .timeAt = 8,
        .timeInList = true,
        .flagsAt = 16,
        .offsetAt = slotOffsets({20, 24, 28, 32, 36}),
        .kind = 10,
        .sizes = kFiveSizes,
        .listRule = IndexListRule::FlagsMeanNoImage,
        .caches = CacheGeneration::Vista,
        .sizeSelector = true,
        .generationText = nullptr,
        .fileHeaderFields = {"signature", "version", "unknown", "used entry count", "entry slot count", "unknown"},
    },
    {
        .generation = IndexGeneration::Win7,
        .name = "Win7Index",
        .signatureAt = 0,
        .versions = {21},
        .otherVersions = false,
        .headerLength = 24,
        .slotCountAt = 16,
        .entryLength = 32,
        .timeAt = -1,
        .timeInList = false,
        .flagsAt = 8,
        .offsetAt = slotOffsets({12, 16, 20, 24, 28}),
        .kind = 11,
        .sizes = kFiveSizes,
        .listRule = IndexListRule::FlagsGateSizes,
        .caches = CacheGeneration::Win7,
        .sizeSelector = true,
        .generationText = nullptr,
        .fileHeaderFields = {"signature", "version", "unknown", "used entry count", "entry slot count", "unknown"},
    },
    {
        .generation = IndexGeneration::Win8,
        .name = "Win8Index",
        .signatureAt = 4,
        .versions = {30},
        .otherVersions = false, // "IMMM" at 4 with a version no row names is no index we read
        .headerLength = 48,
        .slotCountAt = 20,
        .entryLength = 56,
        .timeAt = 8,
        .timeInList = false,
        .flagsAt = -1,
        .offsetAt = slotOffsets({20, 28, 32, 36, 40, 16, 24, 44, 48}),
        .kind = 0,
        .sizes = kNineSizes,
        .listRule = IndexListRule::HashDecides,
        .caches = CacheGeneration::Win8,
        .sizeSelector = false,
        .generationText = nullptr,
        .fileHeaderFields = {"signature", "version", "unknown", "used entry count", "entry slot count", "unknown"},
    },
    // The header states, per size in the order of the sizes, its cache file's size and its
    // entry count; the entries follow at 32 + 8 per size. An entry is the hash, flags, a
    // value not read, then one cache offset per size, padded to the entry length.
    {
        .generation = IndexGeneration::Win81,
        .name = "Win81Index",
        .signatureAt = 4,
        .versions = {31},
        .otherVersions = false,
        .headerLength = 32 + 8 * qint64(kElevenSizes.size()),
        .slotCountAt = 24,
        .entryLength = 64,
        .timeAt = -1,
        .timeInList = false,
        .flagsAt = 8,
        .offsetAt = offsetsInOrder(kElevenSizes, 16),
        .kind = 0,
        .sizes = kElevenSizes,
        .listRule = IndexListRule::HashMarksUse,
        .caches = CacheGeneration::Win81,
        .sizeSelector = true,
        .generationText = "Windows 8.1 (index version 31)",
        .fileHeaderFields = {"signature", "version", "unknown", "unknown", "used entry count", "entry slot count"},
    },
    {
        .generation = IndexGeneration::Win10,
        .name = "Win10Index",
        .signatureAt = 4,
        .versions = {32},
        .otherVersions = false,
        .headerLength = 32 + 8 * qint64(kFourteenSizes.size()),
        .slotCountAt = 24,
        .entryLength = 72,
        .timeAt = -1,
        .timeInList = false,
        .flagsAt = 8,
        .offsetAt = offsetsInOrder(kFourteenSizes, 16),
        .kind = 0,
        .sizes = kFourteenSizes,
        .listRule = IndexListRule::HashMarksUse,
        .caches = CacheGeneration::Win10,
        .sizeSelector = true,
        .generationText = "Windows 10 or 11 (index version 32)",
        .fileHeaderFields = {"signature", "version", "unknown", "unknown", "used entry count", "entry slot count"},
    },
};
inline constexpr qint64 kWin8ExtraValueAt = 52;

constexpr const IndexLayout &indexLayout(IndexGeneration g) { return kIndexLayouts[int(g)]; }
constexpr const CacheLayout &cacheLayoutForIndex(const IndexLayout &layout) { return cacheLayout(layout.caches); }

// The row for an "IMMM" at signatureAt followed by this version byte; null when none reads it.
constexpr const IndexLayout *indexLayoutFor(qint64 signatureAt, quint8 version)
{
    for (const IndexLayout &layout : kIndexLayouts)
        if (layout.signatureAt == signatureAt)
            for (quint8 v : layout.versions)
                if (v != 0 && v == version)
                    return &layout;
    for (const IndexLayout &layout : kIndexLayouts)
        if (layout.signatureAt == signatureAt && layout.otherVersions)
            return &layout;
    return nullptr;
}

namespace index_layout_checks {

constexpr bool consistent(const IndexLayout &l)
{
    size_t withOffset = 0;
    for (qint64 at : l.offsetAt)
        withOffset += at >= 0 ? 1 : 0;
    if (withOffset != l.sizes.size() || l.sizes.size() > size_t(kMostSizes))
        return false;
    for (CacheSlot slot : l.sizes)
        if (l.offsetAt[slot] < 8 || l.offsetAt[slot] + 4 > l.entryLength)
            return false;
    return l.headerLength >= l.signatureAt + 24 && (l.timeAt < 0 || l.timeAt + 8 <= l.entryLength)
        && (l.flagsAt < 0 || l.flagsAt + 4 <= l.entryLength) && (l.timeAt >= 0 || !l.timeInList);
}

// The file header names the slot count where the walk reads it, and the used count before it.
constexpr bool namesCountFields(const IndexLayout &l)
{
    const qint64 field = (l.slotCountAt - l.signatureAt) / 4;
    return (l.slotCountAt - l.signatureAt) % 4 == 0 && field >= 3 && field < 6
        && l.fileHeaderFields[size_t(field)] == std::string_view("entry slot count")
        && l.fileHeaderFields[size_t(field - 1)] == std::string_view("used entry count");
}

constexpr bool rowsInOrder()
{
    for (size_t i = 0; i < std::size(kIndexLayouts); ++i)
        if (int(kIndexLayouts[i].generation) != int(i) || !consistent(kIndexLayouts[i]) || !namesCountFields(kIndexLayouts[i]))
            return false;
    return true;
}

static_assert(rowsInOrder(), "every row consistent and in enum order");
static_assert(kIndexLayouts[2].offsetAt[SlotExif] + 4 == kWin8ExtraValueAt && kWin8ExtraValueAt + 4 == kIndexLayouts[2].entryLength);
static_assert(indexLayoutFor(0, 20)->generation == IndexGeneration::Vista && !indexLayoutFor(4, 33));
static_assert(indexLayoutFor(4, 32)->generation == IndexGeneration::Win10);
static_assert(kIndexLayouts[3].headerLength == 0x78 && kIndexLayouts[4].headerLength == 0x90);
static_assert(kIndexLayouts[4].offsetAt[SlotCustomStream] + 4 == kIndexLayouts[4].entryLength);

} // namespace index_layout_checks

} // namespace glintra
