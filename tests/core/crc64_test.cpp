#include "core/crc64.h"

#include <gtest/gtest.h>

#include <vector>

using namespace glintra;

namespace {

std::vector<std::byte> pseudoRandom(size_t size, quint32 seed)
{
    std::vector<std::byte> out(size);
    for (auto &b : out) {
        seed = seed * 1664525u + 1013904223u;
        b = std::byte(seed >> 24);
    }
    return out;
}

quint64 bitwiseCrc64(Bytes data, quint64 crc)
{
    for (const std::byte b : data) {
        crc ^= std::to_integer<quint64>(b);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? (crc >> 1) ^ 0x92C64265D32139A4ULL : crc >> 1;
    }
    return crc;
}

// Each way by itself, and crc64 choosing among those the build and the processor have.
enum class Way { Tables, Fold16, Chosen };

quint64 crcBy(Way way, Bytes bytes, quint64 crc)
{
    return way == Way::Chosen ? crc64(bytes, crc) : crc64Using(Crc64Method(int(way)), bytes, crc);
}

class Crc64Ways : public testing::TestWithParam<Way> {};

} // namespace

// Every length around the block sizes (16, 32 and 64 bytes, where the ways switch) and
// further on in steps, from three start values, at addresses aligned and not: a fold that is
// right only for whole blocks, aligned data or a zero start shows here. A way the processor
// lacks, or a portable build leaves out, is skipped.
TEST_P(Crc64Ways, AsTheBitByBitCrc)
{
    const Way way = GetParam();
    if (way != Way::Tables && way != Way::Chosen && !crc64MethodAvailable(Crc64Method(int(way))))
        GTEST_SKIP() << "not in this build or on this processor";
    const std::vector<std::byte> buffer = pseudoRandom(5000, 7);
    for (const quint64 start : {quint64(0), ~quint64(0), quint64(0x0123456789ABCDEF)})
        for (size_t size = 0; size <= 4300; size += size < 600 ? 1 : size < 1100 ? 37 : 797)
            for (const size_t at : {0, 1, 13, 64}) {
                const Bytes piece = Bytes(buffer).subspan(at, size);
                ASSERT_EQ(crcBy(way, piece, start), bitwiseCrc64(piece, start)) << size << " at " << at << " from " << start;
            }
}

std::string wayName(const testing::TestParamInfo<Way> &info)
{
    static const char *const names[] = {"Tables", "Fold16", "Chosen"};
    return names[int(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Crc64, Crc64Ways, testing::Values(Way::Tables, Way::Fold16, Way::Chosen), wayName);

// Chained 4-byte samples: the CRC of the samples laid end to end, whatever the stride, and
// a last sample only when all four of its bytes are there.
TEST(Crc64, StridedIsTheCrcOfTheSamples)
{
    const std::vector<std::byte> buffer = pseudoRandom(3000, 11);
    const struct {
        size_t size, stride;
    } cases[] = {{0, 400}, {3, 400}, {4, 400}, {403, 400}, {404, 400}, {2999, 400}, {3000, 4}, {17, 5}, {9, 0}};
    for (const auto &c : cases) {
        std::vector<std::byte> samples;
        const size_t step = c.stride == 0 ? 1 : c.stride;
        for (size_t at = 0; at + 4 <= c.size; at += step)
            samples.insert(samples.end(), buffer.begin() + long(at), buffer.begin() + long(at + 4));
        EXPECT_EQ(crc64Strided(Bytes(buffer).first(c.size), c.stride, 0x55), bitwiseCrc64(samples, 0x55)) << c.size << " every " << c.stride;
    }
}

// Held to a narrower way (as the benchmarks do), crc64 still gives the same CRC on either
// side of each way's minimum length.
TEST(Crc64, HeldToEachWayTheCrcStaysTheSame)
{
    const std::vector<std::byte> buffer = pseudoRandom(2000, 5);
    for (const Crc64Method widest : {Crc64Method::Tables, Crc64Method::Fold16}) {
        setCrc64Widest(widest);
        for (const size_t size : {0, 15, 16, 31, 32, 127, 128, 1024, 1999}) {
            const Bytes piece = Bytes(buffer).subspan(1, size);
            EXPECT_EQ(crc64(piece, ~quint64(0)), bitwiseCrc64(piece, ~quint64(0))) << size << " held to " << int(widest);
        }
    }
    setCrc64Widest(Crc64Method::Fold16);
}
