// The crane report of a 20-case file and of 100 samples: from results already calculated (the
// window's cache) and with the calculations; and the calculation steps of the sample case.
#include <benchmark/benchmark.h>

#include "tools/crane/crane_report.h"

using namespace torvi;
using namespace torvi::crane;

namespace {

// Twenty cases: the sample, and three spans with weak supports and fixed ends, in turn.
std::vector<ojson> twenty_cases() {
    std::vector<ojson> cases;
    for (int i = 0; i < 20; ++i) {
        ojson c = sample_case();
        c["title"] = "CG" + std::to_string(i + 1);
        if (i % 2) {
            c["spans"] = ojson::array({new_span(6.0), new_span(7.5), new_span(6.0)});
            for (auto& s : c["spans"]) s["n"] = 1;
            c["axes"] = ojson::array({"Y1", "Y2", "Y3", "Y4"});
            c["fix_L"] = true;
            c["fix_R"] = true;
            sync_sec(c);
        }
        cases.push_back(std::move(c));
    }
    return cases;
}

// The report of the cases from results calculated beforehand, as the window's cache holds them.
void report_from_results(benchmark::State& st, const std::vector<ojson>& cases) {
    std::vector<CraneResultPtr> cache;
    for (const ojson& c : cases) cache.push_back(calculate(c));
    const ResultFn from_cache = [&](size_t i, const ojson&) { return cache[i]; };
    size_t bytes = 0;
    for (auto _ : st) {
        const std::string h = build_report(cases, from_cache);
        bytes = h.size();
        benchmark::DoNotOptimize(h.data());
    }
    st.counters["bytes"] = double(bytes);
}

void BM_Report20CasesFromResults(benchmark::State& st) { report_from_results(st, twenty_cases()); }
BENCHMARK(BM_Report20CasesFromResults)->Unit(benchmark::kMillisecond);

void BM_Report20CasesWithCalculations(benchmark::State& st) {
    const auto cases = twenty_cases();
    for (auto _ : st) benchmark::DoNotOptimize(build_report(cases).size());
}
BENCHMARK(BM_Report20CasesWithCalculations)->Unit(benchmark::kMillisecond);

// 100 copies of the sample, from cached results (what the window's report command writes) and
// with the calculations.
std::vector<ojson> hundred_samples() {
    std::vector<ojson> cases;
    for (int i = 0; i < 100; ++i) {
        ojson c = sample_case();
        c["title"] = "CG" + std::to_string(i + 1);
        cases.push_back(std::move(c));
    }
    return cases;
}

void BM_Report100SamplesFromResults(benchmark::State& st) { report_from_results(st, hundred_samples()); }
BENCHMARK(BM_Report100SamplesFromResults)->Unit(benchmark::kMillisecond);

void BM_Report100SamplesWithCalculations(benchmark::State& st) {
    const auto cases = hundred_samples();
    for (auto _ : st) benchmark::DoNotOptimize(build_report(cases).size());
}
BENCHMARK(BM_Report100SamplesWithCalculations)->Unit(benchmark::kMillisecond);

void BM_StepsOfTheSample(benchmark::State& st) {
    const ojson c = sample_case();
    const auto R = calculate(c);
    for (auto _ : st) benchmark::DoNotOptimize(process_lines(c, *R).size());
}
BENCHMARK(BM_StepsOfTheSample)->Unit(benchmark::kMicrosecond);

}  // namespace
