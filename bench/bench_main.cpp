/*
 * Runs the selected benchmarks, then the registered end steps.
 */
#include <benchmark/benchmark.h>

#include "bench/bench_main.h"

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    auto& steps = torvi::bench::end_steps();
    while (!steps.empty()) {
        // Taken off the list before it runs, so a step may itself register another.
        auto step = std::move(steps.back());
        steps.pop_back();
        step();
    }
    return 0;
}
