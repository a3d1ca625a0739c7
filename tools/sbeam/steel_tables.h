#pragma once
// Material constants, steel grades and the section catalogues of the steel engine.
// The crane tool takes STEELS, GAMMA_STEEL and the three H tables from here unchanged.
#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/data_file.h"

namespace torvi::sbeam {

inline constexpr double E_STEEL = 205000.0;   // Young's modulus, N/mm2
inline constexpr double G_STEEL = 79000.0;    // shear modulus, N/mm2
inline constexpr double GAMMA_STEEL = 77.0;   // unit weight of steel, kN/m3

struct SteelGrade {
    const char* name;
    double F;  // design strength, N/mm2
};
// Grades in the order of the choice list.
extern const std::array<SteelGrade, 13> STEELS;
std::vector<std::string> steel_names();
// Design strength of a grade; nullopt for a grade that is not in the table.
std::optional<double> steel_F(const std::string& grade);

// One rolled H-section row: depth, flange width, web and flange thickness, fillet radius (mm).
struct HRow {
    double H, B, tw, tf, r;
};
extern const std::array<HRow, 23> H_NARROW;
extern const std::array<HRow, 23> H_MEDIUM;
extern const std::array<HRow, 31> H_WIDE;

// One channel of the catalogue, in the catalogue's units (A cm2, Af mm2, I cm4, i cm, Z cm3,
// J cm4, Iw cm6). Zy is the value for the web-side edge.
struct ChannelRow {
    double H, B, tw, tf;
    double A, Af, Ix, Iy, ix, iy, Zx, Zy, J, Iw;
};
extern const std::array<ChannelRow, 16> CHANNEL_PROPS;

enum class Kind { H, CH, BOX, PIPE, PLATE };
const char* kind_name(Kind k);

// A section family: its size table (none for families whose dimensions the user enters), its
// kind and the labels of the four dimension entry fields ("" for an unused field).
struct Family {
    const char* name;
    Kind kind;
    int table;  // -1: no table; 0 H_NARROW, 1 H_MEDIUM, 2 H_WIDE, 3 CHANNEL
    std::array<const char*, 4> fields;
};
extern const std::array<Family, 9> FAMILIES;
std::vector<std::string> family_names();
// The family of that name, or nullptr.
const Family* find_family(const std::string& name);
bool has_table(const std::string& family);

// The rows of a family's size table as dimension lists: (H, B, tw, tf, r) for H rows,
// (H, B, tw, tf) for channels; empty for a family without a table.
std::vector<std::vector<double>> table_rows(const std::string& family);
size_t table_size(const std::string& family);

// The families whose catalogue sections have standard joints.
extern const std::array<const char*, 4> STD_FAMILIES;

// Asks a span of a table family for the automatic selection.
inline const char* const AUTO = "自動設定";

// Rounded-corner box tubes: corner factor kr (r = kr·t) and area constant kA.
struct BoxKind {
    const char* name;
    double kr, kA;
};
extern const std::array<BoxKind, 3> BOX_KINDS;  // BCR, BCP, STKR
const BoxKind* find_box_kind(const std::string& name);

// Shortest general form with at most six significant digits (200.0 -> "200", 4.5 -> "4.5").
std::string fmt_num(double x);

// Size label of a section: "H-…", "BH-…", "[-…", "□-…", "○-…" or "PL-{t}x{H}". Entries that do
// not read as numbers are shown as they were entered.
std::string size_label(const std::string& family, const ojson& dims);
std::string size_label(const std::string& family, const std::vector<double>& dims);

// Size labels of the family's table rows in table order; empty without a table.
std::vector<std::string> size_list(const std::string& family);

}  // namespace torvi::sbeam
