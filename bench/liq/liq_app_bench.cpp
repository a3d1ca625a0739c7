// The liquefaction window: showing the largest case the soil grid takes, and the report HTML of
// 50 and of 100 cases (the window's recalculation is timed with every other window in
// bench/windows).
#include <benchmark/benchmark.h>

#include <QApplication>

#include "bench/bench_app.h"
#include "tools/liq/liq_app.h"
#include "tools/liq/liq_report.h"

using namespace torvi;
using namespace torvi::liq;

namespace {

QApplication& app() { return bench::offscreen_app("liq_app_bench"); }

// 30 layers 0.7 m apart down to 21 m (the last ones beyond 20 m), N 2 to 25, Fc 5 to 40 %.
ojson profile30() {
    ojson c = new_case("30層");
    c["accels"] = ojson::array({150.0, 200.0, 300.0});
    ojson layers = ojson::array();
    for (int k = 0; k < 30; ++k)
        layers.push_back({{"z", 0.7 * (k + 1)}, {"N", 2 + (k * 7) % 24}, {"g", 17.5}, {"Fc", 5 + (k * 3) % 36}});
    c["layers"] = layers;
    return c;
}

// A case of the largest size the grid takes shown, after a case of one layer (the grid grows from
// 2 to 501 rows and back each time).
void BM_ShowCase500Rows(benchmark::State& state) {
    app();
    LiqApp w;
    w.init(QString());
    ojson big = profile30();
    ojson layers = ojson::array();
    for (int k = 0; k < MAX_SOIL_ROWS; ++k) layers.push_back({{"z", 0.1 * (k + 1)}, {"N", 5}, {"g", 17.5}, {"Fc", 10}});
    big["layers"] = layers;
    ojson small = profile30();
    small["layers"] = ojson::array({layers[0]});
    w.cases = {small, big};
    w.show();
    for (auto _ : state) {
        w.goto_case(1);
        w.goto_case(0);
    }
}
BENCHMARK(BM_ShowCase500Rows)->Unit(benchmark::kMillisecond);

void BM_ReportHtml50Cases(benchmark::State& state) {
    std::vector<ojson> cases;
    for (int i = 0; i < 50; ++i) cases.push_back(i % 2 ? profile30() : new_case("サンプル"));
    for (auto _ : state) benchmark::DoNotOptimize(build_report(cases));
}
BENCHMARK(BM_ReportHtml50Cases)->Unit(benchmark::kMillisecond);

// 100 cases, the sample and the 30-layer profile in turn.
void BM_ReportHtml100Cases(benchmark::State& state) {
    std::vector<ojson> cases;
    for (int i = 0; i < 100; ++i) cases.push_back(i % 2 ? profile30() : new_case("サンプル"));
    qsizetype chars = 0;
    for (auto _ : state) {
        const QString h = build_report(cases);
        chars = h.size();
        benchmark::DoNotOptimize(chars);
    }
    state.counters["kchars"] = double(chars) / 1000;
}
BENCHMARK(BM_ReportHtml100Cases)->Unit(benchmark::kMillisecond);

}  // namespace
