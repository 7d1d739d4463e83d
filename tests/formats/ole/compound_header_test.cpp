// The compound-file header table: the reader takes each field from the place the table gives,
// so a field spoilt at that place (and only there) makes a sound file a damaged one.

#include "formats/ole/compound_file.h"
#include "formats/ole/compound_header.h"
#include "test_support.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace glintra;
namespace fx = glintra::fixtures;

TEST(CompoundHeader, ReaderTakesItsFieldsFromTheTable)
{
    QTemporaryDir dir;
    const QString sound = dir.filePath("sound.db");
    ASSERT_TRUE(fx::writeCompoundFile(sound, {{QStringLiteral("1"), QByteArray(5000, 'x')}}));
    ASSERT_EQ(CompoundFile::open(sound).code, STG_OK);
    const QByteArray bytes = glintra::testing::readAll(sound);
    struct Case {
        CompoundHeaderField field;
        quint8 spoilt;
    } cases[] = {
        {CompoundHeaderField::ByteOrder, 0x00},       // no byte order mark
        {CompoundHeaderField::SectorShift, 0x20},     // sectors of 4 GiB
        {CompoundHeaderField::MiniSectorShift, 0x1F}, // mini sectors larger than sectors
        {CompoundHeaderField::FatSectorCount, 0xFF},  // more FAT sectors than the file
    };
    for (const Case &c : cases) {
        const CompoundHeaderFieldPlace &place = compoundHeaderField(c.field);
        SCOPED_TRACE(place.name);
        QByteArray damaged = bytes;
        damaged[int(place.at)] = char(c.spoilt);
        if (c.field == CompoundHeaderField::FatSectorCount)
            damaged[int(place.at) + 3] = char(0x7F);
        const QString path = dir.filePath(QString::fromLatin1(place.name));
        glintra::testing::writeAll(path, damaged);
        EXPECT_EQ(CompoundFile::open(path).code, STG_E_DOCFILECORRUPT);
    }
}

TEST(CompoundHeader, FieldsInTheOrderTheDetailsShow)
{
    // The mini-FAT and DIFAT pairs show their counts first; every other field in file order.
    std::vector<qint64> at;
    for (const CompoundHeaderFieldPlace &f : kCompoundHeaderFields)
        at.push_back(f.at);
    EXPECT_EQ(at, (std::vector<qint64>{0, 8, 24, 26, 28, 30, 32, 34, 44, 48, 52, 56, 64, 60, 72, 68}));
}
