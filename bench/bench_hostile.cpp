// Hostile files of the shapes that once made readers loop or allocate without bound, large:
// each is opened and every row's picture asked for, as `list --decode` does. Time and the
// growth of the peak resident size stand beside a plain read of the same file.

#include "cache_writer.h"
#include "model/viewer_state.h"
#include "thumbsdb_writer.h"
#include "viewer/document_reader.h"
#include "viewer/open_document.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "bench_main.h"

#include <benchmark/benchmark.h>

using namespace glintra;

namespace {

// Opens malformed files, walks the pictures of all their rows, and records how far memory rose
// meanwhile. Both benchmarks take a shape number as their argument and get the path from
// hostileFile, which writes each file once and hands back the same path afterwards. The memory
// figure depends on order: the peak is reset, read, and read again after the pictures, while the
// state is still alive. The files share one temporary directory that is removed at exit.
QTemporaryDir &benchDir()
{
    static QTemporaryDir dir;
    return dir;
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The values serve as benchmark arguments and as keys of the path map. ShapeCount must stay last:
// DenseRange includes both ends, so 0 to ShapeCount - 1 runs the five shapes 0 to 4. A new shape
// also needs a case in hostileFile, or ok stays false and the process stops.
enum Shape { FatListedTwice, ChainsLoop, IndexZeroTail, CacheDataSizes, CatalogCount, ShapeCount };

const QString &hostileFile(int shape)
{
    static std::map<int, QString> paths;
    auto it = paths.find(shape);
    if (it != paths.end())
        return it->second;
    const QDir dir(benchDir().path());
    QString path;
    bool ok = false;
    switch (Shape(shape)) {
    case FatListedTwice:
        path = dir.filePath("fat_listed_twice.db");
        ok = writeBytes(path, fixtures::hostileCompoundFile(8 << 20, true));
        break;
    case ChainsLoop:
        path = dir.filePath("chains_loop.db");
        ok = writeBytes(path, fixtures::hostileCompoundFile(8 << 20, false));
        break;
    case IndexZeroTail:
        path = dir.filePath("thumbcache_idx.db");
        // Widened before the shift, since 5 << 30 is 5,368,709,120 and does not fit a 32-bit int.
        ok = fixtures::writeHostileIndex(path, qint64(5) << 30);
        break;
    case CacheDataSizes:
        path = dir.filePath("thumbcache_256.db");
        ok = fixtures::writeHostileCache(path, 1000);
        break;
    case CatalogCount: {
        path = dir.filePath("Thumbs.db");
        fixtures::ThumbsDb db = fixtures::standardThumbsDb(0x10, 7, 5);
        // Only the stated count changes, to the largest signed 32-bit value, 2,147,483,647; the
        // rest stays as standardThumbsDb built it.
        db.statedCount = 0x7FFFFFFF;
        ok = fixtures::writeThumbsDb(path, db);
        break;
    }
    case ShapeCount: break;
    }
    if (!ok)
        qFatal("could not write a hostile benchmark file");
    // The reference stays good while other shapes are added, because inserting into a std::map
    // does not move its elements.
    return paths.emplace(shape, path).first->second;
}

// From a line such as "VmHWM:   5120 kB" the first six characters are dropped and the first word
// of the rest, 5120, is returned. An unreadable file or an absent line gives 0.
qint64 peakKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// Writing 5 makes the kernel set the peak resident size back to the current one. If the file
// cannot be opened, the earlier peak stands and growth below it goes unseen.
void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

void BM_PlainReadHostile(benchmark::State &bench)
{
    benchPlainRead(bench, hostileFile(int(bench.range(0))));
}
BENCHMARK(BM_PlainReadHostile)->DenseRange(0, ShapeCount - 1)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_OpenAndDecodeHostile(benchmark::State &bench)
{
    const QString &path = hostileFile(int(bench.range(0)));
    qint64 growth = 0;
    int rows = 0;
    for (auto _ : bench) {
        resetPeak();
        const qint64 before = peakKiB();
        ViewerState state;
        OpenDocument(state, path);
        forEachRowPicture(state, state, 0, state.list.rowCount() - 1, [](int, int, const QImage &) {});
        rows = state.list.rowCount();
        // A rise from 40,000 to 52,000 counts as 12,000. The largest is kept because later
        // iterations can reuse memory the first left resident, and so show less growth.
        growth = std::max(growth, peakKiB() - before);
    }
    bench.counters["rows"] = rows;
    bench.counters["peak_growth_KiB"] = double(growth);
}
BENCHMARK(BM_OpenAndDecodeHostile)->DenseRange(0, ShapeCount - 1)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks<QCoreApplication>(argc, argv);
}
