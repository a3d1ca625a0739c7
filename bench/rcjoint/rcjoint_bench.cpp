// The joint engine as the SS7 import drives it: up to eight calculations per joint, each case
// carrying the file's whole column and beam lists.
#include <benchmark/benchmark.h>

#include <string>

#include "tools/rcjoint/joint_calc.h"

using namespace torvi;
using namespace torvi::rcjoint;

namespace {

ojson sample1() { return sample_cases().at(0); }

// A mark made of a prefix and a number (appended, which keeps GCC 12's overlap warning quiet).
std::string mark(const char* prefix, int i) { return std::string(prefix).append(std::to_string(i)); }

// Sample 1 taking its column and beams from lists of 100 columns and 300 beams, the marks it
// uses placed last so that every lookup walks the whole list.
ojson listed_sample1() {
    ojson c = sample1();
    c["sec_direct"] = false;
    c["sec_direct_b"] = false;
    ojson cols = ojson::object(), beams = ojson::object();
    for (int i = 0; i < 99; ++i) cols[mark("C", i)] = {{"Dx", 800.0 + i}, {"Dy", 800.0}, {"fc", "Fc30"}};
    cols["C1X"] = {{"Dx", 900.0}, {"Dy", 750.0}, {"fc", "Fc30"}};
    auto end = [](int t1, int t2, int b1) {
        return ojson{{"t", {t1, t2, 0}}, {"b", {b1, 0, 0}}, {"dtt", 100.0}, {"dtb", 100.0}};
    };
    for (int i = 0; i < 298; ++i)
        beams[mark("G", i)] = {{"bb", 400.0}, {"Db", 750.0}, {"fc", ""}, {"dia", "D29"}, {"L", end(3, 2, 3)}, {"R", end(3, 2, 3)}};
    beams["8G1"] = {{"bb", 400.0}, {"Db", 750.0}, {"fc", ""}, {"dia", "D29"}, {"L", end(3, 2, 3)}, {"R", end(3, 2, 3)}};
    beams["8G2"] = {{"bb", 400.0}, {"Db", 750.0}, {"fc", ""}, {"dia", "D29"}, {"L", end(3, 2, 3)}, {"R", end(3, 2, 3)}};
    c["col_list"] = std::move(cols);
    c["beam_list"] = std::move(beams);
    c["col_name"] = "C1X";
    return c;
}

// Beams on all four sides, inclined in plan both ways: each direction gets a component.
ojson inclined_both_ways() {
    ojson c = sample1();
    for (const char* s : {"U", "D"}) {
        c[s] = c["L"];
        c[s]["none"] = false;
    }
    c["L"]["cos"] = 0.9;
    c["L"]["skew_side"] = "上側";
    c["U"]["cos"] = 0.8;
    c["U"]["skew_side"] = "左側";
    c["D"]["cos"] = 0.6;
    c["D"]["skew_side"] = "右側";
    c["Y"]["pos"]["QD"] = 300.0;
    c["Y"]["neg"]["QD"] = 280.0;
    return c;
}

void run(benchmark::State& state, const ojson& c) {
    for (auto _ : state) {
        CalcResult r = calculate(c, 1.0);
        benchmark::DoNotOptimize(r);
    }
}

void BM_CalculateSample1(benchmark::State& state) { run(state, sample1()); }
void BM_CalculateSample1FromLists(benchmark::State& state) { run(state, listed_sample1()); }
void BM_CalculateInclinedBothWays(benchmark::State& state) { run(state, inclined_both_ways()); }

}  // namespace

BENCHMARK(BM_CalculateSample1);
BENCHMARK(BM_CalculateSample1FromLists);
BENCHMARK(BM_CalculateInclinedBothWays);
