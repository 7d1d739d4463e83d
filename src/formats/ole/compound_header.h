#pragma once
// The compound-file header, stated once: the reader takes its fields from this table, and the
// file details show them in its order (the mini-FAT and DIFAT pairs count first).

#include <QtGlobal>

#include <array>
#include <cstddef>

namespace glintra {

enum class CompoundHeaderField {
    Signature,
    ClassId,
    MinorVersion,
    MajorVersion,
    ByteOrder,
    SectorShift,
    MiniSectorShift,
    Reserved, // and the directory sector count of version 4
    FatSectorCount,
    FirstDirectorySector,
    TransactionSignature,
    MiniStreamCutoff,
    MiniFatSectorCount,
    FirstMiniFatSector,
    DifatSectorCount,
    FirstDifatSector,
};

struct CompoundHeaderFieldPlace {
    CompoundHeaderField field;
    qint64 at;
    qint64 length;
    const char *name; // as the file details name it
};

// In the order the file details show them.
inline constexpr CompoundHeaderFieldPlace kCompoundHeaderFields[] = {
    {CompoundHeaderField::Signature, 0, 8, "signature"},
    {CompoundHeaderField::ClassId, 8, 16, "class id"},
    {CompoundHeaderField::MinorVersion, 24, 2, "minor version"},
    {CompoundHeaderField::MajorVersion, 26, 2, "major version"},
    {CompoundHeaderField::ByteOrder, 28, 2, "byte order"},
    {CompoundHeaderField::SectorShift, 30, 2, "sector shift"},
    {CompoundHeaderField::MiniSectorShift, 32, 2, "mini sector shift"},
    {CompoundHeaderField::Reserved, 34, 10, "reserved and directory sector count"},
    {CompoundHeaderField::FatSectorCount, 44, 4, "FAT sector count"},
    {CompoundHeaderField::FirstDirectorySector, 48, 4, "first directory sector"},
    {CompoundHeaderField::TransactionSignature, 52, 4, "transaction signature"},
    {CompoundHeaderField::MiniStreamCutoff, 56, 4, "mini stream cutoff"},
    {CompoundHeaderField::MiniFatSectorCount, 64, 4, "mini FAT sector count"},
    {CompoundHeaderField::FirstMiniFatSector, 60, 4, "first mini FAT sector"},
    {CompoundHeaderField::DifatSectorCount, 72, 4, "DIFAT sector count"},
    {CompoundHeaderField::FirstDifatSector, 68, 4, "first DIFAT sector"},
};

// The fields above, then the first FAT sector numbers up to the end of the 512-byte header.
inline constexpr qint64 kCompoundHeaderFieldsLength = 76;
inline constexpr qint64 kCompoundHeaderDifatAt = kCompoundHeaderFieldsLength;
inline constexpr int kCompoundHeaderDifatCount = 109;
inline constexpr qint64 kCompoundHeaderLength = 512;

constexpr const CompoundHeaderFieldPlace &compoundHeaderField(CompoundHeaderField field)
{
    for (const CompoundHeaderFieldPlace &f : kCompoundHeaderFields)
        if (f.field == field)
            return f;
    return kCompoundHeaderFields[0];
}
// Where a field lies in the header.
constexpr size_t compoundHeaderAt(CompoundHeaderField field) { return size_t(compoundHeaderField(field).at); }

namespace compound_header_checks {

// Every field once, the fields one after another from 0 to the DIFAT array without a gap or an
// overlap, and the array filling the rest of the header.
constexpr bool fieldsTile()
{
    constexpr size_t count = std::size(kCompoundHeaderFields);
    std::array<bool, count> named{};
    for (const CompoundHeaderFieldPlace &f : kCompoundHeaderFields) {
        if (size_t(f.field) >= count || named[size_t(f.field)])
            return false;
        named[size_t(f.field)] = true;
    }
    qint64 at = 0;
    for (size_t n = 0; n < count; ++n) {
        bool found = false;
        for (const CompoundHeaderFieldPlace &f : kCompoundHeaderFields)
            if (f.at == at && f.length > 0) {
                at += f.length;
                found = true;
                break;
            }
        if (!found)
            return false;
    }
    return at == kCompoundHeaderFieldsLength;
}

static_assert(fieldsTile(), "the header's fields cover its first 76 bytes once each");
static_assert(kCompoundHeaderDifatAt + 4 * kCompoundHeaderDifatCount == kCompoundHeaderLength);
static_assert(compoundHeaderField(CompoundHeaderField::ByteOrder).at == 28);
static_assert(compoundHeaderField(CompoundHeaderField::FirstDirectorySector).length == 4);

} // namespace compound_header_checks

} // namespace glintra
