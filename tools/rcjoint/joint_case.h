#pragma once
// The joint case record of the RC beam-column joint tool: the fixed tables and choice lists,
// the small conversions every engine step uses, the joint shape, the reading of a stored case,
// the copying of sections and bars from the column and beam lists, and the sample cases.
//
// Plan convention: X to the right, Y upwards; the beam left of the joint is side L, right R,
// below D, above U. X takes the beams L and R, Y the beams D (its left) and U (its right).
// Units: mm, kN, kN·m, N/mm².
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/materials/rebar.h"
#include "core/data_file.h"

namespace torvi::rcjoint {

struct Named {
    std::string_view name;
    double value;
};

// First-stage joint shape factor κA and guarantee-design factor κ by shape.
inline constexpr std::array<Named, 4> KAPPA_A{{{"十字", 10.0}, {"T", 7.0}, {"ト", 5.0}, {"L", 3.0}}};
inline constexpr std::array<Named, 4> KAPPA{{{"十字", 1.0}, {"T", 0.7}, {"ト", 0.7}, {"L", 0.4}}};
// Bar areas (mm², the tool's own rounded table) and outer diameters (mm).
inline constexpr std::array<Named, 11> AREA{{{"D10", 71.33}, {"D13", 126.7}, {"D16", 198.6}, {"D19", 286.5},
                                             {"D22", 387.1}, {"D25", 506.7}, {"D29", 642.4}, {"D32", 794.2},
                                             {"D35", 956.6}, {"D38", 1140.0}, {"D41", 1340.0}}};
inline constexpr std::array<Named, 11> OUTER{{{"D10", 11}, {"D13", 14}, {"D16", 18}, {"D19", 21},
                                              {"D22", 25}, {"D25", 28}, {"D29", 33}, {"D32", 36},
                                              {"D35", 40}, {"D38", 43}, {"D41", 46}}};
// Specified yield strength and the factor on it for strength calculations (SD490: 1.0).
inline constexpr std::array<Named, 4> GRADE_FY{{{"SD295", 295}, {"SD345", 345}, {"SD390", 390}, {"SD490", 490}}};
inline constexpr std::array<Named, 4> GRADE_K{{{"SD295", 1.1}, {"SD345", 1.1}, {"SD390", 1.1}, {"SD490", 1.0}}};

struct BarPair {
    std::string_view code, small, large;
};
inline constexpr std::array<BarPair, 3> SLAB_BARS_MIX{
    {{"D10D13", "D10", "D13"}, {"D13D16", "D13", "D16"}, {"D16D19", "D16", "D19"}}};

// The value of a name in one of the tables above; nothing when the table lacks it.
std::optional<double> table_value(const Named* first, const Named* last, std::string_view name);
template <size_t N>
std::optional<double> table_value(const std::array<Named, N>& t, std::string_view name) {
    return table_value(t.data(), t.data() + N, name);
}

// End of a listed beam that lies at the joint: beams L and D meet it with their right end R,
// beams R and U with their left end L.
char side_end(char side);
// Side codes and side names to codes (U, D, L, R; 上側, 下側, 左側, 右側); nothing otherwise.
std::optional<char> side_code(std::string_view s);
// The side name of a code (左側 for L).
std::string side_name(char side);

// Sides of a direction: left, right, orthogonal 1, orthogonal 2.
struct DirSides {
    char left, right, orth1, orth2;
};
DirSides dir_sides(char d);

struct Shape9 {
    std::string_view code, shape;
    bool left, right, above, below;
};
inline constexpr std::array<Shape9, 9> SHAPE9{{{"十", "十字", true, true, true, true},
                                               {"├", "ト", false, true, true, true},
                                               {"┤", "ト", true, false, true, true},
                                               {"┬", "T", true, true, false, true},
                                               {"┴", "T", true, true, true, false},
                                               {"┌", "L", false, true, false, true},
                                               {"┐", "L", true, false, false, true},
                                               {"└", "L", false, true, true, false},
                                               {"┘", "L", true, false, true, false}}};

// Choice lists, in the order the window shows them.
extern const std::vector<std::string> BARS;
extern const std::vector<std::string> MAIN_BARS;
extern const std::vector<std::string> SLAB_BARS;
extern const std::vector<std::string> HOOP_BARS;
extern const std::vector<std::string> MODES;
extern const std::vector<std::string> METHODS;
extern const std::vector<std::string> USTRS;
extern const std::vector<std::string> SLAB_SIDES;
extern const std::vector<std::string> FC_LABELS;
extern const std::vector<std::pair<char, std::string>> BEAM_SIDES;
extern const std::vector<std::pair<std::string, std::string>> POS6;

// Standards by the case value `std`: full name and short name.
struct StdText {
    std::string_view key, text, short_text;
};
extern const std::array<StdText, 3> STD_TEXTS;
std::optional<std::string> STD_TEXT(std::string_view std_key);
std::optional<std::string> STD_SHORT(std::string_view std_key);

// The bar material table of the sample cases.
ojson SS7_TABLE();
// The 19 keys of the common conditions, equal in all cases of a data file.
extern const std::vector<std::string> COMMON_KEYS;

// A stage that cannot be judged shows this mark in the views and fails the verdict.
inline constexpr std::string_view UNDECIDED = "未判定";

// ---- the case record ----------------------------------------------------------------------

ojson new_beam(bool none = false);
// A new case; with `cur`, deep copies of its common conditions, `fc` and `use_ov` replace the
// defaults where `cur` has them.
ojson new_case(const std::string& title = "検討1", const ojson* cur = nullptr);
// A stored case brought up to date; upgrading twice equals upgrading once; unknown keys kept.
ojson upgrade_case(const ojson& c);

struct ShapeOf {
    std::optional<std::string> shape;  // nothing when the direction has no joint
    bool left = false, right = false, above = false, below = false;
    std::string code;  // SHAPE9 code, empty without a joint
};
// The joint shape of direction d ('X' or 'Y').
ShapeOf shape_of(const ojson& c, char d);
// Whether the beam on a side is present (a record whose `none` is not set).
bool beam_present(const ojson& c, char side);

// The values the column and beam lists give a case, worked out without touching (or copying)
// the case: per beam the members to write over it, for the column `Dx`, `Dy`, `fc`.
struct ListPatch {
    ojson col = ojson::object();
    std::array<ojson, 4> beams{ojson::object(), ojson::object(), ojson::object(), ojson::object()};  // U D L R
    std::vector<std::string> missing;  // "柱 C9", "梁 8G1" in the order found
};
ListPatch list_patch(const ojson& c);
// Removes `far` from the four beams, writes the list values into `c` and returns the marks the
// lists lack (empty when all were found, and always empty for an empty list).
std::vector<std::string> apply_lists(ojson& c);

std::vector<ojson> sample_cases();

// The case's bar material table normalised over BARS with default_pitch for missing pitches.
rebar_table::Table rebar_tbl(const ojson& c);
double default_pitch(const std::string& dia);
// Grade and pitch of the first row for `dia`; an input error when the table lacks it.
std::pair<std::string, double> _lookup(const rebar_table::Table& tbl, const std::string& dia);

struct FcValue {
    double Fc;
    bool light;
    bool operator==(const FcValue&) const = default;
};
// A concrete label: Fc30 gives (30, false), 軽Fc24 (24, true), 27 (27, false).
FcValue fc_parse(const ojson* v);
FcValue fc_parse(const std::string& text);
// Yield strength for strength calculations: the specified strength × GRADE_K.
double sigma(const std::string& grade);

// Index of a side code in the case's beam order U, D, L, R.
int side_index(char side);
inline constexpr std::array<char, 4> SIDES{'U', 'D', 'L', 'R'};

}  // namespace torvi::rcjoint
