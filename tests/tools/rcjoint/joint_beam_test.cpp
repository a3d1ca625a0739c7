// Calculation input and beam-end strengths: slab bars, clear span and face distance, overrides,
// inclined orthogonal beams and far-end moments.
#include <gtest/gtest.h>

#include <cmath>

#include "core/input_error.h"
#include "tools/rcjoint/joint_calc.h"

using namespace torvi;
using namespace torvi::rcjoint;

namespace {

// A 十字 joint in X without orthogonal beams, sections entered directly.
ojson cross_case() {
    ojson c = new_case("十字");
    // Both flags keep the sections in the case itself, so the beam and column lists have no
    // effect. Tests that need the beam list set sec_direct_b back to false.
    c["sec_direct"] = true;
    c["sec_direct_b"] = true;
    c["U"]["none"] = true;
    c["D"]["none"] = true;
    return c;
}

// Runs the two steps from a case to its left beam end: to_calc resolves the input for X, then
// calc_beam works out the strengths. The case must form a joint in X, since the result is
// dereferenced.
BeamEnd left_end(const ojson& c) {
    const auto in = to_calc(c, 'X');
    EXPECT_TRUE(in);
    return calc_beam(in->L, *in);
}

struct SlabCase {
    const char* label;
    const char* slab;
    // Switches the slab bars off for the whole case and wins over the attachment: the fourth row
    // has slab on both sides and still expects 0.
    bool slab_none;
    const char* sdia;
    double as;
    const char* how;
};

// D13 at 200 mm: 1000/200 bars per metre × 126.7 mm² per slab side.
const SlabCase kSlabs[] = {
    {"one side", "片側", false, "D13", 1000.0 / 200 * 126.7, "1000/200×126.7×1"},
    {"both sides", "両側", false, "D13", 2 * 1000.0 / 200 * 126.7, "1000/200×126.7×2"},
    {"no slab", "なし", false, "D13", 0.0, "なし"},
    {"slab bars ignored", "両側", true, "D13", 0.0, "なし"},
    {"alternating pair: mean area", "片側", false, "D10D13", 1000.0 / 200 * (71.33 + 126.7) / 2, "1000/200×99.015×1"},
};

class SlabAreaTest : public testing::TestWithParam<SlabCase> {};

TEST_P(SlabAreaTest, AreaAndHowAndTheTopStrength) {
    const SlabCase& p = GetParam();
    ojson c = cross_case();
    c["L"]["slab"] = p.slab;
    c["slab_none"] = p.slab_none;
    c["sdia"] = p.sdia;
    const BeamEnd e = left_end(c);
    EXPECT_NEAR(e.as, p.as, 1e-9) << p.label;
    EXPECT_EQ(e.as_how, p.how) << p.label;
    // Default table: D13/D16 SD295 slab bars (324.5); D25 SD345 main bars at pitch 66.
    const double Ts = p.as * 324.5 / 1000;
    const double T = 3 * 506.7 * 379.5 / 1000, d = 700 - 100;
    EXPECT_NEAR(e.Ts, Ts, 1e-9);
    // The slab bars have their own effective depth of 630 against 600 for the main bars, so each
    // force is multiplied by its own depth before they are added.
    EXPECT_NEAR(e.v.Myt, 0.9 * (T * d + Ts * (700 - 70)) / 1000, 1e-9);
    EXPECT_NEAR(e.v.Tut, T + Ts, 1e-9);
    // Myt0 leaves the slab out and so stays at 311.51 kNm in every row, whatever the attachment.
    EXPECT_NEAR(e.Myt0, 0.9 * T * d / 1000, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Slab, SlabAreaTest, testing::ValuesIn(kSlabs));

// Zero means two things here: in the override b2 it is a value, while in Lf and face it means "not
// given" and the computed length is used.
TEST(BeamEnd, OverrideB2ZeroIsTakenWhileLfAndFaceZeroFallBack) {
    ojson c = cross_case();
    c["use_ov"] = true;
    // Dy differs from Dx so that the two cannot be mixed up: in X the depth D is Dx = 900 and the
    // width B is Dy = 750.
    c["Dy"] = 750.0;
    c["L"]["b1"] = 50.0;
    c["L"]["Lf"] = 0.0;
    c["L"]["face"] = 0.0;
    c["L"]["ov"]["b2"] = 0.0;
    BeamEnd e = left_end(c);
    // Without the override b2 would be 750 − 400 − 50 = 300, so 0 can only come from the override.
    EXPECT_EQ(e.b2, 0.0);
    EXPECT_EQ(e.L0, 6000.0 - 900.0);  // ℓb − D
    EXPECT_EQ(e.L0_how, "ℓb−D");
    EXPECT_EQ(e.face, 450.0);  // D/2
    // A blank string, unlike 0, withdraws the override and b2 is computed again.
    c["L"]["ov"]["b2"] = "";
    c["L"]["Lf"] = 5000.0;
    c["L"]["face"] = 300.0;
    e = left_end(c);
    EXPECT_EQ(e.b2, 750.0 - 400.0 - 50.0);  // B − bb − b1
    EXPECT_EQ(e.L0, 5000.0);
    EXPECT_EQ(e.L0_how, "入力");
    EXPECT_EQ(e.face, 300.0);
}

// One switch governs the beam overrides, the extra load members and phiA and Dbc. QD is ordinary
// input and passes through with the switch off.
TEST(BeamEnd, OverridesAndLoadsOnlyUnderUseOv) {
    ojson c = cross_case();
    // jb is left out on purpose: it must stay computed later, when its neighbours are overridden.
    for (const char* k : {"jt", "Myt", "Tut", "as", "b2"}) c["L"]["ov"][k] = 123.0;
    c["X"]["pos"] = {{"QD", 300.0}, {"Tu", 9.0}, {"Mb", 9.0}, {"Qb", 9.0}, {"hc", 9.0}};
    c["phiAX"] = 0.5;
    c["DbcX"] = 100.0;
    auto in = to_calc(c, 'X');
    ASSERT_TRUE(in);
    EXPECT_EQ(in->pos.QD, 300.0);
    // These members are optional, and an empty one means that no override is in force.
    EXPECT_FALSE(in->pos.Tu || in->pos.Mb || in->pos.Qb || in->pos.hc || in->phiA || in->Dbc);
    BeamEnd e = calc_beam(in->L, *in);
    EXPECT_FALSE(e.jt_ov || e.Myt_ov || e.Tut_ov);
    EXPECT_EQ(e.as_how, "1000/200×126.7×1");
    EXPECT_EQ(e.b2, 900.0 - 400.0);

    // The switch is read by to_calc, not by calc_beam, so the case has to be converted again
    // before the change shows.
    c["use_ov"] = true;
    in = to_calc(c, 'X');
    EXPECT_EQ(in->pos.Tu, 9.0);
    EXPECT_EQ(in->phiA, 0.5);
    e = calc_beam(in->L, *in);
    EXPECT_TRUE(e.jt_ov && e.Myt_ov && e.Tut_ov);
    EXPECT_FALSE(e.jb_ov);
    EXPECT_EQ(e.v.jt, 123.0);
    EXPECT_EQ(e.v.Myt, 123.0);
    EXPECT_EQ(e.as, 123.0);
    EXPECT_EQ(e.as_how, "直接入力");
    EXPECT_NE(e.calc.Myt, 123.0);  // the computed value stays beside the override
    // With the slab bars switched off the `as` override goes too.
    c["slab_none"] = true;
    in = to_calc(c, 'X');
    EXPECT_EQ(calc_beam(in->L, *in).as, 0.0);
}

struct CompCase {
    const char* label;
    // JSON rather than double, because the input field can also hold a blank string.
    ojson cos;
    const char* lean;
    bool left, right;  // components expected in X on the left / right side
};

// A component in X needs both a cosine below 1 and a side to lean to. The side may be given as its
// label or as its code.
const CompCase kComps[] = {
    {"leans left", 0.8, "左側", true, false},
    {"leans right by code", 0.8, "R", false, true},
    {"cos 1: not inclined", 1.0, "左側", false, false},
    {"blank: not inclined", "", "左側", false, false},
    {"no lean", 0.8, "", false, false},
};

class ComponentTest : public testing::TestWithParam<CompCase> {};

TEST_P(ComponentTest, SineComponentOnTheSideItLeansTo) {
    const CompCase& p = GetParam();
    ojson c = new_case();
    // With D absent, U is the only beam that can supply a component.
    c["D"]["none"] = true;
    c["U"]["cos"] = p.cos;
    c["U"]["skew_side"] = p.lean;
    const auto x = to_calc(c, 'X');
    ASSERT_TRUE(x);
    EXPECT_EQ(bool(x->L2), p.left) << p.label;
    EXPECT_EQ(bool(x->R2), p.right) << p.label;
    for (const auto* comp : {x->L2 ? &*x->L2 : nullptr, x->R2 ? &*x->R2 : nullptr}) {
        if (!comp) continue;
        EXPECT_NEAR(comp->fac, 0.6, 1e-12);  // √(1 − 0.8²)
        EXPECT_EQ(comp->comp_of, 'U');
    }
    // In its own direction the beam acts with cosθ.
    const auto y = to_calc(c, 'Y');
    ASSERT_TRUE(y);
    // The type is tested first because get<double>() throws on the blank string. The "no lean" row
    // counts as inclined here: it has no component in X but still acts with 0.8 in Y.
    const bool inclined = p.cos.is_number() && p.cos.get<double>() < 1.0;
    EXPECT_DOUBLE_EQ(y->R.fac, inclined ? 0.8 : 1.0);
}

INSTANTIATE_TEST_SUITE_P(Inclined, ComponentTest, testing::ValuesIn(kComps));

TEST(ToCalc, SecondOrthogonalBeamWinsOneSide) {
    ojson c = new_case();
    c["U"]["cos"] = 0.8;
    c["U"]["skew_side"] = "左側";
    c["D"]["cos"] = 0.6;
    c["D"]["skew_side"] = "左側";
    const auto x = to_calc(c, 'X');
    ASSERT_TRUE(x && x->L2);
    EXPECT_EQ(x->L2->comp_of, 'D');
    EXPECT_NEAR(x->L2->fac, 0.8, 1e-12);  // √(1 − 0.6²)
    // Both orthogonal beams still count as present, although only one component was kept.
    EXPECT_TRUE(x->orth_both);
}

TEST(ToCalc, TheCaseIsNeverChanged) {
    ojson c = new_case();
    // With both flags false the sections come from the lists, whose sizes differ from the defaults
    // so that their use is visible.
    c["sec_direct"] = false;
    c["sec_direct_b"] = false;
    c["col_name"] = "C1";
    c["col_list"] = {{"C1", {{"Dx", 1000.0}, {"Dy", 800.0}, {"fc", "Fc36"}}}};
    c["L"]["name"] = "G1";
    c["beam_list"] = {{"G1", {{"bb", 500.0}, {"Db", 800.0}, {"L", {{"t", {4}}, {"b", {4}}}}, {"R", {{"t", {5}}, {"b", {3}}}}}}};
    const ojson before = c;
    const auto x = to_calc(c, 'X');
    EXPECT_EQ(c, before);
    ASSERT_TRUE(x);
    EXPECT_EQ(x->D, 1000.0);  // the list's column in force
    EXPECT_EQ(x->B, 800.0);
    EXPECT_EQ(x->Fc, 36.0);
    EXPECT_EQ(x->L.bb, 500.0);
    EXPECT_EQ(x->L.top.n[0], 5);  // near end of a left beam: its right end
    ASSERT_TRUE(x->L.far);
    // Index 0 of far is the top group: 4 bars from the listed L end, against 5 at the joint.
    EXPECT_EQ((*x->L.far)[0].n[0], 4);
    const CalcResult r = calculate(c);
    EXPECT_EQ(c, before);
    // Far end: 4 top bars D25 SD345 (379.5), d = 800 − 100; the top slab force as at the near end.
    const BeamEnd& e = *r.X->beamL;
    ASSERT_TRUE(e.far);
    const double Ts = 1000.0 / 200 * 126.7 * 324.5 / 1000;
    // 0.9 × (769.17 × 700 + 205.57 × 730) / 1000 = 619.64 kNm; the bottom has no slab term and
    // gives 484.58 kNm.
    EXPECT_NEAR(e.far->Myt, 0.9 * (4 * 506.7 * 379.5 / 1000 * 700 + Ts * 730) / 1000, 1e-9);
    EXPECT_NEAR(e.far->Myb, 0.9 * 4 * 506.7 * 379.5 / 1000 * 700 / 1000, 1e-9);
}

TEST(BeamEnd, FarEndWithZeroBarsGivesNoFarMomentsAndNoError) {
    ojson c = cross_case();
    c["sec_direct_b"] = false;
    c["L"]["name"] = "G1";
    c["beam_list"] = {{"G1", {{"L", {{"t", {0}}, {"b", {0}}}}, {"R", {{"t", {3}}, {"b", {3}}}}}}};
    const auto in = to_calc(c, 'X');
    ASSERT_TRUE(in && in->L.far);
    // The bars are present in the input but empty, so calc_beam leaves the far moments unset
    // instead of returning zeros.
    EXPECT_FALSE(calc_beam(in->L, *in).far);
    EXPECT_NO_THROW(calculate(c));
}

TEST(ToCalc, AStoredFarIsIgnored) {
    // `far` is transient: only the beam list gives far-end bars.
    ojson c = cross_case();
    // sec_direct_b is true here, so no beam list could supply these bars either.
    c["L"]["far"] = {{"t", {5}}, {"b", {5}}, {"dtt", 100.0}, {"dtb", 100.0}};
    const auto in = to_calc(c, 'X');
    ASSERT_TRUE(in);
    EXPECT_FALSE(in->L.far);
    EXPECT_FALSE(calc_beam(in->L, *in).far);
}

// slab_far changes the far end alone; the near end keeps one slab side. The far top moment becomes
// 544.63 kNm, where one side would give 428.07.
TEST(BeamEnd, FarSlabOfAnotherAttachment) {
    ojson c = cross_case();
    c["sec_direct_b"] = false;
    c["L"]["name"] = "G1";
    c["L"]["slab_far"] = "両側";
    c["beam_list"] = {{"G1", {{"L", {{"t", {3}}, {"b", {3}}}}, {"R", {{"t", {3}}, {"b", {3}}}}}}};
    const auto in = to_calc(c, 'X');
    const BeamEnd e = calc_beam(in->L, *in);
    ASSERT_TRUE(e.far);
    // Far top: 3-D25 at d = 600 with two slab sides: 2 × 1000/200 × 126.7 × 324.5 / 1000 kN.
    const double T = 3 * 506.7 * 379.5 / 1000, Ts_far = 2 * 5 * 126.7 * 324.5 / 1000;
    EXPECT_NEAR(e.far->Myt, 0.9 * (T * 600 + Ts_far * 630) / 1000, 1e-9);
}

TEST(BarLayer, LayersBehindTheFirst) {
    // 4 + 2 + 1 bars D22 at pitch 58 (gap 33 + outer 25): dt = 60 + 58 × (2 + 2) / 7.
    const BarGroup g = _bar_layer({{4, 2, 1}, "D22", "SD345", 60.0, 33.0}, 650.0);
    EXPECT_EQ(g.n, 7);
    EXPECT_DOUBLE_EQ(g.p, 58.0);
    // The distance is the mean over all bars: two bars lie one pitch behind the first layer and
    // one bar lies two, 4 pitches shared by 7 bars, so dt = 93.14 and d = 556.86.
    EXPECT_NEAR(g.dt, 60 + 58.0 * 4 / 7, 1e-12);
    EXPECT_NEAR(g.d, 650 - (60 + 58.0 * 4 / 7), 1e-12);
    // All seven bars count at full stress, whatever their layer: 1028.33 kN.
    EXPECT_NEAR(g.T, 7 * 387.1 * 379.5 / 1000, 1e-9);
    EXPECT_THROW(_bar_layer({{3, 0, 0}, "D51", "SD345", 60.0, 0.0}, 650.0), InputError);
}

TEST(Slab, AreaAndGradeOfPairs) {
    EXPECT_DOUBLE_EQ(*slab_area("D13D16"), (126.7 + 198.6) / 2);
    // An unknown diameter gives an empty result rather than an exception, so callers must test it
    // before use.
    EXPECT_FALSE(slab_area("D99"));
    rebar_table::Table t = rebar_tbl(new_case());
    // Only D16 is changed, so the grade returned for the pair shows which of its bars decides.
    for (auto& r : t)
        if (r.dia == "D16") r.grade = "SD345";
    EXPECT_EQ(slab_grade(t, "D13D16"), "SD345");  // the pair's larger bar
    EXPECT_EQ(slab_grade(t, "D13"), "SD295");
    // With no row for the bar the grade falls back to SD295.
    EXPECT_EQ(slab_grade({}, "D13"), "SD295");
}

}  // namespace
