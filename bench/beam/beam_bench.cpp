// The beam engine: analyze of the sample case, of a 5-span beam under a uniform load and of 16
// spans with 10 loads each, for the fixed-moment method and the repeated distribution; 1 to 16
// pinned 7.2 m spans under w 10 kN/m; calculate of the sample case; auto_rebar over a 20-case
// file with target "all". The analysis of typed input in a reused workspace is in
// beam_workspace_bench.cpp.
#include <benchmark/benchmark.h>

#include <chrono>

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

}  // namespace

// Pinned spans of 7.2 m under a uniform 10 kN/m (width 1 m, w 10), no self weight.
ojson pinned_uniform_beam(int spans) {
    ojson c = new_case();
    c["spans"] = ojson::array();
    for (int i = 0; i < spans; ++i) {
        ojson s = new_span(7.2);
        s["self_auto"] = false;
        s["loads"] = ojson::array({{{"shape", "uni"}, {"prm", {{"A", 1.0}, {"w", 10.0}}}, {"both", false}}});
        c["spans"].push_back(s);
    }
    return c;
}

namespace {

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

void BM_AnalyzePinnedUniformSpans(benchmark::State& st) {
    ojson c = pinned_uniform_beam(static_cast<int>(st.range(0)));
    for (auto _ : st) {
        auto r = analyze(c);
        benchmark::DoNotOptimize(r);
    }
}

// Argument N of 1, 4, 5, 16: the pinned uniform beams of all four sizes analysed in turn in every
// iteration, only the N-span analysis timed: each size among the others rather than alone (run a
// single size alone in its own process with --benchmark_filter=BM_AnalyzePinnedUniformSpans/N$).
void BM_AnalyzeInterleaved(benchmark::State& st) {
    std::vector<std::pair<int, ojson>> cs;
    for (int n : {1, 4, 5, 16}) cs.emplace_back(n, pinned_uniform_beam(n));
    for (auto _ : st)
        for (auto& [n, c] : cs) {
            if (n != st.range(0)) {
                auto r = analyze(c);
                benchmark::DoNotOptimize(r);
                continue;
            }
            const auto t0 = std::chrono::steady_clock::now();
            auto r = analyze(c);
            benchmark::DoNotOptimize(r);
            st.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        }
}

void BM_CalculateSample(benchmark::State& st) {
    ojson c = sample_case();
    c["rebar_table"] = default_rebar_table();
    c["auto_rebar"] = AUTO_REBAR_DEFAULT;
    for (auto _ : st) {
        auto r = calculate(c);
        benchmark::DoNotOptimize(r);
    }
}

// Twenty sample cases with loads scaled from 0.6 to 1.55 times, every span a target.
void BM_AutoRebarTwentyCases(benchmark::State& st) {
    std::vector<ojson> file;
    std::vector<std::pair<int, int>> targets;
    for (int k = 0; k < 20; ++k) {
        ojson c = sample_case();
        // Appended rather than "C" + …: GCC 12 warns wrongly (-Wrestrict) on the insert the
        // latter inlines.
        std::string title = "C";
        title += std::to_string(k + 1);
        c["title"] = title;
        c["rebar_table"] = default_rebar_table();
        c["auto_rebar"] = AUTO_REBAR_DEFAULT;
        for (auto& s : c["spans"])
            for (auto& l : s["loads"]) l["prm"]["w"] = l["prm"]["w"].get<double>() * (0.6 + 0.05 * k);
        for (int i = 0; i < 5; ++i) targets.push_back({k, i});
        file.push_back(std::move(c));
    }
    ojson setting = AUTO_REBAR_DEFAULT;
    setting["target"] = "all";
    for (auto _ : st) {
        std::vector<ojson> cases = file;
        auto r = auto_rebar(cases, targets, setting);
        benchmark::DoNotOptimize(r);
    }
    st.counters["per_case_us"] = benchmark::Counter(20, benchmark::Counter::kIsIterationInvariantRate |
                                                            benchmark::Counter::kInvert);
}

}  // namespace

// Argument 0: fixed-moment method; 1: repeated distribution until converged.
BENCHMARK(BM_AnalyzeSample)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AnalyzeFiveSpansUniform)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AnalyzeSixteenSpansTenLoads)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
// Argument: the number of spans.
BENCHMARK(BM_AnalyzePinnedUniformSpans)->Arg(1)->Arg(4)->Arg(5)->Arg(16)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AnalyzeInterleaved)->Arg(1)->Arg(4)->Arg(5)->Arg(16)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CalculateSample)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AutoRebarTwentyCases)->Unit(benchmark::kMillisecond);
