// The settlement calculation as a recalculation runs it: the stored case read and checked, the
// factors of every layer, the reduction passes to convergence. The sample (four layers, fifteen
// passes), a ten-layer case, and the sample as the window stores it after an edit (every number
// a text).
#include <benchmark/benchmark.h>

#include "core/numbers.h"
#include "tools/settle/settle_calc.h"

using namespace torvi;
using namespace torvi::settle;

namespace {

ojson ten_layers() {
    ojson c = new_case("十層");
    const char* soils[] = {"砂礫", "シルト", "粘土", "細砂", "関東ローム"};
    const double St[] = {1.1, 1.0, 1.0, 1.1, 1.0};
    c["layers"] = ojson::array();
    for (int i = 1; i <= MAX_LAYER; ++i)
        c["layers"].push_back(ojson{{"z", 20.55 + 0.8 * i},
                                    {"N", 5.0 + 4 * i},
                                    {"soil", soils[i % 5]},
                                    {"Yg", i % 2 ? 1.0 : 1.3},
                                    {"St", St[i % 5]}});
    return c;
}

ojson typed_sample() {
    ojson c = new_case("入力");
    for (const char* k : {"B", "L", "A", "N", "Df"}) c[k] = float_text(c[k].get<double>());
    for (auto& l : c["layers"])
        for (const char* k : {"z", "N", "Yg", "St"}) l[k] = float_text(l[k].get<double>());
    for (auto& row : c["soils"])
        for (int i : {1, 2}) row[i] = float_text(row[i].get<double>());
    return c;
}

void run(benchmark::State& st, const ojson& c) {
    int passes = 0;
    for (auto _ : st) {
        SettleResult r = calculate(c);
        passes = r.n_iter;
        benchmark::DoNotOptimize(r);
    }
    st.counters["passes"] = passes;
}

void BM_CalculateSample(benchmark::State& st) { run(st, new_case()); }
void BM_CalculateTenLayers(benchmark::State& st) { run(st, ten_layers()); }
void BM_CalculateTypedSample(benchmark::State& st) { run(st, typed_sample()); }

}  // namespace

BENCHMARK(BM_CalculateSample)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CalculateTenLayers)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CalculateTypedSample)->Unit(benchmark::kMicrosecond);
