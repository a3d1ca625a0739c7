/*
 * Checks one span of a steel beam against its analysed forces. The section and case data give
 * allowable stresses, slenderness and effective section values; moments and shears are then taken
 * at the two ends and one in-span point and turned into ratios of stress to allowable. The largest
 * ratios and the deflection become labelled pass or fail entries, and the span passes when all of
 * them do. Moments enter in kN·m, forces in kN and lengths in m, and the factors 1e6 and 1000
 * bring them to N and mm.
 */
#include "tools/sbeam/steel_check.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "common/conditions/fb_c.h"
#include "common/conditions/judge.h"
#include "core/entries.h"
#include "core/input_error.h"
#include "core/numbers.h"
#include "core/text.h"
#include "tools/sbeam/bolts.h"
#include "tools/sbeam/sbeam_case.h"
#include "tools/sbeam/steel_axis.h"

namespace torvi::sbeam {

// This sum is the combined bending and axial ratio; check_span compares two such sums and keeps
// the larger.
double MNTerms::sum() const {
    double s = 0;
    for (double t : terms) s += t;
    return s;
}

namespace {

// A stored number of a record: absent or empty gives `empty`; a value that does not read as a
// number is refused with the message.
double stored_number(const ojson& o, const char* key, double empty, const char* message) {
    // A record that is not an object is treated like one without the key.
    if (!o.is_object()) return empty;
    auto it = o.find(key);
    if (it == o.end() || it->is_null()) return empty;
    if (it->is_number() && !it->is_boolean()) {
        const double d = it->get<double>();
        if (finite(d)) return d;
        throw InputError(message);
    }
    if (it->is_string()) {
        const QString t = trim_blanks(QString::fromStdString(it->get<std::string>()));
        if (t.isEmpty()) return empty;
        if (auto d = parse_number(t)) return *d;
    }
    // Reached by booleans, arrays, objects and text that does not parse, so none of them is
    // silently read as the default.
    throw InputError(message);
}

// Fractions are cut towards zero, so 3.9 gives 3 and -0.5 gives 0. The magnitude limit keeps the
// conversion to int in range.
int stored_count(const ojson& o, const char* key) {
    const double v = stored_number(o, key, 0.0, "ボルト本数を確認してください");
    if (std::fabs(v) > 1e6) throw InputError("ボルト本数を確認してください");
    return int(std::trunc(v));
}

}  // namespace

ojson to_json(const SpanCheck& k) {
    ojson j = ojson::object();
    j["props"] = k.props.to_json();
    j["label"] = k.label;
    j["F"] = k.F;
    j["ft"] = k.ft;
    j["fb"] = k.fb;
    j["fs"] = k.fs;
    j["fc"] = opt_json(k.fc);
    j["fbinfo"] = k.fbinfo ? k.fbinfo->to_json() : ojson(nullptr);
    j["scallop"] = k.scallop;
    j["scallop_r"] = opt_json(k.scallop_r);
    j["lam"] = k.lam;
    j["lb"] = k.lb;
    j["lky"] = k.lky;
    j["Ly"] = k.Ly;
    j["Aw"] = k.Aw;
    j["Zx_e"] = k.Zx_e;
    j["dIs"] = k.dIs;
    j["weak"] = k.weak;
    j["Mw"] = ojson::array({k.Mw[0], k.Mw[1], k.Mw[2]});
    j["dx"] = k.dx;
    j["dy"] = k.dy;
    j["N"] = k.N;
    j["Ra"] = k.Ra;
    j["nb"] = k.nb;
    j["bsize"] = k.bsize;
    j["bstd"] = k.bstd;
    ojson pos = ojson::array();
    for (const CheckPos& p : k.pos) {
        ojson q = ojson::object();
        q["x"] = opt_json(p.x);
        q["M"] = opt_json(p.M);
        q["Q"] = opt_json(p.Q);
        q["Mw"] = p.Mw;
        // The bending keys exist just where the position has a moment, and the shear keys below
        // just where it has a shear; a reader must test M or Q for null first.
        if (p.M) {
            q["Mx"] = p.Mx;
            q["My"] = p.My;
            q["sbx"] = p.sbx;
            q["sby"] = p.sby;
            q["rM"] = p.rM;
            q["tM"] = ojson::array({p.tM.first, p.tM.second});
            q["rMN"] = opt_json(p.rMN);
            q["tMN"] = p.tMN ? ojson::array({p.tMN->name, p.tMN->terms}) : ojson(nullptr);
        }
        if (p.Q) {
            q["r_web"] = p.r_web;
            q["tau"] = p.tau;
            q["r_bolt"] = opt_json(p.r_bolt);
            q["rQ"] = p.rQ;
            q["Qw"] = p.Qw;
            q["Qb"] = p.Qb;
            q["bolt_note"] = p.bolt_note;
        }
        pos.push_back(std::move(q));
    }
    j["pos"] = std::move(pos);
    j["rM"] = k.rM;
    j["rMN"] = opt_json(k.rMN);
    j["rQ"] = k.rQ;
    j["delta"] = k.delta;
    j["dL"] = k.dL;
    j["dlim"] = k.dlim;
    ojson checks = ojson::array();
    for (const auto& [label, passed] : k.checks) checks.push_back(ojson::array({label, passed}));
    j["checks"] = std::move(checks);
    j["ok"] = k.ok;
    j["cant"] = k.cant;
    j["rlim"] = k.rlim;
    j["auto"] = k.auto_;
    return j;
}

// A missing ratio fails. For a cantilever the comparison is strict, so a ratio equal to the limit
// fails too.
bool ratio_ok(std::optional<double> ratio, bool cant) {
    if (!ratio) return false;
    if (cant) return *ratio < std::min(CANT_LIMIT, judge::LIMIT);
    return judge::ok(ratio);
}

std::pair<double, double> scallop_zx(const ojson& c, const SectionProps& p, size_t i) {
    const auto [on, sr] = span_scallop(c, i);
    if (!on || p.kind != "H") return {p.Zx, 0.0};
    // Two web cut-outs of height sr, each touching the inner face of a flange, are deducted by the
    // parallel-axis rule. With H 400, tf 13, tw 8 and sr 35 the arm is 169.5 mm, each cut-out has
    // 280 mm², and dI is about 1.615e7 mm⁴, which lowers the modulus by about 80,700 mm³.
    const double dI = 2 * (p.tw * sr * sr * sr / 12 + p.tw * sr * std::pow(p.H / 2 - p.tf - sr / 2, 2));
    return {(p.Ix - dI) / (p.H / 2), dI};
}

// Unusable input throws InputError, whereas a section that is merely too weak returns with ok
// false; the automatic selection relies on that difference when it tries row after row. A null rw
// means the case has no weak-axis analysis.
SpanCheck check_span(const ojson& c, size_t i, const SectionProps& p, const AxisSpan& r, const AxisSpan* rw) {
    const ojson& sp = c.at("spans").at(i);
    SpanCheck k;
    k.props = p;
    k.label = p.label;
    const bool cant = r.cant.has_value();
    k.cant = cant;
    const double L = r.L;

    // 1. Allowable stresses.
    const double kf = get_string(c, "load_type", "長期") == "短期" ? 1.5 : 1.0;
    const std::string steel = get_string(c, "steel", "SS400");
    const auto F = steel_F(steel);
    if (!F) throw InputError("鋼材 " + steel + " の基準強度がありません");
    k.F = *F;
    // With F = 235 the long-term values are ft = 156.7 and fs = 90.5; short-term loading
    // multiplies both by 1.5.
    k.ft = k.F / 1.5 * kf;
    k.fs = k.F / (1.5 * std::numbers::sqrt3) * kf;

    // 2. Unbraced length, mm.
    const double span_lb = stored_number(sp, "lb", 0.0, "横座屈長さ lb を確認してください");
    if (span_lb < 0 || span_lb > entry::sane::LENGTH_M) throw InputError("横座屈長さ lb を確認してください");
    // A cantilever ignores the stored length and takes twice its own, so 2 m gives 4000 mm. A zero
    // result is passed to the factor as no length, and the slenderness step then falls back to the
    // support spacing.
    if (!get_bool(c, "ltb", true))
        k.lb = 0;
    else if (cant)
        k.lb = 2 * L * 1000;
    else
        k.lb = span_lb * 1000;

    // 3. fb by the chosen rule with the correction factor of the current mode.
    const bool brace = get_bool(sp, "brace_at_check", false);
    const std::optional<double> lb_m = k.lb != 0 ? std::optional<double>(k.lb / 1000) : std::nullopt;
    const fb_c::Factor fac = fb_c::factor(cant, brace, r.curve, L, lb_m);
    const std::string how = fac.text().toStdString();
    const FbResult fr = get_bool(c, "old_rule", false) ? fb_old(p, k.F, k.lb, brace, fac.C, fac.plb, how)
                                                       : fb_new(p, k.F, k.lb, brace, fac.C, fac.plb, how);
    // The fb rules receive F without the load-duration factor, so it is applied to their result
    // here.
    k.fb = fr.fb * kf;
    k.fbinfo = fr.detail;

    // 4. Slenderness. The supports are counted as stored, so that 2³² + 3 is not read as none.
    if (!cant)
        entry::whole_or(entry::member(sp, "n_sup"), 0, 0, MAX_SUB_SUPPORTS,
                        entry::Name(std::to_string(i + 1), "番目の梁の弱軸の中間支点"));
    // The supports divide the span equally: 6 m with 2 supports gives 2 m.
    k.Ly = L / (n_sup(c, i) + 1);
    k.lky = k.lb > 0 ? k.lb : k.Ly * 1000;
    // The worse axis governs. For L = 6 m, ix = 170 mm, lky = 2000 mm and iy = 40 mm the values
    // are 35.3 and 50, so λ is 50.
    k.lam = std::max(L * 1000 / p.ix, k.lky / p.iy);

    // 5. Axial force and inclination. The inclination acts through the magnitudes of its sine
    // and cosine, so a negative angle never lowers a stress.
    k.N = stored_number(sp, "N", 0.0, "軸力 N を確認してください");
    const double theta = stored_number(c, "theta", 0.0, "傾き θ を確認してください");
    if (std::fabs(theta) > 360) throw InputError("傾き θ を確認してください");
    const double cs = std::fabs(std::cos(theta * std::numbers::pi / 180));
    const double sn = std::fabs(std::sin(theta * std::numbers::pi / 180));
    // fc is set for compression (positive N) alone; the position loop dereferences it under the
    // same condition.
    if (k.N > 0) k.fc = fc_allow(k.F, k.lam) * kf;

    // 6. Scallops.
    const auto [s_on, s_r] = span_scallop(c, i);
    k.scallop = s_on && p.kind == "H";
    // The radius is read leniently for the form; the check takes no text for a number.
    if (k.scallop) {
        const ojson* r_at = entry::member(sp, "scallop_r");
        entry::optional_number(r_at ? r_at : entry::member(c, "scallop_r"), "スカラップの半径");
    }
    if (k.scallop) {
        // The negated comparison also refuses NaN. The upper bound keeps the two cut-outs from
        // meeting at mid-depth: for H 400 and tf 13 the radius must be below 187.
        if (!(s_r >= 0) || s_r >= (p.H - 2 * p.tf) / 2) throw InputError("スカラップの半径を確認してください");
        k.scallop_r = s_r;
        k.Aw = std::max((p.H - 2 * p.tf - 2 * s_r) * p.tw, 1e-9);
    } else {
        k.Aw = p.Aw;
    }
    std::tie(k.Zx_e, k.dIs) = scallop_zx(c, p, i);

    // 7. Moments and shears at the three positions.
    std::array<std::optional<double>, 3> M, Q;
    // An unset entry is not checked at all, while 0.0 is. The free end of a cantilever therefore
    // keeps a zero strong-axis moment, so weak-axis bending and axial force are still checked
    // there.
    if (!cant) {
        M = {r.ML, std::nullopt, r.MR};
        Q = {r.QL, std::nullopt, r.QR};
    } else if (*r.cant == 'R') {
        M = {0.0, std::nullopt, r.MR};
        Q = {std::nullopt, std::nullopt, r.QR};
    } else {
        M = {r.ML, std::nullopt, 0.0};
        Q = {r.QL, std::nullopt, std::nullopt};
    }

    // 8. In-span point: the largest sagging moment, or the largest hogging one when the span
    // hogs everywhere.
    const std::vector<double>& cv = r.curve;
    // Number of curve intervals; an empty curve gives -1 and skips the in-span steps.
    const int nn = int(cv.size()) - 1;
    int kx = 0;
    if (!cant && nn > 0) {
        const auto [mn, mx] = std::minmax_element(cv.begin(), cv.end());
        // Sagging is positive. A curve running from -50 to -5 takes -50, while a curve that is
        // zero within the tolerance stays in the first branch. max_element returns the first of
        // equal maxima, unlike minmax_element, which returns the last.
        if (*mx > 1e-9 || *mn >= -1e-9)
            kx = int(std::max_element(cv.begin(), cv.end()) - cv.begin());
        else
            kx = int(std::min_element(cv.begin(), cv.end()) - cv.begin());
        M[1] = cv[kx];
    }

    // 9. Weak axis.
    std::array<double, 3> Mw{0, 0, 0}, Qw{0, 0, 0};
    k.weak = rw != nullptr;
    if (rw) {
        Mw = {std::fabs(rw->ML), 0.0, std::fabs(rw->MR)};
        Qw = {std::fabs(rw->QL), 0.0, std::fabs(rw->QR)};
        // Both curves need the same number of points, since one index must mean the same x on
        // both.
        if (!cant && nn > 1 && rw->curve.size() == cv.size()) {
            const std::vector<double>& cw = rw->curve;
            bool strong_flat = true;
            for (double v : cv)
                if (std::fabs(v) > 1e-9) strong_flat = false;
            // A strong-axis curve that is zero everywhere (a wind beam) has no extreme to take:
            // the weak-axis bending then decides the point, so it is not left unchecked.
            const bool combined = get_string(c, "weak_comb", WEAK_ALL) != WEAK_AT_STRONG || strong_flat;
            if (combined) {
                double best = -1;
                // Interior points only, as the ends are positions of their own. Starting from -1
                // makes the first point a valid choice even when its ratio is zero.
                for (int j = 1; j < nn; ++j) {
                    const double a = std::fabs(cv[j]);
                    // The same sum as rM below, so the chosen point is the one with the largest
                    // bending ratio. For no tilt, 100 kN·m on Zx 1e6 with fb 150 gives 0.667, and
                    // 5 kN·m on Zy 1e5 with ft 156.7 adds 0.319, together 0.986.
                    const double ratio = a * cs * 1e6 / k.Zx_e / k.fb + (a * sn + std::fabs(cw[j])) * 1e6 / p.Zy / k.ft;
                    if (ratio > best) {
                        best = ratio;
                        kx = j;
                    }
                }
            }
            // Replaces the signed moment by its magnitude, so with a weak axis the sign of the
            // in-span moment is not kept in the result.
            M[1] = std::fabs(cv[kx]);
            Mw[1] = std::fabs(cw[kx]);
        }
    }
    k.Mw = Mw;
    k.kx = kx;

    // 10. Positions.
    k.pos[0].x = 0.0;
    // Converts the curve index to a distance: index 360 of 720 on a 6 m span is 3 m.
    if (!cant && nn > 0) k.pos[1].x = L * kx / nn;
    k.pos[2].x = L;

    // 11. End joints.
    k.nb = stored_count(sp, "bolt_n");
    k.bsize = get_string(sp, "bolt_size", "M20");
    // A standard joint for the section overrides the entered bolts. The entered count is read
    // first, so an unreadable one is refused even then.
    if (auto j = std_bolt(c, get_string(sp, "family", "H-細幅"), p.label)) {
        k.nb = j->n;
        k.bsize = j->size;
        k.bstd = true;
    }
    k.Ra = bolt_ra(c, k.bsize, kf > 1);
    const double sc = std::fabs(k.N) * 1000 / p.A;
    const bool skip = get_bool(c, "bolt_skip", false);

    // 12. Each position.
    for (int q = 0; q < 3; ++q) {
        CheckPos& ps = k.pos[q];
        ps.M = M[q];
        ps.Q = Q[q];
        ps.Mw = Mw[q];
        ps.Qw = Qw[q];
        if (ps.M) {
            const double m = std::fabs(*ps.M);
            // The tilt splits the strong-axis moment: 100 kN·m at 30° gives 86.6 about the strong
            // axis and 50 about the weak one, to which the weak-axis moment is added.
            ps.Mx = m * cs;
            ps.My = m * sn + ps.Mw;
            ps.sbx = ps.Mx * 1e6 / k.Zx_e;
            ps.sby = ps.My * 1e6 / p.Zy;
            ps.tM = {ps.sbx / k.fb, ps.sby / k.ft};
            ps.rM = ps.tM.first + ps.tM.second;
            if (k.N > 0) {
                // In compression c1 adds the axial ratio to bending, and c2 takes the tension
                // side, where the axial stress relieves bending. With sc 40, fc 100, sbx 90, fb
                // 150, ft 156.7 and no sby, c1 is 1.0 and c2 is 0.319, so c1 is kept.
                MNTerms c1{"c1", {sc / *k.fc, ps.sbx / k.fb, ps.sby / k.ft}};
                MNTerms c2{"c2", {(ps.sbx + ps.sby - sc) / k.ft}};
                ps.tMN = c2.sum() > c1.sum() ? c2 : c1;
            } else if (k.N < 0) {
                // In tension t1 adds the axial stress to bending, and t2 takes the compression
                // side against fb. With sc 20, sbx 120, fb 100, ft 156.7 and no sby, t1 is 0.893
                // and t2 is 1.0, so a low fb lets t2 govern.
                MNTerms t1{"t1", {sc / k.ft, (ps.sbx + ps.sby) / k.ft}};
                MNTerms t2{"t2", {(ps.sbx - sc) / k.fb, ps.sby / k.ft}};
                ps.tMN = t2.sum() > t1.sum() ? t2 : t1;
            }
            if (ps.tMN) ps.rMN = ps.tMN->sum();
        }
        if (ps.Q) {
            const double qv = std::fabs(*ps.Q);
            ps.tau = qv * 1000 / k.Aw;
            ps.r_web = ps.tau / k.fs;
            // The bolts carry both shears and the axial force as one resultant: 30, 40 and 120 kN
            // give 130 kN.
            ps.Qb = std::sqrt(qv * qv + ps.Qw * ps.Qw + k.N * k.N);
            const bool end_moment = ps.M && std::fabs(*ps.M) > 1e-6;
            // The order matters: the cases without a bolt check come first, so a bolt count of
            // zero is refused just where the bolts would really be used.
            if (cant)
                ps.bolt_note = "片持ちの固定端";
            else if (end_moment)
                ps.bolt_note = "端部曲げ";
            else if (skip)
                ps.bolt_note = "省略";
            else if (k.nb <= 0)
                // No bolts where the joint is checked would pass any shear: refused, not skipped.
                throw InputError(std::to_string(i + 1) + "番目の梁：ボルト本数は1本以上としてください");
            else
                ps.r_bolt = ps.Qb / (k.nb * k.Ra);
            ps.rQ = std::max(ps.r_web, ps.r_bolt.value_or(0.0));
        }
    }

    // 13. Deflection. The strong-axis deflection seen across the weak axis is taken by its
    // magnitude, like the weak-axis deflection it is added to.
    const double d = r.delta_e;
    k.dx = d * cs;
    // The tilted share of the load bends the weaker axis, so its deflection grows by Ix/Iy: 5 mm
    // with a sine of 0.5 and a stiffness ratio of 10 gives 25 mm.
    k.dy = std::fabs(d * sn * p.Ix / p.Iy) + (rw ? std::fabs(rw->delta_e) : 0.0);
    k.delta = std::sqrt(k.dx * k.dx + k.dy * k.dy);
    // Each component is divided by its own length before combining. 10 mm over 6 m and 4 mm over a
    // 2 m support spacing give 0.0026, about 1/384, which passes 1/300.
    k.dL = std::sqrt(std::pow(k.dx / (L * 1000), 2) + std::pow(k.dy / (k.Ly * 1000), 2));
    double lim = stored_number(c, "defl_limit", 300.0, "たわみの制限値を確認してください");
    if (lim == 0) lim = 300.0;
    // δ/L ≤ 1/limit: a limit below 1 would let any deflection pass.
    if (!(lim >= 1)) throw InputError("たわみの制限値を確認してください");
    // A cantilever may deflect twice as much relative to its length: 300 becomes 150. The range
    // test above applies to the value before halving.
    if (cant) lim /= 2;
    k.dlim = lim;

    // 14. Span ratios.
    k.rM = 0;
    k.rQ = 0;
    for (const auto& ps : k.pos) {
        if (ps.M) k.rM = std::max(k.rM, ps.rM);
        if (ps.Q) k.rQ = std::max(k.rQ, ps.rQ);
        // Without axial force rMN stays unset, and the combined check is then left out of the
        // list.
        if (k.N != 0 && ps.rMN) k.rMN = std::max(k.rMN.value_or(ps.rMN.value()), *ps.rMN);
    }

    // 15. Checks.
    const std::string sfx = cant ? "（＜" + fmt_num(CANT_LIMIT) + "）" : "";
    k.checks.emplace_back("曲げ" + sfx, ratio_ok(k.rM, cant));
    k.checks.emplace_back("せん断" + sfx, ratio_ok(k.rQ, cant));
    // Equality passes here, unlike the strict cantilever comparison used for the stress ratios.
    k.checks.emplace_back("たわみ δ/L≦1/" + fmt_num(lim), k.dL <= 1.0 / lim);
    if (k.rMN) k.checks.emplace_back("曲げ＋軸力" + sfx, ratio_ok(k.rMN, cant));
    k.ok = true;
    for (const auto& [label, passed] : k.checks) k.ok = k.ok && passed;
    k.rlim = cant ? std::min(CANT_LIMIT, judge::LIMIT) : judge::LIMIT;
    return k;
}

// Any member type other than a stud gives an empty list. The slenderness is handed on without
// being judged, paired with its span index because spans in tension are left out.
std::vector<std::pair<size_t, double>> lam_checks(const ojson& c, const std::vector<SpanCheck>& checks) {
    std::vector<std::pair<size_t, double>> out;
    if (get_string(c, "member", MEMBER_BEAM) != MEMBER_STUD) return out;
    for (size_t i = 0; i < checks.size(); ++i)
        if (checks[i].N >= 0) out.emplace_back(i, checks[i].lam);
    return out;
}

}  // namespace torvi::sbeam
