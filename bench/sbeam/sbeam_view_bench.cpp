// What one refresh of the steel window's result views costs: the mark consistency list over a
// file of 20 five-span cases (each case calculated once, as the window does), the two moment
// diagrams with their marks, and the all-sizes list of one span.
#include <benchmark/benchmark.h>

#include "core/data_file.h"
#include "tools/sbeam/sbeam_calc.h"
#include "tools/sbeam/sbeam_view.h"

using namespace torvi;
using namespace torvi::sbeam;

namespace {

// Builds five-span cases with a strong-axis and a weak-axis uniform load on each span, and feeds
// them to three timed loops. The mark list loop calculates its cases inside the timing; the
// diagram and size list loops calculate one case beforehand, so only the view call is timed.
ojson uni(double A, double w, bool weak = false) {
    ojson l{{"shape", "uni"}, {"prm", {{"A", A}, {"w", w}}}, {"both", false}, {"desc", ""}};
    if (weak) l["weak"] = true;
    return l;
}

std::string numbered(const char* prefix, int k) {
    std::string s = prefix;
    s += std::to_string(k);
    return s;
}

ojson five_spans(int k) {
    ojson c = new_case_multi(numbered("B", k));
    c["bolt_std"] = false;
    c["spans"] = ojson::array();
    for (int i = 0; i < 5; ++i) {
        ojson s = new_span(4.0 + 0.4 * i);
        s["size"] = i % 2 ? "H-300x150x6.5x9" : "H-250x125x6x9";
        s["lb"] = 2.0;
        // Marks cycle by three while sizes alternate by two, so a mark can span both sizes: SB1
        // falls on i = 0 (H-250) and i = 3 (H-300), SB3 on i = 2 alone.
        s["mark"] = numbered("SB", 1 + i % 3);
        s["loads"] = ojson::array({uni(2.5, 6.0), uni(1.0, 0.5, true)});
        c["spans"].push_back(s);
    }
    sync_axes(c);
    return c;
}

void BM_MarkList20Cases(benchmark::State& st) {
    std::vector<ojson> cases;
    std::vector<int> targets;
    for (int k = 0; k < 20; ++k) {
        cases.push_back(five_spans(k));
        targets.push_back(k);
    }
    for (auto _ : st) {
        std::vector<std::optional<SteelResult>> res;
        for (const ojson& c : cases) res.push_back(sbeam_view::calc_or_none(c));
        // ci indexes res, which is filled in the order of cases; a case without a result gives a
        // null pointer. The pointers hold because res no longer grows.
        auto l = sbeam_view::mark_list(cases, targets, [&](int ci) { return res[size_t(ci)] ? &*res[size_t(ci)] : nullptr; });
        benchmark::DoNotOptimize(l);
    }
}
BENCHMARK(BM_MarkList20Cases)->Unit(benchmark::kMillisecond);

void BM_DiagramsBothAxes(benchmark::State& st) {
    const ojson c = five_spans(1);
    const SteelResult r = calc_multi(c);
    sbeam_view::DiagramMetrics m;
    // A fixed 6 units per UTF-16 unit replaces font measuring: a ten-letter label is 60 wide.
    m.text_w = [](const QString& t) { return 6.0 * t.size(); };
    for (auto _ : st) {
        auto s = sbeam_view::build_diagram(c, r, 's', 900, m);
        auto w = sbeam_view::build_diagram(c, r, 'w', 900, m);
        benchmark::DoNotOptimize(s);
        benchmark::DoNotOptimize(w);
    }
}
BENCHMARK(BM_DiagramsBothAxes)->Unit(benchmark::kMicrosecond);

void BM_AllSizesWideFamily(benchmark::State& st) {
    ojson c = five_spans(1);
    c["spans"][1]["family"] = "H-広幅";
    // Set before calc_multi, so that r belongs to the changed case.
    c["spans"][1]["size"] = AUTO;
    const SteelResult r = calc_multi(c);
    for (auto _ : st) {
        auto rows = sbeam_view::all_size_rows(c, r, 1);
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_AllSizesWideFamily)->Unit(benchmark::kMicrosecond);

}  // namespace
