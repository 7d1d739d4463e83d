// Extracting the streams of a Thumbs.db on a network share (no Catalog, "256_<id>" streams):
// each row's picture is written as stored, and a row without a file is said to be left out.
#include "extract/batch_extraction.h"
#include "test_support.h"
#include "extract/single_item.h"

#include "core/le_fields.h"
#include "formats/ole/compound_file.h"
#include "model/viewer_state.h"
#include "viewer/cache_fixture_support.h"
#include "viewer/open_document.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace glintra;
using namespace glintra::testing;
using namespace glintra::testing;

namespace {

// The picture a stream holds, read here from the header's own fields (header length at 0, the
// picture's length at 8), not through the reader under test.
QByteArray payloadOf(const QString &document, const QString &stream)
{
    // Gives an empty array when the document or the stream cannot be opened or the stream is too
    // short, so a caller must also check that the written file is not empty, or two failures would
    // look equal.
    const auto opened = CompoundFile::open(document);
    if (!opened.file)
        return {};
    const auto s = opened.file->openStream(stream);
    const QByteArray bytes = s ? s->readAll() : QByteArray();
    // This also makes sure that both fields below are there, the second one ending at byte 12.
    if (bytes.size() < 24)
        return {};
    const quint32 headerLength = decodeLE(asBytes(bytes), 4);
    const quint32 pictureLength = decodeLE(asBytes(bytes).subspan(8), 4);
    // The header's length is where the picture starts: with lengths of 24 and 1000, bytes 24 to
    // 1023 are taken. mid() stops at the stream's end if the length says more.
    return bytes.mid(headerLength, pictureLength);
}

// Keeps the document's state beside the outcome, so that a test can compare the rows listed with
// the rows written.
struct Run {
    ViewerState state;
    ExtractionOutcome outcome;
};

std::unique_ptr<Run> extractAll(const QString &document, const QString &folder)
{
    auto run = std::make_unique<Run>();
    OpenDocument(run->state, document);
    // Rows exist only once the document is open, so they are checked after that.
    for (int i = 0; i < run->state.list.rowCount(); ++i)
        run->state.list.row(i).checked = true;
    ExtractionOptions options;
    options.destination = folder;
    options.languageCode = QStringLiteral("ENU");
    run->outcome = ExtractRows(run->state, options);
    return run;
}

// Every row has its file, named after its stream, typed by its bytes, the stream's picture
// byte for byte, with its manifest line.
void expectEveryPictureAsStored(const QString &document, int rows)
{
    QTemporaryDir out;
    const auto run = extractAll(document, out.path());
    ASSERT_FALSE(run->outcome.failure);
    EXPECT_EQ(run->state.list.rowCount(), rows);
    // The text after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(run->outcome.leftOut.empty()) << run->outcome.leftOut.front().reason.toStdString();
    ASSERT_EQ(int(run->outcome.rows.size()), rows);
    const QString manifest = QString::fromUtf8(readAll(out.filePath("manifest.csv")));
    // The heading and one line for each row, each ended by a newline: 4 rows make 5.
    EXPECT_EQ(manifest.count('\n'), rows + 1);
    for (const ExtractedRow &row : run->outcome.rows) {
        ASSERT_TRUE(row.file);
        const WrittenFile &f = *row.file;
        const QByteArray content = readAll(f.path);
        const QString name = QFileInfo(f.path).fileName();
        EXPECT_FALSE(content.isEmpty());
        EXPECT_EQ(content, payloadOf(document, f.stream)) << name.toStdString();
        EXPECT_TRUE(name.startsWith(f.stream + "_thmb.")) << name.toStdString();
        // Compared as two truths, so a PNG under another ending fails as well as another type
        // named .png.
        EXPECT_EQ(name.endsWith(".png"), content.startsWith("\x89PNG")) << name.toStdString();
        // The empty field between stream and size is the offset: a stream's picture has none in
        // the manifest.
        EXPECT_TRUE(manifest.contains(name + "," + document + "," + f.stream + ",,"
                                      + QString::number(content.size()) + ","
                                      + QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex()))
            << name.toStdString();
    }
}

} // namespace

TEST(ExtractShareStreams, EveryPictureIsWrittenAsStored)
{
    expectEveryPictureAsStored(fixtureFile("share_thumbs.db"), 4);
}

TEST(ExtractShareStreams, RowsWithoutAFileAreLeftOutWithTheirReason)
{
    QTemporaryDir out;
    const auto run = extractAll(fixtureFile("share_thumbs_damaged.db"), out.path());
    ASSERT_FALSE(run->outcome.failure);
    // Without this the loop over the reasons could pass by having nothing to look at.
    ASSERT_FALSE(run->outcome.leftOut.empty());
    int withoutFile = 0;
    for (const ExtractedRow &row : run->outcome.rows)
        withoutFile += row.file ? 0 : 1;
    // Rows kept without a file and rows dropped altogether are both reported as left out, so the
    // two counts add up to the list's size.
    EXPECT_EQ(int(run->outcome.leftOut.size()), withoutFile + int(run->outcome.droppedRows.size()));
    for (const LeftOutRow &left : run->outcome.leftOut)
        EXPECT_TRUE(left.reason.contains("stream")) << left.reason.toStdString();
}

// Writing a single row must give the same bytes as the batch does. Each file is read back before
// the next row is written into the same folder.
TEST(ExtractShareStreams, TheHighlightedRowIsWrittenForViewingAndExtracting)
{
    const QString document = fixtureFile("share_thumbs.db");
    ViewerState state;
    OpenDocument(state, document);
    ASSERT_EQ(state.list.rowCount(), 4);
    QTemporaryDir out;
    for (int row = 0; row < state.list.rowCount(); ++row) {
        const QString path = exportSingleRow(state, state, row, out.path());
        ASSERT_FALSE(path.isEmpty()) << row;
        EXPECT_EQ(readAll(path), payloadOf(document, state.list.row(row).record->streamName.toString())) << row;
    }
}

// Windows' own network-share Thumbs.db files, from the shared corpus when it is present.
TEST(ExtractShareStreams, RealFilesWriteOnePicturePerRow)
{
    const QDir dir(QStringLiteral(GLINTRA_REALDATA_DIR "/thumbsdb-vista"));
    // The corpus is optional: where it is absent the test is skipped, not failed.
    if (!dir.exists())
        GTEST_SKIP() << "no real files at " << dir.path().toStdString();
    const struct {
        const char *name;
        int rows;
    } files[] = {{"warmachines_LuaUI-Icons_Thumbs.db", 23},
                 {"warmachines_unittextures-tatex_Thumbs.db", 1},
                 {"waffle_images_Thumbs.db", 40},
                 {"waffle_gnome-32x32-status_Thumbs.db", 103},
                 {"waffle_js_Thumbs.db", 1}};
    for (const auto &f : files) {
        // Failures are reported from inside the helper, so the trace says which file they belong
        // to. A fatal check there leaves only the helper, and the next file is still tried.
        SCOPED_TRACE(f.name);
        expectEveryPictureAsStored(dir.filePath(QLatin1String(f.name)), f.rows);
    }
}
