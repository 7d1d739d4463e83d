#include "core/filetime.h"

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>
#include <random>
#include <ctime>
#include <vector>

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

// ISO 8601 in UTC whatever the local zone; the fraction only where there is one.
TEST(FileTime, UtcTextIsIso8601WithZ)
{
    const quint64 may2004 = filetimeOf(QDateTime(QDate(2004, 5, 6), QTime(9, 30, 0), Qt::UTC));
    const quint64 year10000 = filetimeOf(QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59), Qt::UTC)) + 10000000ULL;
    const struct {
        quint64 filetime;
        const char *expected;
    } cases[] = {
        {0, ""},
        {may2004, "2004-05-06T09:30:00Z"},
        {may2004 + 1, "2004-05-06T09:30:00.0000001Z"},
        {may2004 + 5000000, "2004-05-06T09:30:00.5000000Z"},
        {1, "1601-01-01T00:00:00.0000001Z"},
        {year10000 - 1, "9999-12-31T23:59:59.9999999Z"},
        {year10000, ""},
        {0xFFFFFFFFFFFFFFFFULL, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(fileTimeUtcText(c.filetime), c.expected) << c.filetime;
}

TEST(FileTime, SortKeyIsSignedDecimal)
{
    EXPECT_EQ(fileTimeKey(129095547060000000ULL), "129095547060000000");
    EXPECT_EQ(fileTimeKey(0xFFFFFFFFFFFFFFFFULL), "-1");
}

namespace {

// Qt's own conversion, the reference the cached offsets must match.
QString qtText(qint64 utcSeconds, const QLocale &locale)
{
    const QDateTime local = QDateTime::fromSecsSinceEpoch(utcSeconds, Qt::UTC).toLocalTime();
    return locale.toString(local.date(), fileTimeDateFormat(locale)) + QLatin1Char(' ')
        + locale.toString(local.time(), fileTimeTimeFormat(locale));
}

qint64 qtOffset(qint64 utcSeconds)
{
    return QDateTime::fromSecsSinceEpoch(utcSeconds, Qt::UTC).toLocalTime().offsetFromUtc();
}

// The seconds at which the local offset changes within the year, found with Qt's conversion:
// day by day, then to the second.
std::vector<qint64> offsetChanges(int year)
{
    std::vector<qint64> changes;
    const qint64 start = QDateTime(QDate(year, 1, 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
    for (qint64 day = start; day < start + 366 * 86400; day += 86400) {
        qint64 lo = day, hi = day + 86400;
        const qint64 before = qtOffset(lo);
        if (before == qtOffset(hi))
            continue;
        while (hi - lo > 1) {
            const qint64 mid = lo + (hi - lo) / 2;
            (qtOffset(mid) == before ? lo : hi) = mid;
        }
        changes.push_back(hi);
    }
    return changes;
}

class ZoneVariable {
public:
    explicit ZoneVariable(const char *zone) : saved_(qgetenv("TZ")), had_(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~ZoneVariable()
    {
        had_ ? qputenv("TZ", saved_) : qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray saved_;
    bool had_;
};

} // namespace

// Around every change of the local offset (summer time both ways, a zone's first standard
// time, the years past 2038 that follow the zone's rule), in zones north and south, asked in
// an order that is not the order of time: each text is the one Qt's conversion gives.
TEST(FileTime, MatchesQtAroundEveryOffsetChange)
{
    const QLocale locales[] = {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German, QLocale::Germany)};
    struct Case {
        const char *zone;
        std::vector<int> years;
    } cases[] = {
        {"Europe/Berlin", {1893, 1916, 1945, 1980, 1996, 2021, 2037, 2038, 2040, 2100, 2400}},
        {"America/New_York", {1883, 1974, 2006, 2007, 2039, 2199}},
        {"Australia/Sydney", {2008, 2024, 2050}},
        {"UTC", {1601, 2024}},
    };
    for (const Case &c : cases) {
        if (!QTimeZone(c.zone).isValid())
            continue; // no zone data for it on this system
        const ZoneVariable zone(c.zone);
        std::vector<qint64> times;
        int changes = 0;
        for (int year : c.years) {
            const std::vector<qint64> found = offsetChanges(year);
            changes += int(found.size());
            for (qint64 t : found)
                for (qint64 d : {-3601LL, -3600LL, -1800LL, -1LL, 0LL, 1LL, 1799LL, 3599LL, 3600LL, 7200LL})
                    times.push_back(t + d);
            for (int month = 1; month <= 12; ++month)
                times.push_back(QDateTime(QDate(year, month, 15), QTime(12, 34, 56), Qt::UTC).toSecsSinceEpoch());
        }
        if (QByteArray(c.zone) != "UTC") {
            EXPECT_GE(changes, 2) << c.zone; // the zone is known to this system
        }
        std::mt19937 shuffle(20260101);
        std::shuffle(times.begin(), times.end(), shuffle);
        for (const QLocale &locale : locales)
            for (qint64 t : times)
                ASSERT_EQ(fileTimeText(quint64(t + 11644473600LL) * 10000000ULL + 9999999ULL, locale).toStdString(),
                          qtText(t, locale).toStdString())
                    << c.zone << " at " << t << " in " << locale.name().toStdString();
    }
}

// The largest FILETIMEs lie in year 60056: Qt still converts them, and so must the cache.
TEST(FileTime, FarFutureAndEarliestTimes)
{
    const ZoneVariable zone("Europe/Berlin");
    const QLocale locale(QLocale::English, QLocale::UnitedStates);
    for (quint64 ft : {1ULL, 10000000ULL, 0x7FFFFFFFFFFFFFFFULL, 0x8000000000000000ULL, 0xFFFFFFFFFFFFFFFFULL}) {
        const qint64 seconds = qint64(ft / 10000000ULL) - 11644473600LL;
        EXPECT_EQ(fileTimeText(ft, locale).toStdString(), qtText(seconds, locale).toStdString()) << ft;
    }
}

// The zone is left out with whatever the locale puts around it: no date ends in an empty
// bracket or a stray blank.
TEST(FileTime, TimeFormatsLeaveNoTraceOfTheZone)
{
    const quint64 t = filetimeOf(QDateTime(QDate(2008, 3, 12), QTime(10, 11, 12), Qt::UTC));
    for (const QLocale &locale : {QLocale(QLocale::Spanish, QLocale::Spain), QLocale(QLocale::Catalan, QLocale::Spain),
                                  QLocale(QLocale::Persian, QLocale::Iran), QLocale(QLocale::Chinese, QLocale::China),
                                  QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German, QLocale::Germany)}) {
        const QString format = fileTimeTimeFormat(locale), text = fileTimeText(t, locale);
        EXPECT_FALSE(format.contains(QLatin1Char('t')) || format.contains(QLatin1Char('(')) || format != format.trimmed())
            << locale.name().toStdString() << ": " << format.toStdString();
        EXPECT_FALSE(text.contains(QLatin1Char('(')) || text.contains(QLatin1Char(')')) || text != text.trimmed()) << text.toStdString();
    }
}
