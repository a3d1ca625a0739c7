/*
 * Checks a soil liquefaction calculation from its lookup tables up to whole results and error
 * messages. Single formulas are tried with parameterised tables of inputs and expected values, and
 * two sample layers are carried through the full chain from stress to strain, settlement and
 * index, with the numbers worked out beforehand. Cases are JSON objects that helpers build from a
 * valid default, so a row changes just the values it is about. Later tests sum the layer results
 * again to compare them with the summary, and fix which message or reason wins when several apply.
 * The tables are filled before main runs, so what a table uses has to be defined above it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/input_error.h"
#include "tools/liq/liq_calc.h"

using namespace torvi;
using namespace torvi::liq;

namespace {

// Serves both as an input that is a double but not a usable number and as the starting value when
// searching for a minimum.
const double INF = std::numeric_limits<double>::infinity();

// The parameters are JSON values rather than doubles so that a row can also hold blanks, text or
// null, as an input form may leave them.
ojson layer(ojson z, ojson N, ojson g, ojson Fc) { return {{"z", z}, {"N", N}, {"g", g}, {"Fc", Fc}}; }

// Starts from new_case and overwrites four keys, so the remaining ones, such as split_gwl, keep
// their defaults. The default arguments pass the case-wide checks; an error row therefore fails
// for the value it passes in.
ojson make_case(ojson layers, ojson M = 7.5, ojson gwl = 1.0, ojson accels = ojson::array({150.0, 200.0})) {
    ojson c = new_case("t");
    c["M"] = M;
    c["gwl"] = gwl;
    c["accels"] = accels;
    c["layers"] = layers;
    return c;
}

// Returns the message of an InputError, or empty text when the calculation succeeds, so an
// expected error that does not come shows up as a text mismatch. Other exception types pass
// through and fail the test by themselves.
std::string error_of(const ojson& c) {
    try {
        calculate(c);
    } catch (const InputError& e) {
        return e.what();
    }
    return "";
}

}  // namespace

// ---- the strain chart and the other tables -----------------------------------------------

TEST(LiqTables, StrainChartHas37PointsOnSharedRatiosAndNaRisingTowardsSmallStrains) {
    ASSERT_EQ(GCY_CURVES.size(), 5u);
    // The shared grid is 0.05, then 0.11 to 0.45 in steps of 0.01, then 0.5: 1 + 35 + 1 = 37
    // ratios. Dividing an integer by 100 keeps rounding errors from piling up along the grid.
    std::vector<double> ratios = {0.05};
    for (int k = 11; k <= 45; ++k) ratios.push_back(k / 100.0);
    ratios.push_back(0.5);
    for (double g : GCY_LEVELS) {
        const Curve& c = GCY_CURVES.at(g);
        ASSERT_EQ(c.size(), 37u) << g;
        for (size_t i = 0; i < c.size(); ++i) EXPECT_NEAR(c[i].first, ratios[i], 1e-12) << g << " " << i;
        // Along one curve Na may stay level but not fall as the stress ratio grows.
        for (size_t i = 1; i < c.size(); ++i) EXPECT_GE(c[i].second, c[i - 1].second) << g << " " << i;
    }
    for (size_t i = 0; i < 37; ++i) {
        for (size_t j = 1; j < GCY_LEVELS.size(); ++j) {
            const double lo = GCY_CURVES.at(GCY_LEVELS[j - 1])[i].second, hi = GCY_CURVES.at(GCY_LEVELS[j])[i].second;
            // At ratio 0.05 the curves after the first must be exactly 0. From the next ratio on,
            // neighbouring curves must differ strictly, because the interpolation between them
            // divides by their gap in Na, as in (10 - 7.65) / (11.88 - 7.65).
            if (i == 0)
                EXPECT_EQ(hi, 0.0);
            else
                EXPECT_LT(lo, hi) << "ratio " << ratios[i] << " curves " << GCY_LEVELS[j - 1] << "/" << GCY_LEVELS[j];
        }
    }
    // Column sums of the published chart, added up from its printed cells.
    const std::pair<double, double> sums[] = {{8.0, 174.19}, {4.0, 281.59}, {2.0, 463.96}, {1.0, 613.92}, {0.5, 722.77}};
    // A mistyped cell can still respect the ordering checked above; the sum of its column then
    // gives it away. The tolerance only absorbs the rounding of 37 additions.
    for (auto [g, sum] : sums) {
        double s = 0;
        for (const auto& p : GCY_CURVES.at(g)) s += p.second;
        EXPECT_NEAR(s, sum, 1e-9) << g;
    }
}

TEST(LiqTables, SampleLayers) {
    const ojson L = sample_layers();
    ASSERT_EQ(L.size(), 19u);
    // JSON numbers compare by value, so the integer 3 here matches a stored 3.0 as well.
    EXPECT_EQ(L[0], layer(1.3, 3, 17.5, 10.6));
    EXPECT_EQ(L[18]["z"], 19.3);
    EXPECT_EQ(L[11]["N"], 14);
    // A blank case has neither title nor layers, while new_case without an argument brings the
    // sample layers and a numbered title.
    const ojson b = blank_case();
    EXPECT_EQ(b["title"], "");
    EXPECT_TRUE(b["layers"].empty());
    EXPECT_EQ(new_case()["title"], "液状化1");
}

// ---- pieces ------------------------------------------------------------------------------

struct DnfCase {
    double Fc, dNf;
};
class DeltaNf : public ::testing::TestWithParam<DnfCase> {};
TEST_P(DeltaNf, LinearBetweenBreakPoints) { EXPECT_NEAR(delta_nf(GetParam().Fc), GetParam().dNf, 1e-12); }
// The rows lie on the break points (5, 0), (10, 6), (20, 8) and (50, 11), between them and beyond
// both ends, where the value stays at 0 or 11.
static const DnfCase DNF_CASES[] = {
    {0, 0}, {4.9, 0}, {5, 0},
    {7.5, 3},     // halfway from (5, 0) to (10, 6)
    {10, 6},
    {10.6, 6.12},  // 6 + 2 x 0.6 / 10
    {20, 8},
    {35, 9.5},  // 8 + 3 x 15 / 30
    {50, 11}, {60, 11},
};
// A TEST_P runs only once it is instantiated. Each row becomes a test of its own, numbered by its
// position from 0, so inserting a row in the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Liq, DeltaNf, ::testing::ValuesIn(DNF_CASES));

struct BetaCase {
    double Na, z, beta;
    const char* key;
};
class Beta : public ::testing::TestWithParam<BetaCase> {};
TEST_P(Beta, FormulaLimitedToZeroAndOne) {
    // The key names the depth row whose constants were used, so a right value from the wrong row
    // still fails.
    const auto [b, key] = beta_value(GetParam().Na, GetParam().z);
    EXPECT_NEAR(b, GetParam().beta, 1e-12);
    EXPECT_EQ(key, GetParam().key);
}
// Depth 10 already belongs to the deeper row: Na 22.5 gives 0.506 at 9.9 m but 1 at 10 m. Where Na
// reaches the constant of its row (25.6 or 22.5) the base of the power is zero or negative and the
// formula has no usable value, so the result has to be 1 directly.
static const BetaCase BETA_CASES[] = {
    {25.6, 5, 1, "0-10"},  {30, 9.99, 1, "0-10"},  {22.5, 10, 1, "10-20"}, {22.5, 15, 1, "10-20"},
    {25.5, 5, 1, "0-10"},                             // 2.85 / 0.1^0.11 - 2.01 = 1.66, limited
    {0, 5, 0, "0-10"},                                // 2.85 / 25.6^0.11 - 2.01 = -0.015, limited
    {0, 15, 0, "10-20"},                              // 2.96 / 22.5^0.26 - 1.33 = -0.0126, limited
    {20, 5, 0.3480020430047639, "0-10"},              // 2.85 / 5.6^0.11 - 2.01
    {10, 12, 0.20495309077395807, "10-20"},           // 2.96 / 12.5^0.26 - 1.33
    {22.5, 9.9, 0.506489216272664, "0-10"},                // above 10 m the 0-10 row: 2.85 / 3.1^0.11 - 2.01
};
INSTANTIATE_TEST_SUITE_P(Liq, Beta, ::testing::ValuesIn(BETA_CASES));

// 121 points over 0 to 30 mean a step of 0.25, so index 80 is Na 20 and must agree with the row
// for Na 20 in BETA_CASES. The first point is 0 because the formula's -0.015 is limited.
TEST(LiqPieces, BetaCurveSpansZeroToThirtyInOneTwentyOnePoints) {
    const auto pts = beta_curve("0-10");
    ASSERT_EQ(pts.size(), 121u);
    EXPECT_EQ(pts.front(), (std::pair<double, double>{0, 0}));
    EXPECT_NEAR(pts[80].first, 20, 1e-12);
    EXPECT_NEAR(pts[80].second, 0.3480020430047639, 1e-12);
    EXPECT_EQ(pts.back(), (std::pair<double, double>{30, 1}));
}

TEST(LiqPieces, ResistanceRatioAtThreeStrains) {
    // Na 20: r = 16 sqrt(20) = 71.554; 0.2565 (r / 100 + (r / (94 - 19 log10 g))^14)
    EXPECT_NEAR(resist_ratio(20, 2), 0.19708445161931717, 1e-14);
    // Leaving out the strain means 5 %: 94 - 19 log10 5 = 80.7196, and 0.2565 (0.71554 +
    // 0.8864^14) = 0.2310. The hand-worked layers below use the same divisor, so changing this
    // default breaks them too.
    EXPECT_NEAR(resist_ratio(20), 0.23099051647745036, 1e-14);
    EXPECT_NEAR(resist_ratio(20, 10), 0.31631240695002344, 1e-14);
    // A negative Na has no real square root; the resistance has to be 0 there and not NaN, which
    // would slip through later comparisons.
    EXPECT_EQ(resist_ratio(-3), 0.0);
}

struct GcyCase {
    double Na, td, gcy;
    // "lt05" marks a strain under 0.5 %, reported as 0, and "ge8" one held at 8 %. Empty text
    // means the strain was read between or on the curves.
    const char* flag;
    const char* why;
};
class GammaCy : public ::testing::TestWithParam<GcyCase> {};
TEST_P(GammaCy, ReadOffTheStrainChart) {
    const auto [g, flag] = gamma_cy(GetParam().Na, GetParam().td);
    EXPECT_NEAR(g, GetParam().gcy, 1e-12) << GetParam().why;
    EXPECT_EQ(flag, GetParam().flag) << GetParam().why;
}
// Two interpolations follow each other, first in the stress ratio, then in the logarithm of the
// strain. For Na 3 at 0.08 the curves for 4 % and 2 % lie at 2.605 and 3.47, so the share is (3 -
// 2.605) / 0.865 = 0.457 and the strain 4 x 0.5^0.457 = 2.915. A point exactly on the 0.5 % curve
// still counts as 0.5; 0.01 further right it drops to 0.
static const GcyCase GCY_CASES[] = {
    {10, 0.05, 0, "lt05", "at 0.05 for any Na"},
    {0, 0.03, 0, "lt05", "below 0.05 even for Na 0"},
    {4.83, 0.2, 8, "ge8", "on the 8 % curve"},
    {2, 0.2, 8, "ge8", "left of the 8 % curve"},
    {17.35, 0.2, 0, "lt05", "right of the 0.5 % curve (17.34)"},
    {17.34, 0.2, 0.5, "", "on the 0.5 % curve"},
    {15.38, 0.2, 1, "", "on the 1 % curve"},
    {10, 0.2, 2.7215800003487542, "", "4 x 0.5^((10 - 7.65) / (11.88 - 7.65))"},
    {3, 0.08, 2.9147105091065364, "", "curves halfway from 0.05 to 0.11: 4 % 2.605, 2 % 3.47"},
    {10, 0.6, 3.4822022531844965, "", "above 0.5 the last row: 4 x 0.5^((10 - 8.7) / 6.5)"},
};
INSTANTIATE_TEST_SUITE_P(Liq, GammaCy, ::testing::ValuesIn(GCY_CASES));

struct RankCase {
    double v;
    // Chooses the table of limits: true for the settlement ranks, false for the PL ranks.
    bool dcy;
    const char* text;
};
class Rank : public ::testing::TestWithParam<RankCase> {};
TEST_P(Rank, UpperLimitsInclusive) {
    EXPECT_EQ(rank(GetParam().v, GetParam().dcy ? DCY_RANKS : PL_RANKS), GetParam().text);
}
// A limit belongs to the lower rank, so 5 and 5.001 differ. The row with 1e-13 makes sure that a
// rounding residue in a sum of zeros is not lifted to the next rank.
static const RankCase RANK_CASES[] = {
    {0, true, "なし"},          {1e-13, true, "なし"},  {5, true, "軽微"},   {5.001, true, "小"},
    {20, true, "中"},           {40, true, "大"},       {40.01, true, "甚大"},
    {0, false, "かなり低い（ランクⅣ）"}, {5, false, "低い（ランクⅢ）"},     {15, false, "高い（ランクⅡ）"},
    {15.01, false, "極めて高い（ランクⅠ）"},
};
INSTANTIATE_TEST_SUITE_P(Liq, Rank, ::testing::ValuesIn(RANK_CASES));

struct AccelCase {
    ojson accels;
    std::vector<double> sel;
};
class SelAccels : public ::testing::TestWithParam<AccelCase> {};
TEST_P(SelAccels, OnlyTheThreeAccelerationsAscending) {
    ojson c = new_case();
    // A discarded JSON value cannot occur as real input, so it serves as the mark for "key
    // absent", which has to be told apart from null and from an empty list.
    if (GetParam().accels.is_discarded())
        c.erase("accels");
    else
        c["accels"] = GetParam().accels;
    EXPECT_EQ(sel_accels(c), GetParam().sel);
}
// A missing key or null falls back to 150 and 200, but an empty list stays empty, since there the
// user has ticked nothing. Numeric text is read with its blanks ignored, repeats collapse, and
// true does not count as a number. The match is exact: 250 and 150.0000001 are dropped.
static const AccelCase ACCEL_CASES[] = {
    {ojson::array({300, "150", 250, 300}), {150, 300}},
    {ojson::array(), {}},
    {ojson(ojson::value_t::discarded), {150, 200}},
    {ojson(nullptr), {150, 200}},
    {ojson::array({"x", 200.0, true}), {200}},
    {ojson::array({" 300 ", 150.0000001}), {300}},
};
INSTANTIATE_TEST_SUITE_P(Liq, SelAccels, ::testing::ValuesIn(ACCEL_CASES));

// ---- two sample layers worked by hand ------------------------------------------------------

// The first two sample layers (N 3 and 4, gamma 17.5, Fc 10.6, z 1.3 and 2.3), M 7.5, water at
// 0.3 m. rn = 0.65, dNf = 6.12, rd = 1 - 0.015 z, N1 = N sqrt(100 / s'z), Na = N1 + dNf,
// r = 16 sqrt(Na), tL = 0.2565 (r / 100 + (r / 80.7196)^14), td = rn a / 100 / 9.8 sz / s'z rd,
// W = 10 - z / 2, beta = 2.85 / (25.6 - Na)^0.11 - 2.01, E0 = 700 N beta.
// gcy: rows of the chart at the two stress ratios around td, linear in td, then log-linear in
// strain between the two curves around Na.
struct HandCase {
    // With true the layer holding the water level is divided there, and only the part below it is
    // taken with the buoyant weight; with false the whole layer counts as submerged.
    bool split;
    int row;
    double acc;
    double sz, szp, N1, Na, tl, td, FL, gcy, pl, beta, E0;
};
class HandWorked : public ::testing::TestWithParam<HandCase> {};
TEST_P(HandWorked, SampleLayer) {
    const HandCase& h = GetParam();
    ojson c = new_case();
    c["split_gwl"] = h.split;
    const LiqResult R = calculate(c);
    const LayerResult& r = R.rows[h.row];
    // Thickness is the difference of the bottom depths: 1.3 - 0 for the first layer, 2.3 - 1.3 for
    // the second.
    const double H = h.row == 0 ? 1.3 : 1.0;
    // Relative tolerance for values above 1 and absolute below, so that an E0 around 500 and a
    // ratio around 0.2 are held to about the same number of digits.
    auto near = [](double got, double want) { EXPECT_NEAR(got, want, 1e-12 * std::max(1.0, std::abs(want))); };
    near(R.rn, 0.65);
    near(r.h, H);
    near(r.sz, h.sz);
    near(r.szp, h.szp);
    // Buoyant weight: 17.5 - 9.8.
    near(r.gp, 7.7);
    near(r.rd, 1 - 0.015 * (h.row == 0 ? 1.3 : 2.3));
    near(r.dNf, 6.12);
    near(r.N1, h.N1);
    near(r.Na, h.Na);
    near(r.tl, h.tl);
    near(r.W, h.row == 0 ? 9.35 : 8.85);
    near(r.beta, h.beta);
    EXPECT_EQ(r.beta_key, "0-10");
    near(r.E0, h.E0);
    const AccResult& x = r.acc.at(h.acc);
    near(x.td, h.td);
    near(x.FL, h.FL);
    EXPECT_TRUE(x.liq);
    near(x.gcy, h.gcy);
    EXPECT_EQ(x.gflag, "");
    near(x.dcy, h.gcy * H);
    // The share of a layer in PL is (1 - FL) W h; for the first row 0.23119 x 9.35 x 1.3 = 2.810.
    near(x.pl, h.pl);
}
// First row traced: N1 = 3 sqrt(100 / 10.01) = 9.482, td = 0.65 x 1.5 / 9.8 x 22.75 / 10.01 x
// 0.9805 = 0.2217, FL = 0.17045 / 0.2217 = 0.769. Splitting at the water level raises the
// effective stress to 12.95, which lowers td more than tL, so FL goes up to 0.939. Between the two
// accelerations of a layer only td and what follows from it change.
static const HandCase HAND_CASES[] = {
    // whole layer submerged: s'z = 7.7 x 1.3 = 10.01, then + 7.7 = 17.71
    {false, 0, 150, 22.75, 10.01, 9.482093118615209, 15.602093118615208, 0.17044929338954426, 0.22170396567717998,
     0.7688148151473893, 1.1504990873743146, 2.810055921883484, 0.2023552250779055, 424.94597266360154},
    {false, 0, 200, 22.75, 10.01, 9.482093118615209, 15.602093118615208, 0.17044929338954426, 0.2956052875695733,
     0.5766111113605419, 1.5764249013853773, 5.146291941412613, 0.2023552250779055, 424.94597266360154},
    {false, 1, 150, 40.25, 17.71, 9.50496913043515, 15.62496913043515, 0.17065410099089773, 0.21831226808905382,
     0.7816972563414741, 1.1177704311832608, 1.9319792813779535, 0.2029127583785053, 568.1557234598149},
    {false, 1, 200, 40.25, 17.71, 9.50496913043515, 15.62496913043515, 0.17065410099089773, 0.29108302411873843,
     0.5862729422561056, 1.556205760250466, 3.6614844610334645, 0.2029127583785053, 568.1557234598149},
    // split at the water level: s'z = 17.5 x 0.3 + 7.7 x 1.0 = 12.95, then + 7.7 = 20.65
    {true, 0, 150, 22.75, 12.95, 8.336550215650925, 14.456550215650925, 0.16093367914157675, 0.17137117346938777,
     0.9390942238621277, 0.6629164631601672, 0.7403097089558378, 0.17611345570314452, 369.8382569766035},
    {true, 0, 200, 22.75, 12.95, 8.336550215650925, 14.456550215650925, 0.16093367914157675, 0.2284948979591837,
     0.7043206678965956, 1.472017958115465, 3.59398228171688, 0.17611345570314452, 369.8382569766035},
    {true, 1, 150, 40.25, 20.65, 8.80237696271323, 14.92237696271323, 0.1646438650170529, 0.1872305214458665,
     0.8793644526843662, 0.890157341939623, 1.0676245937433584, 0.18640617347390487, 521.9372857269336},
    {true, 1, 200, 40.25, 20.65, 8.80237696271323, 14.92237696271323, 0.1646438650170529, 0.24964069526115534,
     0.6595233395132747, 1.5136527233782677, 3.013218445307518, 0.18640617347390487, 521.9372857269336},
};
INSTANTIATE_TEST_SUITE_P(Liq, HandWorked, ::testing::ValuesIn(HAND_CASES));

TEST(LiqCalculate, SampleSummaryAddsTheLayerShares) {
    const LiqResult R = calculate(new_case());
    EXPECT_EQ(R.rows.size(), 19u);
    // All 19 sample layers are judged. The loop below relies on it, because a layer that is not
    // judged has no entry per acceleration and at() would throw.
    EXPECT_EQ(R.targets.size(), 19u);
    EXPECT_EQ(R.accels, (std::vector<double>{150, 200}));
    for (double a : R.accels) {
        const AccSummary& s = R.summ.at(a);
        double Dcy = 0, PL = 0, H = 0, FLmin = INF;
        int n = 0;
        for (const auto& r : R.rows) {
            const AccResult& x = r.acc.at(a);
            Dcy += x.liq ? x.gcy * r.h : 0;
            // PL takes FL below 1 while the count in the next statement includes FL equal to 1:
            // such a layer adds nothing to PL but still counts as liquefied, with its thickness.
            PL += x.FL < 1 ? (1 - x.FL) * (10 - 0.5 * r.z) * r.h : 0;
            if (x.FL <= 1) ++n, H += r.h;
            FLmin = std::min(FLmin, x.FL);
        }
        EXPECT_NEAR(s.Dcy, Dcy, 1e-9);
        EXPECT_NEAR(s.PL, PL, 1e-9);
        EXPECT_EQ(s.n_liq, n);
        EXPECT_NEAR(s.H_liq, H, 1e-9);
        EXPECT_EQ(*s.FLmin, FLmin);
        EXPECT_EQ(s.dcy_text, rank(Dcy, DCY_RANKS));
        EXPECT_EQ(s.pl_text, rank(PL, PL_RANKS));
    }
    EXPECT_TRUE(R.warn.empty());
}

// ---- reasons not to judge a layer ------------------------------------------------------------

struct ReasonCase {
    double z;
    ojson Fc;
    double gwl;
    const char* why;
};
class Reasons : public ::testing::TestWithParam<ReasonCase> {};
// The reason, the target flag, the per-acceleration results and the target list must agree: a
// layer with a reason has no results and is not listed.
TEST_P(Reasons, FirstReasonThatApplies) {
    const ReasonCase& p = GetParam();
    const LiqResult R = calculate(make_case(ojson::array({layer(p.z, 10, 18, p.Fc)}), 7.5, p.gwl));
    EXPECT_EQ(R.rows[0].why, p.why);
    EXPECT_EQ(R.rows[0].target, std::string(p.why).empty());
    EXPECT_EQ(R.rows[0].acc.empty(), !std::string(p.why).empty());
    EXPECT_EQ(R.targets.size(), R.rows[0].target ? 1u : 0u);
}
// The order is depth over 20 m, missing Fc, Fc of 35 or more, then the water level. 20.0 m is
// still judged, whereas a layer whose depth equals the water level (5.0 and 5.0) is not.
static const ReasonCase REASON_CASES[] = {
    {20.0, 10.0, 1.0, ""},
    {20.1, 10.0, 1.0, "20m を超える"},
    {21.0, "", 1.0, "20m を超える"},  // depth before the missing Fc
    {5.0, "", 1.0, "Fc 未入力"},
    {5.0, " ", 1.0, "Fc 未入力"},
    {5.0, 35.0, 1.0, "Fc ≧ 35%"},
    {5.0, 34.9, 1.0, ""},
    {5.0, 40.0, 5.0, "Fc ≧ 35%"},  // Fc before the water level
    {5.0, 10.0, 5.0, "地下水位より浅い"},
    {5.0, 10.0, 0.0, ""},  // a water level of 0 is accepted
};
INSTANTIATE_TEST_SUITE_P(Liq, Reasons, ::testing::ValuesIn(REASON_CASES));

// ---- input errors, in the order of their checks ----------------------------------------------

struct ErrorCase {
    ojson c;
    const char* message;
};
class Errors : public ::testing::TestWithParam<ErrorCase> {};
// Comparing the whole text also pins the row number, which counts from 1, and the way a depth is
// printed (1 m, 1.25 m).
TEST_P(Errors, MessageNamesTheValue) { EXPECT_EQ(error_of(GetParam().c), GetParam().message); }

static ojson one(ojson l) { return ojson::array({l}); }
// Must stay above ERROR_CASES: objects in one source file are initialised in order, and the table
// copies this layer while it is being built.
static const ojson OK_LAYER = layer(5.0, 10, 18, 10);
// Rows with several bad values fix the order of the checks: layers, then M, then water level, then
// accelerations. The first depth is compared with 0, so 0.0 is refused in row 1. With gamma 5 and
// water at the surface the effective stress at 1.25 m is (5 - 9.8) x 1.25 = -6. In the last row
// 1e308 x 5 m exceeds the range of a double.
static const ErrorCase ERROR_CASES[] = {
    {make_case(ojson::array()), "土質データ（深度・N値・γ・Fc）を入力してください"},
    {[] { ojson c = new_case(); c.erase("layers"); return c; }(), "土質データ（深度・N値・γ・Fc）を入力してください"},
    {make_case(ojson::array(), -1, -1, ojson::array()), "土質データ（深度・N値・γ・Fc）を入力してください"},
    {make_case(one(OK_LAYER), ""), "マグニチュード Mを入力してください"},
    // A value that is there but does not read as a number is told apart from a missing one.
    {make_case(one(OK_LAYER), "abc"), "マグニチュード M を数値で入力してください"},
    {make_case(one(OK_LAYER), "7.5x"), "マグニチュード M を数値で入力してください"},
    {make_case(one(OK_LAYER), INF), "マグニチュード M を数値で入力してください"},
    {make_case(one(OK_LAYER), -1, -1), "マグニチュード Mは正の値を入力してください"},
    // rn = 0.1 (M - 1) would be 0 or negative: FL infinite and the safest verdict for any soil
    {make_case(one(OK_LAYER), 0), "マグニチュード Mは1より大きい値を入力してください"},
    {make_case(one(OK_LAYER), 1), "マグニチュード Mは1より大きい値を入力してください"},
    {make_case(one(OK_LAYER), "1.0"), "マグニチュード Mは1より大きい値を入力してください"},
    {make_case(one(OK_LAYER), 7.5, ""), "地下水位を入力してください"},
    {make_case(one(OK_LAYER), 7.5, -INF), "地下水位 を数値で入力してください"},
    {make_case(one(OK_LAYER), 7.5, -0.5, ojson::array()), "地下水位は正の値を入力してください"},
    {make_case(one(OK_LAYER), 7.5, 1.0, ojson::array()), "検討する水平加速度（150・200・300gal）を1つ以上チェックしてください"},
    {make_case(one(OK_LAYER), 7.5, 1.0, ojson::array({250})), "検討する水平加速度（150・200・300gal）を1つ以上チェックしてください"},
    {make_case(ojson::array({layer(1.0, 1, 18, 10), layer(2.0, 1, 18, 10), layer(2.0, 1, 18, 10)})),
     "土質データ 3 行目：深度は上の行より深くしてください"},
    {make_case(one(layer(0.0, 1, 18, 10))), "土質データ 1 行目：深度は上の行より深くしてください"},
    {make_case(ojson::array({OK_LAYER, layer(6.0, -1, 18, 10)})), "土質データ 2 行目：N 値は正の値を入力してください"},
    {make_case(ojson::array({OK_LAYER, layer(6.0, 1, 0, 10)})), "土質データ 2 行目：γは0より大きい値を入力してください"},
    {make_case(ojson::array({OK_LAYER, layer(6.0, 1, -18, 10)})), "土質データ 2 行目：γは0より大きい値を入力してください"},
    {make_case(ojson::array({OK_LAYER, layer(6.0, 1, 18, 106)})), "土質データ 2 行目：Fcは0〜100の値を入力してください"},
    {make_case(ojson::array({OK_LAYER, layer(6.0, 1, 18, -0.1)})), "土質データ 2 行目：Fcは0〜100の値を入力してください"},
    {make_case(ojson::array({OK_LAYER, layer(6.0, 1, 18, "abc")})), "土質データ 2 行目：Fcは数値で入力してください（空欄も可）"},
    {make_case(ojson::array({OK_LAYER, layer(6.0, INF, 18, 10)})), "土質データ 2 行目：N 値を入力してください"},
    {make_case(ojson::array({OK_LAYER, layer(6.0, "", 18, 10)})), "土質データ 2 行目：N 値を入力してください"},
    {make_case(ojson::array({OK_LAYER, layer("abc", 1, 18, 10)})), "土質データ 2 行目：深度を入力してください"},
    {make_case(ojson::array({OK_LAYER, layer(6.0, 1, nullptr, 10)})), "土質データ 2 行目：γを入力してください"},
    {make_case(ojson::array({OK_LAYER, ojson::array({6.0})})), "土質データ 2 行目：データの形式が正しくありません"},
    // gamma 9.8 under water from the surface: s'z = 0; gamma 5: negative
    {make_case(one(layer(1.0, 3, 9.8, 10)), 7.5, 0.0), "深度 1 m：有効土被り圧 σ'z が 0 以下です（γ・地下水位を確認してください）"},
    {make_case(one(layer(1.25, 3, 5, 10)), 7.5, 0.0), "深度 1.25 m：有効土被り圧 σ'z が 0 以下です（γ・地下水位を確認してください）"},
    // the 14th power overflows: an infinite resistance would read as "not liquefied"
    {make_case(ojson::array({OK_LAYER, layer(6.0, 1e50, 18, 10)})), "深度 6 m：液状化抵抗比 τL/σ'z が計算できません（N 値を確認してください）"},
    {make_case(ojson::array({OK_LAYER, layer(10.0, 1, 1e308, 10)})), "土質データ 2 行目：土被り圧が計算できません（深度・γを確認してください）"},
};
INSTANTIATE_TEST_SUITE_P(Liq, Errors, ::testing::ValuesIn(ERROR_CASES));

TEST(LiqCalculate, ValuesJustInsideTheLimitsAreJudged) {
    // M and the water level come as text, which is read like numbers. M 1.01 gives rn = 0.1 x 0.01
    // = 0.001, and Fc 0 and 100 are both accepted as input, though 100 is then excluded from
    // judgement. N 0 makes E0 = 700 N beta zero whatever beta is.
    const LiqResult R = calculate(make_case(ojson::array({layer(5.0, 0, 18, 0), layer(6.0, 0, 18, 100)}), "1.01", "0"));
    EXPECT_NEAR(R.rn, 0.001, 1e-15);
    EXPECT_TRUE(R.rows[0].target);
    EXPECT_EQ(R.rows[1].why, "Fc ≧ 35%");
    EXPECT_EQ(R.rows[0].E0, 0.0);
    EXPECT_GT(R.rows[0].acc.at(150).td, 0.0);
}

// With nothing judged the sums are 0, and rank would turn a 0 into the most favourable text. The
// dash and the warning keep "not judged" apart from "no liquefaction".
TEST(LiqCalculate, WithoutJudgedLayersNoRankReadsAsSafe) {
    const LiqResult R = calculate(make_case(ojson::array({layer(21.0, 3, 18, 10), layer(25.0, 3, 18, 10)})));
    ASSERT_EQ(R.warn.size(), 1u);
    EXPECT_EQ(R.warn[0],
              "判定の対象の層がありません（Fc を入力した、Fc < 35%・地下水位より深い・深度 20m 以下の層が対象）");
    EXPECT_TRUE(R.targets.empty());
    for (double a : {150.0, 200.0}) {
        const AccSummary& s = R.summ.at(a);
        EXPECT_EQ(s.n_liq, 0);
        EXPECT_EQ(s.H_liq, 0.0);
        EXPECT_FALSE(s.FLmin.has_value());
        EXPECT_FALSE(s.zmin.has_value());
        EXPECT_EQ(s.Dcy, 0.0);
        EXPECT_EQ(s.PL, 0.0);
        EXPECT_EQ(s.dcy_text, "－");
        EXPECT_EQ(s.pl_text, "－");
    }
}

TEST(LiqCalculate, EqualSmallestFlGoesToTheShallowerLayer) {
    // Two layers of one kind whose FL come out equal: the deeper listed first, so that list
    // order cannot decide.
    LayerResult deep, shallow;
    deep.z = 8;
    shallow.z = 3;
    for (LayerResult* r : {&deep, &shallow}) {
        r->target = true;
        r->h = 1;
        r->acc[150].FL = 0.8;
        r->acc[150].liq = true;
    }
    // The list holds copies, so both layers have to be filled in before this call. The second
    // argument gives the positions of the judged layers in that list, and the third picks the
    // acceleration.
    const AccSummary s = acc_summary({deep, shallow}, {0, 1}, 150);
    EXPECT_EQ(*s.FLmin, 0.8);
    EXPECT_EQ(*s.zmin, 3.0);
    EXPECT_EQ(s.n_liq, 2);
}

TEST(LiqCalculate, ShallowestOfEqualFlInAResult) {
    const LiqResult R = calculate(new_case());
    for (const auto& [a, s] : R.summ) {
        std::optional<std::pair<double, double>> best;
        for (const auto& r : R.rows) {
            // Pairs compare by FL first and by depth only on a tie, so the smallest pair is the
            // shallowest layer among those with the smallest FL.
            const std::pair<double, double> p{r.acc.at(a).FL, r.z};
            if (!best || p < *best) best = p;
        }
        EXPECT_EQ(*s.FLmin, best->first);
        EXPECT_EQ(*s.zmin, best->second);
    }
}

struct LevelCase {
    std::vector<double> accels;
    std::vector<double> FL;  // per acceleration
    std::optional<double> level;
};
class LiqLevel : public ::testing::TestWithParam<LevelCase> {};
TEST_P(LiqLevel, SmallestAccelerationWithFlAtMostOne) {
    LayerResult r;
    r.target = true;
    for (size_t i = 0; i < GetParam().accels.size(); ++i) r.acc[GetParam().accels[i]].FL = GetParam().FL[i];
    EXPECT_EQ(liq_level(r), GetParam().level);
    // The same FL values must give no level once the layer is not judged.
    r.target = false;
    EXPECT_EQ(liq_level(r), std::nullopt);
}
// FL of exactly 1.0 counts as liquefying, so the second row answers 150 and not 200.
static const LevelCase LEVEL_CASES[] = {
    {{150, 200}, {1.2, 0.9}, 200},
    {{150, 200}, {1.0, 0.7}, 150},
    {{200, 300}, {0.95, 0.6}, 200},
    {{150, 200, 300}, {3, 2, 1.01}, std::nullopt},
};
INSTANTIATE_TEST_SUITE_P(Liq, LiqLevel, ::testing::ValuesIn(LEVEL_CASES));

TEST(LiqCalculate, StressesWithoutTheCaseWideChecks) {
    ojson c = new_case();
    // calculate would refuse both blanks; stresses has to work without them, as neither the total
    // nor the effective stress needs M.
    c["M"] = "";
    c["gwl"] = "";  // blank counts as 0
    const auto rows = stresses(c);
    ASSERT_EQ(rows.size(), 19u);
    // Water at 0 submerges the whole column, hence 7.7 x 1.3 = 10.01. The total stress at the last
    // depth, 17.5 x 19.3 = 337.75, does not depend on the water level.
    EXPECT_NEAR(rows[0].szp, 7.7 * 1.3, 1e-12);
    EXPECT_NEAR(rows[18].sz, 17.5 * 19.3, 1e-9);
    EXPECT_FALSE(rows[0].Fc == std::nullopt);
}
