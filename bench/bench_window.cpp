// Opening a 100,000-entry Thumbs.db into the window's list model, and into the whole window.
// Reports the time and the peak resident memory per row the open added.

#include "viewer/open_document.h"
#include "mainwindow.h"
#include "thumbnail_model.h"
#include "thumbsdb_writer.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include "bench_main.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

using namespace glintra;

namespace {

constexpr int kRows = 100000;

const QString &largeFile()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.filePath(QStringLiteral("Thumbs.db"));
        if (!fixtures::writeLargeThumbsDb(p, kRows))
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

template <typename Open>
void measure(benchmark::State &bench, Open open)
{
    const QString &path = largeFile();
    double peakPerRow = 0;
    for (auto _ : bench) {
        bench.PauseTiming();
        // Freed memory goes back to the system first, so the peak counts only what the open takes.
        malloc_trim(0);
        resetPeak();
        const qint64 before = statusKiB("VmRSS:");
        bench.ResumeTiming();
        const int rows = open(path);
        bench.PauseTiming();
        peakPerRow = double(statusKiB("VmHWM:") - before) * 1024.0 / std::max(1, rows);
        bench.ResumeTiming();
    }
    bench.counters["peak_bytes_per_row"] = peakPerRow;
    bench.counters["rows"] = kRows;
}

void BM_OpenIntoListModel(benchmark::State &bench)
{
    measure(bench, [](const QString &path) {
        ViewerState state;
        ThumbnailModel model(state);
        OpenDocument(state, path);
        benchmark::DoNotOptimize(model.rowCount());
        return model.rowCount();
    });
}
BENCHMARK(BM_OpenIntoListModel)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OpenInWindow(benchmark::State &bench)
{
    WindowOptions options;
    static QTemporaryDir settings;
    options.settingsFolder = settings.path();
    TForm1 window(options);
    window.resize(1000, 700);
    window.show();
    measure(bench, [&](const QString &path) {
        window.openDocument(path);
        return window.state().list.rowCount();
    });
}
BENCHMARK(BM_OpenInWindow)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks<QApplication>(argc, argv);
}
