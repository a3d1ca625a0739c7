// The joint shear checks of one direction: first stage (allowable stress), guarantee design
// (ultimate joint shear strength against the design shear at the mechanism) and joint hoops.
#include <algorithm>
#include <cmath>

#include "core/entries.h"
#include "core/input_error.h"
#include "core/numbers.h"
#include "tools/rcjoint/joint_calc.h"

namespace torvi::rcjoint {

double _ba(double b, double lim) { return std::min({b / 2.0, lim, b + lim}); }

std::string verdict_text(const std::optional<bool>& ok, bool undecided) {
    if (undecided) return std::string(UNDECIDED);
    if (!ok) return "−";
    return *ok ? "OK" : "NG";
}

namespace {

const BeamEnd* ptr(const std::optional<BeamEnd>& b) { return b ? &*b : nullptr; }

std::string beam_who(const BeamEnd& b) {
    std::string who = side_name(b.side) + "の梁";
    if (!b.name.empty()) who += "「" + b.name + "」";
    return who;
}

struct Node {
    double value = 0;
    std::string how;
    std::optional<NodeDetail> detail;
};

// Node moment of a beam for one tension side: from the beam-end shear when given, else from the
// far-end moment over the clear span, else by the span ratio.
Node node_moment(const BeamEnd* b, bool top, const opt& Qb) {
    Node n;
    if (!b) return n;
    const double Mu = top ? b->v.Myt : b->v.Myb;
    const double f = b->face;
    NodeDetail d;
    d.mu = Mu;
    if (Qb) {
        n.value = Mu + *Qb * f / 1000.0;
        n.how = "Mu + Qb·f = " + fmt_fixed(Mu, 1) + " + " + fmt_g(*Qb) + "×" + fmt_g(f) + "/1000";
        d.how = "qb";
        d.q = *Qb;
        d.f = f;
    } else {
        // Both rules divide by the clear span: a span under the column depth has none.
        if (b->L0 <= 0) throw InputError(beam_who(*b) + "の内法スパン L が 0 以下です（ℓb・L を確認してください）");
        if (b->far) {
            const double Mf = top ? b->far->Myb : b->far->Myt;
            const double q = (Mu + Mf) / b->L0 * 1000.0;
            n.value = Mu + q * f / 1000.0;
            n.how = "Mu + Qb·f、Qb = (Mu + Mu他端)/L = (" + fmt_fixed(Mu, 1) + "+" + fmt_fixed(Mf, 1) + ")/" + fmt_g(b->L0) +
                    " = " + fmt_fixed(q, 1) + " kN、f = " + fmt_g(f);
            d.how = "far";
            d.mf = Mf;
            d.L = b->L0;
            d.q = q;
            d.f = f;
        } else {
            n.value = Mu * b->span / b->L0;
            n.how = "Mu·ℓb/L = " + fmt_fixed(Mu, 1) + "×" + fmt_g(b->span) + "/" + fmt_g(b->L0);
            d.how = "span";
            d.lb = b->span;
            d.L = b->L0;
        }
    }
    d.fac = b->fac;
    n.detail = d;
    return n;
}

std::string tu_text(const BeamEnd* main, bool top, const BeamEnd* comp, bool comp_top, double sg) {
    // A side without a beam has nothing to compose, as its node moment has not.
    if (!main && !comp) return {};
    const double fm = main ? main->fac : 0.0;
    if (fm == 1.0 && !comp) return {};
    auto tu = [](const BeamEnd* b, bool t) { return b ? (t ? b->v.Tut : b->v.Tub) : 0.0; };
    std::string s = fmt_fixed(tu(main, top), 1) + "×" + fmt_g(fm, 4);
    if (comp)
        s += std::string(sg > 0 ? " + " : " − ") + fmt_fixed(tu(comp, comp_top), 1) + "×" + fmt_g(comp->fac, 4);
    return s;
}

ShortRec first_stage(const DirResult& r, const CalcInput& in, bool positive) {
    ShortRec s;
    const BeamEnd* L = ptr(r.beamL);
    const BeamEnd* R = ptr(r.beamR);
    // Positive loading: the left beam in top tension, the right in bottom tension.
    const bool topL = positive, topR = !positive;
    auto j_of = [](const BeamEnd* b, bool top) -> opt {
        if (!b) return std::nullopt;
        return top ? b->v.jt : b->v.jb;
    };
    auto my_of = [&](const BeamEnd* b, bool top) -> opt {
        if (!b) return std::nullopt;
        double my = top ? b->v.Myt : b->v.Myb;
        if (top && in.slab_none_s && !b->Myt_ov) my = b->Myt0;
        return my * b->fac;
    };
    s.j1 = j_of(L, topL);
    s.j2 = j_of(R, topR);
    double jsum = 0;
    int nj = 0;
    for (const opt& j : {s.j1, s.j2})
        if (j) jsum += *j, ++nj;
    s.jm = jsum / nj;
    const double den = r.H * (1.0 - r.D / r.Lav);
    if (r.Lav != 0.0 && den > 0) s.xi = *s.jm / den;
    s.MyL = my_of(L, topL);
    s.MyR = my_of(R, topR);
    if (s.MyL) s.SMj += *s.MyL / *s.j1 * 1000.0;
    if (s.MyR) s.SMj += *s.MyR / *s.j2 * 1000.0;
    // A column shear counts by its size: one entered with the sign that analysis output gives
    // the negative loading would turn QDj2 negative and pass the joint whatever its shear.
    if (const opt& qd = (positive ? in.pos : in.neg).QD) s.QD = std::fabs(*qd);
    s.valid = s.xi && *s.xi > 0.0 && *s.xi < 1.0;
    if (s.valid) {
        const double xi = *s.xi;
        s.QDj1 = r.a_s * s.SMj * (1.0 - xi);
        if (s.QD) s.QDj2 = r.a_s * *s.QD * (1.0 - xi) / xi;
        if (in.method == "My" || !s.QDj2) s.QDj = s.QDj1;
        else if (in.method == "QD") s.QDj = s.QDj2;
        else s.QDj = std::min(*s.QDj1, *s.QDj2);
        if (r.QAj > 0) s.ratio = *s.QDj / r.QAj;
        // The limit itself, no tolerance; without a positive QAj the joint cannot pass.
        s.ok = s.ratio && *s.ratio <= r.lim;
    }
    if (in.skip_short) s.ok.reset();
    else s.undecided = !s.valid;
    return s;
}

GuaRec guarantee(const DirResult& r, const CalcInput& in, bool positive) {
    GuaRec g;
    const double sg = positive ? 1.0 : -1.0;
    const LoadIn& ld = positive ? in.pos : in.neg;
    const BeamEnd* L = ptr(r.beamL);
    const BeamEnd* R = ptr(r.beamR);
    const BeamEnd* cL = ptr(r.compL);
    const BeamEnd* cR = ptr(r.compR);
    g.mode = positive ? r.mode : r.mode_n;
    g.sL = positive ? 'L' : 'R';
    g.sR = positive ? 'R' : 'L';
    const BeamEnd* first = positive ? L : R;
    const BeamEnd* second = positive ? R : L;
    auto Tut = [](const BeamEnd* b) { return b ? b->v.Tut * b->fac : 0.0; };
    auto Tub = [](const BeamEnd* b) { return b ? b->v.Tub * b->fac : 0.0; };
    // Components always use their positive-loading bars (comp L top, comp R bottom).
    g.Tu_c = Tut(first) + sg * Tut(cL);
    g.Tu2_c = Tub(second) + sg * Tub(cR);
    g.Tu_how = tu_text(first, true, cL, true, sg);
    g.Tu2_how = tu_text(second, false, cR, false, sg);
    g.Tu = ld.Tu ? *ld.Tu : g.Tu_c;
    g.Tu2 = ld.Tu2 ? *ld.Tu2 : g.Tu2_c;

    const Node m1 = node_moment(first, true, ld.Qb);
    const Node m2 = node_moment(second, false, ld.Qb2);
    // First term: comp L (top) in positive, comp R (bottom) in negative loading; second term the other.
    const BeamEnd* c1 = positive ? cL : cR;
    const BeamEnd* c2 = positive ? cR : cL;
    const bool c1_top = positive, c2_top = !positive;
    Node n1 = node_moment(c1, c1_top, std::nullopt);
    Node n2 = node_moment(c2, c2_top, std::nullopt);
    auto fac = [](const BeamEnd* b) { return b ? b->fac : 0.0; };
    g.Mb_c = m1.value * fac(first) + sg * n1.value * fac(c1);
    g.Mb2_c = m2.value * fac(second) + sg * n2.value * fac(c2);
    g.Mb_how = m1.how;
    g.Mb2_how = m2.how;
    g.Mb_d = m1.detail;
    g.Mb2_d = m2.detail;
    auto comp_detail = [&](Node& n, const BeamEnd* c) -> std::optional<NodeDetail> {
        if (!c || !n.detail) return std::nullopt;
        n.detail->fac = c->fac * sg;
        n.detail->name = c->name;
        return n.detail;
    };
    g.Mb_comp = comp_detail(n1, c1);
    g.Mb2_comp = comp_detail(n2, c2);
    g.Mb_ov = ld.Mb.has_value();
    g.Mb2_ov = ld.Mb2.has_value();
    g.Mb = g.Mb_ov ? *ld.Mb : g.Mb_c;
    g.Mb2 = g.Mb2_ov ? *ld.Mb2 : g.Mb2_c;

    const bool column = g.mode == "柱";
    if (column) {
        auto len = [](const BeamEnd* main, const BeamEnd* comp) {
            const BeamEnd* b = main ? main : comp;
            return b ? b->span * b->fac : 0.0;
        };
        g.hc = len(L, cL);
        g.hc2 = len(R, cR);
    } else {
        g.hc = r.hu;
        g.hc2 = r.hl;
    }
    if (ld.hc) g.hc = *ld.hc;
    if (ld.hc2) g.hc2 = *ld.hc2;
    g.Qcu = g.hc + g.hc2 > 0 ? 2.0 * (g.Mb + g.Mb2) / (g.hc + g.hc2) * 1000.0 : 0.0;
    g.QDuv = g.Tu + g.Tu2 - g.Qcu;
    g.QDu = column ? g.QDuv * r.D / r.Dbc : g.QDuv;
    const double q = std::fabs(g.QDu);
    g.QDju = r.a_u * q;
    // The margin is cut down to two decimals; the hair absorbs representation error.
    if (q > 0) g.rg = std::floor(r.Vju / q * 100.0 + 1e-9) / 100.0;
    const bool useV = r.sel == "Vju" || r.sel == "両方";
    const bool useQ = r.sel == "QAj" || r.sel == "両方";
    if (useV) g.okV = !g.rg || *g.rg >= r.a_u;
    if (useQ) {
        if (r.QAj > 0) {
            g.rq = g.QDju / r.QAj;
            g.okQ = *g.rq <= 1.0;
        } else {
            // No allowable joint shear: the check fails, as the first stage does.
            g.okQ = false;
        }
    }
    g.ok = (!g.okV || *g.okV) && (!g.okQ || *g.okQ);
    if (in.skip_gua) {
        g.okV.reset();
        g.okQ.reset();
        g.ok.reset();
        g.rq.reset();
    }
    return g;
}

HoopRec hoop_check(const CalcInput& in, double B) {
    HoopRec h;
    h.n = in.hn;
    h.dia = in.hdia;
    h.s = in.hs.value_or(0.0);
    h.sa = in.hsa.value_or(0.0);
    const opt area = table_value(AREA, h.dia);
    if (h.n > 0 && h.s > 0 && area) {
        h.pw = double(h.n) * *area / (B * h.s);
        h.ok_d = *area >= *table_value(AREA, "D10");
        h.ok_pw = *h.pw >= 0.002;
        h.ok_s = h.s <= 150.0 && (h.sa <= 0 || h.s <= 1.5 * h.sa);
        h.ok = *h.ok_d && *h.ok_pw && *h.ok_s;
    } else {
        h.undecided = true;
    }
    return h;
}

// Overflow of very large entries gives inf or NaN silently; a result must never carry one. The
// shared check, taught the records of a joint.
struct FiniteCheck : entry::FiniteCheck {
    using entry::FiniteCheck::operator();
    void operator()(const BeamEnd& b) {
        for (double x : {b.L0, b.face, b.b2, b.top.dt, b.top.d, b.top.T, b.bot.dt, b.bot.d, b.bot.T, b.as, b.Ts, b.ds,
                         b.Myt0, b.calc.jt, b.calc.jb, b.calc.Myt, b.calc.Myb, b.calc.Tut, b.calc.Tub})
            (*this)(x);
        if (b.far) (*this)(b.far->Myt), (*this)(b.far->Myb);
    }
    void operator()(const ShortRec& s) {
        for (const opt& x : {s.jm, s.xi, s.MyL, s.MyR, s.QDj1, s.QDj2, s.QDj, s.ratio}) (*this)(x);
        (*this)(s.SMj);
    }
    void operator()(const std::optional<NodeDetail>& d) {
        if (d) (*this)(d->q);
    }
    void operator()(const GuaRec& g) {
        for (double x : {g.Tu_c, g.Tu2_c, g.Mb_c, g.Mb2_c, g.Qcu, g.QDuv, g.QDu, g.QDju}) (*this)(x);
        for (const opt& x : {g.rg, g.rq}) (*this)(x);
        for (const auto* d : {&g.Mb_d, &g.Mb2_d, &g.Mb_comp, &g.Mb2_comp}) (*this)(*d);
    }
};

void require_finite(const DirResult& r) {
    FiniteCheck f;
    for (const auto* b : {&r.beamL, &r.beamR, &r.compL, &r.compR})
        if (*b) f(**b);
    for (double x : {r.H, r.Lav, r.bb, r.b1, r.b2, r.bj, r.Dj, r.bju, r.QAj, r.Vju}) f(x);
    f(r.short_pos);
    f(r.short_neg);
    f(r.gua_pos);
    f(r.gua_neg);
    f(r.hoop.pw);
    f.require();
}

}  // namespace

DirResult check_direction(const CalcInput& in) {
    DirResult r;
    r.dir = in.dir;
    r.code = in.code;
    r.std_ = in.std_;
    r.shape = in.shape;
    r.light = in.light;
    if (!(in.Fc > 0) || !in.D || !in.B || !(*in.D > 0) || !(*in.B > 0))
        throw InputError("Fc・柱せい・柱幅を入力してください");
    // A present column without a height would halve H and double Qcu.
    if (in.up && !(in.hu > 0)) throw InputError("上の柱の高さ hu は正の値を入力してください");
    if (in.dn && !(in.hl > 0)) throw InputError("下の柱の高さ hl は正の値を入力してください");
    r.Fc = in.Fc;
    r.D = *in.D;
    r.B = *in.B;
    r.hu = in.hu;
    r.hl = in.hl;
    if (in.L.ex) r.beamL = calc_beam(in.L, in);
    if (in.R.ex) r.beamR = calc_beam(in.R, in);
    if (in.L2) r.compL = calc_beam(*in.L2, in);
    if (in.R2) r.compR = calc_beam(*in.R2, in);
    // A cleared factor stores 0, which would zero every QDj or pass every margin.
    // An increase factor below 1 lowers the design force and passes joints that fail.
    r.a_s = entry::at_least(in.alpha_s.value_or(1.0), 1.0, "一次設計の割増係数 α");
    r.a_u = entry::at_least(in.alpha_u.value_or(1.1), 1.0, "保証設計の割増係数 α");
    r.lim = in.lim.value_or(1.0);

    std::vector<const BeamEnd*> mains;
    for (const auto* b : {ptr(r.beamL), ptr(r.beamR)})
        if (b) mains.push_back(b);
    const double nb = double(mains.size());
    r.H = (r.hu + r.hl) / 2.0;
    for (const auto* b : mains) {
        r.Lav += b->span * b->fac / nb;
        r.bb += b->bb / nb;
        r.b1 += b->b1 / nb;
        r.b2 += b->b2 / nb;
    }
    r.kA = *table_value(KAPPA_A, r.shape);
    r.k = *table_value(KAPPA, r.shape);
    r.phi = in.orth_both ? 1.0 : 0.85;
    const bool one_beam = r.shape == "ト" || r.shape == "L";
    // A reduction factor or the Dj factor above 1 (a slipped decimal point) would raise QAj or
    // Vju by as much and pass the joint.
    if (in.phiA && *in.phiA > 1.0) throw InputError("低減係数 φA は 1.0 以下の値を入力してください");
    if (one_beam && in.dj_coef && *in.dj_coef > 1.0) throw InputError("ト・L形の Dj 係数は 1.0 以下の値を入力してください");
    // The form's own range is 0 < factor ≤ 1: zero or less turns Vju negative.
    if (one_beam && in.dj_coef) entry::positive(*in.dj_coef, "ト・L形の Dj 係数");
    if (in.phiA) {
        r.phiA = *in.phiA;
        r.phiA_how = "直接入力";
    } else if (one_beam && in.ldh && *in.ldh != 0.0) {
        r.phiA = std::min(1.0, *in.ldh / (0.75 * r.D));
        r.phiA_how = "ldh/(0.75D) = " + fmt_g(*in.ldh) + "/(0.75×" + fmt_g(r.D) + ")";
    } else {
        r.phiA = 1.0;
    }
    r.fs = 1.5 * std::min(r.Fc / 30.0, 0.49 + r.Fc / 100.0) * (r.light ? 0.9 : 1.0);
    r.ba1 = _ba(r.b1, r.D / 4.0);
    r.ba2 = _ba(r.b2, r.D / 4.0);
    r.bj = r.bb + r.ba1 + r.ba2;
    r.Dj = one_beam ? in.dj_coef.value_or(0.75) * r.D : r.D;
    r.bau1 = _ba(r.b1, r.Dj / 4.0);
    r.bau2 = _ba(r.b2, r.Dj / 4.0);
    r.bju = r.bb + r.bau1 + r.bau2;
    r.Fj = 0.8 * std::pow(r.Fc, 0.7);
    r.QAj = r.phiA * r.kA * (r.fs - 0.5) * r.bj * r.D / 1000.0;
    r.Vju = r.k * r.phi * r.Fj * r.bju * r.Dj / 1000.0;

    r.skip_short = in.skip_short;
    r.short_pos = first_stage(r, in, true);
    r.short_neg = first_stage(r, in, false);

    r.mode = in.mode;
    r.mode_n = in.mode_n;
    if (r.std_ == "旧規準") r.sel = "Vju";
    else if (r.std_ == "両方") r.sel = "両方";
    else r.sel = in.ustr == "自動" ? std::string("両方") : in.ustr;
    double Db_mean = 0;
    for (const auto* b : mains) Db_mean += b->Db / nb;
    r.Dbc = in.Dbc && *in.Dbc != 0.0 ? *in.Dbc : Db_mean;
    r.skip_gua = in.skip_gua;
    r.gua_pos = guarantee(r, in, true);
    r.gua_neg = guarantee(r, in, false);
    r.hoop = hoop_check(in, r.B);

    require_finite(r);

    r.undecided = r.short_pos.undecided || r.short_neg.undecided || r.hoop.undecided;
    bool ok = !r.undecided;
    for (const auto& v : {r.short_pos.ok, r.short_neg.ok, r.gua_pos.ok, r.gua_neg.ok, r.hoop.ok})
        if (v && !*v) ok = false;
    r.all_ok = ok;
    return r;
}

CalcResult calculate(const ojson& c, std::optional<double> lim) {
    CalcResult res;
    std::optional<Prepared> prep;
    for (char d : {'X', 'Y'}) {
        if (!shape_of(c, d).shape) continue;
        if (!prep) prep = prepare(c);
        std::optional<CalcInput> in = to_calc(c, d, *prep);
        if (lim) in->lim = *lim;
        DirResult r = check_direction(*in);
        (d == 'X' ? res.X : res.Y) = std::move(r);
    }
    if (!res.X && !res.Y) throw InputError("梁を配置してください（上側・下側・左側・右側の少なくとも1本）");
    const DirResult& first = res.X ? *res.X : *res.Y;
    res.std_ = first.std_;
    res.skip_short = first.skip_short;
    res.skip_gua = first.skip_gua;
    res.sel = first.sel;
    res.all_ok = (!res.X || res.X->all_ok) && (!res.Y || res.Y->all_ok);
    return res;
}

}  // namespace torvi::rcjoint
