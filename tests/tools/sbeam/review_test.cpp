// Whole steel calculations of three ordinary members, against values worked out by hand from
// the closed forms of beam theory and the allowable-stress rules (fillets by Simpson's rule on
// 400 strips, as the section functions integrate them).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

#include "common/conditions/fb_c.h"
#include "common/conditions/judge.h"
#include "tests/support/test_support.h"
#include "tools/sbeam/bolts.h"
#include "tools/sbeam/sbeam_case.h"
#include "tools/sbeam/steel_axis.h"
#include "tools/sbeam/steel_calc.h"
#include "tools/sbeam/steel_process.h"
#include "tools/beam/beam_analysis.h"
#include "tools/beam/beam_case.h"

using namespace torvi;
using namespace torvi::sbeam;

namespace {

ojson load(const char* shape, ojson prm) {
    return ojson{{"shape", shape}, {"prm", std::move(prm)}, {"both", false}, {"desc", ""}};
}

struct HandFixture : ::testing::Test {
    test::TempSettings settings;
    void SetUp() override {
        forget_std_table();
        judge::reset();
        fb_c::reset();
    }
    void TearDown() override {
        forget_std_table();
        judge::reset();
        fb_c::reset();
    }
};

// Relative closeness, for values that the engine integrates on 720 intervals.
void expect_rel(double got, double want, double rel, const char* what) {
    EXPECT_NEAR(got, want, std::fabs(want) * rel) << what;
}

}  // namespace

// H-400x200x8x13 (r 13) of SN400B, simply supported over 6 m under 20 kN/m plus its self weight,
// lateral brace every 3 m, two F10T M20 bolts per end.
TEST_F(HandFixture, SimpleBeamH400) {
    ojson c = new_case_multi("G1");
    c["steel"] = "SN400B";
    c["beam_type"] = BT_SIMPLE;
    c["bolt_std"] = false;
    ojson& s = c["spans"][0];
    s["L"] = 6.0;
    s["size"] = "H-400x200x8x13";
    s["lb"] = 3.0;
    s["loads"] = ojson::array({load("uni", {{"A", 1.0}, {"w", 20.0}})});
    const SteelResult res = calc_multi(c);
    ASSERT_EQ(res.spans.size(), 1u);
    const SpanCheck& k = res.spans[0].chk;
    const SectionProps& p = k.props;
    EXPECT_NEAR(p.A, 8337.070841543, 1e-6);
    expect_rel(p.Ix, 234566540.35573, 1e-9, "Ix");
    expect_rel(p.Iy, 17357067.204403, 1e-9, "Iy");
    EXPECT_NEAR(p.w, 0.641954454799, 1e-9);

    // M = wL²/8, Q = wL/2 with w = 20 + self weight.
    EXPECT_NEAR(*k.pos[1].M, 92.888795046595, 1e-6);
    EXPECT_NEAR(*k.pos[1].x, 3.0, 1e-12);
    EXPECT_NEAR(std::fabs(*k.pos[0].Q), 61.925863364397, 1e-6);
    EXPECT_NEAR(std::fabs(*k.pos[2].Q), 61.925863364397, 1e-6);
    EXPECT_NEAR(std::fabs(*k.pos[0].M), 0.0, 1e-9);

    // fb over lb = 3 m, C = 1.0, pλb = 0.3: λb = 0.5781 lies between pλb and eλb.
    ASSERT_TRUE(k.fbinfo);
    EXPECT_NEAR(k.fbinfo->Me, 824655277.571, 1e-2);
    EXPECT_NEAR(k.fbinfo->My, 275615684.918, 1e-2);
    EXPECT_NEAR(k.fbinfo->lam_b, 0.578117004, 1e-8);
    EXPECT_NEAR(k.fb, 127.698475691, 1e-6);
    EXPECT_NEAR(k.pos[1].sbx, 79.200379479, 1e-6);
    EXPECT_NEAR(k.rM, 0.620213977, 1e-8);
    EXPECT_NEAR(k.lam, 65.749102378, 1e-6);

    // Web shear and bolts: Ra = 150·π·20²/4/1000 = 47.12 kN.
    EXPECT_NEAR(k.fs, 90.451542173, 1e-8);
    EXPECT_NEAR(k.pos[0].tau, 20.697146846, 1e-6);
    EXPECT_NEAR(k.pos[0].r_web, 0.228820276, 1e-7);
    EXPECT_NEAR(k.Ra, 47.123889804, 1e-8);
    ASSERT_TRUE(k.pos[0].r_bolt);
    EXPECT_NEAR(*k.pos[0].r_bolt, 0.657053817, 1e-7);
    EXPECT_NEAR(k.rQ, 0.657053817, 1e-7);

    // δ = 5wL⁴/(384EI) at mid-span.
    expect_rel(k.delta, 7.243937147, 2e-5, "delta");
    expect_rel(k.dL, 0.001207322858, 2e-5, "dL");
    EXPECT_DOUBLE_EQ(k.dlim, 300);
    EXPECT_TRUE(k.ok);
    EXPECT_TRUE(res.all_ok);
}

// H-300x150x6.5x9 (r 13) of SS400 as a cantilever of 2 m under 5 kN/m and 10 kN at the tip:
// lb = 2L, C = 1.75 and pλb = 0.6, ratios judged below 0.75, δ/L against 1/150.
TEST_F(HandFixture, CantileverH300) {
    ojson c = new_case_multi("C1");
    c["beam_type"] = BT_CANT;
    c["bolt_std"] = false;
    ojson& s = c["spans"][0];
    s["L"] = 2.0;
    s["size"] = "H-300x150x6.5x9";
    s["lb"] = 0.5;  // not used for a cantilever
    s["loads"] = ojson::array({load("C_uni", {{"A", 1.0}, {"w", 5.0}}), load("C_tip", {{"P", 10.0}})});
    const SteelResult res = calc_multi(c);
    ASSERT_EQ(res.spans.size(), 1u);
    const SpanCheck& k = res.spans[0].chk;
    EXPECT_TRUE(k.cant);
    EXPECT_DOUBLE_EQ(k.lb, 4000);
    EXPECT_DOUBLE_EQ(k.rlim, 0.75);

    // Root at the left axis: M = PL + wL²/2, Q = P + wL (w with the self weight).
    EXPECT_NEAR(std::fabs(*k.pos[0].M), 30.720422910, 1e-6);
    EXPECT_NEAR(std::fabs(*k.pos[0].Q), 20.720422910, 1e-6);
    EXPECT_EQ(k.pos[0].bolt_note, "片持ちの固定端");
    EXPECT_FALSE(k.pos[0].r_bolt);
    EXPECT_FALSE(k.pos[1].M);
    EXPECT_FALSE(k.pos[2].Q);

    ASSERT_TRUE(k.fbinfo);
    EXPECT_DOUBLE_EQ(k.fbinfo->C, 1.75);
    EXPECT_DOUBLE_EQ(k.fbinfo->plb, 0.6);
    EXPECT_NEAR(k.fbinfo->lam_b, 0.742227131, 1e-8);
    EXPECT_NEAR(k.fb, 125.352809355, 1e-6);
    EXPECT_NEAR(k.pos[0].sbx, 63.918471664, 1e-6);
    EXPECT_NEAR(k.rM, 0.509908569, 1e-8);
    EXPECT_NEAR(k.pos[0].r_web, 0.124974145, 1e-7);
    EXPECT_NEAR(k.lam, 121.440102219, 1e-6);

    // δ = PL³/(3EI) + wL⁴/(8EI) at the tip.
    expect_rel(k.delta, 2.529739083, 2e-5, "delta");
    EXPECT_DOUBLE_EQ(k.dlim, 150);
    ASSERT_EQ(k.checks.size(), 3u);
    EXPECT_EQ(k.checks[0].first, "曲げ（＜0.75）");
    EXPECT_EQ(k.checks[2].first, "たわみ δ/L≦1/150");
    EXPECT_TRUE(k.ok);
}

// Two continuous spans of 5 m, H-350x175x7x11 (r 13), SS400, short term, 15 kN/m plus self
// weight and 50 kN of compression: the middle support takes wL²/8, the span 9wL²/128 at 3L/8.
TEST_F(HandFixture, TwoSpanShortTermWithCompression) {
    ojson c = new_case_multi("B2");
    c["load_type"] = "短期";
    c["bolt_std"] = false;
    c["spans"] = ojson::array();
    for (int i = 0; i < 2; ++i) {
        ojson s = new_span(5.0);
        s["size"] = "H-350x175x7x11";
        s["lb"] = 2.5;
        s["N"] = 50.0;
        s["loads"] = ojson::array({load("uni", {{"A", 1.0}, {"w", 15.0}})});
        c["spans"].push_back(s);
    }
    sync_axes(c);
    const SteelResult res = calc_multi(c);
    ASSERT_EQ(res.spans.size(), 2u);
    const SpanCheck& k = res.spans[0].chk;

    EXPECT_DOUBLE_EQ(k.ft, 235.0);
    EXPECT_NEAR(k.fs, 135.677313260, 1e-8);
    EXPECT_NEAR(k.fb, 194.454304471, 1e-6);
    EXPECT_NEAR(k.lam, 63.207275675, 1e-6);
    ASSERT_TRUE(k.fc);
    EXPECT_NEAR(*k.fc, 185.833195594, 1e-6);

    // Left end pinned, in-span at 3L/8, right end over the middle support.
    EXPECT_NEAR(std::fabs(*k.pos[0].M), 0.0, 1e-6);
    EXPECT_NEAR(*k.pos[1].x, 1.875, 1e-12);
    EXPECT_NEAR(*k.pos[1].M, 27.218693768, 1e-6);
    EXPECT_NEAR(std::fabs(*k.pos[2].M), 48.388788921, 1e-6);
    EXPECT_NEAR(std::fabs(*k.pos[0].Q), 29.033273353, 1e-6);
    EXPECT_NEAR(std::fabs(*k.pos[2].Q), 48.388788921, 1e-6);

    EXPECT_NEAR(k.pos[2].sbx, 62.725887812, 1e-6);
    EXPECT_NEAR(k.pos[2].rM, 0.322573923, 1e-8);
    ASSERT_TRUE(k.pos[2].tMN);
    EXPECT_EQ(k.pos[2].tMN->name, "c1");
    EXPECT_NEAR(*k.pos[2].rMN, 0.365342237, 1e-8);
    EXPECT_NEAR(*k.pos[1].rMN, 0.224216146, 1e-8);
    ASSERT_TRUE(k.rMN);
    EXPECT_NEAR(*k.rMN, 0.365342237, 1e-8);

    // Bolts: the pinned end carries √(Q² + N²) on 2 × 1.5 × 47.12 kN; the end over the
    // support carries moment and is not checked.
    EXPECT_NEAR(k.Ra, 70.685834706, 1e-8);
    ASSERT_TRUE(k.pos[0].r_bolt);
    EXPECT_NEAR(k.pos[0].Qb, 57.818085074, 1e-6);
    EXPECT_NEAR(*k.pos[0].r_bolt, 0.408979291, 1e-7);
    EXPECT_EQ(k.pos[2].bolt_note, "端部曲げ");
    EXPECT_NEAR(k.pos[2].r_web, 0.155333681, 1e-7);
    EXPECT_NEAR(k.rQ, 0.408979291, 1e-7);

    // δ = wL⁴/(192EI) at mid-span of a span pinned at one end and held at the other.
    expect_rel(k.delta, 1.821309170, 2e-5, "delta");
    ASSERT_EQ(k.checks.size(), 4u);
    EXPECT_EQ(k.checks[3].first, "曲げ＋軸力");
    EXPECT_TRUE(k.ok);

    // The second span mirrors the first.
    const SpanCheck& k2 = res.spans[1].chk;
    EXPECT_NEAR(std::fabs(*k2.pos[0].M), 48.388788921, 1e-6);
    EXPECT_NEAR(*k2.pos[1].x, 3.125, 1e-12);
    EXPECT_NEAR(*k2.rMN, *k.rMN, 1e-9);
}

namespace {

// A weak-axis model built by hand: spans (L, w, EI) of the given beam type.
ojson axis_model(const char* beam_type, const char* cantilever, std::vector<std::array<double, 3>> spans,
                 double fixL = 0, double fixR = 0, double mL = 0, double mR = 0) {
    ojson m = beam::new_case("m");
    m["beam_type"] = beam_type;
    m["cantilever"] = cantilever;
    m["mapp_L"] = mL;
    m["mapp_R"] = mR;
    m["mapp_at_support"] = true;
    m["method"] = "精算";
    m["fix_L"] = fixL;
    m["fix_R"] = fixR;
    m["kdef"] = 1.0;
    m["do_section"] = false;
    m["cant_rot"] = true;
    m["axes"] = ojson::array();
    m["spans"] = ojson::array();
    for (const auto& [L, w, EI] : spans) {
        ojson s = beam::new_span(L, 1, 1, 1.0);
        s["self_auto"] = false;
        s["self_w"] = 0.0;
        s["EI"] = EI;
        s["loads"] = ojson::array({load("uni", {{"A", 1.0}, {"w", w}}),
                                   load("P1P2", {{"A", L / 3}, {"B", 0.0}, {"P1", 7.0}})});
        m["spans"].push_back(s);
        m["axes"].push_back("");
    }
    m["axes"].push_back("");
    return m;
}

}  // namespace

// The engine's own stiffness solve, given no weak-axis supports, agrees with the beam engine.
TEST(HandAxis, OwnSolveAgreesWithTheBeamEngine) {
    struct Case {
        const char* type;
        const char* cant;
        double fixL, fixR, mL, mR;
    };
    const std::vector<std::array<double, 3>> spans = {{1.5, 4, 900}, {4.0, 6, 1500}, {5.5, 3, 2500}, {2.0, 5, 1200}};
    const Case cases[] = {
        {"連続梁(片持梁を含む)", "なし", 0, 0, 0, 0},  {"連続梁(片持梁を含む)", "両端", 0, 0, 0, 0},
        {"連続梁(片持梁を含む)", "なし", 1, 1, 0, 0},  {"連続梁(片持梁を含む)", "左端", 1, 0, 3, 0},
        {"連続梁(片持梁を含む)", "右端", 0, 0, 2, 5}, {"単純梁", "なし", 0, 0, 0, 0},
        {"単純梁", "両端", 0, 0, 0, 0},             {"単純梁", "なし", 0, 0, 4, 6},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(std::string(cs.type) + " " + cs.cant + " " + std::to_string(cs.fixL) + std::to_string(cs.mL));
        ojson a = axis_model(cs.type, cs.cant, spans, cs.fixL, cs.fixR, cs.mL, cs.mR);
        ojson b = a;
        const std::vector<AxisSpan> own = analyze_sub(a);
        const std::vector<beam::SpanResult> eng = beam::analyze(b);
        ASSERT_EQ(own.size(), eng.size());
        for (size_t i = 0; i < own.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(own[i].ML, eng[i].ML, 1e-6);
            EXPECT_NEAR(own[i].MR, eng[i].MR, 1e-6);
            EXPECT_NEAR(own[i].QL, eng[i].QL, 1e-6);
            EXPECT_NEAR(own[i].QR, eng[i].QR, 1e-6);
            EXPECT_NEAR(own[i].delta_e, eng[i].delta_e, 1e-6 + 1e-6 * std::fabs(eng[i].delta_e));
            ASSERT_EQ(own[i].curve.size(), eng[i].curve.size());
            for (size_t k = 0; k < own[i].curve.size(); k += 60) EXPECT_NEAR(own[i].curve[k], eng[i].curve[k], 1e-6);
        }
    }
}

namespace {

// Support moments (sagging positive) and reactions of m equal sub-spans of a span L under the
// weak-axis load q(x) and a point load P at a, by the three-moment equation with the simple-beam
// moment of each sub-span integrated on a fine grid.
struct ThreeMoment {
    std::vector<double> M, R, RL0;
};
ThreeMoment three_moment_general(int m, double L, const std::function<double(double)>& q, double P, double a) {
    const double l = L / m;
    const int n = 20000;
    const double h = l / n;
    std::vector<double> RL(m), RR(m), Iat(m), Iar(m);
    for (int k = 0; k < m; ++k) {
        const double x0 = k * l;
        double tot = 0, mom = 0;  // total load and its moment about the left end
        for (int j = 0; j <= n; ++j) {
            const double t = j * h, wgt = (j == 0 || j == n) ? 1 : (j % 2 ? 4 : 2);
            tot += wgt * q(x0 + t) * h / 3;
            mom += wgt * q(x0 + t) * t * h / 3;
        }
        const bool has_p = a >= x0 && a < x0 + l;
        if (has_p) {
            tot += P;
            mom += P * (a - x0);
        }
        RR[k] = mom / l;
        RL[k] = tot - RR[k];
        // M0(t) = RL t − ∫0^t q(s)(t − s) ds − P (t − ap)⁺, by cumulative sums.
        double V = 0, Mq = 0, s1 = 0, s2 = 0;
        for (int j = 0; j <= n; ++j) {
            const double t = j * h;
            if (j > 0) {
                const double q0 = q(x0 + t - h), q1 = q(x0 + t);
                Mq += V * h + (2 * q0 + q1) / 6 * h * h;
                V += (q0 + q1) / 2 * h;
            }
            double M0 = RL[k] * t - Mq;
            if (has_p && t > a - x0) M0 -= P * (t - (a - x0));
            const double wgt = (j == 0 || j == n) ? 1 : (j % 2 ? 4 : 2);
            s1 += wgt * M0 * t * h / 3;
            s2 += wgt * M0 * (l - t) * h / 3;
        }
        Iat[k] = s1;
        Iar[k] = s2;
    }
    std::vector<std::vector<double>> K(m - 1, std::vector<double>(m - 1, 0.0));
    std::vector<double> F(m - 1);
    for (int k = 1; k < m; ++k) {
        K[k - 1][k - 1] = 4;
        if (k > 1) K[k - 1][k - 2] = 1;
        if (k < m - 1) K[k - 1][k] = 1;
        F[k - 1] = -6 / (l * l) * (Iat[k - 1] + Iar[k]);
    }
    ThreeMoment out;
    out.M = _solve(K, F);
    out.M.insert(out.M.begin(), 0.0);
    out.M.push_back(0.0);
    for (int k = 1; k < m; ++k)
        out.R.push_back(RR[k - 1] + RL[k] + (out.M[k - 1] - out.M[k]) / l + (out.M[k + 1] - out.M[k]) / l);
    out.RL0 = {RL[0] + (out.M[1] - out.M[0]) / l};
    return out;
}

}  // namespace

// A wind beam under a 45° triangular weak-axis load and a point load, with weak-axis supports
// on the span's grid (2) and off it (6): reactions against the three-moment equation.
TEST(HandAxis, WeakAxisSupportsUnderATriangularAndAPointLoad) {
    const double L = 6.0, w = 3.0, P = 4.0, a = 1.0;
    for (int n : {2, 6}) {
        SCOPED_TRACE(n);
        ojson c = new_case_multi();
        c["member"] = "耐風梁";
        ojson& s = c["spans"][0];
        s["L"] = L;
        s["size"] = "H-200x100x5.5x8";
        s["n_sup"] = n;
        s["self_auto"] = false;
        s["self_w"] = 0.0;
        ojson tri = load("tri45", {{"w", w}});
        tri["weak"] = true;
        ojson pt = load("P1P2", {{"A", a}, {"B", 0.0}, {"P1", P}});
        pt["weak"] = true;
        s["loads"] = ojson::array({tri, pt});
        std::vector<SectionProps> props = {span_props(c, 0)};
        ojson m = _rc_case(c, props, true);
        const std::vector<AxisSpan> r = analyze_axis(m);
        const ThreeMoment t = three_moment_general(
            n + 1, L, [&](double x) { return w * std::max(0.0, std::min(x, L - x)); }, P, a);
        ASSERT_EQ(r[0].sub_sup.size(), size_t(n));
        double sum = 0;
        for (int k = 0; k < n; ++k) {
            EXPECT_NEAR(r[0].sub_sup[k].second, t.R[k], 1e-6 * w * L);
            sum += r[0].sub_sup[k].second;
        }
        EXPECT_NEAR(r[0].QL, t.RL0[0], 1e-6 * w * L);
        // Equilibrium: the reactions carry w·L²/4 + P.
        EXPECT_NEAR(sum + r[0].QL + r[0].QR, w * L * L / 4 + P, 1e-6);
    }
}

// A wind beam under 強軸の最大位置で検定 has no strong-axis moment to place its in-span point:
// the point is where the combined ratio is largest, and the process text says so.
TEST_F(HandFixture, ProcessNoteOfAWindBeamNamesTheRuleUsed) {
    ojson c = new_case_multi("W1");
    c["member"] = "耐風梁";
    c["weak_comb"] = "強軸の最大位置で検定";
    ojson& s = c["spans"][0];
    s["L"] = 6.0;
    s["size"] = "H-200x100x5.5x8";
    ojson wl = load("uni", {{"A", 1.0}, {"w", 2.0}});
    wl["weak"] = true;
    s["loads"] = ojson::array({wl});
    const SteelResult res = calc_multi(c);
    const SpanCheck& k = res.spans[0].chk;
    EXPECT_NEAR(*k.pos[1].x, 3.0, 1e-12);
    const std::string want = "   スパン内の強軸・弱軸の組合せ：強軸の最大位置で検定（各位置の σbx/fb＋σby/ft が最大となる位置  x = 3.00 m、同じ位置の Mx・My を組み合わせる）";
    bool found = false;
    for (const ProcessLine& l : process_lines(c, res))
        if (l.text.find("スパン内の強軸・弱軸の組合せ") != std::string::npos) {
            EXPECT_EQ(l.text, want);
            EXPECT_EQ(l.tag, "note");
            found = true;
        }
    EXPECT_TRUE(found);

    // With a strong-axis moment the rule of the setting stands.
    s["loads"].push_back(load("uni", {{"A", 1.0}, {"w", 1.0}}));
    const SteelResult r2 = calc_multi(c);
    for (const ProcessLine& l : process_lines(c, r2)) {
        if (l.text.find("スパン内の強軸・弱軸の組合せ") != std::string::npos) {
            EXPECT_NE(l.text.find("（強軸の設計曲げの位置"), std::string::npos) << l.text;
        }
    }
}

// A wind beam of 6 m, H-200x100x5.5x8 (r 8), SS400, 2 kN/m about the weak axis plus its self
// weight, one weak-axis support at mid-span: two spans of 3 m, checked at the support moment
// wl²/8, bolts on 3wl/8, δ/Ly from the largest deflection of a half (a span pinned at one end
// and held at the other).
TEST_F(HandFixture, WindBeamWithOneWeakAxisSupport) {
    ojson c = new_case_multi("W2");
    c["member"] = "耐風梁";
    c["bolt_std"] = false;
    ojson& s = c["spans"][0];
    s["L"] = 6.0;
    s["size"] = "H-200x100x5.5x8";
    s["n_sup"] = 1;
    ojson wl = load("uni", {{"A", 1.0}, {"w", 2.0}});
    wl["weak"] = true;
    s["loads"] = ojson::array({wl});
    const SteelResult res = calc_multi(c);
    ASSERT_TRUE(res.spans[0].weak);
    const AxisSpan& rw = *res.spans[0].weak;
    ASSERT_EQ(rw.sub_sup.size(), 1u);
    EXPECT_NEAR(rw.sub_sup[0].second, 8.270078368, 1e-6);
    const SpanCheck& k = res.spans[0].chk;
    EXPECT_TRUE(k.weak);
    EXPECT_DOUBLE_EQ(k.Ly, 3.0);
    EXPECT_DOUBLE_EQ(k.lky, 3000);
    EXPECT_NEAR(k.lam, 133.979841073, 1e-6);
    EXPECT_FALSE(k.fbinfo);
    EXPECT_NEAR(*k.pos[1].x, 3.0, 1e-12);
    EXPECT_NEAR(k.pos[1].Mw, 2.481023510, 1e-6);
    EXPECT_NEAR(k.pos[1].My, 2.481023510, 1e-6);
    EXPECT_NEAR(k.pos[1].Mx, 0.0, 1e-12);
    EXPECT_NEAR(k.pos[1].sby, 92.773589514, 1e-5);
    EXPECT_NEAR(k.rM, 0.592171848, 1e-7);
    for (int q : {0, 2}) {
        EXPECT_NEAR(k.pos[q].Qw, 2.481023510, 1e-6);
        EXPECT_NEAR(k.pos[q].r_web, 0.0, 1e-12);
        ASSERT_TRUE(k.pos[q].r_bolt);
        EXPECT_NEAR(*k.pos[q].r_bolt, 0.026324477, 1e-8);
    }
    // The curvature is integrated over the whole 6 m on 720 intervals and set to zero at both
    // ends only, which leaves about 5e-5 of the closed form.
    expect_rel(k.dy, 3.529566738, 1e-4, "dy");
    expect_rel(k.dL, 0.001176522246, 1e-4, "dL");
    EXPECT_TRUE(k.ok);
}
