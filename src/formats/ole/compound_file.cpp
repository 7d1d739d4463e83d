#include "formats/ole/compound_file.h"

#include "core/byte_source.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <vector>

namespace glintra {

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
constexpr qint64 kHeaderSize = 512;
constexpr qint64 kDirEntrySize = 128;
constexpr int kHeaderDifatCount = 109;
constexpr quint8 kTypeStorage = 1, kTypeStream = 2, kTypeRoot = 5;

struct Corrupt {
    QString what;
};

} // namespace

struct DirEntry {
    QString name;
    quint8 type = 0;
    quint32 left = kNoStream, right = kNoStream, child = kNoStream;
    quint32 start = 0;
    qint64 size = 0;
};

// The parsed tables of one file; streams share it and read sectors from the open file.
struct CompoundImage {
    ByteSource file;
    qint64 fileSize = 0;
    qint64 sectorSize = 512;
    qint64 miniSectorSize = 64;
    qint64 miniCutoff = 4096;
    std::vector<quint32> fat;
    std::vector<quint32> miniFat;
    std::vector<quint32> miniStreamSectors; // regular sectors holding the mini stream, in order
    std::vector<DirEntry> entries;
    QHash<QString, quint32> rootChildren; // upper-case name -> entry
    mutable std::vector<bool> marks;      // sectors on the chain being walked

    qint64 sectorOffset(quint32 sector) const { return (qint64(sector) + 1) * sectorSize; }
    QByteArray readAt(qint64 offset, qint64 length) const;
    std::vector<quint32> chain(quint32 start, const std::vector<quint32> &table) const;
    QByteArray readChain(quint32 start, qint64 maxBytes) const;
};

QByteArray CompoundImage::readAt(qint64 offset, qint64 length) const
{
    return file.readAt(offset, length);
}

// The sectors of a chain; a chain longer than its table, or pointing outside it, ends where
// it goes wrong.
std::vector<quint32> CompoundImage::chain(quint32 start, const std::vector<quint32> &table) const
{
    // A chain that comes back to a sector it passed is damaged and ends there. The marks are
    // taken off again along the chain, so a walk costs its length, not the table's.
    if (marks.size() < table.size())
        marks.resize(table.size(), false);
    std::vector<quint32> out;
    for (quint32 s = start; s < table.size() && !marks[s]; s = table[s]) {
        marks[s] = true;
        out.push_back(s);
    }
    for (quint32 s : out)
        marks[s] = false;
    return out;
}

QByteArray CompoundImage::readChain(quint32 start, qint64 maxBytes) const
{
    QByteArray out;
    for (quint32 s : chain(start, fat)) {
        if (out.size() >= maxBytes)
            break;
        const QByteArray part = readAt(sectorOffset(s), std::min(sectorSize, maxBytes - out.size()));
        out += part;
        if (part.size() < std::min(sectorSize, maxBytes - qint64(out.size() - part.size())))
            break;
    }
    return out;
}

namespace {

std::vector<quint32> wordsOf(const QByteArray &bytes)
{
    std::vector<quint32> out(size_t(bytes.size() / 4));
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = decodeLE(asBytes(bytes).subspan(4 * i), 4);
    return out;
}

void readHeader(CompoundImage &img, const QByteArray &header, std::vector<quint32> &fatSectors)
{
    const Bytes h = asBytes(header);
    if (decodeLE(h.subspan(28), 2) != 0xFFFE)
        throw Corrupt{QStringLiteral("byte order mark missing")};
    const quint32 shift = decodeLE(h.subspan(30), 2), miniShift = decodeLE(h.subspan(32), 2);
    if (shift < 7 || shift > 16 || miniShift > shift)
        throw Corrupt{QStringLiteral("sector size out of range")};
    img.sectorSize = qint64(1) << shift;
    img.miniSectorSize = qint64(1) << miniShift;
    img.miniCutoff = decodeLE(h.subspan(56), 4);
    const quint32 fatCount = decodeLE(h.subspan(44), 4);
    const qint64 maxSectors = img.fileSize / img.sectorSize + 1;
    if (fatCount > maxSectors)
        throw Corrupt{QStringLiteral("more FAT sectors than the file holds")};
    for (int i = 0; i < kHeaderDifatCount && fatSectors.size() < fatCount; ++i)
        fatSectors.push_back(decodeLE(h.subspan(76 + 4 * i), 4));
    // Further FAT sector numbers come from the DIFAT chain: each sector ends with the next one.
    quint32 difat = decodeLE(h.subspan(68), 4);
    QSet<quint32> difatSeen;
    while (fatSectors.size() < fatCount && difat < maxSectors) {
        if (difatSeen.contains(difat))
            throw Corrupt{QStringLiteral("DIFAT chain loops")};
        difatSeen.insert(difat);
        const std::vector<quint32> words = wordsOf(img.readAt(img.sectorOffset(difat), img.sectorSize));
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

void readFat(CompoundImage &img, const std::vector<quint32> &fatSectors)
{
    for (quint32 s : fatSectors) {
        const QByteArray bytes = img.readAt(img.sectorOffset(s), img.sectorSize);
        const std::vector<quint32> words = wordsOf(bytes);
        img.fat.insert(img.fat.end(), words.begin(), words.end());
        if (bytes.size() < img.sectorSize)
            break; // the file ends inside its FAT: the rest of the table is lost
    }
}

void readDirectory(CompoundImage &img, quint32 firstSector)
{
    const QByteArray dir = img.readChain(firstSector, qint64(img.fat.size() + 1) * img.sectorSize);
    const Bytes d = asBytes(dir);
    for (qint64 off = 0; off + kDirEntrySize <= dir.size(); off += kDirEntrySize) {
        DirEntry e;
        const quint32 nameBytes = std::min<quint32>(decodeLE(d.subspan(size_t(off) + 64), 2), 64);
        const auto *name = reinterpret_cast<const char16_t *>(dir.constData() + off);
        e.name = QString::fromUtf16(name, qsizetype(nameBytes >= 2 ? nameBytes / 2 - 1 : 0));
        e.type = std::to_integer<quint8>(d[size_t(off) + 66]);
        e.left = decodeLE(d.subspan(size_t(off) + 68), 4);
        e.right = decodeLE(d.subspan(size_t(off) + 72), 4);
        e.child = decodeLE(d.subspan(size_t(off) + 76), 4);
        e.start = decodeLE(d.subspan(size_t(off) + 116), 4);
        // Version 3 files keep only the low 32 bits of the size; the high half may hold junk.
        e.size = img.sectorSize == 512 ? qint64(decodeLE(d.subspan(size_t(off) + 120), 4))
                                       : qint64(decodeLE64(d.subspan(size_t(off) + 120), 8) & 0x7FFFFFFFFFFFFFFFULL);
        img.entries.push_back(std::move(e));
    }
    if (img.entries.empty() || img.entries[0].type != kTypeRoot)
        throw Corrupt{QStringLiteral("no root entry")};
}

// The root's children hang in a binary tree of left and right links; each entry is visited once.
void indexRootChildren(CompoundImage &img)
{
    std::vector<bool> seen(img.entries.size(), false);
    std::vector<quint32> pending{img.entries[0].child};
    while (!pending.empty()) {
        const quint32 i = pending.back();
        pending.pop_back();
        if (i >= img.entries.size() || seen[i])
            continue;
        seen[i] = true;
        const DirEntry &e = img.entries[i];
        if (e.type == kTypeStream || e.type == kTypeStorage)
            img.rootChildren.insert(e.name.toUpper(), i);
        pending.push_back(e.left);
        pending.push_back(e.right);
    }
}

void readMiniTables(CompoundImage &img, const QByteArray &header)
{
    const quint32 firstMiniFat = decodeLE(asBytes(header).subspan(60), 4);
    img.miniFat = wordsOf(img.readChain(firstMiniFat, qint64(img.fat.size() + 1) * img.sectorSize));
    img.miniStreamSectors = img.chain(img.entries[0].start, img.fat);
}

quint32 precheck(const QString &path, QString &detail)
{
    if (QFileInfo(path).isDir())
        return STG_E_FILEALREADYEXISTS;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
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

CompoundFile::OpenResult CompoundFile::open(const QString &path)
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
    const QByteArray header = img->readAt(0, kHeaderSize);
    if (!isCompoundSignature(asBytes(header))) {
        result.code = STG_E_FILEALREADYEXISTS;
        return result;
    }
    try {
        if (header.size() < kHeaderSize)
            throw Corrupt{QStringLiteral("header cut short")};
        std::vector<quint32> fatSectors;
        readHeader(*img, header, fatSectors);
        readFat(*img, fatSectors);
        readDirectory(*img, decodeLE(asBytes(header).subspan(48), 4));
        indexRootChildren(*img);
        readMiniTables(*img, header);
    } catch (const Corrupt &c) {
        result.code = STG_E_DOCFILECORRUPT;
        result.detail = QStringLiteral("The compound file is damaged: ") + c.what;
        return result;
    } catch (const std::bad_alloc &) {
        result.code = STG_E_INSUFFICIENTMEMORY;
        return result;
    }
    result.file.reset(new CompoundFile(std::move(img)));
    return result;
}

CompoundFile::~CompoundFile() = default;

QStringList CompoundFile::streamNames() const
{
    QStringList names;
    for (quint32 i : image_->rootChildren)
        if (image_->entries[i].type == kTypeStream)
            names << image_->entries[i].name;
    names.sort();
    return names;
}

std::unique_ptr<CompoundStream> CompoundFile::openStream(const QString &name) const
{
    const auto it = image_->rootChildren.constFind(name.toUpper());
    if (it == image_->rootChildren.cend() || image_->entries[*it].type != kTypeStream)
        return nullptr;
    return std::make_unique<CompoundStream>(image_, *it);
}

CompoundStream::CompoundStream(std::shared_ptr<const CompoundImage> file, quint32 entry) : file_(std::move(file)), entry_(entry) {}

CompoundStream::~CompoundStream() = default;

qint64 CompoundStream::size() const
{
    return file_->entries[entry_].size;
}

namespace {

// Where byte pos of a stream lies in the file, and how many bytes from there stay in its sector.
struct FileRun {
    qint64 at = -1;
    qint64 left = 0;
};

FileRun runAt(const CompoundImage &img, const std::vector<quint32> &sectors, bool mini, qint64 pos)
{
    const qint64 unit = mini ? img.miniSectorSize : img.sectorSize;
    const qint64 index = pos / unit, within = pos % unit;
    if (index >= qint64(sectors.size()))
        return {};
    if (!mini)
        return {img.sectorOffset(sectors[size_t(index)]) + within, unit - within};
    // A mini sector lies inside the mini stream, itself a chain of regular sectors.
    const qint64 inMiniStream = qint64(sectors[size_t(index)]) * unit + within;
    const qint64 host = inMiniStream / img.sectorSize;
    if (host >= qint64(img.miniStreamSectors.size()))
        return {};
    const qint64 hostWithin = inMiniStream % img.sectorSize;
    return {img.sectorOffset(img.miniStreamSectors[size_t(host)]) + hostWithin,
            std::min(unit - within, img.sectorSize - hostWithin)};
}

} // namespace

QByteArray CompoundStream::read(qint64 offset, qint64 maxBytes) const
{
    const CompoundImage &img = *file_;
    const DirEntry &e = img.entries[entry_];
    if (offset < 0 || offset >= e.size || maxBytes <= 0)
        return {};
    const qint64 wanted = std::min(maxBytes, e.size - offset);
    const bool mini = e.size < img.miniCutoff;
    const std::vector<quint32> sectors = img.chain(e.start, mini ? img.miniFat : img.fat);
    QByteArray out;
    out.reserve(qsizetype(std::min(wanted, img.fileSize))); // a stated size is not to be trusted
    for (qint64 pos = offset; pos < offset + wanted;) {
        const FileRun run = runAt(img, sectors, mini, pos);
        if (run.at < 0)
            break;
        const qint64 n = std::min(run.left, offset + wanted - pos);
        const QByteArray part = img.readAt(run.at, n);
        out += part;
        if (part.size() < n)
            break;
        pos += n;
    }
    return out;
}

qint64 CompoundStream::fileOffset(qint64 offset, qint64 length) const
{
    const CompoundImage &img = *file_;
    const DirEntry &e = img.entries[entry_];
    if (offset < 0 || length <= 0 || offset + length > e.size)
        return -1;
    const bool mini = e.size < img.miniCutoff;
    const FileRun run = runAt(img, img.chain(e.start, mini ? img.miniFat : img.fat), mini, offset);
    return run.at >= 0 && run.left >= length && run.at + length <= img.fileSize ? run.at : -1;
}

} // namespace glintra
