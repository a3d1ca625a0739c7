/*
 * Turns a steel beam case into a frame model for one bending axis and solves it for moments,
 * shears, reactions and deflections. _rc_case builds the model with the loads and stiffness of
 * that axis, and analyze_axis then picks the solver: the general beam engine, or analyze_sub once
 * a span has intermediate supports. analyze_sub splits spans into elements between supports, gets
 * their load terms from _sub_fef, solves the joint rotations with solve_banded and rebuilds the
 * span results from them. Lengths are in metres and deflections in millimetres, and bad input or a
 * singular system ends in an InputError.
 */
#include "tools/sbeam/steel_axis.h"

#include <algorithm>
#include <cmath>

#include "core/input_error.h"
#include "core/numbers.h"
#include "tools/beam/beam_case.h"
#include "tools/sbeam/sbeam_case.h"

namespace torvi::sbeam {

using beam::MID;
using beam::NDIV;
using beam::NPTS;

namespace {

const char* const MSG_SINGULAR = "支点が不足しているため解析できません";

// Cantilever types go to the engine as simple beams. A type that matches none of the known ones is
// passed on unchanged.
std::string engine_beam_type(const ojson& c) {
    if (is_cant_type(c)) return beam::BT_SIMPLE;
    const std::string bt = bt_old(get_string(c, "beam_type", BT_CONT));
    if (bt == BT_CONT) return beam::BT_CONT;
    if (bt == BT_SIMPLE) return beam::BT_SIMPLE;
    return bt;
}

}  // namespace

// Builds a new model and leaves c untouched. props must hold one section per span in span order,
// since both are read with the same index. Call it once per axis: weak selects the end moments,
// the loads, the self weight rule and the second moment of area.
ojson _rc_case(const ojson& c, const std::vector<SectionProps>& props, bool weak) {
    const ojson& spans = beam::spans_of(c);
    if (props.size() != spans.size()) throw InputError("スパンの数が一致しません");
    ojson m = beam::new_case(get_string(c, "title", ""));
    std::string bt = engine_beam_type(c);
    const double mL = beam::number_or(c, weak ? "mapp_wL" : "mapp_L", 0.0, "端部の作用モーメント");
    const double mR = beam::number_or(c, weak ? "mapp_wR" : "mapp_R", 0.0, "端部の作用モーメント");
    const auto [fL, fR] = end_fix(c);
    // A single simple span with an applied end moment or a fixed end is solved as continuous,
    // so that the moment and the fixity act.
    if (spans.size() == 1 && bt == beam::BT_SIMPLE && !is_cant_type(c) && (mL != 0 || mR != 0 || fL || fR))
        bt = beam::BT_CONT;
    m["beam_type"] = bt;
    m["mapp_L"] = mL;
    m["mapp_R"] = mR;
    m["mapp_at_support"] = true;
    m["cantilever"] = c.contains("cantilever") ? c["cantilever"] : ojson("なし");
    m["axes"] = c.contains("axes") ? c["axes"] : ojson::array();
    m["method"] = "精算";
    m["fix_L"] = fL;
    m["fix_R"] = fR;
    m["m0_mode"] = beam::M0_MAX;
    // A factor of 1 keeps delta equal to the elastic deflection, because analyze_sub multiplies by
    // it.
    m["kdef"] = 1.0;
    m["do_section"] = false;
    m["cant_rot"] = true;

    const bool wind = is_wind(c);
    ojson out = ojson::array();
    for (size_t i = 0; i < spans.size(); ++i) {
        const ojson& sp = spans[i];
        const SectionProps& p = props[i];
        const double L = beam::number_or(sp, "L", 0.0, "スパン長さ L");
        ojson s = beam::new_span(L, 1, 1, 1.0);
        s["load_mode"] = get_string(sp, "load_mode", "new");
        ojson loads = ojson::array();
        // Each load belongs to one axis only; a load without the weak flag counts as a strong-axis
        // load.
        if (sp.contains("loads") && sp["loads"].is_array())
            for (const auto& l : sp["loads"])
                if (beam::flag_or(l, "weak", false) == weak) loads.push_back(l);
        s["loads"] = std::move(loads);
        const bool self_auto = beam::flag_or(sp, "self_auto", true);
        const double self_w = beam::number_or(sp, "self_w", 0.0, "自重");
        // Tested before the axis is considered, so a negative entered weight is refused even when
        // this axis carries no self weight.
        if (!self_auto && self_w < 0) throw InputError(std::to_string(i + 1) + "番目の梁の自重を確認してください");
        // The self weight acts about the weak axis of a wind beam and the strong axis of a small beam.
        const bool carries_self = weak ? wind : get_string(c, "member", MEMBER_BEAM) == MEMBER_BEAM;
        if (carries_self) {
            s["self_auto"] = self_auto;
            s["self_w"] = self_w;
            s["w_auto"] = p.w;
        } else {
            // Both fields are set so that the span has an entered weight of zero and not an
            // automatic one.
            s["self_auto"] = false;
            s["self_w"] = 0.0;
        }
        // N·mm² to kN·m²: 1 kN·m² is 1e9 N·mm², so 2e13 N·mm² becomes 20000.
        s["EI"] = E_STEEL * (weak ? p.Iy : p.Ix) * 1e-9;
        // Only the weak axis of a wind beam gets this entry, and a positive value is what sends
        // the model to analyze_sub.
        if (weak && wind) s["n_sup"] = n_sup(c, i);
        out.push_back(std::move(s));
    }
    m["spans"] = std::move(out);
    return m;
}

namespace {
// Moves each engine result into the base part of an AxisSpan; the fields that AxisSpan adds keep
// their defaults.
std::vector<AxisSpan> analyze_axis_plain(ojson& model) {
    std::vector<AxisSpan> out;
    for (auto& r : beam::analyze(model, false)) {
        AxisSpan a;
        static_cast<beam::SpanResult&>(a) = std::move(r);
        out.push_back(std::move(a));
    }
    return out;
}
}  // namespace

namespace {
// The length of span i; a span without one is named in the steel tool's own words (it has no B
// or D entries).
double span_length(const ojson& span, size_t i) {
    std::optional<double> L;
    // A length of the wrong type is treated like a missing one, so both end in the same message
    // below.
    try {
        L = beam::opt_number(span, "L", "L");
    } catch (const InputError&) {
        L.reset();
    }
    // Written as a negated comparison so that NaN is refused along with zero and negative lengths.
    // The message counts spans from 1.
    if (!L || !(*L > 0)) throw InputError(std::to_string(i + 1) + "番目の梁の L を確認してください");
    return *L;
}
void check_lengths(const ojson& model) {
    const ojson& spans = beam::spans_of(model);
    for (size_t i = 0; i < spans.size(); ++i) span_length(spans[i], i);
}
}  // namespace

// Lengths are checked first, before either solver divides by them. One span with a positive n_sup
// sends the whole model to analyze_sub, including its other spans. A value of 0.5 also counts
// here; it is truncated to 0 there and the span is solved as a single element.
std::vector<AxisSpan> analyze_axis(ojson& model) {
    check_lengths(model);
    bool sub = false;
    for (const auto& s : beam::spans_of(model))
        if (s.contains("n_sup") && s["n_sup"].is_number() && s["n_sup"].get<double>() > 0) sub = true;
    if (sub) return analyze_sub(model);
    return analyze_axis_plain(model);
}

// Simpson's rule; n must be even and positive. With n = 4 the weights are 1, 4, 2, 4, 1.
double _simpson(const std::function<double(double)>& f, double a, double b, int n) {
    const double h = (b - a) / n;
    double s = f(a) + f(b);
    for (int k = 1; k < n; ++k) s += (k % 2 ? 4.0 : 2.0) * f(a + k * h);
    return s * h / 3.0;
}

// Fixed-end moments CL and CR and simple-beam reactions RL and RR of the piece xa to xb, taken as
// a beam of its own. P = 12 at t = 2 on l = 6 gives CL = 12·2·16/36 = 10.67, CR = 12·4·4/36 =
// 5.33, RL = 8 and RR = 4.
SubFef _sub_fef(const beam::SpanLoad& sl, double xa, double xb, bool last) {
    const double L = sl.L, l = xb - xa;
    double iq_cl = 0, iq_cr = 0, iq_rl = 0, iq = 0;
    const double fa = xa / L * NDIV, fb = xb / L * NDIV;
    const double ka_r = std::round(fa), kb_r = std::round(fb);
    const long ka = long(ka_r), kb = long(kb_r);
    // The samples can be reused only if both ends fall on grid points and the number of intervals
    // between them is even, as Simpson's rule needs. The tolerance absorbs the rounding in xa and
    // xb. If NDIV were 100, halves would meet at point 50 and qualify, while thirds would fall at
    // 33.3 and be sampled afresh.
    if (std::fabs(fa - ka_r) < 1e-9 && std::fabs(fb - kb_r) < 1e-9 && (kb - ka) % 2 == 0 && ka >= 0 && kb <= NDIV) {
        // On the span's own grid: reuse its sampled intensities.
        const double h = L / NDIV;
        // t is the distance from the piece's left end. The common factor h/3 is applied after the
        // sum.
        auto add = [&](double w, double q, double t) {
            iq_cl += w * q * t * (l - t) * (l - t) / (l * l);
            iq_cr += w * q * t * t * (l - t) / (l * l);
            iq_rl += w * q * (l - t) / l;
            iq += w * q;
        };
        add(1, sl.q[ka], 0.0);
        add(1, sl.q[kb], l);
        for (long k = ka + 1; k < kb; ++k) add((k - ka) % 2 ? 4.0 : 2.0, sl.q[k], sl.x[k] - xa);
        iq_cl *= h / 3;
        iq_cr *= h / 3;
        iq_rl *= h / 3;
        iq *= h / 3;
    } else {
        // Rebuilds the distributed intensity at any x from the self weight and the loads. Point
        // shapes are skipped because concentrated forces are added from sl.pts below.
        auto q = [&](double x) {
            double v = sl.wself;
            for (const auto& ld : sl.loads) {
                if (beam::is_point_shape(ld.shape)) continue;
                const double w = ld.prm.w * (ld.both ? 2.0 : 1.0);
                v += w * beam::load_width(ld.shape, ld.prm, L, x, 'L');
            }
            return v;
        };
        // One pass over the fresh samples for all four integrals.
        const int n = NDIV;
        const double h = l / n;
        for (int k = 0; k <= n; ++k) {
            const double t = k * h;
            const double w = (k == 0 || k == n) ? 1.0 : (k % 2 ? 4.0 : 2.0);
            const double qv = q(xa + t);
            iq_cl += w * qv * t * (l - t) * (l - t) / (l * l);
            iq_cr += w * qv * t * t * (l - t) / (l * l);
            iq_rl += w * qv * (l - t) / l;
            iq += w * qv;
        }
        iq_cl *= h / 3;
        iq_cr *= h / 3;
        iq_rl *= h / 3;
        iq *= h / 3;
    }
    double pcl = 0, pcr = 0, prl = 0, ptot = 0;
    for (const auto& [a, P] : sl.pts) {
        // The interval is open at its right end, so a force over an intermediate support is
        // counted once, by the piece to its right, where t = 0 puts all of it into RL and no
        // moment arises. The last piece also takes a force at the span end, which would otherwise
        // be lost.
        const bool inside = (a >= xa - 1e-12 && a < xb - 1e-12) || (last && std::fabs(a - xb) <= 1e-12);
        if (!inside) continue;
        const double t = a - xa;
        pcl += P * t * (l - t) * (l - t) / (l * l);
        pcr += P * t * t * (l - t) / (l * l);
        prl += P * (l - t) / l;
        ptot += P;
    }
    const double RL = iq_rl + prl;
    // RR is the remainder of the total load, so the two reactions balance it exactly.
    return {iq_cl + pcl, iq_cr + pcr, RL, iq + ptot - RL};
}

// Gaussian elimination with row pivoting on copies of K and F. A pivot below 1e-13 of the largest
// diagonal entry, or NaN, is reported as missing supports. An empty system returns an empty
// vector.
std::vector<double> _solve(std::vector<std::vector<double>> K, std::vector<double> F) {
    const size_t n = F.size();
    double scale = 0;
    for (size_t r = 0; r < n; ++r) scale = std::max(scale, std::fabs(K[r][r]));
    if (n == 0 || scale == 0) scale = 1.0;
    for (size_t c = 0; c < n; ++c) {
        size_t p = c;
        for (size_t r = c + 1; r < n; ++r)
            if (std::fabs(K[r][c]) > std::fabs(K[p][c])) p = r;
        if (!(std::fabs(K[p][c]) >= scale * 1e-13)) throw InputError(MSG_SINGULAR);
        std::swap(K[c], K[p]);
        std::swap(F[c], F[p]);
        for (size_t r = c + 1; r < n; ++r) {
            const double f = K[r][c] / K[c][c];
            if (f == 0) continue;
            for (size_t j = c; j < n; ++j) K[r][j] -= f * K[c][j];
            F[r] -= f * F[c];
        }
    }
    std::vector<double> u(n);
    for (size_t c = n; c-- > 0;) {
        double s = F[c];
        for (size_t j = c + 1; j < n; ++j) s -= K[c][j] * u[j];
        u[c] = s / K[c][c];
    }
    return u;
}

// Row exchanges can push entries out to 2·band right of the diagonal, so a row needs band + 1 +
// 2·band places; a band of 1 takes 4.
BandMatrix::BandMatrix(int n, int band) : n_(n), w_(std::max(band, 0)), a_(size_t(n) * (3 * w_ + 1), 0.0) {}

// The same elimination as _solve, limited to the band, so the work grows linearly with n for a
// fixed band. Entries of K outside the band must be zero.
std::vector<double> solve_banded(BandMatrix K, std::vector<double> F) {
    const int n = K.size(), w = K.band();
    double scale = 0;
    for (int r = 0; r < n; ++r) scale = std::max(scale, std::fabs(K.at(r, r)));
    if (n == 0 || scale == 0) scale = 1.0;
    for (int c = 0; c < n; ++c) {
        const int last_row = std::min(n - 1, c + w);
        // A pivot row can come from up to w rows below and reaches w columns past its own
        // diagonal, hence 2w.
        const int last_col = std::min(n - 1, c + 2 * w);
        int p = c;
        for (int r = c + 1; r <= last_row; ++r)
            if (std::fabs(K.at(r, c)) > std::fabs(K.at(p, c))) p = r;
        if (!(std::fabs(K.at(p, c)) >= scale * 1e-13)) throw InputError(MSG_SINGULAR);
        if (p != c) {
            for (int j = c; j <= last_col; ++j) std::swap(K.at(c, j), K.at(p, j));
            std::swap(F[c], F[p]);
        }
        for (int r = c + 1; r <= last_row; ++r) {
            const double f = K.at(r, c) / K.at(c, c);
            if (f == 0) continue;
            for (int j = c; j <= last_col; ++j) K.at(r, j) -= f * K.at(c, j);
            F[r] -= f * F[c];
        }
    }
    std::vector<double> u(n);
    for (int c = n - 1; c >= 0; --c) {
        double s = F[c];
        for (int j = c + 1; j <= std::min(n - 1, c + 2 * w); ++j) s -= K.at(c, j) * u[j];
        u[c] = s / K.at(c, c);
    }
    return u;
}

// Solves a beam whose inner spans may rest on intermediate supports. The order matters: rotations
// first, then element end forces, then the inner spans, and the overhangs last because their tip
// deflection needs the end slope of the neighbouring span.
std::vector<AxisSpan> analyze_sub(ojson& model) {
    const ojson& spans = beam::spans_of(model);
    const int n = int(spans.size());
    if (n == 0) throw InputError("スパンがありません");
    std::vector<double> Ls(n), EIs(n);
    std::vector<int> nsub(n, 0);
    for (int i = 0; i < n; ++i) {
        Ls[i] = span_length(spans[i], size_t(i));
        EIs[i] = beam::number_or(spans[i], "EI", 0.0, "曲げ剛性 EI");
        if (!(EIs[i] > 0)) throw InputError(std::to_string(i + 1) + "番目の梁の曲げ剛性 EI を確認してください");
        const double ns = beam::number_or(spans[i], "n_sup", 0.0, "弱軸の中間支点");
        // Compared before truncation, so a fraction above the limit is refused too. Negative
        // counts become 0 below.
        if (ns > MAX_SUB_SUPPORTS)
            throw InputError("弱軸の中間支点は 1 スパンあたり " + std::to_string(MAX_SUB_SUPPORTS) +
                             " か所以下としてください");
        nsub[i] = std::max(0, int(std::trunc(ns)));
    }
    std::vector<beam::SpanLoad> sl;
    sl.reserve(n);
    // Holds the fixed side, 'L' or 'R', of a cantilever span; empty marks an inner span, supported
    // at both ends.
    std::vector<beam::FixedSide> side(n);
    for (int i = 0; i < n; ++i) {
        sl.emplace_back(model, i);
        side[i] = beam::cant_side(model, i);
    }
    int first = -1, lastv = -1;
    for (int i = 0; i < n; ++i)
        if (!side[i]) {
            if (first < 0) first = i;
            lastv = i;
        }
    // With cantilevers alone there is no rotation to solve.
    if (first < 0) return analyze_axis_plain(model);
    const bool simple = beam::text_or(model, "beam_type", beam::BT_CONT) == beam::BT_SIMPLE;
    // Joint i is the left end of span i, so the last inner span ends at joint lastv + 1. Four
    // spans with an overhang at each end give a0 = 1 and b0 = 3.
    const int a0 = first, b0 = lastv + 1;
    const double fix_L = beam::number_or(model, "fix_L", 0.0, "左端の固定度");
    const double fix_R = beam::number_or(model, "fix_R", 0.0, "右端の固定度");
    const double mapp_L = beam::number_or(model, "mapp_L", 0.0, "左端の作用モーメント");
    const double mapp_R = beam::number_or(model, "mapp_R", 0.0, "右端の作用モーメント");
    const double kdef = beam::number_or(model, "kdef", 1.0, "変形増大係数");

    // Elements: the sub-spans of every inner span, with the rotation unknowns at their ends.
    // Every node is a vertical support, so only rotations are unknown; they are numbered in
    // order of first use from the left, which keeps the system within one off-diagonal.
    struct Elem {
        int span;
        double xa, xb, l, EI;
        int dl, dr;
        SubFef fe;
    };
    std::vector<Elem> el;
    // Two inner spans with one intermediate support in the first have rotations 0 to 3 when
    // continuous. The simple type needs 0 to 4, because the joint between the spans gets a
    // separate rotation on each side.
    int ndof = 0;
    std::vector<int> joint_dof(n + 1, -1);
    for (int i = first; i <= lastv; ++i) {
        if (side[i]) continue;
        const int m = nsub[i] + 1;
        for (int e = 0; e < m; ++e) {
            Elem E;
            E.span = i;
            E.xa = Ls[i] * e / m;
            E.xb = Ls[i] * (e + 1) / m;
            E.l = E.xb - E.xa;
            E.EI = EIs[i];
            // Left end: a joint (shared, or its own rotation at a hinge of the simple type) or
            // the previous element's right end.
            if (e == 0) {
                const int j = i;
                const bool hinge = simple && j > a0 && j < b0;
                if (hinge) {
                    E.dl = ndof++;
                } else {
                    if (joint_dof[j] < 0) joint_dof[j] = ndof++;
                    E.dl = joint_dof[j];
                }
            } else {
                E.dl = el.back().dr;
            }
            if (e == m - 1) {
                const int j = i + 1;
                const bool hinge = simple && j > a0 && j < b0;
                if (hinge) {
                    E.dr = ndof++;
                } else {
                    if (joint_dof[j] < 0) joint_dof[j] = ndof++;
                    E.dr = joint_dof[j];
                }
            } else {
                E.dr = ndof++;
            }
            E.fe = _sub_fef(sl[i], E.xa, E.xb, e == m - 1);
            el.push_back(E);
        }
    }
    std::vector<double> Fg(ndof, 0.0);
    std::vector<bool> fixed(ndof, false);
    // The joints are loaded with the fixed-end moments reversed: +CL acts at an element's left end
    // and -CR at its right end.
    for (const Elem& E : el) {
        Fg[E.dl] -= E.fe.CL;
        Fg[E.dr] += E.fe.CR;
    }
    // The outer joints are never hinges, so both have a rotation number here even for the simple
    // type.
    const int ra = joint_dof[a0], rb = joint_dof[b0];
    // Overhang moments and end fixity act for the continuous type only, while the applied end
    // moments below act for both. A fixity of 1 or more locks the rotation; a lower value leaves
    // it free.
    if (!simple) {
        if (side[0] == beam::FixedSide('R')) Fg[ra] += sl[0].cant_moment('R').first;
        if (n > 1 && side[n - 1] == beam::FixedSide('L')) Fg[rb] -= sl[n - 1].cant_moment('L').first;
        if (fix_L >= 1) fixed[ra] = true;
        if (fix_R >= 1) fixed[rb] = true;
    }
    Fg[ra] += mapp_L;
    Fg[rb] -= mapp_R;

    // The free rotations, numbered in order.
    std::vector<int> idx(ndof, -1);
    // Locked rotations keep -1 and drop out of the system along with their joint moment; their
    // value stays 0 in th.
    int nf = 0;
    for (int d = 0; d < ndof; ++d)
        if (!fixed[d]) idx[d] = nf++;
    int band = 0;
    for (const Elem& E : el)
        if (idx[E.dl] >= 0 && idx[E.dr] >= 0) band = std::max(band, std::abs(idx[E.dl] - idx[E.dr]));
    BandMatrix K(nf, band);
    std::vector<double> F(nf, 0.0);
    for (const Elem& E : el) {
        // Moment at the turned end and at the far end per unit rotation. Elements that share a
        // joint add up on its diagonal.
        const double a = 4 * E.EI / E.l, b = 2 * E.EI / E.l;
        const int p = idx[E.dl], q = idx[E.dr];
        if (p >= 0) K.at(p, p) += a;
        if (q >= 0) K.at(q, q) += a;
        if (p >= 0 && q >= 0) {
            K.at(p, q) += b;
            K.at(q, p) += b;
        }
    }
    for (int d = 0; d < ndof; ++d)
        if (idx[d] >= 0) F[idx[d]] = Fg[d];
    const std::vector<double> uf = solve_banded(std::move(K), std::move(F));
    std::vector<double> th(ndof, 0.0);
    for (int d = 0; d < ndof; ++d)
        if (idx[d] >= 0) th[d] = uf[idx[d]];

    // End forces (V left, M left, V right, M right) of each element.
    struct Ends {
        double VL, ML, VR, MR;
    };
    std::vector<Ends> ef(el.size());
    for (size_t e = 0; e < el.size(); ++e) {
        const Elem& E = el[e];
        const double tl = th[E.dl], tr = th[E.dr], l = E.l, EI = E.EI;
        const double shear = 6 * EI / (l * l) * (tl + tr);
        // Unequal fixed-end moments shift shear from one end to the other. It enters VL and VR
        // with opposite signs, as does the rotation term, so VL + VR stays equal to the element's
        // load.
        const double d = (E.fe.CL - E.fe.CR) / l;
        ef[e] = {shear + E.fe.RL + d, 4 * EI / l * tl + 2 * EI / l * tr + E.fe.CL, -shear + E.fe.RR - d,
                 2 * EI / l * tl + 4 * EI / l * tr - E.fe.CR};
    }

    std::vector<AxisSpan> out(n);
    std::vector<double> xs(NPTS), th_start(n, 0.0), th_end(n, 0.0);
    std::vector<bool> solved(n, false);
    // Index of the current span's first element. Overhangs own no elements and must leave it
    // unchanged.
    size_t e0 = 0;
    for (int i = 0; i < n; ++i) {
        AxisSpan& r = out[i];
        const beam::SpanLoad& S = sl[i];
        r.L = Ls[i];
        r.cant = side[i];
        r.wself = S.wself;
        r.src = S.src;
        r.EI = EIs[i];
        std::copy(S.x.begin(), S.x.end(), xs.begin());
        // Moment and shear exist only at the held end. The deflection waits for the second loop,
        // when the slopes of all inner spans are known.
        if (side[i]) {
            const auto [Mc, Qc] = S.cant_moment(*side[i]);
            const bool heldL = *side[i] == 'L';
            r.ML = heldL ? Mc : 0.0;
            r.MR = heldL ? 0.0 : Mc;
            r.QL = heldL ? Qc : 0.0;
            r.QR = heldL ? 0.0 : Qc;
            r.curve = S.cant_curve(*side[i]);
            continue;
        }
        const int m = nsub[i] + 1;
        const size_t e1 = e0 + m - 1;
        r.ML = ef[e0].ML;
        r.QL = ef[e0].VL;
        // The sign is turned so that hogging is positive at both ends: with both ends locked, the
        // element's -CR becomes +CR.
        r.MR = -ef[e1].MR;
        r.QR = ef[e1].VR;
        const beam::Cmq t = S.cmq();
        const std::vector<double> M0 = S.m0_curve();
        r.CL = t.CL;
        r.CR = t.CR;
        r.curve.assign(NPTS, 0.0);
        const double L = Ls[i];
        if (m == 1) {
            for (int k = 0; k <= NDIV; ++k) {
                const double f = double(k) / NDIV;
                // The simple-beam moment less the straight line between the end moments: 10 and 20
                // take 15 off at midspan.
                r.curve[k] = M0[k] - (r.ML * (1 - f) + r.MR * f);
            }
            r.QL = t.RL + (r.ML - r.MR) / L;
            r.QR = t.RR - (r.ML - r.MR) / L;
        } else {
            // The reaction of an intermediate support is the sum of the shears on its two sides,
            // stored with its position as a fraction of the span.
            for (size_t e = e0; e < e1; ++e) r.sub_sup.emplace_back(el[e].xb / L, ef[e].VR + ef[e + 1].VL);
            const auto Mq = S._cum_dist().second;
            for (int k = 0; k <= NDIV; ++k) {
                const double x = S.x[k];
                // Moment equilibrium of the part left of x: end moment, left shear, distributed
                // load, then the point forces and support reactions already passed.
                double v = -r.ML + r.QL * x - Mq[k];
                for (const auto& [a, P] : S.pts)
                    if (a < x) v -= P * (x - a);
                for (const auto& [f, R] : r.sub_sup) {
                    const double a = f * L;
                    if (a < x) v += R * (x - a);
                }
                r.curve[k] = v;
            }
        }
        // The largest signed value, so it is the sagging moment and not the largest magnitude.
        r.Mc = *std::max_element(r.curve.begin(), r.curve.end());
        r.M0 = M0[MID];
        r.M0max = *std::max_element(M0.begin(), M0.end());
        // Deflection with the displacement held at zero at both ends.
        std::vector<double> kap(NPTS);
        for (int k = 0; k <= NDIV; ++k) kap[k] = r.curve[k] / r.EI;
        auto [sl_th, y] = beam::_integrate_curve(xs, kap, 0.0, 0.0);
        // The integration starts with zero slope and displacement; turning the whole curve brings
        // the far end back to zero. An end value of 0.03 m over 6 m gives -0.005, which lowers
        // midspan by 0.015 m.
        const double th0 = -y[NDIV] / L;
        for (int k = 0; k <= NDIV; ++k) {
            sl_th[k] += th0;
            y[k] += th0 * xs[k];
        }
        int kd = MID;
        // With intermediate supports the largest deflection can lie anywhere, so it is searched
        // for by magnitude; a span without them is read at midspan.
        if (m > 1) {
            kd = 0;
            for (int k = 1; k <= NDIV; ++k)
                if (std::fabs(y[k]) > std::fabs(y[kd])) kd = k;
        }
        // y is positive upwards in metres, delta_e positive downwards in millimetres.
        r.delta_e = -y[kd] * 1000.0;
        r.y = std::move(y);
        th_start[i] = sl_th[0];
        th_end[i] = sl_th[NDIV];
        solved[i] = true;
        e0 = e1 + 1;
    }
    for (int i = 0; i < n; ++i) {
        if (!side[i]) continue;
        AxisSpan& r = out[i];
        std::copy(sl[i].x.begin(), sl[i].x.end(), xs.begin());
        std::vector<double> kap(NPTS);
        for (int k = 0; k <= NDIV; ++k) kap[k] = r.curve[k] / r.EI;
        double tip;
        if (*side[i] == 'R') {
            const double ths = i + 1 < n && solved[i + 1] ? th_start[i + 1] : 0.0;
            // Integrates outwards from the support, so the curvature is reversed and the slope
            // changes sign. A support slope of -0.002 on a 1.5 m overhang lifts the tip by 3 mm
            // before its own bending is added. Without a solved neighbour the slope is 0.
            std::reverse(kap.begin(), kap.end());
            tip = beam::_integrate_curve(xs, kap, 0.0, -ths).second[NDIV];
        } else {
            const double ths = i > 0 && solved[i - 1] ? th_end[i - 1] : 0.0;
            tip = beam::_integrate_curve(xs, kap, 0.0, ths).second[NDIV];
        }
        r.delta_e = -tip * 1000.0;
    }
    for (int i = 0; i < n; ++i) {
        AxisSpan& r = out[i];
        // kdef enters here only, so delta_e and y stay elastic. The ratio uses the magnitude: 12
        // mm on 6 m gives 12/6000 = 1/500.
        r.delta = r.delta_e * kdef;
        r.dL = std::fabs(r.delta) / (r.L * 1000.0);
        r.DL = beam::number_or(spans[i], "D", 1.0, "D") / (r.L * 1000.0);
    }
    return out;
}

}  // namespace torvi::sbeam
