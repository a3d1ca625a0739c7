// The stiffness report: build_report of 100 cases with their figures (per case one calculation,
// about forty step lines and some sixty drawing operations), and its parts for one case.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "core/data_file.h"
#include "tools/stiff/stiff_case.h"
#include "tools/stiff/stiff_draw.h"
#include "tools/stiff/stiff_report.h"
#include "tools/stiff/stiff_std.h"

using namespace torvi;
using namespace torvi::stiff;

namespace {

// The standard table from an empty temporary settings folder, so the defaults stand.
void settings_home() {
    static QTemporaryDir dir;
    static const bool set = [] {
        qputenv("APPDATA", dir.path().toUtf8());
        std_reset();
        return true;
    }();
    (void)set;
}

// The sample in 100 variations of width, depth, walls, slab level and bars, each with its figure.
std::vector<ojson> hundred_cases() {
    const ojson s = sample_cases().front();
    std::vector<ojson> out;
    for (int k = 0; k < 100; ++k) {
        ojson c = s;
        c["title"] = "G" + std::to_string(k + 1);
        c["b"] = 400.0 + 10 * (k % 30);
        c["D"] = 600.0 + 10 * (k % 20);
        c["tare_t"] = k % 4 == 0 ? 150.0 : 0.0;
        c["tare_h"] = k % 4 == 0 ? 400.0 : 0.0;
        c["slab_flush"] = k % 3 != 0;
        c["drop"] = k % 3 == 0 ? 50.0 : 0.0;
        c["ba_r"] = 300.0 + k;
        c["top"]["n2"] = k % 2 ? 3 : 0;
        c["out_fig"] = true;
        out.push_back(std::move(c));
    }
    return out;
}

void BM_BuildReport100WithFigures(benchmark::State& st) {
    settings_home();
    const std::vector<ojson> cases = hundred_cases();
    qsizetype size = 0;
    for (auto _ : st) {
        const QString html = build_report(cases);
        size = html.size();
        benchmark::DoNotOptimize(html);
    }
    st.counters["chars"] = double(size);
}
BENCHMARK(BM_BuildReport100WithFigures)->Unit(benchmark::kMillisecond);

void BM_StepsSample(benchmark::State& st) {
    settings_home();
    const ojson c = sample_cases().front();
    const Result R = calculate(c);
    for (auto _ : st) {
        Steps s = steps(c, R, false);
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_StepsSample)->Unit(benchmark::kMicrosecond);

void BM_SectionOpsAndSvg(benchmark::State& st) {
    settings_home();
    const Result R = calculate(sample_cases().front());
    size_t n = 0;
    for (auto _ : st) {
        const stiff_draw::Ops ops = stiff_draw::section_ops(R, 520, 420, 1.25);
        n = ops.size();
        QString svg = stiff_draw::to_svg(ops, 520, 420, 110.0);
        benchmark::DoNotOptimize(svg);
    }
    st.counters["ops"] = double(n);
}
BENCHMARK(BM_SectionOpsAndSvg)->Unit(benchmark::kMicrosecond);

}  // namespace
