// The RC beam window: the report HTML of a 100-case file (the window's recalculation is timed
// with every other window in bench/windows).
#include <benchmark/benchmark.h>

#include <QApplication>

#include "bench/bench_app.h"
#include "tools/beam/beam_calc.h"
#include "tools/beam/beam_report.h"

using namespace torvi;

namespace {

QApplication& app() { return bench::offscreen_app("beam_app_bench"); }

void BM_ReportHtml100Cases(benchmark::State& state) {
    app();
    std::vector<ojson> cases;
    for (int i = 0; i < 100; ++i) {
        ojson c = beam::sample_case();
        c["title"] = "C" + std::to_string(i + 1);
        cases.push_back(c);
    }
    for (auto _ : state) {
        QString h = beam_app::build_report_html(cases);
        benchmark::DoNotOptimize(h);
    }
}
BENCHMARK(BM_ReportHtml100Cases)->Unit(benchmark::kMillisecond);

}  // namespace
