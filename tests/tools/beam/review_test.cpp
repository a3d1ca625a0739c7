// Worked examples checked by hand from the textbook formulas: a two-span continuous beam under a
// floor load with its self weight, a tip-loaded cantilever and a balcony cantilever hanging from
// a loaded span, each through the analysis and the section check.
#include "tools/beam/beam_calc.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/conditions/judge.h"

using namespace torvi;
using namespace torvi::beam;

namespace {

const char* const EXACT = "精算（収束計算）";
const double EI_300x600 = 2.1e4 * 300.0 * 600.0 * 600.0 * 600.0 / 12.0 * 1e-9;  // 113400 kN·m2

ojson load(const char* shape, ojson prm) { return ojson{{"shape", shape}, {"prm", std::move(prm)}, {"both", false}}; }

ojson span(double L, bool self_auto) {
    ojson s = new_span(L, 300, 600);
    s["self_auto"] = self_auto;
    return s;
}

// Two equal 6 m spans, 300 x 600, pinned ends: a 2 m wide strip of 5 kN/m2 plus the self weight
// 24 x 0.3 x 0.6 = 4.32 kN/m gives q = 14.32 kN/m on both spans.
ojson two_span_case(const char* method) {
    ojson c = new_case();
    c["method"] = method;
    c["axes"] = ojson::array({"X1", "X2", "X3"});
    c["main_dia"] = "D22";
    c["dt_top"] = 60.0;
    c["dt_bot"] = 60.0;
    ojson s1 = span(6.0, true), s2 = span(6.0, true);
    s1["loads"] = ojson::array({load("uni", {{"A", 2.0}, {"w", 5.0}})});
    s2["load_mode"] = "same";
    s1["top"] = ojson::array({{2, 0, 0}, {2, 0, 0}, {3, 0, 0}});
    s1["bot"] = ojson::array({{2, 0, 0}, {3, 0, 0}, {2, 0, 0}});
    c["spans"] = ojson::array({s1, s2});
    return c;
}

}  // namespace

TEST(WorkedExamples, TwoEqualSpansUnderAFloorLoad) {
    const double q = 14.32, L = 6.0;
    for (const char* m : {"固定モーメント法", EXACT}) {
        ojson c = two_span_case(m);
        const auto r = rc_analyze(c);
        ASSERT_EQ(r.size(), 2u);
        EXPECT_NEAR(r[0].wself, 4.32, 1e-12);
        EXPECT_EQ(r[1].src, 0);
        // Support moment qL²/8, end reactions 3qL/8, inner reactions 5qL/8 from each span.
        EXPECT_NEAR(r[0].ML, 0.0, 1e-9) << m;
        EXPECT_NEAR(r[0].MR, q * L * L / 8, 1e-9) << m;  // 64.44
        EXPECT_NEAR(r[1].ML, q * L * L / 8, 1e-9) << m;
        EXPECT_NEAR(r[1].MR, 0.0, 1e-9) << m;
        EXPECT_NEAR(r[0].QL, 3 * q * L / 8, 1e-9);  // 32.22
        EXPECT_NEAR(r[0].QR, 5 * q * L / 8, 1e-9);  // 53.70
        EXPECT_NEAR(r[1].QL, 5 * q * L / 8, 1e-9);
        EXPECT_NEAR(r[1].QR, 3 * q * L / 8, 1e-9);
        EXPECT_NEAR(*r[0].CL, q * L * L / 12, 1e-9);
        EXPECT_NEAR(*r[0].M0, q * L * L / 8, 1e-9);
        // Mid-span qL²/16 = 32.22; the largest span moment 9qL²/128 = 36.2475 at x = 3L/8.
        EXPECT_NEAR(r[0].curve[MID], q * L * L / 16, 1e-9);
        EXPECT_NEAR(*r[0].Mc, 9 * q * L * L / 128, 1e-9);
        EXPECT_NEAR(r[0].curve[270], 9 * q * L * L / 128, 1e-9);
        // Mid-span deflection of an end span of two equal spans: qL⁴/(192 EI) = 0.8524 mm.
        EXPECT_NEAR(r[0].EI, EI_300x600, 1e-6);
        const double de = q * std::pow(L, 4) / (192 * EI_300x600) * 1000;
        EXPECT_NEAR(r[0].delta_e, de, de * 1e-4);
        EXPECT_NEAR(r[1].delta_e, de, de * 1e-4);
        EXPECT_NEAR(r[0].delta, 8 * r[0].delta_e, 1e-12);
        EXPECT_NEAR(r[0].dL, r[0].delta / 6000, 1e-15);
        EXPECT_NEAR(r[0].DL, 0.1, 1e-15);
    }
}

TEST(WorkedExamples, TwoEqualSpansSectionAtTheInnerSupport) {
    ojson c = two_span_case("固定モーメント法");
    const BeamCalcResult res = calculate(c);
    ASSERT_EQ(res.spans.size(), 2u);
    const SectionCheck& sec = *res.spans[0].sec;
    EXPECT_EQ(sec.grade, "SD345");
    EXPECT_DOUBLE_EQ(sec.ft, 215.0);
    EXPECT_DOUBLE_EQ(sec.fc, 9.0);
    EXPECT_NEAR(sec.fs, 0.76, 1e-12);
    // Right end: 64.44 kN·m top tension on 3-D22 with 2-D22 in compression, d = 540, dc = 60.
    // (300/2)·xn² + 15·(774.2 + 1161.3)·xn − 15·(774.2·60 + 1161.3·540) = 0 gives xn = 180.21;
    // the bars reach 215 at an edge stress 215·xn/(15·(d − xn)) = 7.18 ≤ 9: Ma = 119.83 kN·m.
    const PositionCheck& right = sec.pos[2];
    EXPECT_TRUE(right.tension_top);
    EXPECT_NEAR(right.d, 540.0, 1e-12);
    EXPECT_NEAR(*right.xn, 180.2102, 1e-4);
    EXPECT_EQ(*right.gov, "引張鉄筋");
    EXPECT_NEAR(right.Ma, 119.8326, 1e-4);
    EXPECT_NEAR(right.ratio, 64.44 / 119.8326, 1e-6);
    // α from the largest moment (the support) and the largest shear: M/(Q·d) = 64.44/(53.7·0.54)
    // = 2.222, α = 4/3.222 = 1.2414; QA = 300·472.5·1.2414·0.76/1000 = 133.73 kN.
    ASSERT_TRUE(sec.alpha_mqd.has_value());
    EXPECT_EQ(sec.alpha_mqd->pos, 2);
    EXPECT_NEAR(sec.alpha, 4.0 / (64.44e6 / (53.7e3 * 540.0) + 1.0), 1e-9);
    EXPECT_NEAR(*right.QA, 133.7338, 1e-4);
    EXPECT_NEAR(*right.q_ratio, 53.7 / 133.7338, 1e-6);
    // Cracking moment with 3-D22 on the top face: σ·Z = 65.0 kN·m, reported as 70.
    EXPECT_DOUBLE_EQ(*right.mcr, 70.0);
    // Centre: 36.2475 kN·m bottom tension on 3-D22: Ma = 3·387.1·215·472.5/10⁶ = 117.97 kN·m.
    const PositionCheck& centre = sec.pos[1];
    EXPECT_FALSE(centre.tension_top);
    EXPECT_NEAR(centre.Ma, 117.9736, 1e-4);
    EXPECT_NEAR(centre.ratio, 36.2475 / 117.9736, 1e-6);
    EXPECT_TRUE(res.all_ok);
    EXPECT_TRUE(res.info.empty());
}

TEST(WorkedExamples, TwoMetreCantileverWithTipLoadAndStrip) {
    // Tip load 20 kN and a 1 m strip of 10 kN/m2 (10 kN/m), no self weight, support not rotating:
    // M = PL + qL²/2 = 60, Q = P + qL = 40, δ = PL³/(3EI) + qL⁴/(8EI) = 0.6467 mm.
    ojson c = new_case();
    c["beam_type"] = "片持梁";
    ojson s = span(2.0, false);
    s["loads"] = ojson::array({load("C_tip", {{"P", 20.0}}), load("C_uni", {{"A", 1.0}, {"w", 10.0}})});
    c["spans"] = ojson::array({s});
    const auto r = analyze(c);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].cant, FixedSide('L'));
    EXPECT_NEAR(r[0].ML, 60.0, 1e-9);
    EXPECT_NEAR(r[0].MR, 0.0, 1e-12);
    EXPECT_NEAR(r[0].QL, 40.0, 1e-9);
    EXPECT_NEAR(r[0].QR, 0.0, 1e-12);
    EXPECT_NEAR(r[0].curve[0], -60.0, 1e-9);
    EXPECT_NEAR(r[0].curve[NDIV], 0.0, 1e-12);
    EXPECT_NEAR(r[0].curve[MID], -(20.0 * 1.0 + 10.0 * 1.0 * 1.0 / 2), 1e-9);
    EXPECT_FALSE(r[0].Mc.has_value());
    const double de = (20.0 * 8.0 / 3.0 + 10.0 * 16.0 / 8.0) / EI_300x600 * 1000;
    EXPECT_NEAR(r[0].delta_e, de, de * 1e-5);
    EXPECT_NEAR(r[0].delta, 8 * de, 8 * de * 1e-5);
    EXPECT_NEAR(r[0].dL, 8 * de / 2000, 1e-6);
}

TEST(WorkedExamples, BalconyHangingFromALoadedSpan) {
    // A 2 m cantilever (tip load 20 kN) left of a 6 m span with q = 10 kN/m, far end pinned, no
    // self weight. The support moment is the cantilever's 40 kN·m; QL = 30 + 40/6, QR = 30 − 40/6.
    // Span mid-span: 5qL⁴/384 − ML·L²/16 = 168.75 − 90 = 78.75 kN·m3 / EI.
    // The support rotates by −qL³/24 + ML·L/3 = −90 + 80 = −10 kN·m2 / EI, which lifts the tip by
    // 10·2 = 20 against its own bending PL³/3 = 53.33: δ = 33.33/EI = 0.2939 mm.
    for (const char* m : {"固定モーメント法", EXACT}) {
        ojson c = new_case();
        c["method"] = m;
        c["cantilever"] = "左端";
        c["cant_rot"] = true;
        c["axes"] = ojson::array({"", "X1", "X2"});
        ojson s1 = span(2.0, false), s2 = span(6.0, false);
        s1["loads"] = ojson::array({load("C_tip", {{"P", 20.0}})});
        s2["loads"] = ojson::array({load("uni", {{"A", 2.0}, {"w", 5.0}})});
        c["spans"] = ojson::array({s1, s2});
        const auto r = analyze(c);
        ASSERT_EQ(r.size(), 2u);
        EXPECT_EQ(r[0].cant, FixedSide('R'));
        EXPECT_NEAR(r[0].ML, 0.0, 1e-12) << m;
        EXPECT_NEAR(r[0].MR, 40.0, 1e-9) << m;
        EXPECT_NEAR(r[0].QL, 0.0, 1e-12);
        EXPECT_NEAR(r[0].QR, 20.0, 1e-9);
        EXPECT_NEAR(r[1].ML, 40.0, 1e-9) << m;
        EXPECT_NEAR(r[1].MR, 0.0, 1e-9) << m;
        EXPECT_NEAR(r[1].QL, 30.0 + 40.0 / 6.0, 1e-9);
        EXPECT_NEAR(r[1].QR, 30.0 - 40.0 / 6.0, 1e-9);
        EXPECT_NEAR(r[1].curve[MID], 45.0 - 20.0, 1e-9);
        const double span_de = 78.75 / EI_300x600 * 1000;
        EXPECT_NEAR(r[1].delta_e, span_de, span_de * 1e-4);
        const double tip_de = (160.0 / 3.0 - 20.0) / EI_300x600 * 1000;
        EXPECT_NEAR(r[0].delta_e, tip_de, tip_de * 1e-3) << m;
        // Without the rotation of the support the tip deflects by its own bending alone.
        c["cant_rot"] = false;
        const double own = 160.0 / 3.0 / EI_300x600 * 1000;
        EXPECT_NEAR(analyze(c)[0].delta_e, own, own * 1e-5);
    }
}

TEST(AllowMomentReview, NeutralAxisBelowTheTensionBarsGivesNoCapacity) {
    // D 150 with dt 108 on both faces: d = 42 lies above the compression bars (dc = 108), the
    // neutral axis falls below the tension bars and those bars are not in tension at all.
    const double a = 506.7;
    const AllowMoment m = allow_moment(2 * a, 2 * a, 42.0, 108.0, 550.0, 215.0, 9.0);
    EXPECT_GT(m.xn, 42.0);
    EXPECT_EQ(m.Ma, 0.0);
    EXPECT_EQ(m.gov, "—");
    // Such an end with a moment fails its bending check.
    ojson c = new_case();
    c["spans"][0]["D"] = 150;
    SpanResult r;
    r.L = 7.2;
    r.ML = 1.0;
    r.MR = 1.0;
    r.Mc = 0.5;
    r.QL = 1.0;
    r.QR = 1.0;
    const SectionCheck sc = section_check(c, 0, r);
    EXPECT_EQ(sc.pos[0].ratio, 99.0);
    EXPECT_FALSE(sc.checks[0].second);
}

TEST(PointLoadsReview, ALoadOnTheSupportIsKeptWhateverTheRounding) {
    // P1 20 kN at 2.7 m and P2 30 kN at A + B = 2.7 + 5.4, the right support of an 8.1 m span;
    // in binary the sum lands just beyond 8.1, where the editor warns of nothing.
    const ojson prm{{"A", 2.7}, {"B", 5.4}, {"P1", 20.0}, {"P2", 30.0}};
    ASSERT_GT(2.7 + 5.4, 8.1);
    EXPECT_TRUE(load_warnings("P1P2", prm, 8.1).empty());
    ojson c = new_case();
    c["spans"][0]["L"] = 8.1;
    c["spans"][0]["self_auto"] = false;
    c["spans"][0]["loads"] = ojson::array({load("P1P2", prm)});
    const SpanLoad sl(c, 0);
    ASSERT_EQ(sl.pts.size(), 3u);  // P3 = 0 sits on the support too
    EXPECT_DOUBLE_EQ(sl.pts[1].second, 30.0);
    EXPECT_LE(sl.pts[1].first, 8.1);
    EXPECT_NEAR(sl.total(), 50.0, 1e-12);
    const auto r = analyze(c);
    EXPECT_NEAR(r[0].QL, 20.0 * 5.4 / 8.1, 1e-9);
    EXPECT_NEAR(r[0].QR, 20.0 * 2.7 / 8.1 + 30.0, 1e-9);
}
