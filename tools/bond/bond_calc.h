#pragma once
// The bond engine of RC beam main bars: damage control (①), safety control (②) and bond
// splitting (③) at both ends of every bar layer, and the cut-off lengths of the structural
// drawing that follow from them. No widgets: the window, the report and torvi-calc share it.
//
// Lengths are mm, stresses N/mm². A case is an ordered_json record at the boundary; it is read
// once into Input (type-checked, every refusal a Japanese InputError naming the field), and the
// calculation returns the typed Result. to_json writes the result record under its short names.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "core/data_file.h"

namespace torvi::bond {

// The six bar layers: top layers counted from the top face, then bottom layers ending with the
// one nearest the bottom face.
inline constexpr std::array<std::string_view, 6> POS{"上端1", "上端2", "上端3", "下端3", "下端2", "下端1"};
inline constexpr std::array<std::string_view, 9> MAIN_BARS{"D16", "D19", "D22", "D25", "D29",
                                                           "D32", "D35", "D38", "D41"};
inline constexpr std::array<std::string_view, 3> ST_BARS{"D10", "D13", "D16"};
inline constexpr std::array<std::string_view, 5> GRADES{"SD295", "SD345", "SD390", "SD490", "SD590"};

inline constexpr const char* SIDE_TOP = "上端";
inline constexpr const char* SIDE_BOT = "下端";
inline constexpr const char* END_LEFT = "左端";
inline constexpr const char* END_RIGHT = "右端";
inline constexpr const char* THROUGH = "※";  // the bars must run through the span

// x rounded to n significant digits, half to even on the stored value; 0 stays 0.
double round_sig(double x, int n = 4);
// Strength of the main bars for bond splitting (upper value) from the nominal strength.
int main_strength_t(double sd);
// 1.1·sd rounded up to a whole number (a product within 1e-9 above a whole number is that number).
int strength_x11(double sd);

// The engine's default case and the worked example "FG13（例題）".
ojson new_case(const std::string& title = "FG1");
ojson sample_case();
// The bond window's new case: the default with every count emptied except 上端1 and 下端1,
// which hold four bars at both ends and the centre.
ojson form_new_case(const std::string& title);
// A stored case brought up to date: the window's new case with the stored title (empty when
// none), every stored key laid over it whole (a stored `bars` replaces all six layers; a layer
// it lacks is added empty).
ojson upgrade_case(const ojson& stored);

// A bar count: 0 for an empty value ("" or null), else the value as a whole number (truncated).
// Throws InputError for a value that is not a number.
long long _n(const ojson& value);
// Bond length of the bars at one end from the counts of the same layer.
double _L(double ln, long long here, long long centre, long long other, double db);

// ---- typed input ------------------------------------------------------------------------------

struct Input {
    double b_mm = 0, D_mm = 0, Fc_N_mm2 = 0;
    std::string main, grade, st;
    long long st_n = 0;
    double st_s_mm = 0;
    double L0_mm = 0, Dci_mm = 0, Dcj_mm = 0;
    double dt_top_mm = 0, dt_bot_mm = 0;
    double cover_mm = 50;
    long long round_unit_mm = 50;  // 50 when empty or 0
    double sd_N_mm2 = 0;           // the number after "SD"
    // Counts per layer of POS: left end, centre, right end (empty as 0).
    std::array<std::array<long long, 3>, 6> N{};
};

// Reads and checks a case. Throws InputError naming the field for a value that is not a number
// (or not finite), a grade without a positive number after "SD", a size outside the bar tables,
// `bars` that is not a record or a layer that is not a list, a negative count, a negative
// rounding unit, a side with bars whose first-layer depth is not positive and a layer with bars
// at or below the beam's depth; and with the two messages of the section and the span.
Input read_input(const ojson& c);

// ---- typed result -----------------------------------------------------------------------------

// The required length at a failing end: none when the end passes, THROUGH when its bond length is
// the whole clear span, else the length in mm.
struct Need {
    enum class Kind { Pass, Through, Length };
    Kind kind = Kind::Pass;
    double length_mm = 0;
    static Need pass() { return {}; }
    static Need through() { return {Kind::Through, 0}; }
    static Need length(double v) { return {Kind::Length, v}; }
};

struct LayerRow {
    std::string_view pos;
    bool top = false;
    int layer = 1;
    std::array<long long, 3> N{};
    std::optional<double> dt_mm;  // empty for layers 2 and 3 without bars
};

struct S1Side {
    double fa_N_mm2 = 0, d1_mm = 0, ldb_mm = 0, Le1_mm = 0, tau_fa = 0;
};

struct EndValues {
    std::optional<double> dt_mm;  // empty without bars at this end of the side
    double de_mm = 0, SA_mm2 = 0, Acut_mm2 = 0;
    std::optional<double> lp_mm;  // empty when ΣA = 0
};

struct End1 {
    long long N = 0;
    double ld_mm = 0, Le1_mm = 0, Le2_mm = 0, r1 = 0, r2 = 0;
    bool ok = true;
    Need need;
};

struct End2 {
    long long N = 0;
    double Cb_mm = 0, alpha = 0, W = 0, K = 0, ds_N_mm2 = 0, L_mm = 0, k = 0, ldb_mm = 0, Le1_mm = 0, Le2_mm = 0,
           r1 = 0, r2 = 0;
    bool ok = true;
    Need need;
};

struct End3 {
    long long N = 0;
    double alpha = 0, ds_N_mm2 = 0, L_mm = 0;
    std::optional<double> tf_N_mm2;  // empty when the bond length does not reach beyond d
    double bsi = 0;
    std::optional<double> bci;  // layer 1 only
    double k1s = 0, k2s = 0, k3s = 0, kst = 0;
    const char* ksel = "①";
    double k1 = 0, k2 = 0, tbu_N_mm2 = 0;
    bool ok = true;
    Need need;
};

template <class E>
struct CheckRow {
    std::string_view pos;
    std::optional<double> dt_mm;
    std::array<long long, 3> N{};
    std::optional<double> di_mm;     // ② only
    std::array<std::optional<E>, 2> ends;  // left, right; empty without bars at that end
};

struct Cut {
    double val_mm = 0;
    bool star = false;
};

struct SummaryEntry {
    const char* side;
    const char* end;
    double max_mm = 0;
    std::optional<long long> draw_mm;  // "-" when max is 0
    bool star = false;
};

struct Result {
    Input in;
    double ln_mm = 0, db_mm = 0, Db_mm = 0, ab_mm2 = 0, aw_mm2 = 0, dw_mm = 0, P_mm = 0, pw = 0;
    double sd_N_mm2 = 0;
    int sy2_N_mm2 = 0, sy3_N_mm2 = 0;
    double Cs_mm = 0;
    std::array<double, 2> fb_N_mm2{};     // top, bottom
    std::array<S1Side, 2> s1{};           // top, bottom
    std::array<std::array<EndValues, 2>, 2> common{};  // [side][left, right]
    std::array<LayerRow, 6> rows{};
    std::array<CheckRow<End1>, 6> r1{};
    std::array<CheckRow<End2>, 6> r2{};
    std::array<CheckRow<End3>, 6> r3{};
    std::array<std::array<std::array<Cut, 2>, 2>, 3> cut{};  // [criterion][side][end]
    std::array<SummaryEntry, 4> summary{};
    bool all_ok = true;
};

// The calculation with the current judgement limit (① only; ② and ③ are strict).
Result calculate(const Input& in);
Result calculate(const ojson& c);

// The result record under its short names: null for an empty value, need "" / "※" / mm, draw
// "-" or a whole number of mm.
ojson to_json(const Result& r);

// Index of a side (0 top, 1 bottom) and its text.
inline const char* side_name(int side) { return side == 0 ? SIDE_TOP : SIDE_BOT; }
inline const char* end_name(int end) { return end == 0 ? END_LEFT : END_RIGHT; }

}  // namespace torvi::bond
