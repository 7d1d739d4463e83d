/*
 * Builds small thumbnail databases on disk with chosen defects and checks how the document
 * functions open, list, draw and extract them. A test fills a fixture description, saves it
 * through writeDb into a temporary directory, opens it into a ViewerState and then inspects the
 * rows, messages, progress or detail tree left in that state. The opened catalog lives in the same
 * state, so reading, drawing and extracting come after a successful open. The last two tests share
 * a fixture that opens one partly damaged database and closes it afterwards.
 */
#include "model/viewer_state.h"
#include "test_support.h"
#include "viewer/thumbsdb_document.h"

#include <QFile>
#include <QImageReader>

#include <gtest/gtest.h>

using namespace glintra;
using namespace glintra::testing;
namespace fx = glintra::fixtures;

TEST(ThumbsDbDocument, ReadsEveryGenerationIntoRows)
{
    QTemporaryDir dir;
    struct Case {
        quint16 word, version;
        const char *dimension;
        // Expected stream name for entry 2, which depends on the version: the version 1 case pads
        // it to "02", while the other three use plain "2".
        const char *secondStream;
    } cases[] = {{8, 1, "124 x 124", "02"}, {8, 2, "120 x 120", "2"}, {0x10, 5, "96 x 96", "2"}, {0x10, 7, "96 x 96", "2"}};
    for (const Case &c : cases) {
        const fx::ThumbsDb db = fx::standardThumbsDb(c.word, c.version, 5);
        // The version is unique within the table, so the cases write v1.db, v2.db, v5.db and v7.db
        // and never overwrite one another in the shared directory.
        const QString path = writeDb(dir, QStringLiteral("v%1.db").arg(c.version), db);
        ViewerState state;
        ASSERT_TRUE(OpenCatalogStorage(state, state, path));
        ShowCatalogInfo(state, state.texts);
        // Checked before any entry is read, so the count of 5 and the dimension have to be
        // available from opening alone. The order of the three lines matters too.
        EXPECT_EQ(state.fileDetailsLines,
                  (QStringList{QStringLiteral("Version: %1").arg(c.version), "Thumbnails: 5", QStringLiteral("Image dimension: ") + c.dimension}));
        EXPECT_EQ(ReadCatalogEntries(state, state), 5);
        // Closing comes before the row checks, which proves that the rows outlive the storage they
        // were read from.
        CloseCatalogStorage(state);
        // Fatal on purpose: the checks below index rows 1, 3 and 4 directly.
        ASSERT_EQ(state.list.rowCount(), 5);
        const ThumbnailRow &second = state.list.row(1);
        EXPECT_EQ(second.caption, "2");
        EXPECT_EQ(second.subItems.value(0), db.entries[1].name);
        EXPECT_EQ(second.subItems.size(), 4);
        EXPECT_EQ(second.record->streamName, c.secondStream);
        EXPECT_EQ(second.record->inStorage, 1);
        EXPECT_EQ(second.record->timeKey, QString::number(db.entries[1].filetime));
        // The last entry has FILETIME 0, the one before it a date after 2038.
        EXPECT_EQ(state.list.row(4).subItems.value(1), "");
        // The key keeps the raw number even where the displayed date is blank.
        EXPECT_EQ(state.list.row(4).record->timeKey, "0");
        EXPECT_TRUE(state.list.row(3).subItems.value(1).contains(QLatin1String("2040")));
    }
}

namespace {
// Stands in for the state's progress object and counts the change notifications that arrive while
// it is active and at its minimum, which is how a started run looks.
struct CountingProgress : Progress {
    using Progress::Progress;
    int begins = 0;
    void changed() override { begins += active() && position() == minimum() ? 1 : 0; }
};
} // namespace

TEST(ThumbsDbDocument, EmptyCatalogShowsNoProgress)
{
    QTemporaryDir dir;
    const QString path = writeDb(dir, "empty.db", fx::standardThumbsDb(0x10, 7, 0));
    ViewerState state;
    auto *counting = new CountingProgress(state.texts);
    // The state takes ownership here; the raw pointer stays usable for the later check only while
    // the state keeps this object.
    state.progress.reset(counting);
    ASSERT_TRUE(OpenCatalogStorage(state, state, path));
    EXPECT_EQ(ReadCatalogEntries(state, state), 0);
    EXPECT_EQ(counting->begins, 0);
    EXPECT_TRUE(state.list.isEmpty());
}

TEST(ThumbsDbDocument, DamagedCatalogsKeepTheRowsBeforeTheDamage)
{
    QTemporaryDir dir;
    struct Case {
        const char *what;
        // Edits the fixture description before it is written, so the damage ends up in the file
        // itself.
        std::function<void(fx::ThumbsDb &)> damage;
        // Rows expected to survive. Indexes are zero-based while the texts count from one: damage
        // to entries[2] hits entry 3 and leaves 2 rows, and damage to entries[4] leaves 4. A
        // stated count limits the rows as well: 2 gives 2 although 5 are present, 10 still gives
        // 5, and 0xFFFFFFFF, which is -1 as a signed 32-bit value, gives 0.
        int rows;
    } cases[] = {
        {"cut in the middle of entry 3", [](fx::ThumbsDb &db) { db.truncateCatalogAt = fx::catalogEntryOffset(db, 2) + 10; }, 2},
        {"entry 3 length 12", [](fx::ThumbsDb &db) { db.entries[2].recordLengthOverride = 12; }, 2},
        {"entry 3 length 600", [](fx::ThumbsDb &db) { db.entries[2].recordLengthOverride = 600; }, 2},
        {"last name field past the end", [](fx::ThumbsDb &db) { db.entries[4].recordLengthOverride = 500; }, 4},
        {"states 10, holds 5", [](fx::ThumbsDb &db) { db.statedCount = 10; }, 5},
        {"states 2, holds 5", [](fx::ThumbsDb &db) { db.statedCount = 2; }, 2},
        {"states -1", [](fx::ThumbsDb &db) { db.statedCount = 0xFFFFFFFFu; }, 0},
        {"garbage after the last entry", [](fx::ThumbsDb &db) { db.appendToCatalog = QByteArray(40, '\x7f'); }, 5},
    };
    int n = 0;
    for (const Case &c : cases) {
        fx::ThumbsDb db = fx::standardThumbsDb(0x10, 7, 5);
        c.damage(db);
        const QString path = writeDb(dir, QStringLiteral("d%1.db").arg(n++), db);
        ViewerState state;
        ASSERT_TRUE(OpenCatalogStorage(state, state, path)) << c.what;
        EXPECT_EQ(ReadCatalogEntries(state, state), c.rows) << c.what;
        EXPECT_EQ(state.list.rowCount(), c.rows) << c.what;
        // Stopping early at damage must still end the progress display.
        EXPECT_FALSE(state.progress->active()) << c.what;
    }
}

TEST(ThumbsDbDocument, StorageFailuresGiveTheirMessages)
{
    QTemporaryDir dir;
    struct Case {
        const char *what;
        QByteArray content; // empty: no file at all
        QString message;
    } cases[] = {
        {"missing file", {}, "The specified file does not exist"},
        {"not a compound file", QByteArray(1024, 'x'), "The file exists but is not a storage object"},
    };
    for (const Case &c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.what));
        // Only the second case creates a file; its QFile goes out of scope with this block, which
        // closes it before the open is tried.
        if (!c.content.isEmpty()) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.content);
        }
        ViewerState state;
        EXPECT_FALSE(OpenCatalogStorage(state, state, path));
        EXPECT_EQ(state.host->lastMessage, c.message) << c.what;
        EXPECT_EQ(state.host->lastIcon, MessageIcon::Error);
        EXPECT_FALSE(state.catalog);
    }
}

TEST(ThumbsDbDocument, UnknownStorageFailureFailsTheOpenWithAMessage)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("corrupt.db");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray::fromHex("d0cf11e0a1b11ae1") + QByteArray(600, '\xff'));
    // Closed explicitly because the object lives on to the end of the test, and buffered bytes
    // must reach the disk before the file is opened as storage.
    f.close();
    ViewerState state;
    EXPECT_FALSE(OpenCatalogStorage(state, state, path));
    // Just one message is required, and its wording is left open, unlike the two failures with
    // fixed texts.
    EXPECT_EQ(state.host->messageCount, 1);
    EXPECT_FALSE(state.host->lastMessage.isEmpty());
}

TEST(ThumbsDbDocument, MissingCatalogFailsWithoutAMessage)
{
    QTemporaryDir dir;
    fx::ThumbsDb db = fx::standardThumbsDb(0x10, 7, 3);
    db.writeCatalog = false;
    const QString path = writeDb(dir, "nocat.db", db);
    ViewerState state;
    EXPECT_FALSE(OpenCatalogStorage(state, state, path));
    // The storage itself is readable here and only the catalog is absent; that case is reported
    // through the return value alone.
    EXPECT_EQ(state.host->messageCount, 0);
}

class ThumbsDbStreams : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = fx::standardThumbsDb(0x10, 7, 4);
        // Together with the next line this sets the roles the tests rely on: entries "1" and "4"
        // stay intact, "2" has a stream cut to 12 bytes, and "3" is listed but has no stream. Both
        // edits must precede writeDb.
        db.entries[1].stream.truncate(12);
        db.entries[2].writeStream = false;
        path = writeDb(dir, "streams.db", db);
        ASSERT_TRUE(OpenCatalogStorage(state, state, path));
    }
    void TearDown() override { CloseCatalogStorage(state); }

    QTemporaryDir dir;
    fx::ThumbsDb db;
    QString path;
    // Declared last, so it is destroyed before the temporary directory that holds its file.
    ViewerState state;
};

TEST_F(ThumbsDbStreams, ShowThumbnailDrawsOnlyWhatItFinds)
{
    QImage image;
    // No rows have been read at this point; the name is looked up with only the storage open.
    ShowThumbnail(state, state, image, QStringLiteral("1"));
    EXPECT_EQ(image.size(), QSize(96, 96));
    EXPECT_EQ(state.thumbDetails.roots().size(), 1u);

    QImage twelve;
    ShowThumbnail(state, state, twelve, QStringLiteral("2"));
    // A stream too short to hold a picture leaves the image null, yet the tree still has one root
    // when it is counted after the next call.
    EXPECT_TRUE(twelve.isNull());

    // A name no entry produces leaves the tree as it was.
    QImage none;
    ShowThumbnail(state, state, none, QStringLiteral("99"));
    EXPECT_TRUE(none.isNull());
    EXPECT_EQ(state.thumbDetails.roots().size(), 1u);

    // A catalog entry whose stream is missing clears the tree.
    ShowThumbnail(state, state, none, QStringLiteral("3"));
    EXPECT_TRUE(none.isNull());
    EXPECT_TRUE(state.thumbDetails.isEmpty());
}

TEST_F(ThumbsDbStreams, ExtractWritesAJpegAndNothingThroughALink)
{
    const QString out = dir.filePath("one.jpg");
    ASSERT_TRUE(ExtractThumbStream(state, state, out, QStringLiteral("1")));
    // Reads the file back from disk, so format and size describe what was really written.
    QImageReader reader(out);
    EXPECT_EQ(reader.format(), "jpeg");
    EXPECT_EQ(reader.size(), QSize(96, 96));
    EXPECT_FALSE(ExtractThumbStream(state, state, dir.filePath("two.jpg"), QStringLiteral("2")));
    EXPECT_FALSE(ExtractThumbStream(state, state, dir.filePath("three.jpg"), QStringLiteral("3")));
    // A failed extraction must not leave an empty or partial file behind.
    EXPECT_FALSE(QFile::exists(dir.filePath("two.jpg")));

    const QString victim = dir.filePath("victim.txt");
    {
        // The inner scope closes the file, so its text is on disk before the link is made and
        // used.
        QFile f(victim);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    const QString link = dir.filePath("link.jpg");
    ASSERT_TRUE(QFile::link(victim, link));
    // Decoding succeeded, so the result is true; the link's target stays untouched.
    EXPECT_TRUE(ExtractThumbStream(state, state, link, QStringLiteral("4")));
    QFile f(victim);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "keep me");
}
