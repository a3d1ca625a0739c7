// The liquefaction judgement after an edit (the window recalculates after a quiet time of
// 300 ms) and the SVG figures of the report.
#include <benchmark/benchmark.h>

#include "tools/liq/liq_calc.h"
#include "tools/liq/liq_charts.h"

using namespace torvi;

namespace {

// 30 layers of 0.65 m down to 19.5 m, all judged, at 150, 200 and 300 gal.
ojson profile30() {
    ojson c = liq::new_case("bench");
    c["accels"] = ojson::array({150.0, 200.0, 300.0});
    ojson layers = ojson::array();
    for (int k = 1; k <= 30; ++k)
        layers.push_back({{"z", 0.65 * k}, {"N", 2 + (k * 7) % 25}, {"g", 17.5 + 0.1 * (k % 5)}, {"Fc", 5.0 + k % 20}});
    c["layers"] = layers;
    return c;
}

void BM_Calculate30Layers3Accels(benchmark::State& st) {
    const ojson c = profile30();
    for (auto _ : st) {
        liq::LiqResult R = liq::calculate(c);
        benchmark::DoNotOptimize(R);
    }
}
BENCHMARK(BM_Calculate30Layers3Accels)->Unit(benchmark::kMicrosecond);

void BM_CalculateTypedInput(benchmark::State& st) {
    const liq::LiqInput in = liq::parse_case(profile30());
    for (auto _ : st) {
        liq::LiqResult R = liq::calculate(in);
        benchmark::DoNotOptimize(R);
    }
}
BENCHMARK(BM_CalculateTypedInput)->Unit(benchmark::kMicrosecond);

void BM_FiveSampleChartsToSvg(benchmark::State& st) {
    const ojson c = liq::new_case();
    const liq::LiqResult R = liq::calculate(c);
    for (auto _ : st) {
        QString all = plot::to_svg(liq::spec_profile(c, &R), 215, 360);
        all += plot::to_svg(liq::spec_resist(&R), 300, 260);
        all += plot::to_svg(liq::spec_gcy(&R), 300, 260);
        all += plot::to_svg(liq::spec_dnf(&R), 300, 260);
        all += plot::to_svg(liq::spec_beta(&R), 330, 260);
        benchmark::DoNotOptimize(all);
    }
}
BENCHMARK(BM_FiveSampleChartsToSvg)->Unit(benchmark::kMicrosecond);

}  // namespace
