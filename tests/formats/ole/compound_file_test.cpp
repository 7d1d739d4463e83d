#include "formats/ole/compound_file.h"
#include "core/le_fields.h"
#include "test_support.h"

#include <QFile>
#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace glintra;
namespace fx = glintra::fixtures;

namespace {

QByteArray pattern(qsizetype size, int seed)
{
    QByteArray out(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        out[i] = char((i * 7 + seed * 13 + i / 251) & 0xFF);
    return out;
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Opens the file and reads every stream: nothing may crash or hang, whatever the bytes.
void readEverything(const QString &path)
{
    auto opened = CompoundFile::open(path);
    if (!opened.file)
        return;
    for (const QString &name : opened.file->streamNames())
        if (auto s = opened.file->openStream(name))
            s->readAll();
}

} // namespace

TEST(CompoundFile, ReadsStreamsOfEverySizeExactly)
{
    QTemporaryDir dir;
    const std::vector<std::pair<QString, QByteArray>> streams = {
        {"Catalog", pattern(300, 1)}, {"empty", {}}, {"mini_edge", pattern(4095, 2)},
        {"regular_edge", pattern(4096, 3)}, {"large", pattern(70000, 4)},
    };
    const QString path = dir.filePath("streams.db");
    ASSERT_TRUE(fx::writeCompoundFile(path, streams));
    auto opened = CompoundFile::open(path);
    ASSERT_EQ(opened.code, STG_OK) << opened.detail.toStdString();
    EXPECT_EQ(opened.file->streamNames(), (QStringList{"Catalog", "empty", "large", "mini_edge", "regular_edge"}));
    for (const auto &[name, bytes] : streams) {
        auto s = opened.file->openStream(name);
        ASSERT_TRUE(s) << name.toStdString();
        EXPECT_EQ(s->size(), bytes.size());
        EXPECT_EQ(s->readAll(), bytes) << name.toStdString();
    }
    auto large = opened.file->openStream("LARGE");
    ASSERT_TRUE(large);
    EXPECT_EQ(large->read(69990, 100), streams[4].second.mid(69990));
    EXPECT_EQ(large->read(513, 1000), streams[4].second.mid(513, 1000));
    EXPECT_FALSE(opened.file->openStream("missing"));
}

// A stream's bytes are found in the file where fileOffset says, through the FAT for regular
// streams and the MiniFAT and the mini stream's own chain for small ones; a run that crosses a
// sector boundary has no single place.
TEST(CompoundFile, StreamOffsetsMapToTheFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("places.db");
    const std::vector<std::pair<QString, QByteArray>> streams = {
        {"first_mini", pattern(200, 5)}, {"second_mini", pattern(700, 6)}, {"regular", pattern(9000, 7)}};
    ASSERT_TRUE(fx::writeCompoundFile(path, streams));
    const QByteArray file = readFile(path);
    auto opened = CompoundFile::open(path);
    ASSERT_EQ(opened.code, STG_OK);
    struct Case {
        const char *stream;
        qint64 offset, length;
        bool placed;
    } cases[] = {
        {"first_mini", 0, 4, true},     {"first_mini", 196, 4, true},  {"second_mini", 0, 4, true},
        {"second_mini", 640, 24, true}, {"second_mini", 62, 4, false}, {"second_mini", 698, 4, false},
        {"regular", 0, 24, true},       {"regular", 5124, 4, true},    {"regular", 510, 4, false},
        {"regular", -1, 4, false},
    };
    for (const Case &c : cases) {
        auto s = opened.file->openStream(QLatin1String(c.stream));
        ASSERT_TRUE(s);
        const qint64 at = s->fileOffset(c.offset, c.length);
        EXPECT_EQ(at >= 0, c.placed) << c.stream << " at " << c.offset;
        if (at >= 0) {
            EXPECT_EQ(file.mid(at, c.length), s->read(c.offset, c.length)) << c.stream << " at " << c.offset;
        }
    }
}

TEST(CompoundFile, FollowsTheDifatPastTheHeadersHundredAndNineFatSectors)
{
    QTemporaryDir dir;
    const QByteArray big = pattern(9 * 1024 * 1024, 5);
    const QString path = dir.filePath("big.db");
    ASSERT_TRUE(fx::writeCompoundFile(path, {{"big", big}, {"small", pattern(10, 6)}}));
    auto opened = CompoundFile::open(path);
    ASSERT_EQ(opened.code, STG_OK);
    EXPECT_EQ(opened.file->openStream("big")->readAll(), big);
    EXPECT_EQ(opened.file->openStream("small")->readAll(), pattern(10, 6));
}

TEST(CompoundFile, ResultCodesForFilesThatAreNotStorages)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("text"), "not a compound file at all");
    writeFile(dir.filePath("header_only"), QByteArray::fromHex("d0cf11e0a1b11ae1") + QByteArray(100, '\0'));
    struct Case {
        const char *name;
        quint32 code;
    } cases[] = {{"missing", STG_E_FILENOTFOUND}, {"text", STG_E_FILEALREADYEXISTS}, {"header_only", STG_E_DOCFILECORRUPT}};
    for (const Case &c : cases) {
        auto opened = CompoundFile::open(dir.filePath(c.name));
        EXPECT_EQ(opened.code, c.code) << c.name;
        EXPECT_FALSE(opened.file);
    }
    EXPECT_EQ(CompoundFile::open(dir.path()).code, STG_E_FILEALREADYEXISTS);
    if (geteuid() != 0) {
        const QString locked = dir.filePath("locked");
        writeFile(locked, "x");
        QFile::setPermissions(locked, QFileDevice::Permissions());
        EXPECT_EQ(CompoundFile::open(locked).code, STG_E_ACCESSDENIED);
    }
}

TEST(CompoundFile, LoopsInChainsAndTreesEndTheWalk)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("loops.db");
    ASSERT_TRUE(fx::writeCompoundFile(path, {{"a", pattern(9000, 1)}, {"b", pattern(20, 2)}, {"c", pattern(5000, 3)}}));
    const QByteArray good = readFile(path);
    const Bytes h = asBytes(good);
    const quint32 fatSector = decodeLE(h.subspan(76), 4), dirSector = decodeLE(h.subspan(48), 4);
    const qint64 fatAt = (qint64(fatSector) + 1) * 512, dirAt = (qint64(dirSector) + 1) * 512;

    // Every FAT entry pointing at itself: each chain is one sector that leads back to itself.
    QByteArray selfLoops = good;
    for (quint32 s = 0; s < 128; ++s)
        fx::putLE32(selfLoops, fatAt + 4 * s, s);
    // The root's child link pointing back at the root, and every entry's links at each other.
    QByteArray treeLoop = good;
    for (int e = 0; e < 4; ++e)
        for (int link : {68, 72, 76})
            fx::putLE32(treeLoop, dirAt + 128 * e + link, quint32((e + 1) % 4));
    for (const QByteArray &damaged : {selfLoops, treeLoop}) {
        writeFile(path, damaged);
        readEverything(path); // must return
    }
}

TEST(CompoundFile, TruncatedAndScrambledFilesNeverCrash)
{
    QTemporaryDir dir;
    const QString source = dir.filePath("source.db");
    ASSERT_TRUE(fx::writeThumbsDb(source, fx::standardThumbsDb(0x10, 7, 6)));
    const QByteArray good = readFile(source);
    const QString path = dir.filePath("damaged.db");
    for (qsizetype cut : {qsizetype(8), qsizetype(511), qsizetype(512), qsizetype(1000), good.size() / 2, good.size() - 1}) {
        writeFile(path, good.left(cut));
        readEverything(path);
    }
    QRandomGenerator random(20261215);
    for (int round = 0; round < 300; ++round) {
        QByteArray bytes = good;
        const int flips = 1 + int(random.bounded(16));
        for (int i = 0; i < flips; ++i) {
            // Most flips land in the header, FAT and directory, where they hurt the most.
            const qsizetype at = random.bounded(2) ? qsizetype(random.bounded(1024)) : qsizetype(random.bounded(int(bytes.size())));
            bytes[at] = char(random.bounded(256));
        }
        writeFile(path, bytes);
        readEverything(path);
    }
}
