#include "formats/ole/compound_file.h"
#include "core/le_fields.h"
#include "test_support.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <chrono>
#include <numeric>
#include <thread>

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

quint32 le32(const QByteArray &bytes, qint64 at)
{
    return decodeLE(asBytes(bytes).subspan(size_t(at)), 4);
}

// A small file's FAT (one sector) and directory, read the plain way, to move a chain's
// sectors about without changing the bytes the chain holds.
struct Layout {
    QByteArray file;
    qint64 fatAt() const { return (qint64(le32(file, 76)) + 1) * 512; }
    quint32 next(quint32 s) const { return le32(file, fatAt() + 4 * s); }
    std::vector<quint32> chain(quint32 start) const
    {
        std::vector<quint32> out;
        for (quint32 s = start; s < 0xFFFFFFFA && out.size() < 100000; s = next(s))
            out.push_back(s);
        return out;
    }
    // The offset of the directory entry of that name (the root's is "Root Entry").
    qint64 entryAt(const QString &name) const
    {
        for (quint32 s : chain(le32(file, 48)))
            for (qint64 at = (qint64(s) + 1) * 512; at < (qint64(s) + 2) * 512; at += 128)
                if (QString::fromUtf16(reinterpret_cast<const char16_t *>(file.constData() + at), name.size()) == name)
                    return at;
        return -1;
    }
    // Puts the chain's i-th sector where its order[i]-th sector was (or, with atEnd, in the
    // order[i]-th sector after the file's last), and links the FAT so.
    void reorder(qint64 entry, const std::vector<int> &order, bool atEnd = false)
    {
        std::vector<quint32> places = chain(le32(file, entry + 116));
        ASSERT_EQ(places.size(), order.size());
        const QByteArray before = file;
        const std::vector<quint32> from = places;
        if (atEnd) {
            std::iota(places.begin(), places.end(), quint32(file.size() / 512 - 1));
            file.resize(file.size() + qsizetype(512 * places.size()));
        }
        for (size_t i = 0; i < order.size(); ++i) {
            const quint32 to = places[size_t(order[i])];
            file.replace((qint64(to) + 1) * 512, 512, before.mid((qint64(from[i]) + 1) * 512, 512));
            fx::putLE32(file, fatAt() + 4 * to, i + 1 < order.size() ? places[size_t(order[i + 1])] : 0xFFFFFFFE);
        }
        fx::putLE32(file, entry + 116, places[size_t(order[0])]);
    }
};

} // namespace

// Streams whose sectors lie in runs of one, two and more, in and against the order of the
// file, read the same bytes as when they lay in one run; so do small streams whose mini
// stream is broken up. Only a stream that lies in one run of the file has a mapped view.
TEST(CompoundFile, ReadsAcrossRunsOfSectors)
{
    QTemporaryDir dir;
    const QByteArray large = pattern(512 * 9 + 100, 8), small = pattern(3000, 9), tiny = pattern(200, 10);
    const QString path = dir.filePath("runs.db");
    ASSERT_TRUE(fx::writeCompoundFile(path, {{"large", large}, {"small", small}, {"tiny", tiny}}));
    const QByteArray written = readFile(path);
    struct Case {
        const char *name;
        const char *entry; // whose chain is moved: the stream's, or the mini stream's
        std::vector<int> order;
        bool oneRun;
    } cases[] = {
        {"as written", "large", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, true},
        {"pairs swapped", "large", {1, 0, 3, 2, 5, 4, 7, 6, 9, 8}, false},
        {"backwards", "large", {9, 8, 7, 6, 5, 4, 3, 2, 1, 0}, false},
        {"two runs", "large", {5, 6, 7, 8, 9, 0, 1, 2, 3, 4}, false},
        {"mini stream backwards", "Root Entry", {}, true},
    };
    for (Case c : cases) {
        Layout layout{written};
        const qint64 entry = layout.entryAt(QString::fromLatin1(c.entry));
        ASSERT_GE(entry, 0) << c.name;
        if (c.order.empty()) {
            c.order.resize(layout.chain(le32(written, entry + 116)).size());
            std::iota(c.order.rbegin(), c.order.rend(), 0);
        }
        layout.reorder(entry, c.order);
        writeFile(path, layout.file);
        auto opened = CompoundFile::open(path);
        ASSERT_EQ(opened.code, STG_OK) << c.name;
        const auto big = opened.file->openStream("large");
        EXPECT_EQ(big->readAll(), large) << c.name;
        for (qint64 at : {0, 500, 511, 512, 1000, 2047, 4600})
            EXPECT_EQ(big->read(at, 700), large.mid(at, 700)) << c.name << " at " << at;
        EXPECT_EQ(!big->mappedBytes().empty(), c.oneRun) << c.name;
        if (c.oneRun) {
            EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(big->mappedBytes().data()), large.size()), large);
        }
        EXPECT_EQ(opened.file->openStream("small")->readAll(), small) << c.name;
        EXPECT_EQ(opened.file->openStream("tiny")->read(50, 100), tiny.mid(50, 100)) << c.name;
    }
}

// A file cut short ends each stream where its first missing sector would be: the bytes before
// it, in stream order, are read, whatever lies after the cut.
TEST(CompoundFile, TruncatedChainsEndAtTheFirstMissingSector)
{
    QTemporaryDir dir;
    const QByteArray large = pattern(512 * 9 + 100, 11);
    const QString path = dir.filePath("cut.db");
    ASSERT_TRUE(fx::writeCompoundFile(path, {{"large", large}}));
    Layout layout{readFile(path)};
    const qint64 entry = layout.entryAt("large");
    ASSERT_GE(entry, 0);
    // The stream's sectors moved to the end of the file, in the order 0, 1, 2, 3, 4, 9, 8, 7,
    // 6, 5 of their places there: a cut takes sectors of the stream only.
    layout.reorder(entry, {0, 1, 2, 3, 4, 9, 8, 7, 6, 5}, true);
    struct Case {
        qint64 cutFromEnd;
        qint64 readable; // stream bytes before the first missing one
    } cases[] = {
        {0, large.size()},
        {50, 512 * 5 + 462}, // the last place holds the stream's sixth sector, partly cut
        {512 * 2, 512 * 5},  // its sixth sector gone
        {512 * 5 + 100, 512 * 4 + 412}, // only part of its fifth sector is left
    };
    for (const Case &c : cases) {
        writeFile(path, layout.file.left(layout.file.size() - c.cutFromEnd));
        auto opened = CompoundFile::open(path);
        ASSERT_EQ(opened.code, STG_OK) << c.cutFromEnd;
        EXPECT_EQ(opened.file->openStream("large")->readAll(), large.left(c.readable)) << c.cutFromEnd;
    }
}

// A file opened again while unchanged is not read again (its tables are kept); one written
// again in place, to the same size, is read anew, also once its new times are some seconds old.
TEST(CompoundFile, AFileWrittenAgainIsReadAgain)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("again.db");
    ASSERT_TRUE(fx::writeCompoundFile(path, {{"a", pattern(9000, 1)}, {"b", pattern(300, 2)}}));
    const qint64 size = QFileInfo(path).size();
    // Only files some seconds old have their tables kept.
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    for (int round = 0; round < 2; ++round) {
        auto opened = CompoundFile::open(path);
        ASSERT_EQ(opened.code, STG_OK);
        EXPECT_EQ(opened.file->openStream("a")->readAll(), pattern(9000, 1));
        EXPECT_EQ(opened.file->openStream("b")->readAll(), pattern(300, 2));
    }
    const QString other = dir.filePath("other.db");
    ASSERT_TRUE(fx::writeCompoundFile(other, {{"a", pattern(9000, 3)}, {"c", pattern(300, 4)}}));
    ASSERT_EQ(QFileInfo(other).size(), size);
    writeFile(path, readFile(other));
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    auto opened = CompoundFile::open(path);
    ASSERT_EQ(opened.code, STG_OK);
    EXPECT_EQ(opened.file->openStream("a")->readAll(), pattern(9000, 3));
    EXPECT_FALSE(opened.file->openStream("b"));
    ASSERT_TRUE(opened.file->openStream("c"));
    EXPECT_EQ(opened.file->openStream("c")->readAll(), pattern(300, 4));
}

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

// A walk over every stream's name meets each once, as the sorted list has them, when the
// directory takes more than one run of sectors.
TEST(CompoundFile, EveryStreamNameIsMetOnce)
{
    QTemporaryDir dir;
    fx::NamedStreams streams;
    for (int i = 0; i < 5000; ++i)
        streams.push_back({QString::number(i), pattern(8, i)});
    streams.push_back({QStringLiteral("Catalog"), pattern(40, 1)});
    const QString path = dir.filePath("many.db");
    ASSERT_TRUE(fx::writeLargeCompoundFile(path, streams));
    auto opened = CompoundFile::open(path);
    ASSERT_EQ(opened.code, STG_OK);
    QStringList written, met;
    for (const auto &[name, bytes] : streams)
        written << name;
    written.sort();
    opened.file->forEachStreamName([&](const QString &name) { met << name; });
    met.sort();
    EXPECT_EQ(met, written);
    EXPECT_EQ(opened.file->streamNames(), written);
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
