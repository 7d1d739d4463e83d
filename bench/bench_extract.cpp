// Extracting every row of a generated Thumbs.db and of a generated cache, 10,000 each, beside
// a plain copy of the same bytes into as many files: what naming, the report, the manifest,
// its hashes and (for Thumbs.db) decoding and encoding the thumbnails cost over the copy itself.

#include "cache_writer.h"
#include "extract/batch_extraction.h"
#include "model/viewer_state.h"
#include "thumbsdb_writer.h"
#include "viewer/open_document.h"

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>

#include "bench_main.h"

#include <benchmark/benchmark.h>

using namespace glintra;

namespace {

// Measures the cost of extracting every row of a document against copying the same bytes with bare
// system calls. Each pair of benchmarks shares one generated document, written on its first use,
// which falls before the timing loop. In both loops the timer is paused while an output folder is
// made and later removed, so only the reading, converting and writing in between is timed.
// Documents and output folders lie under one temporary directory that goes when the process exits.
constexpr int kRows = 10000;

QTemporaryDir &benchDir()
{
    static QTemporaryDir dir;
    return dir;
}

const QString &thumbsDb()
{
    // The lambda runs once, on the first call. A failed write ends the process in qFatal, so no
    // benchmark goes on to time a missing document.
    static const QString path = [] {
        const QString p = benchDir().filePath(QStringLiteral("Thumbs.db"));
        if (!fixtures::writeLargeThumbsDb(p, kRows))
            qFatal("could not write the benchmark Thumbs.db");
        return p;
    }();
    return path;
}

const QString &cacheDb()
{
    static const QString path = [] {
        const QString p = benchDir().filePath(QStringLiteral("thumbcache_256.db"));
        if (!fixtures::writeLargeCacheDb(p, kRows, 2048))
            qFatal("could not write the benchmark cache");
        return p;
    }();
    return path;
}

// The counter is shared by all the benchmarks and never goes back, giving out0, out1, out2 and so
// on. Each iteration therefore starts in a folder of its own even if an earlier one could not be
// removed; plainCopy depends on that, because O_EXCL refuses a name that exists.
QString freshFolder()
{
    static int run = 0;
    const QString folder = benchDir().filePath(QStringLiteral("out%1").arg(run++));
    QDir().mkpath(folder);
    return folder;
}

void extractAll(benchmark::State &bench, const QString &document)
{
    // Opened ahead of the loop, so listing the document is not in the figure; every iteration
    // extracts from this same state.
    ViewerState state;
    OpenDocument(state, document);
    ExtractionOptions options;
    options.selected = [](int) { return true; };
    qint64 files = 0;
    for (auto _ : bench) {
        bench.PauseTiming();
        options.destination = freshFolder();
        bench.ResumeTiming();
        const ExtractionOutcome outcome = ExtractRows(state, options);
        // Rows that produced no file are left out. Each iteration overwrites the count, and the
        // item rate multiplies the last one by the iterations, which relies on every iteration
        // extracting the same rows.
        files = std::count_if(outcome.rows.begin(), outcome.rows.end(), [](const ExtractedRow &r) { return bool(r.file); });
        bench.PauseTiming();
        QDir(options.destination).removeRecursively();
        bench.ResumeTiming();
    }
    bench.counters["files"] = double(files);
    bench.SetItemsProcessed(bench.iterations() * files);
}

// The yardstick: the document read from its start and cut into kRows new files of equal
// share, with plain read and write calls.
void plainCopy(benchmark::State &bench, const QString &document)
{
    const QByteArray whole = [&] {
        QFile file(document);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    // Rounded down: a document of 25,000,123 bytes gives shares of 2,500, file k starts at byte k
    // * 2,500, and the last 123 bytes go uncopied.
    const qsizetype share = whole.size() / kRows;
    for (auto _ : bench) {
        bench.PauseTiming();
        const QString folder = freshFolder();
        bench.ResumeTiming();
        const int in = ::open(QFile::encodeName(document).constData(), O_RDONLY | O_CLOEXEC);
        std::vector<char> buffer(static_cast<size_t>(share));
        for (int k = 0; k < kRows; ++k) {
            // pread takes its offset from k, so the single descriptor needs no seek between
            // shares.
            const ssize_t n = ::pread(in, buffer.data(), buffer.size(), off_t(k) * share);
            const QByteArray name = QFile::encodeName(folder + QStringLiteral("/%1.bin").arg(k));
            const int out = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (out >= 0 && n > 0)
                benchmark::DoNotOptimize(::write(out, buffer.data(), size_t(n)));
            ::close(out);
        }
        ::close(in);
        bench.PauseTiming();
        QDir(folder).removeRecursively();
        bench.ResumeTiming();
    }
    bench.SetItemsProcessed(bench.iterations() * kRows);
}

void BM_PlainCopyThumbsDb(benchmark::State &bench)
{
    plainCopy(bench, thumbsDb());
}
BENCHMARK(BM_PlainCopyThumbsDb)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ExtractThumbsDb(benchmark::State &bench)
{
    extractAll(bench, thumbsDb());
}
BENCHMARK(BM_ExtractThumbsDb)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PlainCopyCache(benchmark::State &bench)
{
    plainCopy(bench, cacheDb());
}
BENCHMARK(BM_PlainCopyCache)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ExtractCache(benchmark::State &bench)
{
    extractAll(bench, cacheDb());
}
BENCHMARK(BM_ExtractCache)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks<QGuiApplication>(argc, argv);
}
