// The slab window on a file of 100 cases with both panels shown: one recalculation with the idle
// refreshes of the two lists after it (two passes of 100 engine runs, two lists of about 100
// rows), and the report page of those cases (the recalculation of the sample is timed with every
// other window in bench/windows).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTreeWidget>

#include "bench/bench_app.h"
#include "tools/slab/slab_app.h"
#include "tools/slab/slab_report.h"
#include "common/screen.h"

using namespace torvi;
using namespace torvi::slab;

namespace {

QApplication& app() { return bench::offscreen_app("slab_app_bench"); }

// A hundred cases in twenty marks, thicknesses and loads varied.
std::vector<ojson> hundred() {
    std::vector<ojson> out;
    for (int i = 0; i < 100; ++i) {
        SlabInput c = sample_case();
        c.title = QStringLiteral("S%1").arg(i + 1).toStdString();
        c.mark = QStringLiteral("S%1").arg(i % 20 + 1).toStdString();
        c.t = 150 + 10 * (i % 4);
        c.w = 3 + 0.1 * (i % 10);
        c.rebar_table = default_rebar_table();
        out.push_back(c.to_dict());
    }
    return out;
}

void BM_Recalc100CasesPanelsShown(benchmark::State& state) {
    app();
    SlabApp w;
    w.init(QString());
    w.show();
    w.cases = hundred();
    w.load_case();
    w._mark_win->show_panel();
    w._adj_win->show_panel();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        w.recalc();
        QCoreApplication::processEvents();
    }
    state.counters["rows"] = double(w.tv_mark->topLevelItemCount() + w.tv_adj->topLevelItemCount());
}
BENCHMARK(BM_Recalc100CasesPanelsShown)->Unit(benchmark::kMillisecond);

void BM_ReportHtml100Cases(benchmark::State& state) {
    const std::vector<ojson> cs = hundred();
    for (auto _ : state) {
        QString page = build_report(cs);
        benchmark::DoNotOptimize(page);
    }
}
BENCHMARK(BM_ReportHtml100Cases)->Unit(benchmark::kMillisecond);

}  // namespace
