#include "core/filetime.h"

#include <QDateTime>

#include <gtest/gtest.h>

using namespace glintra;

namespace {
quint64 filetimeOf(const QDateTime &utc)
{
    return quint64(utc.toSecsSinceEpoch() + 11644473600LL) * 10000000ULL;
}
} // namespace

TEST(FileTime, ZeroIsEmptyWithKeyZero)
{
    EXPECT_EQ(fileTimeText(0), "");
    EXPECT_EQ(fileTimeKey(0), "0");
}

TEST(FileTime, UsesLocalTimeAndSixtyFourBitSeconds)
{
    const QLocale c(QLocale::C);
    for (const QDateTime &utc : {QDateTime(QDate(2004, 5, 6), QTime(7, 8, 9), Qt::UTC),
                                 QDateTime(QDate(2040, 1, 2), QTime(3, 4, 5), Qt::UTC),
                                 QDateTime(QDate(1970, 1, 1), QTime(0, 0, 0), Qt::UTC)}) {
        const QDateTime local = utc.toLocalTime();
        const QString expected = c.toString(local.date(), QLocale::ShortFormat) + QLatin1Char(' ') + local.time().toString(QStringLiteral("HH:mm:ss"));
        EXPECT_EQ(fileTimeText(filetimeOf(utc), c), expected);
    }
}

TEST(FileTime, SortKeyIsSignedDecimal)
{
    EXPECT_EQ(fileTimeKey(129095547060000000ULL), "129095547060000000");
    EXPECT_EQ(fileTimeKey(0xFFFFFFFFFFFFFFFFULL), "-1");
}
