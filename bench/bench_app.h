// What the window benchmarks share: one offscreen QApplication for the program, and the
// measured loop of a window's recalculation where nothing else is timed with it.
#pragma once
#include <QApplication>
#include <QByteArray>
#include <benchmark/benchmark.h>

namespace torvi::bench {

// Made at the first call, offscreen, with `program` as the program's name.
inline QApplication& offscreen_app(const char* program) {
    static QByteArray name(program);
    static int argc = 1;
    static char* argv[] = {name.data(), nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication a(argc, argv);
    return a;
}

// Times the window's recalculation of its shown case, keeping the result alive.
template <class Window>
void recalc_loop(benchmark::State& state, Window& w) {
    for (auto _ : state) {
        w.recalc();
        benchmark::DoNotOptimize(w.result);
    }
}

}  // namespace torvi::bench
