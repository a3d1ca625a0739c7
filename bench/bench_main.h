// The main of every benchmark program (bench_main.cpp): Google Benchmark's own, then the
// steps registered with at_end, run before main returns. An object a benchmark made for the whole
// program (a QApplication) goes there rather than into a function-local static, whose destructor
// would run at exit after the statics of the libraries it stands on.
#pragma once
#include <functional>
#include <vector>

namespace torvi::bench {

inline std::vector<std::function<void()>>& end_steps() {
    static std::vector<std::function<void()>> steps;
    return steps;
}

// Runs `step` after the last benchmark; steps run last registered first.
inline void at_end(std::function<void()> step) { end_steps().push_back(std::move(step)); }

}  // namespace torvi::bench
