#pragma once
// FILETIME (100 ns since 1601-01-01 UTC) to the local date-time text of the lists.

#include <QLocale>
#include <QString>

namespace glintra {

// Empty for 0 and for values the local-time conversion cannot represent.
// Seconds are 64-bit, so times after 2038 keep their real date.
QString fileTimeText(quint64 filetime, const QLocale &locale = QLocale());

// The sort key: the FILETIME as signed decimal text.
inline QString fileTimeKey(quint64 filetime) { return QString::number(qint64(filetime)); }

} // namespace glintra
