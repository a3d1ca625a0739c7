#pragma once
// The members a crane girder is made of: the rolled H sections of the steel tables, rolled I
// sections with tapered flanges and the sections registered on this PC; their labels, their
// section property records (mm units) and the checks of their dimensions.
#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/data_file.h"
#include "tools/sbeam/steel_sections.h"
#include "tools/sbeam/steel_tables.h"

namespace torvi::crane {

inline constexpr std::array<const char*, 2> TYPES{"H", "I"};

// The dimension names of each type, in the order of a section record's `dims`.
struct TypeDims {
    const char* type;
    std::span<const char* const> names;
};
inline constexpr std::array<const char*, 5> H_DIM_NAMES{"H", "B", "tw", "tf", "r"};
inline constexpr std::array<const char*, 6> I_DIM_NAMES{"H", "B", "tw", "tf", "r1", "r2"};
inline constexpr std::array<TypeDims, 2> DIM_NAMES{{{"H", H_DIM_NAMES}, {"I", I_DIM_NAMES}}};
// The number of dimensions of a type: 5 for "H", 6 for "I", 0 for any other type.
size_t dim_count(std::string_view type);

// The H series of the catalogue, in catalogue order, on the tables of the steel engine.
struct HGroup {
    const char* name;
    std::span<const sbeam::HRow> rows;
};
extern const std::array<HGroup, 3> H_GROUPS;

// Angle between the web and the inner face of an I section's flange, degrees (a taper of 8°).
inline constexpr double I_THETA = 98.0;

// One rolled I section: depth, flange width, web and flange thickness, fillet radius between web
// and flange, radius at the flange toe (mm). The flange thickness is the one at the middle of
// the outstand.
struct IRow {
    double H, B, tw, tf, r1, r2;
};
inline constexpr std::array<IRow, 20> I_TABLE{{
    {100, 75, 5, 8, 7, 3.5},
    {125, 75, 5.5, 9.5, 9, 4.5},
    {150, 75, 5.5, 9.5, 9, 4.5},
    {150, 125, 8.5, 14, 13, 6.5},
    {180, 100, 6, 10, 10, 5},
    {200, 100, 7, 10, 10, 5},
    {200, 150, 9, 16, 15, 7.5},
    {250, 125, 7.5, 12.5, 12, 6},
    {250, 125, 10, 19, 21, 10.5},
    {300, 150, 8, 13, 12, 6},
    {300, 150, 10, 18.5, 19, 9.5},
    {300, 150, 11.5, 22, 23, 11.5},
    {350, 150, 9, 15, 13, 6.5},
    {350, 150, 12, 24, 25, 12.5},
    {400, 150, 10, 18, 17, 8.5},
    {400, 150, 12.5, 25, 27, 13.5},
    {450, 175, 11, 20, 19, 9.5},
    {450, 175, 13, 26, 27, 13.5},
    {600, 190, 13, 25, 25, 12.5},
    {600, 190, 16, 35, 38, 19},
}};

inline const char* const GROUP_I = "I形鋼";
inline const char* const GROUP_CUSTOM_H = "登録（H形鋼）";
inline const char* const GROUP_CUSTOM_I = "登録（I形鋼）";

// A member as numbers: its type and its dimensions in mm.
struct Member {
    std::string type;
    std::vector<double> dims;
    // The section record {type, dims} of a case or of the registered sections file.
    ojson to_json() const;
    bool operator==(const Member&) const = default;
};

// The section property record of a crane member: the steel engine's record with kind "H" for
// both types, completed with the crane's type, label, self weight and, for an I section, its
// two radii (`r` then stays 0 and is not part of the record's JSON form).
struct MemberProps : sbeam::SectionProps {
    std::string type;
    double r1 = 0, r2 = 0;
    ojson to_json() const;
};

// The flanges alone as one tf × B rectangle, for the weak-axis check without the web.
struct FlangeProps {
    double A = 0, Iy = 0, Zy = 0;
};

// "I-300×150×8×13×12" (r2 left out) for type "I", "H-500x200x10x16" for any other type; each
// dimension in the shortest general form.
std::string label(const std::string& type, const std::vector<double>& dims);

// Area and second moments of a rolled I section with tapered flanges, from seven pieces of a
// quarter of the section. The record has no type, label or self weight; the dimensions are not
// checked (props does that).
MemberProps i_props(double H, double B, double tw, double tf, double r1, double r2);

// The complete record of a section record {type, dims}. Input errors: "部材の寸法を確認して
// ください" for a dimension that is not a number, "部材を選択してください" for another type or
// too few dimensions, "部材 {label} の寸法を確認してください" for dimensions that make no
// section (a negative one, H ≤ 2tf, B ≤ tw, a toe radius that leaves no flange) or properties
// that are not finite and positive.
MemberProps props(const ojson& sec);
MemberProps props(const Member& m);

FlangeProps flange_props(const sbeam::SectionProps& p);

// One entry of the catalogue.
struct CatalogEntry {
    std::string group;
    std::string type;
    std::vector<double> dims;
    std::string label;
    bool custom = false;
    Member member() const { return {type, dims}; }
};

// The three H series in table order, the I table, then the registered sections in their
// stored order.
std::vector<CatalogEntry> catalog();
// The first catalogue entry with that label.
std::optional<CatalogEntry> find(const std::string& label);
// The section record {type "H", dims} of the lightest built-in H section whose Ix reaches
// I_cm4 (cm⁴), or of the one with the largest Ix when none does.
ojson nearest_by_Ix(double I_cm4);
// "H-細幅", "H-中幅", "H-広幅", "I形鋼", then the groups of the registered sections that exist,
// in the order of the first registered section of each type.
std::vector<std::string> sec_groups();

}  // namespace torvi::crane
