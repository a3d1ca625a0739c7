/*
 * Turns one case's JSON into a beam section and its settings, computes how much walls, slab and
 * main bars raise the bending, shear and axial stiffness of the bare beam, and writes the records
 * back as JSON. calculate() runs the chain: to_objects reads the entries, check refuses what would
 * divide by zero or has no bar data, calc treats each part on its own, and apply_options combines
 * the parts by the chosen methods. The order matters, because apply_options works on the areas and
 * factors that calc leaves in the Result. Heights y run upward in mm from the underside of the
 * beam. Lenient readers replace unreadable values with a default, while the engine's entry readers
 * throw an InputError naming the entry.
 */
#include "tools/stiff/stiff_calc.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>

#include <QString>

#include "common/materials/conc_std.h"
#include "common/materials/rebar.h"
#include "core/entries.h"
#include "core/input_error.h"
#include "core/numbers.h"
#include "core/text.h"

namespace torvi::stiff {

// Each row holds size, dn, area and outer. The area is that of a circle of diameter dn (9.53 gives
// 71.33), while the larger outer diameter serves the layer pitch in pitch_of.
const std::array<BarRow, 11> BARS{{{10, 9.53, 71.33, 11},
                                   {13, 12.7, 126.7, 14},
                                   {16, 15.9, 198.6, 18},
                                   {19, 19.1, 286.5, 21},
                                   {22, 22.2, 387.1, 25},
                                   {25, 25.4, 506.7, 28},
                                   {29, 28.6, 642.4, 33},
                                   {32, 31.8, 794.2, 36},
                                   {35, 34.9, 956.6, 40},
                                   {38, 38.1, 1140.0, 43},
                                   {41, 41.3, 1340.0, 46}}};

// Gives nullptr for a size without a row, which check turns into MSG_DIA when the side has bars
// and calc takes as a side to skip. The pointer refers to the static table and stays valid.
const BarRow* bar_of(int size) {
    for (const auto& b : BARS)
        if (b.size == size) return &b;
    return nullptr;
}

// A subset of BARS without D10 and D13. pitch_table covers just these sizes, so the other two get
// their pitch from pitch_of.
const std::array<std::string_view, 9> DIAS{"D16", "D19", "D22", "D25", "D29", "D32", "D35", "D38", "D41"};

// The digit at the start is data: wall_no reads the method back from it and wall_label indexes by
// it, so digits and order must stay in step.
const std::array<std::string_view, 4> WALL_METHODS{
    "1：形状どおりに計算",
    "2：断面積と幅が等しい長方形に置換",
    "3：断面積と壁を含むせいが等しい長方形に置換",
    "4：断面積と壁を含まないせいが等しい長方形に置換",
};
// Same order as WALL_METHODS, and each text must match the case of that number in calc's switch.
// Ano is the area of the bare beam.
const std::array<std::string_view, 4> WALL_FORMULA{"I/Io（形状どおり）", "(Aw/Ano)³", "Aw·Dw²/(Ano·D²)",
                                                   "Aw/Ano"};

// apply_options compares the stored choice with these entries by index, so their order carries
// meaning. A case holds the full text, so a reworded entry would make existing cases fall back to
// the default.
const std::array<std::string_view, 2> I_METHODS{"精算法", "略算法"};
const std::array<std::string_view, 3> AQ_METHODS{"床（直交壁）と腰壁・垂壁（袖壁）を考慮", "腰壁・垂壁（袖壁）を考慮",
                                                 "部材断面のみ"};
const std::array<std::string_view, 2> AN_METHODS{"床（直交壁）と腰壁・垂壁（袖壁）を考慮", "部材断面のみ"};
// Must stay below the three arrays: it copies their entries while the file's globals are
// initialised in order of definition.
const Options OPT_DEFAULT{std::string(I_METHODS[1]), std::string(AQ_METHODS[0]), std::string(AN_METHODS[0])};

const char* const MSG_SIZE = "梁幅 b・梁せい D を入力してください";
const char* const MSG_FC = "使用材料（コンクリートの Fc）を選択してください";
const char* const MSG_EC = "ヤング係数 E が 0 です（メニュー「標準性能」を確認してください）";
const char* const MSG_KAPPA = "せん断形状係数 κ が 0 です（メニュー「標準性能」を確認してください）";
const char* const MSG_DIA = "主筋の径を選択してください";
const char* const MSG_COUNT = "主筋の本数は1段あたり100本以下で入力してください";
const char* const MSG_SIDE_MAP = "主筋の入力（top・bot）の形式が正しくありません";

// ---- lenient readers ----------------------------------------------------------------------

namespace {

// Static, so that member can return a reference to it, and real_entry its address, for a key that
// is not there.
const ojson NONE;  // null: what a missing key reads as

// The reference points into c or to NONE, so it must not outlive c. A missing key and an explicit
// null look alike here; has tells them apart.
const ojson& member(const ojson& c, const char* key) {
    if (!c.is_object()) return NONE;
    auto it = c.find(key);
    return it == c.end() ? NONE : *it;
}

// True also for a key that holds null. to_objects relies on this: a missing fc means 24, but a
// null one leaves Fc at 0 and is refused by check.
bool has(const ojson& c, const char* key) { return c.is_object() && c.contains(key); }

// Converting a double outside the range of int is undefined behaviour, so the limits are tested
// first. The fraction is cut toward zero: 2.9 gives 2 and -2.9 gives -2.
int clamp_int(double x) {
    if (!finite(x)) return 0;
    const double t = std::trunc(x);
    if (t >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (t <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(t);
}

}  // namespace

// Null, booleans, arrays and objects give an empty text.
std::string text_value(const ojson& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number_integer()) return v.dump();
    if (v.is_number_float()) return float_text(v.get<double>());
    return {};
}

// Empty strings, arrays and objects count as false. Any other string is true, even "0" or "false".
bool truthy(const ojson& v) {
    if (v.is_null()) return false;
    if (v.is_boolean()) return v.get<bool>();
    if (v.is_number_integer()) return v.get<long long>() != 0;
    if (v.is_number()) return v.get<double>() != 0.0;
    if (v.is_string()) return !v.get_ref<const std::string&>().empty();
    return !v.empty();
}

// The default d applies to null, containers, unreadable text and non-finite numbers. A boolean
// ignores d and reads as 1 or 0.
double _f(const ojson& v, double d) {
    if (v.is_boolean()) return v.get<bool>() ? 1.0 : 0.0;
    if (v.is_number()) {
        const double x = v.get<double>();
        return finite(x) ? x : d;
    }
    if (v.is_string()) {
        auto x = parse_number(v.get_ref<const std::string&>());
        return x ? *x : d;
    }
    return d;
}

int _i(const ojson& v) { return clamp_int(_f(v, 0.0)); }

// Accepts a number or a text with or without leading D in either case, so "d25", "D25" and 25 all
// give 25. Unreadable input gives 0, which has no row in BARS.
int dia_no(const ojson& v) {
    if (v.is_boolean()) return 0;
    if (v.is_number()) return clamp_int(_f(v, 0.0));
    if (!v.is_string()) return 0;
    QString s = trim_blanks(QString::fromStdString(v.get_ref<const std::string&>())).toUpper();
    int i = 0;
    while (i < s.size() && s[i] == QChar('D')) ++i;
    auto x = parse_number(s.mid(i));
    return x ? clamp_int(*x) : 0;
}

// Only the first character of a text counts, so a full label starting with 2 gives 2. The result
// may lie outside 1 to 4, for example 0 or 9; wall_label and to_objects then take method 4.
int wall_no(const ojson& v) {
    if (v.is_boolean() || v.is_number()) return clamp_int(_f(v, 4.0));
    if (!v.is_string()) return 4;
    const QString s = trim_blanks(QString::fromStdString(v.get_ref<const std::string&>()));
    if (!s.isEmpty() && s[0].isDigit()) return s[0].digitValue();
    return 4;
}

std::string_view wall_label(int m) { return m >= 1 && m <= 4 ? WALL_METHODS[m - 1] : WALL_METHODS[3]; }

// The full-width colon takes several bytes in UTF-8, so the cut skips its whole length rather than
// one character.
std::string_view wall_name(int m) {
    const std::string_view l = wall_label(m);
    const std::string_view colon = "：";
    const size_t at = l.find(colon);
    return at == std::string_view::npos ? l : l.substr(at + colon.size());
}

// A case without slab_flush counts as flush even if it has a drop value. The sign is that of the
// entry; to_objects reverses it for the Beam.
double slab_drop(const ojson& c) {
    const ojson& flush = member(c, "slab_flush");
    if (!has(c, "slab_flush")) return 0.0;
    if (truthy(flush)) return 0.0;
    return _f(member(c, "drop"));
}

// ---- layer pitch --------------------------------------------------------------------------

double default_pitch(std::string_view d) { return rebar::rebar_p(d); }

std::vector<std::string> rebar_dias() { return {DIAS.begin(), DIAS.end()}; }

// Gives one pair of size and pitch for each entry of DIAS, in that order, so calc finds a pitch
// for every size on offer.
PitchTable pitch_table(const ojson& c) {
    const ojson& tbl = member(c, "rebar_table");
    PitchTable out;
    out.reserve(DIAS.size());
    for (std::string_view d : DIAS) {
        const int size = *rebar_table::nom(d);
        const auto e = rebar_table::lookup(tbl, d);
        // A pitch that is not a positive number would put a layer on or beyond the one before.
        out.emplace_back(size, e.pitch && *e.pitch > 0 ? *e.pitch : default_pitch(d));
    }
    return out;
}

// The clear distance between bars: the largest of 25 mm, 1.5 times the bar size and 1.25 times the
// aggregate size. For size 25 with 20 mm aggregate that is max(25, 37.5, 25) = 37.5.
double aki_of(const Common& cm, int d) { return std::max({25.0, 1.5 * d, 1.25 * cm.agg}); }

// Centre to centre distance: size 25 gives 28 + 37.5 = 65.5 with 20 mm aggregate. An unknown size
// leaves just the clear distance.
double pitch_of(const Common& cm, int d) {
    const BarRow* b = bar_of(d);
    return (b ? b->outer : 0.0) + aki_of(cm, d);
}

// Rounds up at the given digit. The inner rounding removes binary noise first: 1.1 × 100 is
// slightly above 110 in double arithmetic, and without it two digits would give 1.11.
double ceil_disp(double x, int digits) {
    const double s = std::pow(10.0, digits);
    return std::ceil(round_half_even(x * s, 6)) / s;
}

// ---- engine -------------------------------------------------------------------------------

namespace {

// The engine's reading of an entry: blank gives the default, a flag or a text that does not
// read is refused with the entry's name (the lenient readers above would take it as nothing).
double real_entry(const ojson& c, const char* key, double d, const entry::Name& name) {
    return entry::number_or(&member(c, key), d, name);
}
// A size of the section: blank 0 (none), else from 0 to the size of any section.
double size_entry(const ojson& c, const char* key, const entry::Name& name) {
    return entry::within(real_entry(c, key, 0.0, name), 0.0, entry::sane::SECTION_MM, name);
}

// A missing side returns early with only the diameter set. A key that is present but not an
// object, null included, is refused.
Rebar side_of(const ojson& c, const char* key, int dia) {
    Rebar r;
    r.dia = dia;
    const ojson& m = member(c, key);
    if (!has(c, key)) return r;
    if (!m.is_object()) throw InputError(MSG_SIDE_MAP);
    const std::string side = std::string(key) == "top" ? "上端筋" : "下端筋";
    int* counts[] = {&r.n1, &r.n2, &r.n3};
    for (int k = 0; k < 3; ++k) {
        const std::string n = "n" + std::to_string(k + 1);
        const std::string layer = " " + std::to_string(k + 1) + "段の本数";
        // Zero is no layer; a negative count is no count, and one beyond the limit is refused
        // as read, before it could wrap into an int.
        *counts[k] = int(entry::whole_or(&member(m, n.c_str()), 0, 0, entry::sane::COUNT, entry::Name(side, layer)));
    }
    // dt runs from the beam's face to the centre of the first layer, and calc places the further
    // layers from it. Blank means 100 mm.
    r.dt = entry::within(real_entry(m, "dt", 100.0, entry::Name(side, "の dt")), 0.0, entry::sane::SECTION_MM,
                         entry::Name(side, "の dt"));
    return r;
}

// Only an exact match with a listed text is accepted. Anything else gives the fallback without an
// error.
std::string option_of(const ojson& c, const char* key, auto const& names, const std::string& fallback) {
    const ojson& v = member(c, key);
    if (!v.is_string()) return fallback;
    const std::string& s = v.get_ref<const std::string&>();
    for (std::string_view n : names)
        if (s == n) return s;
    return fallback;
}

}  // namespace

// Numeric entries are read strictly and throw, while the concrete, bar size and wall method are
// read leniently: the first two become 0 for check to judge, the last becomes method 4. A missing
// key and an unusable value can differ, as for fc and dia.
std::pair<Beam, Common> to_objects(const ojson& c) {
    Beam bm;
    bm.name = truthy(member(c, "mark")) ? text_value(member(c, "mark")) : text_value(member(c, "title"));
    // Zero (or blank) is no wall, no slab; a negative size is no size anyone means and is
    // refused rather than read as none.
    bm.b = entry::at_most(real_entry(c, "b", 0.0, "梁幅 B"), entry::sane::SECTION_MM, "梁幅 B");
    bm.D = entry::at_most(real_entry(c, "D", 0.0, "梁成 D"), entry::sane::SECTION_MM, "梁成 D");
    bm.koshi_t = size_entry(c, "koshi_t", "腰壁の厚さ");
    bm.koshi_h = size_entry(c, "koshi_h", "腰壁の長さ");
    bm.tare_t = size_entry(c, "tare_t", "垂壁の厚さ");
    bm.tare_h = size_entry(c, "tare_h", "垂壁の長さ");
    bm.ts = size_entry(c, "ts", "スラブ厚 ts");
    bm.ba_l = size_entry(c, "ba_l", "協力幅 ba（左）");
    bm.ba_r = size_entry(c, "ba_r", "協力幅 ba（右）");
    // calc treats the slab as one piece of the total width. The two sides matter separately only
    // for xgs in calculate.
    bm.ba = bm.ba_l + bm.ba_r;
    if (has(c, "slab_flush") && !truthy(member(c, "slab_flush")))
        entry::within(real_entry(c, "drop", 0.0, "天端の差"), -entry::sane::SECTION_MM, entry::sane::SECTION_MM,
                      "天端の差");
    // The Beam's drop is positive downward, the opposite of the entry. With D 600, ts 150 and an
    // entry of 50, drop is -50 and calc puts the slab's centre at 600 + 50 - 75 = 575.
    bm.drop = -slab_drop(c);
    // Negative zero compares equal to zero, so this changes nothing but the sign, which would
    // otherwise show in the JSON.
    if (bm.drop == 0.0) bm.drop = 0.0;  // no negative zero

    const ojson& fc = member(c, "fc");
    bm.Fc = 0.0;
    bm.light = false;
    if (!has(c, "fc")) {
        bm.Fc = 24.0;
    } else if (fc.is_number()) {
        bm.Fc = _f(fc, 0.0);
    } else if (fc.is_string()) {
        try {
            const auto p = conc_std::parse(QString::fromStdString(fc.get_ref<const std::string&>()));
            bm.Fc = p.Fc;
            bm.light = p.light;
        } catch (const InputError&) {
            bm.Fc = 0.0;  // the check names the concrete
        }
    }
    // Called for its exception alone; the value is already in place.
    entry::at_most(bm.Fc, entry::sane::CONCRETE_FC, "コンクリートの Fc");

    const ojson& dia = member(c, "dia");
    // Without the key the size is 25. An unreadable size becomes 0, which check lets pass as long
    // as neither side has bars.
    const int size = has(c, "dia") ? dia_no(dia) : 25;
    bm.top = side_of(c, "top", size);
    bm.bot = side_of(c, "bot", size);

    Common cm;
    const ojson& wall = member(c, "wall");
    const int m = has(c, "wall") ? wall_no(wall) : 4;
    cm.wall_method = m >= 1 && m <= 4 ? m : 4;
    cm.gamma = real_entry(c, "gamma", 23.0, "γc");
    // Blank gives 0, not a standard modulus, so check refuses it with MSG_EC. Ec has to be in the
    // case before calculating.
    cm.Ec = entry::at_most(real_entry(c, "Ec", 0.0, "ヤング係数 E"), entry::sane::MODULUS, "ヤング係数 E");
    cm.Es = ES;
    // A Poisson's ratio of −1 divides by zero; no concrete has one outside 0 to 0.5.
    cm.nu = entry::within(real_entry(c, "nu", NU, "ポアソン比 ν"), 0.0, 0.5, "ポアソン比 ν");
    cm.kappa = entry::at_most(real_entry(c, "kappa", KAPPA, "せん断形状係数 κ"), 10.0, "せん断形状係数 κ");
    cm.include_sI = truthy(member(c, "include_sI"));
    cm.pitch_table = pitch_table(c);
    return {std::move(bm), std::move(cm)};
}

// Establishes what calc depends on: b, D, Ec and kappa end up in divisors, and each side with bars
// needs a row in BARS. The tests written as !(x > 0) also catch NaN, which x <= 0 would let
// through.
void check(const Beam& bm, const Common& cm) {
    if (bm.b <= 0 || bm.D <= 0) throw InputError(MSG_SIZE);
    if (!(bm.Fc > 0)) throw InputError(MSG_FC);
    if (!(cm.Ec > 0)) throw InputError(MSG_EC);
    if (!(cm.kappa > 0)) throw InputError(MSG_KAPPA);
    for (const Rebar* s : {&bm.top, &bm.bot})
        if ((s->n1 != 0 || s->n2 != 0 || s->n3 != 0) && !bar_of(s->dia)) throw InputError(MSG_DIA);
    for (const Rebar* s : {&bm.top, &bm.bot})
        for (int k : {s->n1, s->n2, s->n3})
            if (k > MAX_BARS_PER_LAYER) throw InputError(MSG_COUNT);
}

// Requires a Beam and Common that passed check. Walls, slab and bars are each added to the bare
// beam separately, giving phw, phs and phr, and a part that is absent leaves its factor at 1. The
// combined factors, ba_l, ba_r and xgs are filled in later by calculate and apply_options.
Result calc(const Beam& bm, const Common& cm) {
    Result r;
    const double b = bm.b, D = bm.D;

    // bare section
    r.Ec = cm.Ec;
    r.G = cm.Ec / (2.0 * (1.0 + cm.nu));
    r.n = cm.Es / cm.Ec;
    // A beam of 300 × 600 has Io = 5.4e9 and A0 = 180000; with kappa 1.2 its shear area Aso is
    // 150000.
    r.Io = b * D * D * D / 12.0;
    r.A0 = b * D;
    r.Aso = r.A0 / cm.kappa;
    const double Ano = r.A0;

    // walls, both centred on the beam axis
    if (bm.koshi_t > 0 && bm.koshi_h > 0) {
        Wall w;
        w.name = "腰壁";
        w.t = bm.koshi_t;
        w.h = bm.koshi_h;
        w.ybot = D;
        w.ytop = D + w.h;
        w.yc = D + w.h / 2.0;
        r.walls.push_back(w);
    }
    if (bm.tare_t > 0 && bm.tare_h > 0) {
        Wall w;
        w.name = "垂壁";
        w.t = bm.tare_t;
        w.h = bm.tare_h;
        w.ybot = -w.h;
        w.ytop = 0.0;
        w.yc = -w.h / 2.0;
        r.walls.push_back(w);
    }
    // Starting from the beam's own edges makes Dw equal D without walls. With D 600, a wall of 400
    // above and one of 300 below, Dw is 1000 - (-300) = 1300.
    double sumA = 0, sumAy = 0, ytop = D, ybot = 0;
    for (auto& w : r.walls) {
        w.A = w.t * w.h;
        w.Iown = w.t * w.h * w.h * w.h / 12.0;
        sumA += w.A;
        sumAy += w.A * w.yc;
        ytop = std::max(ytop, w.ytop);
        ybot = std::min(ybot, w.ybot);
    }
    r.Aw = Ano + sumA;
    r.Dw = ytop - ybot;
    r.ygw = (Ano * D / 2.0 + sumAy) / r.Aw;
    // The beam's share about the common centroid: its own inertia plus area times distance
    // squared. The loop below adds the same two terms for each wall, which needs ygw to be final.
    r.I1 = r.Io + Ano * (D / 2.0 - r.ygw) * (D / 2.0 - r.ygw);
    for (auto& w : r.walls) {
        w.Ad2 = w.A * (w.yc - r.ygw) * (w.yc - r.ygw);
        r.I1 += w.Iown + w.Ad2;
    }
    // For a 300 × 600 beam with a 150 × 400 wall on top, Aw is 240000, Dw 1000 and ygw 425. The
    // four methods then give 3.23, 2.37, 3.70 and 1.33.
    switch (cm.wall_method) {
        case 1: r.phw = r.I1 / r.Io; break;
        case 2: r.phw = std::pow(r.Aw / Ano, 3); break;
        case 3: r.phw = r.Aw * r.Dw * r.Dw / (Ano * D * D); break;
        default: r.phw = r.Aw / Ano; break;
    }
    // The shear factor is the plain area ratio, whichever wall method was chosen for bending.
    r.phwQ = r.Aw / Ano;

    // slab
    r.ba = bm.ba;
    r.ts = bm.ts;
    // Both width and thickness are needed; otherwise the area is 0 and the slab factors stay at 1.
    r.Asl = r.ba > 0 && r.ts > 0 ? r.ba * r.ts : 0.0;
    r.ys = D - bm.drop - r.ts / 2.0;
    if (r.Asl > 0) {
        r.ygs = (Ano * D / 2.0 + r.Asl * r.ys) / (Ano + r.Asl);
        r.Is = r.Io + Ano * (D / 2.0 - r.ygs) * (D / 2.0 - r.ygs) + r.ba * r.ts * r.ts * r.ts / 12.0 +
               r.Asl * (r.ys - r.ygs) * (r.ys - r.ygs);
    } else {
        r.ygs = D / 2.0;
        r.Is = r.Io;
    }
    r.phs = r.Is / r.Io;
    r.phsQ = 1.0 + r.Asl / Ano;

    // main bars, top side first
    const double n = r.n;
    double sumAsY = 0;
    for (int side = 0; side < 2; ++side) {
        const Rebar& rb = side == 0 ? bm.top : bm.bot;
        const BarRow* bar = bar_of(rb.dia);
        // A size without a row is skipped; check has made sure that such a side has no bars.
        if (!bar) continue;
        double p = 0;
        if (cm.pitch_table)
            for (const auto& [size, v] : *cm.pitch_table)
                if (size == rb.dia) p = v;
        // Zero means that the table has no such size, since pitch_table holds positive pitches.
        // This is how D10 and D13 get one.
        if (p == 0) p = pitch_of(cm, rb.dia);
        const int counts[3] = {rb.n1, rb.n2, rb.n3};
        for (int k = 0; k < 3; ++k) {
            if (counts[k] <= 0) continue;  // left out, but the next layer keeps its place
            Layer L;
            L.name = std::string(side == 0 ? "上端" : "下端") + std::to_string(k + 1) + "段目";
            L.n = counts[k];
            L.dia = rb.dia;
            L.dn = bar->dn;
            L.as_ = counts[k] * bar->area;
            // With dt 100 and a pitch of 65.5 the third layer lies 100 + 2 × 65.5 = 231 from the
            // face, whether or not the second has bars. On the top side of a 600 beam that is y =
            // 369.
            L.dist = rb.dt + k * p;
            L.y = side == 0 ? D - L.dist : L.dist;
            L.pitch = p;
            r.Sa += L.as_;
            sumAsY += L.as_ * L.y;
            // The bars' inertia about their own centres, πd⁴/64 each. It stays 0 unless the case
            // asks for it.
            if (cm.include_sI) r.sI += counts[k] * std::numbers::pi * std::pow(L.dn, 4) / 64.0;
            r.layers.push_back(std::move(L));
        }
    }
    // The factor n - 1 is used because Ano already counts concrete in the place of the bars.
    r.ygr = (Ano * D / 2.0 + (n - 1.0) * sumAsY) / (Ano + (n - 1.0) * r.Sa);
    double sumAy2 = 0;
    for (auto& L : r.layers) {
        L.ay2 = L.as_ * (L.y - r.ygr) * (L.y - r.ygr);
        sumAy2 += L.ay2;
    }
    // Io about the beam's own mid-depth, without the transfer term of the concrete.
    r.Ir = r.Io + (n - 1.0) * (r.sI + sumAy2);
    r.phr = r.Ir / r.Io;
    r.phrn = 1.0 + (n - 1.0) * r.Sa / Ano;
    return r;
}

// Treats beam, walls, slab and bars as one section about their common centroid and returns the
// inertia and the height of that centroid. It reads the areas and heights stored by calc, so calc
// must have run on the same beam.
std::pair<double, double> exact_I(const Result& r, const Beam& bm) {
    struct El {
        double area, y, own;
    };
    std::vector<El> els;
    els.reserve(2 + r.walls.size() + r.layers.size() + 1);
    els.push_back({r.A0, bm.D / 2.0, r.Io});
    for (const auto& w : r.walls) els.push_back({w.A, w.yc, w.Iown});
    if (r.Asl > 0) els.push_back({r.Asl, r.ys, r.ba * r.ts * r.ts * r.ts / 12.0});
    for (const auto& L : r.layers) els.push_back({(r.n - 1.0) * L.as_, L.y, 0.0});
    if (r.sI != 0) els.push_back({0.0, 0.0, (r.n - 1.0) * r.sI});
    double A = 0, Ay = 0;
    for (const auto& e : els) {
        A += e.area;
        Ay += e.area * e.y;
    }
    const double yg = Ay / A;
    double I = 0;
    for (const auto& e : els) I += e.own + e.area * (e.y - yg) * (e.y - yg);
    return {I, yg};
}

Options options(const ojson& c) {
    Options o;
    o.i_method = option_of(c, "i_method", I_METHODS, OPT_DEFAULT.i_method);
    o.aq_method = option_of(c, "aq_method", AQ_METHODS, OPT_DEFAULT.aq_method);
    o.an_method = option_of(c, "an_method", AN_METHODS, OPT_DEFAULT.an_method);
    return o;
}

// Needs a Result from calc, and fills in the exact values, the combined factors and the final I,
// As and An.
void apply_options(const ojson& c, Result& r, const Beam& bm, const Common& cm) {
    r.opts = options(c);
    const auto [I, yg] = exact_I(r, bm);
    r.I_exact = I;
    r.yg_exact = yg;
    r.phI_exact = I / r.Io;
    // Each approximate factor contains the bare beam once, so two of the three are taken off: 1.2
    // + 1.33 + 1.5 - 2 = 2.03. With no walls, slab or bars the sum is 1.
    r.phI = r.opts.i_method == I_METHODS[0] ? r.phI_exact : r.phr + r.phw + r.phs - 2.0;
    // The spandrel wall does not count for the axial area.
    double hanging = 0;
    // The wall is recognised by the name calc gave it, so the two texts must stay identical.
    for (const auto& w : r.walls)
        if (w.name == "垂壁") hanging += w.A;
    r.phwN = 1.0 + hanging / r.A0;
    if (r.opts.aq_method == AQ_METHODS[0]) r.phQ = r.phwQ + r.phsQ - 1.0;
    else if (r.opts.aq_method == AQ_METHODS[1]) r.phQ = r.phwQ;
    else r.phQ = 1.0;
    // The slab's axial factor equals its shear factor.
    r.phn = r.opts.an_method == AN_METHODS[0] ? r.phrn + r.phwN + r.phsQ - 2.0 : r.phrn;
    r.I = r.phI * r.Io;
    r.As = r.phQ * r.Aso;
    r.An = r.phn * r.A0;
}

namespace {

// Every number of the record is finite: C++ arithmetic gives inf or NaN silently where a
// Poisson's ratio of −1 divides by zero or a huge length overflows.
void check_finite(const Result& r) {
    // The lists are written by hand, so a number added to Result, Wall or Layer is checked only
    // once it is added here too.
    entry::FiniteCheck fin;
    fin({r.Ec, r.G, r.n, r.Io, r.A0, r.Aso, r.Aw, r.Dw, r.ygw, r.I1, r.phw, r.phwQ, r.phwN, r.ba, r.ts, r.Asl, r.ys,
         r.ygs, r.Is, r.phs, r.phsQ, r.ba_l, r.ba_r, r.xgs, r.Sa, r.ygr, r.sI, r.Ir, r.phr, r.phrn, r.I_exact,
         r.yg_exact, r.phI_exact, r.phI, r.phQ, r.phn, r.I, r.As, r.An});
    for (const auto& w : r.walls) fin({w.t, w.h, w.A, w.yc, w.ytop, w.ybot, w.Iown, w.Ad2});
    for (const auto& L : r.layers) fin({L.dn, L.as_, L.y, L.dist, L.pitch, L.ay2});
    fin.require();
}

}  // namespace

// Throws an InputError for entries that are refused. The finite check comes last so that it sees
// the values from every step.
Result calculate(const ojson& c) {
    auto [bm, cm] = to_objects(c);
    check(bm, cm);
    Result r = calc(bm, cm);
    r.ba_l = bm.ba_l;
    r.ba_r = bm.ba_r;
    const double ts = bm.ts > 0 ? bm.ts : 0.0;
    const double AL = bm.ba_l * ts, AR = bm.ba_r * ts;
    // Sideways distance of the centroid of beam and slab from the beam axis, positive to the
    // right; walls and bars are not counted. With b 300, ts 150 and 500 on the right only, it is
    // 75000 × 400 / 255000 = 117.6.
    r.xgs = (AR * (bm.b / 2.0 + bm.ba_r / 2.0) - AL * (bm.b / 2.0 + bm.ba_l / 2.0)) / (r.A0 + AL + AR);
    apply_options(c, r, bm, cm);
    // Moved only now, because xgs and apply_options still read bm.
    r.beam = std::move(bm);
    r.common = std::move(cm);
    check_finite(r);
    return r;
}

// ---- records as JSON ----------------------------------------------------------------------

namespace {

ojson side_json(const Rebar& s) {
    return ojson{{"n1", s.n1}, {"n2", s.n2}, {"n3", s.n3}, {"dia", s.dia}, {"dt", s.dt}};
}

}  // namespace

// drop is written as the Beam holds it, with the sign opposite to the case's entry.
ojson to_json(const Beam& bm) {
    ojson j = ojson::object();
    j["name"] = bm.name;
    j["b"] = bm.b;
    j["D"] = bm.D;
    j["Fc"] = bm.Fc;
    j["koshi_t"] = bm.koshi_t;
    j["koshi_h"] = bm.koshi_h;
    j["tare_t"] = bm.tare_t;
    j["tare_h"] = bm.tare_h;
    j["ba"] = bm.ba;
    j["ts"] = bm.ts;
    j["drop"] = bm.drop;
    j["top"] = side_json(bm.top);
    j["bot"] = side_json(bm.bot);
    j["light"] = bm.light;
    j["ba_l"] = bm.ba_l;
    j["ba_r"] = bm.ba_r;
    return j;
}

// JSON keys are texts, so the pitch table is keyed by "25" rather than 25. Without a table the key
// is still written, as null.
ojson to_json(const Common& cm) {
    ojson j = ojson::object();
    j["gamma"] = cm.gamma;
    j["Ec"] = cm.Ec;
    j["Es"] = cm.Es;
    j["nu"] = cm.nu;
    j["kappa"] = cm.kappa;
    j["wall_method"] = cm.wall_method;
    j["pitch_base"] = cm.pitch_base;
    j["aki_mode"] = cm.aki_mode;
    j["aki_fixed"] = cm.aki_fixed;
    j["agg"] = cm.agg;
    j["include_sI"] = cm.include_sI;
    if (cm.pitch_table) {
        ojson t = ojson::object();
        for (const auto& [size, p] : *cm.pitch_table) t[std::to_string(size)] = p;
        j["pitch_table"] = std::move(t);
    } else {
        j["pitch_table"] = nullptr;
    }
    return j;
}

// Includes the beam and the settings, which calculate sets at its end; a Result straight from calc
// does not yet carry them.
ojson to_json(const Result& r) {
    ojson j = ojson::object();
    j["Ec"] = r.Ec;
    j["G"] = r.G;
    j["n"] = r.n;
    j["Io"] = r.Io;
    j["A0"] = r.A0;
    j["Aso"] = r.Aso;
    ojson walls = ojson::array();
    for (const auto& w : r.walls)
        walls.push_back(ojson{{"name", w.name}, {"t", w.t}, {"h", w.h}, {"A", w.A}, {"yc", w.yc}, {"ytop", w.ytop},
                              {"ybot", w.ybot}, {"Iown", w.Iown}, {"Ad2", w.Ad2}});
    j["walls"] = std::move(walls);
    j["Aw"] = r.Aw;
    j["Dw"] = r.Dw;
    j["ygw"] = r.ygw;
    j["I1"] = r.I1;
    j["phw"] = r.phw;
    j["phwQ"] = r.phwQ;
    j["phwN"] = r.phwN;
    j["ba"] = r.ba;
    j["ts"] = r.ts;
    j["Asl"] = r.Asl;
    j["ys"] = r.ys;
    j["ygs"] = r.ygs;
    j["Is"] = r.Is;
    j["phs"] = r.phs;
    j["phsQ"] = r.phsQ;
    j["ba_l"] = r.ba_l;
    j["ba_r"] = r.ba_r;
    j["xgs"] = r.xgs;
    ojson layers = ojson::array();
    for (const auto& L : r.layers)
        layers.push_back(ojson{{"name", L.name}, {"n", L.n}, {"dia", L.dia}, {"dn", L.dn}, {"as_", L.as_},
                               {"y", L.y}, {"dist", L.dist}, {"pitch", L.pitch}, {"ay2", L.ay2}});
    j["layers"] = std::move(layers);
    j["Sa"] = r.Sa;
    j["ygr"] = r.ygr;
    j["sI"] = r.sI;
    j["Ir"] = r.Ir;
    j["phr"] = r.phr;
    j["phrn"] = r.phrn;
    j["opts"] = ojson{{"i_method", r.opts.i_method}, {"aq_method", r.opts.aq_method}, {"an_method", r.opts.an_method}};
    j["I_exact"] = r.I_exact;
    j["yg_exact"] = r.yg_exact;
    j["phI_exact"] = r.phI_exact;
    j["phI"] = r.phI;
    j["phQ"] = r.phQ;
    j["phn"] = r.phn;
    j["I"] = r.I;
    j["As"] = r.As;
    j["An"] = r.An;
    j["beam"] = to_json(r.beam);
    j["common"] = to_json(r.common);
    return j;
}

}  // namespace torvi::stiff
