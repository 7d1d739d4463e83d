/*
 * Runs BruteForceScan over files with JFIF identifiers at chosen places and compares the listed
 * rows with ranges worked out by hand and with those of the fixtures' byte-by-byte window. A row
 * starts six bytes before its identifier and ends where the next row starts, or where the scan
 * ended. Block size, stop flag, row limit and progress are varied through CarveOptions, and the
 * outcome and the state's errors tell how a scan ended. Later tests copy carved ranges back out of
 * the source to show that the offsets lead to the images.
 */
#include "carve/carving_scanner.h"
#include "carve/jfif_search.h"
#include "core/pooled_memory.h"

#include "fixtures/carve_writer.h"
#include "model/viewer_state.h"
#include "viewer/preview_loader.h"
#include "viewer/range_reader.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using namespace glintra;
namespace fx = glintra::fixtures;

namespace {

using Ranges = std::vector<fx::CarvedRange>;

// Five bytes with the closing zero, which sizeof counts; a search for the four letters alone would
// accept text that is no identifier.
const QByteArray kIdentifier(kJfifIdentifier, sizeof kJfifIdentifier);

// Reduces the listed rows to start, end and size, so that a whole list can be compared, and
// printed on a mismatch, as one value.
Ranges rowsOf(const ViewerState &state)
{
    Ranges out;
    for (const ThumbnailRow &row : state.list.rows())
        out.push_back({row.record->startOffset, row.record->endOffset, row.record->dataSize});
    return out;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The scan's edge cases: each file, the block size read, and the rows it must list.
struct ScanCase {
    const char *name;
    // A function rather than the bytes, so that a large file, such as the one just over
    // kCarveBlockSize, is built when its case runs and not when the table is set up.
    std::function<QByteArray()> file;
    qint64 blockSize;
    Ranges rows;
};

// The offsets are those of the identifiers, not of the rows: an identifier at 90 gives a row that
// starts at 84.
QByteArray identifierAt(qint64 size, std::vector<qint64> offsets)
{
    std::vector<fx::PlacedBytes> pieces;
    for (qint64 at : offsets)
        pieces.push_back({at, kIdentifier});
    return fx::carvingFile(size, pieces);
}

// Each row is start, end and size. An identifier at 4094 in 9000 bytes gives 4094 - 6 = 4088, and
// 9000 - 4088 = 4912. Ten bytes must remain from the identifier on, so in 100 bytes the one at 90
// is found and the one at 91 is not. The start is not clamped at zero, and the size stops at
// kCarvedSizeCap while the end keeps its true value.
const ScanCase kScanCases[] = {
    {"EmptyFile", [] { return QByteArray(); }, kCarveBlockSize, {}},
    {"OneImageThenOtherData", [] { return fx::carvingFile(5000, {{100, fx::jfifImage(32, 32, 1)}}); }, kCarveBlockSize,
     {{100, 5000, 4900}}},
    {"TwoImagesFirstEndsWhereTheSecondStarts",
     [] { return fx::carvingFile(9000, {{100, fx::jfifImage(32, 32, 1)}, {4000, fx::jfifImage(32, 32, 2)}}); }, kCarveBlockSize,
     {{100, 4000, 3900}, {4000, 9000, 5000}}},
    {"IdentifierTenBytesBeforeTheEndIsFound", [] { return identifierAt(100, {90}); }, kCarveBlockSize, {{84, 100, 16}}},
    {"IdentifierInTheLastNineBytesIsNot", [] { return identifierAt(100, {91}); }, kCarveBlockSize, {}},
    {"IdentifierBelowSixGivesANegativeStart", [] { return identifierAt(100, {2}); }, kCarveBlockSize, {{-4, 100, 104}}},
    {"IdentifierAcrossA4096ByteBlock", [] { return identifierAt(9000, {4094}); }, 4096, {{4088, 9000, 4912}}},
    {"IdentifierAcrossAFullBlock", [] { return identifierAt(kCarveBlockSize + 100, {kCarveBlockSize - 2}); }, kCarveBlockSize,
     {{kCarveBlockSize - 8, kCarveBlockSize + 100, 108}}},
    {"RangeOverTenMiBKeepsItsEnd", [] { return identifierAt(12 << 20, {106}); }, kCarveBlockSize, {{100, 12 << 20, kCarvedSizeCap}}},
    {"EndOfImageMarkerEndsNothing",
     [] { return fx::carvingFile(3000, {{10, fx::jfifImage(16, 16, 1)}, {2000, QByteArray::fromHex("ffd9ffd9")}}); }, kCarveBlockSize,
     {{10, 3000, 2990}}},
    {"JfifWithoutItsZeroByte", [] { return fx::carvingFile(200, {{50, QByteArrayLiteral("JFIF1JFIF")}}); }, kCarveBlockSize, {}},
};

void PrintTo(const ScanCase &c, std::ostream *os)
{
    *os << c.name;
}

class CarvingScanner : public ::testing::Test {
protected:
    QString write(const QByteArray &bytes, const QString &name = QStringLiteral("scanned.bin"))
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(writeFile(path, bytes));
        return path;
    }
    QTemporaryDir dir;
    ViewerState state;
};

class CarvingScannerCases : public CarvingScanner, public ::testing::WithParamInterface<ScanCase> {};

} // namespace

namespace glintra::fixtures {
// Stands in the namespace of CarvedRange because GoogleTest finds a PrintTo through its argument's
// type; in the unnamed namespace above it would not be found for the elements of a Ranges.
void PrintTo(const CarvedRange &r, std::ostream *os)
{
    *os << "{" << r.start << ", " << r.end << ", " << r.size << "}";
}
} // namespace glintra::fixtures

TEST_P(CarvingScannerCases, ListsTheRangesOfTheWindowTest)
{
    const ScanCase &c = GetParam();
    const QByteArray bytes = c.file();
    CarveOptions options;
    options.blockSize = c.blockSize;
    CarveOutcome outcome;
    const bool found = BruteForceScan(state, write(bytes), options, &outcome);
    EXPECT_EQ(rowsOf(state), c.rows);
    // The second reference is computed from the bytes alone, so a mistake in the hand-written
    // table and one in the scan would have to agree to go unnoticed.
    EXPECT_EQ(rowsOf(state), fx::windowScanRanges(bytes));
    // The result says whether there are rows, not whether the scan went well: an empty file gives
    // false and is still complete.
    EXPECT_EQ(found, !c.rows.empty());
    EXPECT_TRUE(outcome.complete);
    EXPECT_TRUE(state.carvedList);
    EXPECT_TRUE(state.errors.isEmpty());
    for (int i = 0; i < state.list.rowCount(); ++i) {
        const ThumbnailRow &row = state.list.row(i);
        EXPECT_EQ(row.caption.toString(), QString::number(i + 1));
        EXPECT_EQ(row.subItems.toList(), QStringList({"---", "---"}));
        EXPECT_EQ(row.record->typeTag.toString(), QStringLiteral("---"));
        EXPECT_EQ(row.record->numberText.toString(), QString::number(i + 1));
    }
}

INSTANTIATE_TEST_SUITE_P(Carve, CarvingScannerCases, ::testing::ValuesIn(kScanCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Identifiers everywhere, some side by side and some across every kind of block boundary: the
// blocks and the vector search must give what the window gives byte by byte.
TEST_F(CarvingScanner, EveryBlockSizeGivesTheWindowTestsRows)
{
    std::vector<fx::PlacedBytes> pieces;
    // The step varies from 97 to 109, so the identifiers drift against the block boundaries
    // instead of meeting them at one fixed offset.
    for (qint64 at = 0; at < 6000; at += 97 + at % 13)
        pieces.push_back({at, kIdentifier});
    pieces.push_back({7000, kIdentifier + kIdentifier + kIdentifier});
    // Only seven bytes are left from here to the end of the file, so this identifier must not
    // become a row at any block size.
    pieces.push_back({8185, kIdentifier});
    const QByteArray bytes = fx::carvingFile(8192, pieces);
    const QString path = write(bytes);
    const Ranges expected = fx::windowScanRanges(bytes);
    // Guards the loop below: two empty lists would also be equal.
    ASSERT_GT(expected.size(), 50u);
    // The sizes lie below the identifier's five bytes, around the ten bytes a find needs, around a
    // 64-byte vector, and above the whole file, which is then read as one block.
    for (qint64 block : {1, 2, 5, 9, 10, 11, 63, 64, 65, 4096, 1 << 20}) {
        ViewerState scanned;
        CarveOptions options;
        options.blockSize = block;
        BruteForceScan(scanned, path, options);
        EXPECT_EQ(rowsOf(scanned), expected) << "blocks of " << block;
    }
}

TEST_F(CarvingScanner, FileThatCannotBeOpened)
{
    const QString path = dir.filePath("pagefile.sys");
    CarveOutcome outcome;
    EXPECT_FALSE(BruteForceScan(state, path, {}, &outcome));
    EXPECT_EQ(state.errors.codes(), QList<int>{code::Open});
    EXPECT_EQ(state.errors.lines().value(1), path + QStringLiteral(" : No such file or directory"));
    EXPECT_TRUE(state.list.isEmpty());
    // The path and the tab caption are set even though the open fails, but the state must not be
    // marked as holding a carved list.
    EXPECT_FALSE(state.carvedList);
    EXPECT_EQ(outcome.openError, ENOENT);
    EXPECT_EQ(state.documentPath, path);
    EXPECT_EQ(state.documentTabCaption, QStringLiteral("pagefile.sys"));
}

// A stop ends the scan after its block; the last row ends where the scan did.
TEST_F(CarvingScanner, StopsAfterTheBlockAtHand)
{
    const QString path = write(identifierAt(10000, {100, 3000, 6000}));
    std::atomic<bool> stop{false};
    CarveOptions options;
    options.blockSize = 4096;
    options.stop = &stop;
    // The flag is set from within the scan, after its first block, so the place of the stop does
    // not depend on timing.
    options.afterBlock = [&](qint64, qint64) { stop = true; };
    CarveOutcome outcome;
    EXPECT_FALSE(BruteForceScan(state, path, options, &outcome));
    EXPECT_TRUE(outcome.stopped);
    EXPECT_FALSE(outcome.complete);
    EXPECT_EQ(outcome.scanned, 4096);
    // The identifier at 6000 lies beyond the 4096 bytes scanned and gives no row. The second row
    // is closed at the stop: 4096 - 2994 = 1102.
    EXPECT_EQ(rowsOf(state), (Ranges{{94, 2994, 2900}, {2994, 4096, 1102}}));
    EXPECT_TRUE(state.errors.isEmpty());
}

// A file of nothing but identifiers stops at the row limit as failed, every row kept closed.
TEST_F(CarvingScanner, RowLimitStopsTheScan)
{
    const QString path = write(identifierAt(1000, {100, 200, 300, 400, 500}));
    CarveOptions options;
    options.maxItems = 3;
    EXPECT_FALSE(BruteForceScan(state, path, options));
    EXPECT_EQ(rowsOf(state), (Ranges{{94, 194, 100}, {194, 294, 100}, {294, 394, 100}}));
    ASSERT_EQ(state.errors.codes(), QList<int>{code::Carving});
    // The failure names the place of the fourth identifier, the one there was no room for; its
    // start, 394, still closes the third row.
    EXPECT_EQ(state.errors.entries().value(0).failure.offset, 400);
}

// What the row limit costs: a file of identifiers alone gives a row every five bytes, and each
// takes its list row and one pooled record, no text of its own.
TEST_F(CarvingScanner, ACarvedRowTakesOnlyItsRowAndRecord)
{
    EXPECT_LE(qint64(kMaxCarvedItems) * qint64(sizeof(ThumbnailRow) + sizeof(TAList)), qint64(290) * 1000 * 1000);
    QByteArray bytes;
    for (int i = 0; i < 5000; ++i)
        bytes += kIdentifier;
    const QString path = write(bytes);
    // Taken after the file is written and just before the scan, so that the difference counts the
    // scan's own pieces.
    const pooled::Usage before = pooled::usage();
    BruteForceScan(state, path);
    // The file has 25000 bytes. The identifier at 24990 has just the ten bytes it needs, the one
    // at 24995 only five.
    ASSERT_EQ(state.list.rowCount(), 4999); // the last identifier lies in the last nine bytes
    EXPECT_EQ(pooled::usage().pieces - before.pieces, size_t(state.list.rowCount()));
    // The first two identifiers are at 0 and 5, which gives starts of -6 and -1.
    EXPECT_EQ(rowsOf(state).front(), (fx::CarvedRange{-6, -1, 5}));
}

// The progress reaches 100 and the window gets its events after every block.
TEST_F(CarvingScanner, ProgressAndEventsEveryBlock)
{
    struct CountingProgress : Progress {
        using Progress::Progress;
        void pump() override { ++pumps; }
        int pumps = 0;
    };
    auto progress = std::make_unique<CountingProgress>(state.texts);
    // Taken before the pointer is moved into the state; the move hands over ownership and leaves
    // the object where it is, so the counter stays readable for as long as window lives.
    CountingProgress &counted = *progress;
    ViewerState window(std::move(progress));
    // Forty full blocks and one of ten bytes, hence 41 pumps: the short last block counts too.
    const QString path = write(fx::carvingFile(40 * 4096 + 10, {}));
    window.progress->begin(0, 100);
    CarveOptions options;
    options.blockSize = 4096;
    BruteForceScan(window, path, options);
    EXPECT_EQ(counted.pumps, 41);
    EXPECT_EQ(window.progress->position(), 100);
}

// Past 2 and 4 GiB in a sparse file: the rows at their true offsets, read back whole. The
// holes are passed without being read.
TEST_F(CarvingScanner, SparseFileBeyondFourGiB)
{
    // A 64-bit constant, so that the products below are computed in 64 bits; 2 * kGiB would
    // already overflow an int.
    constexpr qint64 kGiB = qint64(1) << 30;
    const std::vector<qint64> offsets = {1000, 2 * kGiB + 12345, 4 * kGiB + 777};
    const qint64 size = offsets.back() + 100000;
    const QString path = dir.filePath("disk.img");
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    std::vector<QByteArray> images;
    // Setting the length first leaves holes between the images, so the file takes little room on a
    // file system that supports them. A failure here or in a write below ends in a skip, not in a
    // failed test.
    bool written = ::ftruncate(fd, size) == 0;
    for (size_t i = 0; i < offsets.size() && written; ++i) {
        images.push_back(fx::jfifImage(40 + int(i) * 8, 30, int(i)));
        written = ::pwrite(fd, images[i].constData(), size_t(images[i].size()), off_t(offsets[i])) == images[i].size();
    }
    ::close(fd);
    if (!written)
        GTEST_SKIP() << "this file system keeps no sparse file past 4 GiB";

    ASSERT_TRUE(BruteForceScan(state, path));
    // The first two ranges are far longer than the cap, so their size is kCarvedSizeCap while
    // their end is still the next start. The last one is 100000 bytes long and keeps its full
    // size.
    EXPECT_EQ(rowsOf(state), (Ranges{{offsets[0], offsets[1], kCarvedSizeCap},
                                     {offsets[1], offsets[2], kCarvedSizeCap},
                                     {offsets[2], size, size - offsets[2]}}));
    const TAList &last = *state.list.row(2).record;
    const QString copy = dir.filePath("3_thmb.jpg");
    ASSERT_TRUE(CopySourceRange(state, state, copy, last.startOffset, last.dataSize));
    QFile copied(copy);
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    // Only the beginning can match, because the range runs on past the image to the end of the
    // file.
    EXPECT_TRUE(copied.readAll().startsWith(images[2]));
    QImage preview;
    bool animated = false;
    EXPECT_EQ(PreviewFromSource(state, state, preview, last.startOffset, last.dataSize, last.kind, last.headerOffset, true, animated), 1);
    // The third image was made with a width of 40 + 2 * 8 = 56, so the preview came from the
    // offset past 4 GiB.
    EXPECT_EQ(preview.size(), QSize(56, 30));
}

// JPEG files side by side, the first FF D9 followed at once by the next FF D8: each row, read
// back, is its image to the byte and decodes.
struct AdjacentCase {
    const char *name;
    qint64 before; // filler ahead of the first image
    int images;
};

class AdjacentImages : public CarvingScanner, public ::testing::WithParamInterface<AdjacentCase> {};

TEST_P(AdjacentImages, CarveIntoTheOriginals)
{
    const AdjacentCase &c = GetParam();
    std::vector<QByteArray> images;
    QByteArray bytes = fx::fillerBytes(c.before, 7);
    for (int i = 0; i < c.images; ++i) {
        // Every image has its own size and seed, so a row that returned its neighbour's bytes
        // would fail both checks below.
        images.push_back(fx::jfifImage(40 + 8 * i, 24 + 8 * i, i + 1));
        bytes += images.back();
    }
    ASSERT_TRUE(BruteForceScan(state, write(bytes)));
    ASSERT_EQ(state.list.rowCount(), c.images);
    for (int i = 0; i < c.images; ++i) {
        const TAList &r = *state.list.row(i).record;
        EXPECT_EQ(r.endOffset, r.startOffset + r.dataSize);
        const QString copy = dir.filePath(QStringLiteral("%1_%2.jpg").arg(QLatin1String(c.name)).arg(i));
        ASSERT_TRUE(CopySourceRange(state, state, copy, r.startOffset, r.dataSize));
        QFile copied(copy);
        ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
        // Equality holds because a JFIF file has its identifier six bytes in, after two markers
        // and a length: the row's start is the image's first byte, and the next row's start, or
        // the end of the file, is its end.
        EXPECT_EQ(copied.readAll(), images[size_t(i)]) << "row " << i + 1;
        EXPECT_EQ(QImage(copy).size(), QSize(40 + 8 * i, 24 + 8 * i)) << "row " << i + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(Carve, AdjacentImages,
                         ::testing::Values(AdjacentCase{"TwoAtTheStart", 0, 2}, AdjacentCase{"TwoAfterOtherData", 1000, 2},
                                           AdjacentCase{"ThreeInARow", 333, 3}),
                         [](const auto &info) { return std::string(info.param.name); });
