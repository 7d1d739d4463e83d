#include "core/filetime.h"

#include <QDateTime>
#include <QRegularExpression>

namespace glintra {

// The locale's long time format without its time-zone field: the desktop's "long time"
// is hours, minutes and seconds.
static QString longTimeFormat(const QLocale &locale)
{
    QString format = locale.timeFormat(QLocale::LongFormat);
    static const QRegularExpression zone(QStringLiteral("\\s*\\bt+\\b\\s*"));
    format.replace(zone, QStringLiteral(" "));
    return format.trimmed();
}

// The locale's short date format with the year in four digits: a cached picture may be a
// century older than its neighbours, and "02" would not say which.
static QString shortDateFormat(const QLocale &locale)
{
    QString format = locale.dateFormat(QLocale::ShortFormat);
    static const QRegularExpression shortYear(QStringLiteral("(?<!y)y{1,3}(?!y)"));
    format.replace(shortYear, QStringLiteral("yyyy"));
    return format;
}

QString fileTimeText(quint64 filetime, const QLocale &locale)
{
    if (filetime == 0)
        return {};
    constexpr qint64 kEpochDifference = 11644473600LL; // seconds from 1601 to 1970
    const qint64 seconds = qint64(filetime / 10000000ULL) - kEpochDifference;
    const QDateTime utc = QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
    if (!utc.isValid())
        return {};
    const QDateTime local = utc.toLocalTime();
    if (!local.isValid())
        return {};
    return locale.toString(local.date(), shortDateFormat(locale)) + QLatin1Char(' ')
        + locale.toString(local.time(), longTimeFormat(locale));
}

} // namespace glintra
