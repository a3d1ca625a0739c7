#pragma once
// The RC slab engine: one rectangular panel of unit width under one of sixteen support
// conditions. Moments by formula (10.1), by the plate coefficient table or as a beam of unit
// width; bar spacing chosen or checked with up to two layers; bending, shear, deflection,
// thickness, bar ratio and maximum spacing checked. No widgets: the window, the report and the
// test calculator call the same `calculate`.
#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/data_file.h"

namespace torvi::slab {

// ---- tables -------------------------------------------------------------------------------

struct Support {
    std::string_view name;
    std::string_view method;
    int code;        // 1 formula (10.1), 2 plate table, 3 cantilever, 4 and 5 one-way slabs
    int table;       // plate coefficient table, 0 = none
    std::string_view thick;  // thickness rule
};
extern const std::array<Support, 16> SUPPORTS;
std::vector<std::string> SUPPORT_NAMES();

struct Bar {
    std::string_view name;
    double area;  // mm² per bar (the mean of the two sizes of an alternating bar)
    double od;    // outer diameter, mm
};
extern const std::array<Bar, 11> BARS;
std::vector<std::string> BAR_NAMES();
// Older names of the alternating bars and their current names.
extern const std::array<std::pair<std::string_view, std::string_view>, 3> BAR_ALIAS;

inline constexpr std::array<int, 11> SPACINGS{50, 75, 100, 125, 150, 175, 200, 225, 250, 275, 300};
inline constexpr std::string_view AUTO = "自動";
inline constexpr std::string_view NONE = "なし";
inline constexpr double NU = 0.2;
inline constexpr std::array<std::string_view, 4> POSITIONS{"短辺端部", "短辺中央", "長辺端部", "長辺中央"};

// ---- study case ----------------------------------------------------------------------------

// One layer of one position: [bar, spacing, count]. The spacing is kept as stored (a number,
// "自動", or for a second layer "" / absent), the count as stored (absent, "", a number).
struct BarValue {
    std::string bar;
    ojson spacing;  // number, "自動", "" or null (absent)
    ojson count;    // null when the list has two items
    bool has_count = false;
    bool is_auto() const { return spacing.is_string() && spacing.get<std::string>() == AUTO; }
    bool operator==(const BarValue&) const = default;
};
using BarMap = std::map<std::string, BarValue>;  // position name → value (ordered by POSITIONS on writing)

struct SlabInput {
    std::string title = "検討A";
    std::string mark;
    std::string comment;
    bool comment_print = true;
    double Lx = 3.0, Ly = 3.5, t = 180.0, dt = 40.0, dt_top = 40.0, dt_bot = 40.0, layer2_off = 30.0;
    double alpha_s = 1.0, w = 4.0, p = 0.0;
    std::string support = "四辺固定(略算)";
    std::string load_type = "長期";
    double stress_factor = 1.0, deform_factor = 16.0, gamma = 24.0, Fc = 21.0;
    bool light = false;
    double E = 0.0;
    bool prop_auto = false;
    std::string grade = "SD295";
    ojson rebar_table;  // null = none
    BarMap bars, bars2;
    bool use_count = false, use_multi = false;
    bool dt2_top_manual = false;
    double dt2_top = 0.0;
    bool dt2_bot_manual = false;
    double dt2_bot = 0.0;

    SlabInput();
    ojson to_dict() const;
    // Reads a stored record: every value as its field's type (else InputError naming the case
    // and the key), unknown keys dropped, older forms brought up to date.
    static SlabInput from_dict(const ojson& record);
};

SlabInput sample_case();
SlabInput blank_slab();
// Young's modulus of a case without E: 33500 × (γ/24)² × (Fc/60)^(1/3), N/mm².
double ec_legacy(double gamma, double Fc);

// ---- bar functions ---------------------------------------------------------------------------

void resolve_props(SlabInput& c);
std::vector<std::string> bar_parts(std::string_view bar);
std::string grade_of(const SlabInput& c, const std::string& size);
std::vector<std::string> slab_dias();
double rebar_od(const std::string& size);
ojson default_rebar_table();
double layer2_pitch(const SlabInput& c, const std::string& bar);
double ft_bar(const SlabInput& c, const std::string& bar, bool short_term);
// The count of a bar value (its third item) read as a whole number ≥ 1; 1 when `use` is off or
// the count is missing, empty or not a number.
int bar_count(const ojson& value, bool use = true);
int bar_count(const BarValue& v, bool use = true);
std::string bar_text(double n, const std::string& bar, double s);
double dt2_auto(const SlabInput& c, bool top, const std::string& bar);
std::string _fmt_ratio(double x);
// Area of one bar; InputError naming it for a bar not offered.
double bar_area(const std::string& bar);

struct Interp {
    std::array<double, 7> coef{};
    double r = 0;
};
Interp _interp_coef(int table, double lam);

// ---- results ------------------------------------------------------------------------------------

struct PosResult {
    double M = 0;
    double at1 = 0;  // required area with the first layer's depth, mm²/m
    double at = 0;
    std::string bar;
    double spacing = 0;
    bool auto_ = false;
    int n = 1, n2 = 1;
    std::string lab1, lab2;
    std::optional<double> dt2;
    std::optional<std::string> bar2;
    double spacing2 = 0;
    std::string label;
    double dt = 0, d = 0, as_ = 0, ratio = 0;
    std::string side;
    double ft = 0;
    bool ok = false;
};

struct SlabResult {
    // The spans the calculation used, m: a four-edge panel entered with Ly < Lx is turned, so
    // that lx is always its short span (`turned`).
    double lx = 0, ly = 0;
    bool turned = false;
    double lam = 0;
    std::string method;
    int code = 0, table_no = 0;
    std::string thick_type;
    double d_x = 0, d_y = 0, j_x = 0, j_y = 0, ft = 0, fs0 = 0, fs = 0, alpha_s = 0;
    double Ec = 0, D = 0, EI = 0, wx = 0;
    std::array<double, 7> coef{};
    std::array<PosResult, 4> pos;  // in POSITIONS order
    double Qx = 0, Qy = 0, tau = 0, delta_e = 0, delta = 0;
    std::string delta_ratio;
    bool delta_ok = false;
    double t_req = 0;
    std::optional<double> t_req_raw;
    bool t_ok = false;
    double tl = 0;
    std::string tl_str;
    double tl_lim = 0;
    bool tl_omit = false;
    double pt_x = 0, pt_y = 0, lim_x = 0, lim_y = 0, smax_x = 0, smax_y = 0;
    std::vector<std::pair<std::string, bool>> checks;
    bool all_ok = false;
    std::vector<std::string> info;
};

// The warning of a panel entered with Ly < Lx, and the line that tells how it was calculated.
inline constexpr std::string_view LY_LT_LX = "※Ly<Lx：入力を確認してください";
std::string turned_note(double lx, double ly);

// Calculates one case (a copy: the case itself is left as it is; its properties are resolved
// on the copy). InputError with the message for bad input.
SlabResult calculate(const SlabInput& c);
ojson to_json(const SlabResult& r);

}  // namespace torvi::slab
