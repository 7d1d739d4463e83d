/*
 * Writes a document of known bytes into a temporary folder and checks that ranges taken from it
 * come back exactly, either appended to a byte array or copied to an output file. One table of
 * ranges drives both functions, and a second table covers the header handed to a callback.
 * Failures are judged by the return value together with the single entry in the state's error
 * list, so a test that provokes several failures clears that list in between.
 */
#include "viewer/range_reader.h"
#include "test_support.h"
#include "model/viewer_state.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace glintra;
using namespace glintra::testing;

namespace {

// Larger than the 409600 bytes that a size of 0 asks for, so the full default fits from offset 0,
// while from 400000 only 50000 bytes are left.
constexpr qint64 kDocumentSize = 450000;

QByteArray patternBytes(qint64 n)
{
    QByteArray bytes(n, Qt::Uninitialized);
    // The period of 251 shares no factor with usual block sizes, so data read from a wrong offset
    // differs: byte 4096 holds 80, not the 0 found at offset 0.
    for (qint64 i = 0; i < n; ++i)
        bytes[i] = char(i % 251);
    return bytes;
}

class RangeReader : public ::testing::Test {
protected:
    void SetUp() override
    {
        content = patternBytes(kDocumentSize);
        state.documentPath = dir.filePath("hiberfil.sys");
        // The file object closes at the end of SetUp, which flushes its buffer before a test body
        // reads the document.
        QFile file(state.documentPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
    }
    // The one entry logged: its code and subject.
    void expectLogged(int code, const QString &subject)
    {
        ASSERT_EQ(state.errors.codes(), QList<int>{code});
        // value() yields an empty string when the entry has no second line, so a short entry fails
        // the comparison instead of indexing out of range.
        EXPECT_EQ(state.errors.lines().value(1), subject);
    }
    QTemporaryDir dir;
    QByteArray content;
    ViewerState state;
};

struct RangeCase {
    const char *name;
    qint64 start;
    qint64 size;
    qint64 expectedLength; // -1: the read fails with code 603
};

// A start past the end succeeds with no bytes, whereas a negative start is an error.
const RangeCase kRangeCases[] = {
    {"DefaultSize", 0, 0, 409600},
    {"DefaultSizeCutByEnd", 400000, 0, 50000},
    {"PlainRange", 1000, 5000, 5000},
    {"StartBeyondEnd", kDocumentSize + 10, 10, 0},
    {"NegativeStart", -1, 10, -1},
};

void PrintTo(const RangeCase &c, std::ostream *os)
{
    *os << c.name;
}

class RangeReaderCases : public RangeReader, public ::testing::WithParamInterface<RangeCase> {};

} // namespace

TEST_P(RangeReaderCases, LoadSourceRangeAppends)
{
    const RangeCase &c = GetParam();
    // Bytes already in the stream must survive in front of the loaded range.
    QByteArray stream("xy");
    const bool ok = LoadSourceRange(state, state, stream, c.start, c.size, true, 0, 0);
    if (c.expectedLength < 0) {
        EXPECT_FALSE(ok);
        expectLogged(code::Seek, state.documentPath);
        return;
    }
    EXPECT_TRUE(ok);
    EXPECT_TRUE(state.errors.isEmpty());
    // For a start past the end, mid() is empty and the stream must still be just "xy".
    EXPECT_EQ(stream, "xy" + content.mid(c.start, c.expectedLength));
}

TEST_P(RangeReaderCases, CopySourceRangeWrites)
{
    const RangeCase &c = GetParam();
    const QString output = dir.filePath("out.bin");
    const bool ok = CopySourceRange(state, state, output, c.start, c.size);
    // Checked ahead of the branch because a copy with a refused start also leaves an output file
    // behind, an empty one.
    ASSERT_TRUE(QFile::exists(output));
    if (c.expectedLength < 0) {
        EXPECT_FALSE(ok);
        // A copy logs the output path as the subject even for a bad source offset; a load logs the
        // document.
        expectLogged(code::Seek, output);
        EXPECT_TRUE(readAll(output).isEmpty());
        return;
    }
    EXPECT_TRUE(ok);
    EXPECT_TRUE(state.errors.isEmpty());
    EXPECT_EQ(readAll(output), content.mid(c.start, c.expectedLength));
}

INSTANTIATE_TEST_SUITE_P(Range, RangeReaderCases, ::testing::ValuesIn(kRangeCases),
                         [](const auto &info) { return std::string(info.param.name); });

struct HeaderCase {
    const char *name;
    qint32 kind;
    bool forPreview;
    qint64 headerOffset;
    bool headerShown;
    bool ok; // false: the header read fails with code 603
};

void PrintTo(const HeaderCase &c, std::ostream *os)
{
    *os << c.name;
}

class RangeReaderHeader : public RangeReader, public ::testing::WithParamInterface<HeaderCase> {};

// The 88 header bytes reach the callback only for kind 9 with forPreview set. With the header at
// kDocumentSize - 40 only 40 of them exist, so the load fails and the callback is not run.
TEST_P(RangeReaderHeader, VistaEntryHeaderOnlyForThePreview)
{
    const HeaderCase &c = GetParam();
    QByteArray shown;
    int calls = 0;
    QByteArray stream;
    const bool ok = LoadSourceRange(state, state, stream, 100, 16, c.forPreview, c.kind, c.headerOffset, [&](QByteArrayView header) {
        ++calls;
        shown = header.toByteArray();
    });
    EXPECT_EQ(ok, c.ok);
    EXPECT_EQ(calls, c.headerShown ? 1 : 0);
    if (c.headerShown) {
        EXPECT_EQ(shown, content.mid(c.headerOffset, 88));
    }
    if (!c.ok) {
        expectLogged(code::Seek, state.documentPath);
    } else {
        EXPECT_EQ(stream, content.mid(100, 16));
    }
}

INSTANTIATE_TEST_SUITE_P(Range, RangeReaderHeader,
                         ::testing::Values(HeaderCase{"VistaPreview", 9, true, 5000, true, true},
                                           HeaderCase{"VistaPageStrip", 9, false, 5000, false, true},
                                           HeaderCase{"Carved", 0, true, 5000, false, true},
                                           HeaderCase{"VistaHeaderCutByEnd", 9, true, kDocumentSize - 40, false, false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(RangeReader, MissingDocumentIsAnOpenFailure)
{
    state.documentPath = dir.filePath("gone.sys");
    QByteArray stream;
    EXPECT_FALSE(LoadSourceRange(state, state, stream, 0, 10, true, 0, 0));
    expectLogged(code::Open, state.documentPath);
    // expectLogged wants exactly one code, so the load's entry has to go before the copy adds its
    // own.
    state.errors.clear();
    const QString output = dir.filePath("out.bin");
    EXPECT_FALSE(CopySourceRange(state, state, output, 0, 10));
    expectLogged(code::Open, output);
}

TEST_F(RangeReader, OutputThatCannotBeCreated)
{
    // The document itself exists here, so the failure comes from the missing parent folders and is
    // Create, not Open.
    const QString output = dir.filePath("no/such/folder/out.bin");
    EXPECT_FALSE(CopySourceRange(state, state, output, 0, 10));
    expectLogged(code::Create, output);
}

// Told to keep what is there, a copy refuses an existing file and a planted link alike, and
// changes neither.
TEST_F(RangeReader, CopyThatKeepsExistingFiles)
{
    const QString existing = dir.filePath("1_thmb.jpg");
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("mine") == 4);
    file.close();
    EXPECT_FALSE(CopySourceRange(state, state, existing, 0, 10, ExistingOutput::Keep));
    expectLogged(code::Create, existing);
    EXPECT_EQ(readAll(existing), "mine");

    state.errors.clear();
    const QString link = dir.filePath("2_thmb.jpg"), target = dir.filePath("target");
    // The target does not exist, so QFile::exists() on the link would report false; the check
    // below shows that nothing was created through it.
    ASSERT_TRUE(QFile::link(target, link));
    EXPECT_FALSE(CopySourceRange(state, state, link, 0, 10, ExistingOutput::Keep));
    EXPECT_FALSE(QFile::exists(target));

    // The same mode must still write to a name that is free.
    state.errors.clear();
    EXPECT_TRUE(CopySourceRange(state, state, dir.filePath("3_thmb.jpg"), 100, 10, ExistingOutput::Keep));
    EXPECT_EQ(readAll(dir.filePath("3_thmb.jpg")), content.mid(100, 10));
}
