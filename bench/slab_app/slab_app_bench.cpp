// The slab window: the recalculation of the sample case as the window does it (form store,
// engine, result panel, calculation steps, derived second-layer distances), which has to sit well
// inside the 250 ms quiet time.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "tools/slab/slab_app.h"

using namespace torvi;
using namespace torvi::slab;

namespace {

QApplication& app() {
    static int argc = 1;
    static char name[] = "slab_app_bench";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication a(argc, argv);
    return a;
}

void BM_WindowRecalcSample(benchmark::State& state) {
    app();
    SlabApp w;
    w.init(QString());
    w.show();
    for (auto _ : state) {
        w.recalc();
        benchmark::DoNotOptimize(w.result);
    }
}
BENCHMARK(BM_WindowRecalcSample)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
