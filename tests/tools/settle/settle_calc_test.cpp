// The settlement engine against hand computations: the Steinbrenner factors, the modulus
// reduction, the factors of layers with different Poisson's ratios, the first layer and the
// first two passes of the sample case, and the ends of the reduction passes.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "tools/settle/settle_calc.h"

using namespace torvi;
using namespace torvi::settle;

namespace {

constexpr double pi = std::numbers::pi;

// Relative closeness for values computed by another route than the engine's.
void expect_rel(double actual, double expected, double rel = 1e-10) {
    EXPECT_NEAR(actual, expected, std::fabs(expected) * rel + 1e-300) << "expected " << expected;
}

ojson layer(double z, double N, const char* soil, double Yg, double St) {
    return ojson{{"z", z}, {"N", N}, {"soil", soil}, {"Yg", Yg}, {"St", St}};
}

}  // namespace

// ---- Steinbrenner factors ---------------------------------------------------------------

struct FactorCase {
    const char* name;
    double n, d;
    double F1, F2;
    double tol;
};

// F1(1, 1) in closed form: both logarithms equal ln((1 + √2)·√2 / (1 + √3)).
const double F1_11 = 2 / pi * std::log((1 + std::sqrt(2.0)) * std::sqrt(2.0) / (1 + std::sqrt(3.0)));

const FactorCase kFactorCases[] = {
    // d = 0: both logarithms are ln 1 and F2 is 0 by definition.
    {"n1_d0", 1.0, 0.0, 0.0, 0.0, 1e-15},
    {"n2p5_d0", 2.5, 0.0, 0.0, 0.0, 1e-15},
    {"n0p5_d0", 0.5, 0.0, 0.0, 0.0, 1e-15},
    // n = d = 1: F1 as above (0.142 in the published tables), F2 = (1/2π)·arctan(1/√3) = 1/12.
    {"n1_d1", 1.0, 1.0, F1_11, 1.0 / 12, 1e-14},
    // Deep below a square corner F1 tends to (2/π)·ln(1 + √2) and F2 to n/(2π·d) → 0; the
    // remainder at d = 1e6 is of order 1/d.
    {"n1_deep", 1.0, 1e6, 2 / pi * std::log(1 + std::sqrt(2.0)), 0.0, 1e-5},
    // n < 1, worked out from the two formulas with n = 0.5, d = 1: F1 = 0.1445434034, F2 = 0.0512081912.
    {"n0p5_d1", 0.5, 1.0, 0.14454340340452163, 0.05120819117478336, 1e-12},
};

class SteinbrennerFactors : public ::testing::TestWithParam<FactorCase> {};

TEST_P(SteinbrennerFactors, MatchTheClosedForms) {
    const FactorCase& c = GetParam();
    const Steinbrenner f = steinbrenner(c.n, c.d);
    EXPECT_NEAR(f.F1, c.F1, c.tol);
    EXPECT_NEAR(f.F2, c.F2, c.tol);
}

INSTANTIATE_TEST_SUITE_P(Settle, SteinbrennerFactors, ::testing::ValuesIn(kFactorCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- modulus reduction -----------------------------------------------------------------

struct RatioCase {
    const char* name;
    double ev, ratio;
};

const RatioCase kRatioCases[] = {
    {"negative_strain", -1e-3, 1.0},
    {"zero_strain", 0.0, 1.0},
    {"small_strain_clamped", 1e-6, 1.0},        // 0.01·10^2.7 = 5.01 > 1
    {"at_the_clamp", 3.5938136638046256e-05, 1.0},  // 0.01^(1/0.45): the ratio reaches 1 here
    {"ev_1em4", 1e-4, 0.63095734448019325},     // 0.01·10^1.8 = 10^-0.2
    {"ev_1em3", 1e-3, 0.22387211385683396},     // 10^-0.65
    {"ev_1em2", 1e-2, 0.079432823472428151},    // 10^-1.1
};

class ModulusRatio : public ::testing::TestWithParam<RatioCase> {};

TEST_P(ModulusRatio, FollowsTheStrainUpToOne) {
    const RatioCase& c = GetParam();
    EXPECT_NEAR(modulus_ratio(c.ev), c.ratio, 1e-12);
    EXPECT_LE(modulus_ratio(c.ev), 1.0);
}

INSTANTIATE_TEST_SUITE_P(Settle, ModulusRatio, ::testing::ValuesIn(kRatioCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- factors of layers with different Poisson's ratios ---------------------------------

// B = L = 10 m (B' = 5 m, n = 1), base at GL-1 m, bottoms at GL-6, -11, -16 m: d = 1, 2, 3 with
// νs 0 (軽石), 0.5 (粘土), 0.3 (砂礫). The top of each lower layer takes the Steinbrenner factors
// of the layer above with its own νs, so a factor taken with the upper layer's νs shows.
TEST(SettleFactors, TopOfALayerUsesTheLayerAboveWithItsOwnPoissonRatio) {
    ojson c = new_case("三層");
    c["B"] = 10.0;
    c["L"] = 10.0;
    c["A"] = 100.0;
    c["N"] = 1000.0;
    c["Df"] = 1.0;
    c["layers"] = ojson::array({layer(6, 20, "軽石", 1.0, 1.0), layer(11, 20, "粘土", 1.0, 1.0),
                                layer(16, 20, "砂礫", 1.0, 1.0)});
    const SettleResult r = calculate(c);
    ASSERT_EQ(r.layers.size(), 3u);
    const double F1_2 = 0.285120493430298, F2_2 = 0.06409421684897494;  // F(1, 2) by the formulas
    const double F1_3 = 0.3629957146166699, F2_3 = 0.04782642064388989;  // F(1, 3)
    const auto& l = r.layers;
    EXPECT_DOUBLE_EQ(l[0].d, 1.0);
    EXPECT_DOUBLE_EQ(l[1].d, 2.0);
    EXPECT_DOUBLE_EQ(l[2].d, 3.0);
    // νs = 0: Is = F1 + F2 at d = 1 = 0.1418991341 + 1/12.
    expect_rel(l[0].Is, F1_11 + 1.0 / 12);
    EXPECT_EQ(l[0].Is1, 0.0);
    // νs = 0.5: the F2 term drops (1 − 0.5 − 2·0.25 = 0); Is = 0.75·F1(1,2), Is1 = 0.75·F1(1,1).
    expect_rel(l[1].Is, 0.75 * F1_2);
    expect_rel(l[1].Is1, 0.75 * F1_11);
    // νs = 0.3: 1 − 0.09 = 0.91 and 1 − 0.3 − 0.18 = 0.52, on F(1,3) and on F(1,2) of the layer above.
    expect_rel(l[2].Is, 0.91 * F1_3 + 0.52 * F2_3);
    expect_rel(l[2].Is1, 0.91 * F1_2 + 0.52 * F2_2);
}

// ---- the sample case by hand --------------------------------------------------------------

// q = 227584 / 722.49 = 314.99952 kN/m2, B' = 29.2/2 = 14.6 m, n = 1. First layer: 砂礫
// (γ 21, νs 0.3), bottom GL-23.7 m, N 53.67, Yg 1.3, St 1.1; its top is the base at GL-20.55 m.
TEST(SettleSample, FirstLayerAndFirstTwoPassesByHand) {
    const SettleResult r = calculate(new_case());
    expect_rel(r.cond.q_kN_m2, 314.9995155642293);  // 227584 / 722.49
    EXPECT_DOUBLE_EQ(r.cond.Bp_m, 14.6);
    EXPECT_DOUBLE_EQ(r.cond.n, 1.0);

    const LayerResult& l = r.layers.at(0);
    EXPECT_EQ(l.k, 2);
    EXPECT_NEAR(l.H_m, 3.15, 1e-12);              // 23.7 − 20.55
    EXPECT_NEAR(l.zc_m, 22.125, 1e-12);           // 20.55 + 3.15/2
    expect_rel(l.Vs_m_s, 360.7581534194746);      // 69·53.67^0.17·22.125^0.2·1.3·1.1
    expect_rel(l.Es1_kN_m2, 725101.623583791);    // 2·1.3·21/9.8·Vs²
    expect_rel(l.d, 0.21575342465753417);         // 3.15 / 14.6
    expect_rel(l.F1, 0.010182322830068695);       // F1(1, 0.21575)
    expect_rel(l.F2, 0.04365834300168369);        // F2(1, 0.21575)
    expect_rel(l.Is, 0.03196825213623803);        // 0.91·F1 + 0.52·F2
    EXPECT_EQ(l.Is1, 0.0);

    ASSERT_GE(r.iters.size(), 3u);
    // Pass 0: SE = q·B'/Es1·Is·1000 = 0.2027602210 mm, dc = SE (no layer above), dm = 4·dc.
    const PassRow& p0 = r.iters[0].rows[0];
    EXPECT_EQ(r.iters[0].it, 0);
    EXPECT_DOUBLE_EQ(p0.Es_kN_m2, l.Es1_kN_m2);
    expect_rel(p0.SE_mm, 0.20276022103503435);
    EXPECT_EQ(p0.SE1_mm, 0.0);
    expect_rel(p0.dc_mm, 0.20276022103503435);
    expect_rel(p0.dm_mm, 0.8110408841401374);
    EXPECT_FALSE(p0.ev || p0.ratio || p0.diff_mm);

    // Pass 1: εv = (4·0.20276 + 0.81104)/5/3.15/1000 = 1.02989e-4; Es/Es1 = 0.01·εv^-0.45 =
    // 0.62265; Es = 451484.03; SE = 0.32564 mm; diff = 0.32564 − 0.20276.
    const PassRow& p1 = r.iters[1].rows[0];
    EXPECT_EQ(r.iters[1].it, 1);
    expect_rel(*p1.ev, 0.00010298931862096989);
    expect_rel(*p1.ratio, 0.6226493181029925);
    expect_rel(p1.Es_kN_m2, 451484.0314798202);
    expect_rel(p1.SE_mm, 0.32564111955149644);
    expect_rel(p1.dc_mm, 0.32564111955149644);
    expect_rel(p1.dm_mm, 1.3025644782059858);
    expect_rel(*p1.diff_mm, 0.12288089851646208);

    // Pass 2 from pass 1: εv = 8·0.32564/5/3150 = 1.65405e-4, ratio 0.50310, Es 364797.60.
    const PassRow& p2 = r.iters[2].rows[0];
    expect_rel(*p2.ev, 0.00016540501310552207);
    expect_rel(*p2.ratio, 0.5030985890984992);
    expect_rel(p2.Es_kN_m2, 364797.6037780363);
    expect_rel(p2.SE_mm, 0.40302283772721315);
    expect_rel(p2.dc_mm, 0.40302283772721315);
    expect_rel(p2.dm_mm, 1.6120913509088526);
    expect_rel(*p2.diff_mm, 0.07738171817571671);
}

// The same hand calculation carried over all four layers to convergence.
TEST(SettleSample, ConvergesToTheHandTotals) {
    const SettleResult r = calculate(new_case());
    EXPECT_TRUE(r.converged);
    EXPECT_EQ(r.n_iter, 15);
    EXPECT_EQ(r.iters.size(), 16u);
    EXPECT_EQ(r.iters.back().it, 15);
    expect_rel(r.maxdiff, 5.6433268184719054e-05, 1e-6);
    EXPECT_LT(r.maxdiff, TOL_MM);
    // The largest |diff| of the pass before was still at or above the limit.
    double before = 0;
    for (const PassRow& row : r.iters[14].rows) before = std::max(before, std::fabs(*row.diff_mm));
    EXPECT_GE(before, TOL_MM);
    expect_rel(r.result.dc_mm, 4.085226494708616, 1e-9);
    expect_rel(r.result.dm_mm, 16.340905978834463, 1e-9);
    expect_rel(r.result.avg_mm, 10.213066236771539, 1e-9);  // (dc + dm)/2
    expect_rel(*r.result.kv_c_kN_m3, 77106.98928743167, 1e-9);  // q/dc·1000
    expect_rel(*r.result.kv_m_kN_m3, 19276.747321857918, 1e-9);
    expect_rel(*r.result.kv_avg_kN_m3, 30842.79571497267, 1e-9);
}

// ---- ends of the passes ---------------------------------------------------------------

// ΣN = 1000 kN on the sample: q = 1.3841 kN/m2, every strain below the clamp (3.59e-5), so every
// ratio is 1.0, pass 1 repeats pass 0 and the case converges at pass 1 with the elastic values:
// Σdc = 0.0030544837 mm.
TEST(SettlePasses, LightlyLoadedCaseConvergesAtPassOne) {
    ojson c = new_case();
    c["N"] = 1000.0;
    const SettleResult r = calculate(c);
    EXPECT_TRUE(r.converged);
    EXPECT_EQ(r.n_iter, 1);
    ASSERT_EQ(r.iters.size(), 2u);
    for (const PassRow& row : r.iters[1].rows) {
        EXPECT_LT(*row.ev, 3.5938136638046256e-05);
        EXPECT_EQ(*row.ratio, 1.0);
        EXPECT_EQ(*row.diff_mm, 0.0);
    }
    EXPECT_EQ(r.maxdiff, 0.0);
    expect_rel(r.result.dc_mm, 0.003054483743961095, 1e-9);
    expect_rel(r.result.dm_mm, 4 * 0.003054483743961095, 1e-9);
}

// ΣN so small against A that q underflows to 0: no settlement, εv = 0 gives the ratio 1.0, the
// case converges at pass 1 and every kv is empty.
TEST(SettlePasses, NoPressureGivesRatioOneAndNoSpring) {
    ojson c = new_case();
    c["N"] = 1e-320;
    c["A"] = 1e6;
    const SettleResult r = calculate(c);
    EXPECT_EQ(r.cond.q_kN_m2, 0.0);
    EXPECT_TRUE(r.converged);
    EXPECT_EQ(r.n_iter, 1);
    for (const PassRow& row : r.iters[1].rows) {
        EXPECT_EQ(*row.ev, 0.0);
        EXPECT_EQ(*row.ratio, 1.0);
    }
    EXPECT_EQ(r.result.dc_mm, 0.0);
    EXPECT_FALSE(r.result.kv_c_kN_m3);
    EXPECT_FALSE(r.result.kv_m_kN_m3);
    EXPECT_FALSE(r.result.kv_avg_kN_m3);
}

// q = 1e60 kN/m2 on the sample: the first settlements (2.2e57 mm) are so far above the limit
// that the logarithmic error, shrinking by 0.45 a pass, is not within 0.0001 mm after 100
// passes. The calculation ends without an error on the hundredth pass.
TEST(SettlePasses, NoConvergenceEndsAfterTheLastPassWithItsResults) {
    ojson c = new_case();
    c["N"] = 1e7;
    c["A"] = 1e-53;
    const SettleResult r = calculate(c);
    EXPECT_FALSE(r.converged);
    EXPECT_EQ(r.n_iter, MAX_ITER);
    ASSERT_EQ(r.iters.size(), size_t(MAX_ITER) + 1);
    EXPECT_EQ(r.iters.back().it, MAX_ITER);
    double dc = 0, maxdiff = 0;
    for (const PassRow& row : r.iters.back().rows) {
        dc += row.dc_mm;
        maxdiff = std::max(maxdiff, std::fabs(*row.diff_mm));
    }
    EXPECT_EQ(r.result.dc_mm, dc);
    EXPECT_EQ(r.maxdiff, maxdiff);
    expect_rel(r.maxdiff, 2.037035976334486e+90, 1e-6);
    expect_rel(r.result.dc_mm, 1.4446054748688165e+105, 1e-6);
    // Corner of the quarter rectangle: the centre is four times the corner, layer by layer.
    EXPECT_DOUBLE_EQ(r.result.dm_mm, 4 * r.result.dc_mm);
}
