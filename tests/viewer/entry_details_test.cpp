// The raw values of the details trees name their field and where it lies, and read back from
// that place they are the bytes the node shows; an entry whose image cannot be read still
// shows its header.

#include "viewer/entry_details.h"
#include "core/byte_source.h"
#include "core/failure.h"
#include "core/filetime.h"
#include "model/viewer_state.h"
#include "fixtures/cache_writer.h"
#include "viewer/cache_fixture_support.h"
#include "viewer/document_reader.h"
#include "viewer/index_selection.h"
#include "viewer/open_document.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>

using namespace glintra;
using namespace glintra::testing;
namespace fx = glintra::fixtures;

namespace {

QString realdata(const QString &sub)
{
    return QDir(QStringLiteral(GLINTRA_REALDATA_DIR)).filePath(sub);
}

// The bytes a node's text shows: a 16- or 32-bit value ("24 (0x00000018)", "-1 (0x...)") as
// the little-endian bytes of its field, a byte run ("0x0A0B...") or a text followed by one in
// brackets as those bytes; nothing for a text that shows no raw bytes.
std::optional<QByteArray> shownBytes(const DetailsNode &node)
{
    static const QRegularExpression value(QStringLiteral("^(-1|\\d+) \\(0x([0-9A-F]+)\\)$"));
    static const QRegularExpression run(QStringLiteral("(?:^|\\()0x([0-9A-F]*)\\)?$"));
    if (const auto m = value.match(node.text); m.hasMatch()) {
        const quint64 v = m.captured(2).toULongLong(nullptr, 16);
        QByteArray out;
        for (qint64 i = 0; i < node.field.length; ++i)
            out += char((v >> (8 * i)) & 0xFF);
        return out;
    }
    if (const auto m = run.match(node.text); m.hasMatch())
        return QByteArray::fromHex(m.captured(1).toLatin1());
    return std::nullopt;
}

QByteArray readPlace(const QString &path, qint64 offset, qint64 length)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(offset))
        return {};
    return file.read(length);
}

bool isRawRoot(const QString &text)
{
    return text == QLatin1String("File Header") || text == QLatin1String("Thumbnail Header")
        || text == QLatin1String("Size Info") || text.startsWith(QLatin1String("Entry Header"));
}

// Every child of a raw root is placed; every placed value that shows bytes is read back from
// its file. Returns the number of values read back.
int checkPlaces(const DetailsTree &tree, const QString &document, const QString &what)
{
    int checked = 0;
    const std::function<void(const DetailsNode &, bool)> visit = [&](const DetailsNode &node, bool mustBePlaced) {
        const FieldPlace &f = node.field;
        if (mustBePlaced) {
            EXPECT_TRUE(f.isKnown()) << what.toStdString() << ": " << node.text.toStdString();
        }
        const auto shown = shownBytes(node);
        if (f.isKnown() && shown && f.offset >= 0) {
            EXPECT_EQ(readPlace(f.file.isEmpty() ? document : f.file, f.offset, f.length).toHex(), shown->toHex())
                << what.toStdString() << ": " << f.description().toStdString() << " shows " << node.text.toStdString();
            ++checked;
        }
        for (const DetailsNode &child : node.children)
            visit(child, mustBePlaced || isRawRoot(node.text));
    };
    for (const DetailsNode &root : tree.roots())
        visit(root, false);
    return checked;
}

const DetailsNode *childNamed(const DetailsNode &root, const QString &fieldName)
{
    for (const DetailsNode &child : root.children)
        if (child.field.name == fieldName)
            return &child;
    return nullptr;
}


// Writes the named fixtures of the generator into dir; the path of the first.
QString writeFixtures(const QTemporaryDir &dir, const QStringList &names)
{
    for (const fx::NamedFixture &f : fx::allFixtures()) {
        if (!names.contains(f.fileName))
            continue;
        const QString path = dir.filePath(f.fileName);
        QDir().mkpath(QFileInfo(path).path());
        EXPECT_TRUE(f.write(path)) << f.fileName.toStdString();
    }
    return dir.filePath(names.value(0));
}

struct Traced {
    int fileValues = 0;  // read back from the file-details tree
    int rowValues = 0;   // from the thumbnail-details trees of every row
    int rows = 0;
};

// Opens the document and shows every row; every placed value is read back.
Traced traceDocument(const QString &path)
{
    Traced t;
    ViewerState state;
    OpenDocument(state, path);
    t.fileValues = checkPlaces(state.fileDetails, path, path + " file details");
    t.rows = state.list.rowCount();
    for (int row = 0; row < t.rows; ++row) {
        showListRow(state, row, QSize(400, 400));
        t.rowValues += checkPlaces(state.thumbDetails, path, path + QStringLiteral(" row %1").arg(row + 1));
    }
    return t;
}

} // namespace

TEST(FieldPlaces, EveryRawValueReadsBackFromItsPlace)
{
    struct Case {
        const char *file;
        int fileValues;    // File Header values (and none in Size Info, whose counts are no raw bytes)
        int valuesPerRow;  // at least, per row
    } cases[] = {
        // Compound-file header; thumbnail headers in regular streams (raw bitmaps) and mini streams.
        {"raw_bitmap_24bit.db", 16, 6},
        {"complete_jpeg.db", 16, 3},
        {"tableless_100006.db", 16, 3},
        // Cache file headers; the Vista rows show their entry header.
        {"thumbcache/vista_mixed.db", 6, 13},
        {"thumbcache/win8_mixed.db", 6, 0},
        // Index file headers; rows show the index entry, then the cache entry in its own file.
        {"thumbcache/vista_set/thumbcache_idx.db", 6, 8 + 13},
        {"thumbcache/win7_set/thumbcache_idx.db", 6, 7 + 12},
        {"thumbcache/win8_set/thumbcache_idx.db", 6, 12 + 12},
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        const QString name = QLatin1String(c.file);
        const QString folder = QFileInfo(name).path();
        QStringList names{name};
        if (name.endsWith(QLatin1String("_idx.db")))
            for (const fx::NamedFixture &f : fx::allFixtures())
                if (f.fileName.startsWith(folder + QLatin1Char('/')))
                    names << f.fileName;
        const Traced t = traceDocument(writeFixtures(dir, names));
        EXPECT_EQ(t.fileValues, c.fileValues) << c.file;
        EXPECT_GT(t.rows, 0) << c.file;
        EXPECT_GE(t.rowValues, t.rows * c.valuesPerRow) << c.file;
    }
}

TEST(FieldPlaces, FieldsAreNamedByTheirLayout)
{
    QTemporaryDir dir;
    const QString cache = writeFixtures(dir, {"thumbcache/win8_mixed.db"});
    ViewerState state;
    OpenDocument(state, cache);
    const TAList &record = *state.list.row(0).record;
    ByteSource file;
    ASSERT_TRUE(file.open(cache));
    const QByteArray header = file.readAt(record.headerOffset, 88);
    const QByteArray name = file.readAt(record.headerOffset + 56, 32);
    ShowCacheEntryHeader(state, state.texts, asBytes(header), asBytes(name), QString(), cacheLayout(CacheGeneration::Win8),
                         record.headerOffset);
    const DetailsNode &root = state.thumbDetails.roots().front();
    QStringList names;
    for (const DetailsNode &child : root.children)
        names << child.field.name;
    EXPECT_EQ(names, (QStringList{"signature", "entry size", "entry hash", "name length", "padding length", "data size", "width",
                                  "height", "unknown", "data checksum", "header checksum", "name"}));
    // The picture's size, as the generator wrote it, and the data size the row lists.
    EXPECT_EQ(childNamed(root, "width")->text, "96 (0x00000060)");
    EXPECT_EQ(childNamed(root, "height")->text, "72 (0x00000048)");
    EXPECT_EQ(childNamed(root, "data size")->text.section(' ', 0, 0), QString::number(record.dataSize));
    EXPECT_EQ(root.field.offset, record.headerOffset);
    EXPECT_EQ(childNamed(root, "name")->field.offset, record.headerOffset + 56);
}

// More Details reads the index beside a Vista cache: its lines point into that index, and the
// 96 offset found there is where the row's entry lies in the cache.
TEST(FieldPlaces, MoreDetailsPointIntoTheIndex)
{
    QStringList names;
    for (const fx::NamedFixture &f : fx::allFixtures())
        if (f.fileName.startsWith(QLatin1String("thumbcache/vista_set/")))
            names << f.fileName;
    QTemporaryDir dir;
    writeFixtures(dir, names);
    ViewerState state;
    OpenDocument(state, dir.filePath("thumbcache/vista_set/thumbcache_96.db"));
    lookUpMoreDetails(state, state, 0);
    const DetailsNode *more = state.thumbDetails.findRoot("More Details");
    ASSERT_TRUE(more);
    const QString index = dir.filePath("thumbcache/vista_set/thumbcache_idx.db");
    const DetailsNode *modified = childNamed(*more, "time stamp");
    ASSERT_TRUE(modified);
    EXPECT_EQ(modified->field.file, index);
    const QByteArray time = readPlace(index, modified->field.offset, 8);
    EXPECT_EQ(modified->text, "Modified: " + fileTimeText(decodeLE64(asBytes(time), 8)));
    const DetailsNode *in96 = childNamed(*more, "96 cache offset");
    ASSERT_TRUE(in96);
    EXPECT_EQ(in96->text, "Contained in thumbcache_96.db");
    EXPECT_EQ(qint64(decodeLE(asBytes(readPlace(index, in96->field.offset, 4)), 4)), state.list.row(0).record->headerOffset);
}

// Windows files: the compound-file header and the thumbnail headers, placed in the file through
// the stream's sectors (mini streams among them, and a file whose last sector is cut short);
// cache and index headers of a Windows 7 set and a Windows 10 cache.
TEST(FieldPlaces, RealFilesReadBackFromTheirPlaces)
{
    if (!QDir(realdata("thumbcache")).exists())
        GTEST_SKIP() << "no real files at " << realdata("").toStdString();
    struct Case {
        const char *file;
        int fileValues;
        int valuesPerRow;  // at least
    } cases[] = {
        {"thumbsdb-xp/v5_starshatter_SOTW-8-25-2K2_Thumbs.db", 16, 3},
        {"thumbsdb-xp/v5_quranweb_images-3_THUMBS.DB", 16, 3},
        {"thumbsdb-xp/v7_libforensics_thumbs.db", 16, 3},
        {"thumbcache/win7-hackzach/thumbcache_idx.db", 6, 7},
        {"thumbcache/win7-hackzach/thumbcache_96.db", 6, 0},
        {"thumbcache/win7-danyquenneville/thumbcache_idx.db", 6, 7},
        {"thumbcache/win10-me5uts/thumbcache_32.db", 6, 0},
    };
    for (const Case &c : cases) {
        const QString path = realdata(QLatin1String(c.file));
        const Traced t = traceDocument(path);
        EXPECT_EQ(t.fileValues, c.fileValues) << c.file;
        EXPECT_GE(t.rowValues, t.rows * c.valuesPerRow) << c.file;
    }
}

// An entry whose image cannot be read (data size 0; data cut off by the end of the file) still
// shows its header and its name.
TEST(EntryDetails, AnEntryWithoutAPictureStillShowsItsHeader)
{
    struct Case {
        const char *file;
        int row;
        int size;
        const char *cacheFile;
        bool dataSizeZero;
        QList<int> codes;
    } cases[] = {
        {"win7_set_fallback/thumbcache_idx.db", 4, 4, "thumbcache_sr.db", true, {}},
        {"win7_set_cut/thumbcache_idx.db", 5, 2, "thumbcache_256.db", false, {code::EntryShortImage}},
    };
    for (const Case &c : cases) {
        ViewerState state;
        OpenDocument(state, cacheFixture(QLatin1String(c.file)));
        const IndexLayout *layout = documentReader(state).indexLayout();
        ASSERT_TRUE(layout) << c.file;
        showListRow(state, c.row, QSize(400, 400));
        state.errors.clear();
        showIndexRowSize(state, c.row, *layout, c.size, QSize(400, 400));
        // No data: the "no image data" card; an image cut short: no picture.
        EXPECT_EQ(state.preview.isNull(), !c.dataSizeZero) << c.file;
        EXPECT_EQ(rootTexts(state.thumbDetails), (QStringList{"Entry Header (thumbcache_idx.db)",
                                                          QStringLiteral("Entry Header (%1)").arg(QLatin1String(c.cacheFile)),
                                                          "Checksums", "Thumbnail Info"}))
            << c.file;
        // An entry without data has the data checksum of nothing; one cut short cannot match.
        const DetailsNode *sums = state.thumbDetails.findRoot("Checksums");
        ASSERT_TRUE(sums && sums->children.size() == 2) << c.file;
        EXPECT_TRUE(sums->children[0].text.endsWith(": OK")) << c.file;
        EXPECT_EQ(sums->children[1].text.endsWith(": OK"), c.dataSizeZero) << c.file;
        const DetailsNode *header = state.thumbDetails.findRoot(QStringLiteral("Entry Header (%1)").arg(QLatin1String(c.cacheFile)));
        ASSERT_TRUE(header) << c.file;
        const DetailsNode *dataSize = childNamed(*header, "data size"), *name = childNamed(*header, "name");
        ASSERT_TRUE(dataSize && name) << c.file;
        EXPECT_EQ(dataSize->text == "0 (0x00000000)", c.dataSizeZero) << c.file;
        const QString expectedName = fx::hashName(fx::fixtureHash(c.row));
        EXPECT_TRUE(name->text.startsWith(expectedName)) << c.file;
        EXPECT_EQ(state.lastEntryName, expectedName) << c.file;
        EXPECT_EQ(state.errors.codes(), c.codes) << c.file;
    }

    // The cut entry is the row's only size: the row shows no picture, but the header and the name.
    ViewerState state;
    OpenDocument(state, cacheFixture("win7_set_cut/thumbcache_idx.db"));
    const IndexRowView view = showListRow(state, 5, QSize(400, 400));
    EXPECT_EQ(view.shownSize, -1);
    EXPECT_EQ(rootTexts(state.thumbDetails),
              (QStringList{"Entry Header (thumbcache_idx.db)", "Entry Header (thumbcache_256.db)", "Checksums", "Thumbnail Info"}));
    EXPECT_EQ(state.list.row(5).record->entryName, fx::hashName(fx::fixtureHash(5)));
}
