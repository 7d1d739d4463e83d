#pragma once
// FILETIME (100 ns since 1601-01-01 UTC) to the local date-time text of the lists.

#include <QLocale>
#include <QString>

namespace glintra {

// Empty for 0 and for values the local-time conversion cannot represent.
// Seconds are 64-bit, so times after 2038 keep their real date.
// The text is what Qt's own local-time conversion and the locale's formats give; the offset
// from UTC is asked of Qt once per span of time with one offset, and the formats once per
// locale, so a list of a million dates costs arithmetic, not a million zone look-ups.
QString fileTimeText(quint64 filetime, const QLocale &locale = QLocale());

// The formats fileTimeText writes with: the locale's short date format with a four-digit
// year, and its long time format without the zone.
QString fileTimeDateFormat(const QLocale &locale);
QString fileTimeTimeFormat(const QLocale &locale);

// ISO 8601 in UTC with a "Z": "2004-05-12T19:30:00Z", the fraction of a second in seven digits
// only where the FILETIME has one. Empty for 0 and for times outside the years 1601 to 9999.
QString fileTimeUtcText(quint64 filetime);

// The sort key: the FILETIME as signed decimal text.
inline QString fileTimeKey(quint64 filetime) { return QString::number(qint64(filetime)); }

} // namespace glintra
