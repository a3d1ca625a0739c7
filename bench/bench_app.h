// What the window benchmarks share: one offscreen QApplication for the program, the event loop
// run until it is idle, and the measured loop of what the user waits for after an edit: the
// recalculation of the shown case and the event-loop turns that bring it to the screen.
#pragma once
#include <functional>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <benchmark/benchmark.h>

#include "bench/bench_main.h"

namespace torvi::bench {

// Made at the first call, offscreen, with `program` as the program's name. The benchmarks' main
// deletes it after the last benchmark, while everything it stands on is still there.
inline QApplication& offscreen_app(const char* program) {
    static QApplication* a = [program] {
        static QByteArray name(program);
        static int argc = 1;
        static char* argv[] = {name.data(), nullptr};
        qputenv("QT_QPA_PLATFORM", "offscreen");
        auto* app = new QApplication(argc, argv);
        at_end([app] { delete app; });
        return app;
    }();
    return *a;
}

// Runs the event loop until a turn finds nothing to do: posted events (layout, repaints),
// deferred deletions and timers that are due. At most `turns` turns, so that a running
// animation cannot hold it.
inline void until_idle(int turns = 200) {
    QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance();
    for (int i = 0; i < turns; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::sendPostedEvents();
        if (!d || !d->processEvents(QEventLoop::AllEvents)) break;
    }
}

// Counts the paint events of every widget while it lives.
class PaintCount : public QObject {
public:
    PaintCount() { qApp->installEventFilter(this); }
    long long n = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++n;
        return false;
    }
};

// One recalculation as the user waits for it: recalc() and the event loop until it is idle
// (layout, repaint, deferred deletions). `before` runs ahead of it (a window with a result cache
// changes its case there, as an edit would). Kept out of line, so that a profiler can count it
// alone.
template <class Window>
[[gnu::noinline]] void recalc_turn(Window& w, const std::function<void()>& before) {
    if (before) before();
    w.recalc();
    until_idle();
}

// Times recalc_turn on a shown window, after one turn that is not timed (the first
// recalculation of a window still sets up what the later ones reuse).
template <class Window>
void shown_recalc(benchmark::State& state, Window& w, const std::function<void()>& before = {}) {
    if (!w.isVisible()) w.show();
    if (before) before();
    w.recalc();
    until_idle();
    PaintCount paints;
    for (auto _ : state) recalc_turn(w, before);
    state.counters["paints"] = benchmark::Counter(double(paints.n), benchmark::Counter::kAvgIterations);
}

}  // namespace torvi::bench
