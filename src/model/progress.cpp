/*
 * Tracks a long operation's percentage and formats its times. A reader calls begin, then set
 * directly or through ProgressStride, then end; each of these calls changed.
 */
#include "model/progress.h"

#include "i18n/ui_texts.h"

#include <algorithm>

namespace glintra {

void Progress::begin(int minimum, int maximum)
{
    active_ = true;
    // An empty title keeps the product name showing until set stores a percentage.
    applicationTitle_.clear();
    minimum_ = minimum;
    maximum_ = maximum;
    position_ = minimum;
    changed();
}

void Progress::set(int position)
{
    position_ = std::min(position, maximum_);
    // One percent sign: a doubled one was only ever the escape of a format string.
    headerCaption_ = QString::number(position_) + QStringLiteral(" %");
    applicationTitle_ = headerCaption_;
    changed();
}

void Progress::end()
{
    active_ = false;
    headerCaption_ = texts_.text(TxtFileDetails);
    currentWindowCaption_ = windowCaption;
    applicationTitle_.clear();
    changed();
}

QString Progress::applicationTitle() const
{
    return showsPercentage() ? applicationTitle_ : texts_.text(TxtProductName);
}

QString durationText(qint64 seconds)
{
    seconds = std::max<qint64>(seconds, 0);
    const qint64 h = seconds / 3600, m = seconds / 60 % 60, sec = seconds % 60;
    const QString tail = QStringLiteral("%1").arg(sec, 2, 10, QLatin1Char('0'));
    if (h > 0)
        return QStringLiteral("%1:%2:%3").arg(h).arg(m, 2, 10, QLatin1Char('0')).arg(tail);
    return QStringLiteral("%1:%2").arg(m).arg(tail);
}

QString remainingTimeText(qint64 done, qint64 total, qint64 elapsedMs)
{
    if (done <= 0 || elapsedMs <= 0)
        return QStringLiteral("?");
    // Scales the elapsed time by remaining over done, and 0.5 rounds to the nearest second: 25 of
    // 100 in 10,000 ms leaves "0:30".
    return durationText(qint64(double(total - done) * double(elapsedMs) / double(done) / 1000.0 + 0.5));
}

void ProgressStride::step()
{
    // Under 100 items the stride is 0, so each step adds a percent. With 250 it is 2, so 100 is
    // passed after 200 items and set caps the position at the maximum.
    if (++counter_ < stride_)
        return;
    counter_ = 0;
    ++percent_;
    if (progress_.position() < percent_)
        progress_.set(percent_);
}

} // namespace glintra
