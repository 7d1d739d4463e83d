// The folder search over a generated tree of 200,000 files in 20,000 folders (one Thumbs.db in
// every tenth folder), beside `find ROOT -iname thumbs.db` over the same tree in the same run.
// The walk lists each folder once and takes an entry's kind from its listing, as find does, so
// it should stay within 1.3 times of find. The tree lives under the temporary folder and is
// removed at the end.

#include "search_tree.h"
#include "model/viewer_state.h"
#include "search/folder_walk.h"
#include "search/search_session.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include "bench_main.h"

#include <benchmark/benchmark.h>

using namespace glintra;

namespace {

constexpr int kFolders = 20000;
constexpr int kFiles = 200000;

const QString &treeRoot()
{
    static QTemporaryDir dir;
    static const QString root = [] {
        const QString r = dir.filePath(QStringLiteral("tree"));
        if (!QDir().mkpath(r) || !fixtures::writeWideTree(r, kFolders, kFiles))
            qFatal("could not write the benchmark tree");
        QProcess::execute(QStringLiteral("find"), {r, QStringLiteral("-name"), QStringLiteral("none")}); // into the cache
        return r;
    }();
    return root;
}

void BM_FindIname(benchmark::State &bench)
{
    const QString root = treeRoot();
    for (auto _ : bench) {
        QProcess find;
        find.setStandardOutputFile(QProcess::nullDevice());
        find.start(QStringLiteral("find"), {root, QStringLiteral("-iname"), QStringLiteral("thumbs.db")});
        find.waitForFinished(-1);
    }
}
BENCHMARK(BM_FindIname)->Unit(benchmark::kMillisecond)->Iterations(5);

// The walk alone, with the per-folder status text the window shows.
void BM_FolderWalk(benchmark::State &bench)
{
    const QString root = treeRoot();
    UiTexts texts;
    int found = 0;
    for (auto _ : bench) {
        found = 0;
        QString status;
        SearchEvents events;
        events.folderEntered = [&](qint32 files, qint32 folders, const QString &name) {
            status = folderStatusText(texts, files, folders, name);
        };
        events.found = [&](TdbList) { ++found; };
        std::atomic<bool> stop{false};
        FolderWalk walk(events, &stop);
        walk.walk(root);
        benchmark::DoNotOptimize(status);
    }
    bench.counters["found"] = found;
}
BENCHMARK(BM_FolderWalk)->Unit(benchmark::kMillisecond)->Iterations(5);

// The whole search as the window and the CLI run it: the walk on its thread, every event queued
// to this one and taken into the list and the status panels.
void BM_SearchSession(benchmark::State &bench)
{
    const QString root = treeRoot();
    int rows = 0;
    for (auto _ : bench) {
        ViewerState state;
        SearchSession session(state, state, state.texts);
        session.start(root);
        session.waitForEnd();
        rows = state.found.rowCount();
    }
    bench.counters["found"] = rows;
}
BENCHMARK(BM_SearchSession)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks<QCoreApplication>(argc, argv);
}
