// The analysis of typed input read once, in a workspace kept from one analysis to the next: what
// a search over sections or bars pays per analysis.
#include <benchmark/benchmark.h>

#include "tools/beam/beam_calc.h"

using namespace torvi;
using namespace torvi::beam;

ojson pinned_uniform_beam(int spans);

namespace {

void run_typed(benchmark::State& st, ojson c) {
    const BeamInput in = analysis_input(c);
    Workspace ws;
    for (auto _ : st) {
        analyze(in, ws);
        benchmark::DoNotOptimize(ws.spans().data());
    }
}

void BM_AnalyzeTypedPinnedUniformSpans(benchmark::State& st) {
    run_typed(st, pinned_uniform_beam(static_cast<int>(st.range(0))));
}

void BM_AnalyzeTypedSample(benchmark::State& st) { run_typed(st, sample_case()); }

}  // namespace

// Argument: the number of spans.
BENCHMARK(BM_AnalyzeTypedPinnedUniformSpans)->Arg(1)->Arg(4)->Arg(5)->Arg(16)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AnalyzeTypedSample)->Unit(benchmark::kMicrosecond);
