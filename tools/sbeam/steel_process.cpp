/*
 * Turns finished span checks into text: position names, marks for the moment diagrams and the
 * line-by-line calculation process. Nothing is judged anew here; allowables, stresses, ratios and
 * the verdict come from SpanCheck, and just a few intermediate values such as ν and Λ are
 * recomputed so that the formulas can be shown with numbers. Position indices 0, 1 and 2 stand for
 * left end, in-span point and right end throughout. governing picks a position per check, and
 * gov_marks places it on the drawing through _pos_label and _pos_frac. process_lines walks each
 * requested span through five numbered sections and ends with the verdict.
 */
#include "tools/sbeam/steel_process.h"

#include <cmath>
#include <numbers>

#include "common/conditions/judge.h"
#include "core/numbers.h"
#include "core/text.h"
#include "tools/beam/beam_case.h"
#include "tools/sbeam/bolts.h"
#include "tools/sbeam/sbeam_case.h"

namespace torvi::sbeam {

// process_lines prints these first, in this order, with the tag "note". The size 9 also stands in
// the extern declaration of the header, so adding or removing a note means changing both.
const std::array<const char*, 9> CALC_NOTES = {
    "・連続支持は剛性（E·Ix）を考慮して解析（はね出しは片持ちとして算入）",
    "・M は各スパンの左端・スパン内最大・右端で検定、Q は両端で検定",
    "・端部（支点位置）に曲げが生じる場合、その端部のボルト検討は省略（ウェブのみ）",
    "・端部ボルト R＝√(Qx²＋Qy²＋N²)、R/(n·Ra) で検定（片持ちの固定端はウェブのみ）",
    "・スカラップ考慮：Aw = (H − 2tf − 2r)·tw、Zx はウェブ欠損 r×tw（上下）を控除して算定",
    "・弱軸側の荷重は弱軸まわりの曲げとして強軸と組み合わせて検定（σbx/fb＋σby/ft）",
    "・片持ちの横座屈長さ lb = 2L（梁のデータの lb は使用しない）",
    "・部材の「自動設定」は、全スパンが OK となる最軽量断面を繰返し計算で選定",
    "・E = 205,000 N/mm2、G = 79,000 N/mm2、鋼材単位重量 77.0 kN/m3、短期は許容値 1.5倍",
};

namespace {

std::string f(double x, int decimals) { return fmt_fixed(x, decimals); }

// Falls back to the one-based number when the axis list is missing, too short, or holds a
// non-string or blank entry, so j = 0 gives "1". Trimming is for the blank test alone; a usable
// name is returned with its spaces.
std::string axis_name(const ojson& c, size_t j) {
    const ojson* axes = c.contains("axes") ? &c["axes"] : nullptr;
    if (axes && axes->is_array() && j < axes->size() && (*axes)[j].is_string()) {
        const std::string s = (*axes)[j].get<std::string>();
        if (!trim_blanks(QString::fromStdString(s)).isEmpty()) return s;
    }
    return std::to_string(j + 1);
}

// A missing span list or an index past its end gives 0 instead of an error; _pos_label then
// compares with a tolerance of 1e-6 m.
double span_length(const ojson& c, size_t i) {
    if (!c.contains("spans") || !c["spans"].is_array() || i >= c["spans"].size()) return 0.0;
    return get_number(c["spans"][i], "L", 0.0);
}

double round6(double v) { return round_half_even(v, 6); }

}  // namespace

std::string steel_span_name(const ojson& c, size_t i) { return beam::span_name(c, int(i)); }

Governing governing(const SpanCheck& k) {
    Governing g;
    // A position whose value is absent is skipped, not counted as zero, so a ratio of 0 can still
    // win when it is the sole candidate.
    auto pick = [&](auto value) {
        std::optional<int> best;
        double bv = 0;
        for (int q = 0; q < 3; ++q) {
            const std::optional<double> v = value(k.pos[q]);
            if (!v) continue;
            const double r = round6(*v);
            // The strict comparison keeps the earlier position on a tie. Ratios 0.8000001 at the
            // left and 0.8000004 at the right both round to 0.8, so the left end stays and noise
            // in the last digits cannot move the mark.
            if (!best || r > bv) {
                best = q;
                bv = r;
            }
        }
        return best;
    };
    // rM and r_web are plain doubles that stay 0 where no check was made, so M and Q serve as the
    // flag that the position counts. rMN and r_bolt are optional themselves and may be absent even
    // where M or Q is present.
    g.M = pick([](const CheckPos& p) { return p.M ? std::optional<double>(p.rM) : std::nullopt; });
    g.MN = pick([](const CheckPos& p) { return p.M ? p.rMN : std::nullopt; });
    g.Q = pick([](const CheckPos& p) { return p.Q ? std::optional<double>(p.r_web) : std::nullopt; });
    g.B = pick([](const CheckPos& p) { return p.Q ? p.r_bolt : std::nullopt; });
    return g;
}

// Span i runs from axis i to axis i + 1, so span 0 without axis names lies between "1端" and "2端".
std::string _pos_name(const ojson& c, size_t i, int q) {
    if (q == 0) return axis_name(c, i) + "端";
    if (q == 2) return axis_name(c, i + 1) + "端";
    return "スパン内";
}

std::string _pos_label(const ojson& c, size_t i, int q, const SpanCheck& k) {
    if (q == 1 && k.pos[1].x) {
        const double x = *k.pos[1].x, L = span_length(c, i);
        // The tolerance is a thousandth of the span plus a hair: with L = 6 m it is about 6 mm, so
        // x = 3.004 m still reads as the centre while x = 3.01 m is written out. The centre is
        // tested before the ends, which settles the label when the length is 0.
        const double tol = L / 1000 + 1e-6;
        if (std::fabs(x - L / 2) <= tol) return "中央";
        if (std::fabs(x) <= tol) return _pos_name(c, i, 0);
        if (std::fabs(x - L) <= tol) return _pos_name(c, i, 2);
        // gov_marks recognises a written-out position by the prefix "x=", so the two must change
        // together.
        return "x=" + f(x, 2) + "m";
    }
    return _pos_name(c, i, q);
}

// Falls back to the middle of the span when x is unknown, as for a cantilever's in-span position,
// or when the length is not positive, which also avoids a division by zero.
double _pos_frac(const ojson&, const SteelSpanResult& r, int q) {
    if (q == 0) return 0.0;
    if (q == 2) return 1.0;
    const auto& x = r.chk.pos[1].x;
    if (x && r.strong.L > 0) return *x / r.strong.L;
    return 0.5;
}

std::vector<GovMark> gov_marks(const ojson& c, const SteelResult& res, const std::vector<size_t>& indices,
                               char values) {
    std::vector<GovMark> out;
    for (size_t i : indices) {
        // Indices without a result are skipped, so the output may hold fewer spans than were asked
        // for.
        if (i >= res.spans.size()) continue;
        const SteelSpanResult& sr = res.spans[i];
        const SpanCheck& k = sr.chk;
        const Governing g = governing(k);
        // Moment and shear that govern at the same position share one mark, for example "M=12.0
        // Q=8.0", so their texts do not overprint each other on the drawing.
        std::vector<std::pair<int, std::string>> at;  // position, text, in order of first use
        auto add = [&](int q, const std::string& t) {
            for (auto& [p, s] : at)
                if (p == q) {
                    s += "  " + t;
                    return;
                }
            at.emplace_back(q, t);
        };
        if (g.M) {
            const CheckPos& p = k.pos[*g.M];
            // Both diagrams are marked where the combined bending ratio governs, so on the
            // weak-axis diagram the marked My need not be the largest My. Any value of the
            // argument other than 'w' selects the strong axis.
            std::string t = "M=" + f(values == 'w' ? p.My : p.Mx, 1);
            const std::string lab = _pos_label(c, i, *g.M, k);
            if (lab.rfind("x=", 0) == 0) t += "（" + lab + "）";
            add(*g.M, t);
        }
        if (g.Q) {
            const CheckPos& p = k.pos[*g.Q];
            // Qw is stored as a magnitude already, whereas the strong-axis Q carries a sign and
            // needs the absolute value.
            add(*g.Q, "Q=" + f(values == 'w' ? p.Qw : std::fabs(p.Q.value_or(0.0)), 1));
        }
        for (const auto& [q, t] : at) out.push_back({i, _pos_frac(c, sr, q), t});
    }
    return out;
}

std::string ratio_text(std::optional<double> x) {
    // The negated comparison rejects NaN along with zero and negative values, so the division
    // below is well defined. A ratio of 0.0025 gives "1/400".
    if (!x || !(*x > 0) || !finite(*x)) return "—";
    return "1/" + fmt_fixed(1.0 / *x, 0);
}

// c must be the case from which res was calculated: indices are checked against res.spans alone,
// and the same index then reads c["spans"] directly.
std::vector<ProcessLine> process_lines(const ojson& c, const SteelResult& res,
                                       const std::optional<std::vector<size_t>>& idx) {
    std::vector<ProcessLine> L;
    auto line = [&](std::string text, std::string tag = "") { L.push_back({std::move(text), std::move(tag)}); };
    const std::string I = "   ", II = "      ";
    line("■ 計算条件", "h1");
    for (const char* n : CALC_NOTES) line(n, "note");

    const bool short_term = get_string(c, "load_type", "長期") == "短期";
    // This is display text. The stored allowables are printed as they are after it, so nothing is
    // multiplied by 1.5 here.
    const std::string x15 = short_term ? " × 1.5" : "";
    const double theta = get_number(c, "theta", 0.0);
    std::vector<size_t> spans;
    // No index list means every span, while an empty list prints just the calculation conditions.
    if (idx)
        spans = *idx;
    else
        for (size_t i = 0; i < res.spans.size(); ++i) spans.push_back(i);

    for (size_t i : spans) {
        if (i >= res.spans.size()) continue;
        const SteelSpanResult& sr = res.spans[i];
        const SpanCheck& k = sr.chk;
        const SectionProps& p = k.props;
        const ojson& sp = c["spans"][i];
        const bool cant = k.cant;
        const bool weak = sr.weak.has_value();
        const double Lm = sr.strong.L;

        std::string head = "■ " + steel_span_name(c, i);
        const std::string mark = get_string(sp, "mark");
        if (!mark.empty()) head += "（" + mark + "）";
        head += "  " + k.label + "  L = " + f(Lm, 2) + " m";
        if (cant) head += "  片持ち";
        line(head, "h1");

        // 1) Section properties.
        line("1) 断面性能", "h2");
        // Section properties are held in mm units and shown in cm: areas are divided by 100,
        // inertias by 1e4, moduli by 1000 and radii by 10.
        line(I + "A = " + f(p.A / 100, 2) + " cm2   Ix = " + f(p.Ix / 1e4, 1) + " cm4   Iy = " + f(p.Iy / 1e4, 2) +
             " cm4");
        line(I + "Zx = " + f(p.Zx / 1000, 2) + " cm3   Zy = " + f(p.Zy / 1000, 2) + " cm3   ix = " + f(p.ix / 10, 2) +
             " cm   iy = " + f(p.iy / 10, 2) + " cm");
        const bool hk = p.kind == "H" || p.kind == "CH";
        // J and Iw are printed for the open sections and the plate alone, because box_props and
        // pipe_props do not set them.
        if (hk || p.kind == "PLATE")
            line(I + "J = " + f(p.J / 1e4, 2) + " cm4   Iw = " + f(p.Iw / 1e6, 1) + " cm6");
        if (hk)
            line(I + "if（圧縮フランジ＋ウェブ1/6）= " + f(p.i_f / 10, 2) + " cm   Af = B·tf = " + f(p.Af / 100, 2) +
                 " cm2");
        if (k.scallop && k.dIs != 0) {
            // scallop_r is dereferenced here, so a check with a nonzero dIs must also carry the
            // scallop radius.
            line(I + "スカラップ r = " + fmt_num(*k.scallop_r) +
                 " mm：ΔIx = 2{tw·r³/12 ＋ tw·r·(H/2 − tf − r/2)²} = " + f(k.dIs / 1e4, 1) + " cm4");
            line(I + "Zx' = (Ix − ΔIx)/(H/2) = " + f(k.Zx_e / 1000, 2) + " cm3");
        }
        std::string aw = I + "Aw（せん断） = " + f(k.Aw, 0) + " mm2";
        if (k.scallop) aw += "（スカラップ控除 (H − 2tf − 2r)·tw）";
        if (p.kind == "PLATE") aw += "（プレート：A/1.5、τmax = 1.5Q/A）";
        line(aw);
        const bool self_auto = get_bool(sp, "self_auto", true);
        // p.w is the weight from the section area; the adopted weight can differ when it was
        // entered directly. For a wind case with a weak-axis result it is read from that result
        // instead of the strong-axis one.
        const double used = is_wind(c) && weak ? sr.weak->wself : sr.strong.wself;
        line(I + "梁自重 w = A × 77.0 = " + f(p.w, 3) + " kN/m（採用 " + f(used, 3) + " kN/m、" +
             (self_auto ? "自動" : "直接入力") + "）");

        // 2) Allowable stresses.
        line(std::string("2) 許容応力度（") + (short_term ? "短期、×1.5" : "長期") + "）  F = " + fmt_num(k.F) + " N/mm2",
             "h2");
        line(I + "ft = F/1.5" + x15 + " = " + f(k.ft, 1));
        line(I + "fs = F/(1.5√3)" + x15 + " = " + f(k.fs, 1));
        // Λ is derived again from F for display. With F = 235 and E = 205,000 it is about 119.8.
        const double Lam = lam_limit(k.F);
        line(I + "細長比 λ = max(lkx/ix, lky/iy) = max(" + f(Lm * 1000, 0) + "/" + f(p.ix, 1) + ", " + f(k.lky, 0) + "/" +
             f(p.iy, 1) + ") = " + f(k.lam, 1) + "   Λ = √(π²E/(0.6F)) = " + f(Lam, 1));
        if (k.fc) {
            const double r = k.lam / Lam;
            // The branch selects the formula to show; the value is k.fc in both cases. The two
            // formulas meet at λ/Λ = 1, where ν = 2.167 and 0.6/2.167 gives the 0.277 of the
            // second one.
            if (r <= 1) {
                const double nu = 1.5 + 2.0 / 3.0 * r * r;
                line(I + "λ/Λ = " + f(r, 3) + " ≦ 1：ν = 3/2 + 2/3(λ/Λ)² = " + f(nu, 3) + "、fc = {1 − 0.4(λ/Λ)²}F/ν" +
                     x15 + " = " + f(*k.fc, 1));
            } else {
                line(I + "λ/Λ = " + f(r, 3) + " > 1：fc = 0.277F/(λ/Λ)²" + x15 + " = " + f(*k.fc, 1));
            }
        }
        // Without lateral-buckling detail fb equals ft, and the text must say why. The case
        // setting is tested first because it applies to any section; after it, open sections and
        // plates lack an lb, and the remaining kinds are closed.
        if (!k.fbinfo) {
            std::string reason;
            if (!get_bool(c, "ltb", true))
                reason = "横座屈を考慮しない";
            else if (p.kind == "H" || p.kind == "CH" || p.kind == "PLATE")
                reason = "lb 未入力（横座屈なし）";
            else
                reason = "閉断面のため横座屈なし";
            line(I + "fb = ft = " + f(k.fb, 1) + "（" + reason + "）");
        } else if (!k.fbinfo->old_rule) {
            const LtbDetail& d = *k.fbinfo;
            std::string l1 = I + "横座屈（新規準）：lb = " + f(k.lb, 0) + " mm" + (cant ? "（2L）" : "") + "、C = " + f(d.C, 2);
            if (!d.how.empty()) l1 += "（" + d.how + "）";
            line(l1);
            // d.My is the yield moment F·Zx, not the weak-axis moment that CheckPos calls My.
            // Dividing by 1e6 turns N·mm into kN·m.
            line(I + "Me = C√(π⁴E²·Iy·Iw/lb⁴ ＋ π²E·Iy·G·J/lb²) = " + f(d.Me / 1e6, 1) + " kN·m   My = F·Zx = " +
                 f(d.My / 1e6, 1) + " kN·m");
            // ν is worked out again for the printed line. At λb = eλb it reaches 2.167, so the
            // middle formula gives 0.6F/2.167 and joins the last one, F/(2.17λb²), almost without
            // a step.
            const double nu = 1.5 + 2.0 / 3.0 * std::pow(d.lam_b / d.elb, 2);
            line(I + "λb = √(My/Me) = " + f(d.lam_b, 3) + "   pλb = " + float_text(d.plb) + "   eλb = 1/√0.6 = " +
                 f(d.elb, 3) + "   ν = 3/2 + 2/3(λb/eλb)² = " + f(nu, 3));
            std::string formula;
            if (d.lam_b <= d.plb)
                formula = "λb ≦ pλb：fb = F/ν";
            else if (d.lam_b <= d.elb)
                formula = "pλb < λb ≦ eλb：fb = {1 − 0.4(λb − pλb)/(eλb − pλb)}F/ν";
            else
                formula = "eλb < λb：fb = F/(2.17λb²)";
            line(I + formula + "（≦ ft）" + x15 + " = " + f(k.fb, 1));
        } else {
            const LtbDetail& d = *k.fbinfo;
            std::string l1 = I + "横座屈（旧規準）：lb = " + f(k.lb, 0) + " mm、C = " + f(d.C, 2);
            if (!d.how.empty()) l1 += "（" + d.how + "）";
            line(l1);
            line(I + "fb1 = {1 − 0.4(lb/if)²/(CΛ²)}ft = " + f(d.fb1, 1) + "   fb2 = 89000/(lb·H/Af) = " + f(d.fb2, 1));
            line(I + "fb = max(fb1, fb2)（≦ ft）" + x15 + " = " + f(k.fb, 1));
        }

        // 3) Bending.
        line("3) 曲げ", "h2");
        // Compression is positive. N in kN times 1000 over A in mm2 gives N/mm2, so 100 kN on 5000
        // mm2 is 20 N/mm2.
        if (k.N != 0) {
            const double s = std::fabs(k.N) * 1000 / p.A;
            if (k.N > 0)
                line(I + "軸力 N = " + fmt_num(k.N) + " kN（圧縮）  σc = N/A = " + f(s, 1) + " N/mm2");
            else
                line(I + "軸力 N = " + fmt_num(k.N) + " kN（引張）  σt = N/A = " + f(s, 1) + " N/mm2");
        }
        if (weak && !cant && k.pos[1].x) {
            const std::string comb = get_string(c, "weak_comb", WEAK_ALL);
            // Without any strong-axis moment the point was placed by the combined ratio whatever
            // the setting (the check does so), and the note says how it was found.
            bool strong_flat = true;
            // Moments up to 1e-9 count as zero so that solver noise does not pass for a real
            // strong-axis moment. An empty curve also counts as flat.
            for (double v : sr.strong.curve)
                if (std::fabs(v) > 1e-9) strong_flat = false;
            const std::string rule = comb != WEAK_AT_STRONG || strong_flat ? "各位置の σbx/fb＋σby/ft が最大となる位置"
                                                                           : "強軸の設計曲げの位置";
            line(I + "スパン内の強軸・弱軸の組合せ：" + comb + "（" + rule + "  x = " + f(*k.pos[1].x, 2) +
                     " m、同じ位置の Mx・My を組み合わせる）",
                 "note");
        }
        for (int q = 0; q < 3; ++q) {
            const CheckPos& ps = k.pos[q];
            if (!ps.M) continue;
            std::string name = _pos_name(c, i, q);
            if (q == 1 && ps.x) name += "（" + _pos_label(c, i, q, k) + "）";
            std::string t = I + name + "：M = " + f(std::fabs(*ps.M), 1) + "  Mx = " + f(ps.Mx, 1) + "  My = " +
                            f(ps.My, 1) + " kN·m";
            if (theta != 0)
                t += "（θ = " + fmt_num(theta) + "°" + (weak ? "、弱軸荷重含む" : "") + "）";
            else if (weak)
                t += "（弱軸荷重含む）";
            line(t);
            // ratio_ok applies the stricter cantilever limit, so a ratio of 0.80 on a cantilever
            // is tagged "ng".
            line(II + "σbx = Mx/Zx = " + f(ps.sbx, 1) + "   σby = My/Zy = " + f(ps.sby, 1) +
                     "   σbx/fb ＋ σby/ft = " + f(ps.tM.first, 3) + " ＋ " + f(ps.tM.second, 3) + " = " + f(ps.rM, 3),
                 ratio_ok(ps.rM, cant) ? "" : "ng");
            if (ps.tMN && ps.rMN) {
                std::string formula;
                // c1 and t1 add the axial stress to the bending stress; c2 and t2 subtract it,
                // which checks the opposite edge of the section. These names must match those
                // stored in MNTerms, since an unknown one prints an empty formula.
                if (ps.tMN->name == "c1") formula = "σc/fc ＋ σbx/fb ＋ σby/ft";
                if (ps.tMN->name == "c2") formula = "(σbx ＋ σby − σc)/ft";
                if (ps.tMN->name == "t1") formula = "σt/ft ＋ (σbx ＋ σby)/ft";
                if (ps.tMN->name == "t2") formula = "(σbx − σt)/fb ＋ σby/ft";
                std::string terms;
                for (size_t n = 0; n < ps.tMN->terms.size(); ++n) terms += (n ? " ＋ " : "") + f(ps.tMN->terms[n], 3);
                line(II + "曲げ＋軸力：" + formula + " = " + terms + " = " + f(*ps.rMN, 3),
                     ratio_ok(*ps.rMN, cant) ? "" : "ng");
            }
        }

        // 4) Shear and end bolts.
        line("4) せん断・端部ボルト", "h2");
        const std::string bname = bolt_name(c);
        const BoltKind* bk = find_bolt(bname);
        const double area = bolt_area(k.bsize);
        // The factors are collected as text to explain how the base value leads to k.Ra, which is
        // printed from the check and not multiplied out here.
        std::string factors;
        if (get_bool(c, "bolt_double", false)) factors += " × 2（二面せん断）";
        if (bname == "F8T") factors += " × 0.40/0.45（F8T：すべり係数 0.40）";
        if (short_term) factors += " × 1.5（短期）";
        std::string ra = I + "Ra = " + f(bk->fs, 1) + " × π·d²/4 = " + f(bk->fs * area / 1000, 1) + factors + " = " +
                         f(k.Ra, 1) + " kN/本（" + bk->full + "、" + k.bsize + "）  n = " + std::to_string(k.nb);
        if (k.bstd) ra += "（標準仕口）";
        line(ra);
        for (int q = 0; q < 3; ++q) {
            const CheckPos& ps = k.pos[q];
            if (!ps.Q) continue;
            line(I + _pos_name(c, i, q) + "：Q = " + f(std::fabs(*ps.Q), 1) + " kN  τ = Q/Aw = " + f(ps.tau, 1) +
                     "  τ/fs = " + f(ps.r_web, 3),
                 ratio_ok(ps.r_web, cant) ? "" : "ng");
            if (ps.r_bolt) {
                // The verdict uses judge::ok on the ratio alone, so the 0.75 cantilever limit of
                // ratio_ok does not apply to bolts.
                line(II + "R = √(Qx² ＋ Qy² ＋ N²) = √(" + f(std::fabs(*ps.Q), 1) + "² ＋ " + f(ps.Qw, 1) + "² ＋ " +
                         f(std::fabs(k.N), 1) + "²) = " + f(ps.Qb, 1) + " kN   R/(n·Ra) = " + f(ps.Qb, 1) + "/(" +
                         std::to_string(k.nb) + "×" + f(k.Ra, 1) + ") = " + f(*ps.r_bolt, 3),
                     judge::ok(*ps.r_bolt) ? "" : "ng");
            } else {
                // The notes are compared word for word with bolt_note, so a note reworded in the
                // check would leave the brackets empty here.
                std::string why;
                if (ps.bolt_note == "片持ちの固定端") why = "片持ちの固定端";
                if (ps.bolt_note == "端部曲げ") why = "端部に曲げ M = " + f(std::fabs(ps.M.value_or(0.0)), 1) + " kN·m";
                if (ps.bolt_note == "省略") why = "省略指定";
                if (ps.bolt_note == "本数0") why = "ボルト本数 0";
                line(II + "ボルト検討省略（" + why + "）", "note");
            }
        }

        // 5) Deflection.
        line("5) たわみ", "h2");
        line(I + "強軸の解析たわみ δ = " + f(std::fabs(sr.strong.delta_e), 2) + " mm（" + (cant ? "先端" : "中央") + "）");
        if (theta != 0 || weak) {
            line(I + "δx = δ·cosθ = " + f(std::fabs(k.dx), 2) + "   δy = δ·sinθ·Ix/Iy" + (weak ? " ＋ δ(弱軸荷重)" : "") +
                 " = " + f(std::fabs(k.dy), 2) + " mm");
            line(I + "δ = √(δx² ＋ δy²) = " + f(k.delta, 2) + " mm");
        }
        // Written as a negation so that a NaN ratio counts as failed. With dlim = 300 the ratio
        // may reach 1/300 and still pass.
        const bool dl_ng = !(k.dL <= 1.0 / k.dlim);
        // Ly differs from the span when supports inside it hold the weak axis. Each deflection is
        // then measured against its own length: δx = 10 mm over 6000 mm and δy = 6 mm over 3000 mm
        // give √(0.00167² + 0.002²) = 0.0026, or 1/384.
        if (std::fabs(k.Ly - Lm) > 1e-12) {
            line(I + "弱軸の中間支点 n = " + std::to_string(n_sup(c, i)) +
                     "：δ(弱軸荷重) は中間支点間の最大値、弱軸の支点間 Ly = " + f(k.Ly * 1000, 0) + " mm",
                 "note");
            line(I + "δ/L = √((δx/L)² ＋ (δy/Ly)²) = √((" + f(std::fabs(k.dx), 2) + "/" + f(Lm * 1000, 0) + ")² ＋ (" +
                     f(std::fabs(k.dy), 2) + "/" + f(k.Ly * 1000, 0) + ")²) = " + ratio_text(k.dL) + "   制限 1/" +
                     fmt_num(k.dlim),
                 dl_ng ? "ng" : "");
        } else {
            line(I + "δ/L = " + f(k.delta, 2) + "/" + f(Lm * 1000, 0) + " = " + ratio_text(k.dL) + "   制限 1/" +
                     fmt_num(k.dlim) + (cant ? "（片持ち）" : ""),
                 dl_ng ? "ng" : "");
        }

        // The verdict is the stored one, not a count of the "ng" lines above; the names come from
        // the failed entries of k.checks.
        if (k.ok) {
            line("判定：OK", "h2");
        } else {
            std::string names;
            for (const auto& [label, passed] : k.checks)
                if (!passed) names += (names.empty() ? "" : "、") + label;
            line("判定：NG（" + names + "）", "ng");
        }
    }
    return L;
}

}  // namespace torvi::sbeam
