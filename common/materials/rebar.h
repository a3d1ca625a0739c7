#pragma once
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <QString>
#include <QStringList>

#include "core/data_file.h"

// Deformed bars D10 to D51: their properties, and the bar material table (鉄筋材料) that gives
// every bar diameter a tool uses a steel grade and a pitch, alike for all cases of a data file.
// Designations and grades are ASCII texts ("D13", "SD295").

// Bar properties (mm).
namespace torvi::rebar {

struct BarSize {
    std::string_view name;
    double value;
};

// Nominal diameters.
inline constexpr std::array<BarSize, 12> NOMINAL{{{"D10", 9.53}, {"D13", 12.7}, {"D16", 15.9}, {"D19", 19.1},
                                                  {"D22", 22.2}, {"D25", 25.4}, {"D29", 28.6}, {"D32", 31.8},
                                                  {"D35", 34.9}, {"D38", 38.1}, {"D41", 41.3}, {"D51", 50.8}}};
// Outer diameters (最外径), whole millimetres.
inline constexpr std::array<BarSize, 12> OUTER{{{"D10", 11}, {"D13", 14}, {"D16", 18}, {"D19", 21},
                                                {"D22", 25}, {"D25", 28}, {"D29", 33}, {"D32", 36},
                                                {"D35", 40}, {"D38", 43}, {"D41", 46}, {"D51", 58}}};

// True for a designation of the tables above.
bool known(std::string_view name);
// The designations D10 ... D51 in table order.
std::vector<std::string> names();

// The functions below serve designations of the tables only; any other raises InputError.

// Nominal diameter.
double nominal(std::string_view name);
// Cross-section area π (nominal / 2)² in mm², not rounded.
double rebar_a(std::string_view name);
// Outer diameter.
double rebar_d(std::string_view name);
// The diameter number of the spacing rules: 19.1 for D19, otherwise the number after the D.
double name_dia(std::string_view name);
// Default pitch between bar layers in whole mm, agg the maximum coarse aggregate size G:
// the smallest whole number not less than max(1.25 G + De, G + De, 1.5 d + De) − 1e-9.
double rebar_p(std::string_view name, double agg = 25.0);

}  // namespace torvi::rebar

// Bar material table. Current form: rows [designation, grade, pitch mm]. Older files hold the
// range form [lowest designation, highest designation, grade], which is still read.
namespace torvi::rebar_table {

struct GradeRange {
    std::string_view lo, hi, grade;
};

// The grades offered in the dialog.
inline constexpr std::array<std::string_view, 4> GRADES{"SD295", "SD345", "SD390", "SD490"};
// The default grade by diameter.
inline constexpr std::array<GradeRange, 4> DEFAULT_RANGES{{{"D10", "D16", "SD295"},
                                                           {"D19", "D25", "SD345"},
                                                           {"D29", "D35", "SD390"},
                                                           {"D38", "D51", "SD490"}}};

// One row of a table in the current form.
struct Row {
    std::string dia;
    std::string grade;
    double pitch = 0;
    bool operator==(const Row&) const = default;
};
using Table = std::vector<Row>;

// A tool's default pitch of a designation.
using PitchDefault = std::function<double(const std::string&)>;

// The layer pitch rebar_p with the usual aggregate (G = 25 mm), as a default pitch.
inline double layer_pitch(const std::string& dia) { return rebar::rebar_p(dia); }

// The whole number after the first character of a designation (D13 gives 13); nothing when the
// rest is not a whole number.
std::optional<int> nom(std::string_view dia);
// The grade of DEFAULT_RANGES for the diameter, or SD295 when no range holds it.
std::string default_grade(std::string_view dia);

// True for a table of the older range form: not empty, its first row a list of three elements
// whose second and third are texts, the second beginning with D.
bool is_range_form(const ojson& tbl);

// The table with exactly one row per designation of `dias`, in that order, from `tbl` in
// either form (null, empty or not a list: all defaults). Rows for other diameters are dropped.
Table normalize(const ojson& tbl, const std::vector<std::string>& dias, const PitchDefault& pitch_default);
Table normalize(const Table& tbl, const std::vector<std::string>& dias, const PitchDefault& pitch_default);

// Grade and pitch of a diameter: pitch absent for the range form or an unreadable pitch; both
// absent when the table is empty or lacks the diameter.
struct Entry {
    std::optional<std::string> grade;
    std::optional<double> pitch;
};
Entry lookup(const ojson& tbl, std::string_view dia);
Entry lookup(const Table& tbl, std::string_view dia);

// The table as the data files hold it: [[designation, grade, pitch], ...], pitch a float.
ojson to_json(const Table& tbl);

// Allowable tensile stress of a deformed or round bar (N/mm2), long- or short-term, after the RC
// standard: SR235 155 / 235, SD295 195 / 295; SD345, SD390 and SD490 215 long-term below D29 and
// 195 from D29, short-term the grade's yield point. Any other grade raises InputError naming it.
double allowable_ft(std::string_view grade, std::string_view dia, bool short_term);

// The information text shown when an older file's per-case grades give way to the bar material
// table: the lead lines, then the first 15 of `lines` and "…" when there are more.
QString old_grade_notice(const QStringList& lines);

}  // namespace torvi::rebar_table
