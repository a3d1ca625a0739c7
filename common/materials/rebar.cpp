/*
 * Answers questions about a bar from its designation and turns a bar material table, read as
 * loosely typed JSON, into a grade and a pitch per diameter. The property functions all pass
 * through one exact-name search, which throws for an unknown designation. The table functions are
 * tolerant instead: is_range_form picks the layout, malformed rows are skipped, and normalize
 * fills what is missing from default_grade and the caller's pitch function. Diameters are compared
 * as the integers that nom extracts, not as text. Nothing here keeps state between calls.
 */
#include "common/materials/rebar.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <string>
#include <unordered_map>

#include "core/input_error.h"
#include "core/numbers.h"

namespace torvi::rebar {

namespace {

// The match is exact and case-sensitive, so "d13" or "D13 " ends in the InputError, whose text
// carries the name as given.
double find(const std::array<BarSize, 12>& table, std::string_view name) {
    for (const auto& b : table)
        if (b.name == name) return b.value;
    throw InputError("鉄筋径 " + std::string(name) + " は扱えません");
}

}  // namespace

bool known(std::string_view name) {
    return std::any_of(NOMINAL.begin(), NOMINAL.end(), [&](const BarSize& b) { return b.name == name; });
}

std::vector<std::string> names() {
    std::vector<std::string> out;
    for (const auto& b : NOMINAL) out.emplace_back(b.name);
    return out;
}

double nominal(std::string_view name) { return find(NOMINAL, name); }

// For D13 this is π × 6.35² ≈ 126.7 mm², computed from the nominal 12.7 and not from the 13 of the
// name.
double rebar_a(std::string_view name) {
    const double d = nominal(name);
    return std::numbers::pi * (d / 2.0) * (d / 2.0);
}

double rebar_d(std::string_view name) { return find(OUTER, name); }

double name_dia(std::string_view name) {
    // Called only for its exception: an unknown designation stops here, which is what allows nom's
    // result to be dereferenced below without a test.
    find(NOMINAL, name);
    if (name == "D19") return 19.1;
    auto n = rebar_table::nom(name);
    return static_cast<double>(*n);  // every designation of the table has a number
}

double rebar_p(std::string_view name, double agg) {
    const double De = rebar_d(name);
    const double d = name_dia(name);
    const double G = agg;
    // With G = 25 the first term adds 31.25 to De and the third adds 1.5 d, so the aggregate
    // governs up to D19 and the bar from D22. D13 gives max(45.25, 39, 33.5), hence 46; D25 gives
    // max(59.25, 53, 65.5), hence 66.
    const double m = std::max({1.25 * G + De, G + De, 1.5 * d + De});
    // The small subtraction keeps a maximum that is already whole (100.0 for D38) from rising.
    return std::ceil(m - 1e-9);
}

}  // namespace torvi::rebar

namespace torvi::rebar_table {

namespace {

// Numbers and null are not converted to text; they count as absent, and the callers then skip the
// row or use a default.
std::optional<std::string> text_of(const ojson& v) {
    if (v.is_string()) return v.get<std::string>();
    return std::nullopt;
}

// Accepts a pitch stored as a number or as text. A number that is not finite counts as absent, so
// it cannot reach a table as a pitch.
std::optional<double> number_of(const ojson& v) {
    if (v.is_number()) {
        const double x = v.get<double>();
        return finite(x) ? std::optional<double>(x) : std::nullopt;
    }
    if (v.is_string()) return parse_number(v.get<std::string>());
    return std::nullopt;
}

// Both ends are inclusive and compared as integers: D13 lies in D10 to D16 because 10 <= 13 <= 16.
// If any of the three has no readable number the answer is false, so a damaged range holds
// nothing.
bool encloses(std::string_view lo, std::string_view hi, std::string_view dia) {
    auto a = nom(lo), b = nom(hi), n = nom(dia);
    return a && b && n && *a <= *n && *n <= *b;
}

// The grade of the first range row that holds the diameter.
std::optional<std::string> range_grade(const ojson& ranges, std::string_view dia) {
    for (const auto& r : ranges) {
        // is_range_form looks at the first row alone, so each row still has to prove its shape
        // here.
        if (!r.is_array() || r.size() < 3) continue;
        auto lo = text_of(r[0]), hi = text_of(r[1]), g = text_of(r[2]);
        if (lo && hi && g && encloses(*lo, *hi, dia)) return g;
    }
    return std::nullopt;
}

}  // namespace

// The first character is dropped without being looked at. The digits must reach the end of the
// text, so "D13" gives 13 while "D13x", "D" and a number too large for int give nothing. The
// length test also protects substr, which throws on an empty text.
std::optional<int> nom(std::string_view dia) {
    if (dia.size() < 2) return std::nullopt;
    std::string_view rest = dia.substr(1);
    int v = 0;
    auto [p, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), v);
    if (ec != std::errc() || p != rest.data() + rest.size()) return std::nullopt;
    return v;
}

// The gaps between the ranges also end in the fallback: a D17 lies between D16 and D19 and gets
// SD295.
std::string default_grade(std::string_view dia) {
    for (const auto& r : DEFAULT_RANGES)
        if (encloses(r.lo, r.hi, dia)) return std::string(r.grade);
    return "SD295";
}

bool is_range_form(const ojson& tbl) {
    if (!tbl.is_array() || tbl.empty()) return false;
    const ojson& first = tbl.front();
    if (!first.is_array() || first.size() != 3) return false;
    if (!first[1].is_string() || !first[2].is_string()) return false;
    const std::string hi = first[1].get<std::string>();
    // The leading D separates an upper designation from a grade: a current-form row whose pitch
    // was stored as text, such as D13, SD295, "46", has three elements too, but its second starts
    // with S.
    return !hi.empty() && hi[0] == 'D';
}

Table normalize(const ojson& tbl, const std::vector<std::string>& dias, const PitchDefault& pitch_default) {
    Table out;
    out.reserve(dias.size());
    if (is_range_form(tbl)) {
        for (const auto& d : dias) {
            // An empty grade in a range row falls back to the default, as in the current form.
            auto g = range_grade(tbl, d);
            out.push_back({d, g && !g->empty() ? *g : default_grade(d), pitch_default(d)});
        }
        return out;
    }
    // Current form: rows of at least three elements, by designation; a later row wins.
    std::unordered_map<std::string, const ojson*> index;
    if (tbl.is_array()) {
        for (const auto& r : tbl) {
            if (!r.is_array() || r.size() < 3) continue;
            auto name = text_of(r[0]);
            if (!name) continue;
            index[*name] = &r;
        }
    }
    for (const auto& d : dias) {
        auto it = index.find(d);
        if (it == index.end()) {
            out.push_back({d, default_grade(d), pitch_default(d)});
            continue;
        }
        const ojson& r = *it->second;
        auto g = text_of(r[1]);
        auto p = number_of(r[2]);
        // Grade and pitch fall back independently: a row with an empty grade and pitch 50 keeps
        // the 50 and gets the default grade.
        out.push_back({d, g && !g->empty() ? *g : default_grade(d), p ? *p : pitch_default(d)});
    }
    return out;
}

// Going through JSON applies the same fallbacks to a table already in memory: an empty grade or a
// non-finite pitch is replaced by its default. The pitch stays a number there, so these rows are
// never taken for the range form.
Table normalize(const Table& tbl, const std::vector<std::string>& dias, const PitchDefault& pitch_default) {
    return normalize(to_json(tbl), dias, pitch_default);
}

// Reports only what the table says and adds no defaults. Here the first row with the designation
// decides, whereas normalize lets the last one win, and rows shorter than three elements still
// yield what they have.
Entry lookup(const ojson& tbl, std::string_view dia) {
    if (!tbl.is_array() || tbl.empty()) return {};
    if (is_range_form(tbl)) return {range_grade(tbl, dia), std::nullopt};
    for (const auto& r : tbl) {
        if (!r.is_array() || r.empty()) continue;
        auto name = text_of(r[0]);
        if (!name || *name != dia) continue;
        Entry e;
        if (r.size() > 1) e.grade = text_of(r[1]);
        if (e.grade && e.grade->empty()) e.grade.reset();
        if (r.size() > 2) e.pitch = number_of(r[2]);
        return e;
    }
    return {};
}

Entry lookup(const Table& tbl, std::string_view dia) {
    for (const auto& r : tbl)
        if (r.dia == dia) {
            Entry e;
            if (!r.grade.empty()) e.grade = r.grade;
            if (finite(r.pitch)) e.pitch = r.pitch;
            return e;
        }
    return {};
}

ojson to_json(const Table& tbl) {
    ojson arr = ojson::array();
    for (const auto& r : tbl) arr.push_back(ojson::array({r.dia, r.grade, r.pitch}));
    return arr;
}

double allowable_ft(std::string_view grade, std::string_view dia, bool short_term) {
    struct Grade {
        std::string_view name;
        double long_small, long_large, short_term;
    };
    static constexpr std::array<Grade, 5> kGrades{{{"SR235", 155, 155, 235},
                                                   {"SD295", 195, 195, 295},
                                                   {"SD345", 215, 195, 345},
                                                   {"SD390", 215, 195, 390},
                                                   {"SD490", 215, 195, 490}}};
    for (const Grade& g : kGrades) {
        if (g.name != grade) continue;
        // The diameter is read only for the long-term value, so a short-term query succeeds even
        // when dia holds no number.
        if (short_term) return g.short_term;
        const auto n = nom(dia);
        if (!n) throw InputError("鉄筋の径 " + std::string(dia) + " を確認してください");
        // The limit belongs to the upper class: SD345 gives 215 for D25 and 195 for D29.
        return *n < 29 ? g.long_small : g.long_large;
    }
    throw InputError("鉄筋の種別 " + std::string(grade) + " を確認してください");
}

QString old_grade_notice(const QStringList& lines) {
    QString t = QStringLiteral(
        "鉄筋材料は「鉄筋材料」メニューで全検討データに一律設定します。\n"
        "旧データの次の設定は一律設定の種別で計算します（必要に応じて設定を変更してください）。\n\n");
    t += lines.mid(0, 15).join("\n");
    if (lines.size() > 15) t += QStringLiteral("\n…");
    return t;
}

}  // namespace torvi::rebar_table
