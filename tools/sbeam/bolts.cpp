/*
 * Turns a bolt kind, a size and the options of a beam case into the allowable shear of one bolt,
 * and keeps the table of standard end joints by section label. That table starts from presets and
 * a depth rule, and valid entries of the settings file then overwrite the defaults. One optional
 * table, held for the whole process, is shared by lookup, replacement and saving; it is filled
 * from the file on first use. Case lookups read that table, so replacing it changes the standard
 * joint of every case calculated afterwards.
 */
#include "tools/sbeam/bolts.h"

#include <cmath>
#include <numbers>
#include <stdexcept>

#include "core/input_error.h"
#include "core/numbers.h"
#include "core/settings_dir.h"
#include "tools/sbeam/steel_tables.h"

namespace torvi::sbeam {

// fs is in N/mm2. The last entry comes to 235 / (1.5 × 1.732) = 90.5. Lookups compare the short
// first field, so that text is what a case has to store.
const std::array<BoltKind, 4> BOLTS = {{
    {"F8T", 120.0, "高力ボルト F8T"},
    {"F10T", 150.0, "高力ボルト F10T"},
    {"F11T", 165.0, "高力ボルト F11T"},
    {"中ボルト", 235.0 / (1.5 * std::numbers::sqrt3), "中ボルト（強度区分4.6）"},
}};

const std::array<const char*, 5> BOLT_SIZES = {"M12", "M16", "M20", "M22", "M24"};

const std::array<PresetJoint, 17> STD_PRESET = {{
    {"H-198x99x4.5x7", 2, "M16"},  {"H-200x200x8x12", 2, "M20"},  {"H-244x175x7x11", 2, "M20"},
    {"H-248x124x5x8", 3, "M20"},   {"H-294x200x8x12", 3, "M20"},  {"H-298x149x5.5x8", 3, "M20"},
    {"H-300x300x10x15", 2, "M20"}, {"H-346x174x6x9", 3, "M20"},   {"H-390x300x10x16", 2, "M20"},
    {"H-396x199x7x11", 4, "M20"},  {"H-446x199x8x12", 4, "M22"},  {"H-450x200x9x14", 4, "M22"},
    {"H-496x199x9x14", 4, "M22"},  {"H-500x200x10x16", 4, "M22"}, {"H-582x300x12x17", 6, "M22"},
    {"H-596x199x10x15", 5, "M22"}, {"H-800x300x14x26", 2, "M20"},
}};

std::vector<std::string> bolt_names() {
    std::vector<std::string> out;
    for (const auto& b : BOLTS) out.emplace_back(b.name);
    return out;
}

const BoltKind* find_bolt(const std::string& name) {
    for (const auto& b : BOLTS)
        if (name == b.name) return &b;
    return nullptr;
}

std::optional<std::string> bolt_alias(const std::string& name) {
    // S10T has no kind of its own here and is read as F10T.
    static const std::array<std::pair<const char*, const char*>, 5> alias = {{
        {"高力ボルト F10T", "F10T"},
        {"高力ボルト S10T", "F10T"},
        {"高力ボルト F8T", "F8T"},
        {"高力ボルト F11T", "F11T"},
        {"中ボルト（強度区分4.6）", "中ボルト"},
    }};
    for (const auto& [from, to] : alias)
        if (name == from) return std::string(to);
    return std::nullopt;
}

bool is_bolt_size(const std::string& size) {
    for (const char* s : BOLT_SIZES)
        if (size == s) return true;
    return false;
}

std::string bolt_name(const ojson& c) {
    std::string b = get_string(c, "bolt", "F10T");
    // Long names are translated first because find_bolt knows only the short ones. The fallback on
    // the next line guarantees a known kind, which is why bolt_ra can dereference find_bolt
    // without a null test.
    if (auto a = bolt_alias(b)) b = *a;
    return find_bolt(b) ? b : "F10T";
}

double bolt_area(const std::string& size) {
    std::optional<long long> d;
    // Drops the first character and reads the rest as whole millimetres: "M20" gives 20 and an
    // area of 314.16 mm2. Text without a usable diameter from 1 to 1000 ends in an InputError.
    if (size.size() > 1) d = parse_int(QString::fromStdString(size.substr(1)));
    if (!d || *d <= 0 || *d > 1000) throw InputError("ボルト径 " + size + " を確認してください");
    return std::numbers::pi * double(*d) * double(*d) / 4.0;
}

double bolt_ra(const ojson& c, const std::string& size, bool short_term) {
    const std::string b = bolt_name(c);
    // N/mm2 times mm2, divided by 1000, gives kN. F10T M20 gives 150 × 314.16 / 1000 = 47.1 kN,
    // 70.7 in the short term, and 141.4 when also in double shear.
    double ra = find_bolt(b)->fs * bolt_area(size) / 1000.0;
    if (short_term) ra *= 1.5;
    if (get_bool(c, "bolt_double", false)) ra *= 2;
    // The F8T stress is scaled from a slip coefficient of 0.45 to 0.4, so M20 drops from 37.7 to
    // 33.5 kN.
    if (b == "F8T") ra *= MU_F8T / 0.45;
    return ra;
}

QString std_joint_path() { return settings_file("std_joint.json"); }

StdJoint std_default(const std::string& family, const std::vector<double>& dims) {
    const std::string label = size_label(family, dims);
    // A preset label wins outright; the depth rule below serves only the sections without one.
    for (const auto& p : STD_PRESET)
        if (label == p.label) return {p.n, p.size};
    const double H = dims.size() > 0 ? dims[0] : 0.0;
    const double tf = dims.size() > 3 ? dims[3] : 0.0;
    const double r = dims.size() > 4 ? dims[4] : 0.0;
    const double hn = H + 10;
    // The limits apply to the depth plus 10 mm, so H = 240 already counts as 250 and asks for 3
    // bolts.
    const int n = hn < 250 ? 2 : hn < 350 ? 3 : hn < 450 ? 4 : hn < 550 ? 5 : hn < 650 ? 6 : 7;
    // Bolts that fit the web at a 60 mm pitch with 40 mm edge distances.
    const int fit = int(std::floor((H - 2 * tf - 2 * r - 80) / 60.0)) + 1;
    // The smaller of the two counts is used, but never below 2. With H = 250, tf = 14 and r = 13
    // the depth asks for 3, while floor(116 / 60) + 1 = 2 fit, so the result is 2.
    return {std::max(2, std::min(n, fit)), hn < 200 ? "M16" : "M20"};
}

StdTable std_defaults() {
    StdTable t;
    for (const char* fam : STD_FAMILIES)
        for (const auto& row : table_rows(fam)) t[size_label(fam, row)] = std_default(fam, row);
    return t;
}

StdTable std_table_from_json(const ojson& doc) {
    StdTable t = std_defaults();
    if (!doc.is_object()) return t;
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        auto entry = t.find(it.key());
        // Only labels already among the defaults are accepted, so a file cannot add sections to
        // the table.
        if (entry == t.end()) continue;
        const ojson& v = it.value();
        // A malformed entry is skipped: stopping at it would drop the valid entries after it
        // from the table, and the next save would erase them from the file.
        if (!v.is_array() || v.size() < 2 || !v[0].is_number() || v[0].is_boolean() || !v[1].is_string())
            continue;
        const std::string size = v[1].get<std::string>();
        if (!is_bolt_size(size)) continue;
        const double count = v[0].get<double>();
        if (!finite(count) || std::fabs(count) > 1e6) continue;
        // Fractions are cut and negative counts become 0: 3.9 is stored as 3 and -2 as 0. The
        // limit checked above keeps the conversion within int.
        entry->second = {std::max(int(std::trunc(count)), 0), size};
    }
    return t;
}

StdTable read_std_file(const QString& path) {
    try {
        return std_table_from_json(read_json_file(path));
    } catch (const std::exception&) {
        return std_defaults();
    }
}

namespace {
std::optional<StdTable>& cached_table() {
    static std::optional<StdTable> t;
    return t;
}
}  // namespace

const StdTable& std_table() {
    // The file is read only while the cache is empty. Do not keep the returned reference across
    // forget_std_table(), which destroys the table it refers to.
    auto& t = cached_table();
    if (!t) t = read_std_file(std_joint_path());
    return *t;
}

void forget_std_table() { cached_table().reset(); }

void use_std_table(const StdTable& table) { cached_table() = table; }

std::vector<std::tuple<std::string, int, std::string>> std_rows(const std::string& family) {
    std::vector<std::tuple<std::string, int, std::string>> out;
    const StdTable& t = std_table();
    for (const auto& row : table_rows(family)) {
        const std::string label = size_label(family, row);
        auto it = t.find(label);
        // A table set through use_std_table may lack some rows; those show their default joint.
        const StdJoint j = it != t.end() ? it->second : std_default(family, row);
        out.emplace_back(label, j.n, j.size);
    }
    return out;
}

ojson std_table_json(const StdTable& table) {
    ojson obj = ojson::object();
    auto put = [&](const std::string& label, const StdJoint& j) {
        obj[label] = ojson::array({j.n, j.size});
    };
    // The first pass fixes the catalogue order. The second adds the labels not written yet, in the
    // map's order, so no entry of the table is lost on saving.
    for (const char* fam : STD_FAMILIES)
        for (const auto& label : size_list(fam))
            if (auto it = table.find(label); it != table.end()) put(label, it->second);
    for (const auto& [label, j] : table)
        if (!obj.contains(label)) put(label, j);
    return obj;
}

bool save_std_table(const StdTable& table) {
    // The cache is replaced before the write, so the new table applies in this process even when
    // false is returned.
    cached_table() = table;
    try {
        if (!ensure_settings_dir()) return false;
        write_json_file(std_joint_path(), std_table_json(table), 1);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

std::optional<StdJoint> std_bolt(const ojson& c, const std::string& family, const std::string& label) {
    // No value means the span keeps its own joint: the case has not switched standard joints on,
    // the family is not a standard one, or the table lacks the label.
    if (!get_bool(c, "bolt_std", false)) return std::nullopt;
    bool std_family = false;
    for (const char* f : STD_FAMILIES)
        if (family == f) std_family = true;
    if (!std_family) return std::nullopt;
    const StdTable& t = std_table();
    auto it = t.find(label);
    if (it == t.end()) return std::nullopt;
    return it->second;
}

}  // namespace torvi::sbeam
