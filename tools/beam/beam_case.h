#pragma once
// The study case of the RC small-beam tool: constructors, upgrade of older cases, cantilever
// topology, the loads a span takes and its self weight. A case is an ordered_json object at
// this boundary so that keys the beam engine does not know (those of the steel tool, the
// comment) survive a read and a write unchanged.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/data_file.h"

namespace torvi::beam {

// Deformed bars known to the engine by their designation.
struct BarSize {
    const char* name;
    double area;  // nominal area, mm2
    double od;    // outer diameter, mm
};
extern const std::vector<BarSize> BAR_SIZES;  // D10 ... D41
std::optional<double> bar_area(const std::string& name);
std::optional<double> bar_od(const std::string& name);

extern const std::vector<std::string> MAIN_BARS;  // D16 ... D41
extern const std::vector<std::string> ST_BARS;    // D10, D13, D16
extern const char* const DEFAULT;                 // "初期値": the case's own size

// The whole number after the leading letter (D25 gives 25); 0 when there is none.
int bar_nominal(const std::string& name);

extern const char* const BT_CONT;    // "連続梁(片持梁を含む)"
extern const char* const BT_SIMPLE;  // "単純梁"
extern const char* const BT_CANT;    // "片持梁"
extern const std::vector<std::string> BEAM_TYPES;
extern const char* const METHOD_FIXED;  // "固定モーメント法"
extern const char* const M0_MAX;        // "最大モーメント"
extern const char* const M0_CENTER;     // "中央モーメント"

ojson new_case(const std::string& title = "A1");
ojson new_span(double L = 7.2, double B = 550, double D = 900, double phi = 1.0);
ojson blank_case();
ojson sample_case();

// Brings a case read from an older file up to date, in place; applying it twice equals once.
ojson& upgrade_case(ojson& c);

// A stored case as the data-file reader makes it: a new case without the keys whose absence
// the upgrade must see (dt_top, dt_bot, prop_auto, cant_rot), the stored keys laid over it,
// upgraded, missing dt filled with 108.0, every span laid over a new span, upgraded again.
ojson case_from_file(const ojson& stored);

// The bar counts of one position as exactly three whole numbers.
std::vector<int> lay3(const ojson& v);

ojson& fix_cantilever(ojson& c);

// The fixed side of a cantilever: 'R' (held at x = L, tip at x = 0) or 'L' (held at x = 0).
using FixedSide = std::optional<char>;
FixedSide cant_side(const ojson& c, int i);
bool is_cantilever(const ojson& c, int i);
// The same rule on plain values: the number of spans and the case's cantilever attachment.
FixedSide cant_side_of(int n, const std::string& cantilever, int i);

// The load list that applies to span i and the index of the span that holds it.
std::pair<const ojson*, int> effective_loads(const ojson& c, int i);

double self_weight(const ojson& c, int i);

// ---- a case read once ------------------------------------------------------------------
// The members of a span and of a case that the analysis reads, each found once (nullptr when
// missing), so that reading a case looks up every key once instead of searching the records
// again for every value and every span. The views point into the case: it must outlive them and
// stay unchanged while they are used.

struct SpanView {
    explicit SpanView(const ojson& span);
    const ojson *L, *B, *D, *phi, *EI, *self_auto, *self_w, *w_auto, *add_top, *add_bot, *load_mode, *loads;
};

struct CaseView {
    // The spans are checked as spans_of checks them.
    explicit CaseView(const ojson& c);
    const ojson *beam_type, *method, *fix_L, *fix_R, *mapp_L, *mapp_R, *mapp_at_support, *m0_mode, *kdef,
        *cant_rot, *cantilever, *E, *gamma;
    std::vector<SpanView> spans;
};

// The case's cantilever attachment; an input error when it is missing or no text.
std::string cantilever_of(const CaseView& c);
// effective_loads and self_weight on a case read once; cl is cantilever_of(c).
std::pair<const ojson*, int> effective_loads(const CaseView& c, const std::string& cl, int i);
double self_weight(const SpanView& s, const ojson* gamma);

// The name of joint j: its name in `axes`, or its 1-based number when blank or missing.
std::string axis_name(const ojson& c, int j);
// The name of span i: the axis names at its two joints joined by "-", a missing or blank name
// replaced by the joint's 1-based number ("X1-X2", "1-2").
std::string span_name(const ojson& c, int i);
// The span name in corner brackets: "【X1-X2】".
std::string span_label(const ojson& c, int i);

// ---- typed access to values of a case -------------------------------------------------

// A value of a record read as a number: missing gives nullopt; null or empty text counts 0; a
// number or a text that reads as a finite number gives it; anything else is an input error
// naming `what`.
std::optional<double> opt_number(const ojson& obj, const char* key, const char* what);
// As opt_number, a missing key giving `fallback`.
double number_or(const ojson& obj, const char* key, double fallback, const char* what);
// As opt_number, a missing key being an input error.
double required_number(const ojson& obj, const char* key, const char* what);
// A flag: true/false, numbers by their truth; missing or null gives the fallback.
bool flag_or(const ojson& obj, const char* key, bool fallback);
std::string text_or(const ojson& obj, const char* key, const std::string& fallback);
// The same rules on a value already found (nullptr: missing).
std::optional<double> number_value(const ojson* v, const char* what);
double required_value(const ojson* v, const char* what);
bool flag_value(const ojson* v, bool fallback);
// A text value, or the fallback when missing or no text; the view points into the record.
std::string_view text_view(const ojson* v, std::string_view fallback);
// The case's spans; an input error when missing or not a list of records.
const ojson& spans_of(const ojson& c);

}  // namespace torvi::beam
