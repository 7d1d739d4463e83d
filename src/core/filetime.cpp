#include "core/filetime.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTimeZone>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace glintra {

QString fileTimeTimeFormat(const QLocale &locale)
{
    // The locale's long time format without its time-zone field: the desktop's "long time"
    // is hours, minutes and seconds. Some locales bracket the zone ("H:mm:ss (t)" in Spanish):
    // the brackets go with it, or every date would end in an empty " ( )".
    QString format = locale.timeFormat(QLocale::LongFormat);
    static const QRegularExpression zone(QStringLiteral("\\s*(\\(\\s*t+\\s*\\)|\\bt+\\b)\\s*"));
    format.replace(zone, QStringLiteral(" "));
    return format.trimmed();
}

QString fileTimeUtcText(quint64 filetime)
{
    constexpr quint64 kTicksPerSecond = 10000000;
    constexpr qint64 kFirstYear10000 = 253402300800LL; // 10000-01-01 in seconds since 1970
    if (filetime == 0 || filetime > quint64(std::numeric_limits<qint64>::max()))
        return {};
    const qint64 unixSeconds = qint64(filetime / kTicksPerSecond) - 11644473600LL;
    if (unixSeconds >= kFirstYear10000)
        return {};
    const QDateTime utc = QDateTime::fromSecsSinceEpoch(unixSeconds, Qt::UTC);
    QString text = utc.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    if (const quint64 fraction = filetime % kTicksPerSecond)
        text += QStringLiteral(".%1").arg(fraction, 7, 10, QLatin1Char('0'));
    return text + QLatin1Char('Z');
}

QString fileTimeDateFormat(const QLocale &locale)
{
    // The year in four digits: a cached picture may be a century older than its neighbours,
    // and "02" would not say which.
    QString format = locale.dateFormat(QLocale::ShortFormat);
    static const QRegularExpression shortYear(QStringLiteral("(?<!y)y{1,3}(?!y)"));
    format.replace(shortYear, QStringLiteral("yyyy"));
    return format;
}

namespace {

constexpr qint64 kEpochDifference = 11644473600LL; // seconds from 1601 to 1970
constexpr qint64 kSecondsPerDay = 86400;
constexpr qint64 kUnixEpochJulianDay = 2440588;

qint64 floorDiv(qint64 a, qint64 b)
{
    const qint64 q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Qt's conversion of one UTC second to local time, as the offset that gives the same local
// date and time; nothing where Qt cannot represent the time.
std::optional<qint64> qtLocalOffset(qint64 utcSeconds)
{
    const QDateTime utc = QDateTime::fromSecsSinceEpoch(utcSeconds, Qt::UTC);
    if (!utc.isValid())
        return std::nullopt;
    const QDateTime local = utc.toLocalTime();
    if (!local.isValid())
        return std::nullopt;
    return QDateTime(local.date(), local.time(), Qt::UTC).toSecsSinceEpoch() - utcSeconds;
}

// The local offsets met so far, as spans of UTC seconds [from, to) with one offset each. A span
// reaches from one transition of the zone to the next (no further than kReach either side),
// checked against Qt's own conversion at its ends and its middle; where the zone and Qt do not
// agree, the span is the UTC hour, checked at both ends, or else the one second.
class LocalOffsets {
public:
    std::optional<qint64> at(qint64 s)
    {
        followZoneVariable();
        ++asked_;
        if (last_ < spans_.size() && spans_[last_].holds(s))
            return spans_[last_].offset;
        auto after = std::upper_bound(spans_.begin(), spans_.end(), s, [](qint64 t, const Span &span) { return t < span.from; });
        if (after != spans_.begin() && std::prev(after)->holds(s)) {
            last_ = size_t(std::prev(after) - spans_.begin());
            return spans_[last_].offset;
        }
        // Dates scattered so widely that few share a span (a damaged list) are asked of Qt one
        // by one, as finding spans that serve no other date would cost more.
        if (++missed_ > 256 && missed_ * 4 > asked_)
            return qtLocalOffset(s);
        const auto found = discover(s);
        if (!found)
            return std::nullopt;
        Span span = *found;
        // Clipped to the gap it fills, so that the spans stay sorted and apart.
        if (after != spans_.end())
            span.to = std::min(span.to, after->from);
        if (after != spans_.begin())
            span.from = std::max(span.from, std::prev(after)->to);
        if (spans_.size() >= kMaxSpans) {
            spans_.clear();
            after = spans_.end();
        }
        last_ = size_t(spans_.insert(after, span) - spans_.begin());
        return span.offset;
    }

private:
    struct Span {
        qint64 from, to, offset;
        bool holds(qint64 s) const { return from <= s && s < to; }
    };
    static constexpr qint64 kReach = 31 * kSecondsPerDay;
    static constexpr size_t kMaxSpans = 4096; // hostile dates scattered over millennia

    // The spans hold for the zone named by TZ when they were found; another value starts afresh.
    void followZoneVariable()
    {
        const char *tz = std::getenv("TZ");
        if (zoneRead_ && (tz != nullptr) == zoneNamed_ && (!tz || zoneName_ == tz))
            return;
        zoneRead_ = true;
        zoneNamed_ = tz != nullptr;
        zoneName_ = tz ? tz : "";
        zone_ = QTimeZone::systemTimeZone();
        spans_.clear();
        last_ = 0;
        asked_ = missed_ = 0;
    }

    std::optional<Span> discover(qint64 s) const
    {
        const auto offset = qtLocalOffset(s);
        if (!offset)
            return std::nullopt;
        const auto holds = [&](qint64 t) { return qtLocalOffset(t) == offset; };
        const auto secondOf = [](const QDateTime &at) { return floorDiv(at.toMSecsSinceEpoch() + 999, 1000); };
        if (zone_.isValid() && zone_.offsetFromUtc(QDateTime::fromSecsSinceEpoch(s, Qt::UTC)) == *offset) {
            qint64 from = s - kReach, to = s + kReach;
            const QTimeZone::OffsetData before = zone_.previousTransition(QDateTime::fromSecsSinceEpoch(s + 1, Qt::UTC));
            if (before.atUtc.isValid())
                from = std::max(from, secondOf(before.atUtc));
            const QTimeZone::OffsetData next = zone_.nextTransition(QDateTime::fromSecsSinceEpoch(s, Qt::UTC));
            if (next.atUtc.isValid())
                to = std::min(to, secondOf(next.atUtc));
            if (from <= s && s < to && holds(from) && holds(to - 1) && holds(from + (to - from) / 2))
                return Span{from, to, *offset};
        }
        const qint64 hour = floorDiv(s, 3600) * 3600;
        if (holds(hour) && holds(hour + 3599))
            return Span{hour, hour + 3600, *offset};
        return Span{s, s + 1, *offset};
    }

    std::vector<Span> spans_;
    size_t last_ = 0;
    quint64 asked_ = 0;
    quint64 missed_ = 0;
    bool zoneRead_ = false;
    bool zoneNamed_ = false;
    std::string zoneName_;
    QTimeZone zone_;
};

// A locale's formats and the texts written with them lately: a date text per day and a time
// text per second of the day, each in a slot of its own number.
class LocaleTexts {
public:
    explicit LocaleTexts(const QLocale &locale)
        : locale_(locale), dateFormat_(fileTimeDateFormat(locale)), timeFormat_(fileTimeTimeFormat(locale))
    {
    }
    const QLocale &locale() const { return locale_; }

    const QString &dateText(qint64 day)
    {
        DaySlot &slot = days_[size_t(day) % days_.size()];
        if (!slot.used || slot.day != day) {
            slot.text = locale_.toString(QDate::fromJulianDay(day + kUnixEpochJulianDay), dateFormat_);
            slot.day = day;
            slot.used = true;
        }
        return slot.text;
    }

    const QString &timeText(int second)
    {
        TimeSlot &slot = times_[size_t(second) % times_.size()];
        if (slot.second != second) {
            slot.text = locale_.toString(QTime::fromMSecsSinceStartOfDay(second * 1000), timeFormat_);
            slot.second = second;
        }
        return slot.text;
    }

private:
    struct DaySlot {
        qint64 day = 0;
        bool used = false;
        QString text;
    };
    struct TimeSlot {
        int second = -1;
        QString text;
    };
    QLocale locale_;
    QString dateFormat_;
    QString timeFormat_;
    std::array<DaySlot, 1024> days_;
    std::array<TimeSlot, 4096> times_;
};

struct FileTimeCaches {
    LocalOffsets offsets;
    std::vector<std::unique_ptr<LocaleTexts>> locales; // the most recently used first

    LocaleTexts &textsOf(const QLocale &locale)
    {
        if (!locales.empty() && locales.front()->locale() == locale)
            return *locales.front();
        auto it = std::find_if(locales.begin(), locales.end(), [&](const auto &t) { return t->locale() == locale; });
        if (it == locales.end()) {
            if (locales.size() >= 8)
                locales.pop_back();
            locales.push_back(std::make_unique<LocaleTexts>(locale));
            it = std::prev(locales.end());
        }
        std::rotate(locales.begin(), it, std::next(it));
        return *locales.front();
    }
};

// One set per thread: the caches are not shared, so they need no lock.
FileTimeCaches &caches()
{
    thread_local FileTimeCaches perThread;
    return perThread;
}

} // namespace

QString fileTimeText(quint64 filetime, const QLocale &locale)
{
    if (filetime == 0)
        return {};
    const qint64 seconds = qint64(filetime / 10000000ULL) - kEpochDifference;
    FileTimeCaches &c = caches();
    const auto offset = c.offsets.at(seconds);
    if (!offset)
        return {};
    const qint64 local = seconds + *offset;
    const qint64 day = floorDiv(local, kSecondsPerDay);
    LocaleTexts &texts = c.textsOf(locale);
    return texts.dateText(day) + QLatin1Char(' ') + texts.timeText(int(local - day * kSecondsPerDay));
}

} // namespace glintra
