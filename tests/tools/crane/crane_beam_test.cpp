#include "tools/crane/crane_beam.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "core/input_error.h"

using namespace torvi;
using namespace torvi::crane;

namespace {

std::string beam_error(const Girder& g) {
    try {
        Beam b(g);
    } catch (const InputError& e) {
        return e.what();
    }
    return "(no error)";
}

Girder girder(std::vector<double> L, bool fix_L = false, bool fix_R = false, double I = 10000.0) {
    Girder g;
    for (double l : L) g.spans.push_back({l, I});
    g.fix_L = fix_L;
    g.fix_R = fix_R;
    return g;
}

// ---- end moments of one unit load -----------------------------------------------------------

struct EndMomentCase {
    const char* what;
    std::vector<double> L;
    bool fix_L, fix_R;
    size_t span;
    double a;
    size_t at;          // span whose end moments are checked
    double ML, MR;      // expected, kN·m
};

const EndMomentCase END_MOMENTS[] = {
    {"pinned 6 m: no end moments", {6}, false, false, 0, 3.0, 0, 0.0, 0.0},
    // Fixed both ends, P at mid-span: ∓PL/8.
    {"6 m fixed both ends", {6}, true, true, 0, 3.0, 0, -0.75, 0.75},
    // Propped cantilever: M = −P·a·b·(L + b)/(2L²) = −2·2·6/32.
    {"4 m fixed left", {4}, true, false, 0, 2.0, 0, -0.75, 0.0},
    // Two equal spans: M_B = −P·a·(L² − a²)/(4L²) = −4·48/256 on both sides of the support.
    {"two 8 m spans, span 1", {8, 8}, false, false, 0, 4.0, 0, 0.0, 0.75},
    {"two 8 m spans, span 2", {8, 8}, false, false, 0, 4.0, 1, -0.75, 0.0},
    // A load on the intermediate support: no fixed-end moments, nothing else either.
    {"load on the support", {8, 8}, false, false, 0, 8.0, 0, 0.0, 0.0},
};

struct EndMomentsOfAUnitLoad : ::testing::TestWithParam<EndMomentCase> {};

TEST_P(EndMomentsOfAUnitLoad, MatchTheClosedForms) {
    const auto& c = GetParam();
    const Beam b(girder(c.L, c.fix_L, c.fix_R));
    const auto em = b.end_moments(c.span, c.a);
    EXPECT_NEAR(em[c.at].ML, c.ML, 1e-12) << c.what;
    EXPECT_NEAR(em[c.at].MR, c.MR, 1e-12) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Girder, EndMomentsOfAUnitLoad, ::testing::ValuesIn(END_MOMENTS));

TEST(CraneBeam, UniformLoadOnTwoSpansGivesWL2Over8AtTheSupport) {
    const Beam b(girder({8, 8}));
    const auto em = b.end_moments_udl(1.0);
    // −wL²/8 = −8 kN·m over the middle support (clockwise on span 1's right end: +8).
    EXPECT_NEAR(em[0].MR, 8.0, 1e-12);
    EXPECT_NEAR(em[1].ML, -8.0, 1e-12);
    EXPECT_NEAR(em[0].ML, 0.0, 1e-12);
}

TEST(CraneBeam, ModelFields) {
    const Beam b(girder({6, 8, 5}, true, false, 20000));
    EXPECT_EQ(b.n, 3u);
    EXPECT_EQ(b.x0, (std::vector<double>{0, 6, 14, 19}));
    EXPECT_EQ(b.total, 19.0);
    EXPECT_EQ(b.fixed, (std::vector<size_t>{0}));
    EXPECT_EQ(b.free, (std::vector<size_t>{1, 2, 3}));
    EXPECT_EQ(b.idx, (std::vector<int>{-1, 0, 1, 2}));
    // EI = 205000 · 20000 · 1e-5 = 41000 kN·m²; K(1,1) = 2·(2EI/6) + 2·(2EI/8).
    EXPECT_DOUBLE_EQ(b.EI[0], 41000.0);
    EXPECT_NEAR(b.K.diag[0], 4 * 41000.0 / 6 + 4 * 41000.0 / 8, 1e-9);
    EXPECT_NEAR(b.K.off[0], 2 * 41000.0 / 8, 1e-9);
}

struct LocateCase {
    double x;
    bool found;
    size_t span;
    double a;
};

const LocateCase LOCATE[] = {
    {0.0, true, 0, 0.0},       {-1e-9, true, 0, 0.0},  {-2e-9, false, 0, 0},
    {8.0, true, 0, 8.0},       {8.5, true, 1, 0.5},    {16.0 + 1e-9, true, 1, 8.0},
    {16.0 + 2e-9, false, 0, 0},
};

struct Locate : ::testing::TestWithParam<LocateCase> {};

TEST_P(Locate, SpanOnTheLeftOfASupportAndTheToleranceAtTheEnds) {
    const Beam b(girder({8, 8}));
    const auto w = b.locate(GetParam().x);
    ASSERT_EQ(bool(w), GetParam().found);
    if (!w) return;
    EXPECT_EQ(w->span, GetParam().span);
    EXPECT_NEAR(w->a, GetParam().a, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Girder, Locate, ::testing::ValuesIn(LOCATE));

struct BeamErrorCase {
    const char* what;
    Girder g;
    const char* message;
};

const BeamErrorCase BEAM_ERRORS[] = {
    {"no spans", Girder{}, "スパンを入力してください"},
    {"zero length", girder({6, 0}), "スパン長 L と I は正の値を入力してください"},
    {"negative I", girder({6}, false, false, -1), "スパン長 L と I は正の値を入力してください"},
    // EI of 1e-20 kN·m² leaves pivots below 1e-14.
    {"degenerate stiffness", Girder{{{6, 1e-20}}, 1.0, false, false}, "構造が不安定です（支持条件を確認してください）"},
};

struct BeamErrors : ::testing::TestWithParam<BeamErrorCase> {};

TEST_P(BeamErrors, GiveTheirMessage) { EXPECT_EQ(beam_error(GetParam().g), GetParam().message) << GetParam().what; }

INSTANTIATE_TEST_SUITE_P(Girder, BeamErrors, ::testing::ValuesIn(BEAM_ERRORS));

TEST(CraneBeam, TridiagonalSolveMatchesADenseSolve) {
    // 4x4: diag 4, 5, 6, 7; off 1, 2, 3; b = K·(1, −2, 3, −4).
    Tridiagonal K{{4, 5, 6, 7}, {1, 2, 3}};
    const double x[] = {1, -2, 3, -4};
    std::vector<double> b{4 * 1 + 1 * -2, 1 * 1 + 5 * -2 + 2 * 3, 2 * -2 + 6 * 3 + 3 * -4, 3 * 3 + 7 * -4};
    const TriFactor f = factor(K);
    _solve(f, b);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(b[k], x[k], 1e-12);
}

// ---- influence lines --------------------------------------------------------------------------

std::shared_ptr<const Beam> beam(std::vector<double> L, bool fix_L = false, bool fix_R = false) {
    return std::make_shared<const Beam>(girder(L, fix_L, fix_R));
}

TEST(CraneInfluence, PinnedSixMetreSpan) {
    const Influence inf(beam({6}), {{0, 3.0, 3.0}}, 0.5);
    // Unit load at 3 m: M = 1.5 at the section at 3 m, reactions ½ and ½.
    EXPECT_NEAR(inf.value(Table::M, 0, 3.0), 1.5, 1e-12);
    EXPECT_NEAR(inf.value(Table::R, 0, 3.0), 0.5, 1e-12);
    EXPECT_NEAR(inf.value(Table::R, 1, 3.0), 0.5, 1e-12);
    // Between grid positions the line is interpolated: at 3.25 m the moment is (6 − 3.25)·3/6.
    EXPECT_NEAR(inf.value(Table::M, 0, 3.25), 1.375, 1e-12);
    // Deflection at mid-span under a unit load there: L³/(48EI) m, in mm.
    EXPECT_NEAR(inf.value(Table::D, 0, 3.0), 216.0 / (48 * 20500.0) * 1000, 1e-12);
    EXPECT_EQ(inf.value(Table::M, 0, 6.0 + 2e-9), 0.0);
    EXPECT_NEAR(inf.value(Table::R, 1, 6.0 + 1e-9), 1.0, 1e-6);
}

TEST(CraneInfluence, TwoSpansSupportMomentOnBothSides) {
    // Sections at the end of span 1 and at the start of span 2: both show −0.75 for a unit load
    // at the middle of span 1; a load on the support gives reaction 1 there and nothing else.
    const Influence inf(beam({8, 8}), {{0, 8.0, 8.0}, {1, 0.0, 8.0}}, 0.05);
    EXPECT_NEAR(inf.value(Table::M, 0, 4.0), -0.75, 1e-12);
    EXPECT_NEAR(inf.value(Table::M, 1, 4.0), -0.75, 1e-12);
    EXPECT_NEAR(inf.value(Table::R, 1, 8.0), 1.0, 1e-12);
    EXPECT_NEAR(inf.value(Table::R, 0, 8.0), 0.0, 1e-12);
    EXPECT_NEAR(inf.value(Table::R, 2, 8.0), 0.0, 1e-12);
    // 1 kN/m over both spans: −wL²/8 = −8 at the support, by trapezoids of the cubic line
    // (their error goes with the square of the step: 0.03125 at 0.5 m, 3e-4 at 0.05 m).
    EXPECT_NEAR(inf.integral(Table::M, 0), -8.0, 5e-4);
}

TEST(CraneInfluence, ShearJumpAtAMidSpanSection) {
    // Section at 2 m of a pinned 6 m span.
    const Influence inf(beam({6}), {{0, 2.0, 2.0}}, 0.5);
    const auto on = inf.loc(2.0);
    ASSERT_TRUE(on);
    // On the section: the shear just right of it, −a/L.
    EXPECT_NEAR(inf.value_q_loc(0, *on), -2.0 / 6, 1e-12);
    // 1e-6 right of it: nearly 1 higher; 1e-6 left: the ordinary left value.
    EXPECT_NEAR(inf.value_q_loc(0, *inf.loc(2.0 + 1e-6)), (6 - 2.0) / 6, 1e-5);
    EXPECT_NEAR(inf.value_q_loc(0, *inf.loc(2.0 - 1e-6)), -2.0 / 6, 1e-5);
}

struct GridCase {
    double total, step;
    size_t divisions;
};

// 12.5 m at 1 m rounds half to even: 12 divisions; a step beyond the girder: 1 division.
const GridCase GRIDS[] = {{12.5, 1.0, 12}, {6.0, 10.0, 1}, {6.0, 0.5, 12}};

struct Grid : ::testing::TestWithParam<GridCase> {};

TEST_P(Grid, NearestWholeDivisionOfTheGirder) {
    const Influence inf(beam({GetParam().total}), {}, GetParam().step);
    EXPECT_EQ(inf.xs().size(), GetParam().divisions + 1);
}

INSTANTIATE_TEST_SUITE_P(Girder, Grid, ::testing::ValuesIn(GRIDS));

TEST(CraneInfluence, DeadLoadShearKeepsTheJumpAtAnyStep) {
    // A pinned 6 m span under 1 kN/m: Q = ±3 at the ends and 3 − x at x, whatever the step.
    for (double step : {0.5, 0.05, 0.01, 0.3}) {
        const Influence inf(beam({6}), {{0, 0.0, 0.0}, {0, 2.0, 2.0}, {0, 6.0, 6.0}}, step);
        EXPECT_NEAR(inf.integral(Table::Q, 0), 3.0, 1e-9) << step;
        EXPECT_NEAR(inf.integral(Table::Q, 1), 1.0, 1e-9) << step;
        EXPECT_NEAR(inf.integral(Table::Q, 2), -3.0, 1e-9) << step;
        EXPECT_NEAR(inf.integral(Table::R, 0), 3.0, 1e-9) << step;
        // wx(L − x)/2 = 4 at 2 m; the influence line has its kink on a grid position.
        EXPECT_NEAR(inf.integral(Table::M, 1), 4.0, 1e-9) << step;
    }
}

TEST(CraneInfluence, OrdinatesAndIntegralsAgreeWithTheirDefinitions) {
    // The fast integral equals the trapezoids over ordinates; moment_row of a listed section
    // equals its row; an ordinate from EM equals a fresh solve.
    const Influence inf(beam({6, 8, 5}, true), {{0, 1.2, 1.2}, {1, 8.0, 14.0}, {2, 0.0, 14.0}, {1, 3.1, 9.1}},
                        0.25);
    const auto& xs = inf.xs();
    for (Table t : {Table::M, Table::D, Table::R}) {
        for (size_t row = 0; row < 4u; ++row) {
            double trap = 0;
            for (size_t k = 0; k + 1 < xs.size(); ++k)
                trap += (inf.ordinate(t, row, k) + inf.ordinate(t, row, k + 1)) / 2 * (xs[k + 1] - xs[k]);
            EXPECT_NEAR(inf.integral(t, row), trap, 1e-9 * (1 + std::fabs(trap)));
        }
    }
    const auto row = inf.moment_row(1, 3.1);
    for (size_t k = 0; k < xs.size(); k += 7) EXPECT_NEAR(row[k], inf.ordinate(Table::M, 3, k), 1e-12);
    const auto w = inf.beam().locate(xs[30]);
    const auto fresh = inf.beam().end_moments(w->span, w->a);
    for (size_t s = 0; s < 3; ++s) {
        EXPECT_NEAR(inf.em(30, s).ML, fresh[s].ML, 1e-12);
        EXPECT_NEAR(inf.em(30, s).MR, fresh[s].MR, 1e-12);
    }
}

}  // namespace
