#include "formats/ole/compound_file.h"

#include "formats/ole/compound_header.h"

#include "core/byte_source.h"
#include "core/path_bytes.h"
#include "core/pooled_memory.h"

#include <QFile>
#include <QFileInfo>
#include <QHashFunctions>
#include <QSet>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <mutex>
#include <vector>

namespace glintra {

// The tables of a directory of a million entries are tens of megabytes: taken in huge pages
// where the system gives them, they cost a few page faults instead of thousands.
template <typename T>
using LargeVector = std::vector<T, pooled::ArrayAllocator<T>>;

namespace {
constexpr unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
} // namespace

bool isCompoundSignature(Bytes head)
{
    return head.size() >= 8 && std::memcmp(head.data(), kSignature, 8) == 0;
}

QString stgErrorMessage(quint32 code)
{
    switch (code) {
    case STG_E_INVALIDFUNCTION: return QStringLiteral("STGM_DELETEONRELEASE specified in the grfMode parameter");
    case STG_E_FILENOTFOUND: return QStringLiteral("The specified file does not exist");
    case STG_E_TOOMANYOPENFILES: return QStringLiteral("The storage object was not opened because there are too many open files");
    case STG_E_ACCESSDENIED:
        return QStringLiteral("Try later, please. Insufficient access to open file. Exclusions specified without read-write "
                              "permissions or attempt to open file with conflicting permissions to a simultaneous open");
    case STG_E_INSUFFICIENTMEMORY: return QStringLiteral("The storage object was not opened due to a lack of memory");
    case STG_E_INVALIDPOINTER: return QStringLiteral("Bad pointer in one of the parameters: snbExclude, pwcsName, pstgPriority, or ppStgOpen");
    case STG_E_FILEALREADYEXISTS: return QStringLiteral("The file exists but is not a storage object");
    case STG_E_INVALIDNAME: return QStringLiteral("Bad name in the pwcsName parameter or the snbExclude parameter");
    case STG_E_INVALIDFLAG: return QStringLiteral("Bad flag combination in the grfMode parameter");
    case STG_E_OLDFORMAT:
        return QStringLiteral("The storage object being opened was created by the Beta 1 storage provider. This format is no longer supported");
    case STG_E_OLDDLL: return QStringLiteral("The DLL being used to open this storage object is a version prior to the one used to create it");
    default: return {};
    }
}

namespace {

constexpr quint32 kNoStream = 0xFFFFFFFF;
constexpr qint64 kHeaderSize = kCompoundHeaderLength;
constexpr qint64 kDirEntrySize = 128;
constexpr int kHeaderDifatCount = kCompoundHeaderDifatCount;
constexpr quint8 kTypeStorage = 1, kTypeStream = 2, kTypeRoot = 5;
constexpr int kMaxNameUnits = 31; // 64 bytes with the ending zero

struct Corrupt {
    QString what;
};

struct DirEntry {
    QString name;
    quint8 type = 0;
    quint32 left = kNoStream, right = kNoStream, child = kNoStream;
    quint32 start = 0;
    qint64 size = 0;
};

// The units of an entry's name, as many as its length field allows.
int nameUnits(Bytes entry, char16_t (&units)[kMaxNameUnits])
{
    const quint32 nameBytes = std::min<quint32>(decodeLE(entry.subspan(64), 2), 64);
    const int n = nameBytes >= 2 ? int(nameBytes / 2 - 1) : 0;
    for (int i = 0; i < n; ++i)
        units[i] = char16_t(decodeLE(entry.subspan(size_t(2 * i)), 2));
    return n;
}

// The name as the storage compares it: in upper case. Most names are ASCII and are folded here;
// the others are decoded and folded as QString does it.
QString upperName(const char16_t *units, int n)
{
    if (std::all_of(units, units + n, [](char16_t c) { return c < 0x80; })) {
        QString upper(n, Qt::Uninitialized);
        for (int i = 0; i < n; ++i)
            upper[i] = QChar(units[i] >= u'a' && units[i] <= u'z' ? char16_t(units[i] - 32) : units[i]);
        return upper;
    }
    return QString::fromUtf16(units, n).toUpper();
}

quint64 nameHash(QStringView upper)
{
    return quint64(qHash(upper, size_t(0x9E3779B97F4A7C15ULL)));
}

// nameHash(upperName(units, n)), without building the name when it is ASCII.
quint64 upperNameHash(const char16_t *units, int n)
{
    char16_t upper[kMaxNameUnits];
    for (int i = 0; i < n; ++i) {
        if (units[i] >= 0x80)
            return nameHash(upperName(units, n));
        upper[i] = units[i] >= u'a' && units[i] <= u'z' ? char16_t(units[i] - 32) : units[i];
    }
    return nameHash(QStringView(upper, n));
}

} // namespace

// What open parses of a file. Directory entries are read from the file where they lie when they
// are needed: a Thumbs.db of a million thumbnails keeps its tables and one small slot per stream
// name, not the directory. Later opens of the same, unchanged file share these tables.
struct CompoundTables {
    qint64 sectorSize = 512;
    qint64 miniSectorSize = 64;
    qint64 miniCutoff = 4096;
    quint32 firstMiniFat = kNoStream;
    std::vector<quint32> fat;
    std::vector<quint32> dirSectors; // the directory's chain
    quint32 entryCount = 0;          // whole entries the directory's chain holds within the file
    QByteArray dirCopy;              // the directory's bytes, when the file is not mapped
    DirEntry root;
    // The root's children by upper-case name: an open-addressed table of (name hash tag,
    // entry + 1), one slot per distinct name, holding the entry met last.
    struct NameSlot {
        quint32 tag = 0;
        quint32 entryPlusOne = 0;
    };
    LargeVector<NameSlot> names;
    // The MiniFAT, read on the first small stream: where it lies in the mapped file (a
    // Thumbs.db of a million thumbnails has eleven million entries in it), or a copy when the
    // file is not mapped.
    mutable std::once_flag miniRead;
    mutable std::vector<quint32> miniFatSectors;
    mutable qint64 miniFatCount = 0;
    mutable std::vector<quint32> miniFatCopy;
    mutable std::vector<quint32> miniStreamSectors; // regular sectors holding the mini stream, in order
};

// One open file and its tables; streams share it and read sectors from the mapped file.
struct CompoundImage {
    ByteSource file;
    qint64 fileSize = 0;
    std::shared_ptr<CompoundTables> tables = std::make_shared<CompoundTables>();
    CompoundTables *t = tables.get();
    mutable std::vector<bool> marks; // sectors on the chain being walked

    qint64 sectorOffset(quint32 sector) const { return (qint64(sector) + 1) * t->sectorSize; }
    template <typename Next>
    std::vector<quint32> chain(quint32 start, size_t tableSize, Next next, const std::function<void()> *pump = nullptr) const;
    std::vector<quint32> fatChain(quint32 start, const std::function<void()> *pump = nullptr) const
    {
        return chain(start, t->fat.size(), [this](quint32 s) { return t->fat[s]; }, pump);
    }
    std::vector<quint32> miniFatChain(quint32 start) const;
    // How many bytes of the chain's sectors lie in the file, up to the first one it cuts short.
    qint64 bytesInFile(const std::vector<quint32> &sectors) const;
    QByteArray readChain(quint32 start, qint64 maxBytes) const;
    // Gives back the mapped pages of sectors a pass has read, in as few runs as they make.
    void release(std::vector<quint32> sectors) const;
    Bytes entryBytes(quint32 i) const;
    DirEntry entry(quint32 i) const;
    QString upperNameOf(quint32 i) const;
    void readMiniTables(const std::function<void()> *pump = nullptr) const;
    size_t slotOf(quint64 hash) const { return size_t((unsigned __int128)hash * t->names.size() >> 64); }
    std::optional<quint32> findName(const QString &upper) const;
};

// The sectors of a chain; a chain longer than its table, or pointing outside it, ends where
// it goes wrong.
template <typename Next>
std::vector<quint32> CompoundImage::chain(quint32 start, size_t tableSize, Next next, const std::function<void()> *pump) const
{
    // A chain that comes back to a sector it passed is damaged and ends there. The marks are
    // taken off again along the chain, so a walk costs its length, not the table's.
    if (marks.size() < tableSize)
        marks.resize(tableSize, false);
    std::vector<quint32> out;
    for (quint32 s = start; s < tableSize && !marks[s]; s = next(s)) {
        marks[s] = true;
        out.push_back(s);
        if (pump && out.size() % (size_t(1) << 16) == 0)
            (*pump)();
    }
    for (quint32 s : out)
        marks[s] = false;
    return out;
}

std::vector<quint32> CompoundImage::miniFatChain(quint32 start) const
{
    readMiniTables();
    if (!file.isMapped())
        return chain(start, t->miniFatCopy.size(), [this](quint32 s) { return t->miniFatCopy[s]; });
    const qint64 perSector = t->sectorSize / 4;
    return chain(start, size_t(t->miniFatCount), [&](quint32 s) {
        const qint64 at = sectorOffset(t->miniFatSectors[size_t(s / perSector)]) + 4 * (s % perSector);
        return decodeLE(file.view(at, 4), 4);
    });
}

qint64 CompoundImage::bytesInFile(const std::vector<quint32> &sectors) const
{
    qint64 bytes = 0;
    for (quint32 s : sectors) {
        const qint64 n = std::clamp(fileSize - sectorOffset(s), qint64(0), t->sectorSize);
        bytes += n;
        if (n < t->sectorSize)
            break;
    }
    return bytes;
}

// The chain's bytes up to maxBytes, each run of sectors that follow each other in the file read
// at once; the bytes end where the file does.
QByteArray CompoundImage::readChain(quint32 start, qint64 maxBytes) const
{
    const std::vector<quint32> sectors = fatChain(start);
    QByteArray out;
    for (size_t i = 0; i < sectors.size() && out.size() < maxBytes;) {
        size_t end = i + 1;
        while (end < sectors.size() && sectors[end] == sectors[end - 1] + 1)
            ++end;
        const qint64 n = std::min(qint64(end - i) * t->sectorSize, maxBytes - out.size());
        const Bytes part = file.view(sectorOffset(sectors[i]), n);
        out.append(reinterpret_cast<const char *>(part.data()), qsizetype(part.size()));
        if (qint64(part.size()) < n)
            break;
        i = end;
    }
    return out;
}

void CompoundImage::release(std::vector<quint32> sectors) const
{
    std::sort(sectors.begin(), sectors.end());
    for (size_t i = 0; i < sectors.size();) {
        size_t end = i + 1;
        while (end < sectors.size() && sectors[end] <= sectors[end - 1] + 1)
            ++end;
        file.release(sectorOffset(sectors[i]), qint64(sectors[end - 1] - sectors[i] + 1) * t->sectorSize);
        i = end;
    }
}

Bytes CompoundImage::entryBytes(quint32 i) const
{
    const qint64 at = qint64(i) * kDirEntrySize;
    if (!t->dirCopy.isEmpty())
        return asBytes(t->dirCopy).subspan(size_t(at), size_t(kDirEntrySize));
    const qint64 perSector = t->sectorSize / kDirEntrySize;
    return file.view(sectorOffset(t->dirSectors[size_t(i / perSector)]) + (at % t->sectorSize), kDirEntrySize);
}

DirEntry CompoundImage::entry(quint32 i) const
{
    const Bytes d = entryBytes(i);
    DirEntry e;
    char16_t units[kMaxNameUnits];
    const int n = nameUnits(d, units);
    e.name = QString::fromUtf16(units, n);
    e.type = std::to_integer<quint8>(d[66]);
    e.left = decodeLE(d.subspan(68), 4);
    e.right = decodeLE(d.subspan(72), 4);
    e.child = decodeLE(d.subspan(76), 4);
    e.start = decodeLE(d.subspan(116), 4);
    // Version 3 files keep only the low 32 bits of the size; the high half may hold junk.
    e.size = t->sectorSize == 512 ? qint64(decodeLE(d.subspan(120), 4)) : qint64(decodeLE64(d.subspan(120), 8) & 0x7FFFFFFFFFFFFFFFULL);
    return e;
}

QString CompoundImage::upperNameOf(quint32 i) const
{
    char16_t units[kMaxNameUnits];
    const int n = nameUnits(entryBytes(i), units);
    return upperName(units, n);
}

void CompoundImage::readMiniTables(const std::function<void()> *pump) const
{
    std::call_once(t->miniRead, [this, pump] {
        if (file.isMapped()) {
            t->miniFatSectors = fatChain(t->firstMiniFat, pump);
            t->miniFatCount = bytesInFile(t->miniFatSectors) / 4;
        } else {
            const QByteArray bytes = readChain(t->firstMiniFat, qint64(t->fat.size() + 1) * t->sectorSize);
            t->miniFatCopy.resize(size_t(bytes.size() / 4));
            for (size_t i = 0; i < t->miniFatCopy.size(); ++i)
                t->miniFatCopy[i] = decodeLE(asBytes(bytes).subspan(4 * i), 4);
        }
        t->miniStreamSectors = fatChain(t->root.start, pump);
    });
}

std::optional<quint32> CompoundImage::findName(const QString &upper) const
{
    if (t->names.empty())
        return std::nullopt;
    const quint64 hash = nameHash(upper);
    const quint32 tag = quint32(hash >> 32);
    for (size_t slot = slotOf(hash);; slot = (slot + 1) % t->names.size()) {
        const CompoundTables::NameSlot &s = t->names[slot];
        if (s.entryPlusOne == 0)
            return std::nullopt;
        if (s.tag == tag && upperNameOf(s.entryPlusOne - 1) == upper)
            return s.entryPlusOne - 1;
    }
}

namespace {

std::vector<quint32> wordsOf(Bytes bytes)
{
    std::vector<quint32> out(bytes.size() / 4);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = decodeLE(bytes.subspan(4 * i), 4);
    return out;
}

void readHeader(CompoundImage &img, Bytes h, std::vector<quint32> &fatSectors)
{
    if (decodeLE(h.subspan(compoundHeaderAt(CompoundHeaderField::ByteOrder)), 2) != 0xFFFE)
        throw Corrupt{QStringLiteral("byte order mark missing")};
    const quint32 shift = decodeLE(h.subspan(compoundHeaderAt(CompoundHeaderField::SectorShift)), 2), miniShift = decodeLE(h.subspan(compoundHeaderAt(CompoundHeaderField::MiniSectorShift)), 2);
    if (shift < 7 || shift > 16 || miniShift > shift)
        throw Corrupt{QStringLiteral("sector size out of range")};
    img.t->sectorSize = qint64(1) << shift;
    img.t->miniSectorSize = qint64(1) << miniShift;
    img.t->miniCutoff = decodeLE(h.subspan(compoundHeaderAt(CompoundHeaderField::MiniStreamCutoff)), 4);
    img.t->firstMiniFat = decodeLE(h.subspan(compoundHeaderAt(CompoundHeaderField::FirstMiniFatSector)), 4);
    const quint32 fatCount = decodeLE(h.subspan(compoundHeaderAt(CompoundHeaderField::FatSectorCount)), 4);
    const qint64 maxSectors = img.fileSize / img.t->sectorSize + 1;
    if (fatCount > maxSectors)
        throw Corrupt{QStringLiteral("more FAT sectors than the file holds")};
    for (int i = 0; i < kHeaderDifatCount && fatSectors.size() < fatCount; ++i)
        fatSectors.push_back(decodeLE(h.subspan(size_t(kCompoundHeaderDifatAt) + 4 * size_t(i)), 4));
    // Further FAT sector numbers come from the DIFAT chain: each sector ends with the next one.
    quint32 difat = decodeLE(h.subspan(compoundHeaderAt(CompoundHeaderField::FirstDifatSector)), 4);
    QSet<quint32> difatSeen;
    while (fatSectors.size() < fatCount && difat < maxSectors) {
        if (difatSeen.contains(difat))
            throw Corrupt{QStringLiteral("DIFAT chain loops")};
        difatSeen.insert(difat);
        const std::vector<quint32> words = wordsOf(img.file.view(img.sectorOffset(difat), img.t->sectorSize));
        if (words.empty())
            break;
        for (size_t i = 0; i + 1 < words.size() && fatSectors.size() < fatCount; ++i)
            fatSectors.push_back(words[i]);
        difat = words.back();
    }
    // Each FAT sector holds its own part of the table: one listed twice would repeat that part.
    // Numbers outside the file (free slots of a damaged list) read as nothing and are let be.
    std::vector<quint32> sorted;
    std::copy_if(fatSectors.begin(), fatSectors.end(), std::back_inserter(sorted), [&](quint32 n) { return n < maxSectors; });
    std::sort(sorted.begin(), sorted.end());
    if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end())
        throw Corrupt{QStringLiteral("a FAT sector is listed twice")};
}

void readFat(CompoundImage &img, const std::vector<quint32> &fatSectors, const std::function<void()> &pump)
{
    img.t->fat.reserve(std::min<size_t>(fatSectors.size(), size_t(img.fileSize / img.t->sectorSize + 1)) * size_t(img.t->sectorSize / 4));
    // A file of a million thumbnails has a FAT of some 14,000 sectors: the caller's events go
    // on between runs of them.
    constexpr size_t kPumpEverySectors = 1024;
    size_t done = 0;
    for (quint32 s : fatSectors) {
        if (pump && ++done % kPumpEverySectors == 0)
            pump();
        const Bytes bytes = img.file.view(img.sectorOffset(s), img.t->sectorSize);
        for (size_t i = 0; i + 4 <= bytes.size(); i += 4)
            img.t->fat.push_back(decodeLE(bytes.subspan(i), 4));
        if (qint64(bytes.size()) < img.t->sectorSize)
            break; // the file ends inside its FAT: the rest of the table is lost
    }
    img.release(fatSectors);
}

void readDirectory(CompoundImage &img, quint32 firstSector)
{
    img.t->dirSectors = img.fatChain(firstSector);
    // The entries that lie whole in the file, up to the first sector it cuts short.
    img.t->entryCount = quint32(std::min<qint64>(img.bytesInFile(img.t->dirSectors) / kDirEntrySize, 0xFFFFFFFF));
    if (!img.file.isMapped())
        img.t->dirCopy = img.readChain(firstSector, qint64(img.t->fat.size() + 1) * img.t->sectorSize).left(qsizetype(img.t->entryCount) * kDirEntrySize);
    if (img.t->entryCount == 0 || std::to_integer<quint8>(img.entryBytes(0)[66]) != kTypeRoot)
        throw Corrupt{QStringLiteral("no root entry")};
    img.t->root = img.entry(0);
}

// What the walk of the root's children needs of each entry, read in one pass over the
// directory in file order; its mapped pages are given back as the pass leaves them.
struct DirLinks {
    LargeVector<quint32> left, right;
    LargeVector<quint64> hash; // of the upper-case name, for streams and storages
    LargeVector<quint8> type;
};

constexpr size_t kPumpEvery = 1 << 14;

DirLinks readLinks(const CompoundImage &img, const std::function<void()> &pump)
{
    DirLinks links;
    const size_t n = img.t->entryCount;
    // Filled as the pass goes rather than zeroed first: fresh pages are costly to touch, and
    // touched here they come between the pass's pumps, not in one block before them.
    links.left.reserve(n);
    links.right.reserve(n);
    links.hash.reserve(n);
    links.type.reserve(n);
    const size_t perSector = size_t(img.t->sectorSize / kDirEntrySize);
    const size_t batch = size_t((16 << 20) / img.t->sectorSize);
    for (size_t i = 0; i < n; ++i) {
        const Bytes e = img.entryBytes(quint32(i));
        links.type.push_back(std::to_integer<quint8>(e[66]));
        links.left.push_back(decodeLE(e.subspan(68), 4));
        links.right.push_back(decodeLE(e.subspan(72), 4));
        quint64 hash = 0;
        if (links.type[i] == kTypeStream || links.type[i] == kTypeStorage) {
            char16_t units[kMaxNameUnits];
            hash = upperNameHash(units, nameUnits(e, units));
        }
        links.hash.push_back(hash);
        // Every 16 MiB of directory read, and at its end.
        const size_t sector = i / perSector;
        if (i + 1 == n || ((i + 1) % perSector == 0 && (sector + 1) % batch == 0)) {
            const size_t from = sector / batch * batch;
            img.release(std::vector<quint32>(img.t->dirSectors.begin() + qsizetype(from), img.t->dirSectors.begin() + qsizetype(sector + 1)));
        }
        if (pump && i % kPumpEvery == 0)
            pump();
    }
    return links;
}

// The root's children hang in a binary tree of left and right links; each entry is visited once.
// Among children of one name (without regard to case) the one visited last is the one found.
void indexRootChildren(CompoundImage &img, const std::function<void()> &pump)
{
    const DirLinks links = readLinks(img, pump);
    LargeVector<quint32> visited;
    std::vector<bool> seen(img.t->entryCount, false);
    std::vector<quint32> pending{img.t->root.child};
    for (size_t walked = 0; !pending.empty();) {
        const quint32 i = pending.back();
        pending.pop_back();
        if (i >= img.t->entryCount || seen[i])
            continue;
        seen[i] = true;
        if (pump && ++walked % kPumpEvery == 0)
            pump();
        if (links.type[i] == kTypeStream || links.type[i] == kTypeStorage)
            visited.push_back(i);
        pending.push_back(links.left[i]);
        pending.push_back(links.right[i]);
    }
    img.t->names.assign(visited.size() + visited.size() / 2 + 1, {});
    for (quint32 entry : visited) {
        if (pump && entry % kPumpEvery == 0)
            pump();
        const quint64 hash = links.hash[entry];
        const quint32 tag = quint32(hash >> 32);
        QString upper; // read only when a slot's tag matches
        for (size_t slot = img.slotOf(hash);; slot = (slot + 1) % img.t->names.size()) {
            CompoundTables::NameSlot &s = img.t->names[slot];
            if (s.entryPlusOne == 0) {
                s = {tag, entry + 1};
                break;
            }
            if (s.tag != tag)
                continue;
            // The two names are read where they lie, and their pages given back at once: each read
            // maps a large folio of the page cache.
            if (upper.isNull())
                upper = img.upperNameOf(entry);
            const quint32 other = s.entryPlusOne - 1;
            const bool same = img.upperNameOf(other) == upper;
            const qint64 perSector = img.t->sectorSize / kDirEntrySize;
            img.release({img.t->dirSectors[size_t(entry / perSector)], img.t->dirSectors[size_t(other / perSector)]});
            if (same) {
                s.entryPlusOne = entry + 1;
                break;
            }
        }
    }
}

// The tables of the file opened last, for later opens of the same file while it is unchanged:
// the window opens a Thumbs.db again for each selection and each page of its strip, and the
// directory of a million thumbnails takes a quarter of a second to read. Only files whose
// times are some seconds old are kept, so that a file written again within the clock's
// granularity cannot look unchanged.
struct TablesCache {
    std::mutex lock;
    ByteSource::Identity identity;
    std::shared_ptr<CompoundTables> tables;
};

TablesCache &tablesCache()
{
    static TablesCache cache;
    return cache;
}

bool settled(const ByteSource::Identity &id)
{
    constexpr qint64 kSettledNs = 2'000'000'000;
    const qint64 now = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    return id.regular && now - id.changed > kSettledNs && now - id.modified > kSettledNs;
}

quint32 precheck(const QString &path, QString &detail)
{
    if (isFolderPath(path))
        return STG_E_FILEALREADYEXISTS;
    const int fd = openPath(path, O_RDONLY | O_NONBLOCK);
    if (fd < 0) {
        detail = QString::fromLocal8Bit(std::strerror(errno));
        switch (errno) {
        case ENOENT: case ENOTDIR: return STG_E_FILENOTFOUND;
        case EACCES: case EPERM: return STG_E_ACCESSDENIED;
        case EMFILE: case ENFILE: return STG_E_TOOMANYOPENFILES;
        case ENOMEM: return STG_E_INSUFFICIENTMEMORY;
        default: return STG_E_DOCFILECORRUPT;
        }
    }
    ::close(fd);
    return STG_OK;
}

} // namespace

CompoundFile::OpenResult CompoundFile::open(const QString &path, const std::function<void()> &pump)
{
    OpenResult result;
    result.code = precheck(path, result.detail);
    if (result.code != STG_OK)
        return result;
    auto img = std::make_shared<CompoundImage>();
    if (!img->file.open(path)) {
        result.code = STG_E_ACCESSDENIED;
        return result;
    }
    img->fileSize = img->file.size();
    const ByteSource::Identity &identity = img->file.identity();
    const bool keepable = img->file.isMapped() && settled(identity);
    if (keepable) {
        TablesCache &cache = tablesCache();
        const std::lock_guard<std::mutex> hold(cache.lock);
        if (cache.tables && cache.identity == identity) {
            img->tables = cache.tables;
            img->t = img->tables.get();
            result.file.reset(new CompoundFile(std::move(img)));
            return result;
        }
    }
    const QByteArray header = img->file.readAt(0, kHeaderSize);
    if (!isCompoundSignature(asBytes(header))) {
        result.code = STG_E_FILEALREADYEXISTS;
        return result;
    }
    try {
        if (header.size() < kHeaderSize)
            throw Corrupt{QStringLiteral("header cut short")};
        std::vector<quint32> fatSectors;
        readHeader(*img, asBytes(header), fatSectors);
        readFat(*img, fatSectors, pump);
        if (pump)
            pump();
        readDirectory(*img, decodeLE(asBytes(header).subspan(compoundHeaderAt(CompoundHeaderField::FirstDirectorySector)), 4));
        indexRootChildren(*img, pump);
    } catch (const Corrupt &c) {
        result.code = STG_E_DOCFILECORRUPT;
        result.detail = QStringLiteral("The compound file is damaged: ") + c.what;
        return result;
    } catch (const std::bad_alloc &) {
        result.code = STG_E_INSUFFICIENTMEMORY;
        return result;
    }
    if (keepable) {
        TablesCache &cache = tablesCache();
        const std::lock_guard<std::mutex> hold(cache.lock);
        cache.identity = identity;
        cache.tables = img->tables;
    }
    result.file.reset(new CompoundFile(std::move(img)));
    return result;
}

CompoundFile::~CompoundFile() = default;

QStringList CompoundFile::streamNames() const
{
    QStringList names;
    forEachStreamName([&](const QString &name) { names << name; });
    names.sort();
    return names;
}

void CompoundFile::forEachStreamName(const std::function<void(const QString &name)> &visit) const
{
    const CompoundImage &img = *image_;
    const CompoundTables &t = *img.t;
    // The entries the name table holds (one per distinct name), walked in directory order.
    std::vector<bool> named(t.entryCount, false);
    for (const CompoundTables::NameSlot &s : t.names)
        if (s.entryPlusOne != 0 && s.entryPlusOne - 1 < t.entryCount)
            named[s.entryPlusOne - 1] = true;
    const auto visitEntry = [&](quint32 i, Bytes e) {
        if (!named[i] || std::to_integer<quint8>(e[66]) != kTypeStream)
            return;
        char16_t units[kMaxNameUnits];
        visit(QString::fromUtf16(units, nameUnits(e, units)));
    };
    if (!img.file.isMapped()) {
        for (quint32 i = 0; i < t.entryCount; ++i)
            if (named[i])
                visitEntry(i, img.entryBytes(i));
        return;
    }
    // Mapped, the directory of a million entries is 128 MB: it is read in runs of sectors that
    // follow each other in the file, through a buffer, so that none of its pages stay mapped.
    const qint64 perSector = t.sectorSize / kDirEntrySize;
    constexpr size_t kRunSectors = 512;
    std::vector<char> buffer;
    quint32 entry = 0;
    for (size_t k = 0; k < t.dirSectors.size() && entry < t.entryCount;) {
        size_t run = 1;
        while (k + run < t.dirSectors.size() && run < kRunSectors && t.dirSectors[k + run] == t.dirSectors[k] + run)
            ++run;
        buffer.resize(size_t(qint64(run) * t.sectorSize));
        const qint64 got = img.file.copyAt(img.sectorOffset(t.dirSectors[k]), qint64(buffer.size()), buffer.data());
        const Bytes bytes(reinterpret_cast<const std::byte *>(buffer.data()), size_t(std::max<qint64>(got, 0)));
        for (qint64 at = 0; at + kDirEntrySize <= qint64(bytes.size()) && entry < t.entryCount; at += kDirEntrySize, ++entry)
            visitEntry(entry, bytes.subspan(size_t(at), size_t(kDirEntrySize)));
        if (got < qint64(buffer.size()))
            break; // the directory runs past the end of the file: no entries there
        k += run;
        entry = quint32(qint64(k) * perSector);
    }
}

void CompoundFile::readSmallStreamTables(const std::function<void()> &pump) const
{
    image_->readMiniTables(&pump);
}

std::unique_ptr<CompoundStream> CompoundFile::openStream(const QString &name) const
{
    const auto found = image_->findName(name.toUpper());
    if (!found || std::to_integer<quint8>(image_->entryBytes(*found)[66]) != kTypeStream)
        return nullptr;
    return std::make_unique<CompoundStream>(image_, *found);
}

CompoundStream::CompoundStream(std::shared_ptr<const CompoundImage> file, quint32 entry) : file_(std::move(file))
{
    const DirEntry e = file_->entry(entry);
    size_ = e.size;
    start_ = e.start;
    mini_ = e.size < file_->t->miniCutoff;
}

CompoundStream::~CompoundStream() = default;

const std::vector<quint32> &CompoundStream::sectors() const
{
    if (!sectors_) {
        const CompoundImage &img = *file_;
        sectors_ = mini_ ? img.miniFatChain(start_) : img.fatChain(start_);
    }
    return *sectors_;
}

CompoundStream::Run CompoundStream::sectorRun(qint64 pos) const
{
    const CompoundImage &img = *file_;
    const std::vector<quint32> &chain = sectors();
    const qint64 unit = mini_ ? img.t->miniSectorSize : img.t->sectorSize;
    const qint64 index = pos / unit, within = pos % unit;
    if (pos < 0 || index >= qint64(chain.size()))
        return {};
    if (!mini_)
        return {img.sectorOffset(chain[size_t(index)]) + within, unit - within};
    // A mini sector lies inside the mini stream, itself a chain of regular sectors.
    const qint64 inMiniStream = qint64(chain[size_t(index)]) * unit + within;
    const qint64 host = inMiniStream / img.t->sectorSize;
    if (host >= qint64(img.t->miniStreamSectors.size()))
        return {};
    const qint64 hostWithin = inMiniStream % img.t->sectorSize;
    return {img.sectorOffset(img.t->miniStreamSectors[size_t(host)]) + hostWithin, std::min(unit - within, img.t->sectorSize - hostWithin)};
}

CompoundStream::Run CompoundStream::fileRun(qint64 pos, qint64 limit) const
{
    Run run = sectorRun(pos);
    while (run.at >= 0 && run.length < limit) {
        const Run next = sectorRun(pos + run.length);
        if (next.at != run.at + run.length)
            break;
        run.length += next.length;
    }
    if (run.at >= 0)
        run.length = std::min(run.length, limit);
    return run;
}

QByteArray CompoundStream::read(qint64 offset, qint64 maxBytes) const
{
    if (offset < 0 || offset >= size_ || maxBytes <= 0)
        return {};
    const CompoundImage &img = *file_;
    const qint64 unit = mini_ ? img.t->miniSectorSize : img.t->sectorSize;
    // A stated size is not to be trusted: no more is made room for than the chain and the file hold.
    const qint64 wanted = std::min({maxBytes, size_ - offset, qint64(sectors().size()) * unit - offset, img.fileSize});
    if (wanted <= 0)
        return {};
    QByteArray out(qsizetype(wanted), Qt::Uninitialized);
    qint64 done = 0;
    while (done < wanted) {
        const Run run = fileRun(offset + done, wanted - done);
        if (run.at < 0)
            break;
        const Bytes part = img.file.view(run.at, run.length);
        if (part.empty())
            break; // the run lies past the end of a cut file
        std::memcpy(out.data() + done, part.data(), part.size());
        done += qint64(part.size());
        if (qint64(part.size()) < run.length)
            break;
    }
    out.truncate(qsizetype(done));
    return out;
}

Bytes CompoundStream::mappedBytes() const
{
    if (!file_->file.isMapped() || size_ <= 0)
        return {};
    const Run run = fileRun(0, size_);
    if (run.at < 0 || run.length < size_)
        return {};
    const Bytes view = file_->file.view(run.at, size_);
    return qint64(view.size()) == size_ ? view : Bytes();
}

void CompoundStream::release(qint64 offset, qint64 length) const
{
    if (!file_->file.isMapped() || offset < 0 || length <= 0)
        return;
    const qint64 end = std::min(size_, offset + length);
    for (qint64 pos = offset; pos < end;) {
        const Run run = fileRun(pos, end - pos);
        if (run.at < 0)
            break;
        file_->file.release(run.at, run.length);
        pos += run.length;
    }
}

qint64 CompoundStream::fileOffset(qint64 offset, qint64 length) const
{
    if (offset < 0 || length <= 0 || offset + length > size_)
        return -1;
    const Run run = sectorRun(offset);
    return run.at >= 0 && run.length >= length && run.at + length <= file_->fileSize ? run.at : -1;
}

} // namespace glintra
