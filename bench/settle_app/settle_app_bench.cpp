// The settlement window's report HTML of a 20-case file (the window's recalculation is timed with
// every other window in bench/windows).
#include <benchmark/benchmark.h>

#include "tools/settle/settle_calc.h"
#include "tools/settle/settle_report.h"

using namespace torvi;
using namespace torvi::settle;

namespace {

void BM_ReportHtml20Cases(benchmark::State& state) {
    std::vector<ojson> cases;
    for (int i = 0; i < 20; ++i) cases.push_back(new_case("沈下" + std::to_string(i + 1)));
    for (auto _ : state) {
        QString h;
        for (const ojson& c : cases) h += report_case(c);
        benchmark::DoNotOptimize(h);
    }
}
BENCHMARK(BM_ReportHtml20Cases)->Unit(benchmark::kMillisecond);

}  // namespace
