// The settlement window: the recalculation of the sample case as the window does it (engine,
// key values, the three tables and the convergence chart painted at the window's size), and the
// report HTML of a 20-case file.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "bench/bench_app.h"
#include "tools/settle/settle_app.h"
#include "tools/settle/settle_calc.h"
#include "tools/settle/settle_chart.h"
#include "tools/settle/settle_report.h"

using namespace torvi;
using namespace torvi::settle;

namespace {

QApplication& app() { return bench::offscreen_app("settle_app_bench"); }

void BM_WindowRecalcSample(benchmark::State& state) {
    app();
    SettleApp w;
    w.init(QString());
    w.show();
    QImage canvas(w.cv->size().expandedTo(QSize(400, 300)), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        w.recalc();
        QPainter p(&canvas);
        SettleChart::draw(p, canvas.size(), w.cv->series(), w.cv->font());
        benchmark::DoNotOptimize(w.result);
    }
}
BENCHMARK(BM_WindowRecalcSample)->Unit(benchmark::kMillisecond);

void BM_ReportHtml20Cases(benchmark::State& state) {
    std::vector<ojson> cases;
    for (int i = 0; i < 20; ++i) cases.push_back(new_case("沈下" + std::to_string(i + 1)));
    for (auto _ : state) {
        QString h;
        for (const ojson& c : cases) h += report_case(c);
        benchmark::DoNotOptimize(h);
    }
}
BENCHMARK(BM_ReportHtml20Cases)->Unit(benchmark::kMillisecond);

}  // namespace
