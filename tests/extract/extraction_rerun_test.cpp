// Extracting into a folder that already holds files: an earlier run's, or names planted there.
#include "extract/batch_extraction.h"
#include "test_support.h"
#include "extract/html_report.h"

#include "i18n/ui_texts.h"
#include "model/viewer_state.h"
#include "viewer/cache_fixture_support.h"
#include "viewer/open_document.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

#include <unistd.h>

using namespace glintra;
using namespace glintra::testing;
using namespace glintra::testing;

namespace {

// Opens the document, checks each row and extracts into the folder. The state ends with the call,
// so tests go by the outcome and by what lies in the folder.
ExtractionOutcome extractAll(const QString &document, const QString &folder)
{
    ViewerState state;
    OpenDocument(state, document);
    for (int i = 0; i < state.list.rowCount(); ++i)
        state.list.row(i).checked = true;
    ExtractionOptions options;
    options.destination = folder;
    options.languageCode = QStringLiteral("ENU");
    return ExtractRows(state, options);
}

// The manifest's first line. A manifest.csv already in the folder is added to when it begins like
// this, and makes the run fail when it does not.
const QByteArray kHeading = "file,document,stream,offset,size,sha256";

} // namespace

// A name planted in the folder as a hard link to a file elsewhere: the run replaces the name,
// and the file elsewhere keeps its content.
class PlantedHardLink : public ::testing::TestWithParam<const char *> {};

// Runs once for the report's name and once for the manifest's, the two names a run writes whatever
// the document is called.
TEST_P(PlantedHardLink, IsReplacedNotWrittenThrough)
{
    const QString name = QString::fromLatin1(GetParam());
    QTemporaryDir outside, out;
    const QString victim = outside.filePath("victim");
    // Begins like a manifest, so the run carries its lines over: the victim must stay whole even then.
    const QByteArray content = kHeading + "\nthe user's own,,,,,\n";
    writeAll(victim, content);
    // The second name is the new one: the planted name in the output folder and the victim share
    // one inode from here on.
    ASSERT_EQ(::link(QFile::encodeName(victim).constData(), QFile::encodeName(out.filePath(name)).constData()), 0);
    const ExtractionOutcome outcome = extractAll(fixtureFile("complete_jpeg.db"), out.path());
    ASSERT_FALSE(outcome.failure);
    EXPECT_EQ(readAll(victim), content);
    // The name has to lead to new content, or an untouched victim could also mean that the run
    // wrote nothing.
    EXPECT_NE(readAll(out.filePath(name)), content);
    EXPECT_TRUE(readAll(out.filePath("index.html")).startsWith("<!DOCTYPE"));
    // No fresh file is left behind.
    EXPECT_TRUE(QDir(out.path()).entryList(QStringList{"*.part"}, QDir::Files | QDir::Hidden).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Names, PlantedHardLink, ::testing::Values("index.html", "manifest.csv"));

// With 300 pictures a page, 600 rows give index1.html and index2.html beside index.html, so each
// of the three planted names is one the writer has to replace.
TEST(ReportWriter, PagedReportReplacesEveryPageByName)
{
    QTemporaryDir outside, out;
    const QString victim = outside.filePath("victim");
    writeAll(victim, "kept");
    for (const char *name : {"index.html", "index1.html", "index2.html"})
        ASSERT_EQ(::link(QFile::encodeName(victim).constData(), QFile::encodeName(out.filePath(name)).constData()), 0);
    UiTexts texts;
    ReportWriter writer(ReportTexts(texts, "ENU"), out.path(), "/evidence/Thumbs.db", false, 600);
    // start(), addRow() and finish() return a failure, empty when all went well, and are called in
    // this order.
    ASSERT_FALSE(writer.start());
    for (int row = 1; row <= 600; ++row)
        ASSERT_FALSE(writer.addRow(row, out.filePath(QStringLiteral("%1_thmb.jpg").arg(row)), QString(), "x"));
    ASSERT_FALSE(writer.finish());
    EXPECT_EQ(readAll(victim), "kept");
    // The closing tag is there only once finish() has completed the last page.
    EXPECT_TRUE(readAll(out.filePath("index2.html")).endsWith("</HTML>"));
}

// Unlike a hard link, which is replaced, a symbolic link at either name fails the whole run; the
// target keeps its content and the link itself stays.
TEST(ExtractRows, SymbolicLinksAtTheReportOrManifestAreRefused)
{
    for (const char *name : {"index.html", "manifest.csv"}) {
        QTemporaryDir outside, out;
        const QString target = outside.filePath("target");
        writeAll(target, "kept");
        ASSERT_TRUE(QFile::link(target, out.filePath(QLatin1String(name))));
        const ExtractionOutcome outcome = extractAll(fixtureFile("complete_jpeg.db"), out.path());
        EXPECT_TRUE(outcome.failure) << name;
        EXPECT_EQ(readAll(target), "kept") << name;
        EXPECT_TRUE(QFileInfo(out.filePath(QLatin1String(name))).isSymLink()) << name;
    }
}

TEST(ExtractRows, ASecondRunAddsItsLinesToTheManifest)
{
    QTemporaryDir out;
    const ExtractionOutcome first = extractAll(fixtureFile("complete_jpeg.db"), out.path());
    // Another document into the same folder: the lines of the first run have to stay although
    // their rows are unknown to this run.
    const ExtractionOutcome second = extractAll(fixtureFile("thumbcache/win7_mixed.db"), out.path());
    ASSERT_FALSE(first.failure);
    ASSERT_FALSE(second.failure);
    QList<QByteArray> lines = readAll(out.filePath("manifest.csv")).split('\n');
    // The manifest ends with a newline, so the split leaves one empty piece at the end; taking it
    // off also proves that the last line is complete.
    ASSERT_EQ(lines.takeLast(), QByteArray());
    EXPECT_EQ(lines.takeFirst(), kHeading);
    // The heading was taken off just above: a second one would mean that the later run appended a
    // whole manifest instead of its lines.
    EXPECT_EQ(lines.count(kHeading), 0);
    // Rows without a file get no line, so only those with one are counted.
    const auto written = [](const ExtractionOutcome &o) {
        return std::count_if(o.rows.begin(), o.rows.end(), [](const ExtractedRow &r) { return bool(r.file); });
    };
    ASSERT_EQ(lines.size(), written(first) + written(second));
    // Every file in the folder keeps its line and its hash.
    for (const QByteArray &line : lines) {
        // A plain split is enough, for only the outer fields are used: the file's name first and
        // its hash last.
        const QList<QByteArray> fields = line.split(',');
        const QByteArray content = readAll(out.filePath(QString::fromUtf8(fields.first())));
        EXPECT_FALSE(content.isEmpty()) << line.constData();
        EXPECT_EQ(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex(), fields.last()) << line.constData();
    }
    // Older lines stay in front and the second run's follow them.
    EXPECT_TRUE(lines.first().startsWith("picture001_thmb.jpg,"));
}

// Without the heading the file counts as the user's own: the run fails, says why and does not add
// a line.
TEST(ExtractRows, AFileThatIsNoManifestIsLeftAsItIs)
{
    QTemporaryDir out;
    writeAll(out.filePath("manifest.csv"), "my own notes\n");
    const ExtractionOutcome outcome = extractAll(fixtureFile("complete_jpeg.db"), out.path());
    ASSERT_TRUE(outcome.failure);
    EXPECT_TRUE(outcome.failure->detail.contains("not a manifest"));
    EXPECT_EQ(readAll(out.filePath("manifest.csv")), "my own notes\n");
}
