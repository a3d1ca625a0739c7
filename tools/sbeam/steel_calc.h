#pragma once
// The whole calculation of a steel beam case: axis analyses, span checks and the automatic
// selection of the lightest passing catalogue section.
#include <optional>
#include <string>
#include <vector>

#include "core/data_file.h"
#include "tools/sbeam/steel_check.h"

namespace torvi::sbeam {

// One span of the result: the final strong-axis analysis, its check and the weak-axis analysis
// (none when the case has no weak-axis analysis).
struct SteelSpanResult {
    AxisSpan strong;
    SpanCheck chk;
    std::optional<AxisSpan> weak;
};

struct SteelResult {
    std::vector<SteelSpanResult> spans;
    std::vector<SectionProps> props;
    std::vector<std::optional<std::string>> chosen;  // per span: the automatic choice, or none
    bool all_ok = true;
    std::vector<std::string> info;  // "{span name}：NG（{labels}）" per failing span
    int passes = 0;                 // selection passes run
    ojson case_used;                // the case as calculated (cantilever type and axes normalised)
};

// Analyses and checks every span of the case, choosing the lightest passing catalogue section
// for spans whose size is 自動設定. The case itself is not changed.
SteelResult calc_multi(const ojson& c);

// (span index, λ) of the compressed or unloaded spans of a stud case's result.
std::vector<std::pair<size_t, double>> lam_checks(const ojson& c, const SteelResult& res);

// The name of span i: the axis names of its joints joined by "-", a blank name replaced by the
// joint's number.
std::string steel_span_name(const ojson& c, size_t i);

}  // namespace torvi::sbeam
