// Carving files written by Windows, from the shared corpus when it is present: the JFIF images
// of a version 7 Thumbs.db (a whole JFIF file in each thumbnail stream) and of thumbnail caches.

#include "carve/carving_command.h"
#include "model/viewer_state.h"
#include "viewer/document_reader.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace glintra;

namespace {

struct RealCarve {
    const char *file;
    int rows;        // one per JFIF identifier: per thumbnail stream, per JPEG cache entry
    bool allDecode;  // a cache entry's bytes follow each other; a small stream's 64-byte
                     // sectors need not, so a carved range of a Thumbs.db may not decode
};

const RealCarve kRealCarves[] = {
    {"thumbsdb-xp/v7_libforensics_thumbs.db", 15, false},
    {"thumbsdb-xp/v7_arkamod_subSilver-images_Thumbs.db", 96, false},
    // Its Catalog names 21 streams; three more lie beside it.
    {"thumbsdb-xp/v7_oldcode_dbates-cd_images_orphans_Thumbs.db", 24, false},
    {"thumbcache/win7-hackzach/thumbcache_256.db", 5, true},
    {"thumbcache/win10-me5uts/thumbcache_2560.db", 7, true},
};

void PrintTo(const RealCarve &c, std::ostream *os)
{
    *os << c.file;
}

class CarvingRealFiles : public ::testing::TestWithParam<RealCarve> {};

} // namespace

TEST_P(CarvingRealFiles, FindsTheirImages)
{
    const QString path = QDir(QStringLiteral(GLINTRA_REALDATA_DIR)).filePath(QLatin1String(GetParam().file));
    if (!QFileInfo::exists(path))
        GTEST_SKIP() << "no real file at " << path.toStdString();
    ViewerState state;
    ASSERT_TRUE(CarveDocument(state, path));
    EXPECT_EQ(state.list.rowCount(), GetParam().rows);
    EXPECT_TRUE(state.errors.isEmpty());
    if (!GetParam().allDecode)
        return;
    forEachRowPicture(state, state, 0, state.list.rowCount() - 1,
                      [](int row, int code, const QImage &) { EXPECT_EQ(code, 0) << "row " << row + 1; });
}

INSTANTIATE_TEST_SUITE_P(Carve, CarvingRealFiles, ::testing::ValuesIn(kRealCarves));
