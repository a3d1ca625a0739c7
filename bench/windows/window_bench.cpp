// What the user waits for after an edit in each of the nine tool windows: the window shown
// offscreen at its own size, a number of the case changed, recalc() and the event loop until it
// is idle (layout, repaint, deferred deletions), on the sample and on the tool's largest usual
// case. The goal is one display frame (16 ms) on the sample.
#include <memory>
#include <string>

#include <QTabWidget>
#include <benchmark/benchmark.h>

#include "bench/bench_app.h"
#include "bench/sbeam_app/five_spans.h"
#include "tools/beam/beam_app.h"
#include "tools/bond/bond_app.h"
#include "tools/crane/crane_app.h"
#include "tools/liq/liq_app.h"
#include "tools/rcjoint/rcjoint_app.h"
#include "tools/sbeam/sbeam_app.h"
#include "tools/sbeam/sbeam_calc.h"
#include "tools/settle/settle_app.h"
#include "tools/slab/slab_app.h"
#include "tools/stiff/stiff_app.h"

using namespace torvi;

namespace {

void app() { bench::offscreen_app("window_bench"); }

// A name made of a prefix and a number (appended, which keeps GCC 12's overlap warning quiet).
std::string named(const char* prefix, int i) {
    std::string s(prefix);
    s.append(std::to_string(i));
    return s;
}

// The edit each turn makes before the recalculation: a number of the shown case between its
// value and 2 % more, so that the results, and what is painted, change as after a user's edit.
struct Edit {
    ojson::json_pointer at;
    double base = 0;
    int k = 0;
    explicit Edit(const char* pointer) : at(pointer) {}
    void operator()(ojson& c) {
        ojson& v = c.at(at);
        if (k == 0) base = v.get<double>();
        v = ++k % 2 ? base * 1.02 : base;
    }
};

// The window built as tool mode builds it, on its sample.
template <class Window>
std::unique_ptr<Window> window() {
    app();
    auto w = std::make_unique<Window>();
    w->init(QString());
    w->show();
    bench::until_idle();
    return w;
}

// ---- the samples ----------------------------------------------------------------------------

// The RC beam sample is five continuous spans; its result tab in front.
void BM_Beam(benchmark::State& s) {
    auto w = window<beam_app::BeamApp>();
    w->nb->setCurrentIndex(2);
    Edit load("/spans/0/loads/0/prm/w");
    bench::shown_recalc(s, *w, [&] { load(w->case_()); });
}
BENCHMARK(BM_Beam)->Name("BM_Window/beam/sample")->Unit(benchmark::kMillisecond);

void BM_SBeam(benchmark::State& s) {
    auto w = window<sbeam_app::SBeamApp>();
    Edit load("/spans/0/loads/0/prm/w");
    bench::shown_recalc(s, *w, [&] { load(w->case_()); });
}
BENCHMARK(BM_SBeam)->Name("BM_Window/sbeam/sample")->Unit(benchmark::kMillisecond);

// The crane window calculates while a result tab is shown (断面算定, or 応力計算 with its
// envelope charts), and keeps its results by case: another title each time makes the engine run
// as after an edit of a value not seen before.
void crane_loop(benchmark::State& s, const ojson* c, int tab) {
    auto w = window<crane::CraneApp>();
    w->tick_ms = 1000000;
    if (c) {
        w->cases = {*c};
        w->set_idx(0);
        w->load_case();
    }
    w->nb->setCurrentIndex(tab);
    bench::until_idle();
    int k = 0;
    Edit wheel("/wheels/0/P");
    bench::shown_recalc(s, *w, [&] {
        w->case_()["title"] = named("CG", ++k);
        wheel(w->case_());
    });
}
void BM_Crane(benchmark::State& s) { crane_loop(s, nullptr, 3); }
BENCHMARK(BM_Crane)->Name("BM_Window/crane/sample")->Unit(benchmark::kMillisecond);
void BM_CraneCharts(benchmark::State& s) { crane_loop(s, nullptr, 1); }
BENCHMARK(BM_CraneCharts)->Name("BM_Window/crane/sample_charts")->Unit(benchmark::kMillisecond);

// The slab window reads its form at the recalculation: the edit goes into the load entry.
void BM_Slab(benchmark::State& s) {
    auto w = window<slab::SlabApp>();
    const QString w0 = w->var_text(QStringLiteral("w"));
    int k = 0;
    bench::shown_recalc(s, *w, [&] {
        w->show_var(QStringLiteral("w"), ++k % 2 ? QString::number(w0.toDouble() * 1.02) : w0);
    });
}
BENCHMARK(BM_Slab)->Name("BM_Window/slab/sample")->Unit(benchmark::kMillisecond);

void BM_Settle(benchmark::State& s) {
    auto w = window<settle::SettleApp>();
    Edit load("/N");
    bench::shown_recalc(s, *w, [&] { load(w->case_()); });
}
BENCHMARK(BM_Settle)->Name("BM_Window/settle/sample")->Unit(benchmark::kMillisecond);

// The liquefaction window with its judgement table in front (the soil grid shows no value an
// N value changes).
void BM_Liq(benchmark::State& s) {
    auto w = window<liq::LiqApp>();
    w->nb->setCurrentIndex(2);
    Edit n("/layers/10/N");
    bench::shown_recalc(s, *w, [&] { n(w->case_()); });
}
BENCHMARK(BM_Liq)->Name("BM_Window/liq/sample")->Unit(benchmark::kMillisecond);

void BM_Bond(benchmark::State& s) {
    auto w = window<bond::BondApp>();
    Edit b("/b");
    bench::shown_recalc(s, *w, [&] { b(w->case_()); });
}
BENCHMARK(BM_Bond)->Name("BM_Window/bond/sample")->Unit(benchmark::kMillisecond);

void BM_Stiff(benchmark::State& s) {
    auto w = window<stiff::StiffApp>();
    Edit b("/b");
    bench::shown_recalc(s, *w, [&] { b(w->case_()); });
}
BENCHMARK(BM_Stiff)->Name("BM_Window/stiff/sample")->Unit(benchmark::kMillisecond);

// The 一次設計 tab in front, as after opening the results.
void BM_Joint(benchmark::State& s) {
    auto w = window<rcjoint::JointApp>();
    w->rnb->setCurrentIndex(0);
    Edit qd("/X/pos/QD");
    bench::shown_recalc(s, *w, [&] { qd(w->case_()); });
}
BENCHMARK(BM_Joint)->Name("BM_Window/rcjoint/sample")->Unit(benchmark::kMillisecond);

// ---- the largest usual cases ----------------------------------------------------------------

void BM_SBeamFive(benchmark::State& s) {
    auto w = window<sbeam_app::SBeamApp>();
    w->cases = {bench::sbeam_five_spans()};
    w->load_case();
    Edit load("/spans/0/loads/0/prm/w");
    bench::shown_recalc(s, *w, [&] { load(w->case_()); });
}
BENCHMARK(BM_SBeamFive)->Name("BM_Window/sbeam/5spans_auto")->Unit(benchmark::kMillisecond);

// Ten continuous spans of 20 m at the fine positions of new files.
void BM_CraneTen(benchmark::State& s) {
    ojson c = crane::sample_case();
    c["spans"] = ojson::array();
    for (int i = 0; i < 10; ++i) c["spans"].push_back(crane::new_span(20.0, c["sec"]));
    c["step"] = 0.005;
    c["ndiv"] = 100;
    crane::sync_axes(c);
    crane_loop(s, &c, 3);
}
BENCHMARK(BM_CraneTen)->Name("BM_Window/crane/10x20m")->Unit(benchmark::kMillisecond);

// 30 layers 0.7 m apart down to 21 m (the last ones beyond 20 m), N 2 to 25, Fc 5 to 40 %, at
// three accelerations.
void BM_LiqThirty(benchmark::State& s) {
    auto w = window<liq::LiqApp>();
    ojson c = liq::new_case("30層");
    c["accels"] = ojson::array({150.0, 200.0, 300.0});
    ojson layers = ojson::array();
    for (int k = 0; k < 30; ++k)
        layers.push_back({{"z", 0.7 * (k + 1)}, {"N", 2 + (k * 7) % 24}, {"g", 17.5}, {"Fc", 5 + (k * 3) % 36}});
    c["layers"] = layers;
    w->cases[0] = c;
    w->load_case();
    w->nb->setCurrentIndex(2);
    Edit n("/layers/10/N");
    bench::shown_recalc(s, *w, [&] { n(w->case_()); });
}
BENCHMARK(BM_LiqThirty)->Name("BM_Window/liq/30layers")->Unit(benchmark::kMillisecond);

// The six cases of the joint sample in turn (cross, L and T shapes, both editions), each
// recalculated as the shown case.
void BM_JointSix(benchmark::State& s) {
    auto w = window<rcjoint::JointApp>();
    w->rnb->setCurrentIndex(0);
    int k = 0;
    bench::shown_recalc(s, *w, [&] { w->set_idx(++k % w->case_count()); });
}
BENCHMARK(BM_JointSix)->Name("BM_Window/rcjoint/6cases")->Unit(benchmark::kMillisecond);

}  // namespace
