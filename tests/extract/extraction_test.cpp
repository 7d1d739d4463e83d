/*
 * Opens or carves fixture documents, checks their rows and extracts them into a temporary folder,
 * then holds the files, the HTML report and the manifest against each other and against the source
 * bytes. Output names and the report's markup are tested on their own as well, with rows and empty
 * files made for the purpose. A row whose range cannot be copied is missing from the outcome's
 * rows, so a position there is not a position in the list: ExtractedRow::row leads back to it.
 */
#include "extract/batch_extraction.h"
#include "test_support.h"
#include "extract/cache_export.h"
#include "extract/html_report.h"
#include "extract/output_names.h"

#include "carve/carving_command.h"
#include "carve/jfif_search.h"
#include "fixtures/carve_writer.h"
#include "i18n/ui_texts.h"
#include "model/error_log.h"
#include "model/viewer_state.h"
#include "viewer/cache_fixture_support.h"
#include "viewer/open_document.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

using namespace glintra;
using namespace glintra::testing;
using namespace glintra::testing;
namespace fx = glintra::fixtures;

namespace {

// Empty when the file cannot be opened or the seek fails, and shorter than asked when the range
// runs past the end; either way the comparison with a written file fails.
QByteArray bytesAt(const QString &path, qint64 offset, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(offset))
        return {};
    return file.read(size);
}

// The manifest's lines without the heading, in file order. Skipping empty parts removes the piece
// after the last newline; a missing manifest gives an empty list.
QStringList manifestLines(const QString &folder)
{
    QStringList lines = QString::fromUtf8(readAll(folder + "/manifest.csv")).split('\n', Qt::SkipEmptyParts);
    if (!lines.isEmpty())
        lines.removeFirst();
    return lines;
}

ExtractionOptions options(const QString &folder)
{
    ExtractionOptions o;
    o.destination = folder;
    o.languageCode = QStringLiteral("ENU");
    return o;
}

// Has to follow opening or carving, for it goes over the rows listed at that moment.
void checkAll(ViewerState &state)
{
    for (int i = 0; i < state.list.rowCount(); ++i)
        state.list.row(i).checked = true;
}

// Writes a file from which carving lists exactly the given number of rows: one JFIF identifier
// every 50 bytes from offset 100. For 500 rows the last one starts at 25050 and the file is 25150
// bytes long.
QString carvedRows(const QTemporaryDir &dir, int rows)
{
    // The size is passed along because the identifier holds a zero byte, at which a plain C string
    // would end.
    const QByteArray identifier(kJfifIdentifier, sizeof kJfifIdentifier);
    std::vector<fx::PlacedBytes> pieces;
    for (int i = 0; i < rows; ++i)
        pieces.push_back({100 + 50 * i, identifier});
    const QString path = dir.filePath(QStringLiteral("rows%1.bin").arg(rows));
    QFile file(path);
    const QByteArray bytes = fx::carvingFile(100 + 50 * rows + 50, pieces);
    // EXPECT and not ASSERT, which cannot be used in a function that returns a value. The QFile
    // closes on return, so the caller finds the bytes on disk.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    return path;
}

// ---- names --------------------------------------------------------------------------------

struct NameCase {
    const char *name;      // the row's name text
    // Becomes the file's name when the name text has nothing to offer: "---" with caption 12 gives
    // 12_thmb.jpg.
    const char *caption;
    // Gives the ending, and is cleaned like the name: "/../../y" comes out as ".y".
    const char *typeTag;
    const char *expected;  // file name inside the folder
};

// Slash and backslash both count as separators and only the last part stays: "a/b\\c.png" gives c,
// then _thmb and the type's ending. Each control character becomes one underscore, so the two in
// "evil" make "evil__name", and ".." shrinks to a single underscore.
const NameCase kNameCases[] = {
    {"IMG_0001.JPG", "1", ".jpg", "IMG_0001_thmb.jpg"},
    {"C:\\Photos\\IMG_0001.JPG", "1", ".jpg", "IMG_0001_thmb.jpg"},
    {"---", "12", ".jpg", "12_thmb.jpg"},
    {"..\\..\\x.jpg", "1", ".jpg", "x_thmb.jpg"},
    {"/etc/x", "1", ".jpg", "x_thmb.jpg"},
    {"a/b\\c.png", "1", ".png", "c_thmb.png"},
    {"..", "1", ".jpg", "__thmb.jpg"},
    {"evil\x01\nname.jpg", "1", ".jpg", "evil__name_thmb.jpg"},
    {"x.jpg", "1", "/../../y", "x_thmb.y"},
};

} // namespace

TEST(OutputNames, StayInsideTheFolder)
{
    QTemporaryDir dir;
    for (const NameCase &c : kNameCases) {
        ThumbnailRow row;
        row.caption = CompactText(QString::fromUtf8(c.caption));
        row.subItems = RowTexts({QString::fromUtf8(c.name), QString()});
        row.record = std::make_unique<TAList>();
        row.record->typeTag = CompactText(QString::fromUtf8(c.typeTag));
        const QString path = MakeOutputName(row, dir.path());
        // The folder is compared apart from the name, so that a path leading out of it fails even
        // when its last part looks right.
        EXPECT_EQ(QFileInfo(path).absolutePath(), QDir(dir.path()).absolutePath()) << c.name;
        EXPECT_EQ(QFileInfo(path).fileName(), QString::fromUtf8(c.expected)) << c.name;
    }
}

// A free name is returned as it is; a taken one gets a number before its ending, counted from 0.
TEST(OutputNames, UniqueNamesKeepCountingPastTheThousandth)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a_thmb.jpg");
    EXPECT_EQ(freeName(path), path);
    // Opening for writing creates the empty file, and the temporary object closes it at once: the
    // name is taken from here on.
    QFile(path).open(QIODevice::WriteOnly);
    EXPECT_EQ(MakeUniqueName(path), dir.filePath("a_thmb0.jpg"));
    for (int n = 0; n <= 999; ++n)
        QFile(dir.filePath(QStringLiteral("a_thmb%1.jpg").arg(n))).open(QIODevice::WriteOnly);
    // The plain name and numbers 0 to 999 are taken, so the search has to go on to four digits.
    EXPECT_EQ(MakeUniqueName(path), dir.filePath("a_thmb1000.jpg"));
    // A dangling link takes its name too: nothing is written through it.
    QFile::link(dir.filePath("nowhere"), dir.filePath("b_thmb.jpg"));
    // QFile::exists() follows a link and would call this name free, so the search has to look at
    // the link itself.
    EXPECT_EQ(freeName(dir.filePath("b_thmb.jpg")), dir.filePath("b_thmb0.jpg"));
}

// ---- every kind of document -----------------------------------------------------------------

struct DocumentCase {
    // Names starting with carve/ are searched for pictures; the others are opened as documents.
    const char *fixture;
    bool byteExact;   // the files are the stored bytes (every kind but Thumbs.db streams)
};

class ExtractDocuments : public ::testing::TestWithParam<DocumentCase> {};

TEST_P(ExtractDocuments, FilesReportAndManifestAgree)
{
    const DocumentCase &c = GetParam();
    ViewerState state;
    const QString document = fixtureFile(QString::fromUtf8(c.fixture));
    if (QString::fromUtf8(c.fixture).startsWith("carve/"))
        CarveDocument(state, document);
    else
        OpenDocument(state, document);
    // A document without rows would let the loops below pass unseen.
    ASSERT_GT(state.list.rowCount(), 0);
    checkAll(state);
    QTemporaryDir out;
    const ExtractionOutcome outcome = ExtractRows(state, options(out.path()));
    ASSERT_FALSE(outcome.failure);
    // Each checked row ends up in exactly one of the two lists.
    EXPECT_EQ(int(outcome.rows.size()) + int(outcome.droppedRows.size()), state.list.rowCount());

    const QString report = QString::fromUtf8(readAll(out.filePath("index.html")));
    // Rows without a file count too: the report shows an empty frame for them.
    EXPECT_EQ(report.count("<IMG SRC="), int(outcome.rows.size()));
    const QStringList lines = manifestLines(out.path());
    int written = 0;
    for (const ExtractedRow &row : outcome.rows) {
        if (!row.file)
            continue;
        const WrittenFile &f = *row.file;
        ++written;
        EXPECT_EQ(QFileInfo(f.path).absolutePath(), QDir(out.path()).absolutePath());
        const QByteArray content = readAll(f.path);
        // The stated hash is compared with the bytes read back from disk, not with those in
        // memory.
        EXPECT_EQ(QCryptographicHash::hash(content, QCryptographicHash::Sha256), f.sha256) << f.path.toStdString();
        if (c.byteExact) {
            // The range is read from the file the outcome names as its source, for the pictures
            // behind an index lie in other cache files than the one opened.
            EXPECT_EQ(content, bytesAt(f.source, f.offset, f.size)) << f.path.toStdString();
        }
        // The picture's name as a URL: percent-encoded, then HTML-escaped.
        const QString src = htmlEscaped(QString::fromLatin1(QUrl::toPercentEncoding(QFileInfo(f.path).fileName())));
        // One or two spaces before ALT are both accepted.
        EXPECT_TRUE(report.contains("<IMG SRC='" + src + "'  ALT=") || report.contains("<IMG SRC='" + src + "' ALT="));
    }
    EXPECT_GT(written, 0);
    ASSERT_EQ(lines.size(), written);
    // Rows without a file have no manifest line, so the first line belongs to the first row that
    // has one.
    const ExtractedRow &first = *std::find_if(outcome.rows.begin(), outcome.rows.end(), [](auto &r) { return bool(r.file); });
    EXPECT_TRUE(lines[0].endsWith("," + QString::fromLatin1(first.file->sha256.toHex())));
    EXPECT_TRUE(lines[0].startsWith(QFileInfo(first.file->path).fileName() + ","));
}

// The two Thumbs.db documents keep their pictures in streams, so the comparison with a range of
// the source is left out for them; the hash and the report are still checked.
INSTANTIATE_TEST_SUITE_P(Kinds, ExtractDocuments,
                         ::testing::Values(DocumentCase{"complete_jpeg.db", false}, DocumentCase{"thumbcache/vista_mixed.db", true},
                                           DocumentCase{"thumbcache/win7_mixed.db", true},
                                           DocumentCase{"thumbcache/win8_mixed.db", true},
                                           DocumentCase{"thumbcache/vista_set/thumbcache_idx.db", true},
                                           DocumentCase{"thumbcache/win7_set/thumbcache_idx.db", true},
                                           DocumentCase{"thumbcache/win8_set/thumbcache_idx.db", true},
                                           DocumentCase{"carve/three_images.bin", true},
                                           DocumentCase{"hostile_names.db", false},
                                           DocumentCase{"thumbcache/win7_hostile_names.db", true}));

TEST(ExtractRows, VistaCacheEntriesAreNamedByHashAndRepeatedRunsNeverOverwrite)
{
    ViewerState state;
    OpenDocument(state, fixtureFile("thumbcache/vista_mixed.db"));
    checkAll(state);
    QTemporaryDir out;
    const ExtractionOutcome first = ExtractRows(state, options(out.path()));
    ASSERT_TRUE(first.rows.at(0).file);
    // Goes through the row number the outcome gives, since the outcome may hold fewer rows than
    // the list.
    const std::array<quint8, 8> &hash = state.list.row(first.rows[0].row).record->entryHash;
    QString hex;
    // Two digits for each byte, padded with a zero: 0x0A gives "0A", and eight bytes give sixteen
    // digits.
    for (quint8 b : hash)
        hex += QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
    EXPECT_EQ(QFileInfo(first.rows[0].file->path).fileName(), "_" + hex + "_thmb" + state.list.row(0).record->typeTag.toString());
    const ExtractionOutcome second = ExtractRows(state, options(out.path()));
    // The same rows in the same folder find their names taken, so the number 0 follows _thmb and
    // the first file stays.
    EXPECT_EQ(QFileInfo(second.rows[0].file->path).fileName(), "_" + hex + "_thmb0" + state.list.row(0).record->typeTag.toString());
}

TEST(ExtractRows, Windows8IndexEntriesSharingANameGetNumberedFiles)
{
    ViewerState state;
    OpenDocument(state, fixtureFile("thumbcache/win8_set/thumbcache_idx.db"));
    checkAll(state);
    QTemporaryDir out;
    std::vector<std::pair<QString, QByteArray>> firstRun;
    // The loop may run over a member of the returned temporary: binding to the member keeps the
    // whole outcome alive until the loop ends. Contents are read now, before the second run could
    // touch them.
    for (const ExtractedRow &row : ExtractRows(state, options(out.path())).rows)
        if (row.file)
            firstRun.push_back({row.file->path, readAll(row.file->path)});
    ASSERT_FALSE(firstRun.empty());
    QStringList secondRun;
    for (const ExtractedRow &row : ExtractRows(state, options(out.path())).rows)
        if (row.file)
            secondRun << row.file->path;
    // Every file of both runs is its own, and the first run's files are as they were written.
    QStringList all = secondRun;
    for (const auto &[path, bytes] : firstRun) {
        all << path;
        EXPECT_EQ(readAll(path), bytes) << path.toStdString();
    }
    all.removeDuplicates();
    // The sum is reached only if no path occurs twice, within a run or between the two.
    EXPECT_EQ(all.size(), int(firstRun.size()) + secondRun.size());
}

TEST(ExtractRows, AFailingRangeCopyDropsTheRowAFailingStreamKeepsIt)
{
    QTemporaryDir out;
    {
        ViewerState state;
        CarveDocument(state, fixtureFile("carve/three_images.bin"));
        checkAll(state);
        // An offset before the file's start makes the range copy of this one row fail.
        state.list.row(1).record->startOffset = -1;
        QDir().mkpath(out.filePath("carved"));
        const ExtractionOutcome outcome = ExtractRows(state, options(out.filePath("carved")));
        // Dropped rows are given by their position in the list; the other rows go on being
        // extracted.
        EXPECT_EQ(outcome.droppedRows, std::vector<int>{1});
        EXPECT_EQ(outcome.rows.size(), size_t(state.list.rowCount() - 1));
    }
    {
        ViewerState state;
        // Here the second row's stream cannot be read. The row stays in the outcome without a
        // file, so the report keeps its place.
        OpenDocument(state, fixtureFile("entry2_stream_missing.db"));
        checkAll(state);
        QDir().mkpath(out.filePath("streams"));
        const ExtractionOutcome outcome = ExtractRows(state, options(out.filePath("streams")));
        EXPECT_TRUE(outcome.droppedRows.empty());
        ASSERT_EQ(outcome.rows.size(), size_t(state.list.rowCount()));
        EXPECT_FALSE(outcome.rows[1].file);
        EXPECT_TRUE(state.errors.lines().join('\n').contains("File:\n"));
        const QString report = QString::fromUtf8(readAll(out.filePath("streams/index.html")));
        // The 90 by 90 frame marks a row without a picture, and only one row lacks its own.
        EXPECT_EQ(report.count("width='90' height='90'"), 1);
    }
}

TEST(ExtractRows, FilesAreDatedFromTheirRows)
{
    ViewerState state;
    OpenDocument(state, fixtureFile("complete_jpeg.db"));
    checkAll(state);
    QTemporaryDir out;
    const ExtractionOutcome outcome = ExtractRows(state, options(out.path()));
    const ExtractedRow &row = outcome.rows.at(0);
    ASSERT_TRUE(row.file);
    // The second column holds the date as text; the file's modification time has to come from it,
    // not from the moment of extraction.
    const QDateTime stated = parseRowDate(state.list.row(row.row).subItems.value(1));
    ASSERT_TRUE(stated.isValid());
    const qint64 written = QFileInfo(row.file->path).lastModified().toSecsSinceEpoch();
    // The text states whole seconds, so a difference of one is allowed.
    EXPECT_LE(std::abs(written - stated.toSecsSinceEpoch()), 1);
}

// ---- the report -----------------------------------------------------------------------------

struct PagingCase {
    int rows;
    bool singlePage;
    // Numbered pages beside index.html: 0 when the report is a single page.
    int pages;
};

class ReportPaging : public ::testing::TestWithParam<PagingCase> {};

TEST_P(ReportPaging, SinglePageUpTo500)
{
    const PagingCase &c = GetParam();
    QTemporaryDir dir;
    ViewerState state;
    CarveDocument(state, carvedRows(dir, c.rows));
    // Makes sure that each identifier was found as a row, for the limit tested here lies between
    // two neighbouring counts.
    ASSERT_EQ(state.list.rowCount(), c.rows);
    checkAll(state);
    QTemporaryDir out;
    const ExtractionOutcome outcome = ExtractRows(state, options(out.path()));
    ASSERT_FALSE(outcome.failure);
    EXPECT_EQ(outcome.singlePage, c.singlePage);
    EXPECT_EQ(outcome.reportPages, c.pages);
    EXPECT_EQ(QFileInfo::exists(out.filePath("index1.html")), !c.singlePage);
    const QString index = QString::fromUtf8(readAll(out.filePath("index.html")));
    // A paged report's index.html only links to the pages, so it holds no picture itself.
    EXPECT_EQ(index.count("<IMG SRC="), c.singlePage ? c.rows : 0);
    EXPECT_TRUE(index.contains(QStringLiteral("Thumbnails: %1. Extracted to ").arg(c.rows)));
}

// 500 rows are the most that stay on one page; 501 are split into 300 and 201.
INSTANTIATE_TEST_SUITE_P(Boundary, ReportPaging, ::testing::Values(PagingCase{500, true, 0}, PagingCase{501, false, 2}));

TEST(ReportWriter, PagesOf300WithTheirIndex)
{
    QTemporaryDir dir;
    UiTexts texts;
    // 700 rows are announced but 650 added: what is written at the end has to go by the rows that
    // came.
    ReportWriter writer(ReportTexts(texts, "ENU"), dir.path(), "/evidence/Thumbs.db", false, 700);
    ASSERT_FALSE(writer.start());
    for (int row = 1; row <= 650; ++row)
        ASSERT_FALSE(writer.addRow(row, dir.filePath(QStringLiteral("%1_thmb.jpg").arg(row)), QString(), "x"));
    ASSERT_FALSE(writer.finish());
    const QString page1 = QString::fromUtf8(readAll(dir.filePath("index1.html")));
    const QString page2 = QString::fromUtf8(readAll(dir.filePath("index2.html")));
    const QString page3 = QString::fromUtf8(readAll(dir.filePath("index3.html")));
    // 650 rows fill two pages and put 50 on a third, so there is no fourth.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("index4.html")));
    EXPECT_TRUE(page1.contains("<B>#1 - #300</B>"));
    EXPECT_TRUE(page2.contains("<B>#301 - #600</B>"));
    // The last page's heading is written before its final row is known, so its range stays open;
    // the index, finished later, can say 601 - 650.
    EXPECT_TRUE(page3.contains("<B>#601 - ...</B>"));
    EXPECT_EQ(page1.count("<IMG SRC="), 300);
    EXPECT_EQ(page3.count("<IMG SRC="), 50);
    EXPECT_FALSE(page2.contains("Thumbnails:"));
    // The last page counts its own 50 pictures, while index.html counts all 650.
    EXPECT_TRUE(page3.contains("Thumbnails: 50. Extracted to "));
    EXPECT_TRUE(page3.endsWith("</DIV></BODY></HTML>"));
    const QString index = QString::fromUtf8(readAll(dir.filePath("index.html")));
    EXPECT_TRUE(index.contains("Thumbnails: 650. Extracted to "));
    EXPECT_TRUE(index.contains("<a href='index1.html' target='_BLANK'>Page #1 (1 - 300)</a>"));
    EXPECT_TRUE(index.contains("<a href='index2.html' target='_BLANK'>Page #2 (301 - 600)</a>"));
    EXPECT_TRUE(index.contains("<a href='index3.html' target='_BLANK'>Page #3 (601 - 650)</a>"));
    EXPECT_FALSE(index.contains("index4.html"));
}

TEST(ReportTexts, RowsFramesFillersAndEscapes)
{
    QTemporaryDir dir;
    UiTexts texts;
    const ReportTexts report(texts, "ENU");
    const QString image = dir.filePath("a_thmb.jpg");
    // An empty file is enough: row() looks at whether the picture exists, not at what it holds.
    QFile(image).open(QIODevice::WriteOnly);
    const QString original = dir.filePath("a.jpg");
    QFile(original).open(QIODevice::WriteOnly);
    // A written image, linked to its original beside it by bare name.
    EXPECT_EQ(report.row(1, image, original, "a.jpg"),
              "<TR><TD><div class=\"img-yes\"><a href=\"a.jpg\" target=\"_BLANK\" onmouseover=\"window.status='a.jpg'; "
              "return true;\" onmouseout=\"window.status=''; return true;\"><IMG SRC='a_thmb.jpg' ALT='a.jpg'></a></div></TD>");
    // No image: the 90 by 90 frame.
    EXPECT_EQ(report.row(5, dir.filePath("gone.jpg"), QString(), "x"),
              "<TD><IMG SRC='gone.jpg'  width='90' height='90' ALT='x'></TD></TR>");
    // Five pictures make a table row: number 1 opens it with <TR>, number 5 closes it, and number
    // 2 does neither. An empty path gets the same frame as a missing file.
    EXPECT_EQ(report.row(2, QString(), QString(), "x"), "<TD><IMG SRC=''  width='90' height='90' ALT='x'></TD>");
    // Seven pictures leave two in the second table row, so three empty cells complete it; after
    // five the row is full and nothing is added.
    EXPECT_EQ(ReportTexts::rowFiller(7), "<TD>&nbsp;</TD><TD>&nbsp;</TD><TD>&nbsp;</TD></TR>");
    EXPECT_EQ(ReportTexts::rowFiller(5), "");
    // Names from a document never open markup or a script.
    const QString hostile = report.row(3, image, original, "it's <script>alert(1)</script>\\\n");
    EXPECT_FALSE(hostile.contains("<script>"));
    EXPECT_TRUE(hostile.contains("window.status='it\\&#39;s &lt;script&gt;alert(1)&lt;/script&gt;\\\\\\u000a'"));
    // ALT holds no script, so the apostrophe is escaped for HTML alone and gets no backslash.
    EXPECT_TRUE(hostile.contains("ALT='it&#39;s &lt;script&gt;"));
    EXPECT_TRUE(report.pageHeader("/x/<b>&\"'.db", QString()).contains("File: /x/&lt;b&gt;&amp;&quot;&#39;.db<BR>"));
}

// Under each picture its number, name (or the original path a search database gives) and
// date, inside the picture's cell, escaped like every text from a document.
TEST(ReportTexts, CaptionUnderEachPicture)
{
    struct Case {
        const char *number, *name, *date, *expected;
    };
    // An absent name or date takes its separator with it: without either, the number and its full
    // stop stand alone with no space after them.
    const Case cases[] = {
        {"3", "a.jpg", "12.05.2004 21:30:00", "3. a.jpg, 12.05.2004 21:30:00"},
        {"4", "", "12.05.2004 21:30:00", "4. 12.05.2004 21:30:00"},
        {"5", "C:\\Users\\x\\b.jpg", "", "5. C:\\Users\\x\\b.jpg"},
        {"6", "", "", "6."},
    };
    for (const Case &c : cases)
        EXPECT_EQ(reportCaption(c.number, c.name, c.date), c.expected) << c.number;

    QTemporaryDir dir;
    UiTexts texts;
    const ReportTexts report(texts, "ENU");
    // The caption goes into the picture's cell before the cell closes; as number 5 it is also
    // followed by the end of the table row.
    EXPECT_EQ(report.row(5, QString(), QString(), "x", "5. x"),
              "<TD><IMG SRC=''  width='90' height='90' ALT='x'><BR><SMALL>5. x</SMALL></TD></TR>");
    const QString hostile = report.row(1, QString(), QString(), "x", "1. <img src=x onerror='a'>&");
    EXPECT_TRUE(hostile.contains("<SMALL>1. &lt;img src=x onerror=&#39;a&#39;&gt;&amp;</SMALL></TD>")) << hostile.toStdString();

    ViewerState state;
    OpenDocument(state, fixtureFile("complete_jpeg.db"));
    checkAll(state);
    QTemporaryDir out;
    ASSERT_FALSE(ExtractRows(state, options(out.path())).failure);
    const QString written = QString::fromUtf8(readAll(out.filePath("index.html")));
    // Counts one caption for each row in a report written by a whole extraction, not just by
    // row().
    EXPECT_EQ(written.count("<SMALL>"), state.list.rowCount());
    const ThumbnailRow &first = state.list.row(0);
    EXPECT_TRUE(written.contains("ALT='picture001.jpg. Modified: " + first.subItems.value(1) + "'><BR><SMALL>1. picture001.jpg, "
                                 + first.subItems.value(1) + "</SMALL></TD>"))
        << written.toStdString();
}

// A file that cannot be written says why in the system's words, on one line.
TEST(WrittenFile, AFailureGivesTheSystemsReason)
{
    QTemporaryDir dir;
    QString path = dir.filePath("no-such-folder/a_thmb.jpg");
    QString reason;
    // The parent folder does not exist, so creating the file fails with ENOENT. The reason is
    // handed out on its own as well as inside the failure's detail, after the path.
    const auto failure = writeNewFile(path, QByteArrayView("x"), 601, 607, 609, &reason);
    ASSERT_TRUE(failure);
    EXPECT_EQ(reason, systemErrorText(ENOENT));
    EXPECT_EQ(failure->detail, path + ": " + reason);
    EXPECT_FALSE(failure->detail.contains('\n'));
}

TEST(ReportTexts, EveryLanguageHeadDeclaresUtf8)
{
    // "deu" in small letters gets its own head like the codes in capitals, so the case of a code
    // does not matter. ENU and PLK share the plain head without a language.
    const struct {
        const char *code;
        const char *start;
    } cases[] = {
        {"deu", "<HTML lang=\"de\"><HEAD><META http-equiv=content-type content=text/html;charset=utf-8><meta "
                "http-equiv=\"Content-Language\" content=\"de\" /><TITLE>"},
        {"FRA", "<HTML lang=\"fr\"><HEAD><META http-equiv=content-type content=text/html;charset=utf-8><meta "
                "http-equiv=\"Content-Language\" content=\"fr\" /><TITLE>"},
        {"ESN", "<HTML lang=\"es\"><HEAD><META http-equiv=content-type content=text/html;charset=utf-8><meta "
                "http-equiv=\"Content-Language\" content=\"es\" /><TITLE>"},
        {"RUS", "<HTML><HEAD><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"><TITLE>"},
        {"ENU", "<HTML><HEAD><META http-equiv=content-type content=text/html;charset=utf-8><TITLE>"},
        {"PLK", "<HTML><HEAD><META http-equiv=content-type content=text/html;charset=utf-8><TITLE>"},
    };
    UiTexts texts;
    const QString doctype = "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\""
                            "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">";
    for (const auto &c : cases) {
        const ReportTexts report(texts, c.code);
        EXPECT_TRUE(report.pageHeader("d", QString()).startsWith(doctype + c.start)) << c.code;
        // The page with pictures and the index of pages have to begin alike, with nothing between
        // the doctype and the head.
        EXPECT_TRUE(report.pageIndex("d", 1, 300, 1, "/o/").startsWith(doctype + c.start)) << c.code;
    }
}

// ---- links of the report ------------------------------------------------------------------

namespace {

QString htmlUnescaped(QString text)
{
    // The ampersand comes last: "&amp;lt;" has to end as the text "&lt;", but undone first it
    // would turn into "<".
    text.replace("&#39;", "'").replace("&quot;", "\"").replace("&lt;", "<").replace("&gt;", ">");
    return text.replace("&amp;", "&");
}

// The local file a reference of the report's markup names, as a browser resolves it against the
// report's own URL.
QString resolvedFile(const QString &report, const QString &markup, const QString &pattern)
{
    // The pattern needs one group around the reference. Only the first match is used, and without
    // one the result is empty, which equals none of the expected paths.
    const QRegularExpressionMatch m = QRegularExpression(pattern).match(markup);
    if (!m.hasMatch())
        return {};
    // Undone in a browser's order: first the HTML escapes, then the URL is resolved, and the
    // percent signs are decoded last.
    return QUrl::fromLocalFile(report).resolved(QUrl(htmlUnescaped(m.captured(1)))).toLocalFile();
}

} // namespace

TEST(ReportTexts, LinksLoadAsUrlsWhateverTheNamesHold)
{
    // Left unencoded, "?" would start a query, "#" a fragment and "a:" a scheme, and "%25" would
    // be read as a single percent sign: each would lead to another file or to none.
    const char *const names[] = {"?a4ff82ba?2000_thmb.jpg", "a#b_thmb.jpg", "100%25 %_thmb.png", "a:b_thmb.jpg",
                                 "it's & <x>_thmb.jpg",     "\xc3\xa9t\xc3\xa9_thmb.jpg"};
    QTemporaryDir dir;
    UiTexts texts;
    const ReportTexts report(texts, "ENU");
    const QString page = dir.filePath("index.html");
    QDir(dir.path()).mkdir("elsewhere #?%");
    for (const char *name : names) {
        const QString file = QString::fromUtf8(name);
        const QString image = dir.filePath(file);
        const QString beside = dir.filePath("orig " + file);
        const QString elsewhere = dir.filePath("elsewhere #?%/" + file);
        // The picture and both originals have to exist, or row() would write a frame or leave out
        // the link.
        for (const QString &path : {image, beside, elsewhere})
            QFile(path).open(QIODevice::WriteOnly);
        // One original lies beside the report, the other in a folder whose own name needs encoding
        // too.
        for (const QString &original : {beside, elsewhere}) {
            const QString row = report.row(1, image, original, file);
            EXPECT_EQ(resolvedFile(page, row, "SRC='([^']*)'"), image) << row.toStdString();
            EXPECT_EQ(resolvedFile(page, row, "href=\"([^\"]*)\""), original) << row.toStdString();
        }
    }
}

TEST(ReportTexts, OnlyARegularFileIsAnOriginal)
{
    QTemporaryDir dir;
    UiTexts texts;
    const ReportTexts report(texts, "ENU");
    const QString image = dir.filePath("a_thmb.jpg");
    QFile(image).open(QIODevice::WriteOnly);
    // The picture exists, so only the original decides about the link: a folder, with or without a
    // slash at its end, a missing file and an empty path all give none.
    for (const QString &original : {dir.path(), dir.path() + "/", dir.filePath("missing.jpg"), QString()})
        EXPECT_FALSE(report.row(1, image, original, "x").contains("href")) << original.toStdString();
}

TEST(ExtractRows, NamelessRowsLinkNothingAndFolderNamesResolveAgainstTheDocument)
{
    {
        ViewerState state;
        OpenDocument(state, fixtureFile("thumbcache/vista_mixed.db"));
        checkAll(state);
        QTemporaryDir out;
        ASSERT_FALSE(ExtractRows(state, options(out.path())).failure);
        // These entries carry no file name, so there is no original to look for.
        EXPECT_FALSE(readAll(out.filePath("index.html")).contains("href="));
    }
    QTemporaryDir work, out;
    // Document folder and working folder each get a "sub", holding differently named files, so a
    // link shows which of the two a relative name was resolved against.
    QDir(work.path()).mkpath("doc/sub");
    QDir(work.path()).mkpath("cwd/sub");
    const QString document = work.filePath("doc/Thumbs.db");
    ASSERT_TRUE(QFile::copy(fixtureFile("complete_jpeg.db"), document));
    QFile(work.filePath("doc/sub/beside.jpg")).open(QIODevice::WriteOnly);
    QFile(work.filePath("cwd/sub/working.jpg")).open(QIODevice::WriteOnly);
    ViewerState state;
    OpenDocument(state, document);
    checkAll(state);
    state.list.row(0).subItems.set(0, CompactText(QStringLiteral("sub/beside.jpg")));
    // This file exists only below the working folder, so a link to it would mean that the wrong
    // folder was used.
    state.list.row(1).subItems.set(0, CompactText(QStringLiteral("sub/working.jpg")));
    const QString before = QDir::currentPath();
    QDir::setCurrent(work.filePath("cwd"));
    const ExtractionOutcome outcome = ExtractRows(state, options(out.path()));
    // The working folder belongs to the whole process: it is put back before a check can leave the
    // test early.
    QDir::setCurrent(before);
    ASSERT_FALSE(outcome.failure);
    const QString report = QString::fromUtf8(readAll(out.filePath("index.html")));
    // One link for the whole report: the first row's, to the file below the document's folder.
    EXPECT_EQ(report.count("href="), 1);
    EXPECT_EQ(resolvedFile(out.filePath("index.html"), report, "href=\"([^\"]*)\""), work.filePath("doc/sub/beside.jpg"));
}
