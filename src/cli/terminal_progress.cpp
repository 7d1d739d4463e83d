/*
 * Keeps one status line on standard error and redraws it in place while a long command runs. Each
 * update call first asks due(), which drops calls that come too soon and otherwise stamps
 * lastDraw_, the elapsed time that the rate and time left are then worked out from. finish()
 * erases the line, and a later update may draw it again.
 */
#include "cli/terminal_progress.h"

#include "model/progress.h"

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace glintra::cli {

namespace {

constexpr int kBarWidth = 30;
constexpr qint64 kRedrawMs = 200;

} // namespace

TerminalProgress::TerminalProgress() : shown_(::isatty(STDERR_FILENO) == 1)
{
    clock_.start();
}

namespace {

// The share done as a bar, and the time left at the rate so far.
struct Share {
    int percent;
    QByteArray bar;
    double rate; // per second
    QByteArray left;
};

// For 50 of 200 after 2000 ms: 25 percent, 7 of 30 cells filled (7.5 cut down), 25 a second, 6
// seconds left. A total of zero counts as complete, and the floor of 0.001 s keeps the first draw
// from dividing by zero.
Share shareOf(qint64 done, qint64 total, qint64 elapsedMs)
{
    const double share = total > 0 ? double(done) / double(total) : 1.0;
    const int filled = int(share * kBarWidth);
    const double rate = double(done) / std::max(0.001, elapsedMs / 1000.0);
    return {int(share * 100), QByteArray(filled, '#') + QByteArray(kBarWidth - filled, '.'), rate,
            rate > 0 ? durationText(qint64(double(total - done) / rate)).toLatin1() : QByteArray("?")};
}

} // namespace

bool TerminalProgress::due()
{
    // lastDraw_ starts at -1000, so the first call passes at once.
    if (!shown_ || clock_.elapsed() - lastDraw_ < kRedrawMs)
        return false;
    lastDraw_ = clock_.elapsed();
    return true;
}

void TerminalProgress::draw(const QByteArray &line)
{
    // Carriage return and erase to the end of the line: the line is drawn over in place.
    std::fprintf(stderr, "\r\033[K%s", line.constData());
    std::fflush(stderr);
    drawn_ = true;
}

void TerminalProgress::update(qint64 done, qint64 total, int found)
{
    if (!due())
        return;
    const Share s = shareOf(done, total, lastDraw_);
    draw(QByteArray::number(s.percent).rightJustified(3) + "% [" + s.bar + "] " + rateText(s.rate) + ", " + s.left + " left, "
         + QByteArray::number(found) + " found");
}

void TerminalProgress::updateItems(qint64 done, qint64 total, const char *items)
{
    if (!due())
        return;
    const Share s = shareOf(done, total, lastDraw_);
    draw(QByteArray::number(s.percent).rightJustified(3) + "% [" + s.bar + "] " + QByteArray::number(done) + " of "
         + QByteArray::number(total) + ' ' + items + ", " + s.left + " left");
}

void TerminalProgress::updateWalk(qint64 folders, qint64 files, int found)
{
    if (!due())
        return;
    draw(QByteArray::number(folders) + " folders, " + QByteArray::number(files) + " files, " + QByteArray::number(found)
         + " found, " + durationText(lastDraw_ / 1000).toLatin1());
}

void TerminalProgress::finish()
{
    // The destructor calls this too, so a second call must write nothing.
    if (!drawn_)
        return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    drawn_ = false;
}

QByteArray rateText(double bytesPerSecond)
{
    static const char *const kUnits[] = {"B/s", "kB/s", "MB/s", "GB/s", "TB/s"};
    int unit = 0;
    // Stops at the last unit, so larger rates stay in TB/s.
    while (bytesPerSecond >= 1000 && unit < 4) {
        bytesPerSecond /= 1000;
        ++unit;
    }
    // About three digits are shown: 45600000 becomes 45.6 MB/s; plain bytes get no decimals.
    const int decimals = unit == 0 || bytesPerSecond >= 100 ? 0 : bytesPerSecond >= 10 ? 1 : 2;
    return QByteArray::number(bytesPerSecond, 'f', decimals) + ' ' + kUnits[unit];
}

} // namespace glintra::cli
