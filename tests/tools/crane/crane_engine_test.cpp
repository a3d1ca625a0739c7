#include "tools/crane/crane_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>

#include "common/conditions/judge.h"
#include "core/input_error.h"

using namespace torvi;
using namespace torvi::crane;

namespace {

ojson wheel(double P, double a) { return ojson{{"P", P}, {"Pw", P / 10}, {"a", a}}; }

// A case without dead load on H-500x200x10x16 (Ix from the catalogue).
ojson bare_case(std::vector<double> L, std::vector<std::array<double, 2>> wheels) {
    ojson c = new_case("T");
    c["spans"] = ojson::array();
    for (double l : L) c["spans"].push_back(new_span(l));
    c["wheels"] = ojson::array();
    for (auto [P, a] : wheels) c["wheels"].push_back(wheel(P, a));
    c["self_wt"] = false;
    c["w_dead"] = 0.0;
    sync_axes(c);
    return c;
}

std::string calc_error(const ojson& c) {
    try {
        calculate(c);
    } catch (const InputError& e) {
        return e.what();
    }
    return "(no error)";
}

// ---- a direct slope-deflection solve of the whole girder --------------------------------------

// The girder solved afresh for one set of point loads: rotations of the free joints by dense
// Gaussian elimination, then moment, shear and deflection at any point and the reactions.
struct DirectGirder {
    std::vector<double> L;
    double EI;
    bool fix_L, fix_R;

    struct State {
        std::vector<double> ML, MR;                   // end moments, clockwise positive
        std::vector<std::vector<std::array<double, 2>>> loads;  // per span (a, P)
    };

    State solve(const std::vector<std::array<double, 2>>& at) const {  // (X, P)
        const size_t n = L.size();
        State s;
        s.loads.resize(n);
        std::vector<double> x0{0};
        for (double l : L) x0.push_back(x0.back() + l);
        for (auto [X, P] : at) {
            if (X < -1e-9 || X > x0.back() + 1e-9) continue;
            size_t i = 0;
            while (i + 1 < n && X > x0[i + 1] + 1e-9) ++i;
            s.loads[i].push_back({std::clamp(X - x0[i], 0.0, L[i]), P});
        }
        std::vector<double> FL(n), FR(n);
        for (size_t i = 0; i < n; ++i)
            for (auto [a, P] : s.loads[i]) {
                const double b = L[i] - a;
                FL[i] -= P * a * b * b / (L[i] * L[i]);
                FR[i] += P * a * a * b / (L[i] * L[i]);
            }
        // Unknowns: rotations of all joints; a fixed joint's equation is θ = 0.
        const size_t m = n + 1;
        std::vector<std::vector<double>> A(m, std::vector<double>(m + 1, 0.0));
        for (size_t i = 0; i < n; ++i) {
            const double k = 2 * EI / L[i];
            A[i][i] += 2 * k, A[i][i + 1] += k, A[i][m] -= FL[i];
            A[i + 1][i] += k, A[i + 1][i + 1] += 2 * k, A[i + 1][m] -= FR[i];
        }
        for (size_t j : {size_t(0), n})
            if ((j == 0 && fix_L) || (j == n && fix_R)) {
                std::fill(A[j].begin(), A[j].end(), 0.0);
                A[j][j] = 1;
            }
        for (size_t c = 0; c < m; ++c)
            for (size_t r = 0; r < m; ++r)
                if (r != c && A[r][c] != 0) {
                    const double f = A[r][c] / A[c][c];
                    for (size_t k = 0; k <= m; ++k) A[r][k] -= f * A[c][k];
                }
        std::vector<double> th(m);
        for (size_t j = 0; j < m; ++j) th[j] = A[j][m] / A[j][j];
        for (size_t i = 0; i < n; ++i) {
            const double k = 2 * EI / L[i];
            s.ML.push_back(k * (2 * th[i] + th[i + 1]) + FL[i]);
            s.MR.push_back(k * (th[i] + 2 * th[i + 1]) + FR[i]);
        }
        return s;
    }

    // Moment, shear (a load on the point counts left of the cut, except at a span's right end)
    // and deflection in mm at x of span i.
    std::array<double, 3> at(const State& s, size_t i, double x) const {
        const double l = L[i], m0 = s.ML[i], m1 = -s.MR[i];
        double M = m0 + (m1 - m0) * x / l, Q = (m1 - m0) / l;
        // Deflection of the end moments: conjugate beam of a linear moment diagram.
        const double xi = x / l;
        double D = l * l / (6 * EI) * (m0 * xi * (1 - xi) * (2 - xi) + m1 * xi * (1 - xi) * (1 + xi));
        for (auto [a, P] : s.loads[i]) {
            const bool left = a < x - 1e-9 || (std::fabs(a - x) <= 1e-9 && x < l - 1e-9);
            M += left ? P * a * (l - x) / l : P * (l - a) * x / l;
            Q += left ? -P * a / l : P * (l - a) / l;
            const double b = l - a;
            D += x <= a ? P * b * x * (l * l - b * b - x * x) / (6 * EI * l)
                        : P * a * (l - x) * (l * l - a * a - (l - x) * (l - x)) / (6 * EI * l);
        }
        return {M, Q, D * 1000};
    }

    std::vector<double> reactions(const State& s) const {
        std::vector<double> R(L.size() + 1, 0.0);
        for (size_t i = 0; i < L.size(); ++i) {
            const double v = (s.ML[i] + s.MR[i]) / L[i];
            R[i] -= v;
            R[i + 1] += v;
            for (auto [a, P] : s.loads[i]) {
                R[i] += P * (L[i] - a) / L[i];
                R[i + 1] += P * a / L[i];
            }
        }
        return R;
    }
};

double r9(double x) { return std::nearbyint(x * 1e9) / 1e9; }

// Three unequal spans (6, 8, 5 m), the left end fixed; wheels of 80, 120 and 100 kN 1.5 m and
// 2 m apart, multiples of the 0.05 m step, so that every base position puts the wheels on grid
// positions and the engine's interpolation is exact.
struct ThreeSpans : ::testing::Test {
    void SetUp() override {
        c = bare_case({6, 8, 5}, {{80, 0}, {120, 1.5}, {100, 2.0}});
        c["fix_L"] = true;
        c["step"] = 0.05;
        c["ndiv"] = 10;
        R = calculate(c);
        const double Ix = props(c["sec"]).Ix;
        g = {{6, 8, 5}, 205000.0 * Ix / 1e4 * 1e-5, true, false};
    }
    // The train at pos: wheels (X, P).
    static std::vector<std::array<double, 2>> train_at(const std::vector<WheelAt>& tr, double pos) {
        std::vector<std::array<double, 2>> out;
        for (const WheelAt& w : tr) out.push_back({pos - w.d_m, w.load_kN});
        return out;
    }
    ojson c;
    CraneResultPtr R;
    DirectGirder g;
};

TEST_F(ThreeSpans, EnvelopesAndReactionsEqualADirectSolveAtTheSamePositions) {
    const std::vector<WheelAt> fwd{{0, 80}, {1.5, 120}, {3.5, 100}}, rev{{0, 100}, {2.0, 120}, {3.5, 80}};
    ASSERT_EQ(R->strong.trains.size(), 2u);
    EXPECT_EQ(R->strong.trains[0], fwd);
    EXPECT_EQ(R->strong.trains[1], rev);
    const double total = 19, Lt = 3.5, lim = total + Lt + 1e-9;
    // Positions as the engine's rule gives them: every step, plus a wheel on, just right of and
    // just left of every support (base), plus the same for each section's own coordinate.
    auto wheel_on = [&](double X) {
        std::set<double> out;
        for (const WheelAt& w : fwd)
            for (double dd : {w.d_m, Lt - w.d_m})
                for (double e : {0.0, 1e-6, -1e-6})
                    if (const double p = r9(X + dd + e); p >= 0 && p <= lim) out.insert(p);
        return out;
    };
    std::set<double> base;
    for (int k = 0; k <= 450; ++k) base.insert(r9(k * 0.05));
    for (double X : {0.0, 6.0, 14.0, 19.0}) base.merge(wheel_on(X));

    const auto& secs = R->strong.sections;
    std::vector<double> Mx(secs.size(), 0), Mn(secs.size(), 0), Qx(secs.size(), 0), Qn(secs.size(), 0),
        Dx(secs.size(), 0);
    std::vector<double> Rx(4, 0), Rn(4, 0);
    for (const auto* tr : {&fwd, &rev})
        for (double pos : base) {
            const auto st = g.solve(train_at(*tr, pos));
            for (size_t q = 0; q < secs.size(); ++q) {
                const auto v = g.at(st, secs[q].span, secs[q].x);
                Mx[q] = std::max(Mx[q], v[0]), Mn[q] = std::min(Mn[q], v[0]);
                Qx[q] = std::max(Qx[q], v[1]), Qn[q] = std::min(Qn[q], v[1]);
                Dx[q] = std::max(Dx[q], v[2]);
            }
            const auto Rs = g.reactions(st);
            for (size_t j = 0; j < 4; ++j) Rx[j] = std::max(Rx[j], Rs[j]), Rn[j] = std::min(Rn[j], Rs[j]);
        }
    for (const auto* tr : {&fwd, &rev})
        for (size_t q = 0; q < secs.size(); ++q)
            for (double pos : wheel_on(secs[q].X)) {
                const auto v = g.at(g.solve(train_at(*tr, pos)), secs[q].span, secs[q].x);
                Mx[q] = std::max(Mx[q], v[0]), Mn[q] = std::min(Mn[q], v[0]);
                Qx[q] = std::max(Qx[q], v[1]), Qn[q] = std::min(Qn[q], v[1]);
                Dx[q] = std::max(Dx[q], v[2]);
            }
    for (size_t q = 0; q < secs.size(); ++q) {
        SCOPED_TRACE("section " + std::to_string(q));
        EXPECT_NEAR(secs[q].Mmax, Mx[q], 1e-6);
        EXPECT_NEAR(secs[q].Mmin, Mn[q], 1e-6);
        EXPECT_NEAR(secs[q].Qmax, Qx[q], 1e-6);
        EXPECT_NEAR(secs[q].Qmin, Qn[q], 1e-6);
        EXPECT_NEAR(secs[q].D, Dx[q], 1e-6);
    }
    for (size_t j = 0; j < 4; ++j) {
        EXPECT_NEAR(R->strong.supports[j].Rmax, Rx[j], 1e-6);
        EXPECT_NEAR(R->strong.supports[j].Rmin, Rn[j], 1e-6);
    }
    // The fixed end hogs.
    EXPECT_LT(secs.front().Mmin, -1.0);
}

TEST_F(ThreeSpans, ReactionsDeflectionsAndMomentDiagramAtOnePosition) {
    for (auto [t, pos] : {std::pair{0, 7.35}, {1, 15.0}, {0, 20.1}, {1, 2.0}}) {
        SCOPED_TRACE(pos);
        const auto st = g.solve(train_at(R->strong.trains[size_t(t)], pos));
        const auto Rd = g.reactions(st);
        const auto Re = reactions_at(R->strong, t, pos);
        for (size_t j = 0; j < 4; ++j) EXPECT_NEAR(Re[j], Rd[j], 1e-6);
        const auto De = deflection_at(R->strong, t, pos);
        for (size_t q = 0; q < De.size(); ++q)
            EXPECT_NEAR(De[q], g.at(st, R->strong.sections[q].span, R->strong.sections[q].x)[2], 1e-6);
        for (const auto& [s, pts] : moment_diagram(R->strong, t, pos, 20))
            for (auto [X, m] : pts) EXPECT_NEAR(m, g.at(st, s, X - R->strong.beam->x0[s])[0], 1e-6);
    }
}

// The same three spans with a weak-axis support at the middle of each: the weak girder is six
// pinned sub-spans of the flanges' Iy under the wheels' 0.1·P. Its envelopes, and the combined
// ratio |Mx|/(Zx·fb) + |My|/(Zy·ft) at the same positions, against the direct solves of both.
TEST(CraneCalculate, WeakAxisAndCombinedRatioEqualDirectSolves) {
    ojson c = bare_case({6, 8, 5}, {{80, 0}, {120, 1.5}, {100, 2.0}});
    c["fix_L"] = true;
    c["step"] = 0.05;
    c["ndiv"] = 10;
    for (auto& s : c["spans"]) s["n"] = 1;
    const CraneResultPtr R = calculate(c);
    const MemberProps p = props(c["sec"]);
    const double E = 205000.0;
    const DirectGirder gs{{6, 8, 5}, E * p.Ix / 1e4 * 1e-5, true, false};
    // Flanges alone: tf·B³/12 = 16·200³/12 mm⁴.
    const DirectGirder gw{{3, 3, 4, 4, 2.5, 2.5}, E * (16.0 * 200 * 200 * 200 / 12) / 1e4 * 1e-5, false, false};
    // fb differs by span: lb = L/(n + 1) is 3, 4 and 2.5 m.
    auto ax = [&](size_t i) { return 1e6 / (p.Zx * R->allow[i].fb); };
    const double ay = 1e6 / (16.0 * 200 * 200 / 6 * R->allow[0].ft);
    ASSERT_EQ(R->opts, (std::vector<std::string>{"flange"}));

    const std::vector<WheelAt> fwd{{0, 80}, {1.5, 120}, {3.5, 100}}, rev{{0, 100}, {2.0, 120}, {3.5, 80}};
    const double Lt = 3.5, lim = 19 + Lt + 1e-9;
    auto wheel_on = [&](double X) {
        std::set<double> out;
        for (const WheelAt& w : fwd)
            for (double dd : {w.d_m, Lt - w.d_m})
                for (double e : {0.0, 1e-6, -1e-6})
                    if (const double q = r9(X + dd + e); q >= 0 && q <= lim) out.insert(q);
        return out;
    };
    std::set<double> base;
    for (int k = 0; k <= 450; ++k) base.insert(r9(k * 0.05));
    for (double X : {0.0, 3.0, 6.0, 10.0, 14.0, 16.5, 19.0}) base.merge(wheel_on(X));

    const auto& ss = R->strong.sections;
    const auto& sw = R->weak.sections;
    ASSERT_EQ(ss.size(), sw.size());
    const size_t S = sw.size();
    std::vector<double> Mx(S, 0), Mn(S, 0), Qa(S, 0), Dx(S, 0), r(S, -1);
    auto at = [&](const std::vector<WheelAt>& tr, double pos, size_t q) {
        std::vector<std::array<double, 2>> strong, weak;
        for (const WheelAt& w : tr) {
            strong.push_back({pos - w.d_m, w.load_kN});
            weak.push_back({pos - w.d_m, 0.1 * w.load_kN});
        }
        const auto vs = gs.at(gs.solve(strong), ss[q].span, ss[q].x);
        const auto vw = gw.at(gw.solve(weak), sw[q].span, sw[q].x);
        Mx[q] = std::max(Mx[q], vw[0]), Mn[q] = std::min(Mn[q], vw[0]);
        Qa[q] = std::max(Qa[q], std::fabs(vw[1]));
        Dx[q] = std::max(Dx[q], vw[2]);
        r[q] = std::max(r[q], std::fabs(vs[0]) * ax(ss[q].span) + std::fabs(vw[0]) * ay);
    };
    for (const auto* tr : {&fwd, &rev}) {
        for (double pos : base)
            for (size_t q = 0; q < S; ++q) at(*tr, pos, q);
        for (size_t q = 0; q < S; ++q)
            for (double pos : wheel_on(ss[q].X)) at(*tr, pos, q);
    }
    for (size_t q = 0; q < S; ++q) {
        SCOPED_TRACE("section " + std::to_string(q));
        EXPECT_NEAR(sw[q].Mmax, Mx[q], 1e-6);
        EXPECT_NEAR(sw[q].Mmin, Mn[q], 1e-6);
        EXPECT_NEAR(std::max(sw[q].Qmax, -sw[q].Qmin), Qa[q], 1e-6);
        EXPECT_NEAR(sw[q].D, Dx[q], 1e-6);
    }
    for (size_t i = 0; i < 3; ++i) {
        double best = -1;
        for (size_t q = 0; q < S; ++q)
            if (ss[q].span == i) best = std::max(best, r[q]);
        EXPECT_NEAR(R->spans[i].check("flange")->r, best, 1e-9);
    }
    // The weak supports at mid-span: sub-span lengths over which δy is measured.
    EXPECT_NEAR(R->spans[1].dLy, R->spans[1].Dy / 4000, 1e-15);
}

// ---- closed forms ----------------------------------------------------------------------------

TEST(CraneCalculate, TwoWheelsOnOnePinnedSpanReachTheAbsoluteMaximum) {
    // Two 120 kN wheels 3.2 m apart on a pinned 6 m span: the largest moment stands under a
    // wheel 0.8 m (a quarter of the spacing) from mid-span, M = (2P/L)·(L/2 − s/4)² = 40·2.2².
    ojson c = bare_case({6}, {{120, 0}, {120, 3.2}});
    const CraneResultPtr R = calculate(c);
    const SpanResult& s = R->spans[0];
    EXPECT_NEAR(s.Mmax, 193.6, 0.05);
    EXPECT_LE(s.Mmax, 193.6 + 1e-9);
    EXPECT_NEAR(std::min(s.Mmax_x, 6 - s.Mmax_x), 2.2, 0.06);
    // The leading wheel just right of the left support, the other 3.2 m behind it:
    // Qmax = P + P·(6 − 3.2)/6, less the 1e-6 m by which the wheel stands off the support.
    EXPECT_NEAR(s.Qmax, 120 + 120 * 2.8 / 6, 1e-4);
    // Equal wheels read the same both ways: one train.
    EXPECT_EQ(R->strong.trains.size(), 1u);
    EXPECT_EQ(R->all_ok, R->spans[0].ok);
}

TEST(CraneCalculate, DeadLoadAloneWhereNoLiveSagging) {
    // Dead load on two 6 m spans; the support section's live moment is never sagging, so its
    // Mmax is the dead-load moment −wL²/8 (by the trapezoids of the influence line).
    ojson c = bare_case({6, 6}, {{100, 0}});
    c["w_dead"] = 2.0;
    const CraneResultPtr R = calculate(c);
    const auto& secs = R->strong.sections;
    const auto sup = std::find_if(secs.begin(), secs.end(), [](const SectionResult& s) { return s.X == 6.0; });
    ASSERT_NE(sup, secs.end());
    EXPECT_NEAR(sup->Mmax, -2.0 * 36 / 8, 1e-3);
    // The outer support's largest reaction: a wheel standing on it (100 kN) over the dead-load
    // reaction of two equal continuous spans, 3wL/8 = 4.5 kN.
    EXPECT_NEAR(R->strong.supports[0].Rmax - 100.0, 4.5, 1e-3);
}

TEST(CraneCalculate, DeadLoadShearOfAPinnedSpanAtAnyStep) {
    // 1 kN/m on a pinned 6 m span: Qd ±3.000 at its ends whatever the step (the fault: short by
    // w·step/2 when the jump at the section was integrated over).
    for (double step : {0.01, 0.05, 0.37}) {
        ojson c = bare_case({6}, {{0, 0}});
        c["w_dead"] = 1.0;
        c["step"] = step;
        c["ndiv"] = 4;
        const CraneResultPtr R = calculate(c);
        const auto& secs = R->strong.sections;
        EXPECT_NEAR(secs.front().Qmax, 3.0, 1e-9) << step;
        EXPECT_NEAR(secs.back().Qmin, -3.0, 1e-9) << step;
        // Mid-span: no shear.
        EXPECT_NEAR(secs[2].Qmax, 0.0, 1e-9) << step;
        EXPECT_NEAR(secs[2].Qmin, 0.0, 1e-9) << step;
    }
}

struct TrainCase {
    const char* what;
    std::vector<std::array<double, 2>> wheels;
    size_t trains;
};

const TrainCase TRAINS[] = {
    {"two equal wheels", {{100, 0}, {100, 3}}, 1},
    {"100 and 120 kN", {{100, 0}, {120, 3}}, 2},
    // Same loads both ways, spacings 2 then 5: the reversed train runs 5 then 2.
    {"equal loads, unequal spacings", {{100, 0}, {100, 2}, {100, 5}}, 2},
    {"equal loads, symmetric spacings", {{100, 0}, {100, 2}, {100, 2}}, 1},
};

struct Trains : ::testing::TestWithParam<TrainCase> {};

TEST_P(Trains, TheReversedTrainRunsUnlessItsPairsAreTheForwardOnes) {
    ojson c = bare_case({10}, GetParam().wheels);
    c["ndiv"] = 10;
    c["step"] = 0.05;
    EXPECT_EQ(calculate(c)->strong.trains.size(), GetParam().trains) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(Engine, Trains, ::testing::ValuesIn(TRAINS));

TEST(CraneCalculate, ReversedTrainGivesTheLargerFixedEndMoment) {
    // Three 100 kN wheels a 0, 2, 5 on a 10 m span fixed at the left: the hogging moment at the
    // fixed end, P·a·b·(L + b)/(2L²) summed, peaks at 367.7 forward and 385.5 reversed (both
    // found by a fine search of the train position).
    ojson c = bare_case({10}, {{100, 0}, {100, 2}, {100, 5}});
    c["fix_L"] = true;
    c["both_dir"] = false;
    EXPECT_NEAR(calculate(c)->spans[0].Mmin, -367.71, 0.01);
    c["both_dir"] = true;
    const CraneResultPtr R = calculate(c);
    EXPECT_NEAR(R->spans[0].Mmin, -385.52, 0.01);
    EXPECT_EQ(R->spans[0].Mmin_pos.train, 1);
}

// ---- checks -----------------------------------------------------------------------------------

TEST(CraneCalculate, SampleCaseChecksByHand) {
    const ojson c = sample_case();
    const ojson before = c;
    const CraneResultPtr R = calculate(c);
    EXPECT_EQ(c, before);  // the calculation never changes the case
    ASSERT_EQ(R->spans.size(), 2u);
    EXPECT_EQ(R->opts, (std::vector<std::string>{"flange"}));
    EXPECT_TRUE(R->iy_flange);
    const SpanResult& s = R->spans[0];
    const MemberProps& p = R->props[0];
    // SS400: ft = 235/1.5, fs = 235/(1.5√3); lb = L = 6 m.
    EXPECT_DOUBLE_EQ(s.allow.ft, 235 / 1.5);
    EXPECT_DOUBLE_EQ(s.allow.fs, 235 / (1.5 * std::sqrt(3.0)));
    EXPECT_DOUBLE_EQ(s.allow.lb, 6.0);
    EXPECT_LE(s.allow.fb, s.allow.ft);
    const CheckRecord& k = *s.check("flange");
    // The stresses and ratio from the stored moments.
    EXPECT_NEAR(k.sx, std::fabs(k.Mx) * 1e6 / p.Zx, 1e-9);
    EXPECT_NEAR(k.Zy, 20.0 * 300 * 300 / 6, 1e-6);
    EXPECT_NEAR(k.sy, std::fabs(k.My) * 1e6 / k.Zy, 1e-9);
    EXPECT_NEAR(k.r, k.sx / s.allow.fb + k.sy / s.allow.ft, 1e-12);
    EXPECT_DOUBLE_EQ(k.Afl, 300.0 * 20);
    EXPECT_NEAR(k.tau_y, 1.5 * s.Qy * 1000 / 6000, 1e-12);
    EXPECT_NEAR(s.tau_x, s.Qmax * 1000 / (548.0 * 12), 1e-9);
    EXPECT_NEAR(s.dLc, s.Dc / 6000, 1e-15);
    // Symmetric girder and train: both spans alike.
    EXPECT_NEAR(R->spans[1].Mmax, s.Mmax, 1e-9);
    EXPECT_NEAR(R->spans[1].Mmax_x, 6 - s.Mmax_x, 1e-9);
    EXPECT_TRUE(R->all_ok);
    // Self weight A·77e-6 and the fixed load.
    EXPECT_NEAR(R->strong.w_self, p.A * 77e-6, 1e-12);
    EXPECT_DOUBLE_EQ(R->strong.w_fix, 1.5);
}

TEST(CraneCalculate, WeakSupportsSplitTheWeakModel) {
    // n = 1 in a 6 m span: weak supports at 3 m, two sections there on both axes, δy over 3 m.
    ojson c = bare_case({6}, {{100, 0}, {100, 3}});
    c["spans"][0]["n"] = 1;
    c["ndiv"] = 4;
    const CraneResultPtr R = calculate(c);
    EXPECT_EQ(R->weak.beam->n, 2u);
    ASSERT_EQ(R->weak.supports.size(), 3u);
    EXPECT_DOUBLE_EQ(R->weak.supports[1].X, 3.0);
    const auto& ss = R->strong.sections;
    const auto& sw = R->weak.sections;
    ASSERT_EQ(ss.size(), 6u);  // 0, 1.5, 3, 3, 4.5, 6
    ASSERT_EQ(sw.size(), 6u);
    EXPECT_EQ(sw[2].span, 0u);
    EXPECT_DOUBLE_EQ(sw[2].x, 3.0);
    EXPECT_EQ(sw[3].span, 1u);
    EXPECT_DOUBLE_EQ(sw[3].x, 0.0);
    for (size_t q = 0; q < ss.size(); ++q) EXPECT_DOUBLE_EQ(ss[q].X, sw[q].X);
    EXPECT_NEAR(R->spans[0].dLy, R->spans[0].Dy / 3000, 1e-15);
    const auto sub = weak_spans(c);
    ASSERT_EQ(sub.size(), 2u);
    EXPECT_DOUBLE_EQ(sub[1].second, 3.0);
}

TEST(CraneCalculate, GoverningTakesTheFirstSpanOnTies) {
    const CraneResultPtr R = calculate(sample_case());
    const Governing g = governing(*R);
    ASSERT_EQ(g.bend.size(), 1u);
    // Two mirrored spans: equal ratios within rounding; the larger (or span 0 on an exact tie).
    const double r0 = R->spans[0].check("flange")->r, r1 = R->spans[1].check("flange")->r;
    EXPECT_EQ(g.bend[0].second.first, r1 > r0 ? 1u : 0u);
    EXPECT_EQ(g.main.opt, "flange");
    CraneResult copy = *R;
    copy.spans[1] = copy.spans[0];
    EXPECT_EQ(governing(copy).bend[0].second.first, 0u);
    EXPECT_EQ(governing(copy).tau_x, 0u);
}

TEST(CraneCalculate, OptionsAndTheNgVerdict) {
    // A light member on a long span fails the bending check.
    ojson c = bare_case({12}, {{200, 0}, {200, 3}});
    c["sec"] = ojson{{"type", "H"}, {"dims", {300, 150, 6.5, 9, 13}}};
    sync_sec(c);
    c["weak_full"] = false;
    c["weak_flange"] = false;
    const CraneResultPtr R = calculate(c);
    // Neither option set: the full section's Zy is checked, the flanges' Iy bends.
    EXPECT_EQ(R->opts, (std::vector<std::string>{"full"}));
    EXPECT_TRUE(R->iy_flange);
    EXPECT_GT(R->spans[0].check("full")->r, 1.0);
    EXPECT_FALSE(R->spans[0].ok);
    EXPECT_FALSE(R->all_ok);
}

// ---- failures ---------------------------------------------------------------------------------

struct FailCase {
    const char* what;
    void (*edit)(ojson&);
    const char* message;
};

const FailCase FAILS[] = {
    {"no spans", [](ojson& c) { c["spans"] = ojson::array(); }, "スパンを入力してください"},
    {"no wheels", [](ojson& c) { c["wheels"] = ojson::array(); }, "車輪を入力してください"},
    {"zero span", [](ojson& c) { c["spans"][0]["L"] = 0.0; }, "スパン長 L と I は正の値を入力してください"},
    {"negative spacing", [](ojson& c) { c["wheels"][1]["a"] = -1.0; }, "車輪 2 の間隔 a は 0 以上の値を入力してください"},
    {"negative E", [](ojson& c) { c["E"] = -205000.0; }, "ヤング係数 E は 0 以上の値を入力してください"},
    {"negative fixed load", [](ojson& c) { c["w_dead"] = -1.0; }, "固定荷重 w は 0 以上の値を入力してください"},
    {"members differ",
     [](ojson& c) {
         c["spans"].push_back(new_span(6.0, ojson{{"type", "H"}, {"dims", {400, 200, 8, 13, 13}}}));
         c["sec"] = nullptr;
     },
     "スパンごとに部材が異なります。部材を選択してください"},
    {"11 spans",
     [](ojson& c) {
         for (int i = 0; i < 10; ++i) c["spans"].push_back(new_span(1.0));
     },
     "スパン数は 10 以下としてください"},
    {"13 wheels",
     [](ojson& c) {
         for (int i = 0; i < 11; ++i) c["wheels"].push_back(wheel(10, 0.5));
     },
     "車輪数は 12 以下としてください"},
    {"ndiv 201", [](ojson& c) { c["ndiv"] = 201; }, "検討断面の分割数 ndiv は 200 以下の値を入力してください"},
    {"n 21", [](ojson& c) { c["spans"][0]["n"] = 21; }, "スパン 1 の弱軸支点数 n は 20 以下の値を入力してください"},
    // (6 + 3)/0.005 = 1800 positions are fine; 251 m of girder at 5 mm are not.
    {"too many positions",
     [](ojson& c) {
         c["spans"][0]["L"] = 248.0;
         c["step"] = 0.005;
     },
     "走行位置の数（(全長 + 車輪列の長さ)/刻み）が 50000 を超えます。刻みを大きくしてください"},
    {"E not a number", [](ojson& c) { c["E"] = "abc"; }, "ヤング係数 E を数値で入力してください"},
    {"bad member", [](ojson& c) { c["sec"] = ojson{{"type", "H"}, {"dims", {300, 150, 6.5, 150, 13}}}; },
     "部材 H-300x150x6.5x150 の寸法を確認してください"},
};

struct Failures : ::testing::TestWithParam<FailCase> {};

TEST_P(Failures, GiveTheirMessageAndLeaveTheCase) {
    ojson c = bare_case({6}, {{100, 0}, {100, 3}});
    GetParam().edit(c);
    const ojson before = c;
    EXPECT_EQ(calc_error(c), GetParam().message) << GetParam().what;
    EXPECT_EQ(c, before);
}

INSTANTIATE_TEST_SUITE_P(Engine, Failures, ::testing::ValuesIn(FAILS));

TEST(CraneCalculate, SmallStepAndNdivAreRaised) {
    ojson a = bare_case({2}, {{100, 0}});
    ojson b = a;
    a["step"] = 0.001;
    a["ndiv"] = 1;
    b["step"] = 0.005;
    b["ndiv"] = 2;
    const CraneResultPtr Ra = calculate(a), Rb = calculate(b);
    EXPECT_EQ(Ra->strong.sections.size(), 3u);
    EXPECT_EQ(Ra->strong.inf->xs(), Rb->strong.inf->xs());
    EXPECT_DOUBLE_EQ(Ra->spans[0].Mmax, Rb->spans[0].Mmax);
}

}  // namespace
