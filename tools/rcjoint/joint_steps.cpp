/*
 * Writes a finished calculation out as text: the formulas are fixed strings, and the numbers put
 * into them are read from the result record. steps walks the X and Y directions and hands each
 * result to _steps_dir, which prints the conditions and beams and then, as the skip flags allow,
 * the first stage, the guarantee design and the hoops. These writers append through Out to one
 * shared vector, so the order of calls is the order of the lines. Verdicts are taken from the
 * result; just a few intermediate values, such as the node moment before its factor and D/4, are
 * worked out here. A formula changed in the calculation therefore needs its text changed here as
 * well.
 */
#include "tools/rcjoint/joint_steps.h"

#include <cmath>

#include "core/numbers.h"
#include "tools/rcjoint/joint_views.h"

namespace torvi::rcjoint {

namespace {

const std::string DASH = "\u2212";

std::string g(double x) { return fmt_g(x); }
std::string f1(double x) { return fmt_fixed(x, 1); }
std::string f2(double x) { return fmt_fixed(x, 2); }
std::string f3(double x) { return fmt_fixed(x, 3); }
std::string f4(double x) { return fmt_fixed(x, 4); }
// The overloads for opt let a formula line be built when an operand is missing: the dash is
// printed and the empty optional is not read. f2 and f3 have no such overload, so callers test a
// ratio before they dereference it.
std::string f1(const opt& x) { return x ? f1(*x) : DASH; }
std::string g(const opt& x) { return x ? g(*x) : DASH; }
std::string f4(const opt& x) { return x ? f4(*x) : DASH; }

// Holds a reference to the caller's vector, so several Out objects may write to the same list, as
// steps and _steps_dir do. `ind` is a number of leading spaces and must not be negative, since the
// cast to size_t would turn it into a huge length.
struct Out {
    std::vector<form::Step>& lines;
    void operator()(int ind, const std::string& text, const char* tag = "") {
        lines.push_back({QString::fromStdString(std::string(size_t(ind), ' ') + text), QString(tag)});
    }
};

// Goes through _ok so that the lines and the result tables word a verdict alike; an empty verdict
// prints the dash.
std::string verdict(const std::optional<bool>& ok) { return _ok(ok); }

// Members of the case record read for the text only; a missing or mistyped one gives the default.
std::string case_text(const ojson& c, const char* key, const std::string& def = {}) {
    auto it = c.find(key);
    return it != c.end() && it->is_string() ? it->get<std::string>() : def;
}
double case_num(const ojson& c, const char* key, double def) {
    auto it = c.find(key);
    return it != c.end() && it->is_number() ? it->get<double>() : def;
}
bool case_flag(const ojson& c, const char* key) {
    auto it = c.find(key);
    return it != c.end() && it->is_boolean() && it->get<bool>();
}

struct Sides {
    std::string left, right;
};
// The result uses L and R for both directions. In Y, or any letter other than X, L stands for the
// lower side and R for the upper one.
Sides side_names(char d) { return d == 'X' ? Sides{"左側", "右側"} : Sides{"下側", "上側"}; }

// Keeps the 左/右 naming in both directions and adds the real side in brackets: d = 'Y' with lr =
// 'L' gives 左梁（下側）.
std::string beam_label(char d, char lr) {
    const Sides s = side_names(d);
    return lr == 'L' ? "左梁（" + s.left + "）" : "右梁（" + s.right + "）";
}

// Built from the KAPPA_A table, so a coefficient changed or added there also appears in the note.
// The separator is put before each entry but the first.
std::string kappa_a_note() {
    std::string s;
    for (const auto& k : KAPPA_A) {
        if (!s.empty()) s += "、";
        s += shape_text(std::string(k.name)) + " " + g(k.value);
    }
    return s;
}

// Lines for one bar group; `pl` is the word for top or bottom. A strength lookup that comes back
// empty shows as a dash and does not stop the text.
void bar_lines(Out& out, const BarGroup& x, const BeamEnd& b, const char* pl) {
    out(4, std::string("主筋（") + pl + "）" + std::to_string(x.n1) + "/" + std::to_string(x.n2) + "/" +
               std::to_string(x.n3) + "-" + x.dia + "（" + x.grade + "）");
    out(6, "at = n·a = " + std::to_string(x.n) + "×" + g(x.a) + " = " + f1(x.at) + " mm2（主筋の断面積）");
    out(6, "σy = " + g(table_value(GRADE_K, x.grade)) + "×" + g(table_value(GRADE_FY, x.grade)) + " = " + f1(x.sy) +
               " N/mm2（材料強度：規格降伏点の倍率）");
    // The second layer counts one step p and the third two. With dt1 = 70, p = 60, n2 = 2, n3 = 0
    // and n = 6 the line reads 70 + 60×(2 + 2×0)/6 = 90 mm. The last number is the stored x.dt,
    // not a product of this line.
    out(6, "dt = dt1 + p·(n2 + 2·n3)/n = " + g(x.dt1) + " + " + g(x.p) + "×(" + std::to_string(x.n2) + " + 2×" +
               std::to_string(x.n3) + ")/" + std::to_string(x.n) + " = " + f1(x.dt) +
               " mm（主筋の重心位置。p：多段筋の段差）");
    out(6, "d = Db − dt = " + g(b.Db) + " − " + f1(x.dt) + " = " + f1(x.d) + " mm（有効せい）");
}

// Prints both bar groups first, because the strengths below them reuse at, σy and d. The strengths
// come from b.calc, the values by formula, even where a direct input replaces them; the closing
// line then names the replaced ones.
void beam_lines(Out& out, const BeamEnd& b, const std::string& label) {
    out(2, "[" + label + "] " + b.name + "  bb×Db = " + g(b.bb) + "×" + g(b.Db) + " mm（梁幅×梁せい）");
    out(4, "ℓb = " + g(b.span) + " mm（節点間の長さ）、L = " + g(b.L0) + " mm（内法長さ" +
               (b.L0_how == "入力" ? "：フェイス間" : "＝ℓb − D") + "）、f = " + g(b.face) + " mm（節点から柱面まで）");
    bar_lines(out, b.top, b, "上端");
    bar_lines(out, b.bot, b, "下端");
    // Slab bars add to the strength with the top in tension and not to the one with the bottom in
    // tension, so this flag switches two formulas in the top block and none in the bottom block.
    const bool slab = b.as > 0;
    if (slab) {
        // as_how holds either the word for direct input or the substituted numbers of the formula,
        // which is why it is appended after the equals sign in the second case.
        out(4, "スラブ筋：as = " + f1(b.as) + " mm2（" +
                   (b.as_how == "直接入力" ? std::string("直接入力") : "1000/@×a×側数 = " + b.as_how) +
                   "。梁側面から 1m の範囲）");
        out(6, "σys = " + f1(b.sys) + " N/mm2（スラブ筋の材料強度）、ds = " + g(b.ds) + " mm（梁下端からスラブ筋まで）");
    } else {
        out(4, "スラブ筋：考慮しない");
    }
    out(4, "上端引張");
    out(6, "j = 7/8·d = 7/8×" + f1(b.top.d) + " = " + f1(b.calc.jt) + " mm（応力中心間距離）");
    if (slab) {
        out(6, "My = 0.9·(at·σy·d + as·σys·ds) = 0.9×(" + f1(b.top.at) + "×" + f1(b.top.sy) + "×" + f1(b.top.d) +
                   " + " + f1(b.as) + "×" + f1(b.sys) + "×" + g(b.ds) + ")×10^-6 = " + f1(b.calc.Myt) +
                   " kNm（曲げ終局強度）");
        out(6, "Tu = at·σy + as·σys = (" + f1(b.top.at) + "×" + f1(b.top.sy) + " + " + f1(b.as) + "×" + f1(b.sys) +
                   ")×10^-3 = " + f1(b.calc.Tut) + " kN（上端の引張力）");
    } else {
        // N/mm2 × mm2 × mm gives Nmm, hence 10^-6 for kNm; the force below needs 10^-3 for kN.
        // With at = 2000, σy = 380 and d = 600, My = 410.4 kNm and Tu = 760 kN.
        out(6, "My = 0.9·at·σy·d = 0.9×" + f1(b.top.at) + "×" + f1(b.top.sy) + "×" + f1(b.top.d) + "×10^-6 = " +
                   f1(b.calc.Myt) + " kNm（曲げ終局強度）");
        out(6, "Tu = at·σy = " + f1(b.top.at) + "×" + f1(b.top.sy) + "×10^-3 = " + f1(b.calc.Tut) + " kN（上端の引張力）");
    }
    out(4, "下端引張");
    out(6, "j = 7/8·d = 7/8×" + f1(b.bot.d) + " = " + f1(b.calc.jb) + " mm");
    out(6, "My = 0.9·at·σy·d = 0.9×" + f1(b.bot.at) + "×" + f1(b.bot.sy) + "×" + f1(b.bot.d) + "×10^-6 = " +
               f1(b.calc.Myb) + " kNm");
    out(6, "Tu = at·σy = " + f1(b.bot.at) + "×" + f1(b.bot.sy) + "×10^-3 = " + f1(b.calc.Tub) + " kN（下端の引張力）");
    // b.v holds the values in force and the *_ov flags tell which were entered directly. Without
    // this line a reader would take the formula results above for the values used later on.
    std::string ov;
    const std::pair<const char*, std::pair<bool, double>> items[] = {
        {"jt", {b.jt_ov, b.v.jt}},   {"jb", {b.jb_ov, b.v.jb}},   {"Myt", {b.Myt_ov, b.v.Myt}},
        {"Myb", {b.Myb_ov, b.v.Myb}}, {"Tut", {b.Tut_ov, b.v.Tut}}, {"Tub", {b.Tub_ov, b.v.Tub}}};
    for (const auto& [key, val] : items)
        if (val.first) ov += (ov.empty() ? "" : "、") + std::string(key) + " = " + g(val.second);
    if (!ov.empty()) out(4, "直接入力の値を使用：" + ov);
}

// The detail's moment before any factor.
double moment_of(const NodeDetail& dd) {
    // A missing or zero L gives 0 instead of a division by zero. With Mu = 400, ℓb = 8000 and L =
    // 7000 the moment at the node is 457.1 kNm.
    if (dd.how == "span") return dd.L && *dd.L != 0.0 ? dd.mu * dd.lb.value_or(0.0) / *dd.L : 0.0;
    // kN × mm is divided by 1000 to give kNm; a missing q or f counts as 0. With Mu = 400, q = 100
    // and f = 400 the result is 440 kNm.
    return dd.mu + dd.q.value_or(0.0) * dd.f.value_or(0.0) / 1000.0;
}

// Explains one node moment. A direct input wins over the details, a missing `det` means no beam on
// that side, and otherwise dd.how picks the formula. `comp` is the share of an inclined beam of
// the other direction. `value` is the final moment from the result and is printed as it is, never
// summed up here.
void node_lines(Out& out, const std::string& plain, const std::optional<NodeDetail>& det,
                const std::optional<NodeDetail>& comp, bool given, double value, const std::string& label) {
    // With a factor other than 1 or a share from the other direction, the formula gives just a
    // first value. It is marked with ₀, and the last line turns it into the final moment.
    const bool inclined = !given && ((det && det->fac != 1.0) || comp);
    const std::string sym = inclined ? plain + "₀" : plain;
    if (given) {
        out(6, sym + " = " + f1(value) + " kNm（直接入力）");
        return;
    }
    if (!det) {
        out(6, sym + " = 0（梁なし）");
    } else {
        const NodeDetail& dd = *det;
        const double M = moment_of(dd);
        // A new kind of `how` needs a branch both here and in moment_of: that function treats
        // everything except "span" as Mu + Qb·f, while the last branch here prints the span
        // formula.
        if (dd.how == "far") {
            out(6, sym + " = Mu + Qb·f（" + label + "の節点モーメント）、Qb = (Mu + Mu他端)/L");
            // kNm divided by mm needs ×10^3 to give kN: (400 + 300)/7000×10^3 = 100 kN.
            out(8, "Qb = (" + f1(dd.mu) + " + " + f1(dd.mf) + ")/" + g(dd.L) + "×10^3 = " + f1(dd.q) +
                       " kN（梁端のせん断力。Mu他端：他端の逆側引張の曲げ終局強度）");
            out(8, sym + " = " + f1(dd.mu) + " + " + f1(dd.q) + "×" + g(dd.f) + "×10^-3 = " + f1(M) + " kNm");
        } else if (dd.how == "qb") {
            out(6, sym + " = Mu + Qb·f = " + f1(dd.mu) + " + " + g(dd.q) + "×" + g(dd.f) + "×10^-3 = " + f1(M) + " kNm");
        } else {
            out(6, sym + " = Mu·ℓb/L = " + f1(dd.mu) + "×" + g(dd.lb) + "/" + g(dd.L) + " = " + f1(M) + " kNm（" +
                       label + "の節点モーメント）");
        }
    }
    if (!inclined) return;
    // With no beam in this direction but a share from the other one, the sum still starts with a
    // visible 0.
    std::string parts = det ? f1(moment_of(*det)) + "×" + fmt_g(det->fac, 4) : std::string("0");
    if (comp) {
        // The sign of the factor becomes the operator and its magnitude is printed, so a negative
        // factor does not show as "+ …×−0.5". Moments 440 and 200 with factors 0.866 and −0.5 read
        // 440.0×0.866 − 200.0×0.5, which is 281.0.
        parts += std::string(comp->fac > 0 ? " + " : " − ") + f1(moment_of(*comp)) + "×" + fmt_g(std::fabs(comp->fac), 4) +
                 "（" + (comp->name && !comp->name->empty() ? *comp->name : std::string("直交方向の梁")) + "）";
    }
    out(8, plain + " = " + parts + " = " + f1(value) + " kNm（傾いた梁：×cosθ、直交方向の傾いた梁：×sinθ）");
}

// Part (1), the allowable shear QAj, is printed on every call because the guarantee design may
// rest on it. Part (2), the design shear and its check, is left out when the short-term stage is
// skipped.
void first_stage(Out& out, const ojson& c, const DirResult& r, char d) {
    std::string head = "3. 一次設計（短期）：RC規準 15条";
    head += r.std_ == "両方" ? "（2018・2024 とも同じ式）" : r.std_ == "新規準" ? "3項（2024）" : "（2018）";
    out(0, head, "h");
    out(2, "(1) 短期許容せん断力 QAj = φA·κA·(fs − 0.5)·bj·D …(15.10)");
    out(6, "κA = " + g(r.kA) + "（接合部の形状による係数：" + kappa_a_note() + "）");
    out(6, "φA = " + f2(r.phiA) + "（ト形・L形の低減係数" + (r.phiA_how.empty() ? "。十字形・T形は 1.0" : "：" + r.phiA_how) + "）");
    const std::string lt = r.light ? "×0.9" : "";
    // For Fc = 24 the two terms are 0.8 and 0.73, so fs = 1.5×0.73 = 1.095 N/mm2; lightweight
    // concrete takes 0.9 of that. The ×0.9 must appear in both the formula and the substitution,
    // hence the shared `lt`.
    out(6, "fs = 1.5·min(Fc/30, 0.49 + Fc/100)" + lt + " = 1.5×min(" + g(r.Fc) + "/30, 0.49 + " + g(r.Fc) + "/100)" + lt +
               " = " + f3(r.fs) + " N/mm2（短期許容せん断応力度）");
    out(6, "bj = bb + ba1 + ba2（接合部の有効幅）");
    const bool two = r.beamL && r.beamR;
    out(8, "bb = " + g(r.bb) + " mm（梁幅" + (two ? "。左右の梁の平均" : "") + "）、b1 = " + g(r.b1) + " mm、b2 = " + g(r.b2) +
               " mm（梁側面から柱側面まで）");
    const std::string q = g(r.D / 4.0);
    // With D = 600 a side width of 400 gives min(200, 150, 550) = 150. The third term governs just
    // when bi is below −D/2: bi = −400 gives min(−200, 150, −250) = −250.
    out(8, "bai = min(bi/2, D/4, bi + D/4)：ba1 = min(" + g(r.b1) + "/2, " + q + ", " + g(r.b1) + " + " + q + ") = " +
               f1(r.ba1) + "、ba2 = min(" + g(r.b2) + "/2, " + q + ", " + g(r.b2) + " + " + q + ") = " + f1(r.ba2));
    out(8, "bj = " + g(r.bb) + " + " + f1(r.ba1) + " + " + f1(r.ba2) + " = " + f1(r.bj) + " mm");
    out(6, "QAj = " + f2(r.phiA) + "×" + g(r.kA) + "×(" + f3(r.fs) + " − 0.5)×" + f1(r.bj) + "×" + g(r.D) + "×10^-3 = " +
               f1(r.QAj) + " kN");
    if (r.skip_short) {
        out(2, "(2) 一次設計の検定は検討省略（QAj は保証設計に使用）");
        return;
    }
    out(2, "(2) 設計用せん断力 QDj");
    out(6, "H = (hc + hc')/2 = (" + g(r.hu) + " + " + g(r.hl) + ")/2 = " + f1(r.H) + " mm（柱の平均高さ）");
    out(6, "L = " + f1(r.Lav) + " mm（梁の平均長さ：節点間）、α = " + f1(r.a_s) + "（設計用せん断力の割増率）");
    const std::string method = case_text(c, "method", "小さい方");
    // Positive loading comes first. A case that cannot be worked out ends with `continue`, so the
    // other loading sign is still printed.
    for (bool pos : {true, false}) {
        const ShortRec& s = pos ? r.short_pos : r.short_neg;
        out(4, pos ? "[正加力] 左梁の上端・右梁の下端が引張" : "[負加力] 左梁の下端・右梁の上端が引張");
        // Without ξ none of the formulas below has a value, so the line is marked as failed in
        // place of a row of dashes.
        if (!s.xi) {
            out(6, "ξ を算定できません", "ng");
            continue;
        }
        // The averaging is written out when both beams exist; with one beam jm stands alone.
        out(6, "j = " + (s.j1 && s.j2 ? "(" + f1(s.j1) + " + " + f1(s.j2) + ")/2 = " : std::string()) + f1(s.jm) +
                   " mm（左右の梁の平均）");
        // With j = 550, H = 3500, D = 700 and L = 7000 this is 550/{3500×(1 − 0.1)} = 0.1746.
        out(6, "ξ = j/{H·(1 − D/L)} = " + f1(s.jm) + "/{" + f1(r.H) + "×(1 − " + g(r.D) + "/" + f1(r.Lav) + ")} = " +
                   f4(s.xi) + "（架構の形状に関する係数）");
        if (!s.valid) {
            // A stage to be judged that cannot be is a failure, shown as such.
            out(6, "0 < ξ < 1 の範囲外のため検定しません", s.undecided ? "ng" : "");
            continue;
        }
        // A side without a beam moment adds no term, and the plus sign appears once there is a
        // first term. Moments of 400 and 300 kNm with j = 500 mm each read (400.0/500.0 +
        // 300.0/500.0)×10^3 = 1400.0 kN.
        std::string terms;
        if (s.MyL) terms += f1(s.MyL) + "/" + f1(s.j1);
        if (s.MyR) terms += (terms.empty() ? "" : " + ") + f1(s.MyR) + "/" + f1(s.j2);
        out(6, "Σ(My/j) = (" + terms + ")×10^3 = " + f1(s.SMj) + " kN（My：梁の曲げ終局強度" +
                   (case_flag(c, "slab_none_s") ? "。上端引張の My はスラブ筋を考慮しない" : "") + "）");
        out(6, "QDj1 = α·Σ(My/j)·(1 − ξ) = " + g(r.a_s) + "×" + f1(s.SMj) + "×(1 − " + f4(s.xi) + ") = " + f1(s.QDj1) +
                   " kN …(15.11)");
        // QDj2 exists when the column shear QD was given. With α = 1.5, QD = 200 and ξ = 0.1746 it
        // is about 1418 kN.
        if (s.QDj2) {
            out(6, "QDj2 = α·QD·(1 − ξ)/ξ = " + g(r.a_s) + "×" + g(s.QD) + "×(1 − " + f4(s.xi) + ")/" + f4(s.xi) + " = " +
                       f1(s.QDj2) + " kN …(15.12)（QD：柱の短期設計用せん断力）");
            // `method` picks the wording alone; the chosen force is already in s.QDj. An unknown
            // method falls back to the bare symbol.
            const std::string how = method == "小さい方" ? "min(QDj1, QDj2)"
                                    : method == "My"     ? "QDj1（(15.11)式）"
                                    : method == "QD"     ? "QDj2（(15.12)式）"
                                                         : "QDj";
            out(6, "QDj = " + how + " = " + f1(s.QDj) + " kN");
        } else {
            out(6, "QDj = QDj1 = " + f1(s.QDj) + " kN（QD 未入力のため (15.11)式）");
        }
        // An empty verdict is tagged "ng" here, the same as a failed one. The ratio may be missing
        // and then shows as a dash.
        out(6, "QDj/QAj = " + f1(s.QDj) + "/" + f1(r.QAj) + " = " + (s.ratio ? f3(*s.ratio) : DASH) + " ≦ " + f2(r.lim) +
                   " → " + verdict(s.ok),
            s.ok && *s.ok ? "" : "ng");
    }
}

// Prints the strength Vju when it is selected, then the design shear for both loading signs, then
// whichever checks hold a verdict. The heading follows the standard, while `sel` decides about
// Vju, and the two are read separately.
void guarantee(Out& out, const ojson& c, const DirResult& r, char d) {
    std::string head = "4. 保証設計（終局）：";
    if (r.std_ == "両方") head += "技術基準解説書2020年版 図6.4-16（Vju/QDu ≧ α）と 2025年版（質疑 No.23：QAj ≧ QDjU）";
    else if (r.std_ == "新規準") head += "技術基準解説書2025年版 図6.4-16・質疑 No.23（QAj ≧ QDjU）";
    else head += "技術基準解説書2020年版 図6.4-16・付1.3-47（Vju/QDu ≧ α）";
    out(0, head, "h");
    const bool useV = r.sel == "Vju" || r.sel == "両方";
    if (useV) {
        out(2, "(1) 接合部のせん断終局強度 Vju = κ·φ·Fj·bj·Dj …(付1.3-47)");
        out(6, "κ = " + f1(r.k) + "（接合部の形状による係数：十字形 1.0、T形・ト形 0.7、L形 0.4）");
        out(6, "φ = " + f2(r.phi) + "（直交梁の有無による係数：両側に直交梁 1.0、それ以外 0.85）");
        // For Fc = 24, 24^0.7 is about 9.25, so Fj is about 7.40 N/mm2.
        out(6, "Fj = 0.8·Fc^0.7 = 0.8×" + g(r.Fc) + "^0.7 = " + f3(r.Fj) + " N/mm2（接合部のせん断強度の基準値）");
        if (r.shape == "十字" || r.shape == "T") {
            out(6, "Dj = D = " + f1(r.Dj) + " mm（接合部の有効せい：十字形・T形は柱せい）");
        } else {
            // The coefficient is read again from the case for the text, while the product shown is
            // r.Dj. The default 0.75 must agree with the one behind r.Dj, or the line does not add
            // up. With D = 700 it gives 525 mm.
            const std::string coef = g(case_num(c, "dj_coef", 0.75));
            out(6, "Dj = " + coef + "·D = " + coef + "×" + g(r.D) + " = " + f1(r.Dj) + " mm（接合部の有効せい：ト形・L形）");
        }
        // These widths use Dj/4 where the first stage uses D/4, so for shapes with a reduced Dj
        // they can differ; bau1, bau2 and bju must not be swapped with ba1, ba2 and bj.
        out(6, "bj = bb + ba1 + ba2、bai = min(bi/2, Dj/4, bi + Dj/4)：ba1 = " + f1(r.bau1) + "、ba2 = " + f1(r.bau2));
        out(8, "bj = " + g(r.bb) + " + " + f1(r.bau1) + " + " + f1(r.bau2) + " = " + f1(r.bju) + " mm");
        out(6, "Vju = " + g(r.k) + "×" + g(r.phi) + "×" + f3(r.Fj) + "×" + f1(r.bju) + "×" + f1(r.Dj) + "×10^-3 = " +
                   f1(r.Vju) + " kN");
    }
    // Takes number (1) when the Vju part above is left out.
    out(2, std::string(useV ? "(2)" : "(1)") + " 接合部の設計用せん断力 QDu = Tu + Tu' − Qcu（柱崩壊は ×D/Db）");
    for (bool pos : {true, false}) {
        const GuaRec& gr = pos ? r.gua_pos : r.gua_neg;
        out(4, std::string(pos ? "[正加力] " : "[負加力] ") + gr.mode + "崩壊");
        // In a column mechanism the record's fields change meaning: Tu and Mb belong to the
        // columns, and hc and hc' hold the lengths of the left and right beams. The labels must
        // switch along with them.
        const bool column = gr.mode == "柱";
        if (column) {
            out(6, "Tu = " + f1(gr.Tu) + " kN、Tu' = " + f1(gr.Tu2) + " kN（柱の引張力）");
            out(6, "Mb = " + f1(gr.Mb) + " kNm、Mb' = " + f1(gr.Mb2) + " kNm（柱の節点モーメント）");
            out(6, "hc = " + g(gr.hc) + " mm、hc' = " + g(gr.hc2) + " mm（左右の梁の長さ）");
        } else {
            // `v` is the force in use and `vc` the one by formula. A difference above 1e-6 is
            // taken as a direct input; the tolerance keeps rounding noise from counting as one.
            // The derivation in `how` is shown just when the formula value is the one in use.
            auto tu = [&](const char* sym, double v, double vc, const std::string& how, char side, const char* face) {
                const bool direct = std::fabs(v - vc) > 1e-6;
                out(6, std::string(sym) + " = " + f1(v) + " kN（" + beam_label(d, side) + "の" + face + "の引張力）" +
                           (direct ? "（直接入力）" : ""));
                if (!how.empty() && !direct)
                    out(8, std::string(sym) + " = " + how + " = " + f1(v) + " kN（傾いた梁：×cosθ、直交方向の傾いた梁：×sinθ）");
            };
            // The side comes from the record, so the label names the beam whose top is in tension
            // under this loading sign; it is not fixed to the left beam.
            tu("Tu", gr.Tu, gr.Tu_c, gr.Tu_how, gr.sL, "上端");
            tu("Tu'", gr.Tu2, gr.Tu2_c, gr.Tu2_how, gr.sR, "下端");
            node_lines(out, "Mb", gr.Mb_d, gr.Mb_comp, gr.Mb_ov, gr.Mb, beam_label(d, gr.sL));
            node_lines(out, "Mb'", gr.Mb2_d, gr.Mb2_comp, gr.Mb2_ov, gr.Mb2, beam_label(d, gr.sR));
            out(6, "hc = " + g(gr.hc) + " mm、hc' = " + g(gr.hc2) + " mm（上下の柱の高さ）");
        }
        // Moments of 440 and 360 kNm with two heights of 3500 mm give 2×800/7000×10^3 = 228.6 kN.
        out(6, "Qcu = 2·(Mb + Mb')/(hc + hc') = 2×(" + f1(gr.Mb) + " + " + f1(gr.Mb2) + ")/(" + g(gr.hc) + " + " +
                   g(gr.hc2) + ")×10^3 = " + f1(gr.Qcu) + " kN（上下柱のメカニズム時せん断力）");
        if (column)
            out(6, "QDu = (Tu + Tu' − Qcu)·D/Db = (" + f1(gr.Tu) + " + " + f1(gr.Tu2) + " − " + f1(gr.Qcu) + ")×" + g(r.D) +
                       "/" + g(r.Dbc) + " = " + f1(gr.QDu) + " kN（Db：梁せい）");
        else
            out(6, "QDu = " + f1(gr.Tu) + " + " + f1(gr.Tu2) + " − " + f1(gr.Qcu) + " = " + f1(gr.QDu) + " kN");
        // QDu can carry the sign of the loading, so the checks are written with its magnitude; the
        // signed value stands in the line above.
        const std::string aq = f1(std::fabs(gr.QDu));
        // The cut to two decimals named in the text is not made here: rg is printed as received.
        // No line is written when this check holds no verdict.
        if (gr.okV)
            out(6, "Vju/QDu = " + f1(r.Vju) + "/" + aq + " = " + (gr.rg ? f2(*gr.rg) : DASH) + "（小数点以下2桁切捨） ≧ α = " +
                       g(r.a_u) + " → " + verdict(gr.okV),
                *gr.okV ? "" : "ng");
        // Independent of the Vju check, so one, both or neither may be printed. With α = 1.1 and a
        // shear of 1000 kN, QDjU = 1100 kN.
        if (gr.okQ) {
            out(6, "QDjU = α·QDu = " + g(r.a_u) + "×" + aq + " = " + f1(gr.QDju) + " kN");
            out(6, "QDjU/QAj = " + f1(gr.QDju) + "/" + f1(r.QAj) + " = " + (gr.rq ? f3(*gr.rq) : DASH) + " ≦ 1.0 → " +
                       verdict(gr.okQ) + "（QAj：3.(1) の短期許容せん断力）",
                *gr.okQ ? "" : "ng");
        }
    }
}

}  // namespace

// The section numbers are fixed text, so a skipped stage leaves a gap in the numbering and the
// references between sections, such as 3.(1), stay right.
void _steps_dir(const ojson& c, const DirResult& r, std::vector<form::Step>& lines, char d) {
    Out out{lines};
    const std::string shp = shape_text(r.shape);
    out(0, "【" + std::string(1, d) + "方向】 " + shp, "h");
    out(0, "1. 設計条件", "h");
    out(2, "適用規準：" + STD_TEXT(r.std_).value_or(r.std_));
    out(2, "コンクリート：Fc = " + g(r.Fc) + " N/mm2" + (r.light ? "（軽量コンクリート）" : "（普通コンクリート）"));
    const std::string col = case_text(c, "col_name");
    out(2, "柱：D = " + g(r.D) + " mm（" + std::string(1, d) + "方向の柱せい）、B = " + g(r.B) + " mm（柱幅）" +
               (col.empty() ? "" : "、符号 " + col));
    // A height of exactly 0 means that there is no column on that side; the count of columns below
    // uses the same rule.
    auto height = [](double h) { return h == 0.0 ? std::string("なし") : g(h) + " mm"; };
    out(2, "上柱の高さ hc = " + height(r.hu) + "、下柱の高さ hc' = " + height(r.hl));
    const int nb = int(bool(r.beamL)) + int(bool(r.beamR));
    const int nc = int(r.hu != 0.0) + int(r.hl != 0.0);
    // Whether orthogonal beams exist on both sides is read back from φ = 1.0, so the sentence
    // depends on φ keeping that exact value for this case.
    out(2, "接合部の形状：" + shp + "（左右の梁 " + std::to_string(nb) + " 本、上下の柱 " + std::to_string(nc) +
               " 本）、直交梁：" + (r.phi == 1.0 ? "両側にあり" : "両側にはない"));
    out(0, "2. 梁（接合部側の梁端）", "h");
    if (r.beamL) beam_lines(out, *r.beamL, beam_label(d, 'L'));
    if (r.beamR) beam_lines(out, *r.beamR, beam_label(d, 'R'));
    // The newer standard checks the guarantee design against QAj, whose derivation first_stage
    // prints. It therefore runs even when the short-term check itself is skipped.
    const bool qaj_needed = (r.std_ == "新規準" || r.std_ == "両方") && !r.skip_gua;
    if (!r.skip_short || qaj_needed) first_stage(out, c, r, d);
    if (!r.skip_gua) guarantee(out, c, r, d);
    // Without a hoop ratio there is nothing to substitute, so the whole section is left out.
    if (r.hoop.pw) {
        const HoopRec& hp = r.hoop;
        const double a = table_value(AREA, hp.dia).value_or(0.0);
        out(0, "5. 仕口部の帯筋：RC規準 15条3項(4)", "h");
        out(2, std::to_string(hp.n) + "-" + hp.dia + "@" + g(hp.s) + "（n：検討方向に平行な脚数）");
        // pw is stored as a plain ratio and shown in percent: n = 3, a = 71, B = 700 and x = 100
        // give 213/70000 = 0.30%.
        out(4, "pw = n·a/(B·x) = " + std::to_string(hp.n) + "×" + g(a) + "/(" + g(r.B) + "×" + g(hp.s) + ") = " +
                   f2(*hp.pw * 100.0) + "% ≧ 0.2% → " + verdict(hp.ok_pw));
        out(4, "径 " + hp.dia + " ≧ D10 → " + verdict(hp.ok_d));
        // Both limits apply: with hoops at 90 mm in the columns the second is 135 mm, so a spacing
        // of 140 mm fails although it is below 150 mm.
        out(4, "間隔 x = " + g(hp.s) + " ≦ 150 かつ ≦ 1.5×" + g(hp.sa) + "（上下柱の帯筋間隔）= " + g(1.5 * hp.sa) + " → " +
                   verdict(hp.ok_s),
            hp.ok && *hp.ok ? "" : "ng");
    }
}

// X comes before Y, and a direction without a result still gets a heading, so its absence is
// visible. An empty line closes each direction.
std::vector<form::Step> steps(const ojson& c, const CalcResult& r) {
    std::vector<form::Step> lines;
    Out out{lines};
    for (char d : {'X', 'Y'}) {
        const auto& dr = d == 'X' ? r.X : r.Y;
        if (dr) _steps_dir(c, *dr, lines, d);
        else out(0, "【" + std::string(1, d) + "方向】 梁なし（検討しない）", "h");
        out(0, "");
    }
    // This note concerns the standard and not a direction, so it is added once at the end, and not
    // when the guarantee design is skipped.
    if ((r.std_ == "新規準" || r.std_ == "両方") && !r.skip_gua) {
        out(0, "※ 2025年版質疑 No.23：保証設計で RC規準2024 の QAj を終局強度に用いる場合、設計用せん断力は図6.4-16 の");
        out(3, "QDjU = α(Tu + Tu' − Qcu) とし、QAj ≧ QDjU を確認する（RC規準 (15.11)式の設計用せん断力は用いない）。");
        out(3, "RC規準2024 15条3項(4)・17条「定着」の規定を満たすこと。");
    }
    return lines;
}

}  // namespace torvi::rcjoint
