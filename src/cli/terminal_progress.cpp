#include "cli/terminal_progress.h"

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

void TerminalProgress::update(qint64 done, qint64 total, int found)
{
    if (!shown_ || clock_.elapsed() - lastDraw_ < kRedrawMs)
        return;
    lastDraw_ = clock_.elapsed();
    const double share = total > 0 ? double(done) / double(total) : 1.0;
    const int filled = int(share * kBarWidth);
    const QByteArray bar = QByteArray(filled, '#') + QByteArray(kBarWidth - filled, '.');
    const double seconds = std::max(0.001, lastDraw_ / 1000.0);
    const double rate = double(done) / seconds;
    const QByteArray left = rate > 0 ? durationText(qint64(double(total - done) / rate)) : QByteArray("?");
    // Carriage return and erase to the end of the line: the line is drawn over in place.
    std::fprintf(stderr, "\r\033[K%3d%% [%s] %s, %s left, %d found", int(share * 100), bar.constData(),
                 rateText(rate).constData(), left.constData(), found);
    std::fflush(stderr);
    drawn_ = true;
}

void TerminalProgress::updateItems(qint64 done, qint64 total, const char *items)
{
    if (!shown_ || clock_.elapsed() - lastDraw_ < kRedrawMs)
        return;
    lastDraw_ = clock_.elapsed();
    const double share = total > 0 ? double(done) / double(total) : 1.0;
    const int filled = int(share * kBarWidth);
    const QByteArray bar = QByteArray(filled, '#') + QByteArray(kBarWidth - filled, '.');
    const double rate = double(done) / std::max(0.001, lastDraw_ / 1000.0);
    const QByteArray left = rate > 0 ? durationText(qint64(double(total - done) / rate)) : QByteArray("?");
    std::fprintf(stderr, "\r\033[K%3d%% [%s] %lld of %lld %s, %s left", int(share * 100), bar.constData(), qlonglong(done),
                 qlonglong(total), items, left.constData());
    std::fflush(stderr);
    drawn_ = true;
}

void TerminalProgress::updateWalk(qint64 folders, qint64 files, int found)
{
    if (!shown_ || clock_.elapsed() - lastDraw_ < kRedrawMs)
        return;
    lastDraw_ = clock_.elapsed();
    std::fprintf(stderr, "\r\033[K%lld folders, %lld files, %d found, %s", (long long)folders, (long long)files, found,
                 durationText(lastDraw_ / 1000).constData());
    std::fflush(stderr);
    drawn_ = true;
}

void TerminalProgress::finish()
{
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
    while (bytesPerSecond >= 1000 && unit < 4) {
        bytesPerSecond /= 1000;
        ++unit;
    }
    const int decimals = unit == 0 || bytesPerSecond >= 100 ? 0 : bytesPerSecond >= 10 ? 1 : 2;
    return QByteArray::number(bytesPerSecond, 'f', decimals) + ' ' + kUnits[unit];
}

QByteArray durationText(qint64 seconds)
{
    seconds = std::max<qint64>(seconds, 0);
    const qint64 h = seconds / 3600, m = seconds / 60 % 60, s = seconds % 60;
    const QByteArray ss = QByteArray::number(s).rightJustified(2, '0');
    if (h > 0)
        return QByteArray::number(h) + ':' + QByteArray::number(m).rightJustified(2, '0') + ':' + ss;
    return QByteArray::number(m) + ':' + ss;
}

} // namespace glintra::cli
