// Thumbs.db files written by Windows, read from the shared corpus when it is present.
// Set GLINTRA_SHEET_DIR to also get a contact sheet of every decoded thumbnail to look at.

#include "viewer/detect_file.h"
#include "viewer/document_reader.h"
#include "formats/thumbsdb/catalog.h"
#include "viewer/open_document.h"
#include "formats/thumbsdb/thumbnail_stream.h"
#include "model/viewer_state.h"

#include <QDir>
#include <QPainter>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace glintra;

namespace {

QString realdata(const QString &sub)
{
    return QDir(QStringLiteral(GLINTRA_REALDATA_DIR)).filePath(sub);
}

// A macro rather than a function, because GTEST_SKIP returns from the function it stands in and
// has to leave the test body itself.
#define REQUIRE_REALDATA(sub)                                                   \
    if (!QDir(realdata(sub)).exists())                                          \
        GTEST_SKIP() << "no real files at " << realdata(sub).toStdString();

// The expected number of rows is entries plus unnamed: the file with 21 and 3 must list 24.
struct XpFile {
    const char *name;
    int entries;
    int unnamed = 0; // thumbnail streams beside the Catalog that none of its entries names
};

const XpFile kXpFiles[] = {
    {"v5_starshatter_IMAGES_Thumbs.db", 21},           {"v5_starshatter_DIGITS_Thumbs.db", 157},
    {"v5_starshatter_SOTW-8-25-2K2_Thumbs.db", 2},     {"v5_quranweb_images-3_THUMBS.DB", 201},
    {"v5_quranweb_images-114_THUMBS.DB", 6},           {"v5_oldcode_daves-world-graphics_Thumbs.db", 41},
    {"v6_bloodwarriors_smiles_Thumbs.db", 37},         {"v6_quranweb_images-4_THUMBS.DB", 136},
    {"v7_worldtime2003_res_Thumbs.db", 16},            {"v7_worldtime2003_root_Thumbs.db", 23},
    {"v7_libforensics_thumbs.db", 15},                 {"v7_arkamod_subSilver-images_Thumbs.db", 96},
    {"v7_ironsphere_ISTextures_Thumbs.db", 230},       {"v7_warmachines_diffbordo_hybrid256_Thumbs.db", 1, 2},
    {"v7_oldcode_dbates-cd_images_orphans_Thumbs.db", 21, 3}, {"v7_waffle_editarea-test-images_Thumbs.db", 1},
    {"v7-120x120_starshatter_root_Thumbs.db", 1},
};

// Averages the rows from y0 up to but not including y1, which must lie inside the image. An empty
// band gives 0, since the divisor is kept at 1 or more.
double meanGrey(const QImage &image, int y0, int y1)
{
    double sum = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < image.width(); ++x)
            sum += qGray(image.pixel(x, y));
    return sum / std::max(1, (y1 - y0) * image.width());
}

// +1 when the top third is clearly brighter than the bottom third, -1 for the reverse.
int brightSide(const QImage &image)
{
    const int h = image.height();
    // Pictures under 30 rows are left undecided, as their bands would be less than 10 rows high.
    if (h < 30)
        return 0;
    // Both bands have the same height and the middle is ignored: with 32 rows they are rows 0 to 9
    // and 22 to 31.
    const double top = meanGrey(image, 0, h / 3), bottom = meanGrey(image, h - h / 3, h);
    // A difference of 10 grey levels or less counts as undecided: 120 over 105 gives 1, 112 over
    // 105 gives 0.
    return top > bottom + 10 ? 1 : bottom > top + 10 ? -1 : 0;
}

// Only decoded pictures are stored, so once a row has failed, an index into pictures no longer
// matches the row number.
struct Decoded {
    int rows = 0;
    int decoded = 0;
    QStringList names;
    int brighterTop = 0, brighterBottom = 0;
    std::vector<QImage> pictures;
};

// Opens the file in a fresh state, notes the first column of every row, then decodes all rows and
// tallies which end of each picture is brighter. Failures to open are recorded with EXPECT, as
// gtest's ASSERT cannot be used in a function that returns a value; the caller's counts are still
// compared afterwards.
Decoded decodeAll(const QString &path)
{
    Decoded d;
    ViewerState state;
    EXPECT_EQ(OpenDocument(state, path), ThumbFileKind::CompoundDocument);
    EXPECT_TRUE(state.errors.isEmpty());
    d.rows = state.list.rowCount();
    for (const ThumbnailRow &row : state.list.rows())
        d.names << row.subItems.value(0);
    // The last row is inclusive, hence the - 1.
    forEachRowPicture(state, state, 0, d.rows - 1, [&](int, int code, const QImage &image) {
        // A row that fails is skipped without a message here; it shows up in the caller as decoded
        // falling short of rows.
        if (code != 0)
            return;
        ++d.decoded;
        const int side = brightSide(image);
        // The comparison adds 0 or 1, so an undecided picture raises neither counter.
        d.brighterTop += side > 0;
        d.brighterBottom += side < 0;
        d.pictures.push_back(image);
    });
    return d;
}

// Does nothing unless the environment variable names a folder, so ordinary runs leave no files
// behind.
void writeSheet(const QString &file, const std::vector<QImage> &pictures)
{
    const QString dir = qEnvironmentVariable("GLINTRA_SHEET_DIR");
    if (dir.isEmpty() || pictures.empty())
        return;
    const int perRow = 16, cell = 100;
    // The row count is rounded up: 17 pictures give (17 + 15) / 16 = 2 rows and a sheet 200 pixels
    // high.
    QImage sheet(perRow * cell, int((pictures.size() + perRow - 1) / perRow) * cell, QImage::Format_RGB32);
    sheet.fill(QColor(200, 0, 200));
    QPainter painter(&sheet);
    // Pictures are drawn unscaled, so one larger than its 100-pixel cell runs into the next cells
    // and is partly covered by later pictures.
    for (size_t i = 0; i < pictures.size(); ++i)
        painter.drawImage(int(i % perRow) * cell, int(i / perRow) * cell, pictures[i]);
    // Painting has to be finished before the sheet is saved.
    painter.end();
    QDir().mkpath(dir);
    sheet.save(QDir(dir).filePath(file + QStringLiteral(".png")));
}

} // namespace

TEST(RealThumbsDb, EveryCatalogEntryIsListedAndDecoded)
{
    REQUIRE_REALDATA("thumbsdb-xp");
    for (const XpFile &f : kXpFiles) {
        const QString path = realdata(QStringLiteral("thumbsdb-xp/") + f.name);
        const Decoded d = decodeAll(path);
        // Rows and decoded pictures are compared separately, which tells a stream missing from the
        // list from one that is listed but cannot be decoded.
        EXPECT_EQ(d.rows, f.entries + f.unnamed) << f.name;
        EXPECT_EQ(d.decoded, f.entries + f.unnamed) << f.name;
        // The streams no entry names follow the catalog's rows, named in angle brackets.
        EXPECT_EQ(d.names.filter(QRegularExpression("^<stream [0-9a-f_]+>$")).size(), f.unnamed) << f.name;
        writeSheet(QString::fromLatin1(f.name), d.pictures);
    }
}

TEST(RealThumbsDb, FourPlanePicturesComeOutTheRightWayUp)
{
    REQUIRE_REALDATA("thumbsdb-xp");
    // Folder icons with their bright tab on top, and landscape photographs under a bright sky.
    const Decoded digits = decodeAll(realdata("thumbsdb-xp/v5_starshatter_DIGITS_Thumbs.db"));
    // The file has 157 entries. Pictures decoded upside down would swap the two counters and fail
    // both limits.
    EXPECT_GT(digits.brighterTop, 100);
    EXPECT_LT(digits.brighterBottom, 5);
    const Decoded photos = decodeAll(realdata("thumbsdb-xp/v5_oldcode_daves-world-graphics_Thumbs.db"));
    // Photographs vary more than icons, so only a ratio is asked for: with 5 brighter at the
    // bottom, at least 11 must be brighter at the top.
    EXPECT_GT(photos.brighterTop, 2 * photos.brighterBottom);
}

// Thumbs.db files of network shares: no Catalog, one row per "256_<id>" stream, named so.
TEST(RealThumbsDb, NetworkShareFilesListEveryStream)
{
    REQUIRE_REALDATA("thumbsdb-vista");
    const std::pair<const char *, int> files[] = {
        {"warmachines_LuaUI-Icons_Thumbs.db", 23}, {"warmachines_unittextures-tatex_Thumbs.db", 1}, {"waffle_images_Thumbs.db", 40},
        {"waffle_gnome-32x32-status_Thumbs.db", 103}, {"waffle_js_Thumbs.db", 1},
    };
    for (const auto &[name, streams] : files) {
        const Decoded d = decodeAll(realdata(QStringLiteral("thumbsdb-vista/") + QLatin1String(name)));
        EXPECT_EQ(d.rows, streams) << name;
        EXPECT_EQ(d.decoded, streams) << name;
        // Together with the row count above, this means that every row's name fits the pattern of
        // 1 to 16 lowercase hex digits.
        EXPECT_EQ(d.names.filter(QRegularExpression("^256_[0-9a-f]{1,16}$")).size(), streams) << name;
        writeSheet(QString::fromLatin1(name), d.pictures);
    }
}

// A compound file without a Catalog still opens as its kind. The list stays empty with no message
// and no logged error, and the reason is given in the empty-list text instead.
TEST(RealThumbsDb, OtherCompoundFilesOpenEmpty)
{
    REQUIRE_REALDATA("other-ole");
    for (const QString &sub : {QStringLiteral("other-ole")}) {
        const QDir dir(realdata(sub));
        for (const QString &name : dir.entryList(QDir::Files)) {
            ViewerState state;
            EXPECT_EQ(OpenDocument(state, dir.filePath(name)), ThumbFileKind::CompoundDocument) << name.toStdString();
            EXPECT_TRUE(state.list.isEmpty()) << name.toStdString();
            EXPECT_EQ(state.host->messageCount, 0) << name.toStdString();
            EXPECT_TRUE(state.errors.isEmpty()) << name.toStdString();
            EXPECT_EQ(state.emptyList.text, "no Catalog stream") << name.toStdString();
            EXPECT_TRUE(state.emptyList.unreadable) << name.toStdString();
            // Must be an ASSERT, because back() on an empty list of roots is undefined.
            ASSERT_FALSE(state.fileDetails.isEmpty());
            EXPECT_EQ(state.fileDetails.roots().back().text, "File Info");
        }
    }
}
