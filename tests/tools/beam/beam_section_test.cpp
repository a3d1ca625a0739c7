/*
 * Checks the allowable-stress design of a beam section against values worked out by hand in the
 * tests. The lower-level rules come first (stresses by grade, bar lookup, allowable and cracking
 * moments), then section_check, which joins them for the left end, centre and right end of a span.
 * Its tests edit a new_case record, pass it with a hand-filled SpanResult and read pos for the
 * numbers and checks for the ordered verdicts, so no frame analysis runs. The ratio limit in judge
 * outlives a call, so the test that changes it puts it back.
 */
#include "tools/beam/beam_section.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/conditions/judge.h"
#include "core/input_error.h"

using namespace torvi;
using namespace torvi::beam;

namespace {

// Area of one D25 bar in mm²; steel areas below are multiples of it.
const double A25 = 506.7;

// The outer list holds positions along the span (left, centre, right), the inner one either bar
// counts by layer or a stirrup's {count, spacing}. Each inner list goes through a vector so that
// it stays a JSON array even with one element: {{5}, {2}, {2}} becomes [[5],[2],[2]]. Values are
// int, so a fractional spacing has to be built with ojson::array.
ojson bars(std::initializer_list<std::initializer_list<int>> pos) {
    ojson a = ojson::array();
    for (auto p : pos) a.push_back(ojson(std::vector<int>(p)));
    return a;
}

// A result record of an ordinary span with the given design forces.
SpanResult forces(double ML, double Mc, double MR, double QL, double QR) {
    // Positive ML and MR put the top face in tension, positive Mc the bottom face. cant stays
    // unset, so both ends are checked for shear.
    SpanResult r;
    r.ML = ML;
    r.MR = MR;
    r.Mc = Mc;
    r.QL = QL;
    r.QR = QR;
    return r;
}

// Singly reinforced section governed by the bars: xn from n·at·(d − xn) = b·xn²/2 and
// Ma = at·ft·(d − xn/3).
double singly_xn(double at, double b, double d) {
    // With np = n·at/(b·d) the balance becomes (xn/d)² + 2np(xn/d) − 2np = 0, and the positive
    // root is returned. Five D25 in 550 × 792 give np ≈ 0.0872, xn/d ≈ 0.339 and xn ≈ 268.9 mm.
    const double np = N_YOUNG * at / (b * d);
    return (std::sqrt(2 * np + np * np) - np) * d;
}

}  // namespace

// The last argument selects short term. Long-term values depend on bar size as well as grade:
// SD345 drops from 215 at D25 to 195 at D29. In the short-term rows the stress equals the number
// in the grade. A grade outside the table throws instead of falling back to some default stress.
TEST(AllowableStresses, Table) {
    EXPECT_EQ(ft_main("SD295", "D25", false), 195);
    EXPECT_EQ(ft_main("SD345", "D25", false), 215);
    EXPECT_EQ(ft_main("SD345", "D29", false), 195);
    EXPECT_EQ(ft_main("SD490", "D22", false), 215);
    EXPECT_EQ(ft_main("SD390", "D25", true), 390);
    EXPECT_EQ(ft_main("SD490", "D41", true), 490);
    EXPECT_EQ(wft_st("SD345", false), 195);
    EXPECT_EQ(wft_st("SD295", true), 295);
    EXPECT_THROW(ft_main("SR235", "D25", true), InputError);
    EXPECT_THROW(wft_st("SR235", true), InputError);
}

// Arguments run at, ac, d, dc, b, ft, fc: tension and compression steel in mm², depths and width
// in mm, stresses in N/mm². Moments come back in kN·m, hence the 1e6.
TEST(AllowMoment, SinglyAndDoublyReinforcedGovernedBySteel) {
    const double at = 5 * A25, ac = 2 * A25, b = 550, d = 792, dc = 108;
    const AllowMoment two = allow_moment(at, ac, d, dc, b, 215, 9);
    EXPECT_NEAR(two.xn, 256.5, 0.1);
    EXPECT_NEAR(two.Ma, 383.5, 0.1);
    EXPECT_EQ(two.gov, "引張鉄筋");
    // Forces balance: concrete plus compression bars equal the tension bars at ft.
    const double sc = 215 * two.xn / (N_YOUNG * (d - two.xn));
    // Plane sections give the compression bars n times the concrete stress at their own depth,
    // sc·(xn − dc)/xn. Here sc ≈ 6.9, below fc = 9, which confirms that the tension steel governs.
    const double C = 0.5 * sc * b * two.xn + ac * N_YOUNG * sc * (two.xn - dc) / two.xn;
    EXPECT_NEAR(C, at * 215, 1e-6 * at * 215);

    const AllowMoment one = allow_moment(at, 0, d, dc, b, 215, 9);
    const double xn = singly_xn(at, b, d);
    EXPECT_NEAR(one.xn, xn, 1e-9);
    EXPECT_NEAR(one.Ma, at * 215 * (d - xn / 3) / 1e6, 1e-9);
    EXPECT_NEAR(one.Ma, 382.6, 0.1);
    EXPECT_EQ(one.gov, "引張鉄筋");
    // Short term: SD345 at 345, fc doubled.
    const AllowMoment s = allow_moment(at, 0, d, dc, b, 345, 18);
    // xn depends on the geometry and n but not on the stresses, so the long-term xn still holds
    // and Ma grows by 345/215.
    EXPECT_NEAR(s.Ma, at * 345 * (d - xn / 3) / 1e6, 1e-9);
}

TEST(AllowMoment, GovernedByConcrete) {
    // 12-D25 in B 300, d 540: xn/d = 0.638, beyond fc/(fc + ft/n) = 0.386, so the concrete reaches fc first.
    const double at = 12 * A25, b = 300, d = 540;
    // When the concrete governs, Ma is the triangular compression block 0.5·fc·b·xn times the
    // lever arm d − xn/3, and ft drops out of the result.
    const AllowMoment a = allow_moment(at, 0, d, 60, b, 215, 9);
    const double xn = singly_xn(at, b, d);
    EXPECT_NEAR(a.xn, xn, 1e-9);
    EXPECT_EQ(a.gov, "コンクリート");
    EXPECT_NEAR(a.Ma, 0.5 * 9 * b * xn * (d - xn / 3) / 1e6, 1e-9);
    // Compression bars below the neutral axis do not count.
    const AllowMoment deep = allow_moment(at, 2 * A25, d, xn + 10, b, 215, 9);
    EXPECT_LT(deep.xn, xn + 10);
}

// No tension steel, no effective depth and no width each give zeros and a dash, so b·d = 0 never
// turns into a NaN moment.
TEST(AllowMoment, DegenerateSections) {
    for (const auto& a : {allow_moment(0, 100, 500, 50, 300, 215, 9), allow_moment(100, 0, 0, 50, 300, 215, 9),
                          allow_moment(100, 0, 500, 50, 0, 215, 9)}) {
        EXPECT_EQ(a.Ma, 0.0);
        EXPECT_EQ(a.xn, 0.0);
        EXPECT_EQ(a.gov, "—");
    }
}

// Lookups fall back step by step. A bar size comes from the span unless it is absent or 初期値, then
// from the case; a grade comes from the table row, then the case, then SD345 for main bars and
// SD295 for stirrups.
TEST(BarRules, SizesGradesPitchAndDt) {
    ojson c = new_case();
    c["main_dia"] = "D22";
    ojson& s = c["spans"][0];
    EXPECT_EQ(main_bar(c, 0), "D22");  // 初期値: the case's size
    EXPECT_EQ(st_bar(c, 0), "D13");
    s["main_dia"] = "D29";
    EXPECT_EQ(main_bar(c, 0), "D29");
    s.erase("st_dia");
    EXPECT_EQ(st_bar(c, 0), "D13");

    EXPECT_EQ(grade_of(c, "D25"), "SD345");  // no table: the case's grade
    c["main_grade"] = "SD390";
    EXPECT_EQ(grade_of(c, "D25"), "SD390");
    // A blank grade counts as absent, just like a missing key.
    c["main_grade"] = "";
    EXPECT_EQ(grade_of(c, "D25"), "SD345");
    c.erase("st_grade");
    EXPECT_EQ(grade_of(c, "D13", "st"), "SD295");
    c["rebar_table"] = default_rebar_table();
    EXPECT_EQ(grade_of(c, "D29"), "SD390");  // from the table
    ASSERT_EQ(c["rebar_table"].size(), 11u);
    EXPECT_EQ(c["rebar_table"][0], ojson::array({"D10", "SD295", 43.0}));
    EXPECT_EQ(rc_dias().front(), "D10");
    EXPECT_EQ(rc_dias().back(), "D41");

    EXPECT_EQ(layer_pitch("D25"), 66);
    s["main_dia"] = "初期値";
    c["main_dia"] = "D25";
    // dt is measured from the face to the layer's centre: 108 mm for the first layer, plus one 66
    // mm pitch for the second, giving 174.
    EXPECT_EQ(layer_dt(c, 0, true, 2), 108 + 66);
    // Two layers, 5 and 2 bars, with the default pitch: (5·108 + 2·174)/7.
    EXPECT_NEAR(dt_of(c, 0, ojson::array({5, 2}), true), (5 * 108.0 + 2 * 174.0) / 7, 1e-12);
    // Without bars the weighted mean would be 0/0, so the first layer's dt is used.
    EXPECT_EQ(dt_of(c, 0, ojson::array({0, 0, 0}), false), 108.0);
    c["rebar_table"][5] = ojson::array({"D25", "SD345", 70.0});
    // Given the case, the pitch comes from the third column of the table; without it, the built-in
    // pitch applies.
    EXPECT_EQ(layer_pitch("D25", &c), 70.0);
    c["rebar_table"][5][2] = 0.0;  // a pitch of 0 counts as absent
    EXPECT_EQ(layer_pitch("D25", &c), 66.0);
    EXPECT_THROW(dt_of(c, 0, ojson::array({5, -1}), true), InputError);
}

// Empty layers at the end are dropped, but an empty layer between filled ones stays as 0, so 5/0/1
// still shows that the last bar is in layer three.
TEST(BarRules, Labels) {
    EXPECT_EQ(bar_label({0, 0, 0}, "D25"), "—");
    EXPECT_EQ(bar_label(5, 2, "D25"), "5/2-D25");
    EXPECT_EQ(bar_label({5, 2, 2}, "D25"), "5/2/2-D25");
    EXPECT_EQ(bar_label({5, 0, 0}, "D25"), "5-D25");
    EXPECT_EQ(bar_label({5, 0, 1}, "D22"), "5/0/1-D22");
}

// Only the tension bars enter the expected section, at 14 times their area, because B·D already
// counts the concrete in their place.
TEST(CrackingMoment, TransformedSection) {
    ojson c = new_case();
    const double B = 550, D = 900, a = 14 * 5 * A25, y = 792;
    const double yg = (B * D * D / 2 + a * y) / (B * D + a);
    const double I = B * D * D * D / 12 + B * D * (D / 2 - yg) * (D / 2 - yg) + a * (y - yg) * (y - yg);
    const double sz = 0.56 * std::sqrt(27.0) * I / (D - yg) / 1e6;
    EXPECT_NEAR(sz, 254, 0.5);
    // The result is rounded up to the next 10 kN·m: 254 gives 260. The 1e-9 in the formulas below
    // keeps an exact multiple from moving up a step through rounding error.
    EXPECT_EQ(mcr_of(c, 0, bars({{2}}), ojson::array({5}), false), 260.0);
    // Lightweight concrete: 0.8 σ.
    c["light"] = true;
    EXPECT_EQ(mcr_of(c, 0, bars({{2}}), ojson::array({5}), false), 10 * std::ceil(0.8 * sz / 10 - 1e-9));
    // Top face in tension: Z = I / yg with the bars near the top.
    c["light"] = false;
    const double ygt = (B * D * D / 2 + a * 108) / (B * D + a);
    const double It = B * D * D * D / 12 + B * D * (D / 2 - ygt) * (D / 2 - ygt) + a * (108 - ygt) * (108 - ygt);
    EXPECT_EQ(mcr_of(c, 0, ojson::array({5}), ojson::array({2}), true),
              10 * std::ceil(0.56 * std::sqrt(27.0) * It / ygt / 1e6 / 10 - 1e-9));
}

TEST(SectionCheck, ShearCapacityAndAlpha) {
    ojson c = new_case();
    c["use_alpha"] = false;
    c["spans"][0]["st"] = bars({{2, 200}, {2, 200}, {2, 200}});
    // section_check accepts either this prepared input or the case with a span index; the later
    // calls use the second form, so edits to c take effect.
    const SectionInput in = section_input(c, 0);
    EXPECT_NEAR(in.fs, 0.76, 1e-12);  // min(27/30, 0.49 + 0.27)
    SectionCheck sc = section_check(in, forces(100, 50, 100, 150, -150));
    EXPECT_EQ(sc.alpha, 1.0);
    EXPECT_FALSE(sc.alpha_mqd);
    ASSERT_TRUE(sc.pos[0].QA);
    EXPECT_EQ(sc.pos[0].d, 792);
    // With no cracks allowed, QA = b·j·α·fs with j = 7/8 d = 693 mm, and the stirrups add nothing.
    EXPECT_NEAR(*sc.pos[0].QA, 550 * 693 * 0.76 / 1000, 1e-9);  // ≈ 289.7
    // QR is −150 here: the ratio uses the size of the shear, not its sign.
    EXPECT_NEAR(*sc.pos[2].q_ratio, 150 / *sc.pos[2].QA, 1e-12);
    EXPECT_FALSE(sc.pos[1].QA);

    // Cracks allowed: 2/3 α fs plus half of wft on pw above 0.2 %.
    c["no_shear_crack"] = false;
    // The spacing is solved from pw = 4·126.7/(550·s) = 0.004, so s ≈ 230.4 mm.
    c["spans"][0]["st"] = ojson::array({{4, 126.7 * 4 / (550 * 0.004)}, {2, 200}, {2, 200}});  // pw 0.4 % at the left end
    sc = section_check(c, 0, forces(100, 50, 100, 150, -150));
    EXPECT_NEAR(sc.pos[0].pw, 0.004, 1e-12);
    EXPECT_NEAR(*sc.pos[0].QA, 550 * 693 * (2.0 / 3 * 0.76 + 0.5 * 195 * 0.002) / 1000, 1e-9);  // ≈ 267.4
    // Short term always allows cracks, with 1.5 fs and the short-term wft.
    c["no_shear_crack"] = true;
    c["load_type"] = "短期";
    sc = section_check(c, 0, forces(100, 50, 100, 150, -150));
    EXPECT_NEAR(sc.fs, 0.76 * 1.5, 1e-12);
    EXPECT_EQ(sc.wft, 295);
    EXPECT_EQ(sc.fc, 18);
    EXPECT_EQ(sc.ft, 345);
    EXPECT_NEAR(sc.pos[1].Ma, 2 * A25 * 345 * 693 / 1e6, 1e-9);
    // fs rises to 1.14 and wft to 295, so QA ≈ 402.1 kN although no_shear_crack is on.
    EXPECT_NEAR(*sc.pos[0].QA, 550 * 693 * (2.0 / 3 * 1.14 + 0.5 * 295 * 0.002) / 1000, 1e-9);
}

// Expected values follow α = 4/(M/(Qd) + 1), held between 1 and 2. M/(Qd) = 2 gives 4/3; a ratio
// of 4 gives 0.8, raised to 1. Q = 0 makes the ratio unbounded, yet α is then 2.
struct AlphaCase {
    double ML, Mc, Q;
    double alpha;
};

class Alpha : public ::testing::TestWithParam<AlphaCase> {};

TEST_P(Alpha, Limits) {
    const auto& p = GetParam();
    ojson c = new_case();
    const SectionCheck sc = section_check(c, 0, forces(p.ML, p.Mc, -p.ML, p.Q, -p.Q));
    EXPECT_NEAR(sc.alpha, p.alpha, 1e-12);
    ASSERT_TRUE(sc.alpha_mqd);
    // pos tells which section supplied the larger moment. ML and MR have equal size here, so a tie
    // between the ends reports the left one.
    EXPECT_EQ(sc.alpha_mqd->pos, std::fabs(p.Mc) > std::fabs(p.ML) ? 1 : 0);
    EXPECT_NEAR(*sc.pos[0].QA, 550 * 693 * p.alpha * 0.76 / 1000, 1e-9);
}

// d = 792 at the ends: M/(Qd) = M·1e6/(Q·1e3·792).
INSTANTIATE_TEST_SUITE_P(Table, Alpha,
                         ::testing::Values(AlphaCase{100, 0, 0, 2.0}, AlphaCase{0.792 * 100, 0, 100, 2.0},
                                           AlphaCase{4 * 0.792 * 100, 0, 100, 1.0},
                                           AlphaCase{2 * 0.792 * 100, 0, 100, 4.0 / 3},
                                           AlphaCase{10, -3 * 0.792 * 100, 100, 1.0}));

TEST(SectionCheck, ChecksInOrderAndPw) {
    ojson c = new_case();
    SectionCheck sc = section_check(c, 0, forces(100, 80, 120, 100, -100));
    std::vector<std::string> labels;
    for (const auto& [l, ok] : sc.checks) labels.push_back(l);
    // The order is fixed because callers can address a verdict by index. The centre has no shear
    // entry, which is why its pw follows directly after bending.
    EXPECT_EQ(labels, (std::vector<std::string>{"左端 曲げ", "左端 せん断", "左端 pw≧0.2%", "中央 曲げ", "中央 pw≧0.2%",
                                                "右端 曲げ", "右端 せん断", "右端 pw≧0.2%"}));
    EXPECT_NEAR(sc.pos[0].pw, 2 * 126.7 / (550 * 200), 1e-15);  // ≈ 0.0023
    EXPECT_TRUE(sc.checks[2].second);
    EXPECT_EQ(sc.pos[1].st_label, "2-D13@200");
    EXPECT_EQ(sc.pos[0].top_label, "2-D25");
    // Sagging centre: bottom in tension; Ma = at·ft·j.
    EXPECT_FALSE(sc.pos[1].tension_top);
    // The centre is taken as singly reinforced with j = 7/8 d, so no neutral axis is solved and xn
    // stays empty. Ma ≈ 151 kN·m, a ratio of about 0.53.
    EXPECT_NEAR(sc.pos[1].Ma, 2 * A25 * 215 * 0.875 * 792 / 1e6, 1e-9);
    EXPECT_FALSE(sc.pos[1].xn);
    EXPECT_NEAR(sc.pos[1].ratio, 80 / sc.pos[1].Ma, 1e-12);

    c["st_dia"] = "D10";
    sc = section_check(c, 0, forces(100, 80, 120, 100, -100));
    // Two D10 legs give pw ≈ 0.13 %, under the 0.2 % minimum, so only the stirrup size has turned
    // this verdict.
    EXPECT_NEAR(sc.pos[0].pw, 2 * 71.33 / (550 * 200), 1e-15);  // ≈ 0.0013
    EXPECT_FALSE(sc.checks[2].second);

    // Five bars in tension and two in compression at an end, long-term.
    c["st_dia"] = "D13";
    c["spans"][0]["top"] = bars({{5}, {2}, {2}});
    c["spans"][0]["bot"] = bars({{2}, {2}, {2}});
    sc = section_check(c, 0, forces(300, 80, 120, 100, -100));
    // Same section as in the AllowMoment test: the two bottom bars act as compression steel.
    EXPECT_NEAR(sc.pos[0].Ma, 383.5, 0.1);
    EXPECT_NEAR(sc.pos[0].ratio, 300 / sc.pos[0].Ma, 1e-12);
    EXPECT_NEAR(sc.pos[0].pt, 5 * A25 / (550 * 792.0), 1e-15);
}

// The free tip carries no moment or shear, so it gets no shear entry, and the centre without Mc
// gets no bending entry.
TEST(SectionCheck, CantileverFreeTip) {
    ojson c = new_case();
    c["cantilever"] = "左端";  // one span held at its right end, tip at the left
    c["spans"][0]["top"] = bars({{0}, {0}, {5}});
    SpanResult r;
    r.cant = 'R';
    r.MR = 200;
    r.QR = 90;
    SectionCheck sc = section_check(c, 0, r);
    std::vector<std::string> labels;
    for (const auto& [l, ok] : sc.checks) labels.push_back(l);
    EXPECT_EQ(labels, (std::vector<std::string>{"左端 曲げ", "左端 pw≧0.2%", "中央 pw≧0.2%", "右端 曲げ", "右端 せん断",
                                                "右端 pw≧0.2%"}));
    // A tip without top bars has no capacity to divide by; 99 marks it as failed even though its
    // moment is zero. Two top bars bring it to 0 and a pass.
    EXPECT_EQ(sc.pos[0].ratio, 99.0);
    EXPECT_FALSE(sc.checks[0].second);
    EXPECT_FALSE(sc.pos[1].M);
    EXPECT_EQ(sc.pos[1].ratio, 0.0);
    c["spans"][0]["top"] = bars({{2}, {0}, {5}});
    sc = section_check(c, 0, r);
    EXPECT_EQ(sc.pos[0].ratio, 0.0);
    EXPECT_TRUE(sc.checks[0].second);
    // Held at the left end: the free tip is the right end.
    r = SpanResult{};
    // The case still says 左端, so the free side is taken from the result record, not from the case.
    r.cant = 'L';
    r.ML = 200;
    r.QL = 90;
    c["spans"][0]["top"] = bars({{5}, {0}, {0}});
    sc = section_check(c, 0, r);
    EXPECT_EQ(sc.pos[2].ratio, 99.0);
    EXPECT_EQ(sc.checks[sc.checks.size() - 2].first, "右端 曲げ");
    EXPECT_FALSE(sc.checks[sc.checks.size() - 2].second);
}

TEST(SectionCheck, VerdictUsesTheLimitWithTolerance) {
    ojson c = new_case();
    const SpanResult r = forces(100, 80, 120, 100, -100);
    // The ratio does not depend on the limit, so it is measured first and the limit then set just
    // below it.
    const double ratio = section_check(c, 0, r).pos[0].ratio;
    ASSERT_TRUE(judge::set_limit(ratio - 5e-10));
    EXPECT_TRUE(section_check(c, 0, r).checks[0].second);  // within limit + 1e-9
    ASSERT_TRUE(judge::set_limit(ratio - 2e-9));
    EXPECT_FALSE(section_check(c, 0, r).checks[0].second);
    // The limit is shared by the whole process; left changed, it would alter verdicts in later
    // tests.
    judge::reset();
}

// Faults: a zero spacing divided by zero; a negative bar count gave a negative steel area.
TEST(SectionCheck, BadBarsAndStirrupsAreInputErrors) {
    const SpanResult r = forces(100, 80, 120, 100, -100);
    // In turn: zero spacing, negative spacing and a stirrup entry with no spacing at all.
    for (const ojson& st : {bars({{2, 0}, {2, 200}, {2, 200}}), bars({{2, 200}, {2, -100}, {2, 200}}),
                            bars({{2}, {2, 200}, {2, 200}})}) {
        ojson c = new_case();
        c["spans"][0]["st"] = st;
        EXPECT_THROW(section_check(c, 0, r), InputError) << st.dump();
    }
    ojson c = new_case();
    c["spans"][0]["bot"] = bars({{2}, {-1}, {2}});
    try {
        section_check(c, 0, r);
        FAIL();
    } catch (const InputError& e) {
        // The message has to name the span by its axes, so the user can find the bad entry.
        EXPECT_NE(std::string(e.what()).find("X1-X2"), std::string::npos) << e.what();
    }
    c = new_case();
    c["spans"][0]["main_dia"] = "D99";
    EXPECT_THROW(section_check(c, 0, r), InputError);
    // A zero width would divide pw and pt by zero.
    c = new_case();
    c["spans"][0]["B"] = 0;
    EXPECT_THROW(section_check(c, 0, r), InputError);
    c = new_case();
    c["Fc"] = 0.0;
    EXPECT_THROW(section_check(c, 0, r), InputError);
}
