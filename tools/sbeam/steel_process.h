#pragma once
// Check positions of a span (governing, names, labels, drawing marks) and the text of the
// calculation process.
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/data_file.h"
#include "tools/sbeam/steel_calc.h"

namespace torvi::sbeam {

struct Governing {
    std::optional<int> M, MN, Q, B;
};
// The position with the largest rM, rMN, r_web and r_bolt (values compared rounded to six
// decimals; a tie goes to the lower index; none without a candidate).
Governing governing(const SpanCheck& k);
// Position names of span i: "{left axis}端", "スパン内", "{right axis}端".
std::string _pos_name(const ojson& c, size_t i, int q);
// Like pos_name, but the in-span position with a known x is "中央", an end name, or "x=4.60m".
std::string _pos_label(const ojson& c, size_t i, int q, const SpanCheck& k);
// The position as a fraction of the span, for drawing marks.
double _pos_frac(const ojson& c, const SteelSpanResult& r, int q);

struct GovMark {
    size_t span;
    double frac;
    std::string text;
};
// The marks of the moment diagrams: values 's' (strong axis) or 'w' (weak axis).
std::vector<GovMark> gov_marks(const ojson& c, const SteelResult& res, const std::vector<size_t>& indices,
                               char values);

// "1/" and the nearest whole number to 1/x; "—" when x is absent or not positive.
std::string ratio_text(std::optional<double> x);

struct ProcessLine {
    std::string text;
    std::string tag;  // "h1", "h2", "ng", "note" or ""
};
extern const std::array<const char*, 9> CALC_NOTES;
// The calculation process of the spans in idx (all spans when none).
std::vector<ProcessLine> process_lines(const ojson& c, const SteelResult& res,
                                       const std::optional<std::vector<size_t>>& idx = std::nullopt);

}  // namespace torvi::sbeam
