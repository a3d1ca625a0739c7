// The bond engine and window: calculate of the sample (reading the case, 36 end results at
// most, the cut-off lengths), its record, the views and the report HTML of a 100-case file (the
// window's recalculation is timed with every other window in bench/windows).
#include <benchmark/benchmark.h>

#include <QApplication>

#include "bench/bench_app.h"
#include "tools/bond/bond_app.h"
#include "tools/bond/bond_calc.h"
#include "tools/bond/bond_views.h"

using namespace torvi;

namespace {

QApplication& app() { return bench::offscreen_app("bond_bench"); }

void BM_CalculateSample(benchmark::State& state) {
    const ojson c = bond::sample_case();
    for (auto _ : state) {
        bond::Result r = bond::calculate(c);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_CalculateSample)->Unit(benchmark::kMicrosecond);

void BM_CalculateTypedSample(benchmark::State& state) {
    const bond::Input in = bond::read_input(bond::sample_case());
    for (auto _ : state) {
        bond::Result r = bond::calculate(in);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_CalculateTypedSample)->Unit(benchmark::kMicrosecond);

void BM_ResultRecordSample(benchmark::State& state) {
    const bond::Result r = bond::calculate(bond::sample_case());
    for (auto _ : state) {
        ojson j = bond::to_json(r);
        benchmark::DoNotOptimize(j);
    }
}
BENCHMARK(BM_ResultRecordSample)->Unit(benchmark::kMicrosecond);

void BM_ViewsSample(benchmark::State& state) {
    app();
    const bond::Result r = bond::calculate(bond::sample_case());
    for (auto _ : state) {
        auto s = bond::summary(r);
        auto t = bond::result_tables(r);
        auto st = bond::steps(r);
        benchmark::DoNotOptimize(s);
        benchmark::DoNotOptimize(t);
        benchmark::DoNotOptimize(st);
    }
}
BENCHMARK(BM_ViewsSample)->Unit(benchmark::kMicrosecond);

void BM_ReportHtml100Cases(benchmark::State& state) {
    app();
    bond::BondApp w;
    w.init(QString());
    w.cases.clear();
    for (int i = 0; i < 100; ++i) {
        ojson c = bond::sample_case();
        c["title"] = "FG" + std::to_string(i + 1);
        w.cases.push_back(c);
    }
    for (auto _ : state) {
        QString h = w.build_report();
        benchmark::DoNotOptimize(h);
    }
}
BENCHMARK(BM_ReportHtml100Cases)->Unit(benchmark::kMillisecond);

}  // namespace
