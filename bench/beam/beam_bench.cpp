// The beam engine's analysis: the sample case, a 5-span beam under a uniform load and 16 spans
// with 10 loads each, for the fixed-moment method and the repeated distribution.
#include <benchmark/benchmark.h>

#include "tools/beam/beam_calc.h"

using namespace torvi;
using namespace torvi::beam;

namespace {

const char* method_of(int exact) { return exact ? "精算（収束計算）" : "固定モーメント法"; }

ojson uniform_beam(int spans) {
    ojson c = new_case();
    c["spans"] = ojson::array();
    for (int i = 0; i < spans; ++i) {
        ojson s = new_span();
        s["loads"] = ojson::array({{{"shape", "uni"}, {"prm", {{"A", 3.0}, {"w", 8.0}}}, {"both", false}}});
        c["spans"].push_back(s);
    }
    return c;
}

ojson loaded_beam() {
    static const std::vector<std::pair<const char*, ojson>> shapes = {
        {"trap45", {{"A", 1.8}, {"w", 6.0}}}, {"uni", {{"A", 1.0}, {"w", 5.3}}},
        {"P_half", {{"P", 20.0}}},            {"P_n", {{"P", 5.0}, {"n", 4}}},
        {"tri45", {{"w", 3.0}}},              {"dual_half", {{"A", 1.5}, {"w", 4.0}}},
        {"trap", {{"A", 1.0}, {"B", 2.0}, {"C", 1.0}, {"D", 2.0}, {"w", 3.0}}},
        {"part", {{"A", 1.0}, {"B", 3.0}, {"C", 1.0}, {"D", 1.0}, {"w", 2.0}}},
        {"P1P2", {{"A", 1.0}, {"B", 2.0}, {"C", 2.0}, {"P1", 10.0}, {"P2", 10.0}, {"P3", 5.0}}},
        {"tri_third", {{"A", 1.2}, {"w", 4.0}}},
    };
    ojson c = new_case();
    c["spans"] = ojson::array();
    for (int i = 0; i < 16; ++i) {
        ojson s = new_span(6.0 + 0.2 * (i % 5));
        for (const auto& [key, prm] : shapes) s["loads"].push_back({{"shape", key}, {"prm", prm}, {"both", true}});
        c["spans"].push_back(s);
    }
    return c;
}

void run(benchmark::State& st, ojson c) {
    c["method"] = method_of(static_cast<int>(st.range(0)));
    for (auto _ : st) {
        auto r = analyze(c);
        benchmark::DoNotOptimize(r);
    }
}

void BM_AnalyzeSample(benchmark::State& st) { run(st, sample_case()); }
void BM_AnalyzeFiveSpansUniform(benchmark::State& st) { run(st, uniform_beam(5)); }
void BM_AnalyzeSixteenSpansTenLoads(benchmark::State& st) { run(st, loaded_beam()); }

}  // namespace

// Argument 0: fixed-moment method; 1: repeated distribution until converged.
BENCHMARK(BM_AnalyzeSample)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AnalyzeFiveSpansUniform)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AnalyzeSixteenSpansTenLoads)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
