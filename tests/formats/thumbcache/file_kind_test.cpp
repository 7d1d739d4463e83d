/*
 * Checks which ThumbFileKind the leading bytes of a file select, in two complementary ways. A
 * hand-written table pins single results, including the fallbacks for versions that have no kind
 * of their own. A second test generates a head for each nonzero version in the layout tables, so a
 * row added there is covered without a new case.
 */
#include "formats/thumbcache/file_kind.h"
#include "test_support.h"

#include <gtest/gtest.h>

using namespace glintra;

namespace {
QByteArray hex(const char *h) { return QByteArray::fromHex(h); }
} // namespace

TEST(FileKind, ClassifiesBySignature)
{
    // Position and version decide together: version 0x20 gives Win10Index with the signature at 4,
    // but VistaIndex with it at 0. An unclaimed version falls back to VistaCache for a cache and
    // to OtherIndex for an index at 4. Just one version byte counts, so 20 15 is read as 0x20 and
    // not as 0x1520.
    struct Case {
        const char *what;
        QByteArray head;
        ThumbFileKind expected;
    } cases[] = {
        {"8 bytes of anything", QByteArray("CMMM\x15\0\0\0", 8), ThumbFileKind::NotRecognised},
        {"9-byte cache", QByteArray("CMMM\x14\0\0\0\0", 9), ThumbFileKind::VistaCache},
        {"lower-case cache", QByteArray("cmmm\x15\0\0\0\0", 9), ThumbFileKind::Win7Cache},
        {"Windows 8 cache", QByteArray("CMMM\x1E\0\0\0\0", 9), ThumbFileKind::Win8Cache},
        {"version 26, before Windows 8's release", QByteArray("CMMM\x1A\0\0\0\0", 9), ThumbFileKind::Win8v26Cache},
        {"version 27 reads as Vista", QByteArray("CMMM\x1B\0\0\0\0", 9), ThumbFileKind::VistaCache},
        {"Windows 8.1 cache", QByteArray("CMMM\x1F\0\0\0\0", 9), ThumbFileKind::Win81Cache},
        {"only the first version byte", QByteArray("CMMM\x20\x15\0\0\0", 9), ThumbFileKind::Win10Cache},
        {"version 33 reads as Vista", QByteArray("CMMM\x21\0\0\0\0", 9), ThumbFileKind::VistaCache},
        {"index at 0", QByteArray("IMMM\x14\0\0\0\x1E\0\0\0", 12), ThumbFileKind::VistaIndex},
        {"Windows 7 index", QByteArray("iMmM\x15\0\0\0\0", 9), ThumbFileKind::Win7Index},
        {"Windows 8 index", QByteArray("\0\0\0\0IMMM\x1E\0\0\0", 12), ThumbFileKind::Win8Index},
        {"Windows 10 index", QByteArray("\x0f\0<(IMMM\x20\0\0\0", 12), ThumbFileKind::Win10Index},
        {"Windows 8.1 index", QByteArray("\0\0\0\0IMMM\x1F\0\0\0", 12), ThumbFileKind::Win81Index},
        {"other index", QByteArray("\0\0\0\0IMMM\x21\0\0\0", 12), ThumbFileKind::OtherIndex},
        {"version 32 at 0 reads as Vista", QByteArray("IMMM\x20\0\0\0\0", 9), ThumbFileKind::VistaIndex},
        {"index at 4 in 10 bytes", QByteArray("\0\0\0\0IMMM\x1E\0", 10), ThumbFileKind::NotRecognised},
        {"compound file", hex("d0cf11e0a1b11ae100"), ThumbFileKind::CompoundDocument},
        {"almost compound", hex("d0cf11e0a1b11ae000"), ThumbFileKind::NotRecognised},
        {"text", QByteArray("hello, world"), ThumbFileKind::NotRecognised},
    };
    // The size passed is that of the head itself, so the short rows also test the length limits.
    for (const Case &c : cases)
        EXPECT_EQ(classifySignature(asBytes(c.head), c.head.size()), c.expected) << c.what;
}

// Detection reads the layout tables: every version a row claims selects that row, and every
// kind has its own name.
TEST(FileKind, EveryLayoutRowIsRecognisedByItsVersions)
{
    // Gathers the names of both tables in one set, where a name used twice would be stored once.
    QSet<QString> names;
    for (const CacheLayout &layout : kCacheLayouts) {
        names.insert(QLatin1String(layout.name));
        for (quint8 v : layout.versions) {
            // A zero is an empty place in the row's version list, not a version to recognise.
            if (v == 0)
                continue;
            const QByteArray head = QByteArray("CMMM") + char(v) + QByteArray(7, '\0');
            // Compares addresses, not contents: the result must point at the table's own row. The
            // loop variable therefore has to stay a reference, as a copy would have another
            // address.
            EXPECT_EQ(classifySignature(asBytes(head), head.size()).cache, &layout) << layout.name << " " << int(v);
        }
    }
    for (const IndexLayout &layout : kIndexLayouts) {
        names.insert(QLatin1String(layout.name));
        for (quint8 v : layout.versions) {
            if (v == 0)
                continue;
            // Twelve bytes hold the signature at 0 or 4 with its version four bytes later, at 4 or
            // 8, and meet the length that an index at 4 needs.
            QByteArray head(12, '\0');
            head.replace(int(layout.signatureAt), 4, "IMMM");
            head[int(layout.signatureAt) + 4] = char(v);
            const ThumbFileKind kind = classifySignature(asBytes(head), head.size());
            EXPECT_EQ(kind.index, &layout) << layout.name;
            EXPECT_EQ(kind.name(), QLatin1String(layout.name));
        }
    }
    // Equal only if no two rows share a name, even between a cache and an index.
    EXPECT_EQ(names.size(), qsizetype(std::size(kCacheLayouts) + std::size(kIndexLayouts)));
}
