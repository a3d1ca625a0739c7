// Joint shear checks against hand computations, and the edge cases of the verdicts.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/tools/rcjoint/joint_views_support.h"
#include "tools/rcjoint/joint_calc.h"

using namespace torvi;
using namespace torvi::rcjoint;

namespace {

constexpr double kTol = 1e-9;

ojson sample1() { return sample_cases().at(0); }

const DirResult& X(const CalcResult& r) {
    EXPECT_TRUE(r.X);
    return *r.X;
}

// Sample 1 (十字, Fc30, D 900 × B 750, hc 2865 / 2900), worked by hand apart from the code:
// D29 SD390 bars: sy = 1.1 × 390 = 429; pitch 76.5 (SS7 table); slab as = 641 (override),
// SD295: sys = 324.5, Ts = 641 × 324.5 / 1000 = 208.0045; ds = 750 − 70 = 680.
// Top 3 + 2: dt = 100 + 76.5 × 2 / 5 = 130.6, d = 619.4, T = 5 × 642.4 × 429 / 1000 = 1377.948.
// Bottom 3: d = 650, T = 826.7688; bottom 3 + 2 (beam R) as the top bars without slab.
TEST(HandComputation, Sample1InXBothSigns) {
    const CalcResult r = calculate(sample1());
    EXPECT_FALSE(r.Y);  // no beam in Y
    const DirResult& d = X(r);
    EXPECT_EQ(d.shape, "十字");
    // fs = 1.5 × min(30/30, 0.49 + 0.30) = 1.185
    EXPECT_NEAR(d.fs, 1.185, kTol);
    // bj = 400 + min(0/2, 225, 225) + min(350/2, 225, 575) with b2 = 750 − 400 − 0
    EXPECT_NEAR(d.bj, 575.0, kTol);
    // QAj = 1.0 × 10 × (1.185 − 0.5) × 575 × 900 / 1000
    EXPECT_NEAR(d.QAj, 3544.875, 1e-9);
    // Vju = 1.0 × 0.85 × 0.8 × 30^0.7 × 575 × 900 / 1000
    EXPECT_NEAR(d.Vju, 3805.433570948299, 1e-9);
    EXPECT_NEAR(d.phi, 0.85, kTol);

    // Positive: ξ = 0.875 × 619.4 / (2882.5 × (1 − 900/5800)).
    const ShortRec& sp = d.short_pos;
    EXPECT_NEAR(*sp.xi, 0.22255730392764217, 1e-12);
    // QDj1 = (Myt_L / jt + Myb_R / jb) × 1000 × (1 − ξ), Myt_L = 0.9 (1377.948 × 619.4 + 208.0045 × 680) / 1000
    EXPECT_NEAR(*sp.QDj1, 2386.372226716244, 1e-8);
    // QDj2 = 477 × (1 − ξ) / ξ
    EXPECT_NEAR(*sp.QDj2, 1666.26823511073, 1e-8);
    EXPECT_NEAR(*sp.ratio, 1666.26823511073 / 3544.875, 1e-12);
    EXPECT_EQ(sp.ok, true);
    const GuaRec& gp = d.gua_pos;
    // Tu = 1377.948 + 208.0045 (left top with slab), Tu' = 1377.948 (right bottom 3 + 2)
    EXPECT_NEAR(gp.Tu, 1585.9525, 1e-9);
    EXPECT_NEAR(gp.Tu2, 1377.948, 1e-9);
    // Qcu = 2 × (1131 + 1038) / (2865 + 2900) × 1000, the node moments given
    EXPECT_NEAR(gp.Qcu, 752.4718126626192, 1e-9);
    EXPECT_TRUE(gp.Mb_ov && gp.Mb2_ov);
    EXPECT_NEAR(gp.QDu, 2211.4286873373812, 1e-9);
    // margin floor(3805.43 / 2211.43 × 100) / 100
    EXPECT_EQ(*gp.rg, 1.72);
    EXPECT_EQ(gp.okV, true);

    // Negative: left bottom (jb = 0.875 × 650) and right top tension.
    const ShortRec& sn = d.short_neg;
    EXPECT_NEAR(*sn.xi, 0.22805476396976826, 1e-12);
    EXPECT_NEAR(*sn.QDj1, 1931.8609556022514, 1e-8);
    EXPECT_NEAR(*sn.QDj2, 1617.9877867903926, 1e-8);  // 478 × (1 − ξ) / ξ
    const GuaRec& gn = d.gua_neg;
    EXPECT_NEAR(gn.Tu, 1585.9525, 1e-9);   // right beam top with slab
    EXPECT_NEAR(gn.Tu2, 826.7688, 1e-9);   // left beam bottom 3
    // Node moments by the span rule: Mu × 5800 / (5800 − 900)
    EXPECT_NEAR(gn.Mb, 1059.9199892375511, 1e-9);
    EXPECT_NEAR(gn.Mb2, 572.4952119183674, 1e-9);
    EXPECT_EQ(gn.Mb_how, "Mu·ℓb/L = 895.4×5800/4900");
    EXPECT_NEAR(gn.Qcu, 566.3192371746464, 1e-9);
    EXPECT_NEAR(gn.QDu, 1846.4020628253538, 1e-9);
    EXPECT_EQ(*gn.rg, 2.06);
    EXPECT_TRUE(d.all_ok);
    EXPECT_EQ(r.sel, "Vju");
    EXPECT_FALSE(gn.okQ);  // the QAj check is not used under 旧規準
}

// A ト joint in X: beam R only (6400, 350 × 700, 4 + 2 top / 3 bottom D25, slab one side at
// 200, b1 50), Fc27, D 800 × B 700, hc 3200 / 3600, ldh 560, and the beam U (5000,
// 300 × 600, 3 / 2 D22, no slab) inclined with cosθ 0.8 leaning to the left: a component
// of factor 0.6 on the left side. Default bar table: D25 and D22 SD345 (379.5), pitches 66, 58.
ojson te_case() {
    ojson c = test_cases::te_ldh();
    c["title"] = "ト";
    return c;
}

TEST(HandComputation, TeJointWithLdhAndAnInclinedOrthogonalBeam) {
    const DirResult d = *calculate(te_case()).X;
    EXPECT_EQ(d.shape, "ト");
    EXPECT_EQ(d.code, "├");
    EXPECT_EQ(d.kA, 5.0);
    EXPECT_EQ(d.k, 0.7);
    // φA = min(1, 560 / (0.75 × 800))
    EXPECT_NEAR(d.phiA, 0.9333333333333333, 1e-15);
    EXPECT_EQ(d.phiA_how, "ldh/(0.75D) = 560/(0.75×800)");
    // fs = 1.5 × min(0.9, 0.76); bj = 350 + min(25, 200, 250) + min(150, 200, 500)
    EXPECT_NEAR(d.fs, 1.14, 1e-12);
    EXPECT_NEAR(d.bj, 525.0, kTol);
    EXPECT_NEAR(d.QAj, 1254.4000000000003, 1e-9);  // φA × 5 × 0.64 × 525 × 800 / 1000
    EXPECT_NEAR(d.Dj, 600.0, kTol);                // 0.75 × D
    EXPECT_NEAR(d.bju, 525.0, kTol);
    EXPECT_NEAR(d.Vju, 1506.1635784317923, 1e-9);  // 0.7 × 0.85 × 0.8 × 27^0.7 × 525 × 600 / 1000
    ASSERT_TRUE(d.compL);
    EXPECT_NEAR(d.compL->fac, 0.6, 1e-12);

    // Positive: ξ = 0.875 × 600 / (3400 × (1 − 800/6400)); only beam R (bottom tension) counts.
    EXPECT_NEAR(*d.short_pos.xi, 0.17647058823529413, 1e-12);
    EXPECT_FALSE(d.short_pos.j1);
    EXPECT_NEAR(*d.short_pos.QDj1, 488.64955764705894, 1e-9);
    EXPECT_NEAR(*d.short_pos.QDj2, 1400.0, 1e-9);  // 300 × (1 − ξ) / ξ
    const GuaRec& gp = d.gua_pos;
    // Tu = 0 (no left beam) + 0.6 × Tut_U, Tut_U = 3 × 387.1 × 379.5 / 1000
    EXPECT_NEAR(gp.Tu, 264.42801, 1e-9);
    EXPECT_NEAR(gp.Tu2, 576.87795, 1e-9);  // 3 × 506.7 × 379.5 / 1000
    // Mb = 0.6 × Myt_U × 5000 / (5000 − 800); Mb' = Myb_R × 6400 / (6400 − 800)
    EXPECT_NEAR(gp.Mb, 141.6578625, 1e-9);
    EXPECT_NEAR(gp.Mb2, 356.0161062857144, 1e-9);
    EXPECT_NEAR(gp.Qcu, 146.37469670168068, 1e-9);
    EXPECT_NEAR(gp.QDu, 694.9312632983194, 1e-9);
    EXPECT_EQ(*gp.rg, 2.16);
    EXPECT_EQ(gp.Tu_how, "0.0×0 + 440.7×0.6");
    ASSERT_TRUE(gp.Mb_comp);
    EXPECT_NEAR(gp.Mb_comp->fac, 0.6, 1e-12);

    // Negative: the left component's top force and moment enter with a minus sign.
    EXPECT_NEAR(*d.short_neg.xi, 0.17, 1e-12);
    EXPECT_NEAR(*d.short_neg.QDj1, 1176.26538917825, 1e-8);
    EXPECT_NEAR(*d.short_neg.QDj2, 1220.5882352941176, 1e-9);
    const GuaRec& gn = d.gua_neg;
    EXPECT_NEAR(gn.Tu, 1094.89864, 1e-9);  // Tut_R (with slab 633.5 mm²) − 0.6 Tut_U
    EXPECT_NEAR(gn.Tu2, 0.0, kTol);
    EXPECT_EQ(gn.Tu2_how, "");  // no left beam and no component: nothing composed
    EXPECT_NEAR(gn.Mb, 819.1342107771428, 1e-9);
    EXPECT_NEAR(gn.Mb2, -141.6578625, 1e-9);
    EXPECT_NEAR(gn.Qcu, 199.25774949327732, 1e-9);
    EXPECT_NEAR(gn.QDu, 895.6408905067228, 1e-9);
    EXPECT_EQ(*gn.rg, 1.68);
    EXPECT_EQ(gn.Tu_how, "1359.3×1 − 440.7×0.6");
    ASSERT_TRUE(gn.Mb2_comp);
    EXPECT_NEAR(gn.Mb2_comp->fac, -0.6, 1e-12);
}

struct ShapeFactorCase {
    const char* label;
    bool L, R, up, dn;
    const char* shape;
    double kA, k, Dj, phiA;
};

// ldh 450 and dj_coef 0.75 on D 900: the one-beam shapes take Dj = 675 and φA = 450/675.
const ShapeFactorCase kShapeFactors[] = {
    {"十字", true, true, true, true, "十字", 10.0, 1.0, 900.0, 1.0},
    {"T: two beams, one column", true, true, false, true, "T", 7.0, 0.7, 900.0, 1.0},
    {"ト: one beam, two columns", true, false, true, true, "ト", 5.0, 0.7, 675.0, 450.0 / 675.0},
    {"L", false, true, true, false, "L", 3.0, 0.4, 675.0, 450.0 / 675.0},
};

class ShapeFactorTest : public testing::TestWithParam<ShapeFactorCase> {};

TEST_P(ShapeFactorTest, KappaDjAndPhiA) {
    const ShapeFactorCase& p = GetParam();
    ojson c = new_case();
    c["U"]["none"] = true;
    c["D"]["none"] = true;
    c["L"]["none"] = !p.L;
    c["R"]["none"] = !p.R;
    c["up_none"] = !p.up;
    c["dn_none"] = !p.dn;
    c["ldhX"] = 450.0;
    const DirResult d = *calculate(c).X;
    EXPECT_EQ(d.shape, p.shape);
    EXPECT_EQ(d.kA, p.kA);
    EXPECT_EQ(d.k, p.k);
    EXPECT_NEAR(d.Dj, p.Dj, kTol);
    EXPECT_NEAR(d.phiA, p.phiA, 1e-15);
    // QAj = φA κA (fs − 0.5) bj D / 1000 with fs 1.185, bj = 400 + 0 + min(250, 225, 725)
    EXPECT_NEAR(d.QAj, p.phiA * p.kA * 0.685 * 625 * 900 / 1000, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Shapes, ShapeFactorTest, testing::ValuesIn(kShapeFactors));

// ---- first stage ----------------------------------------------------------------------------

TEST(FirstStage, UnjudgeableSignsAreUndecidedAndFailTheCase) {
    // Short columns against deep beams: ξ = 0.875 × 650 / (400 × (1 − 900/5800)) > 1.
    ojson c = sample1();
    c["hu"] = 400.0;
    c["hl"] = 400.0;
    CalcResult r = calculate(c);
    EXPECT_FALSE(X(r).short_pos.valid);
    EXPECT_GT(*X(r).short_pos.xi, 1.0);
    EXPECT_FALSE(X(r).short_pos.QDj || X(r).short_pos.ratio || X(r).short_pos.ok);
    EXPECT_TRUE(X(r).short_pos.undecided);
    EXPECT_TRUE(X(r).undecided);
    EXPECT_FALSE(X(r).all_ok);
    EXPECT_FALSE(r.all_ok);
    // A span under D: 1 − D/Lav < 0 gives no ξ at all (clear spans given for the node moments).
    c = sample1();
    c["L"]["span"] = 800.0;
    c["R"]["span"] = 800.0;
    c["L"]["Lf"] = 300.0;
    c["R"]["Lf"] = 300.0;
    r = calculate(c);
    EXPECT_FALSE(X(r).short_neg.xi);
    EXPECT_TRUE(X(r).short_neg.undecided);
    EXPECT_FALSE(r.all_ok);
    // Not judged on purpose is not undecided.
    c["skip_short"] = true;
    r = calculate(c);
    EXPECT_FALSE(X(r).short_neg.undecided);
    EXPECT_FALSE(X(r).short_neg.ok);
}

// Analysis output gives the column shear of negative loading with a negative sign; entered so,
// it used to make QDj2 negative, so that the smaller of the two formulas passed any joint.
TEST(FirstStage, ColumnShearCountsByItsSize) {
    for (const char* method : {"小さい方", "QD"}) {
        ojson c = sample1();
        c["method"] = method;
        c["X"]["neg"]["QD"] = -478.0;
        // Sample 1, negative loading: QDj2 = 478 × (1 − ξ) / ξ with ξ = 0.22805476396976826.
        const auto r = calculate(c);
        const ShortRec& s = X(r).short_neg;
        EXPECT_NEAR(*s.QD, 478.0, kTol) << method;
        EXPECT_NEAR(*s.QDj2, 1617.9877867903926, 1e-8) << method;
        EXPECT_NEAR(*s.QDj, 1617.9877867903926, 1e-8) << method;
        EXPECT_NEAR(*s.ratio, 1617.9877867903926 / 3544.875, 1e-12) << method;
        // Under the limit 0.4 this shear fails, as it does when entered without the sign.
        EXPECT_EQ(X(calculate(c, 0.4)).short_neg.ok, false) << method;
        c["X"]["neg"]["QD"] = 478.0;
        EXPECT_EQ(X(calculate(c, 0.4)).short_neg.ok, false) << method;
    }
}

struct MethodCase {
    const char* method;
    bool with_qd;
    double expect_ratio_of;  // 1: QDj1, 2: QDj2
};

TEST(FirstStage, MethodPicksTheFormula) {
    const MethodCase cases[] = {{"小さい方", true, 2}, {"My", true, 1}, {"QD", true, 2}, {"QD", false, 1}, {"小さい方", false, 1}};
    for (const auto& p : cases) {
        ojson c = sample1();
        c["method"] = p.method;
        if (!p.with_qd) c["X"]["pos"]["QD"] = "";
        const ShortRec s = X(calculate(c)).short_pos;
        const double want = p.expect_ratio_of == 1 ? *s.QDj1 : *s.QDj2;
        EXPECT_DOUBLE_EQ(*s.QDj, want) << p.method << p.with_qd;
        EXPECT_EQ(bool(s.QDj2), p.with_qd);
    }
}

TEST(FirstStage, RatioAgainstTheLimitExactly) {
    // QDj2 / QAj = 0.47004992703853590 for sample 1 positive.
    ojson c = sample1();
    EXPECT_EQ(X(calculate(c, 0.4700499270385359)).short_pos.ok, true);
    EXPECT_EQ(X(calculate(c, 0.47)).short_pos.ok, false);
    EXPECT_FALSE(calculate(c, 0.47).all_ok);
    c["lim"] = 0.47;  // the case's limit serves only without an argument
    EXPECT_EQ(X(calculate(c)).short_pos.ok, false);
    EXPECT_EQ(X(calculate(c, 1.0)).short_pos.ok, true);
}

TEST(FirstStage, TopStoreyHeightAndSlabIgnoredForMy) {
    // Sample 2 (L, no column above): H = 2865 / 2.
    const DirResult d = *calculate(sample_cases().at(1)).X;
    EXPECT_NEAR(d.H, 1432.5, kTol);
    EXPECT_FALSE(d.short_pos.j1);
    EXPECT_NEAR(*d.short_pos.jm, *d.short_pos.j2, kTol);
    ojson c = sample1();
    c["slab_none_s"] = true;
    const DirResult s = *calculate(c).X;
    // The first stage takes My without slab bars: 0.9 × 1377.948 × 619.4 / 1000.
    EXPECT_NEAR(*s.short_pos.MyL, 0.9 * 1377.948 * 619.4 / 1000, 1e-9);
    EXPECT_NEAR(s.gua_pos.Tu, 1585.9525, 1e-9);  // the guarantee keeps them
}

// ---- guarantee ------------------------------------------------------------------------------

// Sample 1 with the forces given so that QDu = Tu − 0 (no node moments, no Tu').
ojson given_forces(double Tu) {
    ojson c = sample1();
    for (const char* sg : {"pos", "neg"}) {
        c["X"][sg]["Tu"] = Tu;
        c["X"][sg]["Tu2"] = 0.0;
        c["X"][sg]["Mb"] = 0.0;
        c["X"][sg]["Mb2"] = 0.0;
    }
    return c;
}

struct MarginCase {
    const char* label;
    double Tu;
    std::optional<double> rg;
    bool okV;
};

// Vju = 3805.433570948299 (sample 1); α = 1.1.
const MarginCase kMargins[] = {
    {"just below 1.1 is cut to 1.09", 3459.5, 1.09, false},       // 3805.4336 / 3459.5 = 1.099995
    {"1.1 up to representation is 1.10", 3805.433570948299 / 1.1, 1.10, true},
    {"QDu 0: no margin, OK", 0.0, std::nullopt, true},
    {"negative QDu by its size", -3459.5, 1.09, false},
};

class MarginTest : public testing::TestWithParam<MarginCase> {};

TEST_P(MarginTest, CutDownToTwoDecimals) {
    const MarginCase& p = GetParam();
    const GuaRec g = X(calculate(given_forces(p.Tu))).gua_pos;
    EXPECT_NEAR(g.QDu, p.Tu, kTol) << p.label;
    EXPECT_EQ(g.rg, p.rg) << p.label;
    EXPECT_EQ(g.okV, p.okV) << p.label;
    EXPECT_EQ(g.ok, p.okV) << p.label;
}

INSTANTIATE_TEST_SUITE_P(Margins, MarginTest, testing::ValuesIn(kMargins));

struct SelCase {
    const char* std_;
    const char* ustr;
    const char* sel;
    bool okV_present, okQ_present;
};

const SelCase kSels[] = {
    {"旧規準", "QAj", "Vju", true, false}, {"新規準", "自動", "両方", true, true}, {"新規準", "", "両方", true, true},
    {"新規準", "Vju", "Vju", true, false}, {"新規準", "QAj", "QAj", false, true}, {"新規準", "両方", "両方", true, true},
    {"両方", "Vju", "両方", true, true},
};

class SelectionTest : public testing::TestWithParam<SelCase> {};

TEST_P(SelectionTest, ChecksInUse) {
    const SelCase& p = GetParam();
    ojson c = sample1();
    c["std"] = p.std_;
    c["ustr"] = p.ustr;
    const CalcResult r = calculate(c);
    EXPECT_EQ(r.sel, p.sel);
    const GuaRec& g = X(r).gua_pos;
    EXPECT_EQ(bool(g.okV), p.okV_present);
    EXPECT_EQ(bool(g.okQ), p.okQ_present);
    EXPECT_TRUE(g.rg);  // the margin is computed whatever is judged
    if (p.okQ_present) {
        // rq = 1.1 × QDu / QAj = 1.1 × 2211.4286873373812 / 3544.875
        EXPECT_NEAR(*g.rq, 1.1 * 2211.4286873373812 / 3544.875, 1e-12);
    } else {
        EXPECT_FALSE(g.rq);
    }
}

INSTANTIATE_TEST_SUITE_P(Standards, SelectionTest, testing::ValuesIn(kSels));

TEST(Guarantee, QAjCheckWithoutAllowableShearIsNG) {
    // φA given as 0 makes QAj 0: no ratio, and the joint cannot pass either stage.
    ojson c = sample1();
    c["phiAX"] = 0.0;
    c["std"] = "新規準";
    c["ustr"] = "QAj";
    const DirResult d = *calculate(c).X;
    EXPECT_EQ(d.QAj, 0.0);
    EXPECT_FALSE(d.short_pos.ratio);
    EXPECT_EQ(d.short_pos.ok, false);
    EXPECT_FALSE(d.gua_pos.rq);
    EXPECT_EQ(d.gua_pos.okQ, false);
    EXPECT_EQ(d.gua_pos.ok, false);
    EXPECT_FALSE(d.all_ok);
}

TEST(Guarantee, ColumnCollapseUnderNegativeLoading) {
    ojson c = sample1();
    c["modeXn"] = "柱";
    c["R"]["span"] = 6600.0;
    const DirResult d = *calculate(c).X;
    const GuaRec& g = d.gua_neg;
    EXPECT_EQ(g.mode, "柱");
    EXPECT_EQ(d.gua_pos.mode, "梁");
    // hc is still the left length and hc' the right one.
    EXPECT_EQ(g.hc, 5800.0);
    EXPECT_EQ(g.hc2, 6600.0);
    // Mb = Myt_R × 6600/5700, Mb' = Myb_L × 5800/4900 (Myt 895.45…, Myb 483.66…)
    const double MytR = 0.9 * (1377.948 * 619.4 + 208.0045 * 680) / 1000, MybL = 0.9 * 826.7688 * 650 / 1000;
    const double Qcu = 2 * (MytR * 6600 / 5700 + MybL * 5800 / 4900) / (5800 + 6600) * 1000;
    EXPECT_NEAR(g.Qcu, Qcu, 1e-9);
    // QDu = (Tu + Tu' − Qcu) × D / Dbc with Dbc the mean Db 750.
    EXPECT_EQ(d.Dbc, 750.0);
    EXPECT_NEAR(g.QDu, (1585.9525 + 826.7688 - Qcu) * 900 / 750, 1e-9);
}

TEST(Guarantee, FarEndRuleAndBeamEndShear) {
    ojson c = sample1();
    c["X"]["neg"]["Qb"] = 300.0;
    const GuaRec g = X(calculate(c)).gua_neg;
    // Mb = Mu + Qb × f / 1000 with f = D/2 = 450.
    const double MytR = 0.9 * (1377.948 * 619.4 + 208.0045 * 680) / 1000;
    EXPECT_NEAR(g.Mb, MytR + 300 * 450 / 1000.0, 1e-9);
    EXPECT_EQ(g.Mb_how, "Mu + Qb·f = 895.4 + 300×450/1000");
    ASSERT_TRUE(g.Mb_d);
    EXPECT_EQ(g.Mb_d->how, "qb");
}

// ---- hoops and skips ------------------------------------------------------------------------

struct HoopCase {
    const char* label;
    ojson n, dia, s, sa;
    std::optional<double> pw;
    std::optional<bool> ok_s, ok;
};

// Column width B 750 (sample 1 in X).
const HoopCase kHoops[] = {
    {"2-D13 at 100", 2, "D13", 100.0, 100.0, 2 * 126.7 / (750 * 100.0), true, true},
    {"2-D13 at 160: spacing", 2, "D13", 160.0, 200.0, 2 * 126.7 / (750 * 160.0), false, false},
    {"at 1.5 × the column hoops", 2, "D13", 120.0, 75.0, 2 * 126.7 / (750 * 120.0), false, false},
    {"column hoops blank", 2, "D13", 150.0, "", 2 * 126.7 / (750 * 150.0), true, true},
    {"2-D10 at 100: ratio", 2, "D10", 100.0, 100.0, 2 * 71.33 / (750 * 100.0), true, false},
    {"no legs", 0, "D13", 100.0, 100.0, std::nullopt, std::nullopt, std::nullopt},
    {"no spacing", 2, "D13", "", 100.0, std::nullopt, std::nullopt, std::nullopt},
    {"unknown bar", 2, "D51", 100.0, 100.0, std::nullopt, std::nullopt, std::nullopt},
};

class HoopTest : public testing::TestWithParam<HoopCase> {};

TEST_P(HoopTest, RatioSpacingAndUndecided) {
    const HoopCase& p = GetParam();
    ojson c = sample1();
    c["hnx"] = p.n;
    c["hdia"] = p.dia;
    c["hs"] = p.s;
    c["hsa"] = p.sa;
    const CalcResult r = calculate(c);
    const HoopRec& h = X(r).hoop;
    EXPECT_EQ(h.pw.has_value(), p.pw.has_value()) << p.label;
    if (p.pw) {
        EXPECT_NEAR(*h.pw, *p.pw, 1e-15) << p.label;
    }
    EXPECT_EQ(h.ok_s, p.ok_s) << p.label;
    EXPECT_EQ(h.ok, p.ok) << p.label;
    EXPECT_EQ(h.undecided, !p.ok.has_value()) << p.label;
    // Everything else of sample 1 passes: the hoops decide.
    EXPECT_EQ(r.all_ok, p.ok.value_or(false)) << p.label;
}

INSTANTIATE_TEST_SUITE_P(Hoops, HoopTest, testing::ValuesIn(kHoops));

TEST(Skips, BothSkipsLeaveTheHoopsToDecide) {
    ojson c = sample1();
    c["skip_short"] = true;
    c["skip_gua"] = true;
    c["std"] = "両方";
    c["hs"] = 160.0;  // hoops NG
    CalcResult r = calculate(c);
    for (const ShortRec* s : {&X(r).short_pos, &X(r).short_neg}) EXPECT_FALSE(s->ok);
    for (const GuaRec* g : {&X(r).gua_pos, &X(r).gua_neg}) {
        EXPECT_FALSE(g->ok || g->okV || g->okQ || g->rq);
        EXPECT_TRUE(g->rg);
    }
    EXPECT_FALSE(r.all_ok);
    c["hs"] = 100.0;
    EXPECT_TRUE(calculate(c).all_ok);
    c["hs"] = "";  // nothing judged at all does not read OK
    r = calculate(c);
    EXPECT_TRUE(X(r).hoop.undecided);
    EXPECT_FALSE(r.all_ok);
}

TEST(Samples, VerdictsOfTheSix) {
    // The 新規準 L joint adds the QAj check: 1.1 × 1084.42 / 1182.6 > 1 (QAj = 3 × 0.73 × 600 × 900 / 1000).
    const bool expect[] = {true, true, true, true, true, false};
    const auto s = sample_cases();
    for (size_t i = 0; i < s.size(); ++i) EXPECT_EQ(calculate(s[i]).all_ok, expect[i]) << i;
    const DirResult d = *calculate(s[5]).X;
    EXPECT_NEAR(d.QAj, 1182.6, 1e-9);
    EXPECT_NEAR(*d.gua_pos.rq, 1.1 * (1909.941 - 2 * 1197.0 / 2900 * 1000) / 1182.6, 1e-9);
}

TEST(Result, VerdictTexts) {
    EXPECT_EQ(verdict_text(true), "OK");
    EXPECT_EQ(verdict_text(false), "NG");
    EXPECT_EQ(verdict_text(std::nullopt), "−");
    EXPECT_EQ(verdict_text(std::nullopt, true), "未判定");
    ojson c = sample1();
    c["hu"] = 400.0;  // ξ > 1
    c["hl"] = 400.0;
    c["hnx"] = 0;
    const DirResult d = *calculate(c).X;
    EXPECT_EQ(verdict_text(d.short_pos.ok, d.short_pos.undecided), "未判定");
    EXPECT_EQ(verdict_text(d.hoop.ok, d.hoop.undecided), "未判定");
    EXPECT_EQ(verdict_text(d.gua_pos.ok), "OK");
}

TEST(Result, JsonUnderTheFieldNames) {
    const ojson j = to_json(calculate(sample1()));
    EXPECT_TRUE(j["dirs"]["Y"].is_null());
    const ojson& x = j["dirs"]["X"];
    EXPECT_EQ(x["code"], "十");
    EXPECT_EQ(x["short"]["pos"]["ok"], true);
    EXPECT_EQ(x["gua"]["pos"]["rg"], 1.72);
    EXPECT_TRUE(x["gua"]["pos"]["rq"].is_null());
    EXPECT_EQ(x["beams"]["L"]["as_how"], "直接入力");
    EXPECT_FALSE(x["beams"]["L"].contains("comp_of"));
    EXPECT_EQ(x["hoop"]["ok_s"], true);
    EXPECT_EQ(j["all_ok"], true);
    EXPECT_EQ(j["std"], "旧規準");
}

}  // namespace
