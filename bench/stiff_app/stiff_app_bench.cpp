// The stiffness window: recalculation of the sample case as the window does it (automatic dt,
// engine, factor cells, final rows, steps text and section drawing), with the section tab shown
// and with the factor tab shown.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "tools/stiff/stiff_app.h"

using namespace torvi;

namespace {

QApplication& app() {
    static int argc = 1;
    static char name[] = "stiff_app_bench";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication a(argc, argv);
    return a;
}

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
