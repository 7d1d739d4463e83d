#include "core/byte_source.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

#include <sys/stat.h>

using namespace glintra;

namespace {

QByteArray bytesOf(Bytes view)
{
    return QByteArray(reinterpret_cast<const char *>(view.data()), qsizetype(view.size()));
}

} // namespace

class ByteSourceAccess : public ::testing::TestWithParam<ByteSource::Access> {};

// Both ways of reading give the same bytes, and every range is clamped to the file.
TEST_P(ByteSourceAccess, RangesAreClampedToTheFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("ten");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("0123456789");
    f.close();
    ByteSource source(path, GetParam());
    ASSERT_TRUE(source.isOpen());
    EXPECT_EQ(source.isMapped(), GetParam() == ByteSource::Access::Mapped);
    EXPECT_EQ(source.size(), 10);
    struct Case {
        qint64 offset, length;
        const char *expected;
    } cases[] = {{0, 4, "0123"}, {6, 100, "6789"}, {9, 1, "9"}, {10, 1, ""}, {-1, 4, ""}, {3, 0, ""}, {3, -5, ""},
                 {2, std::numeric_limits<qint64>::max(), "23456789"}};
    for (const Case &c : cases) {
        EXPECT_EQ(bytesOf(source.view(c.offset, c.length)), c.expected) << c.offset << "+" << c.length;
        EXPECT_EQ(source.readAt(c.offset, c.length), c.expected) << c.offset << "+" << c.length;
    }
}

INSTANTIATE_TEST_SUITE_P(Both, ByteSourceAccess, ::testing::Values(ByteSource::Access::Mapped, ByteSource::Access::PlainReads));

TEST(ByteSource, FoldersAndFifosAreRefusedWithoutWaiting)
{
    QTemporaryDir dir;
    ByteSource folder;
    EXPECT_FALSE(folder.open(dir.path()));
    EXPECT_EQ(folder.errorNumber(), EISDIR);
    ByteSource missing;
    EXPECT_FALSE(missing.open(dir.filePath("none")));
    EXPECT_EQ(missing.errorNumber(), ENOENT);

    // No writer ever opens the FIFO: a blocking open would hang here.
    const QString fifo = dir.filePath("fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ByteSource pipe(fifo);
    EXPECT_FALSE(pipe.isOpen());
    EXPECT_EQ(pipe.errorNumber(), ByteSource::kNotAFile);
    EXPECT_EQ(pipe.errorText(), "not a regular file or a disk");
    ByteSource device(QStringLiteral("/dev/null"));
    EXPECT_FALSE(device.isOpen());
}

// A range let go behind a walk reads the same afterwards, whole pages or odd bounds alike.
TEST(ByteSource, ReleasedRangesReadTheSame)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("pages");
    QByteArray content(3 * 65536 + 123, '\0');
    for (qsizetype i = 0; i < content.size(); ++i)
        content[i] = char(i * 7 + 3);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    ByteSource source(path);
    ASSERT_TRUE(source.isMapped());
    EXPECT_EQ(bytesOf(source.view(0, content.size())), content);
    for (auto [offset, length] : {std::pair<qint64, qint64>{0, 65536}, {1000, 100000}, {-5, 10}, {190000, 1 << 30}})
        source.release(offset, length);
    EXPECT_EQ(bytesOf(source.view(0, content.size())), content);
}

// Unmapped views served from an earlier read or read ahead, and a walk's block reader, give the
// file's bytes whatever the order of the ranges: forward runs, steps back, jumps, the end.
TEST(ByteSource, BufferedViewsReadTheFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("blocks");
    QByteArray content(700 * 1024 + 77, '\0');
    for (qsizetype i = 0; i < content.size(); ++i)
        content[i] = char(i * 13 + i / 251);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();

    std::vector<std::pair<qint64, qint64>> ranges;
    for (qint64 at = 0; at < 400000; at += 2128) // a run of small entries, each read in two pieces
        ranges.insert(ranges.end(), {{at, 56}, {at + 56, 40}});
    ranges.insert(ranges.end(), {{100, 10}, {content.size() - 5, 100}, {300000, 300000}, {5, 1}, {content.size(), 1},
                                 {650000, 8}, {650004, 8}, {-3, 10}});
    const auto expected = [&](qint64 at, qint64 n) { return at < 0 ? QByteArray() : content.mid(at, n); };

    ByteSource plain(path, ByteSource::Access::PlainReads);
    ByteSource mapped(path);
    BlockReader reader(mapped);
    for (qint64 ahead : {qint64(0), qint64(12), BlockReader::kBlock}) {
        for (auto [at, n] : ranges) {
            EXPECT_EQ(bytesOf(plain.view(at, n)), expected(at, n)) << at << "+" << n;
            EXPECT_EQ(bytesOf(reader.view(at, n, ahead)), expected(at, n)) << at << "+" << n << " ahead " << ahead;
        }
    }
}

// A walk from stored run to stored run passes only zeros, and every byte written lies in a run,
// however finely the file system keeps its holes.
TEST(ByteSource, StoredRangesLeaveOutOnlyZeros)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("sparse.img");
    const std::vector<std::pair<qint64, QByteArray>> pieces = {
        {0, "head"}, {3 << 20, QByteArray(5000, 'x')}, {(8 << 20) + 7, "tail"}};
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize((10 << 20) + 100));
        for (const auto &[at, bytes] : pieces)
            ASSERT_TRUE(f.seek(at) && f.write(bytes) == bytes.size());
    }
    const ByteSource source(path, ByteSource::Access::PlainReads);
    std::vector<std::pair<qint64, qint64>> runs;
    for (qint64 at = 0; at < source.size();) {
        const ByteSource::StoredRange run = source.nextStoredRange(at);
        ASSERT_GE(run.start, at);
        ASSERT_GE(run.end, run.start);
        ASSERT_LE(run.end, source.size());
        EXPECT_EQ(source.readAt(at, run.start - at), QByteArray(run.start - at, '\0')) << "passed from " << at;
        if (run.start == run.end)
            break;
        runs.emplace_back(run.start, run.end);
        at = run.end;
    }
    for (const auto &[at, bytes] : pieces) {
        // Copies, not the bindings: clang 14 lets no lambda capture a structured binding.
        const auto from = at, to = at + qint64(bytes.size());
        const bool stored = std::any_of(runs.begin(), runs.end(), [&](const auto &r) { return r.first <= from && to <= r.second; });
        EXPECT_TRUE(stored) << "piece at " << at;
    }
}
