/*
 * Checks the bond of a beam's main bars at both ends under three criteria, ① to ③, and derives the
 * cut-off lengths to draw. read_input turns the stored case into a checked Input or throws an
 * InputError. calculate then builds the layer records, the values common to a side and end, and
 * the three checks of each layer and end, in that order, since each stage reads the one before.
 * The failed checks are gathered into cuts and rounded into the summary, and check_result refuses
 * overflowed values before anything is returned. to_json gives the same result under the short
 * keys of the stored form.
 */
#include "tools/bond/bond_calc.h"

#include <algorithm>
#include <cmath>

#include "common/conditions/judge.h"
#include "common/materials/rebar.h"
#include "core/entries.h"
#include "core/input_error.h"
#include "core/numbers.h"
#include "core/text.h"

namespace torvi::bond {

namespace {

// Serves both for rounding up and for deciding whether a bar length equals the clear span, in mm.
constexpr double EPS = 1e-9;
const char* const COLUMN[3] = {"左端", "中央", "右端"};

[[noreturn]] void fail(const QString& msg) { throw InputError(msg); }

QString qs(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// The smallest whole number not less than x − 1e-9.
double ceil_eps(double x) { return std::ceil(x - EPS); }

const ojson* find(const ojson& c, const char* key) { return entry::member(c, key); }

double read_num(const ojson& c, const char* key, const QString& label) { return entry::number(find(c, key), label); }

// The counts of the form: bars per layer and end, stirrup sets.
constexpr long long MAX_COUNT = 1000;

// A missing member and one that is not text both read as empty, which the size table then refuses.
std::string read_text(const ojson& c, const char* key) {
    const ojson* v = find(c, key);
    if (!v || !v->is_string()) return {};
    return trim_blanks(QString::fromStdString(v->get<std::string>())).toStdString();
}

// Once this has passed, calculate may dereference rebar_table::nom without testing it. The message
// shows the value as stored, untrimmed, or as JSON when it is not text.
std::string read_size(const ojson& c, const char* key, const QString& label) {
    const std::string s = read_text(c, key);
    if (!rebar::known(s) || !rebar_table::nom(s)) {
        const ojson* v = find(c, key);
        const QString shown = v && v->is_string() ? QString::fromStdString(v->get<std::string>())
                              : v                 ? QString::fromStdString(v->dump())
                                                  : QString();
        fail(QString("%1「%2」は鉄筋径の表にありません").arg(label, shown));
    }
    return s;
}

// The layer of a position: its digit; a top layer when it begins with 上端.
int layer_of(int p) { return p < 3 ? p + 1 : 6 - p; }
// Positions run down the section: 0 to 2 are top layers 1 to 3, then 3 to 5 are bottom layers 3 to
// 1. Position 4, for instance, is layer 6 − 4 = 2 of the bottom. The order must match POS and
// SIDE_POS.
bool top_of(int p) { return p < 3; }
// Positions of a side's layers 1, 2 and 3.
constexpr std::array<std::array<int, 3>, 2> SIDE_POS{{{0, 1, 2}, {5, 4, 3}}};
int side_of(int p) { return top_of(p) ? 0 : 1; }

}  // namespace

double round_sig(double x, int n) {
    if (x == 0.0 || !finite(x)) return x == 0.0 ? 0.0 : x;
    const int digits = n - 1 - int(std::floor(std::log10(std::fabs(x))));
    return round_half_even(x, digits);
}

// The tolerance keeps binary noise from adding a whole unit: 1.1 × 390 may come out a hair above
// 429 and must still give 429, while 1.1 × 345 = 379.5 gives 380.
int strength_x11(double sd) { return int(ceil_eps(1.1 * sd)); }

int main_strength_t(double sd) {
    struct Pair {
        double sd;
        int t;
    };
    static constexpr Pair upper[] = {{295, 380}, {345, 430}, {390, 485}, {490, 565}, {590, 680}};
    for (const auto& p : upper)
        if (sd == p.sd) return p.t;
    return strength_x11(sd);
}

// Blank strings stand for "no bars" in the count lists and are read as 0. The numbers here are
// also those of the sample case, so changing them changes the sample.
ojson new_case(const std::string& title) {
    ojson c = ojson::object();
    c["title"] = title;
    c["b"] = 800.0;
    c["D"] = 1800.0;
    c["Fc"] = 24.0;
    c["main"] = "D29";
    c["grade"] = "SD390";
    c["st_n"] = 3;
    c["st"] = "D13";
    c["st_s"] = 200.0;
    c["L0"] = 9900.0;
    c["Dci"] = 1050.0;
    c["Dcj"] = 900.0;
    c["dt_top"] = 165.0;
    c["dt_bot"] = 115.0;
    c["cover"] = 50.0;
    c["round_unit"] = 50;
    ojson bars = ojson::object();
    bars["上端1"] = {6, 6, 6};
    bars["上端2"] = {6, 0, 6};
    bars["上端3"] = {"", "", ""};
    bars["下端3"] = {"", "", ""};
    bars["下端2"] = {"", 4, ""};
    bars["下端1"] = {5, 5, 5};
    c["bars"] = bars;
    return c;
}

ojson sample_case() { return new_case("FG13（例題）"); }

ojson form_new_case(const std::string& title) {
    ojson c = new_case(title);
    // The loop variable refers into c, so the assignment rewrites the case itself. First layers
    // get 4 bars throughout and the other layers become blank.
    for (auto& [pos, counts] : c["bars"].items())
        counts = (pos == "上端1" || pos == "下端1") ? ojson{4, 4, 4} : ojson{"", "", ""};
    return c;
}

// Starts from the defaults and lays each stored member over them, so an older record gains the
// members it lacks and keeps those unknown here. The overlay replaces bars as a whole, not layer
// by layer, which is why missing layers are filled in afterwards. Anything but an object yields a
// default case with an empty title.
ojson upgrade_case(const ojson& stored) {
    std::string title;
    if (stored.is_object())
        if (const ojson* t = find(stored, "title"); t && t->is_string()) title = t->get<std::string>();
    ojson c = form_new_case(title);
    if (!stored.is_object()) return c;
    for (auto it = stored.begin(); it != stored.end(); ++it) c[it.key()] = it.value();
    // A stored record of counts lacking a layer reads that layer as empty; it gets an empty list,
    // so that a count typed into the form for it lands in a list the engine reads.
    if (auto bars = c.find("bars"); bars != c.end() && bars->is_object())
        for (std::string_view p : POS)
            if (!bars->contains(p)) (*bars)[std::string(p)] = ojson{"", "", ""};
    return c;
}

long long _n(const ojson& v) { return entry::whole_or(&v, 0, -MAX_COUNT, MAX_COUNT, "本数"); }

// Length available to the bars at one end, chosen by comparing the counts here, at the centre and
// at the other end. With ln = 8925 and db = 29, counts 6-6-6 run the full 8925. Counts 6-0-6 stop
// at 8925/4 + 15 × 29 = 2666.25. Seen from the left, 4-4-2 reaches 3 × 8925/4 + 20 × 29 = 7273.75.
// The last two are capped at the clear span.
double _L(double ln, long long here, long long centre, long long other, double db) {
    if (here <= centre && centre <= other) return ln;
    if (centre == 0 || here > centre) return std::min(ln, ln / 4 + 15 * db);
    return std::min(ln, 3 * ln / 4 + 20 * db);
}

// Throws at the first fault found, so the order of the checks decides which message the user sees.
// Past this point calculate relies on positive b, D, Fc, s, stirrup count and clear span, all of
// which it divides by directly or through derived values.
Input read_input(const ojson& c) {
    if (!c.is_object()) fail("検討データの形式が正しくありません");
    Input in;
    using entry::sane::SECTION_MM;
    in.b_mm = read_num(c, "b", "梁幅 b");
    in.D_mm = read_num(c, "D", "梁成 D");
    in.Fc_N_mm2 = read_num(c, "Fc", "Fc");
    in.st_s_mm = read_num(c, "st_s", "あばら筋 ピッチ s");
    // The count is checked as read: a fraction is cut, a zero or negative count is the message
    // below, and a count beyond any beam is refused before it becomes an integer.
    in.st_n = entry::whole(read_num(c, "st_n", "あばら筋 組数 n"), -MAX_COUNT, MAX_COUNT, "あばら筋 組数 n");
    {
        const ojson* g = find(c, "grade");
        const QString shown = g && g->is_string() ? QString::fromStdString(g->get<std::string>()) : QString();
        const QString t = trim_blanks(shown);
        std::optional<double> sd;
        // The number after SD is the yield strength itself, so SD390 gives 390 and no list of
        // grades is consulted.
        if (t.startsWith("SD")) sd = parse_number(t.mid(2));
        if (!sd || *sd <= 0) fail(QString("主筋の材質「%1」は SD に続く正の数値（規格降伏点）で入力してください").arg(shown));
        // The strength of a grade no steel reaches would overflow its ×1.1 and pass every check.
        if (*sd > entry::sane::STEEL_F)
            fail(QString("主筋の材質「%1」の規格降伏点は %2 N/mm2 以下としてください").arg(shown).arg(entry::sane::STEEL_F));
        in.grade = t.toStdString();
        in.sd_N_mm2 = *sd;
    }
    if (in.b_mm <= 0 || in.D_mm <= 0 || in.Fc_N_mm2 <= 0 || in.st_s_mm <= 0 || in.st_n <= 0)
        fail("断面・Fc・あばら筋を正の値で入力してください");
    entry::at_most(in.b_mm, SECTION_MM, "梁幅 b");
    entry::at_most(in.D_mm, SECTION_MM, "梁成 D");
    entry::at_most(in.Fc_N_mm2, entry::sane::CONCRETE_FC, "Fc");
    entry::at_most(in.st_s_mm, SECTION_MM, "あばら筋 ピッチ s");
    in.L0_mm = entry::within(read_num(c, "L0", "梁長さ L0"), 0.0, entry::sane::LENGTH_MM, "梁長さ L0");
    in.Dci_mm = entry::within(read_num(c, "Dci", "I端の柱せい Dci"), 0.0, SECTION_MM, "I端の柱せい Dci");
    in.Dcj_mm = entry::within(read_num(c, "Dcj", "J端の柱せい Dcj"), 0.0, SECTION_MM, "J端の柱せい Dcj");
    // The clear span is the node distance less half of each column depth. It uses the same
    // expression as calculate, so ln is above 0 there.
    if (in.L0_mm - in.Dci_mm / 2 - in.Dcj_mm / 2 <= 0) fail("内法スパンが 0 以下です");
    in.main = read_size(c, "main", "主筋");
    in.st = read_size(c, "st", "あばら筋");
    in.dt_top_mm = entry::at_most(read_num(c, "dt_top", "dt 上端1"), SECTION_MM, "dt 上端1");
    in.dt_bot_mm = entry::at_most(read_num(c, "dt_bot", "dt 下端1"), SECTION_MM, "dt 下端1");
    if (const ojson* bars = find(c, "bars")) {
        if (!bars->is_object()) fail("主筋の本数 bars の形式が正しくありません");
        for (size_t p = 0; p < POS.size(); ++p) {
            const ojson* lay = find(*bars, std::string(POS[p]).c_str());
            // A layer that is absent is skipped rather than refused. A list shorter than three
            // leaves its remaining columns untouched, and entries past the third are ignored.
            if (!lay) continue;
            if (!lay->is_array()) fail(QString("主筋の本数 %1 の形式が正しくありません").arg(qs(POS[p])));
            for (size_t k = 0; k < 3 && k < lay->size(); ++k) {
                const QString name = QString("本数 %1 %2").arg(qs(POS[p]), COLUMN[k]);
                const long long n = entry::whole_or(&(*lay)[k], 0, -MAX_COUNT, MAX_COUNT, name);
                if (n < 0) fail(name + " は 0 以上で入力してください");
                in.N[p][k] = n;
            }
        }
    }
    if (const ojson* v = find(c, "cover")) in.cover_mm = entry::within(entry::number(v, "かぶり"), 0.0, SECTION_MM, "かぶり");
    if (const ojson* v = find(c, "round_unit"); v && entry::read(v).kind != entry::Reading::Kind::empty) {
        const entry::Name name("カットオフ長さの切上げ単位");
        const long long u = entry::whole(entry::number(v, name), -MAX_COUNT * 1000, MAX_COUNT * 1000, name);
        if (u < 0) fail("カットオフ長さの切上げ単位は 0 以上で入力してください（空欄・0 は 50 mm）");
        // A zero unit would be a division by zero when the cut-off is rounded, so it becomes 50.
        in.round_unit_mm = u == 0 ? 50 : u;
    }
    // Bars above the face or below the opposite face would give negative depths that pass ① and
    // ③ too easily, and a negative first-layer depth can bring τbu to zero.
    const double P = rebar::rebar_p(in.main);
    for (int side = 0; side < 2; ++side) {
        const double base = side == 0 ? in.dt_top_mm : in.dt_bot_mm;
        std::array<bool, 3> has{};
        for (int L = 0; L < 3; ++L) {
            const auto& n = in.N[size_t(SIDE_POS[size_t(side)][size_t(L)])];
            has[size_t(L)] = n[0] > 0 || n[1] > 0 || n[2] > 0;
        }
        // The deeper layers are measured from the first, so its distance is required even when
        // only layer 2 or 3 holds bars.
        if ((has[0] || has[1] || has[2]) && base <= 0)
            fail(QString("dt %1（主筋重心）を正の値で入力してください").arg(side_name(side) + QString("1")));
        for (int L = 0; L < 3; ++L) {
            const double dt = base + P * L;
            if (has[size_t(L)] && dt >= in.D_mm)
                fail(QString("%1 の主筋重心 dt = %2 mm が梁成 D = %3 mm 以上です")
                         .arg(qs(POS[size_t(SIDE_POS[size_t(side)][size_t(L)])]), qfmt_g(dt), qfmt_g(in.D_mm)));
        }
    }
    return in;
}

namespace {

// Expresses a verdict as what the bar needs. A failing bar that already runs the whole clear span
// cannot be made longer within it, so it is marked as through. Other failures carry the length
// asked for.
Need need_of(bool ok, double L, double ln, double length) {
    if (ok) return Need::pass();
    if (std::fabs(L - ln) < EPS) return Need::through();
    return Need::length(length);
}

using Named = std::pair<const char*, double>;

// Inputs of huge magnitude can overflow on the way; such a result is refused, never judged. The
// place is spelled out only for the message, so the check costs little when all is well.
template <class Where>
void check_all(std::initializer_list<Named> values, Where where) {
    // The callable that builds the place name runs only once a non-finite value has turned up.
    for (const auto& [name, x] : values)
        if (!finite(x)) entry::require_finite({x}, (where() + name).toStdString());
}

double or_zero(const std::optional<double>& x) { return x.value_or(0.0); }

// Goes through the shared values first and the single checks afterwards, so the message tends to
// name the source of an overflow rather than what followed from it.
void check_result(const Result& R) {
    check_all({{"ln", R.ln_mm}, {"pw", R.pw}, {"Cs", R.Cs_mm}, {"fb", R.fb_N_mm2[0]}, {"fb", R.fb_N_mm2[1]}},
              [] { return QString(); });
    for (int s = 0; s < 2; ++s) {
        const S1Side& v = R.s1[size_t(s)];
        check_all({{"fa", v.fa_N_mm2}, {"d1", v.d1_mm}, {"ldb", v.ldb_mm}, {"Le1", v.Le1_mm}, {"τ/fa", v.tau_fa}},
                  [s] { return QString("① %1 ").arg(side_name(s)); });
        for (int e = 0; e < 2; ++e) {
            const EndValues& ev = R.common[size_t(s)][size_t(e)];
            check_all({{"dt", or_zero(ev.dt_mm)}, {"l'", or_zero(ev.lp_mm)}, {"de", ev.de_mm}, {"ΣA", ev.SA_mm2},
                       {"Acut", ev.Acut_mm2}},
                      [s, e] { return QString("%1%2 ").arg(side_name(s), end_name(e)); });
        }
    }
    for (size_t p = 0; p < 6; ++p)
        for (int e = 0; e < 2; ++e) {
            auto where = [p, e](const char* k) {
                return [p, e, k] { return QString("%1 %2 %3 ").arg(k, qs(POS[p]), end_name(e)); };
            };
            // An end without bars holds no record and is passed over.
            if (const auto& a = R.r1[p].ends[size_t(e)])
                check_all({{"ld", a->ld_mm}, {"Le1", a->Le1_mm}, {"Le2", a->Le2_mm}, {"検定比", a->r1}, {"検定比", a->r2}},
                          where("①"));
            if (const auto& a = R.r2[p].ends[size_t(e)])
                check_all({{"Cb", a->Cb_mm}, {"W", a->W}, {"K", a->K}, {"L", a->L_mm}, {"ldb", a->ldb_mm},
                           {"Le1", a->Le1_mm}, {"Le2", a->Le2_mm}, {"検定比", a->r1}, {"検定比", a->r2}},
                          where("②"));
            // A missing τf or bci is a regular outcome and counts as 0 here. The needed length is
            // tested only when the verdict carries one.
            if (const auto& a = R.r3[p].ends[size_t(e)])
                check_all({{"L", a->L_mm}, {"bsi", a->bsi}, {"kst", a->kst}, {"τbu", a->tbu_N_mm2},
                           {"τf", or_zero(a->tf_N_mm2)}, {"bci", or_zero(a->bci)},
                           {"必要Ld", a->need.kind == Need::Kind::Length ? a->need.length_mm : 0.0}},
                          where("③"));
        }
}

}  // namespace

// Expects an Input that has passed read_input, as the divisions below do not test their divisors.
Result calculate(const Input& in) {
    Result R;
    R.in = in;
    const double b = in.b_mm, D = in.D_mm, Fc = in.Fc_N_mm2, s = in.st_s_mm;
    const double n = double(in.st_n);
    const double sd = in.sd_N_mm2;
    R.sd_N_mm2 = sd;
    const double ln = in.L0_mm - in.Dci_mm / 2 - in.Dcj_mm / 2;
    R.ln_mm = ln;
    const double db = double(*rebar_table::nom(in.main));
    R.db_mm = db;
    R.Db_mm = rebar::rebar_d(in.main);
    R.ab_mm2 = rebar::rebar_a(in.main);
    // Rounded to four significant digits before it enters pw, W and the kst terms, so all of them
    // work from the same stirrup area.
    R.aw_mm2 = round_sig(rebar::rebar_a(in.st), 4);
    R.dw_mm = rebar::rebar_d(in.st);
    R.P_mm = rebar::rebar_p(in.main);
    R.pw = n * R.aw_mm2 / (b * s);
    const double ab = R.ab_mm2, aw = R.aw_mm2, dw = R.dw_mm, Db = R.Db_mm;

    // Layer records.
    for (size_t p = 0; p < 6; ++p) {
        LayerRow& row = R.rows[p];
        row.pos = POS[p];
        row.top = top_of(int(p));
        row.layer = layer_of(int(p));
        row.N = in.N[p];
        const double base = row.top ? in.dt_top_mm : in.dt_bot_mm;
        const bool has = row.N[0] > 0 || row.N[1] > 0 || row.N[2] > 0;
        // Layer 1 keeps its distance even without bars, because ① and the needed length of ③
        // measure their depth from it. Layers 2 and 3 have one only where bars are present at some
        // column.
        if (row.layer == 1) row.dt_mm = base;
        else if (has) row.dt_mm = base + R.P_mm * (row.layer - 1);
    }
    auto dt0 = [&](size_t p) { return R.rows[p].dt_mm.value_or(0.0); };

    // End values by side and end.
    for (int side = 0; side < 2; ++side)
        for (int e = 0; e < 2; ++e) {
            const size_t col = e == 0 ? 0 : 2;
            const auto& sp = SIDE_POS[size_t(side)];
            // T counts the bars of this side at this end, and moment weights each layer's distance
            // by its count. With 6 bars at 165 mm and 6 at 225 mm the centroid lies at 2340 / 12 =
            // 195 mm. An empty layer adds nothing to either sum.
            double T = 0, moment = 0;
            for (int L = 0; L < 3; ++L) {
                const size_t p = size_t(sp[size_t(L)]);
                const double Ni = double(in.N[p][col]);
                T += Ni;
                moment += Ni * std::max(0.0, dt0(p));
            }
            EndValues& ev = R.common[size_t(side)][size_t(e)];
            if (T > 0) ev.dt_mm = moment / T;
            ev.de_mm = D - ev.dt_mm.value_or(0.0);
            ev.SA_mm2 = T * ab;
            const size_t p2 = size_t(sp[1]), p3 = size_t(sp[2]);
            // Bars of layers 2 and 3 that are present at the end but not at the centre. The
            // differences are summed before being cut off at zero, so a surplus at the centre in
            // one layer offsets the other. Layer 1 is left out.
            const double cut = double(in.N[p2][col] - in.N[p2][1]) + double(in.N[p3][col] - in.N[p3][1]);
            ev.Acut_mm2 = std::max(0.0, cut) * ab;
            // The share of steel cut off, times half the clear span. With 12 bars at the end, 6 of
            // them cut, and ln = 8925 this is 6/12 × 8925/2 = 2231.25 mm. Without bars it stays
            // unset, which also avoids dividing by zero.
            if (ev.SA_mm2 > 0) ev.lp_mm = ev.Acut_mm2 / ev.SA_mm2 * ln / 2;
        }

    // ① damage control.
    for (int side = 0; side < 2; ++side) {
        S1Side& v = R.s1[size_t(side)];
        // Top bars get the lower allowable stress. For Fc = 24 the top takes 1.5 × min(1.6, 1.54)
        // = 2.31 and the bottom 1.5 × min(2.4, 2.31) = 3.465 N/mm2.
        v.fa_N_mm2 = side == 0 ? 1.5 * std::min(Fc / 15, 0.9 + 2 * Fc / 75) : 1.5 * std::min(Fc / 10, 1.35 + Fc / 25);
        v.d1_mm = D - dt0(size_t(SIDE_POS[size_t(side)][0]));
        // Never below 300 mm. For SD390, db = 29 and fa = 2.31 it is 390 × 29 / (3.2 × 2.31),
        // about 1530 mm.
        v.ldb_mm = std::max(300.0, sd * db / (3.2 * v.fa_N_mm2));
        v.Le1_mm = v.ldb_mm + v.d1_mm;
        // The stirrup ratio counts only up to 0.006. This value is reported and does not enter
        // all_ok.
        v.tau_fa = (0.49 + Fc / 100 + 97.5 * (std::min(0.006, R.pw) - 0.002)) * 1.5 * 2 / v.fa_N_mm2;
    }

    // ② constants.
    R.sy2_N_mm2 = strength_x11(sd);
    R.Cs_mm = in.cover_mm + dw / 2;
    // Top first, then bottom: Fc = 24 gives 1.2 and 1.5 N/mm2.
    R.fb_N_mm2 = {(Fc / 40 + 0.9) * 0.8, Fc / 40 + 0.9};
    // ③ constants.
    R.sy3_N_mm2 = main_strength_t(sd);
    const double Cs = R.Cs_mm, sy2 = R.sy2_N_mm2, sy3 = R.sy3_N_mm2;
    const double web = n * aw / (b * s);

    // Judges each layer at each end under all three criteria. The results go into r1, r2 and r3
    // under the same position index, so a row means the same layer in each of them.
    for (size_t p = 0; p < 6; ++p) {
        const LayerRow& row = R.rows[p];
        const int side = side_of(int(p));
        const int layer = row.layer;
        const double dt = dt0(p);
        const double dt1 = dt0(size_t(SIDE_POS[size_t(side)][0]));
        auto& c1 = R.r1[p];
        auto& c2 = R.r2[p];
        auto& c3 = R.r3[p];
        c1.pos = c2.pos = c3.pos = row.pos;
        c1.dt_mm = c2.dt_mm = c3.dt_mm = row.dt_mm;
        c1.N = c2.N = c3.N = row.N;
        c2.di_mm = D - dt;
        const long long centre = row.N[1];
        for (int e = 0; e < 2; ++e) {
            const long long N = row.N[e == 0 ? 0 : 2];
            const long long other = row.N[e == 0 ? 2 : 0];
            // No bars means no record: the optional stays empty, and gathering, checking and JSON
            // output depend on that.
            if (N <= 0) continue;
            const double Nd = double(N);
            const EndValues& ev = R.common[size_t(side)][size_t(e)];
            const double Le2 = ev.lp_mm.value_or(0.0) + ev.de_mm;
            // The same available length serves ①, ② and ③. As here and other swap with the end,
            // unequal ends can get different lengths.
            const double L = _L(ln, N, centre, other, db);

            End1 a;
            a.N = N;
            a.ld_mm = L;
            a.Le1_mm = R.s1[size_t(side)].Le1_mm;
            a.Le2_mm = Le2;
            a.r1 = a.Le1_mm / L;
            a.r2 = Le2 / L;
            // ① is judged through judge::ok, whereas ② compares its ratios with 1 and ③ compares
            // stresses, in both cases strictly.
            a.ok = judge::ok(std::max(a.r1, a.r2));
            a.need = need_of(a.ok, L, ln, std::max(a.Le1_mm, Le2));
            c1.ends[size_t(e)] = a;

            End2 m;
            m.N = N;
            // Clear gap between neighbouring bars. For b = 800, Cs = 57, db = 29 and 6 bars it is
            // (800 − 143 − 174) / 5 = 96.6 mm. A single bar has no neighbour and would divide by
            // zero, so it takes the full width. The next line caps the gap at 3Cs and 5db and
            // lifts a negative one to zero.
            const double raw = N > 1 ? (b - 2 * (Cs + db / 2) - Nd * db) / (Nd - 1) : b;
            m.Cb_mm = std::max(0.0, std::min({raw, b, 3 * Cs, 5 * db}));
            // True when no bar of the layer ends between here and the centre. The stress factors
            // of both ② and ③ depend on it.
            const bool within = N <= centre;
            m.alpha = within ? (layer == 1 ? 2.0 : 1.5) : (layer == 1 ? 1.0 : 0.75);
            m.W = 80 * aw * n / (s * Nd);
            m.K = std::min(0.3 * (m.Cb_mm + m.W) / db + 0.4, 2.5);
            m.ds_N_mm2 = m.alpha * sy2;
            m.L_mm = L;
            m.k = layer == 1 ? 1.0 : 0.6;
            // A smaller K, the lower top-side fb or the 0.6 of an inner layer all lengthen the
            // result. With ds = 858, db = 29, K = 2.5, fb = 1.2 and k = 1 it is 24882 / 12 =
            // 2073.5 mm.
            m.ldb_mm = m.ds_N_mm2 * db / (4 * m.K * R.fb_N_mm2[size_t(side)] * m.k);
            // Adds the depth of the bar's own layer, where ① adds that of layer 1 for the whole
            // side.
            m.Le1_mm = m.ldb_mm + *c2.di_mm;
            m.Le2_mm = Le2;
            m.r1 = m.Le1_mm / L;
            m.r2 = Le2 / L;
            m.ok = m.r1 < 1 && m.r2 < 1;
            m.need = need_of(m.ok, L, ln, std::max(m.Le1_mm, Le2));
            c2.ends[size_t(e)] = m;

            End3 t;
            t.N = N;
            t.alpha = within ? (layer == 1 ? 2.0 : 1.5) : 1.0;
            t.ds_N_mm2 = sy3 * t.alpha;
            t.L_mm = L;
            // A bond length that does not reach beyond the effective depth leaves no length to
            // carry the stress: the end fails, with no τf to show.
            const double reach = L - (D - dt);
            // With db = 29, ds = 970, L = 8925 and a depth of 1635 the reach is 7290 mm and τf =
            // 28130 / 29160, about 0.96 N/mm2.
            if (reach > 0) t.tf_N_mm2 = std::max(0.0, db * t.ds_N_mm2 / (4 * reach));
            t.bsi = (b - Nd * db) / (Nd * db);
            // Only the first layer has a bci. Its absence later makes bsi alone govern the inner
            // layers.
            if (layer == 1) {
                const double c = 0.439 * dw - 0.146 * db;
                t.bci = (std::sqrt(2.0) * (std::max(40 + dw, 1.5 * db) + 0.5 * Db + c + dt + c) - db) / db;
            }
            t.k1s = (54 + 45 * n / Nd) * (t.bsi + 1) * web;
            t.k2s = 140 * aw / (db * s);
            t.k3s = 99 * (t.bsi + 1) * web;
            // Inner layers take k3s. In layer 1 the smaller of bci and bsi decides: k1s when bsi
            // governs or the two are equal, k2s when bci does. ksel records the choice for
            // display, and all three candidates are kept.
            if (layer != 1) {
                t.kst = t.k3s;
                t.ksel = "③";
            } else if (*t.bci >= t.bsi) {
                t.kst = t.k1s;
                t.ksel = "①";
            } else {
                t.kst = t.k2s;
                t.ksel = "②";
            }
            t.k1 = side == 0 ? 0.75 + Fc / 400 : 1.0;
            t.k2 = layer == 1 ? 1.0 : 0.6;
            const double bmin = t.bci ? std::min(t.bsi, *t.bci) : t.bsi;
            // The top side is reduced by k1, which is 0.81 for Fc = 24, and inner layers by a
            // further 0.6.
            t.tbu_N_mm2 = ((0.085 * bmin + 0.1) * std::sqrt(Fc) + t.kst) * t.k1 * t.k2;
            // A missing τf fails here, whatever τbu is.
            t.ok = t.tf_N_mm2 && *t.tf_N_mm2 < t.tbu_N_mm2;
            // Solves the stress equation for the length at which τf would equal τbu, then rounds
            // up to a whole millimetre. It adds the depth of layer 1 for every layer, whereas the
            // reach above uses the layer's own.
            t.need = need_of(t.ok, L, ln, ceil_eps(db * t.ds_N_mm2 / (4 * t.tbu_N_mm2) + D - dt1));
            c3.ends[size_t(e)] = t;

            R.all_ok = R.all_ok && a.ok && m.ok && t.ok;
        }
    }

    // Cut-off values per criterion, side and end.
    auto gather = [&](auto& rows, int k) {
        // Keeps the greatest length asked for by the layers of a side and end. A through mark is
        // kept separately, so a cut can carry both a star and a length from another layer.
        for (size_t p = 0; p < 6; ++p) {
            const int side = side_of(int(p));
            for (int e = 0; e < 2; ++e) {
                const auto& end = rows[p].ends[size_t(e)];
                if (!end) continue;
                Cut& c = R.cut[size_t(k)][size_t(side)][size_t(e)];
                if (end->need.kind == Need::Kind::Through) c.star = true;
                else if (end->need.kind == Need::Kind::Length) c.val_mm = std::max(c.val_mm, end->need.length_mm);
            }
        }
    };
    // The indices 0, 1 and 2 must stay in step with the marks ①, ② and ③ in to_json.
    gather(R.r1, 0);
    gather(R.r2, 1);
    gather(R.r3, 2);

    const double unit = double(in.round_unit_mm);
    // Unpacks i into side and end: 0 and 1 are the top side's two ends, 2 and 3 the bottom's.
    for (int i = 0; i < 4; ++i) {
        const int side = i / 2, e = i % 2;
        SummaryEntry& se = R.summary[size_t(i)];
        se.side = side_name(side);
        se.end = end_name(e);
        for (int k = 0; k < 3; ++k) {
            const Cut& c = R.cut[size_t(k)][size_t(side)][size_t(e)];
            se.max_mm = std::max(se.max_mm, c.val_mm);
            se.star = se.star || c.star;
        }
        // With no length required, draw_mm stays unset. Otherwise 10 mm is added before rounding
        // up to the unit: with a unit of 50, 2140 gives 2150 but 2141 gives 2200.
        if (se.max_mm > 0) {
            // Worked out in reals: a span or unit of absurd size would overflow a whole number,
            // or round a needed length down to none, and the drawing would show a bar cut short.
            const double draw = ceil_eps((se.max_mm + 10) / unit) * unit;
            // Written as a negated condition so that NaN is refused too. Below 9e15 a double still
            // holds whole numbers exactly, so the conversion that follows loses nothing.
            if (!(draw >= se.max_mm && draw < 9e15))
                fail(QString("カットオフ長さが求められません（%1%2 最大 %3 mm、切上げ単位 %4 mm）")
                         .arg(se.side, se.end, qfmt_g(se.max_mm), QString::number(in.round_unit_mm)));
            se.draw_mm = (long long)draw;
        }
    }
    check_result(R);
    return R;
}

Result calculate(const ojson& c) { return calculate(read_input(c)); }

namespace {

ojson opt(const std::optional<double>& v) { return v ? ojson(*v) : ojson(); }

// The type of the JSON value tells the cases apart: empty text for a pass, the THROUGH text for a
// through bar, a number in mm for a length.
ojson need_json(const Need& n) {
    switch (n.kind) {
    case Need::Kind::Pass: return "";
    case Need::Kind::Through: return THROUGH;
    case Need::Kind::Length: return n.length_mm;
    }
    return "";
}

ojson counts(const std::array<long long, 3>& N) { return ojson{N[0], N[1], N[2]}; }

// Shared by the three criteria, with end_json writing the fields particular to each. An end
// without bars is written as null rather than dropped, so the index in ends still identifies the
// end.
template <class E, class F>
ojson rows_json(const std::array<CheckRow<E>, 6>& rows, bool with_di, F end_json) {
    ojson out = ojson::array();
    for (const auto& r : rows) {
        ojson j = ojson::object();
        j["pos"] = std::string(r.pos);
        j["dt"] = opt(r.dt_mm);
        j["N"] = counts(r.N);
        if (with_di) j["di"] = opt(r.di_mm);
        ojson ends = ojson::array();
        for (const auto& e : r.ends) ends.push_back(e ? end_json(*e) : ojson());
        j["ends"] = ends;
        out.push_back(j);
    }
    return out;
}

}  // namespace

ojson to_json(const Result& R) {
    ojson j = ojson::object();
    j["ln"] = R.ln_mm;
    j["db"] = R.db_mm;
    j["Db"] = R.Db_mm;
    j["ab"] = R.ab_mm2;
    j["aw"] = R.aw_mm2;
    j["dw"] = R.dw_mm;
    j["P"] = R.P_mm;
    j["pw"] = R.pw;
    j["sd"] = R.sd_N_mm2;
    j["sy2"] = R.sy2_N_mm2;
    j["sy3"] = R.sy3_N_mm2;
    j["Cs"] = R.Cs_mm;
    j["fb"] = {{SIDE_TOP, R.fb_N_mm2[0]}, {SIDE_BOT, R.fb_N_mm2[1]}};
    ojson s1 = ojson::object();
    for (int s = 0; s < 2; ++s) {
        const S1Side& v = R.s1[size_t(s)];
        s1[side_name(s)] = {{"fa", v.fa_N_mm2}, {"d1", v.d1_mm}, {"ldb", v.ldb_mm}, {"Le1", v.Le1_mm}, {"tau_fa", v.tau_fa}};
    }
    j["s1"] = s1;
    ojson common = ojson::object();
    for (int s = 0; s < 2; ++s) {
        ojson side = ojson::object();
        for (int e = 0; e < 2; ++e) {
            const EndValues& ev = R.common[size_t(s)][size_t(e)];
            // Keyed by the column index in the count lists, 0 or 2, unlike the cuts below, which
            // are keyed by end name.
            side[e == 0 ? "0" : "2"] = {{"dt", opt(ev.dt_mm)}, {"de", ev.de_mm}, {"SA", ev.SA_mm2},
                                        {"Acut", ev.Acut_mm2}, {"lp", opt(ev.lp_mm)}};
        }
        common[side_name(s)] = side;
    }
    j["common"] = common;
    ojson rows = ojson::object();
    for (const LayerRow& r : R.rows)
        rows[std::string(r.pos)] = {{"pos", std::string(r.pos)}, {"top", r.top}, {"layer", r.layer},
                                    {"N", counts(r.N)}, {"dt", opt(r.dt_mm)}};
    j["rows"] = rows;
    j["r1"] = rows_json(R.r1, false, [](const End1& a) {
        return ojson{{"N", a.N}, {"ld", a.ld_mm}, {"Le1", a.Le1_mm}, {"Le2", a.Le2_mm}, {"r1", a.r1},
                     {"r2", a.r2}, {"ok", a.ok}, {"need", need_json(a.need)}};
    });
    j["r2"] = rows_json(R.r2, true, [](const End2& m) {
        return ojson{{"N", m.N},       {"Cb", m.Cb_mm},   {"alpha", m.alpha}, {"W", m.W},
                     {"K", m.K},       {"ds", m.ds_N_mm2}, {"L", m.L_mm},      {"k", m.k},
                     {"ldb", m.ldb_mm}, {"Le1", m.Le1_mm}, {"Le2", m.Le2_mm},  {"r1", m.r1},
                     {"r2", m.r2},     {"ok", m.ok},      {"need", need_json(m.need)}};
    });
    j["r3"] = rows_json(R.r3, false, [](const End3& t) {
        return ojson{{"N", t.N},     {"alpha", t.alpha}, {"ds", t.ds_N_mm2}, {"L", t.L_mm},
                     {"tf", opt(t.tf_N_mm2)}, {"bsi", t.bsi}, {"bci", opt(t.bci)}, {"k1s", t.k1s},
                     {"k2s", t.k2s}, {"k3s", t.k3s},    {"kst", t.kst},      {"ksel", t.ksel},
                     {"k1", t.k1},   {"k2", t.k2},      {"tbu", t.tbu_N_mm2}, {"ok", t.ok},
                     {"need", need_json(t.need)}};
    });
    ojson cut = ojson::object();
    const char* const marks[3] = {"①", "②", "③"};
    for (int k = 0; k < 3; ++k) {
        ojson ck = ojson::object();
        for (int s = 0; s < 2; ++s) {
            ojson side = ojson::object();
            for (int e = 0; e < 2; ++e) {
                const Cut& c = R.cut[size_t(k)][size_t(s)][size_t(e)];
                side[end_name(e)] = {{"val", c.val_mm}, {"star", c.star}};
            }
            ck[side_name(s)] = side;
        }
        cut[marks[k]] = ck;
    }
    j["cut"] = cut;
    // A cut-off that was not needed is written as "-", so a reader of draw must accept text as
    // well as a number.
    ojson summary = ojson::array();
    for (const SummaryEntry& se : R.summary)
        summary.push_back({{"side", se.side}, {"end", se.end}, {"max", se.max_mm},
                           {"draw", se.draw_mm ? ojson(*se.draw_mm) : ojson("-")}, {"star", se.star}});
    j["summary"] = summary;
    j["all_ok"] = R.all_ok;
    return j;
}

}  // namespace torvi::bond
