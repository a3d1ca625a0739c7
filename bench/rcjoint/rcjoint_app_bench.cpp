// The joint window's recalculation of sample case 1 as it runs after an edit: engine, summary
// line, the two result trees with their row styling, the calculation steps and the computed
// labels, with the theme's re-colouring that follows every recalculation.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "tools/rcjoint/rcjoint_app.h"

using namespace torvi;

namespace {

QApplication& app() {
    static int argc = 1;
    static char name[] = "rcjoint_app_bench";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication a(argc, argv);
    return a;
}

void BM_WindowRecalcSample1(benchmark::State& state) {
    app();
    rcjoint::JointApp w;
    w.init(QString());
    w.show();
    // The 一次設計 tab in front, as after opening the results.
    w.rnb->setCurrentIndex(0);
    QApplication::processEvents();
    for (auto _ : state) {
        w.recalc();
        benchmark::DoNotOptimize(w.result);
    }
}
BENCHMARK(BM_WindowRecalcSample1)->Unit(benchmark::kMillisecond);

}  // namespace
