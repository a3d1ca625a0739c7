/*
 * Turns a stored slab record into a checked input, designs the slab for bending, shear, deflection
 * and thickness, and writes the figures back as JSON. A record passes through
 * SlabInput::from_dict, where Reader names the case and value in its errors, and then through
 * calculate, which fills a SlabResult that to_json serialises. The row of SUPPORTS matching the
 * support name steers calculate: its code picks the formulas, its table number the coefficients
 * and its thickness class the minimum thickness. Four panel positions in the order of POSITIONS
 * (short end, short centre, long end, long centre) index the moments, bars and results alike.
 * Spans are in metres, thicknesses and bar distances in mm, and bad input leaves as an InputError.
 */
#include "tools/slab/slab_calc.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include <QString>

#include "common/conditions/judge.h"
#include "common/materials/conc_std.h"
#include "common/materials/rebar.h"
#include "core/entries.h"
#include "core/input_error.h"
#include "core/numbers.h"
#include "tools/slab/slab_coef.h"

namespace torvi::slab {

// ---- tables -------------------------------------------------------------------------------

namespace {
constexpr std::string_view kFem = "弾性平板(FEM)係数表";
constexpr std::string_view kBeam = "単位幅の梁";
constexpr std::string_view kNoRule = "—";
}  // namespace

// Each row holds name, method text, formula code, coefficient table and thickness class. The first
// two rows share table 2: the approximate one takes its moments from the formula but its shear and
// deflection from the table. Table 0 means no coefficients, as for cantilever and one-way slabs.
// Names are matched exactly against stored records, so changing one makes saved cases fail in
// support_of.
const std::array<Support, 16> SUPPORTS{{
    {"四辺固定(略算)", "RC規準(10.1)式 ※Q・δは精算表", 1, 2, "周辺固定"},
    {"四辺固定(精算)", kFem, 2, 2, "周辺固定"},
    {"三辺固定・一長辺ピン", kFem, 2, 3, kNoRule},
    {"三辺固定・一短辺ピン", kFem, 2, 4, kNoRule},
    {"二長辺固定・二短辺ピン", kFem, 2, 5, kNoRule},
    {"二短辺固定・二長辺ピン", kFem, 2, 6, kNoRule},
    {"二隣辺固定・二辺ピン", kFem, 2, 7, kNoRule},
    {"一長辺固定・三辺ピン", kFem, 2, 8, kNoRule},
    {"一短辺固定・三辺ピン", kFem, 2, 9, kNoRule},
    {"四辺ピン", kFem, 2, 10, kNoRule},
    {"三辺固定・一長辺自由", kFem, 2, 11, kNoRule},
    {"三辺固定・一短辺自由", kFem, 2, 12, kNoRule},
    {"二隣辺固定・二辺自由", kFem, 2, 13, kNoRule},
    {"片持ち版", kBeam, 3, 0, "片持ち"},
    {"一方向版(両端固定)", kBeam, 4, 0, kNoRule},
    {"一方向版(両端ピン)", kBeam, 5, 0, kNoRule},
}};

// Area per bar in mm² and outer diameter in mm. A mixed entry stands for alternating bars, so its
// area is the mean of the two, (126.7 + 198.6) / 2 = 162.65 for D13D16, while its outer diameter
// is that of the larger bar.
const std::array<Bar, 11> BARS{{{"D10", 71.33, 11},
                                {"D10D13", 99.02, 14},
                                {"D13", 126.7, 14},
                                {"D13D16", 162.65, 18},
                                {"D16", 198.6, 18},
                                {"D16D19", 242.55, 21},
                                {"D19", 286.5, 21},
                                {"D22", 387.1, 25},
                                {"D25", 506.7, 28},
                                {"D29", 642.4, 33},
                                {"D32", 794.2, 36}}};

// Spellings with a middle dot that stored records may hold, mapped to the names in BARS.
// Reader::layer applies this on loading; bar_area itself knows just the names on the right.
const std::array<std::pair<std::string_view, std::string_view>, 3> BAR_ALIAS{
    {{"D10・D13", "D10D13"}, {"D13・D16", "D13D16"}, {"D16・D19", "D16D19"}}};

std::vector<std::string> SUPPORT_NAMES() {
    std::vector<std::string> v;
    for (const auto& s : SUPPORTS) v.emplace_back(s.name);
    return v;
}

std::vector<std::string> BAR_NAMES() {
    std::vector<std::string> v;
    for (const auto& b : BARS) v.emplace_back(b.name);
    return v;
}

// Throws for a name outside BARS, so calculate rules out the "no bar" entry NONE before asking for
// a second-layer area.
double bar_area(const std::string& bar) {
    for (const auto& b : BARS)
        if (b.name == bar) return b.area;
    throw InputError("鉄筋「" + bar + "」は鉄筋の一覧にありません");
}

// ---- study case ----------------------------------------------------------------------------

namespace {

// A layer without a count: the count stays null and has_count false, which bar_count reads as one
// bar per spacing.
BarValue bar_value(std::string bar, int spacing) { return BarValue{std::move(bar), ojson(spacing), ojson(), false}; }

// Writes [bar, spacing], and a third element just when a count was given, so a layer without one
// reads back without one.
ojson bar_json(const BarValue& v) {
    ojson a = ojson::array({v.bar, v.spacing});
    if (v.has_count) a.push_back(v.count);
    return a;
}

std::string current_bar_name(const std::string& bar) {
    for (const auto& [old, now] : BAR_ALIAS)
        if (bar == old) return std::string(now);
    return bar;
}

// What the slab form calls the value stored under `key` (a key the form does not show, or a
// name already given, stays as it is).
std::string shown_name(const std::string& key) {
    static const std::map<std::string, std::string> names = {
        {"title", "表題"},
        {"mark", "符号"},
        {"comment", "コメント"},
        {"comment_print", "コメントの印刷"},
        {"Lx", "Lx（短辺）"},
        {"Ly", "Ly（長辺）"},
        {"t", "t（スラブ厚）"},
        {"dt", "dt"},
        {"dt_top", "dt（上1段）"},
        {"dt_bot", "dt（下1段）"},
        {"dt2_top", "dt（上2段）"},
        {"dt2_bot", "dt（下2段）"},
        {"dt2_top_manual", "dt（上2段）の直接入力"},
        {"dt2_bot_manual", "dt（下2段）の直接入力"},
        {"layer2_off", "2段目の段差"},
        {"alpha_s", "α（割増係数）"},
        {"w", "w（荷重）"},
        {"p", "p（先端荷重）"},
        {"support", "支持条件"},
        {"load_type", "荷重の種別"},
        {"stress_factor", "β（応力割増率）"},
        {"deform_factor", "κ（変形増大係数）"},
        {"gamma", "γ（躯体重量）"},
        {"Fc", "コンクリート"},
        {"light", "コンクリート"},
        {"E", "E（ヤング係数）"},
        {"prop_auto", "性能計算の自動計算"},
        {"grade", "鉄筋の材質"},
        {"rebar_table", "鉄筋材料"},
        {"bars", "配筋"},
        {"bars2", "2段目の配筋"},
        {"use_count", "並び本数の指定"},
        {"use_multi", "多段筋の指定"},
    };
    const auto it = names.find(key);
    return it == names.end() ? key : it->second;
}

// Reads one stored record, naming the case and the value (as the form names it) of any value of
// the wrong type.
class Reader {
public:
    // Keeps a reference to the record, which must outlive the reader. The title is taken first so
    // that later failures can name the case; a title of the wrong type is left empty here and
    // refused when from_dict reads it as text.
    explicit Reader(const ojson& rec) : rec_(rec) {
        if (rec.contains("title") && rec["title"].is_string()) title_ = rec["title"].get<std::string>();
    }

    [[noreturn]] void fail(const std::string& key) const {
        throw InputError(QStringLiteral("検討データ「%1」の %2 を確認してください")
                             .arg(QString::fromStdString(title_), QString::fromStdString(shown_name(key))));
    }

    // A stored number must be there: the slab files write 0 for an empty entry.
    static std::optional<double> real_of(const ojson& v) {
        const entry::Reading r = entry::read(&v);
        return r.kind == entry::Reading::Kind::number ? std::optional<double>(r.value) : std::nullopt;
    }

    // An absent key leaves the default already in out, while a key that is present but not a
    // number is an error. The other readers of single values follow the same rule.
    void real(const char* key, double& out) const {
        if (!rec_.contains(key)) return;
        const auto x = real_of(rec_[key]);
        if (!x) fail(key);
        out = *x;
    }
    // Blank text or null means "not given" and becomes 0, which calculate takes as the signal to
    // derive the modulus from weight and strength. Anything else must read as a number.
    void young(const char* key, double& out) const {
        if (!rec_.contains(key)) return;
        const ojson& v = rec_[key];
        if (v.is_null() || (v.is_string() && QString::fromStdString(v.get<std::string>()).trimmed().isEmpty())) {
            out = 0.0;
            return;
        }
        real(key, out);
    }
    void flag(const char* key, bool& out) const {
        if (!rec_.contains(key)) return;
        if (!rec_[key].is_boolean()) fail(key);
        out = rec_[key].get<bool>();
    }
    void text(const char* key, std::string& out) const {
        if (!rec_.contains(key)) return;
        if (!rec_[key].is_string()) fail(key);
        out = rec_[key].get<std::string>();
    }

    // A spacing: a number, numeric text or "自動"; for a second layer also "" or absent.
    ojson spacing(const ojson& v, bool second, const std::string& where) const {
        if (v.is_string()) {
            const std::string s = v.get<std::string>();
            if (s == AUTO) return v;
            if (second && QString::fromStdString(s).trimmed().isEmpty()) return v;
        }
        if (v.is_null() && second) return v;
        const auto x = real_of(v);
        if (!x) fail(where);
        // Numeric text is stored as a number from here on, but a value that is already a number is
        // passed through untouched, so an integer stays an integer when saved again.
        return v.is_number() ? v : ojson(*x);
    }

    // Expects [bar, spacing] with an optional count. An empty second layer becomes NONE at 200,
    // and a second layer may lack its spacing, whereas a first layer must have both elements.
    BarValue layer(const ojson& v, bool second, const std::string& where) const {
        if (!v.is_array()) fail(where);
        if (second && v.empty()) return bar_value(std::string(NONE), 200);
        if (!second && v.size() < 2) fail(where);
        if (!v[0].is_string()) fail(where);
        BarValue b;
        b.bar = current_bar_name(v[0].get<std::string>());
        b.spacing = spacing(v.size() > 1 ? v[1] : ojson(), second, where);
        if (v.size() > 2) {
            // The count is kept as stored, even if it is null or odd text; only arrays, objects
            // and booleans are refused at this point. count_of interprets it later.
            if (v[2].is_structured() || v[2].is_boolean()) fail(where);
            b.count = v[2];
            b.has_count = true;
        }
        return b;
    }

    // Every position must be present in the first layer. In the second layer a missing map or
    // position keeps the default that the SlabInput constructor set, which is no bar.
    void bars(const char* key, BarMap& out, bool second) const {
        if (!rec_.contains(key)) return;
        const ojson& m = rec_[key];
        if (m.is_null() && second) return;
        if (!m.is_object()) fail(key);
        for (const auto pos : POSITIONS) {
            const std::string p(pos);
            const std::string where = shown_name(key) + "「" + p + "」";
            if (!m.contains(p)) {
                if (second) continue;
                fail(where);
            }
            out[p] = layer(m[p], second, where);
        }
    }

private:
    const ojson& rec_;
    std::string title_;
};

// Tells whether a count really is a number. count_of cannot tell, because it quietly answers 1 for
// unreadable values.
bool count_reads(const ojson& v) {
    std::optional<double> x;
    if (v.is_number()) x = v.get<double>();
    else if (v.is_string()) x = parse_number(v.get<std::string>());
    return x && finite(*x);
}

}  // namespace

// Fills all positions in both layers, so later lookups succeed even for a record that names no
// bars. End positions start with the heavier D10D13, the centres with D10, and no second layer is
// set.
SlabInput::SlabInput() {
    for (const auto pos : POSITIONS) {
        const bool end = pos.ends_with("端部");
        bars[std::string(pos)] = bar_value(end ? "D10D13" : "D10", 200);
        bars2[std::string(pos)] = bar_value(std::string(NONE), 200);
    }
}

// Uses the same keys that from_dict reads. As dt_top, use_multi and use_count are always written,
// a saved record does not trigger the inference from_dict makes for records lacking them.
ojson SlabInput::to_dict() const {
    ojson d = ojson::object();
    d["title"] = title;
    d["mark"] = mark;
    d["comment"] = comment;
    d["comment_print"] = comment_print;
    d["Lx"] = Lx;
    d["Ly"] = Ly;
    d["t"] = t;
    d["dt"] = dt;
    d["dt_top"] = dt_top;
    d["dt_bot"] = dt_bot;
    d["layer2_off"] = layer2_off;
    d["alpha_s"] = alpha_s;
    d["w"] = w;
    d["p"] = p;
    d["support"] = support;
    d["load_type"] = load_type;
    d["stress_factor"] = stress_factor;
    d["deform_factor"] = deform_factor;
    d["gamma"] = gamma;
    d["Fc"] = Fc;
    d["light"] = light;
    d["E"] = E;
    d["prop_auto"] = prop_auto;
    d["grade"] = grade;
    d["rebar_table"] = rebar_table;
    for (const auto& [key, map] : {std::pair{"bars", &bars}, std::pair{"bars2", &bars2}}) {
        ojson m = ojson::object();
        // Walks POSITIONS rather than the map, so the saved order is that of the panel positions
        // and foreign keys in the map are dropped.
        for (const auto pos : POSITIONS) {
            auto it = map->find(std::string(pos));
            if (it != map->end()) m[std::string(pos)] = bar_json(it->second);
        }
        d[key] = m;
    }
    d["use_count"] = use_count;
    d["use_multi"] = use_multi;
    d["dt2_top_manual"] = dt2_top_manual;
    d["dt2_top"] = dt2_top;
    d["dt2_bot_manual"] = dt2_bot_manual;
    d["dt2_bot"] = dt2_bot;
    return d;
}

// Starts from the defaults and overwrites what the record holds, then infers the settings that a
// record may lack. The inference has to come last because it looks at the dt values and bar layers
// already read.
SlabInput SlabInput::from_dict(const ojson& rec) {
    if (!rec.is_object()) throw InputError("検討データの形式が正しくありません");
    const Reader r(rec);
    SlabInput c;
    r.text("title", c.title);
    r.text("mark", c.mark);
    r.text("comment", c.comment);
    r.flag("comment_print", c.comment_print);
    r.real("Lx", c.Lx);
    r.real("Ly", c.Ly);
    r.real("t", c.t);
    r.real("dt", c.dt);
    r.real("dt_top", c.dt_top);
    r.real("dt_bot", c.dt_bot);
    r.real("layer2_off", c.layer2_off);
    r.real("alpha_s", c.alpha_s);
    r.real("w", c.w);
    r.real("p", c.p);
    r.text("support", c.support);
    r.text("load_type", c.load_type);
    r.real("stress_factor", c.stress_factor);
    r.real("deform_factor", c.deform_factor);
    r.real("gamma", c.gamma);
    r.real("Fc", c.Fc);
    r.flag("light", c.light);
    r.young("E", c.E);
    r.flag("prop_auto", c.prop_auto);
    r.text("grade", c.grade);
    // Checks just the shape and the number of rows; null is accepted as "no table". The rows
    // themselves are interpreted when a bar size is looked up.
    if (rec.contains("rebar_table")) {
        const ojson& tb = rec["rebar_table"];
        if (!tb.is_null() && !tb.is_array()) r.fail("rebar_table");
        if (tb.is_array() && tb.size() > MAX_TABLE_ROWS) r.fail("rebar_table");
        c.rebar_table = tb;
    }
    r.bars("bars", c.bars, false);
    r.bars("bars2", c.bars2, true);
    r.flag("use_count", c.use_count);
    r.flag("use_multi", c.use_multi);
    r.flag("dt2_top_manual", c.dt2_top_manual);
    r.real("dt2_top", c.dt2_top);
    r.flag("dt2_bot_manual", c.dt2_bot_manual);
    r.real("dt2_bot", c.dt2_bot);

    // A record with a single dt and no dt_top uses that distance for both faces: dt = 40 gives 40
    // at top and 40 at bottom.
    if (rec.contains("dt") && !rec.contains("dt_top")) c.dt_top = c.dt_bot = c.dt;
    // Without a stored switch, multi-layer mode is on if at least one position has a second-layer
    // bar; otherwise calculate would ignore those bars.
    if (!rec.contains("use_multi")) {
        c.use_multi = false;
        for (const auto& [pos, v] : c.bars2)
            if (v.bar != NONE) c.use_multi = true;
    }
    // Without a stored switch, counts are honoured if one exceeds 1. A count of 1 needs no switch,
    // as it gives the same steel either way.
    if (!rec.contains("use_count")) {
        c.use_count = false;
        for (const auto& [key, m] : {std::pair{"bars", &c.bars}, std::pair{"bars2", &c.bars2}})
            for (const auto& [pos, v] : *m) {
                try {
                    // An older file's count that does not read as a number fails the file: it
                    // is not taken as one bar per spacing.
                    if (v.has_count && !count_reads(v.count)) throw InputError("並び本数");
                    // The count is read with use forced to true, since the switch is what is being
                    // worked out. bar_count may also throw for an absurd count, and the handler
                    // below replaces that message with one naming the layer and position.
                    if (v.has_count && bar_count(v, true) > 1) c.use_count = true;
                } catch (const InputError&) {
                    r.fail(shown_name(key) + "「" + pos + "」");
                }
            }
    }
    return c;
}

SlabInput sample_case() {
    SlabInput c;
    c.title = "サンプル";
    c.prop_auto = true;
    return c;
}

// An empty form: spans, thickness and load are zero, so calculate refuses it at the Lx check until
// sizes are entered. Unlike the constructor's defaults, the end positions also get D10.
SlabInput blank_slab() {
    SlabInput c;
    c.title = "";
    c.Lx = c.Ly = c.t = c.w = 0.0;
    c.prop_auto = true;
    for (const auto pos : POSITIONS) {
        c.bars[std::string(pos)] = bar_value("D10", 200);
        c.bars2[std::string(pos)] = bar_value(std::string(NONE), 200);
    }
    return c;
}

// Modulus in N/mm² from unit weight and strength, used when no modulus was entered. For gamma 24
// and Fc 21 it gives 33500 × 1 × 0.705, about 23,600.
double ec_legacy(double gamma, double Fc) { return 33500.0 * std::pow(gamma / 24.0, 2) * std::cbrt(Fc / 60.0); }

// ---- bar functions ---------------------------------------------------------------------------

void resolve_props(SlabInput& c) {
    // Overwrites weight, modulus and deflection factor together from the concrete table. If the
    // switch is off or the table has no such concrete, the entered values stay, so callers must
    // still check them.
    if (!c.prop_auto) return;
    const auto row = conc_std::SLAB.lookup(c.Fc, c.light);
    if (!row) return;
    c.gamma = row->gamma;
    c.E = row->E;
    c.deform_factor = row->kdef;
}

// Collects each "D" followed by digits and skips all other bytes: "D10D13" gives D10 and D13, and
// so does the spelling with a middle dot. A "D" without digits is dropped, so the result may be
// empty.
std::vector<std::string> bar_parts(std::string_view bar) {
    std::vector<std::string> out;
    for (size_t i = 0; i < bar.size(); ++i) {
        if (bar[i] != 'D') continue;
        size_t j = i + 1;
        while (j < bar.size() && bar[j] >= '0' && bar[j] <= '9') ++j;
        if (j > i + 1) out.emplace_back(bar.substr(i, j - i));
        // Steps back one because the loop's own increment then lands on the first character after
        // the digits, which may be the next "D".
        i = j - 1;
    }
    return out;
}

// A grade set for this size in the rebar table takes precedence over the grade of the whole slab.
std::string grade_of(const SlabInput& c, const std::string& size) {
    const auto e = rebar_table::lookup(c.rebar_table, size);
    return e.grade ? *e.grade : c.grade;
}

std::vector<std::string> slab_dias() { return {"D10", "D13", "D16", "D19", "D22", "D25", "D29", "D32"}; }

// Sizes missing from BARS fall back to the nominal diameter plus 3 mm; a name without a nominal
// size is an error.
double rebar_od(const std::string& size) {
    for (const auto& b : BARS)
        if (b.name == size) return b.od;
    const auto n = rebar_table::nom(size);
    if (!n) throw InputError("鉄筋の径 " + size + " を確認してください");
    return double(*n) + 3.0;
}

ojson default_rebar_table() {
    return rebar_table::to_json(rebar_table::normalize(ojson(), slab_dias(), rebar_od));
}

// Distance between first and second layer. For a mixed bar the larger of the two table pitches
// governs, and layer2_off applies when no part has a pitch in the table.
double layer2_pitch(const SlabInput& c, const std::string& bar) {
    std::optional<double> best;
    for (const auto& part : bar_parts(bar)) {
        const auto e = rebar_table::lookup(c.rebar_table, part);
        if (e.pitch && (!best || *e.pitch > *best)) best = e.pitch;
    }
    return best ? *best : c.layer2_off;
}

// The weakest part of a mixed bar governs. An empty split is refused first, because the infinite
// starting value would otherwise be returned and make the required steel zero.
double ft_bar(const SlabInput& c, const std::string& bar, bool short_term) {
    const auto parts = bar_parts(bar);
    if (parts.empty()) throw InputError("鉄筋「" + bar + "」は鉄筋の一覧にありません");
    double ft = std::numeric_limits<double>::infinity();
    for (const auto& part : parts) ft = std::min(ft, rebar_table::allowable_ft(grade_of(c, part), part, short_term));
    return ft;
}

namespace {
// Drops the fraction and never goes below one: 2.7 gives 2, while 0 and unreadable text give 1.
// Values from 1000 up throw before the conversion to int.
int count_of(const ojson& v) {
    std::optional<double> x;
    if (v.is_number()) x = v.get<double>();
    else if (v.is_string()) x = parse_number(v.get<std::string>());
    if (!x || !finite(*x)) return 1;
    // A count beyond any real arrangement is a typing slip, not ten thousand bars per spacing.
    if (*x >= 1000.0) throw InputError("並び本数 " + fmt_g(*x) + " を確認してください");
    return std::max(1, int(std::trunc(*x)));
}
}  // namespace

// Works on the stored form [bar, spacing, count]. With counts switched off, or no third element,
// the answer is 1 and the count is not even looked at, so a bad one does no harm.
int bar_count(const ojson& value, bool use) {
    if (!use || !value.is_array() || value.size() < 3) return 1;
    return count_of(value[2]);
}

int bar_count(const BarValue& v, bool use) {
    if (!use || !v.has_count) return 1;
    return count_of(v.count);
}

// Gives "D10@200", or "2-D10@200" for two bars side by side. Fractions are cut off, so a spacing
// of 187.5 shows as 187.
std::string bar_text(double n, const std::string& bar, double s) {
    const long long ni = trunc_to_int(n), si = trunc_to_int(s);
    std::string out = bar + "@" + std::to_string(si);
    return ni > 1 ? std::to_string(ni) + "-" + out : out;
}

double dt2_auto(const SlabInput& c, bool top, const std::string& bar) {
    return (top ? c.dt_top : c.dt_bot) + layer2_pitch(c, bar);
}

// Shows 0.004 as "1/250". The negated comparison also catches NaN, which gets the dash along with
// zero, negative and infinite values.
std::string _fmt_ratio(double x) {
    if (!(x > 0) || !finite(x)) return "—";
    return "1/" + std::to_string(round_to_int(1.0 / x));
}

// Linear interpolation between table rows 0.1 apart, keyed by ten times the side ratio. A ratio of
// 1.25 takes rows 12 and 13 with r = 0.5, so each coefficient is the mean of the two. Ratios
// outside 1 to 4 use the end rows, and table 0 returns the default result.
Interp _interp_coef(int table, double lam) {
    Interp out;
    if (table <= 0) return out;
    if (table < kCoefFirstTable || table > kCoefLastTable)
        throw InputError(QStringLiteral("係数表 %1 はありません").arg(table));
    const double lc = std::min(std::max(lam, 1.0), 4.0);
    // Rounding to six places first keeps a ratio that binary arithmetic leaves a hair below a step
    // from falling into the row beneath it.
    const double lo = std::floor(round_half_even(lc, 6) * 10.0) / 10.0;
    const double hi = std::min(lo + 0.1, 4.0);
    // At a ratio of 4 both bounds are 4.0, so the test avoids a division by zero and the last row
    // is used as it stands.
    out.r = hi > lo ? (lc - lo) / (hi - lo) : 0.0;
    const CoefRow& a = COEF.at(table, int(round_to_int(lo * 10.0)));
    const CoefRow& b = COEF.at(table, int(round_to_int(hi * 10.0)));
    for (size_t i = 0; i < 7; ++i) out.coef[i] = a[i] + (b[i] - a[i]) * out.r;
    return out;
}

// ---- calculate --------------------------------------------------------------------------------

namespace {

const Support& support_of(const std::string& name) {
    for (const auto& s : SUPPORTS)
        if (s.name == name) return s;
    throw InputError("支持条件「" + name + "」は一覧にありません");
}

void require_finite(const SlabInput& c) {
    const std::pair<const char*, double> vals[] = {
        {"Lx", c.Lx},        {"Ly", c.Ly},       {"t", c.t},
        {"dt_top", c.dt_top}, {"dt_bot", c.dt_bot}, {"layer2_off", c.layer2_off},
        {"α", c.alpha_s},    {"w", c.w},         {"p", c.p},
        {"β", c.stress_factor}, {"変形増大係数", c.deform_factor}, {"躯体重量", c.gamma},
        {"Fc", c.Fc},        {"ヤング係数", c.E}, {"dt2_top", c.dt2_top}, {"dt2_bot", c.dt2_bot}};
    for (const auto& [name, v] : vals)
        if (!finite(v)) throw InputError(std::string(name) + " の値を確認してください");
}

const BarValue& first_layer(const SlabInput& c, const std::string& pos) {
    auto it = c.bars.find(pos);
    if (it == c.bars.end()) throw InputError("配筋に " + pos + " がありません");
    return it->second;
}

// Returns a copy, not a reference: a missing position yields a temporary "no bar" layer, and
// calculate changes the bar name in its copy when multi-layer mode is off.
BarValue second_layer(const SlabInput& c, const std::string& pos) {
    auto it = c.bars2.find(pos);
    if (it == c.bars2.end()) return BarValue{std::string(NONE), ojson(200), ojson(), false};
    return it->second;
}

// A stored spacing as a real; nothing for "自動", "" or absent.
std::optional<double> spacing_real(const ojson& v) {
    if (v.is_number()) return v.get<double>();
    if (v.is_string()) return parse_number(v.get<std::string>());
    return std::nullopt;
}

}  // namespace

std::string turned_note(double lx, double ly) {
    return "※Ly<Lx のため短辺 Ly を lx として計算：lx = " + fmt_fixed(lx, 2) + "m，ly = " + fmt_fixed(ly, 2) + "m";
}

// Validates, turns the panel if needed, finds moments, sizes and checks the bars at each position,
// then handles shear, deflection, thickness and steel ratios. The caller's input is untouched
// because the concrete properties are filled into a copy.
SlabResult calculate(const SlabInput& input) {
    SlabInput c = input;
    // Must precede the range checks, since comparisons with NaN are false and would let it
    // through. It is repeated after resolve_props, which may have replaced three of the values.
    require_finite(c);
    resolve_props(c);
    require_finite(c);
    const Support& sup = support_of(c.support);
    double Lx = c.Lx, Ly = c.Ly;
    const double t = c.t, dt = std::max(c.dt_top, c.dt_bot), alpha = c.alpha_s, w = c.w, p = c.p;
    const double beta = c.stress_factor, kappa = c.deform_factor, gam = c.gamma, Fc = c.Fc, E_in = c.E;
    // With neither the light flag nor a modulus, a unit weight of 21 or less counts as lightweight
    // concrete, which lowers the allowable shear to 0.9 of its value.
    const bool light = c.light || (E_in <= 0 && gam <= 21);
    const int code = sup.code;

    if (Lx <= 0) throw InputError("Lx は正の値を入力してください");
    if ((code == 1 || code == 2) && Ly <= 0) throw InputError("Ly は正の値を入力してください");
    if (c.dt_top <= 0) throw InputError("上1段の dt は正の値を入力してください");
    if (c.dt_bot <= 0) throw InputError("下1段の dt は正の値を入力してください");
    // The extra 10 mm is the depth by which long-direction bars lie inside the short-direction
    // ones, so both effective depths stay positive on either face.
    if (t <= dt + 10) throw InputError("t は dt+10mm より大きくしてください");
    if (Fc <= 0 || gam <= 0) throw InputError("Fc・躯体重量は正の値を入力してください");
    if (alpha < 1.0 || alpha > 2.0) throw InputError("せん断スパン比による割増 α は 1.0～2.0 で入力してください");
    if (beta <= 0) throw InputError("応力割増率 β は正の値を入力してください");
    if (kappa <= 0) throw InputError("変形増大係数 κ は正の値を入力してください");
    // Later steps add the magnitudes of w and p, so loads in opposite directions would be summed
    // instead of cancelling.
    if (code == 3 && ((w >= 0 && p < 0) || (w < 0 && p > 0)))
        throw InputError("先端荷重 p は w と同じ向き（同じ符号）で入力してください");
    // Sizes and loads beyond any slab, and a concrete beyond the tables: a slip of the keyboard,
    // never a result.
    entry::at_most(Lx, entry::sane::LENGTH_M, "Lx");
    entry::at_most(Ly, entry::sane::LENGTH_M, "Ly");
    entry::at_most(t, entry::sane::SECTION_MM, "t");
    entry::within(w, -entry::sane::FORCE, entry::sane::FORCE, "w");
    entry::within(p, -entry::sane::FORCE, entry::sane::FORCE, "p");
    entry::at_most(Fc, entry::sane::CONCRETE_FC, "Fc");
    entry::at_most(gam, 100.0, "躯体重量");
    entry::at_most(E_in, entry::sane::MODULUS / 1e4, "ヤング係数");

    SlabResult R;
    R.method = sup.method;
    R.code = code;
    R.table_no = sup.table;
    R.thick_type = sup.thick;
    const bool short_term = c.load_type == "短期";

    if (code == 1 || code == 2) {
        // Lx = 5 and Ly = 4 become 4 and 5 with a ratio of 1.25, and "short side" then refers to
        // the entered Ly. One-way and cantilever slabs are not turned, because Lx is their span
        // whatever Ly is.
        if (Ly < Lx) {
            // Formula (10.1) and the tables take Lx as the shorter span: compute the panel turned.
            std::swap(Lx, Ly);
            R.turned = true;
            R.info.emplace_back(LY_LT_LX);
            R.info.push_back(turned_note(Lx, Ly));
        }
        R.lam = Ly / Lx;
        if (R.lam > 4) R.info.emplace_back("※λ>4：係数はλ=4の値を使用");
    } else {
        R.lam = Ly / Lx;
    }

    R.lx = Lx;
    R.ly = Ly;

    // Under downward load the ends are in tension at the top, under upward load at the bottom;
    // that face sets the depths used for shear.
    const double dt_e = w >= 0 ? c.dt_top : c.dt_bot;
    R.d_x = t - dt_e;
    R.d_y = t - dt_e - 10;
    R.j_x = 0.875 * R.d_x;
    R.j_y = 0.875 * R.d_y;
    // For Fc 24 the lower branch is 0.49 + 0.24 = 0.73 N/mm², against 0.80 from Fc/30. Short-term
    // loading raises it to 1.095.
    R.fs0 = (light ? 0.9 : 1.0) * std::min(Fc / 30.0, 0.49 + Fc / 100.0) * (short_term ? 1.5 : 1.0);
    R.fs = alpha * R.fs0;
    R.alpha_s = alpha;
    // The modulus is entered in units of 10⁴ N/mm²; zero or less means it is derived.
    R.Ec = E_in > 0 ? E_in * 10000.0 : ec_legacy(gam, Fc);
    // Plate stiffness per unit width, used for the two-way panels; EI below is the plain strip
    // stiffness for cantilever and one-way slabs.
    R.D = R.Ec * t * t * t / (12.0 * (1.0 - NU * NU));
    R.EI = R.Ec * t * t * t / 12.0;

    const double wa = std::abs(w), pa = code == 3 ? std::abs(p) : 0.0;
    if (w < 0) R.info.emplace_back("上向き荷重：端部下端・中央上端引張");
    const double den = std::pow(Lx, 4) + std::pow(Ly, 4);
    // Share of the load carried in the short direction: half of it for a square panel, more as the
    // panel gets longer. It feeds the short-direction moments of the approximate method.
    R.wx = den > 0 ? std::pow(Ly, 4) / den * wa : 0.0;
    R.coef = _interp_coef(sup.table, R.lam).coef;
    const auto& k = R.coef;
    const double L2 = Lx * Lx;

    // Moments per metre width in POSITIONS order, both directions based on the short span squared.
    // For code 1 with a square 4 m panel and w = 6, wx is 3, so the short end gets 3 × 16 / 12 = 4
    // and the long end 6 × 16 / 24 = 4.
    std::array<double, 4> M{};
    switch (code) {
        case 1: M = {R.wx * L2 / 12, R.wx * L2 / 18, wa * L2 / 24, wa * L2 / 36}; break;
        case 2: M = {k[1] * wa * L2, k[2] * wa * L2, k[3] * wa * L2, k[4] * wa * L2}; break;
        case 3: M = {wa * L2 / 2 + pa * Lx, 0, 0, 0}; break;
        case 4: M = {wa * L2 / 12, wa * L2 / 24, 0, 0}; break;
        default: M = {0, wa * L2 / 8, 0, 0}; break;
    }
    // The stress factor scales moments here and shears further down; deflection uses the separate
    // factor kappa.
    for (double& m : M) m *= beta;

    R.lim_x = std::min(200.0, 3 * t);
    R.lim_y = std::min(300.0, 4 * t);

    for (size_t i = 0; i < 4; ++i) {
        const std::string pos(POSITIONS[i]);
        PosResult& P = R.pos[i];
        P.M = M[i];
        const bool shortdir = pos.starts_with("短辺");
        const double limit = shortdir ? R.lim_x : R.lim_y;
        const bool end = pos.ends_with("端部");
        // Ends and centres are in tension on opposite faces, and the sign of w swaps them. The
        // face found here selects the dt values used for this position.
        const bool top = end ? w >= 0 : w < 0;
        P.side = top ? "上端" : "下端";
        const double face_dt = top ? c.dt_top : c.dt_bot;
        const double dt1 = face_dt + (shortdir ? 0.0 : 10.0);

        const BarValue& v1 = first_layer(c, pos);
        P.bar = v1.bar;
        const double area1 = bar_area(v1.bar);
        P.n = bar_count(v1, c.use_count);
        BarValue v2 = second_layer(c, pos);
        P.n2 = bar_count(v2, c.use_count);
        if (!c.use_multi) v2.bar = std::string(NONE);
        double s2 = 0;
        // A second layer is not sized automatically: with an automatic or blank spacing s2 stays 0
        // and the layer adds no steel.
        if (v2.bar != NONE && !v2.is_auto())
            if (const auto s = spacing_real(v2.spacing)) s2 = *s;
        if (s2 > entry::sane::SECTION_MM) throw InputError("bars2「" + pos + "」の間隔を確認してください");
        // Steel area per metre width: D10 at 200 gives 71.33 × 1000 / 200 = 356.65 mm². The zero
        // test also keeps bar_area from being asked about NONE.
        const double a2 = s2 > 0 ? P.n2 * bar_area(v2.bar) * 1000.0 / s2 : 0.0;

        P.ft = ft_bar(c, v1.bar, short_term);
        // Both layers are checked as one steel area, so the lower allowable stress has to hold for
        // the sum.
        if (a2 > 0) P.ft = std::min(P.ft, ft_bar(c, v2.bar, short_term));
        P.at1 = P.M * 1e6 / (P.ft * 0.875 * (t - dt1));

        double off2 = 0;
        // A hand-entered dt2 is turned into an offset from the first layer: 65 against 40 gives
        // 25. Added to dt1, it carries the extra 10 mm of the long direction along.
        if (top && c.dt2_top_manual) off2 = c.dt2_top - c.dt_top;
        else if (!top && c.dt2_bot_manual) off2 = c.dt2_bot - c.dt_bot;
        else off2 = layer2_pitch(c, v1.bar);
        if (a2 > 0 && !(off2 > 0 && dt1 + off2 < t))
            throw InputError(std::string(top ? "上端" : "下端") + "の2段目（" + pos +
                             "）は1段目と反対側の面の間に置いてください");

        // Provided steel, bar centroid and check ratio of a first-layer spacing s.
        struct Trial {
            double a1, as, dt, d, at, ratio;
        };
        // Evaluates one first-layer spacing with the second layer held fixed. Automatic search and
        // final result both go through it, so the spacing chosen and the figures reported agree.
        const auto trial = [&](double s) {
            Trial T{};
            T.a1 = s > 0 ? P.n * area1 * 1000.0 / s : 0.0;
            T.as = T.a1 + a2;
            // Centroid of the two layers weighted by area: equal areas at 40 and 65 mm give 52.5
            // mm.
            T.dt = T.as > 0 ? (T.a1 * dt1 + a2 * (dt1 + off2)) / T.as : dt1;
            T.d = t - T.dt;
            T.at = P.M * 1e6 / (P.ft * 0.875 * T.d);
            // With no steel at all, 99 stands in for the ratio, so the position fails its check
            // instead of dividing by zero.
            T.ratio = T.as > 0 ? T.at / T.as : 99.0;
            return T;
        };

        double s = 0;
        P.auto_ = v1.is_auto();
        if (P.auto_) {
            // The largest offered spacing within the limit whose own check passes.
            for (auto it = SPACINGS.rbegin(); it != SPACINGS.rend(); ++it) {
                // Bars laid side by side share one spacing, so the limit grows with their number:
                // a 200 mm limit with two bars allows up to 400.
                if (*it > limit * P.n) continue;
                const Trial T = trial(*it);
                if (T.as > 0 && judge::ok(T.ratio)) {
                    s = *it;
                    break;
                }
            }
        } else if (const auto sv = spacing_real(v1.spacing); sv && *sv > 0 && *sv <= entry::sane::SECTION_MM) {
            s = *sv;
        } else {
            throw InputError("配筋「" + pos + "」の間隔を確認してください");
        }
        P.spacing = s;
        // If no offered spacing passed, s is 0 and the figures describe the second layer alone, or
        // no steel at all.
        const Trial T = trial(s);
        P.as_ = T.as;
        P.dt = T.dt;
        P.d = T.d;
        P.at = T.at;
        P.ratio = T.ratio;
        P.lab1 = s > 0 ? bar_text(P.n, v1.bar, s) : "間隔50でも不足";
        if (a2 > 0) {
            P.lab2 = bar_text(P.n2, v2.bar, s2);
            P.dt2 = dt1 + off2;
            P.bar2 = v2.bar;
            P.spacing2 = s2;
            P.label = P.lab1 + "+" + P.lab2;
        } else {
            P.label = P.lab1;
        }
        P.ok = judge::ok(P.ratio) && P.as_ > 0;
    }

    // Qy keeps its initial value for cantilever and one-way slabs, which carry load in one
    // direction. A cantilever takes the full load and tip load at its root, other one-way slabs
    // half the load at each support.
    switch (code) {
        case 1:
        case 2:
            R.Qx = k[5] * wa * Lx;
            R.Qy = k[6] * wa * Lx;
            break;
        case 3: R.Qx = wa * Lx + pa; break;
        default: R.Qx = wa * Lx / 2; break;
    }
    R.Qx *= beta;
    R.Qy *= beta;
    // Shear in kN per metre divided by a depth in mm is already N/mm², as the two factors of 1000
    // cancel.
    R.tau = std::max(R.Qx / R.j_x, R.Qy / R.j_y);

    // Load goes from kN/m² to N/mm² and the span to mm, to match the stiffness units. The tip load
    // needs no conversion, since kN/m equals N/mm.
    const double Lmm = 1000.0 * Lx, wn = wa / 1000.0;
    switch (code) {
        case 1:
        case 2: R.delta_e = k[0] * wn * std::pow(Lmm, 4) / R.D; break;
        case 3: R.delta_e = wn * std::pow(Lmm, 4) / (8 * R.EI) + pa * std::pow(Lmm, 3) / (3 * R.EI); break;
        case 4: R.delta_e = wn * std::pow(Lmm, 4) / (384 * R.EI); break;
        default: R.delta_e = 5 * wn * std::pow(Lmm, 4) / (384 * R.EI); break;
    }
    R.delta = R.delta_e * kappa;
    R.delta_ok = R.delta <= Lmm / 250.0;

    if (sup.thick == "周辺固定") {
        const double lp = std::max(R.lam, 1.0);
        // Load in excess of the slab's own weight: gamma 24 at 150 mm is 3.6, so a total of 6
        // leaves 2.4. For a square 4 m panel the next line then gives 0.015 × 1.64 × 4000 = 98.4
        // mm.
        const double wp = std::max(wa - gam * t / 1000.0, 0.0);
        R.t_req_raw = 0.02 * (lp - 0.7) / (lp - 0.6) * (1 + wp / 10 + Lmm / 10000) * Lmm;
        R.t_req = std::max(80.0, *R.t_req_raw);
    } else if (sup.thick == "片持ち") {
        R.t_req_raw = Lmm / 10;
        R.t_req = std::max(80.0, *R.t_req_raw);
    } else {
        R.t_req = 80;
        R.info.emplace_back("必要スラブ厚：この支持条件では最小厚80mmのみ判定");
    }
    R.t_ok = t >= R.t_req;

    R.tl = t / Lmm;
    R.tl_lim = sup.thick == "片持ち" ? 0.1 : 1.0 / 30.0;
    // A slab thick enough for its span passes the deflection check without regard to the computed
    // value: 150 mm over 4 m is 0.0375, above 1/30.
    R.tl_omit = R.tl >= R.tl_lim;

    // End and centre steel together over the gross section: D10 at 200 in both gives 713.3 /
    // 150000 = 0.0048 for a 150 mm slab.
    R.pt_x = (R.pos[0].as_ + R.pos[1].as_) / (1000.0 * t);
    R.pt_y = (R.pos[2].as_ + R.pos[3].as_) / (1000.0 * t);

    for (size_t i = 0; i < 4; ++i) {
        const BarValue& v1 = first_layer(c, std::string(POSITIONS[i]));
        // Automatic spacings were already held to the limit when chosen, so just the entered ones
        // count towards the maximum. They are compared per bar, a spacing of 400 with two bars
        // counting as 200.
        if (v1.is_auto()) continue;
        const double per = R.pos[i].spacing / bar_count(v1, c.use_count);
        double& smax = i < 2 ? R.smax_x : R.smax_y;
        smax = std::max(smax, per);
    }

    // Long direction comes first here, so the indices run backwards from POSITIONS. This order is
    // also that of the failed items listed in the info text.
    R.checks = {
        {"長辺中央 曲げ", R.pos[3].ok},
        {"長辺端部 曲げ", R.pos[2].ok},
        {"短辺中央 曲げ", R.pos[1].ok},
        {"短辺端部 曲げ", R.pos[0].ok},
        {"せん断 τmax≦fs", R.fs > 0 && judge::ok(R.tau / R.fs)},
        {"たわみ（t/Lx または δ/Lx）", R.delta_ok || R.tl_omit},
        {"必要スラブ厚", R.t_ok},
        {"鉄筋比 pt(短辺)≧0.2%", R.pt_x >= 0.002},
        {"鉄筋比 pt(長辺)≧0.2%", R.pt_y >= 0.002},
        {"短辺方向 最大鉄筋間隔", R.smax_x <= R.lim_x},
        {"長辺方向 最大鉄筋間隔", R.smax_y <= R.lim_y},
    };
    if (!R.tl_omit) R.info.emplace_back("t/Lx が告示の目安未満：たわみの検討が必要");
    std::string ng;
    for (const auto& [label, ok] : R.checks)
        if (!ok) ng += (ng.empty() ? "" : "、") + label;
    R.all_ok = ng.empty();
    if (!R.all_ok) R.info.push_back("NG項目：" + ng);

    // Values far outside any slab (a thickness of 1e200 mm, a spacing of 1e-320 mm) overflow the
    // arithmetic; an infinite steel area or stiffness would read as OK, so they are refused.
    std::vector<double> figures{R.d_x, R.Ec, R.D, R.EI, R.wx, R.Qx, R.Qy, R.tau, R.delta_e, R.delta,
                                R.t_req, R.tl, R.pt_x, R.pt_y};
    for (const PosResult& P : R.pos) figures.insert(figures.end(), {P.M, P.at1, P.at, P.as_, P.dt, P.d, P.ratio});
    entry::FiniteCheck fin;
    fin(figures);
    // A nonzero figure below the smallest normal double has lost precision and is refused too.
    // Exact zero is allowed, as an unloaded slab or an unused direction produces it.
    for (double x : figures)
        if (x != 0 && std::abs(x) < std::numeric_limits<double>::min()) entry::refuse_not_finite();
    fin.require();

    R.delta_ratio = R.delta > 0 ? _fmt_ratio(R.delta / Lmm) : "—";
    R.tl_str = _fmt_ratio(R.tl);
    R.ft = std::min({R.pos[0].ft, R.pos[1].ft, R.pos[2].ft, R.pos[3].ft});
    return R;
}

namespace {
// Appends a key the record does not hold yet: the ordered object's own insertion searches every
// key before it, which made the result record the slowest part of a 500-case run.
void put(ojson& obj, std::string key, ojson value) {
    // Skips the duplicate check, so a caller must not pass the same key twice for one object. It
    // relies on the ordered object type being a vector of pairs, and obj must already be an
    // object.
    obj.get_ref<ojson::object_t&>().emplace_back(std::move(key), std::move(value));
}
}  // namespace

// Keys appear in the order of these calls. The turned spans have no key of their own and reach the
// record through the info text.
ojson to_json(const SlabResult& R) {
    ojson j = ojson::object();
    put(j, "lam", R.lam);
    put(j, "method", R.method);
    put(j, "code", R.code);
    put(j, "table_no", R.table_no);
    put(j, "thick_type", R.thick_type);
    put(j, "d_x", R.d_x);
    put(j, "d_y", R.d_y);
    put(j, "j_x", R.j_x);
    put(j, "j_y", R.j_y);
    put(j, "ft", R.ft);
    put(j, "fs0", R.fs0);
    put(j, "fs", R.fs);
    put(j, "alpha_s", R.alpha_s);
    put(j, "Ec", R.Ec);
    put(j, "D", R.D);
    put(j, "EI", R.EI);
    put(j, "wx", R.wx);
    ojson coef = ojson::object();
    for (size_t i = 0; i < 7; ++i) put(coef, std::string(kCoefKeys[i]), R.coef[i]);
    put(j, "coef", std::move(coef));
    ojson pos = ojson::object();
    for (size_t i = 0; i < 4; ++i) {
        const PosResult& P = R.pos[i];
        ojson p = ojson::object();
        put(p, "M", P.M);
        put(p, "at1", P.at1);
        put(p, "at", P.at);
        put(p, "bar", P.bar);
        put(p, "spacing", P.spacing);
        put(p, "auto", P.auto_);
        put(p, "n", P.n);
        put(p, "n2", P.n2);
        put(p, "lab1", P.lab1);
        put(p, "lab2", P.lab2);
        // Values that were not set, here the second-layer depth and bar and further down the raw
        // thickness, are written as null so that the set of keys stays the same for every case.
        put(p, "dt2", P.dt2 ? ojson(*P.dt2) : ojson());
        put(p, "bar2", P.bar2 ? ojson(*P.bar2) : ojson());
        put(p, "spacing2", P.spacing2);
        put(p, "label", P.label);
        put(p, "dt", P.dt);
        put(p, "d", P.d);
        put(p, "as_", P.as_);
        put(p, "ratio", P.ratio);
        put(p, "side", P.side);
        put(p, "ft", P.ft);
        put(p, "ok", P.ok);
        put(pos, std::string(POSITIONS[i]), std::move(p));
    }
    put(j, "pos", std::move(pos));
    put(j, "Qx", R.Qx);
    put(j, "Qy", R.Qy);
    put(j, "tau", R.tau);
    put(j, "delta_e", R.delta_e);
    put(j, "delta", R.delta);
    put(j, "delta_ratio", R.delta_ratio);
    put(j, "delta_ok", R.delta_ok);
    put(j, "t_req", R.t_req);
    put(j, "t_req_raw", R.t_req_raw ? ojson(*R.t_req_raw) : ojson());
    put(j, "t_ok", R.t_ok);
    put(j, "tl", R.tl);
    put(j, "tl_str", R.tl_str);
    put(j, "tl_lim", R.tl_lim);
    put(j, "tl_omit", R.tl_omit);
    put(j, "pt_x", R.pt_x);
    put(j, "pt_y", R.pt_y);
    put(j, "lim_x", R.lim_x);
    put(j, "lim_y", R.lim_y);
    put(j, "smax_x", R.smax_x);
    put(j, "smax_y", R.smax_y);
    ojson checks = ojson::array();
    // Each check becomes a [label, passed] pair in an array, which keeps the order set in
    // calculate.
    for (const auto& [label, ok] : R.checks) checks.push_back(ojson::array({label, ok}));
    put(j, "checks", std::move(checks));
    put(j, "all_ok", R.all_ok);
    put(j, "info", R.info);
    return j;
}

}  // namespace torvi::slab
