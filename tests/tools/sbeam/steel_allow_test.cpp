/*
 * Checks the allowable compressive and bending stresses of steel sections against formulas written
 * out again here, so the expected values do not come from the functions under test. Lengths are in
 * mm and stresses in N/mm². The bending cases use unbraced lengths picked to land in a given
 * branch, then compare the stress and the optional detail record that explains it. Where lateral
 * buckling plays no part, the stress is F / 1.5 and the record is absent.
 */
#include "tools/sbeam/steel_allow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace torvi;
using namespace torvi::sbeam;

namespace {
constexpr double PI = std::numbers::pi;

// The label must exist in the narrow-flange table, because the index found for it is dereferenced
// without a check.
const SectionProps& narrow(const char* label) {
    return catalogue_props("H-細幅")[*catalogue_index("H-細幅", label)];
}

// The current rule written out independently for a record.
double lam_b_of(const SectionProps& p, double F, double lb, double C) {
    const double E = 205000, G = 79000;
    // Elastic lateral buckling moment in N·mm: a warping term falling with lb⁴ and a torsion term
    // falling with lb², both scaled by C. A larger C therefore lowers λb.
    const double Me = C * std::sqrt(PI * PI * PI * PI * E * p.Iy * E * p.Iw / std::pow(lb, 4) +
                                    PI * PI * E * p.Iy * G * p.J / (lb * lb));
    return std::sqrt(F * p.Zx / Me);
}
}  // namespace

TEST(SteelAllow, LimitingSlendernessAndCompression) {
    EXPECT_NEAR(lam_limit(235), 119.8, 0.05);
    EXPECT_NEAR(lam_limit(325), 101.9, 0.05);
    const double F = 235, L = lam_limit(F);
    EXPECT_DOUBLE_EQ(fc_allow(F, 0), F / 1.5);
    EXPECT_NEAR(fc_allow(F, L), 0.6 * F / (1.5 + 2.0 / 3.0), 1e-9);
    // Just past the limit the other formula applies. The two nearly meet, 65.077 at the limit and
    // 65.082 here for F = 235, but the 1e-9 tolerance still tells them apart.
    EXPECT_NEAR(fc_allow(F, L * 1.0001), 0.277 * F / (1.0001 * 1.0001), 1e-9);
    EXPECT_NEAR(fc_allow(F, 0.5 * L), (1 - 0.4 * 0.25) * F / (1.5 + 2.0 / 3.0 * 0.25), 1e-9);
    EXPECT_NEAR(fc_allow(F, 250), 0.277 * F / std::pow(250 / L, 2), 1e-9);
}

TEST(SteelAllow, CurrentRuleBranches) {
    const double F = 235, elb = 1 / std::sqrt(0.6);
    const SectionProps& p = narrow("H-400x200x8x13");
    struct Case {
        double lb;
        int branch;  // 1: λb ≤ pλb, 2: up to eλb, 3: beyond
    };
    for (const Case& k : {Case{1200, 1}, Case{4000, 2}, Case{15000, 3}}) {
        const auto [fb, d] = fb_new(p, F, k.lb, false);
        ASSERT_TRUE(d);
        const double lb = lam_b_of(p, F, k.lb, 1.0);
        EXPECT_NEAR(d->lam_b, lb, 1e-12);
        EXPECT_DOUBLE_EQ(d->plb, 0.3);
        EXPECT_DOUBLE_EQ(d->C, 1.0);
        EXPECT_NEAR(d->elb, 1.2909944, 1e-7);
        // The safety factor grows from 1.5 at λb = 0 to 2.167 at eλb.
        const double nu = 1.5 + 2.0 / 3.0 * std::pow(lb / elb, 2);
        double want = 0;
        if (k.branch == 1) {
            // The assertions on λb prove that the chosen length really falls in the intended
            // branch; a changed catalogue value would otherwise test the wrong formula.
            ASSERT_LE(lb, 0.3);
            want = F / nu;
        } else if (k.branch == 2) {
            ASSERT_GT(lb, 0.3);
            ASSERT_LE(lb, elb);
            // At eλb the reduction reaches 0.6, giving F / 3.611, close to the F / 3.617 that the
            // third formula gives there.
            want = (1 - 0.4 * (lb - 0.3) / (elb - 0.3)) * F / nu;
        } else {
            ASSERT_GT(lb, elb);
            want = F / (2.17 * lb * lb);
        }
        EXPECT_NEAR(fb, want, 1e-9) << k.lb;
        EXPECT_LE(fb, F / 1.5);
    }
    // A brace at the checked point: C = 1.75 and pλb = 0.6.
    const auto braced = fb_new(p, F, 4000, true);
    EXPECT_DOUBLE_EQ(braced.detail->C, 1.75);
    EXPECT_DOUBLE_EQ(braced.detail->plb, 0.6);
    EXPECT_GT(braced.fb, fb_new(p, F, 4000, false).fb);
    // λb exactly at pλb takes the first branch.
    const double at = fb_new(p, F, 4000, false).detail->lam_b;
    // Feeding the computed λb back as pλb puts the beam exactly on the boundary, where the
    // reduction term is zero and F / nu remains.
    const auto edge = fb_new(p, F, 4000, false, 1.0, at);
    EXPECT_NEAR(edge.fb, F / (1.5 + 2.0 / 3.0 * std::pow(at / elb, 2)), 1e-12);
    // The crane's call: fixed C, pλb and the explanation text.
    const auto crane = fb_new(p, F, 6000, false, 1.0, 0.3, "走行梁");
    EXPECT_EQ(crane.detail->how, "走行梁");
    // Me is recovered from λb² = My / Me. It is a large number in N·mm, hence the wider tolerance.
    EXPECT_NEAR(crane.detail->Me, F * p.Zx / std::pow(lam_b_of(p, F, 6000, 1.0), 2), 1e-3);
    EXPECT_DOUBLE_EQ(crane.detail->My, F * p.Zx);
}

TEST(SteelAllow, OldRuleBothFormulasAndTheCap) {
    const double F = 235, ft = F / 1.5, L = lam_limit(F);
    const SectionProps& p = narrow("H-400x200x8x13");
    auto fb1 = [&](double lb, double C) { return (1 - 0.4 * std::pow(lb / p.i_f, 2) / (C * L * L)) * ft; };
    // 400 / 2600 is the depth over the area of one flange, 200 x 13. This gives 192.8 at 3 m, 96.4
    // at 6 m, 57.9 at 10 m and 19.3 at 30 m, against a cap of 156.7.
    auto fb2 = [&](double lb) { return 89000 / (lb * 400 / 2600.0); };
    // fb1 governs at 6 m, fb2 at 10 m (fb1 almost gone), the cap ft at 3 m (fb2 > ft).
    const auto a = fb_old(p, F, 6000, false);
    ASSERT_TRUE(a.detail);
    EXPECT_TRUE(a.detail->old_rule);
    EXPECT_NEAR(a.detail->fb1, fb1(6000, 1.0), 1e-9);
    EXPECT_NEAR(a.detail->fb2, fb2(6000), 1e-9);
    EXPECT_GT(fb1(6000, 1.0), fb2(6000));
    EXPECT_NEAR(a.fb, fb1(6000, 1.0), 1e-9);
    const auto b = fb_old(p, F, 10000, false);
    EXPECT_GT(fb2(10000), fb1(10000, 1.0));
    EXPECT_NEAR(b.fb, fb2(10000), 1e-9);
    const auto c = fb_old(p, F, 3000, false);
    EXPECT_GT(fb2(3000), ft);
    EXPECT_DOUBLE_EQ(c.fb, ft);
    // A very long unbraced length makes fb1 negative; the larger value still governs.
    const auto d = fb_old(p, F, 30000, false);
    EXPECT_LT(d.detail->fb1, 0);
    EXPECT_NEAR(d.fb, fb2(30000), 1e-9);
    const auto e = fb_old(p, F, 6000, true);
    EXPECT_DOUBLE_EQ(e.detail->C, 1.75);
    // C divides only the slenderness term of fb1, so a brace raises fb1 while fb2 has no C in it.
    EXPECT_NEAR(e.detail->fb1, fb1(6000, 1.75), 1e-9);
}

TEST(SteelAllow, SectionsWithoutLateralBuckling) {
    const double F = 235;
    const SectionProps& h = narrow("H-248x124x5x8");
    // Default arguments are lost when calling through a function pointer, so the loop passes all
    // seven.
    for (auto rule : {&fb_new, &fb_old}) {
        const auto z = rule(h, F, 0, false, std::nullopt, std::nullopt, "");
        EXPECT_DOUBLE_EQ(z.fb, F / 1.5);
        EXPECT_FALSE(z.detail);
        for (const auto& p : {box_props(300, 200, 9), pipe_props(114.3, 4.5)}) {
            const auto r = rule(p, F, 20000, false, std::nullopt, std::nullopt, "");
            EXPECT_DOUBLE_EQ(r.fb, F / 1.5);
            EXPECT_FALSE(r.detail);
        }
    }
    // A plate under the old rule takes the current rule with its detail.
    const auto pl = plate_props(300, 9);
    const auto o = fb_old(pl, F, 3000, false);
    const auto n = fb_new(pl, F, 3000, false);
    ASSERT_TRUE(o.detail);
    EXPECT_FALSE(o.detail->old_rule);
    EXPECT_DOUBLE_EQ(o.fb, n.fb);
    EXPECT_DOUBLE_EQ(o.detail->lam_b, n.detail->lam_b);
    EXPECT_TRUE(std::isfinite(n.fb));
    // Being below F / 1.5 shows that buckling does reduce the plate's stress, so the equality of
    // both rules is not just two capped values.
    EXPECT_LT(n.fb, F / 1.5);
}
