// The crane window's own work around the engine: a cache hit (the sorted-key case text), putting
// the sample case into the form, and one accepted edit written back into the case.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>

#include "bench/bench_app.h"
#include "tools/crane/crane_app.h"

using namespace torvi;
using namespace torvi::crane;

namespace {

QApplication& app() { return bench::offscreen_app("crane_app_bench"); }

CraneApp& window() {
    app();
    static CraneApp* w = [] {
        auto* x = new CraneApp();
        x->engine = [](const ojson&) { return std::make_shared<const CraneResult>(); };
        x->init({});
        return x;
    }();
    return *w;
}

void BM_CacheHitSample(benchmark::State& state) {
    CraneApp& w = window();
    w.calc_cached(w.case_());
    for (auto _ : state) benchmark::DoNotOptimize(w.calc_cached(w.case_()));
}
BENCHMARK(BM_CacheHitSample);

void BM_LoadCaseSample(benchmark::State& state) {
    CraneApp& w = window();
    for (auto _ : state) w.load_case();
}
BENCHMARK(BM_LoadCaseSample);

void BM_TypedEditApplied(benchmark::State& state) {
    CraneApp& w = window();
    auto* e = w.findChild<QLineEdit*>("var:mark");
    int k = 0;
    for (auto _ : state) e->setText(QString::number(++k % 2));
}
BENCHMARK(BM_TypedEditApplied);

}  // namespace
