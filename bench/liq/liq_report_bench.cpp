// The liquefaction report of 100 cases: the sample and a 30-layer profile at three accelerations
// in turn, each case converted, calculated and written with its five charts.
#include <benchmark/benchmark.h>

#include "tools/liq/liq_report.h"

using namespace torvi;
using namespace torvi::liq;

namespace {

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

void BM_Report100Cases(benchmark::State& state) {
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
BENCHMARK(BM_Report100Cases)->Unit(benchmark::kMillisecond);

}  // namespace
