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
    return locale.toString(local.date(), QLocale::ShortFormat) + QLatin1Char(' ')
        + locale.toString(local.time(), longTimeFormat(locale));
}

} // namespace glintra
