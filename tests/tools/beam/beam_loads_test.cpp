/*
 * Checks how a beam load turns into numbers: first the catalogue of shapes, then width and point
 * positions for one load, then the span totals, end moments and curves built from them. The
 * helpers turn a small JSON load into a LoadShape and gather several into a SpanLoad, whose
 * intensity q and points pts the moment and curve calls are then checked against. Expected values
 * are closed forms worked by hand, so a failure points at the calculation and not at a stored
 * earlier result. Positions x run from the left end even when a cantilever is held at its right
 * end, while cantilever distances such as A start at the fixed end. Two kinds of bad input are
 * kept apart: those that throw InputError and those that give just a warning text.
 */
#include "tools/beam/beam_loads.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/input_error.h"

using namespace torvi;
using namespace torvi::beam;

namespace {

// Goes through load_of rather than filling a LoadShape by hand, so number reading is part of each
// test. A count given as the text "inf" or "nan" therefore throws here, before any span exists.
LoadShape shape(const char* key, ojson prm, bool both = false) {
    return load_of(ojson{{"shape", key}, {"prm", std::move(prm)}, {"both", both}}, true);
}

// The last two arguments are in the opposite order to the SpanLoad constructor: the fixed side
// comes before the self weight. With the defaults the span has no fixed side and no self weight,
// so a total is the sum of the listed loads alone.
SpanLoad span_of(double L, const std::vector<LoadShape>& loads, FixedSide fixed = std::nullopt, double wself = 0) {
    return SpanLoad(L, wself, loads, fixed);
}

}  // namespace

// Pins the order as well as the content of the key lists, through their first and last entries.
// The name map covers both lists, 16 + 4 = 20. An unknown key gives an empty name here, not an
// error.
TEST(LoadCatalogue, KeysNamesAndPointShapes) {
    ASSERT_EQ(SHAPE_KEYS.size(), 16u);
    ASSERT_EQ(CANT_KEYS.size(), 4u);
    EXPECT_EQ(SHAPE_KEYS.front(), "P_half");
    EXPECT_EQ(SHAPE_KEYS.back(), "dual_ab");
    EXPECT_EQ(CANT_KEYS, (std::vector<std::string>{"C_uni", "C_tip", "C_Pa", "C_45"}));
    EXPECT_EQ(shape_name("P_third"), "集中荷重 L/3（2点）");
    EXPECT_EQ(shape_name("trap45"), "台形分布 45°");
    EXPECT_EQ(shape_name("C_Pa"), "集中（固定端からA）");
    EXPECT_EQ(find_shape("P1P2")->params, (std::vector<std::string>{"A", "B", "C", "P1", "P2", "P3"}));
    EXPECT_TRUE(is_point_shape("C_tip"));
    EXPECT_FALSE(is_point_shape("uni"));
    EXPECT_EQ(shape_name("nope"), "");
    EXPECT_EQ(SHAPE_NAME.size(), 20u);
    EXPECT_EQ(SHAPE_NAME.at("C_uni"), "等分布（負担幅A）");
    EXPECT_EQ(SHAPE_PARAMS.at("dual_ab"), (std::vector<std::string>{"A", "B", "C", "w"}));
}

// Totals, fixed-end moments (magnitudes), simple-beam reactions and the simple-beam moment at
// mid-span, each derived by hand for L = 6 m and w = 1 kN/m2 unless stated.
struct TermCase {
    // RR has no field because equilibrium gives it as total − RL.
    const char* key;
    ojson prm;
    double total, CL, CR, RL, M0mid;
    // Set per row: 1e-9 for constant intensity and for point loads, 1e-7 for widths that vary
    // along the span.
    double tol;
};

class LoadTerms : public ::testing::TestWithParam<TermCase> {};

// For example "uni" with A = 2 and w = 5 gives q = 10 kN/m: total 60, end moments 10·6²/12 = 30,
// reaction 30 and mid-span moment 10·6²/8 = 45. The simple-beam curve must also return to zero at
// both ends within 1e-9, whatever tolerance the row has.
TEST_P(LoadTerms, AgainstClosedForms) {
    const auto& p = GetParam();
    const SpanLoad sl = span_of(6.0, {shape(p.key, p.prm)});
    EXPECT_NEAR(sl.total(), p.total, p.tol) << p.key;
    const Cmq t = sl.cmq();
    EXPECT_NEAR(t.CL, p.CL, p.tol) << p.key;
    EXPECT_NEAR(t.CR, p.CR, p.tol) << p.key;
    EXPECT_NEAR(t.RL, p.RL, p.tol) << p.key;
    EXPECT_NEAR(t.RR, p.total - p.RL, p.tol) << p.key;
    const auto M0 = sl.m0_curve();
    EXPECT_NEAR(M0[MID], p.M0mid, p.tol) << p.key;
    EXPECT_NEAR(M0.front(), 0.0, 1e-9);
    EXPECT_NEAR(M0.back(), 0.0, 1e-9);
}

// Trapezoid with ramps a at both ends: FEM = qL²/12·(1 − 2(a/L)² + (a/L)³).
INSTANTIATE_TEST_SUITE_P(
    Shapes, LoadTerms,
    ::testing::Values(
        TermCase{"uni", {{"A", 2.0}, {"w", 5.0}}, 60, 30, 30, 30, 45, 1e-9},
        TermCase{"P_half", {{"P", 10.0}}, 10, 7.5, 7.5, 5, 15, 1e-9},
        TermCase{"P_third", {{"P", 10.0}}, 20, 40.0 / 3, 40.0 / 3, 10, 20, 1e-9},
        // P at a: Pab²/L² and Pa²b/L²; P1 10 at 1 m, P2 20 at 3 m, P3 0 at 3 m.
        TermCase{"P1P2", {{"A", 1.0}, {"B", 2.0}, {"P1", 10.0}, {"P2", 20.0}}, 30, 790.0 / 36, 590.0 / 36,
                 10 * 5.0 / 6 + 20 * 0.5, 10 * 1 * 0.5 + 20 * 3 * 0.5, 1e-9},
        // Uniform 1 plus a triangle rising to 2 at the right: q0L²/30 and q0L²/20 at its low and high end.
        TermCase{"lin", {{"A", 1.0}, {"B", 3.0}, {"w", 1.0}}, 12, 3 + 2.4, 3 + 3.6, 3 + 2, 4.5 + 4.5, 1e-7},
        // Symmetric triangle of peak q0 = 3: 5q0L²/96 at each end, q0L²/12 at mid-span.
        TermCase{"tri45", {{"w", 1.0}}, 9, 5.625, 5.625, 4.5, 9, 1e-7},
        TermCase{"trap45", {{"A", 1.2}, {"w", 1.0}}, 1.2 * 4.8, 3.6 * 0.928, 3.6 * 0.928, 2.88, 5.112, 1e-7},
        // Piecewise-linear widths integrated exactly against x(L − x)²/L², x²(L − x)/L² and (L − x)/L.
        TermCase{"tri", {{"A", 2.0}, {"B", 3.0}, {"w", 1.0}}, 9, 6, 5, 5, 8.625, 1e-7},
        TermCase{"tripart", {{"A", 1.0}, {"B", 1.0}, {"C", 2.0}, {"D", 2.0}, {"w", 1.0}}, 3, 59.0 / 24, 13.0 / 8,
                 11.0 / 6, 10.0 / 3, 1e-7},
        TermCase{"trap", {{"A", 1.0}, {"B", 2.0}, {"C", 1.0}, {"D", 3.0}, {"w", 1.0}}, 9.5, 5.36805555556,
                 6.17361111111, 4.36111111111, 9.02777777778, 1e-7},
        TermCase{"dual_half", {{"A", 1.0}, {"w", 1.0}}, 4, 2.11111111111, 2.11111111111, 2, 3, 1e-7},
        TermCase{"dual_a", {{"A", 2.0}, {"B", 0.5}, {"w", 1.0}}, 2.5, 1.25954861111, 1.36892361111, 1.20833333333,
                 1.97916666667, 1e-7},
        TermCase{"tri_third", {{"A", 1.0}, {"w", 1.0}}, 3, 1.54166666667, 1.54166666667, 1.5, 2.33333333333, 1e-7},
        TermCase{"dual_ab", {{"A", 1.0}, {"B", 2.0}, {"C", 0.5}, {"w", 1.0}}, 2.25, 1.12239583333, 1.2578125,
                 1.04166666667, 1.75, 1e-7}),
    [](const auto& info) { return std::string(info.param.key); });

// Cantilever shapes on L = 6 m: total and fixed-end moment ∫q·u du + ΣP·u, u measured from the fixed end.
struct CantCase {
    const char* key;
    ojson prm;
    // The held end, 'L' or 'R'; the expected moment is the same for both, since A is measured from
    // that end.
    char fixed;
    double total, M;
};

class CantileverTerms : public ::testing::TestWithParam<CantCase> {};

// The sign differs between the two calls: cant_moment gives the fixed-end moment as a positive
// magnitude, while cant_curve holds it as a negative value at the fixed end. The free end is
// compared with exactly 0.0, so no rounding residue may remain there.
TEST_P(CantileverTerms, AgainstClosedForms) {
    const auto& p = GetParam();
    const SpanLoad sl = span_of(6.0, {shape(p.key, p.prm)}, p.fixed);
    EXPECT_NEAR(sl.total(), p.total, 1e-9) << p.key;
    const auto [M, Q] = sl.cant_moment(p.fixed);
    EXPECT_NEAR(M, p.M, 1e-7) << p.key;
    EXPECT_NEAR(Q, p.total, 1e-9);
    const auto curve = sl.cant_curve(p.fixed);
    EXPECT_NEAR(p.fixed == 'L' ? curve.front() : curve.back(), -p.M, 1e-7) << p.key;
    EXPECT_EQ(p.fixed == 'L' ? curve.back() : curve.front(), 0.0) << p.key;
}

// C_uni carries 2 kN/m over 6 m, so the total is 12 and the moment 2·6²/2 = 36. C_45 loses the
// corner at the fixed end: 0.5 + 5 = 5.5 in total. The fixed side is part of the test name because
// a key appears once per side and names within a suite must be unique.
INSTANTIATE_TEST_SUITE_P(
    Shapes, CantileverTerms,
    ::testing::Values(CantCase{"C_uni", {{"A", 2.0}, {"w", 1.0}}, 'L', 12, 36},
                      CantCase{"C_uni", {{"A", 2.0}, {"w", 1.0}}, 'R', 12, 36},
                      // Width min(u, 1): ∫₀¹ u·u du + ∫₁⁶ u du.
                      CantCase{"C_45", {{"A", 1.0}, {"w", 1.0}}, 'R', 5.5, 1.0 / 3 + 17.5},
                      CantCase{"C_45", {{"A", 1.0}, {"w", 1.0}}, 'L', 5.5, 1.0 / 3 + 17.5},
                      CantCase{"C_tip", {{"P", 10.0}}, 'R', 10, 60},
                      CantCase{"C_Pa", {{"A", 2.0}, {"P", 10.0}}, 'L', 10, 20},
                      CantCase{"C_Pa", {{"A", 2.0}, {"P", 10.0}}, 'R', 10, 20}),
    [](const auto& info) { return std::string(info.param.key) + "_" + info.param.fixed; });

struct WidthCase {
    const char* key;
    ojson prm;
    double L;
    // Matters to the cantilever rows; the simple-span rows just pass 'L'.
    char fixed;
    std::vector<std::pair<double, double>> xw;  // (x, width)
};

class Widths : public ::testing::TestWithParam<WidthCase> {};

// The tolerance is tight because the width is evaluated directly at x, with no integration
// involved.
TEST_P(Widths, AtPositions) {
    const auto& p = GetParam();
    for (const auto& [x, w] : p.xw) EXPECT_NEAR(load_width(p.key, p.prm, p.L, x, p.fixed), w, 1e-12) << p.key << " x=" << x;
}

// Rows sit on kinks and ends, where a wrong comparison shows first. "part" includes both its ends:
// 0 at 0.99, 1 at 1, 3 at 3 and 0 at 3.01; with B = 0 it still yields C at that point instead of
// dividing by zero. "tri_third" has panels of 2 m, so the 45° peak of 1 stays under the cap A = 5.
// With one 0-8 panel, "dual_a" gives min(3, 5) = 3 at x = 3 and min(6, 2) = 2 at x = 6. The index
// in the name separates rows with the same key.
INSTANTIATE_TEST_SUITE_P(
    Shapes, Widths,
    ::testing::Values(
        WidthCase{"tri45", {}, 6, 'L', {{0, 0}, {1.5, 1.5}, {3, 3}, {4.5, 1.5}, {6, 0}}},
        WidthCase{"trap45", {{"A", 1.2}}, 6, 'L', {{0, 0}, {0.6, 0.6}, {1.2, 1.2}, {3, 1.2}, {4.8, 1.2}, {5.4, 0.6}}},
        WidthCase{"dual_half", {{"A", 1.0}}, 6, 'L',
                  {{0, 0}, {0.5, 0.5}, {1, 1}, {1.5, 1}, {2, 1}, {3, 0}, {4, 1}, {5, 1}, {6, 0}}},
        WidthCase{"tri_third", {{"A", 5.0}}, 6, 'L', {{1, 1}, {2, 0}, {3, 1}, {4, 0}}},
        WidthCase{"dual_a", {{"A", 2.0}, {"B", 0.5}}, 6, 'L', {{1, 0.5}, {2, 0}, {4, 0.5}}},
        // Boundaries are taken in the order given, also outside the span: A = 8 makes one panel 0-8.
        WidthCase{"dual_a", {{"A", 8.0}, {"B", 9.0}}, 6, 'L', {{3, 3}, {6, 2}}},
        WidthCase{"dual_ab", {{"A", 1.0}, {"B", 2.0}, {"C", 0.5}}, 6, 'L', {{0.5, 0.5}, {1, 0}, {2, 0.5}, {3, 0}}},
        WidthCase{"uni", {{"A", 2.0}}, 6, 'L', {{0, 2}, {6, 2}}},
        WidthCase{"lin", {{"A", 1.0}, {"B", 3.0}}, 6, 'L', {{0, 1}, {3, 2}, {6, 3}}},
        WidthCase{"part", {{"A", 1.0}, {"B", 2.0}, {"C", 1.0}, {"D", 3.0}}, 6, 'L',
                  {{0.99, 0}, {1, 1}, {2, 2}, {3, 3}, {3.01, 0}}},
        WidthCase{"part", {{"A", 1.0}, {"B", 0.0}, {"C", 1.0}, {"D", 3.0}}, 6, 'L', {{1, 1}}},
        WidthCase{"tri", {{"A", 2.0}, {"B", 3.0}}, 6, 'L', {{0, 0}, {1, 1.5}, {2, 3}, {4, 1.5}, {6, 0}}},
        WidthCase{"tripart", {{"A", 1.0}, {"B", 1.0}, {"C", 2.0}, {"D", 2.0}}, 6, 'L',
                  {{0.5, 0}, {1.5, 1}, {2, 2}, {3, 1}, {4, 0}, {5, 0}}},
        WidthCase{"trap", {{"A", 1.0}, {"B", 2.0}, {"C", 1.0}, {"D", 3.0}}, 6, 'L',
                  {{0.5, 0.5}, {1, 1}, {2.5, 2}, {4, 3}, {5, 1.5}, {6, 0}}},
        WidthCase{"C_uni", {{"A", 2.0}}, 3, 'R', {{0, 2}, {3, 2}}},
        WidthCase{"C_45", {{"A", 1.0}}, 3, 'L', {{0, 0}, {0.5, 0.5}, {2, 1}}},
        WidthCase{"C_45", {{"A", 1.0}}, 3, 'R', {{3, 0}, {2.5, 0.5}, {1, 1}}},
        WidthCase{"P_half", {{"P", 10.0}}, 6, 'L', {{3, 0}}},
        WidthCase{"unknown", {{"A", 2.0}}, 6, 'L', {{3, 0}}}),
    [](const auto& info) { return std::string(info.param.key) + "_" + std::to_string(info.index); });

TEST(PointLoads, Shapes) {
    using V = std::vector<PointLoad>;
    // n loads divide the span into n + 1 equal parts: 8 / 4 = 2 m apart.
    EXPECT_EQ(point_loads("P_n", ojson{{"P", 10.0}, {"n", 3}}, 8), (V{{2, 10}, {4, 10}, {6, 10}}));
    // A fractional count is cut down, not rounded: 2.9 gives 2 loads at thirds of the span.
    const V two = point_loads("P_n", ojson{{"P", 10.0}, {"n", 2.9}}, 8);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_DOUBLE_EQ(two[0].first, 8.0 / 3);
    EXPECT_DOUBLE_EQ(two[1].first, 16.0 / 3);
    // A count below 1 is raised to 1, which puts the load at mid-span.
    EXPECT_EQ(point_loads("P_n", ojson{{"P", 10.0}, {"n", 0.5}}, 8), (V{{4, 10}}));
    // P1P2 returns three points even when some are unloaded. Missing B and C count as 0, so P2 and
    // P3 fall on P1's position with 0 kN; dropping them is left to the span build.
    EXPECT_EQ(point_loads("P1P2", ojson{{"A", 2.0}, {"P1", 10.0}}, 6), (V{{2, 10}, {2, 0}, {2, 0}}));
    EXPECT_EQ(shown_params("P1P2", ojson{{"A", 2.0}, {"P1", 10.0}}), (std::vector<std::string>{"A", "P1"}));
    // A load on P3 brings its distance C into view although C was not entered, while the empty B
    // and P2 stay hidden.
    EXPECT_EQ(shown_params("P1P2", ojson{{"A", 2.0}, {"P1", 10.0}, {"P3", 1.0}}),
              (std::vector<std::string>{"A", "C", "P1", "P3"}));
    EXPECT_EQ(shown_params("uni", ojson::object()), (std::vector<std::string>{"A", "w"}));
    EXPECT_THROW(shown_params("nope", ojson::object()), InputError);
    // Held at the right, the tip is the left end, x = 0; held at the left, it is x = L.
    EXPECT_EQ(point_loads("C_tip", ojson{{"P", 5.0}}, 2, 'R'), (V{{0, 5}}));
    EXPECT_EQ(point_loads("C_tip", ojson{{"P", 5.0}}, 2, 'L'), (V{{2, 5}}));
    EXPECT_EQ(point_loads("C_Pa", ojson{{"A", 3.0}, {"P", 5.0}}, 2, 'R'), (V{{0, 5}}));  // clamped to the tip
    EXPECT_EQ(point_loads("C_Pa", ojson{{"A", 0.5}, {"P", 5.0}}, 2, 'R'), (V{{1.5, 5}}));
    // A negative distance is clamped to the fixed end here, but building a span from the same load
    // throws.
    EXPECT_EQ(point_loads("C_Pa", ojson{{"A", -1.0}, {"P", 5.0}}, 2, 'L'), (V{{0, 5}}));
    EXPECT_TRUE(point_loads("uni", ojson{{"A", 1.0}}, 6).empty());
}

// Fault: a huge or unreadable point count would allocate without bound or vanish silently.
TEST(PointLoads, CountBeyondTheIntervalsIsAnInputError) {
    // 720 is also NDIV, the number of intervals along the span. The count is cut to a whole number
    // before the comparison, so 720.9 still passes and 721 does not.
    EXPECT_EQ(point_loads("P_n", ojson{{"P", 1.0}, {"n", 720.9}}, 6).size(), 720u);
    EXPECT_THROW(point_loads("P_n", ojson{{"P", 1.0}, {"n", 721}}, 6), InputError);
    // The limit has to be tested while the count is still a double, because converting 1e300 to an
    // integer type is undefined behaviour.
    EXPECT_THROW(point_loads("P_n", ojson{{"P", 1.0}, {"n", 1e300}}, 6), InputError);
    EXPECT_THROW(span_of(6, {shape("P_n", {{"P", 1.0}, {"n", 5000}})}), InputError);
    EXPECT_THROW(shape("P_n", {{"P", 1.0}, {"n", "inf"}}), InputError);
    EXPECT_THROW(shape("P_n", {{"P", 1.0}, {"n", "nan"}}), InputError);
}

// Fault: a shape outside the catalogue was left out silently and the beam reported OK.
TEST(SpanLoadBuild, UnknownShapeIsAnInputErrorNamingIt) {
    // Caught by hand because EXPECT_THROW would not look at the message. The valid load in front
    // shows that the error names the offending shape, not merely the first one.
    try {
        span_of(6, {shape("uni", {{"A", 1.0}, {"w", 1.0}}), shape("zigzag", {{"w", 1.0}})});
        FAIL() << "no error";
    } catch (const InputError& e) {
        EXPECT_NE(std::string(e.what()).find("zigzag"), std::string::npos) << e.what();
    }
}

TEST(SpanLoadBuild, PointsOutsideTheSpanAndBothSides) {
    // A loaded point off the span would be dropped unseen and the beam pass without it.
    EXPECT_THROW(span_of(6, {shape("P1P2", {{"A", 6.001}, {"P1", 10.0}, {"B", -6.001}, {"P2", 7.0}})}), InputError);
    EXPECT_THROW(span_of(6, {shape("P1P2", {{"A", -1.0}, {"P1", 10.0}})}), InputError);
    EXPECT_THROW(span_of(6, {shape("C_Pa", {{"A", -1.0}, {"P", 10.0}})}, 'R'), InputError);
    // An unloaded point off the span stays harmless, a cantilever's load beyond the tip stands there.
    const SpanLoad sl = span_of(6, {shape("P1P2", {{"A", 6.0}, {"P1", 10.0}, {"B", 1.0}, {"P2", 0.0}})});
    // A = 6 equals L and still counts as on the span. P2 and P3 stand at 6 + 1 = 7 m.
    ASSERT_EQ(sl.pts.size(), 1u);  // P2 and P3 (0 kN) beyond L dropped
    EXPECT_EQ(sl.pts[0], (PointLoad{6.0, 10.0}));
    EXPECT_NO_THROW(span_of(2, {shape("C_Pa", {{"A", 3.0}, {"P", 10.0}})}, 'R'));
    const SpanLoad both = span_of(6, {shape("uni", {{"A", 1.0}, {"w", 2.0}}, true), shape("P_half", {{"P", 3.0}}, true)},
                                  std::nullopt, 1.5);
    // Two-sided loading doubles the load but not the self weight: 1.5 + 2·(1·2) = 5.5 kN/m. The
    // point load doubles as well, 3 to 6 kN, so the total is 5.5·6 + 6 = 39.
    EXPECT_DOUBLE_EQ(both.q[100], 1.5 + 4.0);
    ASSERT_EQ(both.pts.size(), 1u);
    EXPECT_EQ(both.pts[0], (PointLoad{3.0, 6.0}));
    EXPECT_NEAR(both.total(), 5.5 * 6 + 6, 1e-9);
}

// A span set to "same" borrows just the loads. Length and self weight remain its own, so the total
// is (1·3 + 1)·4 = 16, and src records which span the loads came from.
TEST(SpanLoadBuild, FromCaseUsesEffectiveLoadsOnOwnLength) {
    ojson c = new_case();
    c["spans"].push_back(new_span(4.0));
    c["spans"][0]["loads"] = ojson::array({{{"shape", "uni"}, {"prm", {{"A", 1.0}, {"w", 3.0}}}, {"both", false}}});
    c["spans"][1]["load_mode"] = "same";
    c["spans"][1]["self_auto"] = false;
    c["spans"][1]["self_w"] = 1.0;
    const SpanLoad sl(c, 1);
    EXPECT_EQ(sl.src, 0);
    EXPECT_EQ(sl.wself, 1.0);
    EXPECT_NEAR(sl.total(), 4.0 * 4.0, 1e-9);
    EXPECT_EQ(sl.x[NDIV], 4.0);
    // The unreadable value sits in span 0, yet building span 1 must fail, because that is where
    // its loads are read from.
    c["spans"][0]["loads"][0]["prm"]["w"] = "abc";
    EXPECT_THROW(SpanLoad(c, 1), InputError);
    c["spans"][0]["loads"][0]["prm"]["w"] = "";
    EXPECT_NEAR(SpanLoad(c, 1).total(), 4.0, 1e-9);  // empty counts 0
}

// Each interval must be integrated exactly for a straight-line q, hence tolerances far below the
// 1e-7 of the shape tests. V is the load to the left of x and M its moment about x: at x = 6, V =
// 6 + 6 = 12 and M = 18 + 12 = 30.
TEST(SpanLoadTerms, CumulativeRuleIsExactForLinearIntensity) {
    const SpanLoad sl = span_of(6, {shape("lin", {{"A", 1.0}, {"B", 3.0}, {"w", 1.0}})});
    const auto [V, M] = sl._cum_dist();
    // q = 1 + x/3: V = x + x²/6, M = x²/2 + x³/18.
    EXPECT_NEAR(V[NDIV], 12.0, 1e-12);
    EXPECT_NEAR(M[NDIV], 18.0 + 12.0, 1e-10);
    EXPECT_NEAR(M[MID], 4.5 + 1.5, 1e-10);
}

TEST(SpanLoadTerms, CantileverUnderUniformLoad) {
    const double q = 2.0, L = 3.0;
    const SpanLoad held_left = span_of(L, {shape("C_uni", {{"A", 1.0}, {"w", q}})}, 'L');
    const auto [M, Q] = held_left.cant_moment('L');
    EXPECT_NEAR(M, q * L * L / 2, 1e-9);
    EXPECT_NEAR(Q, q * L, 1e-9);
    const auto cl = held_left.cant_curve('L');
    EXPECT_NEAR(cl.front(), -q * L * L / 2, 1e-9);
    EXPECT_NEAR(cl.back(), 0.0, 1e-12);
    // At mid-span the free part is L/2 long, so the moment is q(L/2)²/2 = qL²/8 = 2.25.
    EXPECT_NEAR(cl[MID], -q * L * L / 8, 1e-9);
    // The side passed to the call decides, not the side the span was built with. Uniform load is
    // symmetric, so the curve held at the right must be the mirror image of the one held at the
    // left.
    const auto cr = held_left.cant_curve('R');
    for (int k = 0; k <= NDIV; k += 60) EXPECT_NEAR(cr[k], cl[NDIV - k], 1e-9) << k;
    EXPECT_NEAR(held_left.cant_moment('R').first, q * L * L / 2, 1e-9);
}

TEST(SpanLoadTerms, CantileverPointLoads) {
    const SpanLoad sl = span_of(2, {shape("C_Pa", {{"A", 0.5}, {"P", 10.0}})}, 'R');  // at x = 1.5
    EXPECT_NEAR(sl.cant_moment('R').first, 5.0, 1e-12);
    const auto m = sl.cant_curve('R');
    EXPECT_EQ(m[0], 0.0);
    // Index 540 of 720 on 2 m is x = 1.5. The load has no lever arm at its own position, so the
    // value must be exactly zero; from there the moment grows to 10·0.5 = 5 at the fixed end.
    EXPECT_EQ(m[540], 0.0);  // x = 1.5: the load itself, nothing beyond the tip side yet
    EXPECT_NEAR(m[NDIV], -5.0, 1e-12);
    const SpanLoad tip = span_of(2, {shape("C_tip", {{"P", 4.0}})}, 'L');
    EXPECT_NEAR(tip.cant_moment('L').first, 8.0, 1e-12);
    EXPECT_NEAR(tip.cant_curve('L')[0], -8.0, 1e-12);
    EXPECT_NEAR(tip.cant_curve('L')[MID], -4.0, 1e-12);
}

struct WarnCase {
    const char* key;
    ojson prm;
    double L;
    // Compared as a whole vector, so the order and number of the texts count as well as their
    // wording.
    std::vector<std::string> expected;
};

class Warnings : public ::testing::TestWithParam<WarnCase> {};

TEST_P(Warnings, Texts) {
    const auto& p = GetParam();
    EXPECT_EQ(load_warnings(p.key, p.prm, ojson(p.L)), p.expected) << p.key;
}

// A length of 0 silences even a negative A, and an unknown shape gives no text here although the
// span build rejects it. A point at exactly L is accepted (P1 at 7.2), but a panel divider at L is
// reported, as for "dual_a" with A = 6. In the row with A = −0.35 and C = 10, P3 is reported at
// −0.35 + 0 + 10 = 9.65 m without carrying a load, while P2, with no distance or load of its own,
// is passed over.
INSTANTIATE_TEST_SUITE_P(
    Table, Warnings,
    ::testing::Values(
        WarnCase{"uni", {{"A", 2.0}, {"w", 1.0}}, 6, {}},
        WarnCase{"uni", {{"A", -1.0}}, 0, {}},
        WarnCase{"part", {{"A", -1.0}, {"B", 0.0}, {"D", -2.0}, {"w", 1.0}}, 6,
                 {"寸法（A・D）に負の値が入力されています", "区間の長さ B が 0 です",
                  "作用位置がスパン外となっています（区間の終点 A＋B = -1m、L = 6m）"}},
        WarnCase{"P_n", {{"P", 0.0}, {"n", -1.0}}, 6,
                 {"寸法（n）に負の値が入力されています", "個数 n は 1 以上を入力してください",
                  "集中荷重 P が 0 です（荷重なし）"}},
        WarnCase{"P1P2", {{"A", 7.2}, {"B", 3.0}, {"C", 0.0}, {"P3", 0.0}}, 7.2,
                 {"作用位置がスパン外となっています（P2 の位置 A＋B = 10.2m、L = 7.2m）",
                  "集中荷重 P1・P2・P3 が 0 です（荷重なし）"}},
        WarnCase{"P1P2", {{"A", -0.35}, {"P1", 1.0}, {"C", 10.0}}, 7.2,
                 {"寸法（A）に負の値が入力されています",
                  "作用位置がスパン外となっています（P1 の位置 A = -0.35m、L = 7.2m）",
                  "作用位置がスパン外となっています（P3 の位置 A＋B＋C = 9.65m、L = 7.2m）"}},
        WarnCase{"C_Pa", {{"A", 3.0}, {"P", 1.0}}, 2,
                 {"作用位置がスパン外となっています（固定端からの距離 A = 3m、L = 2m）"}},
        WarnCase{"part", {{"A", 5.0}, {"B", 2.0}, {"w", 1.0}}, 6,
                 {"作用位置がスパン外となっています（区間の終点 A＋B = 7m、L = 6m）"}},
        WarnCase{"tri", {{"A", 7.0}, {"B", 0.0}, {"w", 0.0}}, 6,
                 {"作用位置がスパン外となっています（頂点の位置 A = 7m、L = 6m）", "負担幅 B が 0 です",
                  "w が 0 です（荷重なし）"}},
        WarnCase{"tripart", {{"A", 3.0}, {"B", 2.0}, {"C", 2.0}, {"w", 1.0}}, 6,
                 {"作用位置がスパン外となっています（終点 A＋B＋C = 7m、L = 6m）", "負担幅 D が 0 です"}},
        WarnCase{"trap", {{"A", 4.0}, {"B", 2.5}, {"w", 1.0}}, 6,
                 {"作用位置がスパン外となっています（A＋B = 6.5m ＞ L = 6m）", "負担幅 C・D が 0 です"}},
        WarnCase{"dual_a", {{"A", 6.0}, {"B", 0.0}, {"w", 1.0}}, 6,
                 {"作用位置がスパン外となっています（区切りの位置 A = 6m、L = 6m）", "負担幅の上限が 0 です"}},
        WarnCase{"dual_ab", {{"A", 2.0}, {"B", 4.0}, {"C", 0.0}, {"w", 1.0}}, 6,
                 {"作用位置がスパン外となっています（区切りの位置 A・A＋B = 2・6m、L = 6m）", "負担幅の上限が 0 です"}},
        WarnCase{"trap45", {{"A", 0.0}, {"w", 1.0}}, 6, {"負担幅 A が 0 です"}},
        WarnCase{"C_45", {{"w", 1.0}}, 6, {"負担幅 A が 0 です"}},
        WarnCase{"lin", {{"A", 0.0}, {"B", 0.0}, {"w", 1.0}}, 6, {"負担幅 A・B が 0 です"}},
        WarnCase{"lin", {{"A", 0.0}, {"B", 1.0}, {"w", 1.0}}, 6, {}},
        WarnCase{"tri45", {}, 6, {"w が 0 です（荷重なし）"}},
        WarnCase{"zigzag", {{"A", -1.0}}, 6, {}}));

// The length may arrive as text: an empty string counts as 0 and gives no warnings, while "6"
// works like the number 6.
TEST(Warnings, LengthReadAsANumber) {
    EXPECT_TRUE(load_warnings("uni", ojson{{"A", -1.0}}, ojson("")).empty());
    EXPECT_EQ(load_warnings("uni", ojson{{"A", 0.0}, {"w", 1.0}}, ojson("6")),
              (std::vector<std::string>{"負担幅 A が 0 です"}));
}
