// Listing a generated thumbnail cache and index of 200,000 entries. The cache is listed with
// small and with large images: listing reads entry headers only, so the rate must not fall
// as the images grow.

#include "cache_writer.h"
#include "core/byte_source.h"
#include "core/crc64.h"
#include "formats/thumbcache/cache_layout.h"
#include "formats/thumbcache/entry_checksum.h"
#include "viewer/open_document.h"
#include "model/viewer_state.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include "bench_main.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

using namespace glintra;

namespace {

constexpr int kEntries = 200000;

QTemporaryDir &benchDir()
{
    static QTemporaryDir dir;
    return dir;
}

// A generated cache in a folder of the benchmark's own, written on its first use.
const QString &cacheWrittenOnce(const QString &folderName, int entries, qsizetype imageBytes, fixtures::CacheGeneration generation)
{
    static std::map<QString, QString> paths;
    auto it = paths.find(folderName);
    if (it == paths.end()) {
        const QString folder = benchDir().filePath(folderName);
        QDir().mkpath(folder);
        const QString path = QDir(folder).filePath(QStringLiteral("thumbcache_256.db"));
        if (!fixtures::writeLargeCacheDb(path, entries, imageBytes, generation))
            qFatal("could not write the benchmark cache %s", qPrintable(folderName));
        it = paths.emplace(folderName, path).first;
    }
    return it->second;
}

const QString &cacheFile(qsizetype imageBytes)
{
    return cacheWrittenOnce(QStringLiteral("img%1").arg(imageBytes), kEntries, imageBytes, fixtures::CacheGeneration::Win7);
}

// Each listing is timed until its rows are there; freeing them afterwards is not counted. The
// walk of a large cache runs on a thread of its own, so every figure is wall time. A process's
// first listing also pays for the fresh memory of its rows (about 1 ms a MB on this kind of
// virtual machine); "warm" first lists the file once untimed, so the figures show the listing
// alone.
void listOnce(const QString &path)
{
    ViewerState state;
    OpenDocument(state, path);
}

void listRows(benchmark::State &bench, const QString &path, bool warm = false)
{
    if (warm)
        listOnce(path);
    int rows = 0;
    for (auto _ : bench) {
        auto state = std::make_unique<ViewerState>();
        OpenDocument(*state, path);
        rows = state->list.rowCount();
        bench.PauseTiming();
        state.reset();
        bench.ResumeTiming();
    }
    bench.counters["rows"] = rows;
    bench.SetItemsProcessed(bench.iterations() * rows);
}

void BM_PlainReadCache(benchmark::State &bench)
{
    benchPlainRead(bench, cacheFile(bench.range(0)));
}
BENCHMARK(BM_PlainReadCache)->Arg(2048)->Arg(8192)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_ListCache(benchmark::State &bench)
{
    listRows(bench, cacheFile(bench.range(0)), bench.range(1) != 0);
}
BENCHMARK(BM_ListCache)
    ->ArgNames({"image", "warm"})
    ->Args({2048, 0})
    ->Args({8192, 0})
    ->Args({8192, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

// The same, read through the walk's buffer whatever the system: where the listing reads from the
// mapping (cheap first touches of mapped pages), this is what it spares.
void BM_ListCacheThroughBuffer(benchmark::State &bench)
{
    setMappingChoice(MappingChoice::Never);
    listRows(bench, cacheFile(bench.range(0)), bench.range(1) != 0);
    setMappingChoice(MappingChoice::Measure);
}
BENCHMARK(BM_ListCacheThroughBuffer)
    ->ArgNames({"image", "warm"})
    ->Args({2048, 0})
    ->Args({8192, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

const QString &indexFile()
{
    static const QString path = [] {
        const QString p = benchDir().filePath(QStringLiteral("thumbcache_idx.db"));
        if (!fixtures::writeLargeIndexDb(p, kEntries, 2048))
            qFatal("could not write the benchmark index");
        return p;
    }();
    return path;
}

void BM_PlainReadIndex(benchmark::State &bench)
{
    benchPlainRead(bench, indexFile());
}
BENCHMARK(BM_PlainReadIndex)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_ListIndex(benchmark::State &bench)
{
    listRows(bench, indexFile());
}
BENCHMARK(BM_ListIndex)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// A Windows 10 cache and its index (2 KiB images), listed, and listed with both checksums of
// every entry verified: verifying reads every image, so it is set beside a plain read.
const QString &win10File(bool index)
{
    static const std::array<QString, 2> paths = [] {
        const QString folder = benchDir().filePath(QStringLiteral("win10"));
        QDir().mkpath(folder);
        const QString cache = QDir(folder).filePath(QStringLiteral("thumbcache_256.db"));
        const QString idx = QDir(folder).filePath(QStringLiteral("thumbcache_idx.db"));
        if (!fixtures::writeLargeCacheDb(cache, kEntries, 2048, fixtures::CacheGeneration::Win10)
            || !fixtures::writeLargeIndexDb(idx, kEntries, 2048, fixtures::CacheGeneration::Win10))
            qFatal("could not write the Windows 10 benchmark files");
        return std::array<QString, 2>{cache, idx};
    }();
    return paths[index ? 1 : 0];
}

void BM_PlainReadWin10Cache(benchmark::State &bench)
{
    benchPlainRead(bench, win10File(false));
}
BENCHMARK(BM_PlainReadWin10Cache)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_ListWin10Cache(benchmark::State &bench)
{
    listRows(bench, win10File(false), bench.range(0) != 0);
}
BENCHMARK(BM_ListWin10Cache)->ArgName("warm")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void listAndVerify(benchmark::State &bench, const QString &path, bool warm)
{
    int failed = 0, rows = 0;
    // As the CLI verifies: each entry while the listing walk holds it, so the file is read once.
    const ListedEntryBytes verifying = [&failed](int, Bytes entry, const CacheLayout &layout) {
        const auto sums = verifyHeldEntry(entry, layout);
        failed += !sums || !sums->ok();
    };
    if (warm) {
        ViewerState state;
        OpenDocument(state, path, verifying);
    }
    for (auto _ : bench) {
        auto state = std::make_unique<ViewerState>();
        failed = 0;
        OpenDocument(*state, path, verifying);
        rows = state->list.rowCount();
        bench.PauseTiming();
        state.reset();
        bench.ResumeTiming();
    }
    if (failed != 0)
        bench.SkipWithError("checksums of the generated cache do not match");
    bench.counters["rows"] = rows;
    bench.SetItemsProcessed(bench.iterations() * rows);
}

void BM_ListAndVerifyWin10Cache(benchmark::State &bench)
{
    listAndVerify(bench, win10File(false), bench.range(0) != 0);
}
BENCHMARK(BM_ListAndVerifyWin10Cache)->ArgName("warm")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_ListWin10Index(benchmark::State &bench)
{
    listRows(bench, win10File(true));
}
BENCHMARK(BM_ListWin10Index)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// A Windows 10 cache of the size real ones reach (30 MB), 2 KiB or 8 KiB images, listed and
// verified with crc64 held to each way in turn: what a wider fold gains on the whole task,
// beside a plain read of the same file. A way the processor lacks is skipped.
constexpr qint64 kRealSizeCache = 30'000'000;

const QString &realSizeCache(qsizetype imageBytes)
{
    // An entry is its image and about a hundred bytes of header and name.
    return cacheWrittenOnce(QStringLiteral("real-size%1").arg(imageBytes), int(kRealSizeCache / (imageBytes + 100)), imageBytes,
                            fixtures::CacheGeneration::Win10);
}

void BM_PlainReadRealSizeCache(benchmark::State &bench)
{
    benchPlainRead(bench, realSizeCache(bench.range(0)));
}
BENCHMARK(BM_PlainReadRealSizeCache)->ArgName("image")->Arg(2048)->Arg(8192)->Unit(benchmark::kMillisecond)->Repetitions(5)->UseRealTime();

void BM_ListAndVerifyRealSizeCache(benchmark::State &bench)
{
    const auto widest = Crc64Method(bench.range(1));
    if (!crc64MethodAvailable(widest)) {
        bench.SkipWithError("this processor cannot take the CRC this way");
        return;
    }
    setCrc64Widest(widest);
    listAndVerify(bench, realSizeCache(bench.range(0)), true);
    setCrc64Widest(Crc64Method::Fold16);
}
BENCHMARK(BM_ListAndVerifyRealSizeCache)
    ->ArgNames({"image", "widest"})
    ->ArgsProduct({{2048, 8192}, {int(Crc64Method::Tables), int(Crc64Method::Fold16)}})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->UseRealTime();

// The CRC of an image's first 1,024 bytes (what the data checksum takes whole) by each way the
// processor may allow, over a buffer in the processor's cache.
void BM_Crc64ImageHead(benchmark::State &bench)
{
    const auto method = Crc64Method(bench.range(0));
    if (!crc64MethodAvailable(method)) {
        bench.SkipWithError("this processor cannot take the CRC this way");
        return;
    }
    std::vector<std::byte> head(kDataChecksumHead);
    for (size_t i = 0; i < head.size(); ++i)
        head[i] = std::byte(i * 131 + 7);
    quint64 crc = 0;
    for (auto _ : bench)
        benchmark::DoNotOptimize(crc = crc64Using(method, Bytes(head), crc));
    bench.SetBytesProcessed(bench.iterations() * qint64(head.size()));
}
BENCHMARK(BM_Crc64ImageHead)
    ->ArgName("method")
    ->Arg(int(Crc64Method::Tables))
    ->Arg(int(Crc64Method::Fold16));

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks<QGuiApplication>(argc, argv);
}
