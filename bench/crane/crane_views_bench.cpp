// The crane window's result side: one tick of the moving-load simulation with its four charts,
// recorded alone and recorded then painted, for the sample and for ten 20 m spans (the window's
// recalculation is timed with every other window in bench/windows).
#include <memory>

#include <QImage>
#include <QPainter>
#include <QTabWidget>
#include <benchmark/benchmark.h>

#include "bench/bench_app.h"
#include "tools/crane/crane_app.h"

using namespace torvi;
using namespace torvi::crane;

namespace {

ojson ten_spans() {
    ojson c = sample_case();
    c["spans"] = ojson::array();
    for (int i = 0; i < 10; ++i) c["spans"].push_back(new_span(20.0, c["sec"]));
    c["step"] = 0.005;
    c["ndiv"] = 100;
    sync_axes(c);
    return c;
}

// A window of the usual size on the case, calculated on 断面算定, the simulation paused at the
// middle of the girder.
std::unique_ptr<CraneApp> window(const ojson& c) {
    bench::offscreen_app("crane_views_bench");
    auto w = std::make_unique<CraneApp>();
    w->init({});
    w->tick_ms = 1000000;
    w->cases = {c};
    w->set_idx(0);
    w->load_case();
    w->resize(1180, 720);
    w->show();
    w->nb->setCurrentIndex(1);
    QApplication::processEvents();
    return w;
}

void tick_loop(benchmark::State& state, const ojson& c, bool paint) {
    auto w = window(c);
    ChartCanvas* four[] = {w->cv_sim[0], w->cv_sim[1], w->cv_dsim[0], w->cv_dsim[1]};
    std::vector<QImage> images;
    for (ChartCanvas* cv : four) images.emplace_back(cv->size(), QImage::Format_ARGB32_Premultiplied);
    w->toggle_play();
    for (auto _ : state) {
        w->_tick();
        if (paint)
            for (size_t k = 0; k < 4; ++k) {
                QPainter p(&images[k]);
                p.fillRect(images[k].rect(), Qt::white);
                four[k]->paint_ops(p);
            }
        benchmark::DoNotOptimize(four[0]->ops().size());
    }
    w->stop_reset();
    state.counters["canvas_w"] = four[0]->width();
    state.counters["canvas_h"] = four[0]->height();
}

void BM_TickSample(benchmark::State& state) { tick_loop(state, sample_case(), false); }
void BM_TickSamplePainted(benchmark::State& state) { tick_loop(state, sample_case(), true); }
void BM_TickTenSpans(benchmark::State& state) { tick_loop(state, ten_spans(), false); }
void BM_TickTenSpansPainted(benchmark::State& state) { tick_loop(state, ten_spans(), true); }
BENCHMARK(BM_TickSample)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TickSamplePainted)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TickTenSpans)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TickTenSpansPainted)->Unit(benchmark::kMillisecond);

}  // namespace
