/*
 * Runs the ESE reader's record stream through both ends in memory: the put functions append
 * records to a byte array, and a Parser is fed those bytes and asked for messages. Message means a
 * record is complete, NeedMore that nothing is wrong but more bytes are needed, Broken that the
 * bytes cannot be a record. Damaged streams are built by hand from a tag letter and le64 numbers.
 */
#include "formats/searchdb/edb_wire.h"

#include <QtEndian>

#include <gtest/gtest.h>

using namespace glintra;
namespace wire = glintra::edbwire;
using Result = wire::Parser::Result;
using Kind = wire::Message::Kind;

namespace {

QByteArray le64(qint64 n)
{
    QByteArray b(8, '\0');
    qToLittleEndian(n, b.data());
    return b;
}

// The Ω lies outside Latin-1 and the time needs more than 32 bits, so a text or number narrowed on
// the way would not compare equal.
IndexedFile sampleFile()
{
    IndexedFile f;
    f.path = QString::fromUtf8("C:\\Users\\examiner\\Bilder\\Größe Ω.jpg");
    f.fileName = QString::fromUtf8("Größe Ω.jpg");
    f.size = 1234;
    f.modified = 133000000000000000LL;
    f.workId = 77;
    return f;
}

// Takes every message that is ready; last keeps the result that ended the loop, so the caller can
// tell a parser waiting for bytes from a broken stream.
std::vector<wire::Message> parseAll(wire::Parser &parser, Result &last)
{
    std::vector<wire::Message> messages;
    wire::Message m;
    while ((last = parser.next(m)) == Result::Message)
        messages.push_back(m);
    return messages;
}

} // namespace

// What the reader writes comes back the same, whether the pipe hands it over whole or a byte
// at a time.
TEST(EdbWire, RecordsComeBackWholeOrInPieces)
{
    const ThumbnailCacheId id{1, 2, 3, 4, 5, 6, 7, 8};
    QByteArray stream;
    wire::putProgress(stream, 1024, 5000);
    wire::putFile(stream, id, sampleFile());
    wire::putFailure(stream, QStringLiteral("damaged ESE database: x"));
    wire::putEnd(stream);
    // Pieces of 7 bytes split every 8-byte number, so the parser must keep an unfinished record
    // from one feed to the next.
    for (const qsizetype piece : {stream.size(), qsizetype(1), qsizetype(7)}) {
        wire::Parser parser;
        std::vector<wire::Message> messages;
        Result last = Result::NeedMore;
        for (qsizetype at = 0; at < stream.size(); at += piece) {
            parser.feed(stream.constData() + at, std::min(piece, stream.size() - at));
            for (auto &m : parseAll(parser, last))
                messages.push_back(m);
            // Holds after the last piece too: with the end record taken, the parser just waits for
            // more.
            ASSERT_EQ(last, Result::NeedMore) << piece;
        }
        ASSERT_EQ(messages.size(), 4u) << piece;
        EXPECT_EQ(messages[0].kind, Kind::Progress);
        EXPECT_EQ(messages[0].done, 1024);
        EXPECT_EQ(messages[0].total, 5000);
        EXPECT_EQ(messages[1].kind, Kind::File);
        EXPECT_EQ(messages[1].id, id);
        EXPECT_EQ(messages[1].file.path, sampleFile().path);
        EXPECT_EQ(messages[1].file.fileName, sampleFile().fileName);
        EXPECT_EQ(messages[1].file.size, 1234);
        EXPECT_EQ(messages[1].file.modified, 133000000000000000LL);
        EXPECT_EQ(messages[1].file.workId, 77);
        EXPECT_EQ(messages[2].kind, Kind::Failure);
        EXPECT_EQ(messages[2].text, QStringLiteral("damaged ESE database: x"));
        EXPECT_EQ(messages[3].kind, Kind::End);
    }
}

// A text longer than any Windows path is cut to the longest one when written.
TEST(EdbWire, LongTextsAreCut)
{
    IndexedFile f = sampleFile();
    f.path = QString(100000, QLatin1Char('a'));
    QByteArray stream;
    wire::putFile(stream, {}, f);
    EXPECT_LE(stream.size(), wire::kMaxRecordBytes);
    wire::Parser parser;
    parser.feed(stream.constData(), stream.size());
    wire::Message m;
    // A whole message here shows that the written count matches the cut text; a count of 100000
    // would not.
    ASSERT_EQ(parser.next(m), Result::Message);
    EXPECT_EQ(m.file.path.size(), wire::kMaxTextUnits);
}

// No count the stream gives is trusted: a negative or oversized text count and a tag of no
// record break the stream at once, and a count within bounds waits for its bytes without
// taking memory for them.
TEST(EdbWire, CountsFromTheStreamAreBounded)
{
    // A count of 2^62 would overflow a signed 64-bit size at two bytes a unit. In the file case, 8
    // id bytes, three zero numbers and an empty path lead up to the name count. The 12 bytes after
    // P hold one number and half of the next.
    const struct {
        const char *what;
        QByteArray bytes;
        Result expected;
    } cases[] = {
        {"negative count", QByteArray("E") + le64(-1), Result::Broken},
        {"count past the longest path", QByteArray("E") + le64(wire::kMaxTextUnits + 1), Result::Broken},
        {"count of 2^62", QByteArray("E") + le64(qint64(1) << 62), Result::Broken},
        {"file with a huge name count", QByteArray("F") + QByteArray(8 + 24, '\0') + le64(0) + le64(qint64(1) << 40), Result::Broken},
        {"unknown tag", QByteArray("Z") + le64(0), Result::Broken},
        {"count within bounds, bytes to come", QByteArray("E") + le64(wire::kMaxTextUnits), Result::NeedMore},
        {"number cut short", QByteArray("P") + QByteArray(12, '\0'), Result::NeedMore},
    };
    for (const auto &c : cases) {
        wire::Parser parser;
        parser.feed(c.bytes.constData(), c.bytes.size());
        wire::Message m;
        EXPECT_EQ(parser.next(m), c.expected) << c.what;
        // A refused or unfinished record leaves no text in the message.
        EXPECT_TRUE(m.text.isEmpty()) << c.what;
    }
}
