// What the joint window does after each edit (engine, summary, tables, steps) and the report of
// a large imported file.
#include <benchmark/benchmark.h>

#include <string>

#include "tools/rcjoint/joint_report.h"
#include "tools/rcjoint/joint_steps.h"
#include "tools/rcjoint/joint_views.h"

using namespace torvi;
using namespace torvi::rcjoint;

namespace {

// A name made of a prefix and a number (appended, which keeps GCC 12's overlap warning quiet).
std::string named(const char* prefix, int i, const char* suffix = "") {
    std::string s(prefix);
    s.append(std::to_string(i)).append(suffix);
    return s;
}

void BM_RecalcSample1(benchmark::State& state) {
    const ojson c = sample_cases().at(0);
    for (auto _ : state) {
        const CalcResult r = calculate(c);
        auto s = summary(c, r);
        auto t = result_tables(c, r);
        auto st = steps(c, r);
        benchmark::DoNotOptimize(s);
        benchmark::DoNotOptimize(t);
        benchmark::DoNotOptimize(st);
    }
}
BENCHMARK(BM_RecalcSample1)->Unit(benchmark::kMillisecond);

// 1,000 cases as an import makes them: each carries the file's lists (100 columns, 300 beams)
// and SS7's records; three are worked examples.
std::vector<ojson> imported_file() {
    ojson cols = ojson::object(), beams = ojson::object();
    for (int i = 0; i < 100; ++i) cols[named("C", i)] = {{"Dx", 900.0}, {"Dy", 750.0}, {"fc", "Fc30"}};
    auto end = [](int t1, int t2, int b1) {
        return ojson{{"t", {t1, t2, 0}}, {"b", {b1, 0, 0}}, {"dtt", 100.0}, {"dtb", 100.0}};
    };
    for (int i = 0; i < 300; ++i)
        beams[named("G", i)] = {{"bb", 400.0}, {"Db", 750.0}, {"fc", ""}, {"dia", "D29"}, {"L", end(3, 2, 3)}, {"R", end(3, 2, 3)}};
    const ojson ss7 = {{"short", {{"X", {{"shape", "十"}, {"kA", 10}, {"QAj", 3544.9}, {"pos", {{"ratio", 0.47}}}}}}},
                       {"gua", {{"X", {{"pos", {{"Tu", 1586}}}, {"neg", {{"Tu", -1586}}}}}}}};
    std::vector<ojson> cases;
    const ojson base = sample_cases().at(0);
    for (int i = 0; i < 1000; ++i) {
        ojson c = base;
        c["title"] = named("8FL X", i, "-Y1");
        c["sec_direct"] = false;
        c["sec_direct_b"] = false;
        c["col_list"] = cols;
        c["beam_list"] = beams;
        c["col_name"] = named("C", i % 100);
        c["L"]["name"] = named("G", i % 300);
        c["R"]["name"] = named("G", (i + 1) % 300);
        c["ss7"] = ss7;
        c["is_example"] = i % 400 == 0;
        cases.push_back(std::move(c));
    }
    return cases;
}

void BM_Report1000(benchmark::State& state) {
    const std::vector<ojson> cases = imported_file();
    // Every case must calculate, or the figure would time error rows.
    for (const auto& c : cases) calculate(c);
    for (auto _ : state) {
        const std::string h = build_report("RC柱梁接合部", cases, [](const ojson& c) { return calculate(c); }, 1.0);
        benchmark::DoNotOptimize(h);
    }
}
BENCHMARK(BM_Report1000)->Unit(benchmark::kMillisecond);

}  // namespace
