// The Brute Force Attack over a generated file of 1 GiB held in the page cache (noise with a
// JFIF image in every MiB), beside a plain read of the same file. The scan reads the file in
// blocks as the plain read does and searches each block while it is still in the processor's
// cache, so it should take little longer than the read itself.

#include "carve/carving_scanner.h"
#include "carve_writer.h"
#include "model/viewer_state.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include "bench_main.h"

#include <benchmark/benchmark.h>

using namespace glintra;

namespace {

constexpr int kMebibytes = 1024;

const QString &carvingFile()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.filePath(QStringLiteral("carve.bin"));
        if (!fixtures::writeLargeCarvingFile(p, kMebibytes))
            qFatal("could not write the benchmark file");
        plainRead(p); // into the page cache
        return p;
    }();
    return path;
}

void BM_PlainReadCarveFile(benchmark::State &bench)
{
    benchPlainRead(bench, carvingFile());
}
BENCHMARK(BM_PlainReadCarveFile)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_BruteForceScan(benchmark::State &bench)
{
    int rows = 0;
    for (auto _ : bench) {
        ViewerState state;
        BruteForceScan(state, carvingFile());
        rows = state.list.rowCount();
    }
    bench.counters["rows"] = rows;
    bench.SetBytesProcessed(bench.iterations() * (qint64(kMebibytes) << 20));
}
BENCHMARK(BM_BruteForceScan)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks<QGuiApplication>(argc, argv);
}
