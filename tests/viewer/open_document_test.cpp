/*
 * Checks what opening a document leaves in the viewer state: the detected kind, the rows,
 * captions, status text, file details, page navigation and logged errors. Most tests write a small
 * file or take a named fixture, call OpenDocument on a fresh ViewerState and compare the state
 * afterwards; a recording host shows which calls the open made to the window. Damaged, empty and
 * unreadable files get as much attention as good ones, since each has to end with an empty or
 * partial list and a stated reason. The last tests count how often a file is opened, and repeat
 * detection, listing and decoding without the window state to show that both ways agree.
 */
#include "core/byte_source.h"
#include "viewer/detect_file.h"
#include "viewer/document_reader.h"
#include "viewer/index_selection.h"
#include "viewer/item_selection.h"
#include "formats/thumbsdb/catalog.h"
#include "viewer/open_document.h"
#include "formats/thumbsdb/thumbnail_stream.h"
#include "model/viewer_state.h"
#include "test_support.h"
#include "viewer/cache_fixture_support.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>


#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace glintra;
using namespace glintra::testing;
namespace fx = glintra::fixtures;

namespace {

struct RecordingHost : ViewHost {
    QList<int> selected;
    int layouts = 0, summaries = 0;
    void selectRow(int row) override { selected << row; }
    void layoutPageStrip() override { ++layouts; }
    void showErrorSummary() override { ++summaries; }
};

// The file is flushed and closed when f goes out of scope, so the returned path already holds all
// the bytes. The check is an EXPECT because an ASSERT returns without a value, which a function
// returning QString cannot do.
QString writeBytes(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

} // namespace

TEST(OpenDocument, ThumbsDbFillsListCaptionsStatusAndDetails)
{
    QTemporaryDir dir;
    const QString path = writeDb(dir, "Thumbs.db", fx::standardThumbsDb(0x10, 7, 5));
    RecordingHost host;
    ViewerState state;
    state.host = &host;
    EXPECT_EQ(OpenDocument(state, path), ThumbFileKind::CompoundDocument);
    EXPECT_EQ(state.list.rowCount(), 5);
    EXPECT_EQ(state.statusPanels[0], "0 sec. Thumbnails: 5");
    EXPECT_EQ(state.documentTabCaption, "Thumbs.db");
    EXPECT_EQ(state.headerPanelCaption, path);
    EXPECT_EQ(state.headerPanelHint, path);
    EXPECT_EQ(state.columnCaptions[1], "Original Name");
    EXPECT_EQ(documentReader(state).kind(), ThumbFileKind::CompoundDocument);
    // Exactly one selection, of the first row: a second selectRow call would make the list longer
    // and fail here.
    EXPECT_EQ(host.selected, QList<int>{0});
    EXPECT_EQ(host.messageCount, 0);
    EXPECT_FALSE(state.catalog);
    EXPECT_EQ(rootTexts(state.fileDetails), (QStringList{"File Header", "File Info"}));
    const DetailsNode &info = state.fileDetails.roots()[1];
    QStringList lines;
    for (const DetailsNode &n : info.children)
        lines << n.text;
    // The size is taken from the written file, so the expected lines stay right when the fixture
    // generator changes its layout.
    const qint64 size = QFileInfo(path).size();
    EXPECT_EQ(lines, (QStringList{"File Name: Thumbs.db", "Directory Name: " + QDir::toNativeSeparators(dir.path() + "/"),
                                  QStringLiteral("Size: %1").arg(size), "Version: 7", "Thumbnails: 5", "Image dimension: 96 x 96"}));
    EXPECT_FALSE(state.progress->active());
    EXPECT_EQ(state.progress->headerCaption(), "File Details");
}

TEST(OpenDocument, UnrecognisedFilesShowTheErrorSummary)
{
    QTemporaryDir dir;
    // The last case passes its length, 12, because the bytes hold zeros and a plain C string would
    // end at the first one: four letters, one version byte and seven zeros.
    struct Case {
        const char *what;
        QByteArray bytes;
    } cases[] = {{"8 bytes", QByteArray("12345678")}, {"empty", QByteArray()}, {"text", QByteArray(1000, 't')},
                 {"cache too short for its header", QByteArray("CMMM\x1E\0\0\0\0\0\0\0", 12)}};
    for (const Case &c : cases) {
        const QString path = writeBytes(dir, QString::fromLatin1(c.what), c.bytes);
        RecordingHost host;
        ViewerState state;
        state.host = &host;
        EXPECT_EQ(OpenDocument(state, path), ThumbFileKind::NotRecognised) << c.what;
        EXPECT_TRUE(state.list.isEmpty());
        EXPECT_EQ(state.statusPanels[0], "0 sec. Thumbnails: 0 (not a recognised thumbnail file)");
        EXPECT_EQ(state.documentTabCaption, "File");
        EXPECT_EQ(state.headerPanelCaption, "");
        // An ASSERT, because the next line indexes the first root; the same goes for the child
        // count before children[0] to children[2] are read.
        ASSERT_EQ(rootTexts(state.fileDetails), QStringList{"Errors List"});
        const DetailsNode &errors = state.fileDetails.roots()[0];
        EXPECT_TRUE(errors.expanded);
        ASSERT_EQ(errors.children.size(), 3u);
        EXPECT_EQ(errors.children[0].text, "Fatal error!");
        EXPECT_EQ(errors.children[1].text, path);
        EXPECT_EQ(errors.children[2].text, "Details: not a recognised thumbnail file");
        EXPECT_EQ(host.lastMessage, "Some error(s) occures, see File Details");
        EXPECT_EQ(host.lastIcon, MessageIcon::Error);
        EXPECT_EQ(host.summaries, 1);
        EXPECT_TRUE(host.selected.isEmpty());
    }
}

// A file that cannot be opened is logged once, with its own reason, never as an unrecognised
// file; nobody writes into the FIFO, so opening it must not wait for a writer.
TEST(OpenDocument, FilesThatCannotBeOpenedSayWhy)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("Thumbs.db"), locked = writeBytes(dir, "locked.db", QByteArray(100, 'x'));
    // Opening a FIFO for reading normally blocks until somebody opens it for writing, so a reader
    // that did so would hang this test instead of failing it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Mode 0 takes read permission away even from the owner, which gives "Permission denied" to
    // everyone but root.
    ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0), 0);
    struct Case {
        QString path;
        const char *reason;
    } cases[] = {{dir.filePath("gone.db"), "No such file"},
                 {dir.filePath("gone/Thumbs.db"), "No such file"},
                 {dir.path(), "Is a folder"},
                 {fifo, "not a regular file or a disk"},
                 {locked, "Permission denied"}};
    for (const Case &c : cases) {
        if (c.path == locked && ::geteuid() == 0)
            continue; // root reads it anyway
        ViewerState state;
        // The returned kind is the same as for a file with unknown contents; only the logged code
        // and the reason tell the two apart.
        EXPECT_EQ(OpenDocument(state, c.path), ThumbFileKind::NotRecognised) << c.reason;
        EXPECT_EQ(state.errors.codes(), QList<int>{code::Open}) << c.reason;
        EXPECT_EQ(state.errors.lines(), (QStringList{"Fatal error!", c.path, QStringLiteral("Details: ") + c.reason}));
        EXPECT_EQ(state.emptyList.text, c.reason);
        EXPECT_TRUE(state.emptyList.unreadable);
        EXPECT_EQ(state.statusPanels[0], QStringLiteral("0 sec. Thumbnails: 0 (%1)").arg(c.reason));
        // The file facts are written even when the open fails, with -1 in place of the unknown
        // size.
        EXPECT_TRUE(state.fileDetailsLines.contains("Size: -1"));
    }
}

// Every way a document can list nothing says why, in the file details and the status bar;
// only files that are read but empty count as readable.
TEST(OpenDocument, EmptyListsSayWhy)
{
    struct Case {
        const char *file;
        const char *reason;
        bool unreadable;
        const char *root; // where the reason shows: the "File Info" root, else the error list
    } cases[] = {
        {"word_document.doc", "no Catalog stream", true, "File Info"},
        {"no_catalog.db", "no Catalog stream", true, "File Info"},
        {"catalog_header_6_bytes.db", "Catalog header cannot be read", true, "File Info"},
        {"entry1_length_12_streamless.db", "the first Catalog entry is damaged", true, "File Info"},
        {"empty_catalog.db", "Catalog holds no entries", false, "File Info"},
        {"not_compound.db", "not a recognised thumbnail file", true, "Errors List"},
        {"hostile/compound_fat_listed_twice.db", "The compound file is damaged: a FAT sector is listed twice", true, "File Info"},
        {"thumbcache/win8_version_33.db", "cache format version 33 is not supported yet", true, "File Info"},
        {"thumbcache/win7_header_only.db", "cache holds no entries", false, "File Info"},
        {"thumbcache/win7_no_image_data.db", "cache holds no entries with image data", false, "File Info"},
        {"thumbcache/cmmm_12_bytes_win7.db", "cache header is cut short", true, "File Info"},
        {"thumbcache/win7_first_entry_unsigned.db", "no cache entry at offset 24, where the first should be", true, "File Info"},
        {"thumbcache/win7_first_offset_past_end.db", "the first entry's offset 1048576 lies past the end of the file", true,
         "File Info"},
        {"thumbcache/win7_index_header_only_idx.db", "index holds no used entries", false, "File Info"},
        {"thumbcache/win7_index_unused_idx.db", "index holds no used entries", false, "File Info"},
    };
    for (const Case &c : cases) {
        const QString path = fixtureFile(QLatin1String(c.file));
        ViewerState state;
        OpenDocument(state, path);
        EXPECT_TRUE(state.list.isEmpty()) << c.file;
        EXPECT_EQ(state.emptyList.text, c.reason) << c.file;
        EXPECT_EQ(state.emptyList.unreadable, c.unreadable) << c.file;
        const QString because = QStringLiteral(" (%1)").arg(c.reason);
        EXPECT_EQ(state.statusPanels[0], "0 sec. Thumbnails: 0" + because) << c.file;
        const DetailsNode *root = state.fileDetails.findRoot(c.root);
        ASSERT_TRUE(root) << c.file;
        // The row-count line carries the reason, once.
        const QStringList lines = state.fileDetails.toLines();
        // The two filters look for the two places a reason can stand: the indented row-count line
        // under "File Info" and the "Details: " line of the error list. Their sum must be 1, so a
        // reason shown in both places, or in neither, fails.
        EXPECT_EQ(lines.filter(QRegularExpression("^  Thumbnails: 0")).size() + lines.filter("Details: ").size(), 1) << c.file;
        EXPECT_TRUE(std::any_of(root->children.begin(), root->children.end(), [&](const DetailsNode &n) {
            // For empty_catalog.db this matches "Thumbnails: 0 (Catalog holds no entries)", for
            // not_compound.db "Details: not a recognised thumbnail file".
            return n.text == "Thumbnails: 0" + because || n.text == QStringLiteral("Details: ") + c.reason;
        })) << c.file;
    }
}

// The other lists keep no reason from an earlier document.
TEST(OpenDocument, ListsWithRowsHaveNoReason)
{
    QTemporaryDir dir;
    ViewerState state;
    OpenDocument(state, writeBytes(dir, "bad.db", "nothing"));
    // Without this precondition the checks below would pass even if the first open had set no
    // reason to clear.
    ASSERT_TRUE(state.emptyList.unreadable);
    OpenDocument(state, writeDb(dir, "Thumbs.db", fx::standardThumbsDb(0x10, 7, 3)));
    EXPECT_TRUE(state.emptyList.text.isEmpty());
    EXPECT_FALSE(state.emptyList.unreadable);
    EXPECT_EQ(state.statusPanels[0], "0 sec. Thumbnails: 3");
}

TEST(OpenDocument, CompoundFilesWithoutACatalogOpenEmptyAndQuiet)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("letter.doc");
    // A valid compound file with ordinary document streams: the container is readable and only the
    // Catalog is absent, so the reason appears in the file details and no message is shown.
    ASSERT_TRUE(fx::writeCompoundFile(path, {{"WordDocument", QByteArray(5000, 'w')}, {"\x05SummaryInformation", QByteArray(100, 's')}}));
    ViewerState state;
    EXPECT_EQ(OpenDocument(state, path), ThumbFileKind::CompoundDocument);
    EXPECT_TRUE(state.list.isEmpty());
    // No host was set here, so this reads the one a new ViewerState already has.
    EXPECT_EQ(state.host->messageCount, 0);
    EXPECT_EQ(rootTexts(state.fileDetails), (QStringList{"File Header", "File Info"}));
    EXPECT_EQ(state.fileDetails.roots()[1].children.back().text, "Thumbnails: 0 (no Catalog stream)");
    EXPECT_EQ(state.documentTabCaption, "File");
}

TEST(OpenDocument, CorruptCompoundFileReportsAndEndsNormally)
{
    QTemporaryDir dir;
    // The eight bytes are the compound file signature, so detection succeeds, and the filler after
    // them makes the container unreadable. The kind therefore stays CompoundDocument, while the
    // list is empty and one message is shown.
    const QString path = writeBytes(dir, "corrupt.db", QByteArray::fromHex("d0cf11e0a1b11ae1") + QByteArray(2000, '\xee'));
    ViewerState state;
    EXPECT_EQ(OpenDocument(state, path), ThumbFileKind::CompoundDocument);
    EXPECT_TRUE(state.list.isEmpty());
    EXPECT_EQ(state.host->messageCount, 1);
    // The status bar repeats the text of the message, so the reason can still be read after the
    // message is closed.
    EXPECT_EQ(state.statusPanels[0], "0 sec. Thumbnails: 0 (" + state.host->lastMessage + ")");
    EXPECT_TRUE(state.emptyList.unreadable);
}

TEST(OpenDocument, EmptyCatalogSelectsNothing)
{
    QTemporaryDir dir;
    // No entries, but a valid Catalog: captions keep their defaults, and the host must not be
    // asked to select row 0, which does not exist.
    const QString path = writeDb(dir, "empty.db", fx::standardThumbsDb(0x10, 7, 0));
    RecordingHost host;
    ViewerState state;
    state.host = &host;
    OpenDocument(state, path);
    EXPECT_EQ(state.documentTabCaption, "File");
    EXPECT_EQ(state.headerPanelCaption, "");
    EXPECT_TRUE(host.selected.isEmpty());
}

TEST(OpenDocument, PageNavigationFollowsTheRowCount)
{
    QTemporaryDir dir;
    struct Case {
        int rows;
        bool visible;
        // A page holds 15 rows and the maximum is the row count divided by 15, rounded up: 15 rows
        // give 1 page, 16 and 30 give 2, 31 gives 3. Navigation shows only from the second page
        // on.
        int maximum;
    } cases[] = {{15, false, 1}, {16, true, 2}, {30, true, 2}, {31, true, 3}};
    for (const Case &c : cases) {
        const QString path = writeDb(dir, QStringLiteral("p%1.db").arg(c.rows), fx::standardThumbsDb(0x10, 7, c.rows));
        RecordingHost host;
        ViewerState state;
        state.host = &host;
        OpenDocument(state, path);
        EXPECT_EQ(state.pageNav.visible, c.visible) << c.rows;
        EXPECT_EQ(state.pageNav.maximum, c.maximum) << c.rows;
        EXPECT_EQ(state.pageNav.position, 1);
        // The page strip is laid out once when navigation shows and not at all for a single page.
        EXPECT_EQ(host.layouts, c.visible ? 1 : 0) << c.rows;
    }
}

TEST(OpenDocument, ReopeningResetsTheView)
{
    QTemporaryDir dir;
    // 20 rows is more than one page, so navigation is visible after the first open and the second
    // open has something to hide.
    const QString big = writeDb(dir, "big.db", fx::standardThumbsDb(0x10, 7, 20));
    const QString bad = writeBytes(dir, "bad.db", "nothing");
    ViewerState state;
    OpenDocument(state, big);
    // Set by hand as if a column had been clicked; opening the next document must drop it, back to
    // column -1.
    state.list.sort = {1, true};
    OpenDocument(state, bad);
    EXPECT_TRUE(state.list.isEmpty());
    EXPECT_EQ(state.list.sort.column, -1);
    EXPECT_FALSE(state.pageNav.visible);
    EXPECT_EQ(state.errors.codes(), QList<int>{660});
}

// Every fixture the generator writes, good or damaged, opens and decodes without a crash;
// the sanitizer build turns any memory fault into a failure here.
TEST(OpenDocument, EveryFixtureOpensAndDecodesSafely)
{
    QTemporaryDir dir;
    for (const fx::NamedFixture &f : fx::allFixtures()) {
        const QString path = dir.filePath(f.fileName);
        // Fixture names can contain a subfolder, which has to exist before the fixture writes its
        // file.
        QDir().mkpath(QFileInfo(path).path());
        ASSERT_TRUE(f.write(path)) << f.fileName.toStdString();
        ViewerState state;
        OpenDocument(state, path);
        // Selecting every row runs every reader the row's kind has: streams, byte ranges, lookups.
        for (int row = 0; row < state.list.rowCount(); ++row)
            showListRow(state, row, QSize(200, 200));
    }
}

TEST(OpenDocument, DamagedFixturesKeepTheirRows)
{
    struct Case {
        const char *file;
        int rows;
        // Rows whose picture decodes with code 0. It may be lower than rows:
        // entry2_stream_missing.db keeps all 5 rows and decodes 4, so a lost stream costs the
        // picture and not the row.
        int decoded;
    } cases[] = {
        // The streams of the entries a damaged Catalog's walk does not reach follow its rows.
        {"catalog_cut_in_entry3.db", 5, 5},  {"entry3_length_12.db", 5, 5},     {"entry3_length_600.db", 5, 5},
        {"last_name_past_end.db", 5, 5},     {"count_10_of_4.db", 4, 4},        {"count_2_of_5.db", 5, 5},
        {"entry1_length_12.db", 5, 5},
        {"entry2_stream_missing.db", 5, 4},  {"entry2_stream_12_bytes.db", 5, 4}, {"raw_2_bytes_per_pixel.db", 5, 4},
        {"raw_5_bytes_per_pixel.db", 5, 4},  {"complete_jpeg_garbage.db", 5, 4}, {"catalog_header_6_bytes.db", 0, 0},
        {"no_catalog.db", 0, 0},             {"share_thumbs.db", 4, 4},         {"share_thumbs_damaged.db", 4, 2},
        {"catalog_with_unnamed_streams.db", 7, 7},
    };
    for (const Case &c : cases) {
        const QString path = fixtureFile(QLatin1String(c.file));
        ViewerState state;
        EXPECT_EQ(OpenDocument(state, path), ThumbFileKind::CompoundDocument) << c.file;
        EXPECT_EQ(state.list.rowCount(), c.rows) << c.file;
        int decoded = 0;
        // The comparison adds 1 for each code 0. With no rows the range runs from 0 to -1 and the
        // callback is not called, which leaves 0.
        forEachRowPicture(state, state, 0, state.list.rowCount() - 1, [&](int, int code, const QImage &) { decoded += code == 0; });
        EXPECT_EQ(decoded, c.decoded) << c.file;
    }
}

namespace {

// Counts the opens of one file by this process (and any other) while it watches, from the
// kernel's open and close notices: they alternate for opens one after another, which a notice
// of each kind keeps from being merged.
class OpenCounter {
public:
    // Non-blocking, so that read fails once no notices are left, which ends the loop in opens(); a
    // blocking descriptor would wait there for the next one.
    explicit OpenCounter(const QString &path) : fd_(inotify_init1(IN_NONBLOCK))
    {
        // Only what happens after this call is seen, so the counter has to be built before the
        // document is opened.
        inotify_add_watch(fd_, QFile::encodeName(path).constData(), IN_OPEN | IN_CLOSE);
    }
    ~OpenCounter() { close(fd_); }
    // Reading removes the notices from the queue, so a second call counts only the opens since the
    // first.
    int opens()
    {
        int count = 0;
        // One read can return many notices. The buffer is aligned for inotify_event because its
        // bytes are read in place through a cast pointer.
        alignas(inotify_event) char buffer[4096];
        for (ssize_t got; (got = read(fd_, buffer, sizeof buffer)) > 0;)
            for (ssize_t at = 0; at < got;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                count += (event->mask & IN_OPEN) ? 1 : 0;
                // Notices vary in length: event->len bytes of name follow the fixed part, and
                // leaving them out would put the next cast in the middle of a record.
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        return count;
    }

private:
    int fd_;
};

} // namespace

// Detection, the file facts and the rows all come from one open of the document; a Thumbs.db
// adds the compound-file reader's own.
TEST(OpenDocument, EachDocumentIsOpenedOnce)
{
    struct Case {
        const char *file;
        int opens;
    } cases[] = {
        {"thumbcache/win10_mixed.db", 1},
        {"thumbcache/win7_mixed.db", 1},
        {"thumbcache/win8_version_33.db", 1},
        {"thumbcache/cmmm_12_bytes_win8.db", 1},
        {"thumbcache/win7_index_rules_idx.db", 1},
        {"thumbcache/win10_index_rules_idx.db", 1},
        {"thumbcache/win7_index_header_only_idx.db", 1},
        {"not_compound.db", 1},
        {"complete_jpeg.db", 2},
    };
    for (const Case &c : cases) {
        const QString path = fixtureFile(QLatin1String(c.file));
        // Built after fixtureFile has returned, so opens made while getting the fixture are not
        // counted, and before OpenDocument, so that none of its opens is missed.
        OpenCounter counter(path);
        ViewerState state;
        OpenDocument(state, path);
        EXPECT_EQ(counter.opens(), c.opens) << c.file;
    }
}

namespace {

// Filled by position in listWithPartsAlone, so the order of the fields must match the braces
// there.
struct ListedParts {
    int rows = 0;
    QString caption;
    QStringList fileDetailsLines;
    QList<int> codes;
};

// Detection, the kind's reader and every row's picture on a document and a session held apart
// from any window: what the open does with them, without the panels.
ListedParts listWithPartsAlone(const QString &path)
{
    DocumentState document;
    SessionState session;
    document.documentPath = path;
    // One source serves both detection and reading, in keeping with the single open of a document.
    const ByteSource file(path);
    const ThumbFileKind kind = DetectThumbnailFile(document, session.texts, file);
    const DocumentReader *reader = &documentReader(kind);
    // A reader that returns false has refused the document. The reader for unrecognised files then
    // takes over, and it is also the one that supplies the caption and is stored below.
    if (!reader->readDocument(document, session, {file, path, {}})) {
        reader = &documentReader(ThumbFileKind::NotRecognised);
        reader->readDocument(document, session, {file, path, {}});
    }
    // Has to come before rowCount() is read, so that rows still waiting to be appended are
    // counted.
    document.list.flushAppends();
    // forEachRowPicture is given no reader of its own, so the one that listed the rows is stored
    // in the document first.
    document.reader = reader;
    ListedParts out{document.list.rowCount(), session.ui(reader->nameColumnCaption()), document.fileDetailsLines, {}};
    forEachRowPicture(document, session, 0, out.rows - 1, [&](int, int code, const QImage &) { out.codes << code; });
    return out;
}

} // namespace

// Each kind's reader lists and pictures its rows from the document and session parts alone,
// and names its column, as the open does with the whole state.
TEST(OpenDocument, ReadersNeedOnlyTheDocumentAndTheSession)
{
    // A mix of plain, damaged, unrecognised, cache and index files, some without rows, so that the
    // fallback and the empty lists are compared as well.
    for (const char *name : {"complete_jpeg.db", "share_thumbs.db", "not_compound.db", "thumbcache/win10_mixed.db",
                             "thumbcache/win7_no_image_data.db", "thumbcache/cmmm_12_bytes_win8.db",
                             "thumbcache/win7_index_rules_idx.db", "thumbcache/vista_index_header_only_idx.db"}) {
        const QString path = fixtureFile(QLatin1String(name));
        ViewerState state;
        OpenDocument(state, path);
        QList<int> codes;
        forEachRowPicture(state, state, 0, state.list.rowCount() - 1, [&](int, int code, const QImage &) { codes << code; });
        const ListedParts parts = listWithPartsAlone(path);
        EXPECT_EQ(parts.rows, state.list.rowCount()) << name;
        EXPECT_EQ(parts.caption, state.columnCaptions[1]) << name;
        EXPECT_EQ(parts.codes, codes) << name;
        // The open puts the file facts before the reader's lines, and an empty list's reason after.
        if (parts.rows > 0) {
            // The first three lines are the file name, directory and size, which only the full
            // open adds. For a Thumbs.db the comparison thus starts at its "Version" line.
            EXPECT_EQ(parts.fileDetailsLines, state.fileDetailsLines.mid(3)) << name;
        }
    }
}
