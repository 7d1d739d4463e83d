/*
 * Opens thumbnail cache and index files, both generated fixtures and an optional folder of real
 * ones, and checks what ends up in a ViewerState. Most tests call OpenDocument and then inspect
 * the rows, the detail lines, the empty-list text and the error list. The large-cache tests also
 * make or alter files byte by byte, and one of them calls readCacheDatabase directly to reach its
 * verifier callback and its walk result. Expected values come from tables or from the raw bytes,
 * read separately and compared with the records. Each opened file gets a fresh ViewerState, and
 * its options must be set before opening.
 */
#include "viewer/cache_reader.h"
#include "core/byte_source.h"
#include "formats/thumbcache/entry_checksum.h"
#include "viewer/detect_file.h"
#include "viewer/document_reader.h"
#include "viewer/index_selection.h"
#include "viewer/item_selection.h"
#include "formats/image/placeholder.h"
#include "formats/image/sniff.h"
#include "viewer/open_document.h"
#include "model/viewer_state.h"
#include "viewer/cache_fixture_support.h"
#include "fixtures/cache_writer.h"

#include <QScopeGuard>
#include <QtEndian>

#include <gtest/gtest.h>

#include <numeric>
#include <thread>

using namespace glintra;
using namespace glintra::testing;

// The type comes from the leading bytes alone, and ".bmp" is also the answer when nothing else
// matches, as the empty input shows. Letter case does not matter for the text signatures: "GIF89a"
// and "gif87a" both give ".gif", and "jfif" at offset 2 is enough for ".jpg". FF D8 FF E1 without
// such a text falls through to ".bmp".
TEST(Sniff, FirstMatchingTestDecides)
{
    // A plain literal turns into a QByteArray only up to its first NUL, so "MM\0*" arrives as the
    // two bytes "MM". The case that needs a NUL inside its text passes an explicit length instead.
    struct Case {
        QByteArray bytes;
        const char *type;
    } cases[] = {
        {QByteArray::fromHex("89504e470d0a1a0a"), ".png"}, {QByteArray::fromHex("89706e67"), ".png"},
        {"GIF89a", ".gif"},           {"gif87a", ".gif"},
        {QByteArray::fromHex("ffd8ffe000104a464946"), ".jpg"}, {QByteArray::fromHex("ffd8ffe1"), ".bmp"},
        {QByteArray("xxjfifyy", 8), ".jpg"}, {QByteArray("ab\0JFIF", 7), ".bmp"},
        {"II*\0", ".tif"},             {"ii", ".tif"}, {"MM\0*", ".tif"},
        {"BM6", ".bmp"},               {"", ".bmp"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SniffImageType(asBytes(c.bytes)), c.type) << c.bytes.toHex().toStdString();
}

// Each fixture is opened the way the viewer does it, and the kind, the row count, the header
// summary and the stated reason are checked together. A file can be recognised and still list
// nothing, for instance when its version is not supported, and then the reason has to say why.
TEST(CacheReader, ListsWhatEachFixtureHolds)
{
    // The reason defaults to an empty string, so a case that leaves it out also asserts that the
    // empty-list text stays empty. headerSummary tells whether a "File Header" root is expected;
    // it is independent of the row count, as the header-only Vista and Windows 8 fixtures show.
    struct Case {
        const char *file;
        ThumbFileKind kind;
        int rows;
        bool headerSummary;
        const char *reason = ""; // why nothing is listed
    } cases[] = {
        {"vista_mixed.db", ThumbFileKind::VistaCache, 11, true},
        {"win7_mixed.db", ThumbFileKind::Win7Cache, 11, true},
        {"win8_mixed.db", ThumbFileKind::Win8Cache, 10, true},
        // Caches cut out whole end exactly where their last entry ends: every entry is listed.
        {"vista_cut_out.db", ThumbFileKind::VistaCache, 11, true},
        {"win7_cut_out.db", ThumbFileKind::Win7Cache, 11, true},
        {"win8_cut_out.db", ThumbFileKind::Win8Cache, 10, true},
        {"vista_header_only.db", ThumbFileKind::VistaCache, 0, false, "cache holds no entries"},
        {"win8_header_only.db", ThumbFileKind::Win8Cache, 0, true, "cache holds no entries"},
        {"vista_entry_past_end.db", ThumbFileKind::VistaCache, 3, true},
        {"win7_entry_past_end.db", ThumbFileKind::Win7Cache, 3, true},
        {"win8_entry_past_end.db", ThumbFileKind::Win8Cache, 3, true},
        {"win7_first_entry_unsigned.db", ThumbFileKind::Win7Cache, 0, true, "no cache entry at offset 24, where the first should be"},
        {"cmmm_12_bytes_vista.db", ThumbFileKind::VistaCache, 0, false, "cache header is cut short"},
        {"cmmm_12_bytes_win8.db", ThumbFileKind::NotRecognised, 0, false},
        {"win7_lowercase.db", ThumbFileKind::Win7Cache, 3, true},
        {"vista_version_27.db", ThumbFileKind::VistaCache, 3, true},
        {"win8_version_26.db", ThumbFileKind::Win8v26Cache, 3, true},
        {"win8_version_28.db", ThumbFileKind::Win8v28Cache, 3, true},
        {"win8_version_33.db", ThumbFileKind::VistaCache, 0, true, "cache format version 33 is not supported yet"},
        {"win81_mixed.db", ThumbFileKind::Win81Cache, 10, true},
        {"win10_mixed.db", ThumbFileKind::Win10Cache, 10, true},
        {"win10_cut_out.db", ThumbFileKind::Win10Cache, 10, true},
        {"win10_header_only.db", ThumbFileKind::Win10Cache, 0, true, "cache holds no entries"},
        {"win10_entry_past_end.db", ThumbFileKind::Win10Cache, 3, true},
        {"win81_first_entry_unsigned.db", ThumbFileKind::Win81Cache, 0, true, "no cache entry at offset 24, where the first should be"},
        {"cmmm_12_bytes_win10.db", ThumbFileKind::NotRecognised, 0, false},
        {"win10_checksums_flipped.db", ThumbFileKind::Win10Cache, 5, true},
        {"vista_version_4096.db", ThumbFileKind::VistaCache, 0, false, "cache format version 4096 is not supported yet"},
        {"win7_version_0x115.db", ThumbFileKind::Win7Cache, 0, false, "cache format version 277 is not supported yet"},
        {"win7_first_offset_past_end.db", ThumbFileKind::Win7Cache, 0, true, "the first entry's offset 1048576 lies past the end of the file"},
        {"win8_stale_after_bound.db", ThumbFileKind::Win8Cache, 3, true},
        {"win8_bound_at_entry4.db", ThumbFileKind::Win8Cache, 4, true},
        {"win7_no_image_data.db", ThumbFileKind::Win7Cache, 0, true, "cache holds no entries with image data"},
    };
    for (const Case &c : cases) {
        ViewerState state;
        EXPECT_EQ(OpenDocument(state, cacheFixture(c.file)), c.kind) << c.file;
        EXPECT_EQ(state.list.rowCount(), c.rows) << c.file;
        EXPECT_EQ(state.fileDetails.findRoot("File Header") != nullptr, c.headerSummary) << c.file;
        // The block reads the layout behind the kind's cache pointer, so files that were not
        // recognised must stay out of it.
        if (c.kind != ThumbFileKind::NotRecognised) {
            EXPECT_EQ(state.columnCaptions[1], "External File Reference") << c.file;
            // The count line carries the reason only when nothing is listed: "Thumbnails: 11" for
            // a full cache, "Thumbnails: 0 (cache holds no entries)" for one with only a header.
            const QString because = c.rows == 0 ? QStringLiteral(" (%1)").arg(QLatin1String(c.reason)) : QString();
            EXPECT_TRUE(state.fileDetailsLines.contains(QStringLiteral("Thumbnails: %1").arg(c.rows) + because)) << c.file;
            EXPECT_EQ(state.emptyList.text, QLatin1String(c.reason)) << c.file;
            EXPECT_TRUE(state.errors.isEmpty()) << c.file;
            // The generations after Windows 8 name themselves; the others keep their lines.
            const char *generation = c.kind.cache->generationText;
            // generationText is null for a generation without a name. The searched line is then
            // just "Generation: ", which must be absent.
            EXPECT_EQ(state.fileDetailsLines.contains(QStringLiteral("Generation: ") + QLatin1String(generation)), generation != nullptr)
                << c.file;
            // contains() above compares whole lines, while filter() matches part of a line. This
            // count therefore also catches a second generation line, or one with an unexpected
            // text.
            EXPECT_EQ(state.fileDetailsLines.filter("Generation: ").size(), generation ? 1 : 0) << c.file;
        }
        // Numbers count listed entries only.
        for (int i = 0; i < state.list.rowCount(); ++i)
            ASSERT_EQ(state.list.row(i).caption, QString::number(i + 1));
    }
}

// Compares every record with the file's own bytes, read through a separate QFile, so a wrong
// offset cannot agree with itself. The same entry offsets are used for all five generations,
// because the signature at 0 and the hash at 8 lie in the same place in each.
TEST(CacheReader, RecordsPointAtTheirImages)
{
    for (const char *file : {"vista_mixed.db", "win7_mixed.db", "win8_mixed.db", "win81_mixed.db", "win10_mixed.db"}) {
        ViewerState state;
        OpenDocument(state, cacheFixture(file));
        QFile f(cacheFixture(file));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QStringList types;
        for (const ThumbnailRow &row : state.list.rows()) {
            const TAList &r = *row.record;
            types << r.typeTag;
            // The end offset is exclusive: it is the first byte after the image, so an entry
            // without bytes has equal start and end offsets.
            EXPECT_EQ(r.endOffset, r.startOffset + r.dataSize);
            // The signature is compared without regard to case, since a cache with lower-case
            // signatures is listed too (win7_lowercase.db above).
            EXPECT_EQ(bytes.mid(r.headerOffset, 4).toUpper(), "CMMM") << file;
            // The middle sub-item is empty for an entry with a picture; rows without image data
            // carry "Image Data is absent" there.
            EXPECT_EQ(row.subItems, (QStringList{r.entryName, QString(), QString::number(r.startOffset)}));
            EXPECT_EQ(r.kind, QByteArray(file).startsWith("vista") ? 9 : 12);
            EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(r.entryHash.data()), 8), bytes.mid(r.headerOffset + 8, 8));
            // The type shown in the list must be what sniffing the first 12 bytes at the record's
            // start offset gives, which ties the tag to the offset.
            EXPECT_EQ(SniffImageType(asBytes(bytes.mid(r.startOffset, 12))), r.typeTag);
        }
        // Makes sure that each mixed fixture really covers all five types, so the checks in the
        // loop above ran on every one of them.
        for (const char *type : {".jpg", ".png", ".gif", ".tif", ".bmp"})
            EXPECT_TRUE(types.contains(type)) << file << " " << type;
        const DetailsNode *header = state.fileDetails.findRoot("File Header");
        ASSERT_TRUE(header);
        EXPECT_EQ(header->children.size(), 6u);
        EXPECT_EQ(header->children[0].text, "CMMM (0x434D4D4D)");
    }
}

// A cache large enough to be walked on a thread of its own lists as a small one does: every
// entry in file order, the verifier called once per row in order, the window's events let
// through on the calling thread only, and a walk that meets a wiped signature or the cut end
// of the file past the first few thousand entries stops right there.
TEST(CacheReader, LargeCacheWalkedBesideItsRows)
{
    QTemporaryDir dir;
    // Enough entries for more than one of the batches the walk hands over (2 KiB images: about
    // 19 MB).
    constexpr int kEntries = 9000;
    // Each variant lives in a folder of its own and keeps the file name thumbcache_256.db, so only
    // the contents differ between the cases.
    const QString whole = dir.filePath(QStringLiteral("whole/thumbcache_256.db"));
    QDir().mkpath(QFileInfo(whole).path());
    ASSERT_TRUE(fixtures::writeLargeCacheDb(whole, kEntries, 2048, fixtures::CacheGeneration::Win10));
    QFile wholeFile(whole);
    ASSERT_TRUE(wholeFile.open(QIODevice::ReadOnly));
    const QByteArray bytes = wholeFile.readAll();
    // Guards the premise of the test: should the writer ever produce a small file, the test stops
    // here instead of passing on a cache that is not large.
    ASSERT_GE(bytes.size(), 4 << 20);
    // The file header holds the offset of the first entry at byte 16, and an entry holds its own
    // full size at byte 4. All entries written here have the same size, so entry i starts at first
    // + i * entrySize; the damage done below and the row checks both rely on that.
    const qint64 first = qFromLittleEndian<quint32>(bytes.constData() + 16);
    const qint64 entrySize = qFromLittleEndian<quint32>(bytes.constData() + first + 4);

    // Entry numbers count from 0, so the number of the damaged entry is also the number of rows
    // expected before it. With entry 8500 wiped, entries 0 to 8499 are listed, which makes 8500
    // rows; the 499 intact entries after it must not appear.
    struct Case {
        const char *name;
        int wipedEntry; // whose signature is zeroed, or -1
        int cutInEntry; // in the middle of which the file ends, or -1
        int rows;
    } cases[] = {
        {"whole", -1, -1, kEntries},
        {"wiped", 8500, -1, 8500},
        {"cut", -1, 8800, 8800},
    };
    // Counts the calls to pump() that arrive on a thread other than the one that built the object.
    // The thread id is taken by the member initialiser, so the object has to be created on the
    // thread that later calls readCacheDatabase.
    struct PumpingProgress : Progress {
        using Progress::Progress;
        void pump() override { offThread += std::this_thread::get_id() != caller; }
        std::thread::id caller = std::this_thread::get_id();
        int offThread = 0;
    };
    for (const Case &c : cases) {
        QString path = whole;
        if (c.wipedEntry >= 0 || c.cutInEntry >= 0) {
            QByteArray changed = bytes;
            // Four bytes are replaced by four, so every later entry keeps its offset and only the
            // signature of this one is lost.
            if (c.wipedEntry >= 0)
                changed.replace(first + c.wipedEntry * entrySize, 4, QByteArray(4, '\0'));
            // The file ends halfway through the entry: its header is still there, but the size it
            // states reaches past the end of the file, so it must not be listed.
            if (c.cutInEntry >= 0)
                changed.truncate(first + c.cutInEntry * entrySize + entrySize / 2);
            path = dir.filePath(QStringLiteral("%1/thumbcache_256.db").arg(QLatin1String(c.name)));
            QDir().mkpath(QFileInfo(path).path());
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly) && out.write(changed) == changed.size());
        }
        // Verifying reads every entry through the walk's buffer; a plain listing reads from the
        // mapping where that is cheaper, and must list the same either way.
        struct Reading {
            const char *name;
            bool verify;
            MappingChoice choice;
        };
        // Each of the three files is read in three ways. "verified" asks for the mapping as well,
        // yet must not use it, because a verifying walk goes through the buffer; the check of
        // walk.mapped below holds that fixed.
        for (const Reading &how : {Reading{"verified", true, MappingChoice::Always}, Reading{"read", false, MappingChoice::Never},
                                   Reading{"mapped", false, MappingChoice::Always}}) {
            SCOPED_TRACE(std::string(c.name) + ", " + how.name);
            setMappingChoice(how.choice);
            // The choice is not part of the ViewerState and would outlast this round. The guard
            // puts Measure back at the end of every round, also when a failing ASSERT returns from
            // the test early.
            const auto restore = qScopeGuard([] { setMappingChoice(MappingChoice::Measure); });
            const UiTexts texts;
            auto pumping = std::make_unique<PumpingProgress>(texts);
            // The reference is taken before the pointer moves into the state. Moving a unique_ptr
            // leaves the object where it is, so the counter can still be read afterwards, as long
            // as the state lives. The texts are declared first and so are destroyed after the
            // state.
            PumpingProgress &progress = *pumping;
            ViewerState state(std::move(pumping));
            std::vector<int> verifiedRows;
            int failing = 0;
            ListedEntryBytes verifying;
            // Without verification the callback stays empty, which is how readCacheDatabase is
            // asked for a plain listing.
            if (how.verify)
                verifying = [&](int row, Bytes entry, const CacheLayout &layout) {
                    verifiedRows.push_back(row);
                    const auto sums = verifyHeldEntry(entry, layout);
                    // An entry counts as failing when no checksums could be worked out as well as
                    // when they do not match.
                    failing += !sums || !sums->ok();
                };
            const ByteSource file(path);
            CacheWalkResult walk;
            // Called directly instead of through OpenDocument, because the test needs to pass the
            // callback and to get the walk result back. The layout for version 32 fits the Windows
            // 10 file written above. The return value must equal the number of rows.
            ASSERT_EQ(readCacheDatabase(state, state, file, cacheLayoutForVersion(32), verifying, &walk), c.rows);
            EXPECT_EQ(walk.mapped, how.name == std::string("mapped"));
            ASSERT_EQ(state.list.rowCount(), c.rows);
            for (int i = 0; i < c.rows; ++i) {
                const TAList &r = *state.list.row(i).record;
                ASSERT_EQ(r.headerOffset, first + i * entrySize) << "row " << i;
                EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(r.entryHash.data()), 8), bytes.mid(r.headerOffset + 8, 8));
                // In this layout the name starts 56 bytes into the entry, and its length at byte
                // 16 is in bytes. It is halved because fromUtf16 takes a count of 16-bit units.
                EXPECT_EQ(r.entryName, QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData() + r.headerOffset + 56),
                                                          qFromLittleEndian<quint32>(bytes.constData() + r.headerOffset + 16) / 2));
                EXPECT_EQ(r.numberText, QString::number(i + 1));
                EXPECT_EQ(SniffImageType(asBytes(bytes.mid(r.startOffset, 12))), r.typeTag);
            }
            // Builds 0, 1, 2 and so on up to the last row when verifying, and an empty list
            // otherwise. Comparing whole vectors catches a skipped, repeated or reordered
            // callback, and also any call made for a plain listing.
            std::vector<int> inOrder(how.verify ? size_t(c.rows) : 0);
            std::iota(inOrder.begin(), inOrder.end(), 0);
            EXPECT_EQ(verifiedRows, inOrder);
            EXPECT_EQ(failing, 0);
            EXPECT_EQ(progress.offThread, 0);
        }
    }
}

// Runs only where the folder of real files is present, and is skipped otherwise. A table first
// pins the kind and row count of known files; then every file one folder level down is opened and
// each of its rows is shown.
TEST(RealCaches, EveryCacheAndIndexOpensAsItsVersionSays)
{
    const QDir root(QStringLiteral(GLINTRA_REALDATA_DIR "/thumbcache"));
    if (!root.exists())
        GTEST_SKIP() << "no real files at " << root.path().toStdString();
    struct Expectation {
        const char *file;
        ThumbFileKind kind;
        int rows;
        const char *reason = "";
    };
    // Windows 7 files are version 21, Windows 10 files version 32. The header-only Windows 10
    // caches list nothing, and say so.
    const Expectation known[] = {
        {"win7-hackzach/thumbcache_256.db", ThumbFileKind::Win7Cache, 23},
        {"win7-hackzach/thumbcache_32.db", ThumbFileKind::Win7Cache, 6},
        {"win7-hackzach/thumbcache_96.db", ThumbFileKind::Win7Cache, 32},
        {"win7-hackzach/thumbcache_idx.db", ThumbFileKind::Win7Index, 86},
        {"win7-hackzach/ThumbCacheToDelete_thm523.tmp", ThumbFileKind::Win7Index, 1354},
        {"win7-danyquenneville/thumbcache_256.db", ThumbFileKind::Win7Cache, 0, "cache holds no entries with image data"},
        {"win7-danyquenneville/thumbcache_32.db", ThumbFileKind::Win7Cache, 0, "cache holds no entries"},
        {"win7-danyquenneville/thumbcache_idx.db", ThumbFileKind::Win7Index, 33},
        {"win10-me5uts/thumbcache_idx.db", ThumbFileKind::Win10Index, 3010},
        {"win10-me5uts/iconcache_idx.db", ThumbFileKind::Win10Index, 268},
        {"win10-me5uts/thumbcache_16.db", ThumbFileKind::Win10Cache, 1},
        {"win10-me5uts/thumbcache_32.db", ThumbFileKind::Win10Cache, 777},
        {"win10-me5uts/thumbcache_48.db", ThumbFileKind::Win10Cache, 201},
        {"win10-me5uts/thumbcache_2560.db", ThumbFileKind::Win10Cache, 7},
        {"win10-me5uts/iconcache_16.db", ThumbFileKind::Win10Cache, 161},
        {"win10-me5uts/iconcache_32.db", ThumbFileKind::Win10Cache, 154},
        {"win10-me5uts/iconcache_48.db", ThumbFileKind::Win10Cache, 34},
        {"win10-me5uts/iconcache_256.db", ThumbFileKind::Win10Cache, 20},
        {"win10-me5uts/iconcache_1280.db", ThumbFileKind::Win10Cache, 0, "cache holds no entries"},
    };
    for (const Expectation &e : known) {
        ViewerState state;
        EXPECT_EQ(OpenDocument(state, root.filePath(e.file)), e.kind) << e.file;
        EXPECT_EQ(state.list.rowCount(), e.rows) << e.file;
        EXPECT_EQ(state.emptyList.text, QLatin1String(e.reason)) << e.file;
        EXPECT_TRUE(state.errors.isEmpty()) << e.file;
        // Opening a file must not make the host show a message, not even for a cache that lists
        // nothing; the reason belongs in the empty list.
        EXPECT_EQ(state.host->messageCount, 0) << e.file;
    }
    // Every file of the corpus opens, and every row shows without a crash.
    for (const QString &set : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QDir dir(root.filePath(set));
        for (const QString &name : dir.entryList(QDir::Files)) {
            ViewerState state;
            const ThumbFileKind kind = OpenDocument(state, dir.filePath(name));
            EXPECT_NE(kind, ThumbFileKind::NotRecognised) << name.toStdString();
            for (int row = 0; row < state.list.rowCount(); ++row)
                showListRow(state, row, QSize(300, 300));
        }
    }
}

// Every entry of this set's 256 cache keeps no image data: each index row shows the "no image
// data" card and names its cache entry.
TEST(RealCaches, IndexRowsWithoutImageDataNameTheirEntry)
{
    const QString path = QStringLiteral(GLINTRA_REALDATA_DIR "/thumbcache/win7-danyquenneville/thumbcache_idx.db");
    if (!QFileInfo::exists(path))
        GTEST_SKIP() << "no real files at " << path.toStdString();
    ViewerState state;
    OpenDocument(state, path);
    ASSERT_EQ(state.list.rowCount(), 33);
    QList<int> codes;
    // Collects the result code for each index row over the full inclusive range. The comparison
    // with 33 equal codes checks both the number of callbacks and every code.
    forEachRowPicture(state, state, 0, state.list.rowCount() - 1, [&](int, int code, const QImage &) { codes << code; });
    EXPECT_EQ(codes, QList<int>(33, kIndexRowNoImageData));
    for (int row = 0; row < state.list.rowCount(); ++row) {
        showListRow(state, row, QSize(300, 300));
        EXPECT_EQ(state.preview, noImageDataPicture()) << row;
        EXPECT_FALSE(state.list.row(row).record->entryName.isEmpty()) << row;
    }
    EXPECT_TRUE(state.errors.isEmpty());
}

// The Windows 10 set opens completely: every cache lists each of its entries that keeps an
// image, all with matching checksums, and the index lists every used entry; each index row
// that points into a cache beside it shows its image.
TEST(RealCaches, Windows10SetOpensCompletely)
{
    const QDir dir(QStringLiteral(GLINTRA_REALDATA_DIR "/thumbcache/win10-me5uts"));
    if (!dir.exists())
        GTEST_SKIP() << "no real files at " << dir.path().toStdString();
    int verified = 0;
    for (const QString &name : dir.entryList({QStringLiteral("*cache_*.db")}, QDir::Files)) {
        // The index files match the name pattern as well, but they are not caches and have a loop
        // of their own below.
        if (name.endsWith(QLatin1String("_idx.db")))
            continue;
        ViewerState state;
        const QString path = dir.filePath(name);
        ASSERT_EQ(OpenDocument(state, path), ThumbFileKind::Win10Cache) << name.toStdString();
        const ByteSource file(path);
        CacheWalkResult walk;
        // The walk result is not available from OpenDocument, so the file is walked a second time.
        // A separate state keeps the rows of that walk out of the listing being checked.
        ViewerState again;
        readCacheDatabase(again, again, file, *ThumbFileKind::Win10Cache.cache, {}, &walk);
        // Only the free block at the first free offset is passed over.
        EXPECT_EQ(walk.walked - state.list.rowCount(), file.size() > kCacheFileHeaderLength ? 1 : 0) << name.toStdString();
        for (const ThumbnailRow &row : state.list.rows()) {
            const auto sums = verifyEntryChecksums(file, row.record->headerOffset, *ThumbFileKind::Win10Cache.cache);
            ASSERT_TRUE(sums) << name.toStdString();
            EXPECT_TRUE(sums->ok()) << name.toStdString() << " at " << row.record->headerOffset;
            ++verified;
        }
    }
    // The total equals the row counts of the same caches in the table of the test above, 1355 in
    // all; the header-only cache adds nothing. It also proves that the checksum loop did not
    // simply run over nothing.
    EXPECT_EQ(verified, 1 + 777 + 201 + 7 + 161 + 154 + 34 + 20);

    for (const char *index : {"thumbcache_idx.db", "iconcache_idx.db"}) {
        ViewerState state;
        const QString path = dir.filePath(QLatin1String(index));
        ASSERT_EQ(OpenDocument(state, path), ThumbFileKind::Win10Index) << index;
        const ByteSource file(path);
        // The index header states its number of used entries at byte 20. A failed read counts as 0
        // and so cannot match an index that has rows.
        EXPECT_EQ(quint32(state.list.rowCount()), readLE(file.view(20, 4), 0, 4).value_or(0)) << index;
        int found = 0, shown = 0;
        forEachRowPicture(state, state, 0, state.list.rowCount() - 1, [&](int row, int code, const QImage &) {
            const AvailableSizes sizes = FindCachedSizes(*indexRecord(state, row), path, *ThumbFileKind::Win10Index.index);
            // A negative largest size means that no cache beside the index holds this entry. Such
            // rows are left out, since no picture can be expected of them.
            if (sizes.largest < 0)
                return;
            ++found;
            shown += code == 0 ? 1 : 0;
        });
        // Without this check, an index whose rows lead to no cache at all would pass, as 0 shown
        // would equal 0 found.
        EXPECT_GT(found, 0) << index;
        EXPECT_EQ(shown, found) << index;
        EXPECT_TRUE(state.errors.isEmpty()) << index;
    }
}

namespace {

// The rows of the open cache that carry the no-image mark.
int rowsWithoutImageData(const ViewerState &state)
{
    int n = 0;
    for (const ThumbnailRow &row : state.list.rows())
        n += row.record->noImageData ? 1 : 0;
    return n;
}

// Builds the exact detail line for both modes; the wording depends on whether the entries were
// passed over or listed.
QString withoutImageLine(bool listed, int count)
{
    return (listed ? QStringLiteral("Entries usually passed over, listed: %1") : QStringLiteral("Entries passed over (no image data, or no name): %1"))
        .arg(count);
}

} // namespace

// Entries the listing rules pass over (a hash and a name, no picture) are counted, and listed
// as rows without bytes when asked for; the rows with pictures stay what they were.
TEST(CacheReader, EntriesWithoutImageDataAreCountedAndListedOnRequest)
{
    // Vista and 7 pass the nameless entry over, which keeps its picture: listed, not marked.
    struct Case {
        const char *file;
        int rows;
        int passedOver;
        int withoutImage;
    } cases[] = {
        {"vista_mixed.db", 11, 4, 3}, {"win7_mixed.db", 11, 4, 3}, {"win8_mixed.db", 10, 5, 5},
        {"win10_mixed.db", 10, 5, 5}, {"win7_cut_out.db", 11, 3, 2}, {"vista_header_only.db", 0, 0, 0},
    };
    for (const Case &c : cases) {
        ViewerState plain, all;
        // The option takes effect while the file is being opened, so it has to be set before
        // OpenDocument.
        all.listEntriesWithoutImage = true;
        OpenDocument(plain, cacheFixture(c.file));
        OpenDocument(all, cacheFixture(c.file));
        EXPECT_EQ(plain.list.rowCount(), c.rows) << c.file;
        EXPECT_EQ(plain.entriesWithoutImage, c.passedOver) << c.file;
        EXPECT_EQ(rowsWithoutImageData(plain), 0) << c.file;
        // For vista_mixed.db this means 11 + 4 = 15 rows, of which 3 are marked; the fourth added
        // row is the nameless entry, which has a picture.
        EXPECT_EQ(all.list.rowCount(), c.rows + c.passedOver) << c.file;
        EXPECT_EQ(rowsWithoutImageData(all), c.withoutImage) << c.file;
        // The line is left out when there is nothing to count, as in the cache with only a header.
        EXPECT_EQ(plain.fileDetailsLines.contains(withoutImageLine(false, c.passedOver)), c.passedOver > 0) << c.file;
        EXPECT_EQ(all.fileDetailsLines.contains(withoutImageLine(true, c.passedOver)), c.passedOver > 0) << c.file;
        // Numbered in file order without gaps; every row the plain listing has, as it has it.
        int withPicture = 0;
        for (int i = 0; i < all.list.rowCount(); ++i) {
            const ThumbnailRow &row = all.list.row(i);
            const TAList &r = *row.record;
            EXPECT_EQ(row.caption.toString(), QString::number(i + 1)) << c.file;
            if (r.noImageData) {
                EXPECT_EQ(r.dataSize, 0) << c.file;
                EXPECT_EQ(r.endOffset, r.startOffset) << c.file;
                // Even without bytes the record keeps a position behind its entry header, not an
                // offset of 0.
                EXPECT_GT(r.startOffset, r.headerOffset) << c.file;
                EXPECT_TRUE(r.typeTag.isEmpty()) << c.file;
                EXPECT_EQ(row.subItems.value(1), "Image Data is absent") << c.file;
                continue;
            }
            // withPicture is a cursor into the plain listing and moves on only when the header
            // offsets agree. A row that is neither marked nor next in the plain listing drops
            // through to the checks for the nameless entry.
            if (withPicture < plain.list.rowCount() && plain.list.row(withPicture).record->headerOffset == r.headerOffset) {
                EXPECT_EQ(r.dataSize, plain.list.row(withPicture++).record->dataSize) << c.file;
                continue;
            }
            EXPECT_GT(r.dataSize, 12) << c.file; // the nameless entry's picture
            EXPECT_TRUE(r.entryName.isEmpty()) << c.file;
        }
    }
}

// A large cache is walked on a thread of its own: the entries without image data among its
// batches come out in their places too.
TEST(CacheReader, LargeCacheListsItsEntriesWithoutImageData)
{
    QTemporaryDir dir;
    constexpr int kEntries = 9000;
    const QString path = dir.filePath(QStringLiteral("thumbcache_256.db"));
    ASSERT_TRUE(fixtures::writeLargeCacheDb(path, kEntries, 2048, fixtures::CacheGeneration::Win10));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    ASSERT_GE(bytes.size(), 4 << 20);
    // Every third entry's data size becomes 0: its picture is no longer the entry's.
    qint64 at = qFromLittleEndian<quint32>(bytes.constData() + 16);
    for (int k = 0; k < kEntries; ++k) {
        // The data size lies at byte 24 of the entry. The entry size at byte 4 is left alone, so
        // this loop and the viewer's walk both still find the next entry.
        if (k % 3 == 0)
            qToLittleEndian<quint32>(0, bytes.data() + at + 24);
        at += qFromLittleEndian<quint32>(bytes.constData() + at + 4);
    }
    // The bytes are written back over the old ones at the same length, and the file is closed
    // before opening so that nothing is left in the write buffer.
    file.seek(0);
    file.write(bytes);
    file.close();
    ViewerState state;
    state.listEntriesWithoutImage = true;
    OpenDocument(state, path);
    ASSERT_EQ(state.list.rowCount(), kEntries);
    EXPECT_EQ(state.entriesWithoutImage, kEntries / 3);
    // Checks ten rows spread over the file, from 0 to 8973. As 997 leaves a remainder of 1 when
    // divided by 3, the samples take turns between marked and unmarked rows.
    for (int k = 0; k < kEntries; k += 997)
        EXPECT_EQ(state.list.row(k).record->noImageData, k % 3 == 0) << k;
}

// Selecting such a row shows the "no image data" card and no stale picture; it has no bytes,
// views nothing and is left out of an extraction.
TEST(CacheReader, ARowWithoutImageDataShowsTheCard)
{
    for (const char *file : {"vista_mixed.db", "win7_mixed.db", "win10_mixed.db"}) {
        ViewerState state;
        state.listEntriesWithoutImage = true;
        OpenDocument(state, cacheFixture(file));
        int marked = -1;
        for (int i = 0; i < state.list.rowCount() && marked < 0; ++i)
            marked = state.list.row(i).record->noImageData ? i : -1;
        // The marked row must not be the first, because the row before it is shown first to put a
        // picture in the preview.
        ASSERT_GE(marked, 1) << file;
        showListRow(state, marked - 1, QSize(200, 200)); // a picture first: it must not stay
        ASSERT_FALSE(state.preview.isNull()) << file;
        showListRow(state, marked, QSize(200, 200));
        EXPECT_EQ(state.preview, noImageDataPicture()) << file;
        EXPECT_FALSE(state.commands.view) << file;
        EXPECT_FALSE(state.commands.extractSelected) << file;
        const QStringList lines = state.thumbDetails.toLines();
        EXPECT_TRUE(lines.contains("  Image Data is absent")) << file;
        EXPECT_FALSE(lines.filter("Image dimension").size()) << file;
        EXPECT_FALSE(lines.filter("Modified:").size()) << file;
        const TAList &record = *state.list.row(marked).record;
        const auto session = documentReader(state).openSession(state, state);
        const auto bytes = session->bytes(record);
        // Having no bytes is not a read error: the session returns a value, and that value is
        // empty.
        ASSERT_TRUE(bytes.has_value()) << file;
        EXPECT_TRUE(bytes->isEmpty()) << file;
        QImage picture;
        EXPECT_EQ(session->picture(record, picture), kIndexRowNoImageData) << file;
    }
}

// Windows 7 keeps entries with a hash and a name but no picture: all 35 of one cache, 159 of
// 182 of another.
TEST(RealCaches, EntriesWithoutImageDataAreCounted)
{
    const QDir root(QStringLiteral(GLINTRA_REALDATA_DIR "/thumbcache"));
    if (!root.exists())
        GTEST_SKIP() << "no real files at " << root.path().toStdString();
    struct Case {
        const char *file;
        int rows;
        int withoutImage;
    } cases[] = {
        {"win7-danyquenneville/thumbcache_256.db", 0, 35},
        {"win7-hackzach/thumbcache_256.db", 23, 159},
    };
    for (const Case &c : cases) {
        ViewerState plain, all;
        all.listEntriesWithoutImage = true;
        OpenDocument(plain, root.filePath(QLatin1String(c.file)));
        OpenDocument(all, root.filePath(QLatin1String(c.file)));
        EXPECT_EQ(plain.list.rowCount(), c.rows) << c.file;
        EXPECT_EQ(plain.entriesWithoutImage, c.withoutImage) << c.file;
        EXPECT_TRUE(plain.fileDetailsLines.contains(withoutImageLine(false, c.withoutImage))) << c.file;
        EXPECT_EQ(all.list.rowCount(), c.rows + c.withoutImage) << c.file;
        EXPECT_EQ(rowsWithoutImageData(all), c.withoutImage) << c.file;
        // With the entries listed, the first cache has 35 rows instead of none, so the text that
        // explains an empty list must be gone.
        EXPECT_TRUE(all.emptyList.text.isEmpty()) << c.file;
    }
}
