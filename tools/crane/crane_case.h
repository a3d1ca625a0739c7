#pragma once
// The crane study case: one runway girder (spans, supports, member, steel), one wheel train and
// the calculation conditions, held as an ordered JSON object in the file's layout. Constructors,
// the upgrade of records read from files and the small readers the rest of the crane tool uses.
#include <array>
#include <string>
#include <vector>

#include "core/data_file.h"
#include "tools/crane/crane_sections.h"
#include "tools/sbeam/steel_tables.h"

namespace torvi::crane {

// The calculation settings a new case of the window takes from the shown case.
inline constexpr std::array<const char*, 8> COMMON{"E", "step", "ndiv", "w_dead", "defl_limit", "ltb", "old_rule",
                                                   "self_wt"};

// Unit weight of steel for the girder's own weight, kN/m³.
inline constexpr double STEEL_GAMMA = sbeam::GAMMA_STEEL;

// H-500x200x10x16 with fillet radius 13: the member of a new case. Inline, so it is initialised
// before any static of a file that includes this header.
inline const ojson DEFAULT_SEC = {{"type", "H"}, {"dims", {500, 200, 10, 16, 13}}};

inline const char* const MSG_NO_WHEELS = "車輪を入力してください";
inline const char* const MSG_MEMBERS_DIFFER = "スパンごとに部材が異なります。部材を選択してください";

ojson new_span(double L = 6.0, const ojson& sec = DEFAULT_SEC);
ojson new_case(const std::string& title = "CG1");
// The case a new crane window starts from: two 6 m spans and two 120 kN wheels 3.2 m apart on
// an H-588x300x12x20.
ojson sample_case();

// A current case made from a record read from a file (the record is not changed). Keys this
// program does not know stay, in the record's order after the known ones. The spans take the
// case's member only when the record has one of its own; an older record whose spans hold
// different members keeps them and gets no case member (`sec` null) until one is chosen.
// Raises InputError when a value that must be a number is not one, or when spans or wheels are
// not records.
ojson upgrade_case(const ojson& d);

// `axes` brought to spans + 1 names: a name ending in digits is followed by the text before
// them and that number plus one (X9 and X09 give X10), any other name by an empty one.
ojson& sync_axes(ojson& c);
// The name of support j (from 0): its trimmed `axes` entry, or j + 1 when that is empty.
std::string axis_name(const ojson& c, size_t j);
// "X1-X2", or "1-2" without axis names.
std::string span_name(const ojson& c, size_t i);

// The weak-axis load of a wheel, kN: 0.1 × P while `pw_auto` is on, else its Pw.
double pw_value(const ojson& c, const ojson& wheel);

struct DeadLoads {
    double self_kN_m = 0;   // girder's own weight (when `self_wt` is on)
    double fixed_kN_m = 0;  // `w_dead`
    double total_kN_m = 0;
    bool operator==(const DeadLoads&) const = default;
};
// The dead loads on every span; the self weight is that of the first span's member.
DeadLoads dead_loads(const ojson& c);

// One wheel of a train: its distance behind the leading wheel and its load.
struct WheelAt {
    double d_m = 0;
    double load_kN = 0;
    bool operator==(const WheelAt&) const = default;
};
// The wheel train for key "P" (strong axis) or "Pw" (weak axis, through pw_value); reversed,
// the last wheel leads. InputError "車輪を入力してください" without wheels.
std::vector<WheelAt> wheel_offsets(const ojson& c, bool reverse = false, const std::string& key = "P");

// Gives every span a fresh copy of the case's member when the case has one.
ojson& sync_sec(ojson& c);
// True when the case has no member of its own and its spans hold different members.
bool members_differ(const ojson& c);
// The section property record of every span, in span order, with the case's member given to
// every span (the case itself is not changed). InputError "スパンごとに部材が異なります。
// 部材を選択してください" while the spans hold different members and the case has none, and the
// catalogue's errors for a member that cannot be evaluated.
std::vector<MemberProps> span_props(const ojson& c);

}  // namespace torvi::crane
