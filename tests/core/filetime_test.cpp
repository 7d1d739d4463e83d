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

// Two-digit years of short formats widen to four: 1902 and 2002 must not read alike.
TEST(FileTime, YearsHaveFourDigitsInEveryLocale)
{
    const quint64 t = filetimeOf(QDateTime(QDate(1902, 5, 6), QTime(12, 0, 0), Qt::UTC));
    for (const QLocale &locale : {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German, QLocale::Germany),
                                  QLocale(QLocale::Russian, QLocale::Russia), QLocale(QLocale::French, QLocale::France)})
        EXPECT_TRUE(fileTimeText(t, locale).contains("1902")) << fileTimeText(t, locale).toStdString();
}

TEST(FileTime, SortKeyIsSignedDecimal)
{
    EXPECT_EQ(fileTimeKey(129095547060000000ULL), "129095547060000000");
    EXPECT_EQ(fileTimeKey(0xFFFFFFFFFFFFFFFFULL), "-1");
}
