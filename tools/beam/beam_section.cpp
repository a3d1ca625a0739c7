/*
 * Turns the case JSON and one span's analysis result into an allowable-stress check. section_base
 * reads sizes, grades and stresses, section_input adds bars and stirrups, and design_forces picks
 * the moments and shears. section_check then runs position_bending for the three positions before
 * it works out the shear factor, because that factor needs the effective depth found there;
 * to_json turns the result into records. Lengths are in mm, stresses in N/mm2, forces in kN and
 * moments in kN·m, hence the factors 1e3 and 1e6. Unusable input is refused with an InputError,
 * and no state is kept between calls.
 */
#include "tools/beam/beam_section.h"

#include <algorithm>
#include <cmath>

#include "common/conditions/judge.h"
#include "common/materials/rebar.h"
#include "core/entries.h"
#include "core/input_error.h"
#include "core/numbers.h"

namespace torvi::beam {

// The index is the position number p used by the arrays of SectionInput, DesignForces and
// SectionCheck, so the order must stay left, centre, right.
const std::array<const char*, 3> POS_NAMES = {"左端", "中央", "右端"};

// ---- allowable stresses ---------------------------------------------------------------

static double short_stress(const std::string& grade) {
    // The short-term stress equals the number in the grade's name, for main bars and stirrups
    // alike.
    if (grade == "SD295") return 295;
    if (grade == "SD345") return 345;
    if (grade == "SD390") return 390;
    if (grade == "SD490") return 490;
    throw InputError("鉄筋の種別 " + grade + " の短期許容応力度がありません");
}

// Only the known grades have allowable stresses; another would be taken as SD345.
static void known_grade(const std::string& grade) {
    for (const auto g : rebar_table::GRADES)
        if (grade == g) return;
    throw InputError("鉄筋の種別 " + grade + " を確認してください");
}

// The bar size matters for the long-term stress alone, which rebar_table gives; the short-term
// stress depends on the grade only.
double ft_main(const std::string& grade, const std::string& bar, bool short_term) {
    known_grade(grade);
    if (short_term) return short_stress(grade);
    return rebar_table::allowable_ft(grade, bar, false);
}

// The long-term value is 195 for every accepted grade, so a higher stirrup grade gains strength in
// the short-term check only.
double wft_st(const std::string& grade, bool short_term) {
    known_grade(grade);
    return short_term ? short_stress(grade) : 195;
}

// ---- bars of a span -------------------------------------------------------------------

static std::string size_of(const ojson& c, int s, const char* key, const char* fallback) {
    const ojson& spans = spans_of(c);
    // at() throws for an index outside the spans, and a negative s turns into a huge one.
    // section_base therefore checks s before it asks for a bar size.
    const std::string own = text_or(spans.at(static_cast<size_t>(s)), key, DEFAULT);
    if (own != DEFAULT && !own.empty()) return own;
    return text_or(c, key, fallback);
}

std::string main_bar(const ojson& c, int s) { return size_of(c, s, "main_dia", "D25"); }
std::string st_bar(const ojson& c, int s) { return size_of(c, s, "st_dia", "D13"); }

// The result points into the case, so it is valid only while the case lives unchanged; null means
// that there is no table.
static const ojson* table_of(const ojson* c) {
    if (!c || !c->is_object()) return nullptr;
    auto it = c->find("rebar_table");
    return it == c->end() ? nullptr : &*it;
}

// The table's grade for this bar size comes first, then the case's grade for the kind, then SD345
// for main bars or SD295 for stirrups. A grade entered in the table therefore overrides the case's
// general one.
std::string grade_of(const ojson& c, const std::string& bar, const std::string& kind) {
    if (const ojson* t = table_of(&c)) {
        const auto e = rebar_table::lookup(*t, bar);
        if (e.grade && !e.grade->empty()) return *e.grade;
    }
    const std::string own = text_or(c, kind == "main" ? "main_grade" : "st_grade", "");
    if (!own.empty()) return own;
    return kind == "main" ? "SD345" : "SD295";
}

// The order follows BAR_SIZES, and a size listed both as main bar and as stirrup is added once.
std::vector<std::string> rc_dias() {
    std::vector<std::string> out;
    for (const auto& b : BAR_SIZES) {
        const std::string name = b.name;
        const bool used = std::find(MAIN_BARS.begin(), MAIN_BARS.end(), name) != MAIN_BARS.end() ||
                          std::find(ST_BARS.begin(), ST_BARS.end(), name) != ST_BARS.end();
        if (used) out.push_back(name);
    }
    return out;
}

ojson default_rebar_table() {
    // The lambda calls layer_pitch without a case, which gives the built-in pitches. A bare
    // function pointer could not supply the defaulted second argument.
    return rebar_table::to_json(
        rebar_table::normalize(ojson(nullptr), rc_dias(), [](const std::string& d) { return layer_pitch(d); }));
}

double layer_pitch(const std::string& bar, const ojson* c) {
    if (const ojson* t = table_of(c)) {
        const auto e = rebar_table::lookup(*t, bar);
        // A negative pitch is refused, while an absent, zero or non-finite one falls back to the
        // built-in pitch of the size.
        if (e.pitch && *e.pitch < 0) throw InputError("鉄筋径 " + bar + " の段間隔は正の値を入力してください");
        if (e.pitch && *e.pitch != 0 && finite(*e.pitch)) return *e.pitch;
    }
    if (!rebar::known(bar)) throw InputError("鉄筋径 " + bar + " を確認してください");
    return rebar::rebar_p(bar);
}

double dt1_of(const ojson& c, bool top) {
    const char* name = top ? "上端の dt" : "下端の dt";
    // A bar centre on or outside the face would give a depth beyond the beam's own.
    return entry::positive(required_number(c, top ? "dt_top" : "dt_bot", name), name);
}

double layer_dt(const ojson& c, int s, bool top, int k) {
    // Layer 1 lies at dt1 itself: with dt1 = 65 and a pitch of 60, layer 2 is at 125.
    return dt1_of(c, top) + (k - 1) * layer_pitch(main_bar(c, s), &c);
}

// Distance from the face to the centroid of the bars, weighted by count. Four bars in layer 1 and
// two in layer 2, with dt1 = 70 and a pitch of 60, give (4 × 70 + 2 × 130) / 6 = 90. Without bars
// dt1 is returned, which avoids a division by zero and still gives a usable depth.
static double dt_counts(double dt1, double pitch, const Counts& n) {
    const int N = n[0] + n[1] + n[2];
    if (N <= 0) return dt1;
    double s = 0;
    for (int k = 0; k < 3; ++k) s += n[k] * (dt1 + k * pitch);
    return s / N;
}

static Counts counts_of(const ojson& v, const std::string& where) {
    const auto l = lay3(v);
    Counts n{l[0], l[1], l[2]};
    // The negative test runs over all layers first, so a negative count is reported even when an
    // earlier layer holds too many bars.
    for (int x : n)
        if (x < 0) throw InputError(where + "：鉄筋本数に負の値が入力されています");
    for (int x : n)
        if (x > MAX_BARS_PER_LAYER)
            throw InputError(where + "：主筋の本数は1段あたり" + std::to_string(MAX_BARS_PER_LAYER) + "本以下で入力してください");
    return n;
}

double dt_of(const ojson& c, int s, const ojson& counts, bool top) {
    return dt_counts(dt1_of(c, top), layer_pitch(main_bar(c, s), &c), counts_of(counts, span_name(c, s)));
}

std::string bar_label(const std::vector<int>& counts, const std::string& bar) {
    // lay3 brings the list, such as the two counts of the other overload, to the three layers
    // tested below. An empty middle layer stays in the label: {4, 0, 2} gives "4/0/2".
    std::vector<int> n = lay3(ojson(counts));
    if (n[0] == 0 && n[1] == 0 && n[2] == 0) return "—";
    while (n.size() > 1 && n.back() == 0) n.pop_back();
    std::string s;
    for (size_t k = 0; k < n.size(); ++k) s += (k ? "/" : "") + std::to_string(n[k]);
    return s + "-" + bar;
}

std::string bar_label(int n1, int n2, const std::string& bar) { return bar_label(std::vector<int>{n1, n2}, bar); }

static double area_of(const std::string& bar) {
    auto a = bar_area(bar);
    if (!a) throw InputError("鉄筋径 " + bar + " を確認してください");
    return *a;
}

// Cracking moment of the transformed section with the tension bars only.
static double cracking_moment(double B, double D, double Fc, bool light, double a, double dt1, double pitch,
                              const Counts& n, bool tension_top) {
    // Area and first moment of the plain concrete rectangle, with y measured down from the top
    // face; the bars are added to both.
    double sa = B * D, say = B * D * D / 2.0;
    std::array<std::pair<double, double>, 3> bars{};  // (area, y)
    for (int k = 0; k < 3; ++k) {
        if (n[k] <= 0) continue;
        const double dt = dt1 + k * pitch;
        const double y = tension_top ? dt : D - dt;
        // One n is taken off because the concrete in the bars' place is already counted in B × D,
        // so a bar adds 14 times its area.
        bars[k] = {(N_YOUNG - 1) * a * n[k], y};
        sa += bars[k].first;
        say += bars[k].first * y;
    }
    const double yg = say / sa;
    // Parallel-axis sums about the centroid of the transformed section. Layers without bars keep
    // the pair (0, 0) and add nothing.
    double I = B * D * D * D / 12.0 + B * D * (D / 2.0 - yg) * (D / 2.0 - yg);
    for (const auto& [ar, y] : bars) I += ar * (y - yg) * (y - yg);
    // Distance from the centroid to the edge that cracks first, the top edge when the top is in
    // tension.
    const double arm = tension_top ? yg : D - yg;
    if (!(arm > 0)) throw InputError("断面の寸法を確認してください");
    const double Z = I / arm;
    double sigma = 0.56 * std::sqrt(std::max(Fc, 0.0));
    if (light) sigma *= 0.8;
    // Converted to kN·m and rounded up to the next 10: 123.4 becomes 130. The small deduction
    // keeps a value that is 120 apart from rounding noise from jumping to 130.
    return 10.0 * std::ceil(sigma * Z / 1e6 / 10.0 - 1e-9);
}

double mcr_of(const ojson& c, int s, const ojson& top, const ojson& bot, bool tension_top) {
    // Passing false takes the span's own bar size. Only the counts of the tension face are read
    // and checked, since the compression bars do not enter the cracking moment.
    const SectionInput in = section_base(c, s, false);
    const std::string where = span_name(c, s);
    const Counts n = counts_of(tension_top ? top : bot, where);
    return cracking_moment(in.B, in.D, in.Fc, in.light, in.a1, tension_top ? in.dt1_top : in.dt1_bot, in.pitch, n,
                           tension_top);
}

// Elastic section with the concrete's tension ignored. The neutral axis depth xn solves b·xn²/2 +
// n·ac·(xn − dc) = n·at·(d − xn), whose positive root is taken below. The moment is then limited
// by whichever reaches its allowable stress first, the tension bars or the concrete edge.
AllowMoment allow_moment(double at, double ac, double d, double dc, double b, double ft, double fc, double n) {
    if (at <= 0 || d <= 0 || b <= 0) return {0.0, 0.0, "—"};
    const double p = n * (ac + at);
    const double q = n * (ac * dc + at * d);
    const double xn = (-p + std::sqrt(p * p + 2.0 * b * q)) / b;
    const auto moment = [&](double sc) {
        double m = 0.5 * sc * b * xn * (d - xn / 3.0);
        // The moment is taken about the tension bars, so the compression bars have the lever arm d
        // − dc. They count only when the neutral axis lies deeper than they do; otherwise they are
        // not in compression.
        if (ac > 0 && xn > dc) m += ac * n * sc * (xn - dc) / xn * (d - dc);
        return m / 1e6;
    };
    // A neutral axis at or below the tension bars (compression bars deeper than d) leaves them
    // out of tension: the section has no allowable moment.
    if (!(d - xn > 0)) return {0.0, xn, "—"};
    // Edge stress at which the tension bars reach ft.
    const double st = ft * xn / (n * (d - xn));
    // With b = 300, d = 600, at = 1500, ac = 0 and n = 15, xn is about 234. For ft = 215 the bars
    // would need an edge stress of about 9.2, so with fc = 8 the concrete governs and Ma is about
    // 147 kN·m.
    if (st <= fc) return {moment(st), xn, "引張鉄筋"};
    return {moment(fc), xn, "コンクリート"};
}

// ---- the check of one span ------------------------------------------------------------

SectionInput section_base(const ojson& c, int s, bool case_sizes) {
    // The order below matters: the bar sizes select the grades, and the grades select the
    // stresses.
    const ojson& spans = spans_of(c);
    if (s < 0 || s >= static_cast<int>(spans.size())) throw InputError("スパンがありません");
    const ojson& sp = spans[s];
    SectionInput in;
    in.name = span_name(c, s);
    in.B = number_or(sp, "B", 0.0, "梁幅 B");
    in.D = number_or(sp, "D", 0.0, "梁成 D");
    // A missing B or D reads as 0 and is refused here, before anything divides by it. The message
    // counts spans from 1.
    if (!(in.B > 0) || !(in.D > 0)) throw InputError(std::to_string(s + 1) + "番目の梁の L・B・D を確認してください");
    in.Fc = required_number(c, "Fc", "コンクリートの Fc");
    if (!(in.Fc > 0) || in.Fc > entry::sane::CONCRETE_FC) throw InputError("コンクリートの Fc を確認してください");
    in.light = flag_or(c, "light", false);
    in.short_term = text_or(c, "load_type", "長期") == "短期";
    in.crack = flag_or(c, "crack", true);
    in.no_shear_crack = flag_or(c, "no_shear_crack", true);
    in.use_alpha = flag_or(c, "use_alpha", true);
    in.bar = case_sizes ? text_or(c, "main_dia", "D25") : main_bar(c, s);
    in.stb = case_sizes ? text_or(c, "st_dia", "D13") : st_bar(c, s);
    in.grade = grade_of(c, in.bar, "main");
    in.st_grade = grade_of(c, in.stb, "st");
    // The stress functions know the grade but not the span, so the span's name is put in front of
    // their message.
    try {
        in.ft = ft_main(in.grade, in.bar, in.short_term);
        in.wft = wft_st(in.st_grade, in.short_term);
    } catch (const InputError& e) {
        throw InputError(in.name + "：" + e.what());
    }
    // The smaller of the two formulas applies: Fc = 24 gives min(0.80, 0.73) = 0.73, and 1.095 in
    // the short term. Lightweight concrete takes a further 0.9.
    in.fs = std::min(in.Fc / 30.0, 0.49 + in.Fc / 100.0) * (in.light ? 0.9 : 1.0) * (in.short_term ? 1.5 : 1.0);
    // Fc = 24 gives 8 in the long term and 16 in the short term.
    in.fc = in.Fc / 3.0 * (in.short_term ? 2.0 : 1.0);
    in.a1 = area_of(in.bar);
    in.ast = area_of(in.stb);
    in.dt1_top = dt1_of(c, true);
    in.dt1_bot = dt1_of(c, false);
    try {
        in.pitch = layer_pitch(in.bar, &c);
    } catch (const InputError& e) {
        throw InputError(in.name + "：" + e.what());
    }
    return in;
}

SectionInput section_input(const ojson& c, int s) {
    SectionInput in = section_base(c, s, false);
    const ojson& sp = spans_of(c)[s];
    const auto face = [&](const char* key, std::array<Counts, 3>& out) {
        auto it = sp.find(key);
        for (size_t p = 0; p < 3; ++p) {
            const bool has = it != sp.end() && it->is_array() && p < it->size();
            // A missing face or position goes through counts_of as null, so it meets the same
            // reading and checks as entered counts.
            out[p] = counts_of(has ? (*it)[p] : ojson(), in.name);
        }
    };
    face("top", in.top);
    face("bot", in.bot);
    auto st = sp.find("st");
    for (size_t p = 0; p < 3; ++p) {
        const bool has = st != sp.end() && st->is_array() && p < st->size() && (*st)[p].is_array();
        const ojson row = has ? (*st)[p] : ojson::array();
        // A stirrup entry is [legs, spacing]. The leg count is wrapped as a one-layer list so that
        // lay3 reads it like a bar count.
        const std::vector<int> legs = lay3(row.empty() ? ojson::array() : ojson::array({row[0]}));
        // number_or reads by key, so the spacing is put into a small object to get the same
        // parsing and messages as other numbers. Zero is refused below because pw divides by the
        // spacing.
        const double spacing = number_or(ojson{{"s", row.size() > 1 ? row[1] : ojson(nullptr)}}, "s", 0.0,
                                         "スタラップの間隔");
        if (legs[0] < 0) throw InputError(in.name + "：スタラップの本数に負の値が入力されています");
        if (!(spacing > 0)) throw InputError(in.name + "：スタラップの間隔は正の値を入力してください");
        in.st[p] = {legs[0], spacing};
    }
    return in;
}

DesignForces design_forces(const SpanResult& r) {
    DesignForces f;
    // A cantilever has a design moment and shear at its fixed end only. The free end gets a moment
    // of 0, which is still checked, and the centre has no value, which leaves its bending out of
    // the checks.
    if (r.cant == FixedSide('R')) {
        f.M = {0.0, std::nullopt, r.MR};
        f.Q = {std::nullopt, std::nullopt, r.QR};
    } else if (r.cant == FixedSide('L')) {
        f.M = {r.ML, std::nullopt, 0.0};
        f.Q = {r.QL, std::nullopt, std::nullopt};
    } else {
        // The centre moment changes sign to match the end moments, where top tension is positive:
        // Mc = 120 becomes −120, which makes the bottom bars the tension bars.
        f.M = {r.ML, r.Mc ? std::optional<double>(-*r.Mc) : std::nullopt, r.MR};
        f.Q = {r.QL, std::nullopt, r.QR};
    }
    return f;
}

PositionCheck position_bending(const SectionInput& in, int p, std::optional<double> M, bool with_mcr) {
    PositionCheck pc;
    pc.M = M;
    // A zero or absent moment takes the usual tension side of the position: bottom at the centre,
    // top at the ends.
    pc.tension_top = p == 1 ? (M && *M > 0) : (!M || *M >= 0);
    const Counts& tens = pc.tension_top ? in.top[p] : in.bot[p];
    const Counts& comp = pc.tension_top ? in.bot[p] : in.top[p];
    const double dt1_t = pc.tension_top ? in.dt1_top : in.dt1_bot;
    const double dt1_c = pc.tension_top ? in.dt1_bot : in.dt1_top;
    // dt and dc are measured from their own faces, so dt1 has to follow the same swap as the bar
    // counts.
    pc.dt = dt_counts(dt1_t, in.pitch, tens);
    pc.d = in.D - pc.dt;
    // No effective depth gives a negative lever arm and allowable moment: refused, naming the span.
    if (!(pc.d > 0))
        throw InputError(in.name + "：梁成 D " + fmt_g(in.D) + "mm が dt " + fmt_g(pc.dt) + "mm 以下です。D・dt を確認してください");
    pc.j = 0.875 * pc.d;
    pc.at = in.a1 * (tens[0] + tens[1] + tens[2]);
    pc.ac = in.a1 * (comp[0] + comp[1] + comp[2]);
    pc.dc = dt_counts(dt1_c, in.pitch, comp);
    if (p == 1) {
        // The centre leaves out the compression bars and the concrete limit: at = 1500, ft = 215
        // and d = 600 give j = 525 and Ma of about 169 kN·m.
        pc.Ma = pc.at * in.ft * pc.j / 1e6;
    } else {
        const AllowMoment a = allow_moment(pc.at, pc.ac, pc.d, pc.dc, in.B, in.ft, in.fc);
        pc.Ma = a.Ma;
        pc.xn = a.xn;
        pc.gov = a.gov;
    }
    // A position without a moment has ratio 0. When the allowable moment is zero the ratio is set
    // to 99 instead of dividing by zero, even for a moment of 0.
    if (!M)
        pc.ratio = 0.0;
    else if (pc.Ma > 0)
        pc.ratio = std::fabs(*M) / pc.Ma;
    else
        pc.ratio = 99.0;
    const auto [legs, spacing] = in.st[p];
    // Two legs of 127 mm2 at 200 mm in a beam 300 mm wide give 254 / 60000 = 0.0042.
    pc.pw = spacing > 0 ? legs * in.ast / (in.B * spacing) : 0.0;
    if (with_mcr && in.crack)
        pc.mcr = cracking_moment(in.B, in.D, in.Fc, in.light, in.a1, dt1_t, in.pitch, tens, pc.tension_top);
    pc.top_label = bar_label(std::vector<int>(in.top[p].begin(), in.top[p].end()), in.bar);
    pc.bot_label = bar_label(std::vector<int>(in.bot[p].begin(), in.bot[p].end()), in.bar);
    pc.pt = pc.d > 0 ? pc.at / (in.B * pc.d) : 0.0;
    pc.st_label = std::to_string(legs) + "-" + in.stb + "@" + fmt_g(spacing, 12);
    return pc;
}

SectionCheck section_check(const SectionInput& in, const SpanResult& r) {
    SectionCheck sc;
    sc.fc = in.fc;
    sc.ft = in.ft;
    sc.fs = in.fs;
    sc.wft = in.wft;
    sc.bar = in.bar;
    sc.stb = in.stb;
    sc.grade = in.grade;
    sc.st_grade = in.st_grade;
    const DesignForces f = design_forces(r);
    // Bending runs first for all three positions, because the shear part below needs their d, j
    // and pw.
    for (int p = 0; p < 3; ++p) sc.pos[p] = position_bending(in, p, f.M[p]);

    // α from the position of the largest moment and the largest shear.
    std::vector<int> shear;
    for (int p = 0; p < 3; ++p)
        if (f.Q[p]) shear.push_back(p);
    if (in.use_alpha && !shear.empty()) {
        // Position of the largest absolute moment; on a tie the leftmost one stays. The largest
        // shear is found separately and may belong to another position.
        int at = -1;
        for (int p = 0; p < 3; ++p)
            if (f.M[p] && (at < 0 || std::fabs(*f.M[p]) > std::fabs(*f.M[at]))) at = p;
        double Q = 0;
        for (int p : shear) Q = std::max(Q, std::fabs(*f.Q[p]));
        const double M = at >= 0 ? std::fabs(*f.M[at]) : 0.0;
        const double d = at >= 0 ? sc.pos[at].d : 0.0;
        sc.alpha_mqd = AlphaMQD{M, Q, d, at};
        // α is 4 / (M/(Q·d) + 1), kept between 1 and 2: M = 150 kN·m, Q = 100 kN and d = 600 mm
        // give 4 / 3.5 = 1.14. Without shear the quotient has no value, and the upper limit is
        // taken.
        if (Q <= 0)
            sc.alpha = 2.0;
        else if (d > 0)
            sc.alpha = std::clamp(4.0 / (M * 1e6 / (Q * 1e3 * d) + 1.0), 1.0, 2.0);
        else
            sc.alpha = 1.0;  // no effective depth: no increase of the allowable shear
    }
    for (int p : shear) {
        PositionCheck& pc = sc.pos[p];
        pc.Q = f.Q[p];
        // Below 0.2% the stirrup term would turn negative, and above 1.2% more stirrups add no
        // strength. pc.pw keeps the real ratio for the record and the minimum check.
        const double pw = std::clamp(pc.pw, 0.002, 0.012);
        double QA;
        // A long-term check that allows no shear cracks relies on the concrete alone: B = 300, j =
        // 525, α = 1 and fs = 0.73 give 115 kN. The other cases take two thirds of that term and
        // add the stirrups' share.
        if (!in.short_term && in.no_shear_crack)
            QA = in.B * pc.j * sc.alpha * in.fs / 1e3;
        else
            QA = in.B * pc.j * (2.0 / 3.0 * sc.alpha * in.fs + 0.5 * in.wft * (pw - 0.002)) / 1e3;
        pc.QA = QA;
        pc.q_ratio = QA > 0 ? std::fabs(*pc.Q) / QA : 99.0;
        pc.alpha = sc.alpha;
    }
    for (int p = 0; p < 3; ++p) {
        const PositionCheck& pc = sc.pos[p];
        const std::string name = POS_NAMES[p];
        if (pc.M) sc.checks.push_back({name + " 曲げ", judge::ok(pc.ratio)});
        if (pc.q_ratio) sc.checks.push_back({name + " せん断", judge::ok(*pc.q_ratio)});
        // The minimum applies at all three positions, with or without shear. The limit lies a hair
        // under 0.002 so that rounding does not fail a ratio of exactly 0.2%.
        sc.checks.push_back({name + " pw≧0.2%", pc.pw >= 0.001999999999});
    }
    return sc;
}

SectionCheck section_check(const ojson& c, int s, const SpanResult& r) { return section_check(section_input(c, s), r); }

// ---- records --------------------------------------------------------------------------


ojson to_json(const PositionCheck& p) {
    ojson j = ojson::object();
    j["M"] = opt_json(p.M);
    j["Q"] = opt_json(p.Q);
    j["tension_top"] = p.tension_top;
    j["dt"] = p.dt;
    j["d"] = p.d;
    j["j"] = p.j;
    j["at"] = p.at;
    j["ac"] = p.ac;
    j["dc"] = p.dc;
    j["xn"] = opt_json(p.xn);
    j["gov"] = p.gov ? ojson(*p.gov) : ojson(nullptr);
    j["Ma"] = p.Ma;
    j["ratio"] = p.ratio;
    j["pw"] = p.pw;
    j["mcr"] = opt_json(p.mcr);
    j["top_label"] = p.top_label;
    j["bot_label"] = p.bot_label;
    j["pt"] = p.pt;
    j["st_label"] = p.st_label;
    // These three keys exist only where a shear was checked, so a reader must test for them; the
    // other absent values are written as null.
    if (p.QA) {
        j["QA"] = *p.QA;
        j["q_ratio"] = opt_json(p.q_ratio);
        j["alpha"] = opt_json(p.alpha);
    }
    return j;
}

ojson to_json(const SectionCheck& s) {
    ojson j = ojson::object();
    j["pos"] = ojson::array();
    for (const auto& p : s.pos) j["pos"].push_back(to_json(p));
    j["alpha"] = s.alpha;
    // Null when α was not worked out from the forces, either because it is switched off or because
    // no position has a shear; alpha is then its default of 1.
    j["alpha_mqd"] = s.alpha_mqd ? ojson::array({s.alpha_mqd->M, s.alpha_mqd->Q, s.alpha_mqd->d,
                                                 s.alpha_mqd->pos >= 0 ? ojson(POS_NAMES[s.alpha_mqd->pos])
                                                                       : ojson(nullptr)})
                                 : ojson(nullptr);
    j["fc"] = s.fc;
    j["ft"] = s.ft;
    j["fs"] = s.fs;
    j["wft"] = s.wft;
    j["bar"] = s.bar;
    j["stb"] = s.stb;
    j["grade"] = s.grade;
    j["st_grade"] = s.st_grade;
    j["checks"] = ojson::array();
    for (const auto& [label, ok] : s.checks) j["checks"].push_back(ojson::array({label, ok}));
    return j;
}

}  // namespace torvi::beam
