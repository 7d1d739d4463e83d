#pragma once
// The main() of every benchmark: a Qt application object on the offscreen platform, then the
// registered benchmarks.

#include <QFile>
#include <QString>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>
#include <vector>

// The yardstick every figure is reported beside: reading the same file from start to end in
// 1 MiB blocks, nothing else. Returns the bytes read.
inline qint64 plainRead(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    std::vector<char> block(1 << 20);
    qint64 total = 0;
    for (ssize_t n; (n = ::read(fd, block.data(), block.size())) > 0;)
        total += n;
    ::close(fd);
    return total;
}

inline void benchPlainRead(benchmark::State &bench, const QString &path)
{
    qint64 bytes = 0;
    for (auto _ : bench)
        benchmark::DoNotOptimize(bytes = plainRead(path));
    bench.SetBytesProcessed(bench.iterations() * bytes);
}

template <typename Application>
int runBenchmarks(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
