// Opening a Thumbs.db of a million entries into the window's list model and into the whole
// window, and sorting it there. Reports the time, the peak resident memory per row the open
// added, and the longest time the window's event loop did not turn.
//
// GLINTRA_BENCH_ROWS sets the entry count (1,000,000 unless set); GLINTRA_BENCH_THUMBS names
// an existing Thumbs.db to use instead of writing one (make_large writes them).

#include "viewer/open_document.h"
#include "mainwindow.h"
#include "thumbnail_model.h"
#include "thumbsdb_writer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include "bench_main.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

using namespace glintra;

namespace {

int rowsWanted()
{
    bool ok = false;
    const int rows = qEnvironmentVariableIntValue("GLINTRA_BENCH_ROWS", &ok);
    return ok && rows > 0 ? rows : 1000000;
}

const QString &largeFile()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString given = qEnvironmentVariable("GLINTRA_BENCH_THUMBS");
        if (!given.isEmpty() && QFile::exists(given))
            return given;
        const QString p = dir.filePath(QStringLiteral("Thumbs.db"));
        if (!fixtures::writeLargeThumbsDb(p, rowsWanted()))
            qFatal("could not write the benchmark file");
        return p;
    }();
    return path;
}

qint64 statusKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(strlen(field))).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// Lets the peak resident size start again from the current one.
void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// The longest time between two turns of the event loop while it is watched: a timer that
// asks to run every millisecond notes how long it was kept waiting.
class LoopWatch {
public:
    LoopWatch()
    {
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] { turn(); });
    }
    void start()
    {
        longest_ = 0;
        clock_.start();
        timer_.start();
    }
    // The longest wait up to now, the end of the watched work included.
    qint64 stop()
    {
        turn();
        timer_.stop();
        return longest_;
    }

private:
    void turn()
    {
        longest_ = std::max(longest_, clock_.restart());
    }
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 longest_ = 0;
};

// peak_bytes_per_row: the peak resident memory an open added, per row, from the state the
// open started in (the previous document still open, for the window's later rounds);
// first_peak_bytes_per_row: the same for the first open, from an empty window or model;
// held_bytes_per_row: what stays resident after the open, over what was before the first;
// first_open_ms: the first open of the run, which reads the file's directory (later opens of
// the unchanged file share what it read).
template <typename Open>
void measure(benchmark::State &bench, Open open)
{
    const QString &path = largeFile();
    double peakPerRow = 0, firstPeakPerRow = -1, heldPerRow = 0, firstOpenMs = -1;
    int rows = 0;
    malloc_trim(0);
    const qint64 empty = statusKiB("VmRSS:");
    for (auto _ : bench) {
        bench.PauseTiming();
        // Freed memory goes back to the system first, so the peak counts only what the open takes.
        malloc_trim(0);
        resetPeak();
        const qint64 before = statusKiB("VmRSS:");
        bench.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        rows = open(path);
        bench.PauseTiming();
        if (firstOpenMs < 0)
            firstOpenMs = double(clock.elapsed());
        peakPerRow = double(statusKiB("VmHWM:") - before) * 1024.0 / std::max(1, rows);
        if (firstPeakPerRow < 0)
            firstPeakPerRow = peakPerRow;
        malloc_trim(0);
        heldPerRow = double(statusKiB("VmRSS:") - empty) * 1024.0 / std::max(1, rows);
        bench.ResumeTiming();
    }
    bench.counters["peak_bytes_per_row"] = peakPerRow;
    bench.counters["first_peak_bytes_per_row"] = firstPeakPerRow;
    bench.counters["held_bytes_per_row"] = heldPerRow;
    bench.counters["first_open_ms"] = firstOpenMs;
    bench.counters["rows"] = rows;
}

void BM_OpenIntoListModel(benchmark::State &bench)
{
    measure(bench, [](const QString &path) {
        ViewerState state;
        ThumbnailModel model(state, state);
        OpenDocument(state, path);
        benchmark::DoNotOptimize(model.rowCount());
        return model.rowCount();
    });
}
BENCHMARK(BM_OpenIntoListModel)->Unit(benchmark::kMillisecond)->Iterations(3);

WindowOptions benchWindowOptions()
{
    WindowOptions options;
    static QTemporaryDir settings;
    options.settingsFolder = settings.path();
    return options;
}

void BM_OpenInWindow(benchmark::State &bench)
{
    MainWindow window(benchWindowOptions());
    window.resize(1000, 700);
    window.show();
    LoopWatch watch;
    qint64 longestWait = 0;
    measure(bench, [&](const QString &path) {
        watch.start();
        window.openDocument(path);
        longestWait = std::max(longestWait, watch.stop());
        return window.state().list.rowCount();
    });
    bench.counters["longest_loop_wait_ms"] = double(longestWait);
}
BENCHMARK(BM_OpenInWindow)->Unit(benchmark::kMillisecond)->Iterations(3);

// One click on each column header of an open document: number, name, modified, and the
// number column again to turn the order round.
void BM_SortInWindow(benchmark::State &bench)
{
    MainWindow window(benchWindowOptions());
    window.resize(1000, 700);
    window.show();
    window.openDocument(largeFile());
    LoopWatch watch;
    qint64 longestWait = 0;
    for (auto _ : bench) {
        for (int column : {1, 2, 0, 0}) {
            watch.start();
            window.onThumbnailColumnClicked(column);
            longestWait = std::max(longestWait, watch.stop());
        }
    }
    bench.counters["longest_loop_wait_ms"] = double(longestWait);
    bench.counters["rows"] = window.state().list.rowCount();
}
BENCHMARK(BM_SortInWindow)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks<QApplication>(argc, argv);
}
