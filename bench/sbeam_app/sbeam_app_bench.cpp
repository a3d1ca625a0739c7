// The steel beam window: the showing of a five-span case with the automatic section selection
// (fill every input, then recalculate; the recalculation alone is timed with every other window
// in bench/windows).
#include <benchmark/benchmark.h>

#include <QApplication>

#include "bench/bench_app.h"
#include "tools/sbeam/sbeam_app.h"
#include "tools/sbeam/sbeam_calc.h"

using namespace torvi;

namespace {

QApplication& app() { return bench::offscreen_app("sbeam_app_bench"); }

// Five continuous spans of 6 m, sizes chosen automatically, strong- and weak-axis loads.
ojson five_spans() {
    ojson c = sbeam::blank_case();
    c["title"] = "5スパン";
    c["spans"] = ojson::array();
    c["axes"] = ojson::array();
    for (int i = 0; i < 5; ++i) {
        ojson s = sbeam::new_span(6.0);
        s["lb"] = 2.0;
        s["loads"] = ojson::array({ojson{{"shape", "uni"}, {"prm", {{"A", 2.0}, {"w", 5.0}}}, {"both", true}, {"desc", ""}},
                                   ojson{{"shape", "uni"}, {"prm", {{"A", 1.0}, {"w", 1.0}}}, {"both", false}, {"desc", ""}, {"weak", true}}});
        c["spans"].push_back(s);
    }
    for (int i = 0; i <= 5; ++i) c["axes"].push_back(QStringLiteral("X%1").arg(i + 1).toStdString());
    return c;
}

void BM_WindowLoadCaseFiveSpansAuto(benchmark::State& state) {
    app();
    sbeam_app::SBeamApp w;
    w.init(QString());
    w.cases = {five_spans()};
    for (auto _ : state) {
        w.load_case();
        benchmark::DoNotOptimize(w.result);
    }
}
BENCHMARK(BM_WindowLoadCaseFiveSpansAuto)->Unit(benchmark::kMillisecond);

}  // namespace
