// Listing and decoding a generated Thumbs.db of 10,000 entries.

#include "viewer/open_document.h"
#include "viewer/document_reader.h"
#include "viewer/thumbsdb_document.h"
#include "thumbsdb_writer.h"
#include "model/viewer_state.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include "bench_main.h"

#include <benchmark/benchmark.h>

using namespace glintra;

namespace {

// Times four uses of one generated file: reading it, listing it, decoding all its thumbnails and
// showing a single one. Files are kept by entry count and written on the first request, so
// benchmarks asking for the same count share one. Listing starts from an empty state in every
// iteration, while the two decoding benchmarks list the file once before their loops and work from
// those rows. The returned reference stays valid as further counts are added to the map.
const QString &largeThumbsDb(int entries)
{
    static QTemporaryDir dir;
    static std::map<int, QString> paths;
    auto it = paths.find(entries);
    if (it == paths.end()) {
        const QString path = dir.filePath(QStringLiteral("Thumbs_%1.db").arg(entries));
        if (!fixtures::writeLargeThumbsDb(path, entries))
            qFatal("could not write the benchmark file");
        it = paths.emplace(entries, path).first;
    }
    return it->second;
}

void BM_PlainReadThumbsDb(benchmark::State &bench)
{
    benchPlainRead(bench, largeThumbsDb(int(bench.range(0))));
}
BENCHMARK(BM_PlainReadThumbsDb)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ListThumbsDb(benchmark::State &bench)
{
    const QString &path = largeThumbsDb(int(bench.range(0)));
    for (auto _ : bench) {
        // The state is built and destroyed inside the timed loop, so freeing the rows is part of
        // this figure.
        ViewerState state;
        OpenDocument(state, path);
        benchmark::DoNotOptimize(state.list.rowCount());
    }
    // Items come from the entry count asked for, not from the rows listed: 3 iterations at 10,000
    // count as 30,000.
    bench.SetItemsProcessed(bench.iterations() * bench.range(0));
}
BENCHMARK(BM_ListThumbsDb)->Arg(10000)->Unit(benchmark::kMillisecond);

// Every thumbnail decoded with the compound file opened once, as the CLI's --decode does.
void BM_DecodeAllThumbnails(benchmark::State &bench)
{
    const QString &path = largeThumbsDb(int(bench.range(0)));
    ViewerState state;
    OpenDocument(state, path);
    for (auto _ : bench) {
        int decoded = 0;
        // Only code 0 counts as decoded, so one row with another code leaves the sum below
        // rowCount and the run is reported as an error.
        forEachRowPicture(state, state, 0, state.list.rowCount() - 1, [&](int, int code, const QImage &) { decoded += code == 0; });
        if (decoded != state.list.rowCount())
            bench.SkipWithError("a thumbnail did not decode");
    }
    bench.SetItemsProcessed(bench.iterations() * bench.range(0));
}
BENCHMARK(BM_DecodeAllThumbnails)->Arg(10000)->Unit(benchmark::kMillisecond);

// One selection in the window: open the compound file, find and decode one thumbnail.
void BM_ShowOneThumbnail(benchmark::State &bench)
{
    const QString &path = largeThumbsDb(int(bench.range(0)));
    ViewerState state;
    OpenDocument(state, path);
    // Looked up before the loop, so finding the name is not timed. The list must hold at least one
    // row, as an empty one would make the index -1.
    const QString last = state.list.row(state.list.rowCount() - 1).record->streamName;
    for (auto _ : bench) {
        QImage image;
        // The storage is opened and closed in every iteration, which puts the cost of opening into
        // the figure. If opening fails, the image stays null and its width is 0.
        if (OpenCatalogStorage(state, state, path))
            ShowThumbnail(state, state, image, last);
        CloseCatalogStorage(state);
        benchmark::DoNotOptimize(image.width());
    }
}
BENCHMARK(BM_ShowOneThumbnail)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks<QGuiApplication>(argc, argv);
}
