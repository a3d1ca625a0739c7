// The slab engine against hand computations made from the formulas (python3, outside the code),
// its edge cases as tables, and the reading of stored cases.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "common/conditions/judge.h"
#include "core/input_error.h"
#include "tests/support/test_core.h"
#include "tools/slab/slab_calc.h"

using namespace torvi;
using namespace torvi::slab;

namespace {

// One tolerance serves both large and small results: relative above 1, absolute below it. An
// expected 1381.47566719 may differ by about 1.4e-6, while 0.0756734693878 or 0 may differ by
// 1e-9. The hand values are written with about 12 digits, so their own rounding stays inside this.
// The macro reads b twice, so pass it plain values without side effects.
constexpr double kRel = 1e-9;
#define EXPECT_REL(a, b) EXPECT_NEAR((a), (b), kRel * std::max(1.0, std::abs(b)))

// Lx 3, Ly 4.5 (λ 1.5, a row of table 2), t 180, dt 40, w 6, Fc 24, γ 24, E 2.27, κ 16, SD295.
// 短辺端部 D13@200 with a second layer D10@200 (14 mm further in: the D13 pitch of the table),
// 短辺中央 2-D10@200, 長辺端部 D10@200, 長辺中央 D10@250.
SlabInput hand_case(const std::string& support, double p = 0.0) {
    // Thickness, cover, γ and κ are not set here, so the values in the note above come from the
    // defaults of SlabInput. A change of those defaults shifts the expected numbers in kHand.
    SlabInput c;
    c.Lx = 3.0;
    c.Ly = 4.5;
    c.w = 6.0;
    c.p = p;
    c.Fc = 24.0;
    c.E = 2.27;
    c.support = support;
    c.rebar_table = default_rebar_table();
    // Both switches are needed for the bars below. With the count switch off, a stored count is
    // read as 1, and 短辺中央 would lose half of its steel.
    c.use_count = c.use_multi = true;
    c.bars["短辺端部"] = {"D13", 200, {}, false};
    c.bars2["短辺端部"] = {"D10", 200, {}, false};
    // The last two values give the count and mark it as given; the other positions leave the count
    // empty and so have one bar per spacing. Two D10 of 71.33 mm² every 200 mm make 2·71.33/0.2 =
    // 713.3 mm²/m, the area the test expects.
    c.bars["短辺中央"] = {"D10", 200, 2, true};
    c.bars["長辺端部"] = {"D10", 200, {}, false};
    c.bars["長辺中央"] = {"D10", 250, {}, false};
    return c;
}

// Expected values for one support condition. The four-element arrays follow POSITIONS: 短辺端部, 短辺中央,
// 長辺端部, 長辺中央. A position that carries no moment under the given support has zeros in all four
// arrays.
struct HandRow {
    const char* support;
    double p;
    // at1 is the steel needed with the first-layer depth, at the steel needed with the depth to
    // the centroid of both layers; they differ only where there is a second layer. In the first
    // row M 3.7577 gives 3757732/(195·7/8·140) = 157.31 and, at depth 134.957, 163.19. The ratio
    // is at over the steel present: 163.19/(633.5 + 356.65) = 0.1648.
    double M[4], at1[4], at[4], ratio[4];
    // tau is the larger of the two directions' shear stresses, taken with the first-layer depth.
    // In the first row 9270/(1000·7/8·140) = 0.07567 governs over 8388/(1000·7/8·130) = 0.07374,
    // the long-direction bars lying 10 mm further in.
    double Qx, Qy, tau, delta, t_req;
    bool all_ok;
};

// Centroids: 短辺端部 (1267·40 + 356.65·54)/1623.65 = 45.0427712973; the others dt₁ (40, 40, 50, 50).
// pt_x = (1623.65 + 713.3)/180000 = 0.00946361111; pt_y = (356.65 + 285.32)/180000 = 0.0035665.
const HandRow kHand[] = {
    // wx = 4.5⁴/(3⁴+4.5⁴)·6 = 5.1546391753; M = wx·9/12, wx·9/18, 6·9/24, 6·9/36
    {"四辺固定(略算)", 0,
     {3.75773195876, 2.50515463918, 2.25, 1.5},
     {157.30955348, 104.873035654, 101.437024514, 67.6246830093},
     {163.187535036, 104.873035654, 101.437024514, 67.6246830093},
     {0.164810922624, 0.147025144615, 0.284416162944, 0.23701346912},
     9.27, 8.388, 0.0756734693878, 1.48660440529, 80, true},
    // M = β·w·Lx² with 0.0757, 0.0358, 0.057, 0.0169; Q = 0.515·6·3, 0.466·6·3; δ = 16·α·w·Lx⁴/D
    {"四辺固定(精算)", 0,
     {4.0878, 1.9332, 3.078, 0.9126},
     {171.127158556, 80.9293563579, 138.765849535, 41.1428571429},
     {177.521444595, 80.9293563579, 138.765849535, 41.1428571429},
     {0.179287425738, 0.113457670486, 0.389081310907, 0.144198994613},
     9.27, 8.388, 0.0756734693878, 1.48660440529, 80, true},
    // M = 6·9/2 + 2·3 = 33; Q = 6·3 + 2; δ = 16·(w·L⁴/8EI + p·L³/3EI); t_req = 3000/10
    {"片持ち版", 2.0,
     {33, 0, 0, 0},
     {1381.47566719, 0, 0, 0},
     {1433.09547229, 0, 0, 0},
     {1.44735188839, 0, 0, 0},
     20, 0, 0.163265306122, 114.211127427, 300, false},
    // M = w·L²/12, w·L²/24; Q = w·L/2; δ = 16·w·L⁴/384EI
    {"一方向版(両端固定)", 0,
     {4.5, 2.25, 0, 0},
     {188.383045526, 94.191522763, 0, 0},
     {195.422109858, 94.191522763, 0, 0},
     {0.197366166599, 0.132050361367, 0, 0},
     9, 0, 0.0734693877551, 1.83553597651, 80, true},
    // M = w·L²/8 at mid-span; δ = 16·5·w·L⁴/384EI
    {"一方向版(両端ピン)", 0,
     {0, 6.75, 0, 0},
     {0, 282.574568289, 0, 0},
     {0, 282.574568289, 0, 0},
     {0, 0.3961510841, 0, 0},
     9, 0, 0.0734693877551, 9.17767988253, 80, true},
};

class SlabHand : public ::testing::TestWithParam<HandRow> {
protected:
    test::TempSettings settings;
    // The judgement limit is shared by the whole process and other tests change it. Without this
    // reset all_ok could depend on which test ran before.
    void SetUp() override { judge::reset(); }
};

// Runs once for each row of kHand. What depends on the load or the support is compared with the
// row; what follows from the bars and the section alone, such as labels, centroid, pt and spacing,
// is written as literals and must hold for every support condition.
TEST_P(SlabHand, MatchesTheHandComputation) {
    const HandRow& h = GetParam();
    const SlabResult R = calculate(hand_case(h.support, h.p));
    for (int i = 0; i < 4; ++i) {
        // Adds the position's name to a failure message, since the four passes of the loop share
        // the same source lines.
        SCOPED_TRACE(std::string(POSITIONS[i]));
        EXPECT_REL(R.pos[i].M, h.M[i]);
        EXPECT_REL(R.pos[i].at1, h.at1[i]);
        EXPECT_REL(R.pos[i].at, h.at[i]);
        EXPECT_REL(R.pos[i].ratio, h.ratio[i]);
    }
    EXPECT_REL(R.pos[0].dt, 45.0427712973);
    EXPECT_EQ(R.pos[0].label, "D13@200+D10@200");
    EXPECT_EQ(R.pos[1].label, "2-D10@200");
    EXPECT_REL(R.pos[1].as_, 713.3);
    EXPECT_EQ(R.pos[3].spacing, 250);
    EXPECT_REL(R.Qx, h.Qx);
    EXPECT_REL(R.Qy, h.Qy);
    EXPECT_REL(R.tau, h.tau);
    EXPECT_REL(R.delta, h.delta);
    EXPECT_REL(R.t_req, h.t_req);
    EXPECT_REL(R.pt_x, 0.00946361111111);
    EXPECT_REL(R.pt_y, 0.0035665);
    EXPECT_EQ(R.smax_x, 200);  // max(200, 200/2)
    EXPECT_EQ(R.smax_y, 250);
    EXPECT_REL(R.fs, 0.73);    // min(24/30, 0.49 + 0.24)
    EXPECT_EQ(R.all_ok, h.all_ok);
    // The list has the same length for each support condition, cantilevers included. Later tests
    // pick checks by fixed index (4, 8, 10), so inserting or dropping a check for some supports
    // would make them read the wrong entry.
    EXPECT_EQ(R.checks.size(), 11u);
}

INSTANTIATE_TEST_SUITE_P(Codes, SlabHand, ::testing::ValuesIn(kHand));

// The failing items are joined into one line that must come last in info. Bending fails with ratio
// 1.447, deflection with 114.2 mm on a 3000 mm span, and thickness with 180 mm against 300 mm;
// shear, at 0.163 against 0.73, must not be named.
TEST(SlabHandCantilever, FailsBendingDeflectionAndThickness) {
    test::TempSettings settings;
    judge::reset();
    const SlabResult R = calculate(hand_case("片持ち版", 2.0));
    // Stops the test here if the list is empty, because back() on an empty vector is undefined.
    ASSERT_FALSE(R.info.empty());
    EXPECT_EQ(R.info.back(), "NG項目：短辺端部 曲げ、たわみ（t/Lx または δ/Lx）、必要スラブ厚");
}

// ---- input errors -------------------------------------------------------------------------

struct ErrorRow {
    const char* what;
    // A plain function pointer, so the lambdas in the table must not capture anything. Each one
    // changes a default slab, which keeps the row's edit as the sole reason for a refusal.
    void (*edit)(SlabInput&);
    const char* message;  // empty: accepted
};

// Limits are tested in pairs to fix which side the equality falls on. With the default cover of 40
// mm, t = 50 is refused and 50.01 accepted; α is accepted at exactly 1.0 and 2.0 but refused at
// 0.99 and 2.01. The rows with extreme numbers check that overflow or underflow ends in an
// InputError and not in infinite results.
const ErrorRow kErrors[] = {
    {"Lx 0", [](SlabInput& c) { c.Lx = 0; }, "Lx は正の値を入力してください"},
    {"Ly 0, code 1", [](SlabInput& c) { c.Ly = 0; }, "Ly は正の値を入力してください"},
    {"Ly 0, code 2", [](SlabInput& c) { c.Ly = 0; c.support = "四辺固定(精算)"; }, "Ly は正の値を入力してください"},
    {"Ly 0, one-way", [](SlabInput& c) { c.Ly = 0; c.support = "一方向版(両端ピン)"; }, ""},
    {"t = dt + 10", [](SlabInput& c) { c.t = 50; }, "t は dt+10mm より大きくしてください"},
    {"t = dt + 10.01", [](SlabInput& c) { c.t = 50.01; }, ""},
    {"Fc 0", [](SlabInput& c) { c.Fc = 0; }, "Fc・躯体重量は正の値を入力してください"},
    {"α 0.99", [](SlabInput& c) { c.alpha_s = 0.99; }, "せん断スパン比による割増 α は 1.0～2.0 で入力してください"},
    {"α 2.01", [](SlabInput& c) { c.alpha_s = 2.01; }, "せん断スパン比による割増 α は 1.0～2.0 で入力してください"},
    {"α 1.0", [](SlabInput& c) { c.alpha_s = 1.0; }, ""},
    {"α 2.0", [](SlabInput& c) { c.alpha_s = 2.0; }, ""},
    {"β 0", [](SlabInput& c) { c.stress_factor = 0; }, "応力割増率 β は正の値を入力してください"},
    {"β -1", [](SlabInput& c) { c.stress_factor = -1; }, "応力割増率 β は正の値を入力してください"},
    {"β 0.5", [](SlabInput& c) { c.stress_factor = 0.5; }, ""},
    {"κ 0", [](SlabInput& c) { c.deform_factor = 0; }, "変形増大係数 κ は正の値を入力してください"},
    {"dt_top 0", [](SlabInput& c) { c.dt_top = 0; }, "上1段の dt は正の値を入力してください"},
    {"dt_bot -5", [](SlabInput& c) { c.dt_bot = -5; }, "下1段の dt は正の値を入力してください"},
    {"support", [](SlabInput& c) { c.support = "三辺ピン"; }, "支持条件「三辺ピン」は一覧にありません"},
    {"bar", [](SlabInput& c) { c.bars["長辺中央"].bar = "D14"; }, "鉄筋「D14」は鉄筋の一覧にありません"},
    {"grade", [](SlabInput& c) { c.grade = "SD999"; }, "鉄筋の種別 SD999 を確認してください"},
    {"cantilever p against w",
     [](SlabInput& c) { c.support = "片持ち版"; c.p = -1; }, "先端荷重 p は w と同じ向き（同じ符号）で入力してください"},
    {"cantilever p with an upward w",
     [](SlabInput& c) { c.support = "片持ち版"; c.w = -4; c.p = -1; }, ""},
    {"thickness beyond any slab", [](SlabInput& c) { c.t = 1e200; }, "t は 10000 以下の値を入力してください"},
    {"span beyond any slab", [](SlabInput& c) { c.Lx = 1e6; }, "Lx は 1000 以下の値を入力してください"},
    {"load beyond any slab", [](SlabInput& c) { c.w = -1e300; }, "w は -10000000 以上の値を入力してください"},
    {"concrete beyond the tables", [](SlabInput& c) { c.Fc = 10000; }, "Fc は 200 以下の値を入力してください"},
    {"spacing beyond arithmetic",
     [](SlabInput& c) { c.bars["短辺中央"] = {"D10", 1e-320, {}, false}; },
     "計算できませんでした（数値が大きすぎるか小さすぎます）"},
    {"second layer outside the slab",
     [](SlabInput& c) {
         c.use_multi = true;
         c.bars2["短辺中央"] = {"D10", 200, {}, false};
         c.dt2_bot_manual = true;
         // 180 mm equals the default thickness, so the layer would lie on the opposite face. The
         // manual flag goes with the typed depth.
         c.dt2_bot = 180;
     },
     "下端の2段目（短辺中央）は1段目と反対側の面の間に置いてください"},
    {"second layer on the face side",
     [](SlabInput& c) {
         c.use_multi = true;
         c.bars2["短辺端部"] = {"D10", 200, {}, false};
         c.dt2_top_manual = true;
         // 30 mm is less than the 40 mm of the first layer, so the second layer would lie between
         // it and the tension face, where it must not be.
         c.dt2_top = 30;
     },
     "上端の2段目（短辺端部）は1段目と反対側の面の間に置いてください"},
};

class SlabErrors : public ::testing::TestWithParam<ErrorRow> {
protected:
    test::TempSettings settings;
};

TEST_P(SlabErrors, RefusesOrAccepts) {
    const ErrorRow& row = GetParam();
    SlabInput c;
    // Set before the edit, so that the row for an unknown grade can still overwrite it.
    c.grade = "SD295";
    row.edit(c);
    if (std::string(row.message).empty()) {
        EXPECT_NO_THROW(calculate(c)) << row.what;
        return;
    }
    try {
        calculate(c);
        // Reached only when calculate returns normally. An exception of another type is not caught
        // below and fails the test as well, so a refusal has to be an InputError with exactly the
        // row's text.
        ADD_FAILURE() << row.what << " accepted";
    } catch (const InputError& e) {
        EXPECT_EQ(std::string(e.what()), row.message) << row.what;
    }
}

INSTANTIATE_TEST_SUITE_P(Inputs, SlabErrors, ::testing::ValuesIn(kErrors));

// ---- behaviours ---------------------------------------------------------------------------

class SlabEdge : public ::testing::Test {
protected:
    test::TempSettings settings;
    void SetUp() override { judge::reset(); }
    // Runs even when a test stops at a failed assertion, so a limit set inside a test does not
    // reach the following ones.
    void TearDown() override { judge::reset(); }
};

TEST_F(SlabEdge, UpwardLoadTurnsTheTensionFaces) {
    SlabInput c;
    c.w = -4;
    // The two covers differ on purpose: with equal values the depths checked below would look the
    // same whether or not the faces had been swapped.
    c.dt_top = 30;
    c.dt_bot = 45;
    const SlabResult R = calculate(c);
    EXPECT_EQ(R.pos[0].side, "下端");
    EXPECT_EQ(R.pos[1].side, "上端");
    EXPECT_EQ(R.pos[2].side, "下端");
    EXPECT_EQ(R.pos[3].side, "上端");
    EXPECT_EQ(R.d_x, 135);  // 180 − dt_bot
    EXPECT_EQ(R.pos[0].dt, 45);
    EXPECT_EQ(R.pos[3].dt, 40);  // dt_top + 10 in the long direction
    EXPECT_NE(std::find(R.info.begin(), R.info.end(), "上向き荷重：端部下端・中央上端引張"), R.info.end());
}

// A 2 × 3 m and a 3 × 2 m panel have to give the same result for two-way supports. The calculation
// turns the second one so that lx is the shorter span, giving λ = 3/2 in both cases, and reports
// this in info: the warning first, then the spans it used.
TEST_F(SlabEdge, PanelEnteredBothWaysGivesTheSameMoments) {
    for (const char* support : {"四辺固定(略算)", "四辺固定(精算)", "三辺固定・一長辺ピン"}) {
        SlabInput a, b;
        a.support = b.support = support;
        a.Lx = 2;
        a.Ly = 3;
        b.Lx = 3;
        b.Ly = 2;
        const SlabResult Ra = calculate(a), Rb = calculate(b);
        for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(Ra.pos[i].M, Rb.pos[i].M) << support << i;
        EXPECT_DOUBLE_EQ(Ra.delta, Rb.delta);
        EXPECT_DOUBLE_EQ(Ra.lam, 1.5);
        EXPECT_DOUBLE_EQ(Rb.lam, 1.5);
        EXPECT_EQ(Rb.info.front(), "※Ly<Lx：入力を確認してください");
        // the spans used are those of the turned panel, as λ and δ/lx are
        EXPECT_TRUE(Rb.turned);
        EXPECT_FALSE(Ra.turned);
        EXPECT_EQ(std::pair(Rb.lx, Rb.ly), std::pair(2.0, 3.0));
        EXPECT_EQ(std::pair(Ra.lx, Ra.ly), std::pair(2.0, 3.0));
        EXPECT_EQ(Rb.tl_str, Ra.tl_str);
        EXPECT_EQ(Rb.info.at(1), "※Ly<Lx のため短辺 Ly を lx として計算：lx = 2.00m，ly = 3.00m");
    }
    // a one-way slab has no long span to turn: no warning, the spans as entered
    SlabInput one;
    one.support = "一方向版(両端ピン)";
    one.Lx = 3;
    one.Ly = 2;
    const SlabResult R1 = calculate(one);
    EXPECT_FALSE(R1.turned);
    EXPECT_EQ(std::pair(R1.lx, R1.ly), std::pair(3.0, 2.0));
    EXPECT_EQ(std::find(R1.info.begin(), R1.info.end(), std::string(LY_LT_LX)), R1.info.end());
    // 2 × 3 m by formula (10.1): wx = 81/97·4, M(短辺端部) = wx·4/12 = 1.1134020619
    SlabInput c;
    c.Lx = 3;
    c.Ly = 2;
    // The support is left at its default, so this also fixes which method a new slab uses. The
    // span in the moment is the turned one: 3.3402·2²/12 = 1.1134, where the span as entered would
    // give 3².
    EXPECT_NEAR(calculate(c).pos[0].M, 1.11340206186, 1e-9);
}

TEST_F(SlabEdge, SideRatioBeyondTheTableUsesItsEndRows) {
    SlabInput c;
    c.support = "四辺固定(精算)";
    c.Lx = 2;
    c.Ly = 9;  // λ 4.5
    const SlabResult R = calculate(c);
    // λ is 9/2 = 4.5, past the last row, so the coefficient of λ = 4 is used unchanged instead of
    // being extrapolated, and a note in info tells the user so.
    EXPECT_DOUBLE_EQ(R.coef[1], 0.0837);
    EXPECT_NE(std::find(R.info.begin(), R.info.end(), "※λ>4：係数はλ=4の値を使用"), R.info.end());
}

// One case of the automatic choice of spacing. An expected spacing of 0 means that no spacing is
// close enough.
struct AutoRow {
    const char* what;
    int n;          // count of 短辺中央
    bool use_count;
    bool layer2;    // a second layer D13@100 at 短辺中央
    double limit;   // judgement limit
    double w;
    double spacing; // expected automatic spacing of 短辺中央
};

// 短辺中央, t 180, Lx 3, Ly 3.5 by formula (10.1), SD295 ft 195, dt 40, M = wx·9/18:
// w 4: wx = 3.5⁴/(3⁴+3.5⁴)·4 = 2.5977819854, M 1.2988909927, need 54.375 mm²/m → 200 (limit)
// w 40: M 12.988909927, at 543.75 → D10 71.33 per 131.2 mm → 125
// w 40, limit 0.9: at/as ≤ 0.9 → as ≥ 604.17 → 118.06 mm → 100
// w 40 with D13@100 second layer: the second layer alone 1267 > need → 200 (limit)
// w 40, count 2 on: 2-D10 → 262.4 mm within 2 × 200 → 250; count 2 off: 125
// w 400: even 50 (1426.6 mm²) is short of 5437.5 → 0, "間隔50でも不足"
const AutoRow kAuto[] = {
    {"light load takes the limit", 1, false, false, 1.0, 4, 200},
    {"needed spacing", 1, false, false, 1.0, 40, 125},
    {"limit 0.9 chooses closer", 1, false, false, 0.9, 40, 100},
    {"second layer covers alone", 1, false, true, 1.0, 40, 200},
    {"count 2 on", 2, true, false, 1.0, 40, 250},
    {"count 2 off", 2, false, false, 1.0, 40, 125},
    {"none suffices", 1, false, false, 1.0, 400, 0},
};

class SlabAuto : public ::testing::TestWithParam<AutoRow> {
protected:
    test::TempSettings settings;
    // Resetting afterwards is enough here, as the test body sets its own limit before it
    // calculates.
    void TearDown() override { judge::reset(); }
};

TEST_P(SlabAuto, ChoosesTheLargestPassingSpacing) {
    const AutoRow& a = GetParam();
    // Must come before calculate, because the limit takes part in choosing the spacing and not
    // just in judging it: the same load gives 125 mm at limit 1.0 and 100 mm at 0.9.
    judge::set_limit(a.limit);
    SlabInput c;
    c.w = a.w;
    c.use_count = a.use_count;
    c.bars["短辺中央"] = {"D10", std::string(AUTO), a.n, true};
    if (a.layer2) {
        c.use_multi = true;
        c.bars2["短辺中央"] = {"D13", 100, {}, false};
    }
    const SlabResult R = calculate(c);
    const PosResult& P = R.pos[1];
    EXPECT_EQ(P.spacing, a.spacing) << a.what;
    EXPECT_TRUE(P.auto_);
    if (a.spacing == 0) {
        EXPECT_EQ(P.label, "間隔50でも不足");
        EXPECT_FALSE(P.ok);
    } else {
        EXPECT_TRUE(P.ok) << a.what << " ratio " << P.ratio;
    }
    EXPECT_EQ(R.smax_x, 200) << "an automatic spacing takes no part in the maximum spacing";
}

INSTANTIATE_TEST_SUITE_P(Spacings, SlabAuto, ::testing::ValuesIn(kAuto));

TEST_F(SlabEdge, SecondLayerAndLimitBelowOneChooseByTheJudgedRatio) {
    // 短辺端部 with D10 at 自動 and a D10@200 second layer 11 mm further in, w 40:
    // M = wx·9/12 = 19.483364890; at₁ (d 140) = 815.63 − a₂ 356.65 = 458.98 → the first-layer
    // rule gives 150 (475.5), whose own centroid depth makes the ratio 1.0143 > 1; 125 gives 0.9070.
    SlabInput c;
    c.w = 40;
    c.use_multi = true;
    c.rebar_table = default_rebar_table();
    c.bars["短辺端部"] = {"D10", std::string(AUTO), {}, false};
    c.bars2["短辺端部"] = {"D10", 200, {}, false};
    const SlabResult R = calculate(c);
    // At 150 mm the centroid lies at 44.71 mm, so 844.1 mm²/m is needed against 832.2 present. At
    // 125 mm 841.1 is needed against 927.3, which passes. The choice therefore has to be tested
    // again with the depth that results from it.
    EXPECT_EQ(R.pos[0].spacing, 125);
    EXPECT_TRUE(R.pos[0].ok);
}

// A one-way slab carries nothing in the long direction, so moment and shear there are zero, yet
// the least steel and the largest spacing are still checked. Bars at 400 mm make both checks fail
// although no stress calls for them.
TEST_F(SlabEdge, LongDirectionTakesPartInTheChecksForOneWaySlabs) {
    for (const char* support : {"片持ち版", "一方向版(両端固定)", "一方向版(両端ピン)"}) {
        SlabInput c;
        c.support = support;
        c.Lx = 1;
        c.bars["長辺中央"] = {"D10", 400, {}, false};
        c.bars["長辺端部"] = {"D10", 400, {}, false};
        const SlabResult R = calculate(c);
        EXPECT_EQ(R.pos[2].M, 0);
        EXPECT_EQ(R.Qy, 0);
        EXPECT_FALSE(R.checks[10].second) << support;  // 長辺方向 最大鉄筋間隔 400 > 300
        EXPECT_FALSE(R.checks[8].second) << support;   // pt = 2·178.3/180000 < 0.002
    }
}

TEST_F(SlabEdge, ShearFollowsTheJudgementLimit) {
    // Four-edge approximate, Lx 3, Ly 3 (γx = γy = 0.442), dt 40: Qy = 0.442·w·3 over j_y 113.75
    // governs, fs 0.7. τ/fs = 0.95 ⇔ w = 0.95·0.7·113.75/(0.442·3) = 57.0465686275.
    SlabInput c;
    c.Ly = 3;
    c.w = 57.0465686275;
    // The stress reaches 0.95 of the allowable value, between this limit and the normal one, so
    // the same slab fails here and passes after the reset. The fs of 0.7 belongs to the default Fc
    // of 21.
    judge::set_limit(0.9);
    const SlabResult R = calculate(c);
    EXPECT_NEAR(R.tau / R.fs, 0.95, 1e-9);
    EXPECT_FALSE(R.checks[4].second);
    judge::reset();
    EXPECT_TRUE(calculate(c).checks[4].second);
}

TEST_F(SlabEdge, LongTermStressOfLargeBars) {
    SlabInput c;
    c.rebar_table = default_rebar_table();
    EXPECT_EQ(ft_bar(c, "D25", false), 215);  // SD345 below D29
    EXPECT_EQ(ft_bar(c, "D29", false), 195);  // SD390 from D29
    EXPECT_EQ(ft_bar(c, "D32", false), 195);
    EXPECT_EQ(ft_bar(c, "D32", true), 390);
    // A name made of two bars takes the lower stress of its parts: 195 for D16 and 215 for D19
    // give 195.
    EXPECT_EQ(ft_bar(c, "D16D19", false), 195);  // D16 SD295 is the smaller
    // With no table of bars, the grade of the slab itself decides the stress.
    c.rebar_table = ojson();
    c.grade = "SR235";
    EXPECT_EQ(ft_bar(c, "D13", false), 155);
}

// ---- small functions ---------------------------------------------------------------------------

TEST(SlabBars, BarCountReadsWholeNumbersOrOne) {
    // The count is read leniently: a missing, empty, non-numeric, zero or negative count, or an
    // entry that is no list, gives 1. 2.7 is cut to 2 and the text "3" is read as 3. With the
    // switch off a stored 3 also counts as 1.
    struct Row {
        ojson value;
        bool use;
        int n;
    } rows[] = {
        {ojson::array({"D10", 200, ""}), true, 1},   {ojson::array({"D10", 200, "abc"}), true, 1},
        {ojson::array({"D10", 200, 2.7}), true, 2},  {ojson::array({"D10", 200, 0}), true, 1},
        {ojson::array({"D10", 200, "3"}), true, 3},  {ojson::array({"D10", 200, 3}), false, 1},
        {ojson::array({"D10", 200}), true, 1},       {ojson("D10"), true, 1},
        {ojson::array({"D10", 200, -2}), true, 1},
    };
    for (const auto& r : rows) EXPECT_EQ(bar_count(r.value, r.use), r.n) << r.value.dump();
}

TEST(SlabBars, TextsAndParts) {
    EXPECT_EQ(bar_text(1, "D10", 200), "D10@200");
    // The spacing is cut to a whole number; rounding half to even, as the ratio below does, would
    // print 188.
    EXPECT_EQ(bar_text(2, "D10", 187.5), "2-D10@187");
    EXPECT_EQ(bar_parts("D10D13"), (std::vector<std::string>{"D10", "D13"}));
    EXPECT_TRUE(bar_parts("").empty());
    EXPECT_EQ(_fmt_ratio(1.0 / 2.5), "1/2");  // half to even
    EXPECT_EQ(_fmt_ratio(1.0 / 3.5), "1/4");
    // A zero ratio has no reciprocal, so a dash stands in for 1/n.
    EXPECT_EQ(_fmt_ratio(0), "—");
    // Compared as text because the order of the rows and the decimals, 11.0 and not 11, are part
    // of the expected form.
    EXPECT_EQ(default_rebar_table().dump(),
              R"([["D10","SD295",11.0],["D13","SD295",14.0],["D16","SD295",18.0],["D19","SD345",21.0],)"
              R"(["D22","SD345",25.0],["D25","SD345",28.0],["D29","SD390",33.0],["D32","SD390",36.0]])");
}

TEST(SlabCoef, InterpolatesBetweenTenths) {
    const Interp at1 = _interp_coef(2, 1.0);
    EXPECT_DOUBLE_EQ(at1.coef[1], 0.0513);
    EXPECT_EQ(at1.r, 0);
    // Outside the table the end rows apply: 0.7 takes the values of λ = 1 and 5.0 those of λ = 4.
    EXPECT_DOUBLE_EQ(_interp_coef(2, 0.7).coef[0], 0.001265);
    EXPECT_DOUBLE_EQ(_interp_coef(2, 5.0).coef[0], 0.002611);
    EXPECT_EQ(_interp_coef(2, 4.0).r, 0);
    // 3.5/3: two thirds from the row at 1.1 to that at 1.2: 0.0581 + (0.0639 − 0.0581)·2/3
    const Interp m = _interp_coef(2, 3.5 / 3);
    EXPECT_NEAR(m.coef[1], 0.0619666666667, 1e-12);
    EXPECT_NEAR(m.r, 2.0 / 3, 1e-12);
    // a hair below 1.3 counts as 1.3 with a fraction just below zero
    const Interp h = _interp_coef(2, 1.3 - 1e-12);
    EXPECT_LE(h.r, 0);
    EXPECT_GT(h.r, -1e-9);
    EXPECT_NEAR(h.coef[1], 0.0687, 1e-12);
    const Interp z = _interp_coef(0, 2.0);
    for (double v : z.coef) EXPECT_EQ(v, 0);
    EXPECT_THROW(_interp_coef(1, 2.0), InputError);
}

// ---- stored records -----------------------------------------------------------------------

TEST(SlabCase, FromDictOnOlderRecords) {
    // An older record has a single dt, which fills both faces, and no switches. A second-layer bar
    // turns use_multi on, and a count of 2 turns use_count on. The dot between two bar names is
    // removed, and unknown keys are dropped when the record is written again.
    const SlabInput a = SlabInput::from_dict(ojson::parse(R"({"dt": 35, "bars2": {"長辺中央": ["D10", 200]},
        "bars": {"短辺端部": ["D13・D16", 200, 2], "短辺中央": ["D10", 200], "長辺端部": ["D10", 200],
                 "長辺中央": ["D10", 200]}, "foo": 1})"));
    EXPECT_EQ(a.dt_top, 35.0);
    EXPECT_EQ(a.dt_bot, 35.0);
    EXPECT_TRUE(a.use_multi);
    EXPECT_TRUE(a.use_count);
    EXPECT_EQ(a.bars.at("短辺端部").bar, "D13D16");
    EXPECT_FALSE(a.to_dict().contains("foo"));

    // Newer keys win over the old dt. A count of 1 does not turn the count switch on, and although
    // one position holds なし, the real bar at the other is enough for a second layer.
    const SlabInput b = SlabInput::from_dict(ojson::parse(R"({"dt": 35, "dt_top": 30, "dt_bot": 45,
        "bars2": {"長辺中央": ["なし", 200], "短辺中央": ["D16・D19", 200, 1]}})"));
    EXPECT_EQ(b.dt_top, 30.0);
    EXPECT_EQ(b.dt_bot, 45.0);
    EXPECT_TRUE(b.use_multi);
    EXPECT_FALSE(b.use_count);
    EXPECT_EQ(b.bars2.at("短辺中央").bar, "D16D19");
    EXPECT_FALSE(SlabInput::from_dict(ojson::object()).use_multi);

    // Numbers may be stored as text, also in full-width digits. An empty or null E becomes 0, not
    // an error.
    const SlabInput t = SlabInput::from_dict(ojson::parse(R"({"Lx": "3.5", "E": "", "t": "２００"})"));
    EXPECT_EQ(t.Lx, 3.5);
    EXPECT_EQ(t.E, 0.0);
    EXPECT_EQ(t.t, 200.0);
    EXPECT_EQ(SlabInput::from_dict(ojson::parse(R"({"E": null})")).E, 0.0);
}

TEST(SlabCase, WrongTypesAreRefusedNamingCaseAndValueAsTheFormDoes) {
    // If bars is present it must hold all four positions, and a missing one is named; bars2 may
    // hold just some of them. Each entry needs a bar and a usable spacing. A count of 1e300 is
    // refused here, although bar_count is lenient with other odd counts.
    const struct {
        const char* json;
        const char* message;
    } rows[] = {
        {R"({"title": "A", "Lx": "abc"})", "検討データ「A」の Lx（短辺） を確認してください"},
        {R"({"title": "A", "t": [180]})", "検討データ「A」の t（スラブ厚） を確認してください"},
        {R"({"title": "A", "light": "yes"})", "検討データ「A」の コンクリート を確認してください"},
        {R"({"title": "A", "support": 3})", "検討データ「A」の 支持条件 を確認してください"},
        {R"({"title": "A", "bars": {"短辺端部": ["D10", 200]}})", "検討データ「A」の 配筋「短辺中央」 を確認してください"},
        {R"({"title": "A", "bars": {"短辺端部": ["D10"], "短辺中央": ["D10", 200], "長辺端部": ["D10", 200], "長辺中央": ["D10", 200]}})",
         "検討データ「A」の 配筋「短辺端部」 を確認してください"},
        {R"({"title": "A", "bars": {"短辺端部": ["D10", "x"], "短辺中央": ["D10", 200], "長辺端部": ["D10", 200], "長辺中央": ["D10", 200]}})",
         "検討データ「A」の 配筋「短辺端部」 を確認してください"},
        {R"({"title": "A", "bars2": {"短辺端部": "D10"}})", "検討データ「A」の 2段目の配筋「短辺端部」 を確認してください"},
        {R"({"title": "A", "rebar_table": "x"})", "検討データ「A」の 鉄筋材料 を確認してください"},
        {R"({"title": "A", "bars2": {"短辺端部": ["D10", 200, 1e300]}})", "検討データ「A」の 2段目の配筋「短辺端部」 を確認してください"},
    };
    for (const auto& r : rows) {
        try {
            SlabInput::from_dict(ojson::parse(r.json));
            ADD_FAILURE() << r.json;
        } catch (const InputError& e) {
            EXPECT_EQ(std::string(e.what()), r.message);
        }
    }
}

TEST(SlabCase, LegacyModulusMakesLightweightConcrete) {
    test::TempSettings settings;
    // E 0 asks for the modulus to be computed, and γ 21 alone makes the concrete lightweight, with
    // no such key in the record. This gives 33500·0.7656·0.7047 ≈ 18075 and lowers the shear
    // stress by the factor 0.9.
    SlabInput c = SlabInput::from_dict(ojson::parse(R"({"E": 0, "gamma": 21})"));
    const SlabResult R = calculate(c);
    EXPECT_NEAR(R.Ec, 33500 * std::pow(21.0 / 24, 2) * std::cbrt(21.0 / 60), 1e-9);
    EXPECT_NEAR(R.fs0, 0.9 * 0.7, 1e-12);
    EXPECT_NEAR(ec_legacy(24, 21) / 1e4, 2.36, 0.005);
}

TEST(SlabCase, ToDictRoundTrips) {
    const SlabInput s = sample_case();
    const ojson d = s.to_dict();
    // The comparison is made on the written records, so a field that to_dict leaves out would not
    // be noticed here.
    EXPECT_EQ(SlabInput::from_dict(d).to_dict(), d);
    EXPECT_EQ(d.begin().key(), "title");
    EXPECT_EQ(d["Lx"].dump(), "3.0");
    const SlabInput b = blank_slab();
    test::TempSettings settings;
    try {
        // A blank slab can be created and kept, but calculating it is refused, and Lx is the first
        // value reported.
        calculate(b);
        ADD_FAILURE();
    } catch (const InputError& e) {
        EXPECT_STREQ(e.what(), "Lx は正の値を入力してください");
    }
}

}  // namespace
