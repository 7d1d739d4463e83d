#pragma once
// The main() of every benchmark: a Qt application object on the offscreen platform, then the
// registered benchmarks.

#include <benchmark/benchmark.h>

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
