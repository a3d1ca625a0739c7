/*
 * Holds the constant steel grade and section catalogues and answers lookups in them by name. A
 * family name goes through find_family to its record, whose table index selects the rows that
 * table_rows copies out and table_size counts. size_list sends those rows through size_label, so a
 * catalogue size and a size entered by the user are written by the same rules. Unknown names give
 * an empty result, a null pointer or nullopt instead of an error, and nothing here changes after
 * start-up.
 */
#include "tools/sbeam/steel_tables.h"

#include <QString>

#include "core/numbers.h"
#include "core/text.h"

namespace torvi::sbeam {

// steel_names keeps this order. Grade names are compared whole, so a renamed grade no longer
// matches the name stored in existing data.
const std::array<SteelGrade, 13> STEELS = {{
    {"SS400", 235}, {"SN400B", 235}, {"SM400A", 235}, {"SN490B", 325}, {"SM490A", 325},
    {"STKR400", 245}, {"STKR490", 325}, {"BCR295", 295}, {"BCP235", 235}, {"BCP325", 325},
    {"STK400", 235}, {"STKN490B", 325}, {"SSC400", 235},
}};

std::vector<std::string> steel_names() {
    std::vector<std::string> out;
    for (const auto& g : STEELS) out.emplace_back(g.name);
    return out;
}

// The match is exact, including case and blanks: "SS400" gives 235, "ss400" gives nullopt.
std::optional<double> steel_F(const std::string& grade) {
    for (const auto& g : STEELS)
        if (grade == g.name) return g.F;
    return std::nullopt;
}

// The columns follow HRow: H, B, tw, tf, r. Row order is significant, since table_rows and
// size_list keep it and a row index is only meaningful against the same order.
const std::array<HRow, 23> H_NARROW = {{
    {100, 50, 5, 7, 8},      {125, 60, 6, 8, 8},      {150, 75, 5, 7, 8},
    {175, 90, 5, 8, 8},      {198, 99, 4.5, 7, 8},    {200, 100, 5.5, 8, 8},
    {248, 124, 5, 8, 8},     {250, 125, 6, 9, 8},     {298, 149, 5.5, 8, 13},
    {300, 150, 6.5, 9, 13},  {346, 174, 6, 9, 13},    {350, 175, 7, 11, 13},
    {396, 199, 7, 11, 13},   {400, 200, 8, 13, 13},   {446, 199, 8, 12, 13},
    {450, 200, 9, 14, 13},   {496, 199, 9, 14, 13},   {500, 200, 10, 16, 13},
    {506, 201, 11, 19, 13},  {596, 199, 10, 15, 13},  {600, 200, 11, 17, 13},
    {606, 201, 12, 20, 13},  {612, 202, 13, 23, 13},
}};

const std::array<HRow, 23> H_MEDIUM = {{
    {148, 100, 6, 9, 8},     {194, 150, 6, 9, 8},     {244, 175, 7, 11, 13},
    {294, 200, 8, 12, 13},   {298, 201, 9, 14, 13},   {340, 250, 9, 14, 13},
    {390, 300, 10, 16, 13},  {440, 300, 11, 18, 13},  {482, 300, 11, 15, 13},
    {488, 300, 11, 18, 13},  {582, 300, 12, 17, 13},  {588, 300, 12, 20, 13},
    {594, 302, 14, 23, 13},  {692, 300, 13, 20, 18},  {700, 300, 13, 24, 18},
    {708, 302, 15, 28, 18},  {792, 300, 14, 22, 18},  {800, 300, 14, 26, 18},
    {808, 302, 16, 30, 18},  {890, 299, 15, 23, 18},  {900, 300, 16, 28, 18},
    {912, 302, 18, 34, 18},  {918, 303, 19, 37, 18},
}};

const std::array<HRow, 31> H_WIDE = {{
    {100, 100, 6, 8, 8},     {125, 125, 6.5, 9, 8},   {150, 150, 7, 10, 8},
    {175, 175, 7.5, 11, 13}, {200, 200, 8, 12, 13},   {200, 204, 12, 12, 13},
    {208, 202, 10, 16, 13},  {244, 252, 11, 11, 13},  {248, 249, 8, 13, 13},
    {250, 250, 9, 14, 13},   {250, 255, 14, 14, 13},  {294, 302, 12, 12, 13},
    {300, 300, 10, 15, 13},  {300, 305, 15, 15, 13},  {304, 301, 11, 17, 13},
    {310, 305, 15, 20, 13},  {310, 310, 20, 20, 13},  {338, 351, 13, 13, 13},
    {344, 348, 10, 16, 13},  {344, 354, 16, 16, 13},  {350, 350, 12, 19, 13},
    {350, 357, 19, 19, 13},  {388, 402, 15, 15, 22},  {394, 398, 11, 18, 22},
    {394, 405, 18, 18, 22},  {400, 400, 13, 21, 22},  {400, 408, 21, 21, 22},
    {414, 405, 18, 28, 22},  {428, 407, 20, 35, 22},  {458, 417, 30, 50, 22},
    {498, 432, 45, 70, 22},
}};

// Units are mixed within a row: A is in cm2 but Af is in mm2. Af equals B·tf, 40·7 = 280 in the
// first row, and Zx is Ix over half the depth, 75.36 / 3.75 = 20.1 cm3. H and B alone do not
// identify a row, because 150x75 occurs with two pairs of thicknesses; a search has to compare tw
// and tf as well.
const std::array<ChannelRow, 16> CHANNEL_PROPS = {{
    {75, 40, 5, 7, 8.818, 280, 75.36, 12.16, 2.924, 1.174, 20.1, 4.465, 1.141, 103},
    {100, 50, 5, 7.5, 11.92, 375, 188.2, 26.02, 3.973, 1.478, 37.63, 7.521, 1.721, 406},
    {125, 65, 6, 8, 17.11, 520, 423.6, 61.78, 4.976, 1.9, 67.78, 13.44, 2.959, 1539},
    {150, 75, 6.5, 10, 23.71, 750, 861.1, 116.9, 6.026, 2.221, 114.8, 22.38, 6.065, 4185},
    {150, 75, 9, 12.5, 30.59, 937.5, 1050, 146.6, 5.858, 2.189, 140, 28.26, 12.52, 5042},
    {180, 75, 7, 10.5, 27.2, 787.5, 1380, 130.5, 7.124, 2.191, 153.3, 24.32, 7.456, 6799},
    {200, 80, 7.5, 11, 31.33, 880, 1946, 168.5, 7.881, 2.319, 194.6, 29.12, 9.424, 10907},
    {200, 90, 8, 13.5, 38.65, 1215, 2486, 276.6, 8.019, 2.675, 248.6, 44.21, 17.29, 17549},
    {250, 90, 9, 13, 44.07, 1170, 4178, 293.6, 9.736, 2.581, 334.2, 44.5, 18.28, 29859},
    {250, 90, 11, 14.5, 51.17, 1305, 4682, 329.4, 9.565, 2.537, 374.5, 49.92, 27.62, 33143},
    {300, 90, 9, 13, 48.57, 1170, 6438, 309.4, 11.51, 2.524, 429.2, 45.65, 19.5, 46330},
    {300, 90, 10, 15.5, 55.75, 1395, 7408, 360.2, 11.53, 2.542, 493.9, 54.09, 30.59, 52904},
    {300, 90, 12, 16, 61.91, 1440, 7873, 379.2, 11.28, 2.475, 524.9, 56.44, 39.3, 55825},
    {380, 100, 10.5, 16, 69.39, 1600, 14502, 535.1, 14.46, 2.777, 763.3, 70.54, 39.92, 129240},
    {380, 100, 13, 16.5, 78.96, 1650, 15643, 564.9, 14.08, 2.675, 823.3, 73.63, 54.62, 137593},
    {380, 100, 13, 20, 85.71, 2000, 17589, 655.1, 14.33, 2.765, 925.7, 87.82, 76.23, 154747},
}};

// The switch has no default, so a compiler that warns about unhandled enumerators points here when
// a Kind is added. The final return covers a value outside the enumeration.
const char* kind_name(Kind k) {
    switch (k) {
    case Kind::H: return "H";
    case Kind::CH: return "CH";
    case Kind::BOX: return "BOX";
    case Kind::PIPE: return "PIPE";
    case Kind::PLATE: return "PLATE";
    }
    return "";
}

// The third value is the case number used in table_rows and table_size, so all three must change
// together. Families with a table leave the entry labels blank, because their dimensions come from
// the rows. The labels of the others stand in the order in which size_label reads the dimensions.
const std::array<Family, 9> FAMILIES = {{
    {"H-細幅", Kind::H, 0, {"", "", "", ""}},
    {"H-中幅", Kind::H, 1, {"", "", "", ""}},
    {"H-広幅", Kind::H, 2, {"", "", "", ""}},
    {"溝形鋼", Kind::CH, 3, {"", "", "", ""}},
    {"BH", Kind::H, -1, {"H", "B", "tw", "tf"}},
    {"H-特殊", Kind::H, -1, {"H", "B", "tw", "tf"}},
    {"角形鋼管", Kind::BOX, -1, {"H", "B", "t", ""}},
    {"円形鋼管", Kind::PIPE, -1, {"D", "t", "", ""}},
    {"プレート", Kind::PLATE, -1, {"H", "t", "", ""}},
}};

// These names must match FAMILIES letter for letter. At present they are exactly the families that
// have a table.
const std::array<const char*, 4> STD_FAMILIES = {"H-細幅", "H-中幅", "H-広幅", "溝形鋼"};

// The corner radius grows with the thickness: a BCP tube with t = 12 has r = 3.5·12 = 42 mm.
const std::array<BoxKind, 3> BOX_KINDS = {{
    {"BCR", 2.5, 3.716}, {"BCP", 3.5, 4.574}, {"STKR", 2.0, 3.287},
}};

// Expects the bare kind, not a grade: "BCR" is found, "BCR295" is not. The empty kind of square
// corners gives nullptr, so the result must be tested before use. The pointer refers to the
// constant table and needs no release.
const BoxKind* find_box_kind(const std::string& name) {
    for (const auto& k : BOX_KINDS)
        if (name == k.name) return &k;
    return nullptr;
}

std::vector<std::string> family_names() {
    std::vector<std::string> out;
    for (const auto& f : FAMILIES) out.emplace_back(f.name);
    return out;
}

const Family* find_family(const std::string& name) {
    for (const auto& f : FAMILIES)
        if (name == f.name) return &f;
    return nullptr;
}

// An unknown family counts as having no table.
bool has_table(const std::string& family) {
    const Family* f = find_family(family);
    return f && f->table >= 0;
}

namespace {
// A template because the tables differ in length (23 and 31 rows). The value order is a contract
// with size_label, which reads positions 0 to 3; the fillet radius comes last and so stays out of
// the label.
template <size_t N>
std::vector<std::vector<double>> h_rows(const std::array<HRow, N>& t) {
    std::vector<std::vector<double>> out;
    out.reserve(N);
    for (const auto& r : t) out.push_back({r.H, r.B, r.tw, r.tf, r.r});
    return out;
}
}  // namespace

// Builds a fresh copy on each call, so a caller that needs the rows repeatedly should keep them.
std::vector<std::vector<double>> table_rows(const std::string& family) {
    const Family* f = find_family(family);
    if (!f) return {};
    switch (f->table) {
    case 0: return h_rows(H_NARROW);
    case 1: return h_rows(H_MEDIUM);
    case 2: return h_rows(H_WIDE);
    case 3: {
        std::vector<std::vector<double>> out;
        // Only the four dimensions are passed on; the catalogue properties have to be taken from
        // CHANNEL_PROPS at the same index.
        for (const auto& c : CHANNEL_PROPS) out.push_back({c.H, c.B, c.tw, c.tf});
        return out;
    }
    default: return {};
    }
}

// Gives the row count without building the rows; its cases must stay in step with table_rows.
size_t table_size(const std::string& family) {
    const Family* f = find_family(family);
    if (!f) return 0;
    switch (f->table) {
    case 0: return H_NARROW.size();
    case 1: return H_MEDIUM.size();
    case 2: return H_WIDE.size();
    case 3: return CHANNEL_PROPS.size();
    default: return 0;
    }
}

std::string fmt_num(double x) { return fmt_g(x, 6); }

namespace {

// Typed text that reads as a number is normalised, so "200.0" and 200 both become "200" and yield
// the same label. Other text is only trimmed, which lets an unfinished entry still show up in the
// label.
std::string dim_text(const ojson& v) {
    if (v.is_number() && !v.is_boolean()) return fmt_num(v.get<double>());
    if (v.is_string()) {
        const std::string s = v.get<std::string>();
        if (auto d = parse_number(s)) return fmt_num(*d);
        return trim_blanks(QString::fromStdString(s)).toStdString();
    }
    if (v.is_null()) return "";
    return v.dump();
}

}  // namespace

std::string size_label(const std::string& family, const ojson& dims) {
    const Family* f = find_family(family);
    // An unknown family is labelled like an H section.
    const Kind kind = f ? f->kind : Kind::H;
    auto at = [&](size_t i) -> std::string {
        if (!dims.is_array() || i >= dims.size()) return "";
        return dim_text(dims[i]);
    };
    // Separators depend on position, not content, so missing entries stay visible: dims of 200 and
    // 100 for an H section give "H-200x100xx".
    auto join = [&](std::initializer_list<size_t> idx) {
        std::string out;
        bool first = true;
        for (size_t i : idx) {
            if (!first) out += "x";
            out += at(i);
            first = false;
        }
        return out;
    };
    switch (kind) {
    case Kind::H: return std::string(family == "BH" ? "BH-" : "H-") + join({0, 1, 2, 3});
    case Kind::CH: return "[-" + join({0, 1, 2, 3});
    case Kind::BOX: return "□-" + join({0, 1, 2});
    // The plate's dimensions are held as H, t but the label puts the thickness first: 200 and 9
    // give "PL-9x200".
    case Kind::PLATE: return "PL-" + join({1, 0});
    case Kind::PIPE: return "○-" + join({0, 1});
    }
    return "";
}

// Goes through a JSON array so that both overloads share one formatting path.
std::string size_label(const std::string& family, const std::vector<double>& dims) {
    ojson a = ojson::array();
    for (double d : dims) a.push_back(d);
    return size_label(family, a);
}

std::vector<std::string> size_list(const std::string& family) {
    std::vector<std::string> out;
    for (const auto& row : table_rows(family)) out.push_back(size_label(family, row));
    return out;
}

}  // namespace torvi::sbeam
