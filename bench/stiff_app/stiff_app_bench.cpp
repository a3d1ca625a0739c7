// The stiffness window: recalculation of the sample case as the window does it (automatic dt,
// engine, factor cells, final rows, steps text and section drawing), with the section tab shown
// and with the factor tab shown.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "bench/bench_app.h"
#include "tools/stiff/stiff_app.h"

using namespace torvi;

namespace {

QApplication& app() { return bench::offscreen_app("stiff_app_bench"); }

void BM_WindowRecalcSample(benchmark::State& state) {
    app();
    stiff::StiffApp w;
    w.init(QString());
    w.show();
    w.nb->setCurrentIndex(int(state.range(0)));
    QCoreApplication::processEvents();
    for (auto _ : state) {
        w.recalc();
        // The cells of the last recalculation go at the next turn of the event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        benchmark::DoNotOptimize(w.result);
    }
}
BENCHMARK(BM_WindowRecalcSample)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
