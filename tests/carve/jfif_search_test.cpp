/*
 * Puts each search variant from jfifSearchVariants through the same two tests, so that all must
 * give the same answers. A search takes the data, a first place and a limit, and returns the place
 * of the first identifier in between, or the limit when there is none.
 */
#include "carve/jfif_search.h"

#include "fixtures/carve_writer.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace glintra;
namespace fx = glintra::fixtures;

namespace {

// Noise full of candidates that are no identifier: 'J' with 'I' two bytes on, "JFIF" without
// its zero byte.
QByteArray decoys(qint64 n)
{
    QByteArray bytes = fx::fillerBytes(n, 7);
    // The step of 23 is odd, so the two decoys take turns and drift through the vector alignments;
    // the bound keeps the five-byte copy inside the array.
    for (qint64 i = 0; i + 5 <= n; i += 23)
        std::memcpy(bytes.data() + i, i % 2 ? "JxIyz" : "JFIF1", 5);
    return bytes;
}

class JfifSearch : public ::testing::TestWithParam<JfifSearchVariant> {};

} // namespace

// Every alignment against the vector loops' 16, 32 and 64 bytes, and each end of the range.
TEST_P(JfifSearch, FindsTheIdentifierAtEveryPlaceWithinItsRange)
{
    const auto search = GetParam().search;
    for (qint64 at = 0; at < 200; ++at) {
        QByteArray bytes = decoys(300);
        std::memcpy(bytes.data() + at, kJfifIdentifier, sizeof kJfifIdentifier);
        const char *data = bytes.constData();
        ASSERT_EQ(search(data, 0, 290), at) << at;
        ASSERT_EQ(search(data, at, at + 1), at) << at;
        ASSERT_EQ(search(data, 0, at), at) << "not found before its place: " << at;
        ASSERT_EQ(search(data, at + 1, 290), 290) << at;
    }
}

TEST_P(JfifSearch, FindsEachOfIdentifiersSideBySide)
{
    QByteArray bytes;
    for (int i = 0; i < 40; ++i)
        bytes.append(kJfifIdentifier, sizeof kJfifIdentifier);
    bytes.append(8, 'x');
    const qint64 limit = bytes.size() - 4;
    std::vector<qint64> found;
    // Resumes one byte past each find, as a caller listing them all would; the returned limit ends
    // the loop.
    for (qint64 at = 0; (at = GetParam().search(bytes.constData(), at, limit)) < limit; ++at)
        found.push_back(at);
    ASSERT_EQ(found.size(), 40u);
    for (size_t i = 0; i < found.size(); ++i)
        EXPECT_EQ(found[i], qint64(i) * 5);
}

INSTANTIATE_TEST_SUITE_P(Carve, JfifSearch, ::testing::ValuesIn(jfifSearchVariants()),
                         [](const auto &info) { return std::string(info.param.name); });
