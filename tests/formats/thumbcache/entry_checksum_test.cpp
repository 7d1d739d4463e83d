#include "formats/thumbcache/entry_checksum.h"

#include "core/byte_source.h"
#include "fixtures/cache_writer.h"
#include "formats/thumbcache/cache_entry.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>


using namespace glintra;
namespace fx = glintra::fixtures;

namespace {

QByteArray pseudoRandom(qsizetype size, quint32 seed)
{
    QByteArray out(size, '\0');
    for (qsizetype i = 0; i < size; ++i) {
        seed = seed * 1664525u + 1013904223u;
        out[i] = char(seed >> 24);
    }
    return out;
}

// What the listing walk computes over the entry it holds is what a read of the file gives.
void expectSameAsHeld(const std::optional<EntryChecksums> &fromFile, Bytes entry, const CacheLayout &layout)
{
    const auto held = verifyHeldEntry(entry, layout);
    ASSERT_EQ(held.has_value(), fromFile.has_value()) << layout.name;
    if (!held)
        return;
    EXPECT_EQ(held->header.stored, fromFile->header.stored) << layout.name;
    EXPECT_EQ(held->header.computed, fromFile->header.computed) << layout.name;
    EXPECT_EQ(held->data.stored, fromFile->data.stored) << layout.name;
    EXPECT_EQ(held->data.computed, fromFile->data.computed) << layout.name;
    EXPECT_EQ(held->dataCut, fromFile->dataCut) << layout.name;
}

} // namespace

// The data checksum against the generator's bit-by-bit one, around every edge of the sampling:
// the head alone, a tail too short for a sample, one and two samples, and a picture larger
// than one piece of the chunked read.
TEST(EntryChecksum, DataChecksumAsTheGeneratorComputesIt)
{
    for (const qsizetype size : {0, 1, 1023, 1024, 1025, 1027, 1028, 1423, 1428, 1431, 1432, 1827, 1828, 2048, 2227, 2228, 2623, 2624, 2628, 70000, 3 << 20}) {
        const QByteArray data = pseudoRandom(size, quint32(size));
        EXPECT_EQ(cacheDataChecksum(asBytes(data)), fx::entryDataChecksum(data)) << size;
    }
    // A piece that comes back short ends the data there.
    const QByteArray data = pseudoRandom(5000, 7);
    const quint64 whole = cacheDataChecksum(asBytes(data.left(2000)));
    EXPECT_EQ(cacheDataChecksum(5000, [&](qint64 offset, qint64 length) {
                  return asBytes(data).subspan(size_t(offset), size_t(std::clamp<qint64>(2000 - offset, 0, length)));
              }),
              whole);
}

// Beyond the first 1024 bytes only the samples count: a changed byte between two goes unseen.
TEST(EntryChecksum, OnlyTheHeadAndTheSamplesCount)
{
    const QByteArray data = pseudoRandom(4000, 3);
    const quint64 sum = cacheDataChecksum(asBytes(data));
    const struct {
        qsizetype at;
        bool seen;
    } cases[] = {{0, true}, {1023, true}, {1024, true}, {1027, true}, {1028, false}, {1424, true}, {3824, true}, {3999, false}};
    for (const auto &c : cases) {
        QByteArray changed = data;
        changed[c.at] = char(changed[c.at] ^ 0x10);
        EXPECT_EQ(cacheDataChecksum(asBytes(changed)) != sum, c.seen) << c.at;
    }
}

// A generated entry of every generation verifies; one flipped byte of its header or of its
// image is caught by that checksum alone.
TEST(EntryChecksum, AFlippedByteIsCaught)
{
    const QByteArray image = fx::paddedJpeg(fx::drawPicture(32, 24, 1), 6000);
    const struct {
        fx::CacheGeneration writer;
        CacheGeneration reader;
    } generations[] = {{fx::CacheGeneration::Vista, CacheGeneration::Vista},
                       {fx::CacheGeneration::Win7, CacheGeneration::Win7},
                       {fx::CacheGeneration::Win8, CacheGeneration::Win8},
                       {fx::CacheGeneration::Win81, CacheGeneration::Win81},
                       {fx::CacheGeneration::Win10, CacheGeneration::Win10}};
    enum class Flip { None, Hash, Name, ImageHead, ImageSample, ImageBetweenSamples };
    QTemporaryDir dir;
    for (const auto &g : generations) {
        const CacheLayout &layout = cacheLayout(g.reader);
        fx::CacheDb db;
        db.generation = g.writer;
        fx::CacheEntry e;
        e.hash = fx::fixtureHash(9);
        e.name = fx::hashName(e.hash);
        e.extension = QStringLiteral("jpg");
        e.image = image;
        db.entries = {e};
        std::vector<quint32> at;
        const QByteArray bytes = fx::cacheBytes(db, &at);
        const qsizetype imageAt = bytes.size() - image.size();
        for (const Flip flip : {Flip::None, Flip::Hash, Flip::Name, Flip::ImageHead, Flip::ImageSample, Flip::ImageBetweenSamples}) {
            QByteArray changed = bytes;
            const qsizetype where = flip == Flip::Hash ? at[0] + 9
                : flip == Flip::Name                    ? at[0] + layout.headerLength + 1
                : flip == Flip::ImageHead               ? imageAt + 10
                : flip == Flip::ImageSample             ? imageAt + 1024 + 400 * 3
                                                        : imageAt + 1024 + 400 * 3 + 200;
            if (flip != Flip::None)
                changed[where] = char(changed[where] ^ 0x01);
            const QString path = dir.filePath(QStringLiteral("%1.db").arg(layout.name));
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(changed) == changed.size());
            file.close();
            const ByteSource source(path);
            const auto sums = verifyEntryChecksums(source, at[0], layout);
            ASSERT_TRUE(sums) << layout.name;
            // The name lies outside the header the checksum covers, and between two samples
            // a change goes unseen: Windows checks no more than that either.
            EXPECT_EQ(sums->headerOk(), flip != Flip::Hash) << layout.name << " " << int(flip);
            EXPECT_EQ(sums->dataOk(), flip != Flip::ImageHead && flip != Flip::ImageSample) << layout.name << " " << int(flip);
            EXPECT_FALSE(sums->dataCut) << layout.name;
            expectSameAsHeld(sums, asBytes(changed).subspan(at[0]), layout);
        }
    }
}

// An entry whose data size reaches past the entry is verified over what the entry holds and
// never counts as matching; a place without an entry gives nothing.
TEST(EntryChecksum, DamagedEntries)
{
    fx::CacheDb db;
    db.generation = fx::CacheGeneration::Win10;
    fx::CacheEntry e;
    e.hash = fx::fixtureHash(1);
    e.name = fx::hashName(e.hash);
    e.image = pseudoRandom(300, 1);
    e.dataSizeOverride = 0xFFFFFFF0u;
    db.entries = {e, e};
    std::vector<quint32> at;
    const QByteArray bytes = fx::cacheBytes(db, &at);
    QTemporaryDir dir;
    const QString path = dir.filePath("cache.db");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    file.close();
    const ByteSource source(path);
    const CacheLayout &layout = cacheLayout(CacheGeneration::Win10);
    const auto sums = verifyEntryChecksums(source, at[0], layout);
    ASSERT_TRUE(sums);
    EXPECT_TRUE(sums->dataCut);
    EXPECT_FALSE(sums->dataOk());
    EXPECT_EQ(sums->data.computed, cacheDataChecksum(asBytes(e.image)));
    EXPECT_TRUE(sums->headerOk());
    expectSameAsHeld(sums, asBytes(bytes).subspan(at[0], at[1] - at[0]), layout);
    // The second entry, cut by the end of the file, and a header cut short.
    expectSameAsHeld(verifyEntryChecksums(source, at[1], layout), asBytes(bytes).subspan(at[1]), layout);
    EXPECT_FALSE(verifyHeldEntry(asBytes(bytes).subspan(at[0], 20), layout));
    for (qint64 offset : {qint64(-1), qint64(at[0] + 1), qint64(bytes.size()), qint64(1) << 40})
        EXPECT_FALSE(verifyEntryChecksums(source, offset, layout)) << offset;
}

TEST(EntryChecksum, HexIsTheBytesInFileOrder)
{
    EXPECT_EQ(checksumHex(0x0123456789ABCDEFULL), "EFCDAB8967452301");
}
