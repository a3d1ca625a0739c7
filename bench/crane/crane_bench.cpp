// The crane members and case readers: a section record for a member outside the tables (the
// fillet integration), one from the tables (computed once per process), the lightest H for an
// old span's I, the upgrade of an old case and a data file of 100 cases read and upgraded.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "core/data_file.h"
#include "tools/crane/crane_calc.h"

using namespace torvi;
using namespace torvi::crane;

namespace {

void BM_PropsOutsideTheTables(benchmark::State& st) {
    const ojson sec = ojson::parse(R"({"type":"H","dims":[650,250,12,22,14]})");
    for (auto _ : st) benchmark::DoNotOptimize(props(sec).Ix);
}
BENCHMARK(BM_PropsOutsideTheTables);

void BM_PropsFromTheTables(benchmark::State& st) {
    const ojson sec = ojson::parse(R"({"type":"I","dims":[600,190,16,35,38,19]})");
    for (auto _ : st) benchmark::DoNotOptimize(props(sec).Ix);
}
BENCHMARK(BM_PropsFromTheTables);

void BM_NearestByIx(benchmark::State& st) {
    for (auto _ : st) benchmark::DoNotOptimize(nearest_by_Ix(100000.0));
}
BENCHMARK(BM_NearestByIx);

void BM_UpgradeOldCase(benchmark::State& st) {
    const ojson old = ojson::parse(R"({"title":"旧","impact":1.1,"lateral":0.1,
        "spans":[{"L":6,"I":40000},{"L":7,"I":100000},{"L":6,"I":40000}],
        "wheels":[{"P":100,"a":0},{"P":100,"a":3.2},{"P":80,"a":5.0},{"P":80,"a":3.2}]})");
    for (auto _ : st) benchmark::DoNotOptimize(upgrade_case(old));
}
BENCHMARK(BM_UpgradeOldCase);

void BM_ReadFile100Cases(benchmark::State& st) {
    QTemporaryDir dir;
    const QString path = dir.filePath("many.crn");
    std::vector<ojson> cases;
    for (int i = 0; i < 100; ++i) {
        ojson c = sample_case();
        c["title"] = "CG" + std::to_string(i + 1);
        cases.push_back(std::move(c));
    }
    crane_file::write_crn(path, cases, 1.0);
    for (auto _ : st) benchmark::DoNotOptimize(crane_file::read_crn(path).cases.size());
}
BENCHMARK(BM_ReadFile100Cases)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// What a result holds, MB: per axis the grid with the unit load's span, place, fixed-end
// moments, trapezoid weight and bucket entry, the responses to unit fixed-end moments, the
// sections with their coefficients and results; the span results are small beside them.
double result_MB(const CraneResult& R) {
    double b = 0;
    for (const AxisRecord* ax : {&R.strong, &R.weak}) {
        const size_t N = ax->inf->xs().size(), n = ax->beam->n, S = ax->sections.size();
        b += double(N) * (5 * sizeof(double) + sizeof(unsigned) + sizeof(size_t)) + double(n * n) * 4 * sizeof(EndMoments);
        b += double(S) * (sizeof(Section) + sizeof(Influence::SecCoef) + sizeof(SectionResult) + sizeof(double));
    }
    return b / 1e6;
}

// calculate of the sample: two 6 m spans, two wheels, 10 mm step, 100 divisions.
void BM_CalculateSample(benchmark::State& st) {
    const ojson c = sample_case();
    for (auto _ : st) benchmark::DoNotOptimize(calculate(c)->all_ok);
    st.counters["result_MB"] = result_MB(*calculate(c));
}
BENCHMARK(BM_CalculateSample)->Unit(benchmark::kMillisecond);

ojson long_girder(int spans, double L, double step, int ndiv, int n) {
    ojson c = sample_case();
    c["spans"] = ojson::array();
    for (int i = 0; i < spans; ++i) {
        ojson s = new_span(L, c["sec"]);
        s["n"] = n;
        c["spans"].push_back(s);
    }
    c["step"] = step;
    c["ndiv"] = ndiv;
    sync_axes(c);
    return c;
}

// Ten 20 m spans at a 5 mm step with 100 divisions and the sample's wheels.
void BM_CalculateTenSpans(benchmark::State& st) {
    const ojson c = long_girder(10, 20.0, 0.005, 100, 0);
    for (auto _ : st) benchmark::DoNotOptimize(calculate(c)->all_ok);
    st.counters["result_MB"] = result_MB(*calculate(c));
}
BENCHMARK(BM_CalculateTenSpans)->Unit(benchmark::kMillisecond);

// The same girder on 1, 2, 4, 8 and 10 spans of 20 m: the cost should follow spans × positions.
void BM_CalculateSpans(benchmark::State& st) {
    const ojson c = long_girder(int(st.range(0)), 20.0, 0.005, 100, 0);
    for (auto _ : st) benchmark::DoNotOptimize(calculate(c)->all_ok);
}
BENCHMARK(BM_CalculateSpans)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(10)->Unit(benchmark::kMillisecond);

// The largest case the limits let through: ten spans with 20 weak supports each (211 joints), 200
// divisions, twelve unequal wheels and both trains: (235 + 14.3)/0.005 = 49,860 positions.
void BM_CalculateLargestCapped(benchmark::State& st) {
    ojson c = long_girder(10, 23.5, 0.005, 200, 20);
    c["wheels"] = ojson::array();
    for (int i = 0; i < 12; ++i) c["wheels"].push_back({{"P", 100.0 + 5 * i}, {"Pw", 10.0}, {"a", i ? 0.7 + 0.1 * i : 0.0}});
    for (auto _ : st) benchmark::DoNotOptimize(calculate(c)->all_ok);
    st.counters["result_MB"] = result_MB(*calculate(c));
}
BENCHMARK(BM_CalculateLargestCapped)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
