#pragma once
// What the engineer reads of a stiffness result: the nine partial factors, the three final rows
// with their stiffnesses, the calculation steps (window and report forms) and the HTML report
// of all cases. Factors and stiffnesses shown in the tables are rounded up, never to the
// nearest; the steps write their values rounded to the nearest. No widgets here: the window
// shows these, the report and the benchmarks build them alone.
#include <array>
#include <functional>
#include <vector>

#include <QString>

#include "common/form_model.h"
#include "core/data_file.h"
#include "core/entry_rule.h"
#include "tools/stiff/stiff_calc.h"

namespace torvi::stiff {

// ---- formats ----------------------------------------------------------------------------

// x with `decimals` decimals (rounded to the nearest on the binary value) and "," between
// groups of three digits of the whole part: the ",.Nf" form.
QString thousands(double x, int decimals);
// A factor rounded up at three decimals, floating-point noise ignored: "1.200".
QString c3(double x);
// A value rounded up to a whole number, an excess below 1e-9 of the value counted as noise, with
// thousands separators: "3,953,498".
QString c0(double x);
// The whole number c0 writes.
double ceil_whole(double x);

// ---- factor table and final rows -------------------------------------------------------------

struct PhiHead {
    const char* group;   // 鉄筋鉄骨, 腰壁垂壁, 床スラブ
    const char* symbol;  // φr …, "−" for the column without a factor of its own
};
// The nine factor columns in three groups (φI, φQ, φn) of three.
extern const std::array<PhiHead, 9> PHI_HEADS;
// The values under PHI_HEADS; the slab's axial factor equals its shear factor.
std::array<double, 9> phi_vals(const Result& R);

struct PhiFormulas {
    QString bending, shear, axial;
};
// The formula texts by the options of the result; an option outside the lists gives the
// engine's fallback ("φQ = 1", "φn = φrn").
PhiFormulas phi_formulas(const Result& R);

struct FinalRow {
    QString item, formula, value, stiffness;
};
// (曲げ, せん断, 軸): formula, "= " + c3 of the factor, the stiffness in cm4 or cm2.
std::array<FinalRow, 3> final_rows(const Result& R);

struct FinalLine {
    QString item, symbol, formula, substitution, value, stiffness;
};
// The same rows in six columns for the report, with the values put in.
std::array<FinalLine, 3> final_lines(const Result& R);

// Short names of the area methods; a name outside the lists stays as it is.
QString short_aq(const std::string& aq_method);
QString short_an(const std::string& an_method);

// ---- calculation steps --------------------------------------------------------------------

using Steps = std::vector<form::Step>;
using StepAdder = std::function<void(const QString&)>;

// The calculation steps of a case: report false gives the window's form (head block with the
// material lines, blocks (1) to (4)), report true the report's (two plain lines, (1) to (3)).
Steps steps(const ojson& c, const Result& R, bool report);
// Appends blocks (1) to (3), and (4) when report is false, through the heading adder H and the
// line adder L; returns o.
Steps& _steps_rest(const ojson& c, const Result& R, Steps& o, const StepAdder& H, const StepAdder& L, bool report);

// ---- report -------------------------------------------------------------------------------

inline constexpr const char* REPORT_TITLE = "RC梁 剛度増大率";
inline constexpr const char* REPORT_PREFIX = "rcstiff_";

// The report HTML of the cases in list order: one block per case, a page-break block between
// two; a case that cannot be calculated keeps its heading and its error line, as does one that
// `refused` names an error for (an entry of the window that does not read).
QString build_report(const std::vector<ojson>& cases, const entry_rule::Refusal& refused = {});

}  // namespace torvi::stiff
