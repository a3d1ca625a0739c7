#pragma once
// The calculation of an RC beam case (analysis, section checks, deflection judgement, the
// finding lines) and the automatic bar arrangement with mark grouping.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/data_file.h"
#include "tools/beam/beam_analysis.h"
#include "tools/beam/beam_section.h"

namespace torvi::beam {

struct RcSpanResult : SpanResult {
    std::optional<SectionCheck> sec;  // none when the case's do_section is off
    bool d_ok = true;                 // δ/L ≤ 1/250 or D/L > 1/10
};

struct BeamCalcResult {
    std::vector<RcSpanResult> spans;
    bool all_ok = true;
    std::vector<std::string> info;
};

// Input errors of the analysis and of the section data pass through.
BeamCalcResult calculate(ojson& c);

ojson to_json(const RcSpanResult& r, bool with_curves = true);
ojson to_json(const BeamCalcResult& r, bool with_curves = true);

extern const ojson AUTO_REBAR_DEFAULT;

// Bars per layer for beam width B from the case's auto_rebar rows, or none.
std::optional<int> per_layer_setting(const ojson& c, double B);
int max_per_layer(const ojson& c, int s);
Counts layer_counts(int n, int m);

struct SpanNeed {
    Counts top{}, bot{};  // bar totals at left end, centre, right end
    double sp = 0;        // stirrup spacing, mm
    int nst = 2;          // stirrup legs
    int m = 0;            // bars per layer
    std::vector<std::string> short_;  // positions (and "せん断") that stay unsatisfied
};
SpanNeed _need_span(const ojson& c, int i, const SpanResult& r, int nmin = 2);

struct MarkGroup {
    std::string mark;
    int n = 0;
    double B = 0, D = 0;
    std::vector<int> vec;
    double sp = 0;
    int nst = 0;
    int m = 0;
};

struct AutoRebarResult {
    std::vector<MarkGroup> groups;
    std::vector<std::string> short_;
};

// Arranges bars and marks for the targets (case index, span index); the spans are changed in
// place only after every target has been analysed and searched. The bars per layer come from
// the setting's rows (from each case's copy when the setting has none).
AutoRebarResult auto_rebar(std::vector<ojson>& cases, const std::vector<std::pair<int, int>>& targets,
                           const ojson& setting);

ojson to_json(const AutoRebarResult& r);

}  // namespace torvi::beam
