// The steel beam window: the showing of a five-span case with the automatic section selection
// (fill every input, then recalculate; the recalculation alone is timed with every other window
// in bench/windows).
#include <benchmark/benchmark.h>

#include <QApplication>

#include "bench/bench_app.h"
#include "bench/sbeam_app/five_spans.h"
#include "tools/sbeam/sbeam_app.h"
#include "tools/sbeam/sbeam_calc.h"

using namespace torvi;

namespace {

QApplication& app() { return bench::offscreen_app("sbeam_app_bench"); }

void BM_WindowLoadCaseFiveSpansAuto(benchmark::State& state) {
    app();
    sbeam_app::SBeamApp w;
    w.init(QString());
    w.cases = {bench::sbeam_five_spans()};
    for (auto _ : state) {
        w.load_case();
        benchmark::DoNotOptimize(w.result);
    }
}
BENCHMARK(BM_WindowLoadCaseFiveSpansAuto)->Unit(benchmark::kMillisecond);

}  // namespace
