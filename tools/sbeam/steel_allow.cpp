/*
 * Works out long-term allowable stresses from the strength F, for compression and for bending with
 * lateral buckling. Compression and the current bending rule switch formula as a slenderness ratio
 * grows, while the old bending rule takes the larger of two formulas. fb_old hands plates over to
 * fb_new. Where buckling applies, the bending functions also return their intermediate values in
 * an LtbDetail, which to_json writes out according to the rule that filled it.
 */
#include "tools/sbeam/steel_allow.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace torvi::sbeam {

namespace {
constexpr double PI = std::numbers::pi;
}

ojson LtbDetail::to_json() const {
    ojson j = ojson::object();
    if (old_rule) {
        j["fb1"] = fb1;
        j["fb2"] = fb2;
    } else {
        j["Me"] = Me;
        j["My"] = My;
        j["lam_b"] = lam_b;
        j["plb"] = plb;
        j["elb"] = elb;
    }
    j["C"] = C;
    j["how"] = how;
    return j;
}

double lam_limit(double F) { return std::sqrt(PI * PI * E_STEEL / (0.6 * F)); }

// The branches meet at r = 1, where the parabola gives 0.6F / 2.167 = 0.277F, the constant of the
// slender branch.
double fc_allow(double F, double lam) {
    const double r = lam / lam_limit(F);
    if (r <= 1.0) {
        const double nu = 1.5 + (2.0 / 3.0) * r * r;
        return (1 - 0.4 * r * r) * F / nu;
    }
    return 0.277 * F / (r * r);
}

FbResult fb_new(const SectionProps& p, double F, double lb, bool brace_at_check, std::optional<double> C,
                std::optional<double> plb, const std::string& how) {
    const double ft = F / 1.5;
    // Leaves before lb is used as a divisor; the empty detail tells the caller that fb is plain
    // F/1.5.
    if (lb <= 0 || !(p.kind == "H" || p.kind == "CH" || p.kind == "PLATE")) return {ft, std::nullopt};
    const double c = C ? *C : (brace_at_check ? 1.75 : 1.0);
    // C and plb are defaulted separately, so a given C without plb still takes 0.6 or 0.3 from
    // brace_at_check.
    const double pl = plb ? *plb : (brace_at_check ? 0.6 : 0.3);
    const double E = E_STEEL, G = G_STEEL;
    const double Me = c * std::sqrt(std::pow(PI, 4) * E * p.Iy * E * p.Iw / std::pow(lb, 4) +
                                    PI * PI * E * p.Iy * G * p.J / (lb * lb));
    const double My = F * p.Zx;
    const double lam_b = std::sqrt(My / Me);
    const double elb = 1.0 / std::sqrt(0.6);
    const double nu = 1.5 + (2.0 / 3.0) * (lam_b / elb) * (lam_b / elb);
    double fb;
    if (lam_b <= pl)
        fb = F / nu;
    else if (lam_b <= elb)
        fb = (1 - 0.4 * (lam_b - pl) / (elb - pl)) * F / nu;
    else
        fb = F / (2.17 * lam_b * lam_b);
    LtbDetail d;
    d.Me = Me;
    d.My = My;
    d.lam_b = lam_b;
    d.plb = pl;
    d.elb = elb;
    d.C = c;
    d.how = how;
    return {std::min(fb, ft), d};
}

FbResult fb_old(const SectionProps& p, double F, double lb, bool brace_at_check, std::optional<double> C,
                std::optional<double> plb, const std::string& how) {
    if (p.kind == "PLATE") return fb_new(p, F, lb, brace_at_check, C, plb, how);
    const double ft = F / 1.5;
    if (lb <= 0 || !(p.kind == "H" || p.kind == "CH")) return {ft, std::nullopt};
    const double c = C ? *C : (brace_at_check ? 1.75 : 1.0);
    const double L = lam_limit(F);
    const double s = lb / p.i_f;
    // Turns negative once s² exceeds 2.5·c·L²; taking the larger value below then leaves fb2 to
    // govern.
    const double fb1 = (1 - 0.4 * s * s / (c * L * L)) * ft;
    const double fb2 = 89000.0 / (lb * p.H / p.Af);
    LtbDetail d;
    d.old_rule = true;
    d.fb1 = fb1;
    d.fb2 = fb2;
    d.C = c;
    d.how = how;
    return {std::min(ft, std::max(fb1, fb2)), d};
}

}  // namespace torvi::sbeam
