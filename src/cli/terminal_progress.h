#pragma once
// A progress line on standard error for long commands run at a terminal: the share done, the
// throughput and the time left. Nothing at all when standard error is not a terminal, so that
// logs and pipes get only the output.

#include <QByteArray>
#include <QElapsedTimer>
#include <QtGlobal>

namespace glintra::cli {

class TerminalProgress {
public:
    // Shown when standard error is a terminal.
    TerminalProgress();
    ~TerminalProgress() { finish(); }
    TerminalProgress(const TerminalProgress &) = delete;
    TerminalProgress &operator=(const TerminalProgress &) = delete;

    bool shown() const { return shown_; }
    // Redraws the line, at most five times a second.
    void update(qint64 done, qint64 total, int found);
    // The same for a count of items: "done of total files" in place of the throughput.
    void updateItems(qint64 done, qint64 total, const char *items);
    // The same for a walk, whose end is not known: folders and files met, files found.
    void updateWalk(qint64 folders, qint64 files, int found);
    // Clears the line.
    void finish();

private:
    // Whether a redraw is due (shown, and the last one long enough ago); notes it as drawn now.
    bool due();
    // Draws line over the last one.
    void draw(const QByteArray &line);

    bool shown_;
    bool drawn_ = false;
    QElapsedTimer clock_;
    qint64 lastDraw_ = -1000;
};

// "1.25 GB/s", "310 MB/s", "12 kB/s": decimal units, as disks are sold.
QByteArray rateText(double bytesPerSecond);

} // namespace glintra::cli
