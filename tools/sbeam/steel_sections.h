#pragma once
// Section property records of the steel engine (mm units: A mm2, I mm4, Z mm3, Iw mm6, i mm).
#include <optional>
#include <string>
#include <vector>

#include "core/data_file.h"
#include "tools/sbeam/steel_tables.h"

namespace torvi::sbeam {

// One section property record. Which of the optional quantities are meaningful follows from
// `kind`: H and channel records carry tw, tf, J, Iw, i_f, Af (H also r); box, pipe and plate
// records carry t, boxes r and box_kind, plates J and Iw. `label` and `w` are set by
// section_props only; a record from h_props leaves them empty (the crane tool completes them).
struct SectionProps {
    std::string kind;  // "H", "CH", "BOX", "PIPE", "PLATE"
    double H = 0, B = 0;
    double tw = 0, tf = 0, t = 0, r = 0;
    std::string box_kind;  // "BCR", "BCP", "STKR" or "" (square corners)
    double A = 0, Ix = 0, Iy = 0, Zx = 0, Zy = 0, ix = 0, iy = 0;
    double J = 0, Iw = 0, i_f = 0, Af = 0, Aw = 0;
    std::string label;
    double w = 0;  // self weight kN/m
    bool has_label = false;

    // The record as a key-value object with the fields of its kind.
    ojson to_json() const;
};

// H section with fillets of radius r integrated by Simpson's rule on n (even) intervals.
// Does not validate the dimensions.
SectionProps h_props(double H, double B, double tw, double tf, double r = 0.0, int n = 400);
// Channel from the catalogue; InputError "溝形鋼 {label} の断面性能がありません" otherwise.
SectionProps channel_props(double H, double B, double tw, double tf);
// "STKR", "BCR" or "BCP" when the grade begins with it (tested in that order), else "".
std::string box_kind(const std::string& steel);
// Box tube; rounded corners for a kind of BOX_KINDS, square corners for "".
SectionProps box_props(double H, double B, double t, const std::string& kind = "");
SectionProps pipe_props(double D, double t);
// Plate with its strong axis in the depth H. A thickness that leaves no torsion constant
// (t ≥ H/0.63) is refused: "断面寸法を確認してください".
SectionProps plate_props(double H, double t);

// The complete record (with label and w) of a family's section. dims holds a table row or the
// user's entries (numbers or texts); steel chooses the corner rounding of box tubes.
SectionProps section_props(const std::string& family, const ojson& dims, const std::string& steel = "");
SectionProps section_props(const std::string& family, const std::vector<double>& dims,
                           const std::string& steel = "");

// The records of a table family's rows, computed once per process and reused; empty for a
// family without a table.
const std::vector<SectionProps>& catalogue_props(const std::string& family);
// The row index of a size label in the family's table, or nullopt.
std::optional<size_t> catalogue_index(const std::string& family, const std::string& label);

}  // namespace torvi::sbeam
