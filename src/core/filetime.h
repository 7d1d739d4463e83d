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

// The sort key: the FILETIME as signed decimal text.
inline QString fileTimeKey(quint64 filetime) { return QString::number(qint64(filetime)); }

} // namespace glintra
