/*
 * Puts generated INFO2 bytes on disk, walks them with forEachInfo2Record and checks the records
 * and the count it returns; deletedFileName is checked on records built in memory. The count
 * separates two kinds of nothing: 0 means the record length is usable but no whole record fits,
 * nullopt that the header gives no usable length. The last test applies the same arithmetic to
 * real files.
 */
#include "formats/recyclebin/info2.h"

#include "core/byte_source.h"
#include "fixtures/search_tree.h"
#include "fixtures/thumbsdb_writer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace glintra {
namespace {

namespace fx = fixtures;

// The vector is empty both for a count of 0 and for no count, so a test that must tell them apart
// passes count to get the reader's own result.
std::vector<Info2Record> readAll(const QByteArray &bytes, std::optional<qint64> *count = nullptr)
{
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("INFO2")));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
    // Closing flushes QFile's buffer; without it the reader could find a shorter file.
    f.close();
    ByteSource file(f.fileName());
    std::vector<Info2Record> records;
    auto n = forEachInfo2Record(file, [&](const Info2Record &r) {
        records.push_back(r);
        return true;
    });
    if (count)
        *count = n;
    return records;
}

TEST(Info2, ReadsEveryWholeRecordOfEitherLength)
{
    for (quint32 length : {280u, 800u}) {
        QByteArray bytes = fx::info2Bytes({{"C:\\Photos\\Thumbs.db", 5, 2, 0x01CA000000000000ull, 2048},
                                           {"", 6, 3, 0, 0}},
                                          length);
        std::vector<Info2Record> records = readAll(bytes);
        ASSERT_EQ(records.size(), 2u) << length;
        EXPECT_EQ(records[0].formerPath, QStringLiteral("C:\\Photos\\Thumbs.db"));
        EXPECT_EQ(records[0].index, 5u);
        EXPECT_EQ(records[0].drive, 2u);
        EXPECT_EQ(records[0].deletionTime, 0x01CA000000000000ull);
        EXPECT_EQ(records[0].offset, 20);
        EXPECT_TRUE(records[1].formerPath.isEmpty());
        // The first record follows the 20-byte header, so the second starts at 300 or at 820.
        EXPECT_EQ(records[1].offset, 20 + qint64(length));
    }
}

TEST(Info2, DamagedHeadersAndTailsAreBounded)
{
    QByteArray whole = fx::info2Bytes({{"C:\\a\\Thumbs.db", 1}, {"C:\\b\\Thumbs.db", 2}});
    struct Case {
        const char *what;
        QByteArray bytes;
        std::optional<qint64> count;
    };
    QByteArray huge = whole;
    // Bytes 12 to 15 hold the record length, little-endian. At 0xFFFFFFFF no whole record fits, so
    // the count is 0; a length of 4 cannot hold a record's fields, so there is no count.
    fx::putLE32(huge, 12, 0xFFFFFFFFu);
    QByteArray tiny = whole;
    fx::putLE32(tiny, 12, 4);
    const Case cases[] = {
        {"truncated last record", whole.left(whole.size() - 1), 1},
        {"header only", whole.left(20), 0},
        {"short header", whole.left(15), std::nullopt},
        {"record length past the file", huge, 0},
        {"record length below the fields", tiny, std::nullopt},
    };
    for (const Case &c : cases) {
        std::optional<qint64> count;
        readAll(c.bytes, &count);
        EXPECT_EQ(count, c.count) << c.what;
    }
}

// Drive 25, index 1 and the extension .DB give DZ1.DB, the extension keeping its case. The letter
// comes from the drive number, not the path: drive 26 gives an empty name although its path starts
// with C.
TEST(Info2, DeletedFileNameTakesDriveIndexAndExtension)
{
    struct Case {
        const char *path;
        quint32 index, drive;
        const char *name;
    };
    const Case cases[] = {
        {"C:\\Photos\\Thumbs.db", 5, 2, "DC5.db"},
        {"a:\\x.TXT", 12, 0, "DA12.TXT"},
        {"Z:/dir/thumbcache_32.DB", 1, 25, "DZ1.DB"},
        {"C:\\noext", 3, 2, "DC3"},
        {"C:\\bad", 3, 26, ""}, // past Z: no letter
    };
    for (const Case &c : cases) {
        Info2Record r{.formerPath = QString::fromLatin1(c.path), .index = c.index, .drive = c.drive};
        EXPECT_EQ(deletedFileName(r), QString::fromLatin1(c.name)) << c.path;
    }
}

// Files written by Windows 95 to 2003: every record is read, none past the file.
TEST(Info2, RealFiles)
{
    QDir dir(QStringLiteral(GLINTRA_REALDATA_DIR "/info2"));
    if (!dir.exists())
        GTEST_SKIP() << "no real INFO2 files here";
    for (const QString &name : dir.entryList(QDir::Files)) {
        ByteSource file(dir.filePath(name));
        ASSERT_TRUE(file.isOpen()) << name.toStdString();
        auto length = info2RecordLength(file.view(0, 20));
        auto count = forEachInfo2Record(file, [](const Info2Record &r) { return r.formerPath.size() <= 260; });
        if (file.size() < 20) {
            EXPECT_FALSE(count) << name.toStdString();
            continue;
        }
        ASSERT_TRUE(length && count) << name.toStdString();
        // Integer division drops a partial last record: 1720 bytes at length 800 give 1700 / 800 =
        // 2.
        EXPECT_EQ(*count, (file.size() - 20) / *length) << name.toStdString();
        EXPECT_TRUE(*length == 280 || *length == 800) << name.toStdString();
    }
}

} // namespace
} // namespace glintra
