#include "tools/beam/beam_analysis.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/input_error.h"

using namespace torvi;
using namespace torvi::beam;

namespace {

const char* const EXACT = "精算（収束計算）";

ojson uniform(double q) { return ojson{{"shape", "uni"}, {"prm", {{"A", 1.0}, {"w", q}}}, {"both", false}}; }

// A weightless beam of the given spans, each under a uniform load q (kN/m).
ojson make_beam(std::vector<double> lengths, double q, const char* method = "固定モーメント法") {
    ojson c = new_case();
    c["method"] = method;
    c["spans"] = ojson::array();
    c["axes"] = ojson::array();
    for (double L : lengths) {
        ojson s = new_span(L);
        s["self_auto"] = false;
        if (q != 0) s["loads"] = ojson::array({uniform(q)});
        c["spans"].push_back(s);
    }
    return c;
}

double ei_default() { return 2.1e4 * 550.0 * 900.0 * 900.0 * 900.0 / 12.0 * 1e-9; }

std::string error_of(ojson c) {
    try {
        analyze(c);
    } catch (const InputError& e) {
        return e.what();
    }
    return "";
}

}  // namespace

TEST(Analysis, OneSpanPinnedAndFixedBothMethods) {
    const double q = 10, L = 7.2;
    for (const char* m : {"固定モーメント法", EXACT}) {
        ojson c = make_beam({L}, q, m);
        auto r = analyze(c);
        ASSERT_EQ(r.size(), 1u);
        EXPECT_NEAR(r[0].ML, 0.0, 1e-9) << m;
        EXPECT_NEAR(r[0].MR, 0.0, 1e-9) << m;
        EXPECT_NEAR(*r[0].Mc, q * L * L / 8, 1e-9) << m;
        EXPECT_NEAR(r[0].QL, q * L / 2, 1e-9);
        EXPECT_NEAR(r[0].QR, q * L / 2, 1e-9);
        c["fix_L"] = 1.0;
        c["fix_R"] = 1.0;
        r = analyze(c);
        EXPECT_NEAR(r[0].ML, q * L * L / 12, 1e-9) << m;
        EXPECT_NEAR(r[0].MR, q * L * L / 12, 1e-9) << m;
        EXPECT_NEAR(r[0].ML, *r[0].CL, 1e-12);
        EXPECT_NEAR(*r[0].Mc, q * L * L / 24, 1e-9) << m;
    }
}

TEST(Analysis, PartialFixity) {
    ojson c = make_beam({7.2}, 10);
    c["fix_L"] = 0.5;
    c["fix_R"] = 0.5;
    auto r = analyze(c);
    EXPECT_NEAR(r[0].ML, 0.28125 * *r[0].CL, 1e-9);
    EXPECT_NEAR(r[0].MR, 0.28125 * *r[0].CR, 1e-9);

    // The repeated distribution releases the unbalance of a partly fixed end towards a pin.
    c["method"] = EXACT;
    std::vector<SpanLoad> sl{SpanLoad(c, 0)};
    int cycles = 0;
    auto m = moment_distribution(c, sl, true, &cycles);
    EXPECT_LT(std::fabs(m[0].first), 1e-8);
    EXPECT_LT(cycles, 500);
    EXPECT_GT(cycles, 3);
    // With CL = 1 the largest distributed moment 0.5·0.75^(k−1) falls below 1e-9 in cycle 71.
    ojson unit = make_beam({6}, 1.0 / 3, EXACT);
    unit["fix_L"] = 0.5;
    unit["fix_R"] = 0.5;
    std::vector<SpanLoad> one{SpanLoad(unit, 0)};
    ASSERT_NEAR(one[0].cmq().CL, 1.0, 1e-12);
    moment_distribution(unit, one, true, &cycles);
    EXPECT_EQ(cycles, 71);

    // Fixity 0.99: each cycle keeps 0.995 of the unbalance; after 500 cycles 0.995^500 remains.
    c["fix_L"] = 0.99;
    c["fix_R"] = 0.99;
    m = moment_distribution(c, sl, true, &cycles);
    EXPECT_EQ(cycles, 500);
    EXPECT_NEAR(m[0].first / sl[0].cmq().CL, std::pow(0.995, 500), 1e-3);  // about 0.081
}

TEST(Analysis, TwoSpansPinnedEnds) {
    // Three-moment equation: M·2(L1 + L2) = q(L1³ + L2³)/4 gives 3.5 for 6 m and 4 m under q = 1.
    for (const char* m : {"固定モーメント法", EXACT}) {
        ojson c = make_beam({6, 4}, 1, m);
        auto r = analyze(c);
        EXPECT_NEAR(r[0].MR, 3.5, 1e-6) << m;
        EXPECT_NEAR(r[1].ML, 3.5, 1e-6) << m;
        EXPECT_NEAR(r[0].ML, 0.0, 1e-9);
        EXPECT_NEAR(r[1].MR, 0.0, 1e-9);
        // Reactions carry the load: span 1 left = 3 − 3.5/6.
        EXPECT_NEAR(r[0].QL, 3 - 3.5 / 6, 1e-6);
        EXPECT_NEAR(r[0].QR + r[1].QL, 3 + 3.5 / 6 + 2 + 3.5 / 4, 1e-6);
        ojson eq = make_beam({6, 6}, 2, m);
        r = analyze(eq);
        EXPECT_NEAR(r[0].MR, 2 * 36 / 8.0, 1e-9) << m;
    }
}

TEST(Analysis, ThreeEqualSpansConvergeToTheClosedForm) {
    // Three equal spans under q: the inner support moments are qL²/10.
    ojson c = make_beam({5, 5, 5}, 4, EXACT);
    auto r = analyze(c);
    EXPECT_NEAR(r[0].MR, 4 * 25 / 10.0, 1e-8);
    EXPECT_NEAR(r[2].ML, 4 * 25 / 10.0, 1e-8);
    // The fixed-moment method stops after three distributions: close, not converged.
    c["method"] = "固定モーメント法";
    r = analyze(c);
    EXPECT_NEAR(r[0].MR, 10.0, 0.3);
    EXPECT_NE(r[0].MR, 10.0);
}

TEST(Analysis, AppliedEndMoment) {
    ojson c = make_beam({7.2}, 0);
    c["mapp_L"] = 10.0;
    auto r = analyze(c);
    EXPECT_NEAR(r[0].ML, 10.0, 1e-12);
    EXPECT_NEAR(r[0].MR, 0.0, 1e-12);
    EXPECT_NEAR(r[0].QL, 10.0 / 7.2, 1e-12);
    EXPECT_NEAR(r[0].curve[0], -10.0, 1e-12);
    // A fixed end never distributes, so the applied moment there has no effect.
    c["fix_L"] = 1.0;
    r = analyze(c);
    EXPECT_NEAR(r[0].ML, 0.0, 1e-12);
    // Two spans with mapp_R on the right end: the far pinned end stays 0, the moment returns.
    ojson two = make_beam({6, 6}, 0, EXACT);
    two["mapp_R"] = 8.0;
    r = analyze(two);
    EXPECT_NEAR(r[1].MR, 8.0, 1e-9);
    EXPECT_NEAR(r[0].ML, 0.0, 1e-9);
    EXPECT_NEAR(r[1].ML, -2.0, 1e-9);  // carry-over of the propped span: −M/4 at the inner joint
}

TEST(Analysis, SimpleBeamsIgnoreFixity) {
    ojson c = make_beam({5, 6, 7}, 3);
    c["beam_type"] = "単純梁";
    c["fix_L"] = 1.0;
    c["fix_R"] = 1.0;
    c["mapp_L"] = 50.0;
    for (const auto& r : analyze(c)) {
        EXPECT_EQ(r.ML, 0.0);
        EXPECT_EQ(r.MR, 0.0);
        EXPECT_NEAR(*r.Mc, 3 * r.L * r.L / 8, 1e-9);
    }
    // The steel engine's applied moments act at the supports in every beam type.
    c["mapp_at_support"] = true;
    c["mapp_R"] = 20.0;
    auto r = analyze(c);
    EXPECT_EQ(r[0].ML, 50.0);
    EXPECT_EQ(r[2].MR, 20.0);
    EXPECT_EQ(r[1].ML, 0.0);
}

TEST(Analysis, SimpleSpanDeflection) {
    const double q = 10, L = 7.2;
    ojson c = make_beam({L}, q);
    auto r = analyze(c);
    const double EI = ei_default();
    EXPECT_NEAR(r[0].EI, EI, 1e-6);
    const double exact = 5 * q * std::pow(L, 4) / (384 * EI) * 1000;
    EXPECT_NEAR(r[0].delta_e, exact, exact * 1e-5);
    EXPECT_NEAR(r[0].delta, 8.0 * r[0].delta_e, 1e-12);
    EXPECT_NEAR(r[0].dL, r[0].delta / 7200, 1e-15);
    EXPECT_NEAR(r[0].DL, 900.0 / 7200, 1e-15);
    EXPECT_EQ(r[0].y.front(), 0.0);
    EXPECT_NEAR(r[0].y.back(), 0.0, 1e-15);
    // Fixed ends: qL⁴/(384EI).
    c["fix_L"] = 1.0;
    c["fix_R"] = 1.0;
    r = analyze(c);
    EXPECT_NEAR(r[0].delta_e, exact / 5, exact * 1e-5);
}

TEST(Analysis, StiffnessFromEI) {
    ojson c = make_beam({6, 6}, 1, EXACT);
    c["spans"][0]["EI"] = 1000.0;
    c["spans"][1]["EI"] = 3000.0;
    EXPECT_EQ(_stiffness(beam_input(c).spans[0]), 1000.0 / 6);
    EXPECT_EQ(_stiffness(c["spans"][1]), 3000.0 / 6);
    EXPECT_EQ(_stiffness(new_span(5.0, 300, 600, 2.0)), 2.0 * 300 * 600.0 * 600 * 600 / 5);
    auto r = analyze(c);
    EXPECT_EQ(r[0].EI, 1000.0);
    // With the far ends pinned the joint moment does not depend on the stiffness ratio for equal spans.
    EXPECT_NEAR(r[0].MR, 36 / 8.0, 1e-8);
}

TEST(Analysis, CantileverBeamType) {
    const double q = 6, L = 2.5;
    ojson c = make_beam({L, 4.0}, q);
    c["beam_type"] = "片持梁";
    c["cant_rot"] = false;
    c["axes"] = ojson::array({"A", "B", "C"});
    auto r = analyze(c);
    ASSERT_EQ(r.size(), 1u);  // analysed as its first span alone, and normalised in place
    EXPECT_EQ(c["spans"].size(), 1u);
    EXPECT_EQ(c["cantilever"], "右端");
    EXPECT_EQ(c["axes"], ojson::array({"A", "B"}));
    EXPECT_EQ(r[0].cant, FixedSide('L'));
    EXPECT_NEAR(r[0].ML, q * L * L / 2, 1e-9);
    EXPECT_EQ(r[0].MR, 0.0);
    EXPECT_NEAR(r[0].QL, q * L, 1e-9);
    EXPECT_EQ(r[0].QR, 0.0);
    EXPECT_NEAR(r[0].curve.front(), -q * L * L / 2, 1e-9);
    EXPECT_NEAR(r[0].curve.back(), 0.0, 1e-12);
    EXPECT_FALSE(r[0].Mc);
    EXPECT_FALSE(r[0].CL);
    EXPECT_FALSE(r[0].M0);
    EXPECT_TRUE(r[0].y.empty());
    const double exact = q * std::pow(L, 4) / (8 * ei_default()) * 1000;
    EXPECT_NEAR(r[0].delta_e, exact, exact * 1e-5);
    const ojson j = to_json(r[0]);
    EXPECT_FALSE(j.contains("M0max"));
    EXPECT_TRUE(j["Mc"].is_null());
    EXPECT_EQ(j["cant"], "L");
}

TEST(Analysis, LeftCantileverOnAContinuousBeam) {
    // An unloaded cantilever held at the left end of a pinned span under q: the support moment
    // is 0, the span's end slope is −qL³/(24EI), and the straight cantilever lifts its tip by
    // that slope times its length.
    const double q = 5, L = 6, Lc = 2;
    ojson c = make_beam({Lc, L}, 0, EXACT);
    c["cantilever"] = "左端";
    c["cant_rot"] = true;
    c["spans"][1]["loads"] = ojson::array({uniform(q)});
    auto r = analyze(c);
    EXPECT_EQ(r[0].cant, FixedSide('R'));
    EXPECT_NEAR(r[1].ML, 0.0, 1e-12);
    const double EI = ei_default();
    const double lift = q * L * L * L / (24 * EI) * Lc * 1000;
    EXPECT_NEAR(r[0].delta_e, -lift, lift * 1e-4);
    // Loaded cantilever with a rotating support: own bending plus the rotation of the span's end.
    c["spans"][0]["loads"] = ojson::array({{{"shape", "C_uni"}, {"prm", {{"A", 1.0}, {"w", 3.0}}}}});
    r = analyze(c);
    const double Mc = 3.0 * Lc * Lc / 2;
    EXPECT_NEAR(r[0].MR, Mc, 1e-9);
    EXPECT_NEAR(r[1].ML, Mc, 1e-8);
    EXPECT_NEAR(r[0].QR, 3.0 * Lc, 1e-12);
    // Slope at the span's left end under q and the end moment Mc: −qL³/24EI + Mc·L/3EI.
    const double theta = -q * L * L * L / (24 * EI) + Mc * L / (3 * EI);
    const double own = 3.0 * std::pow(Lc, 4) / (8 * EI);
    EXPECT_NEAR(r[0].delta_e, (own + theta * Lc) * 1000, std::fabs(own * 1000) * 1e-4);
    c["cant_rot"] = false;
    r = analyze(c);
    EXPECT_NEAR(r[0].delta_e, own * 1000, own * 1000 * 1e-4);
}

TEST(Analysis, CantileverFixityActsBehindIt) {
    // The left end fixity acts at the first real support behind a left cantilever.
    // The support behind the cantilever then holds its own moment: the span stays a propped
    // cantilever with qL²/8 at the fixed end, whatever the cantilever carries.
    ojson c = make_beam({2, 6}, 1, EXACT);
    c["cantilever"] = "左端";
    c["fix_L"] = 1.0;
    auto r = analyze(c);
    EXPECT_NEAR(r[1].ML, 36 / 8.0, 1e-8);
    EXPECT_NEAR(r[0].MR, 2.0, 1e-12);
    // Pinned there, the joint balances: the span's end moment equals the cantilever's.
    c["fix_L"] = 0.0;
    r = analyze(c);
    EXPECT_NEAR(r[1].ML, 2.0, 1e-8);
}

TEST(Analysis, HoggingSpanMoment) {
    // A short unloaded span beside a loaded one hogs everywhere: analyze reports the largest
    // curve value (0 at its pinned end), rc_analyze the mid-span value.
    ojson c = make_beam({8, 3}, 0, EXACT);
    c["spans"][0]["loads"] = ojson::array({uniform(10)});
    auto a = analyze(c);
    EXPECT_LE(*a[1].Mc, 1e-9);
    auto r = rc_analyze(c);
    EXPECT_NEAR(*r[1].Mc, -r[1].ML / 2, 1e-9);
    EXPECT_LT(*r[1].Mc, 0.0);
    EXPECT_EQ(*r[0].Mc, *a[0].Mc);
    c["m0_mode"] = "中央モーメント";
    r = rc_analyze(c);
    EXPECT_NEAR(*r[0].Mc, *r[0].M0 - (r[0].ML + r[0].MR) / 2, 1e-12);
}

TEST(Analysis, SampleCaseBalancesLoadsAndJoints) {
    ojson c = sample_case();
    c["method"] = EXACT;
    auto r = analyze(c);
    ASSERT_EQ(r.size(), 5u);
    EXPECT_EQ(r[1].src, 0);
    EXPECT_EQ(r[4].src, 2);
    double reactions = 0, loads = 0;
    for (size_t i = 0; i < r.size(); ++i) {
        reactions += r[i].QL + r[i].QR;
        loads += SpanLoad(c, static_cast<int>(i)).total();
        if (i + 1 < r.size()) {
            EXPECT_NEAR(r[i].MR, r[i + 1].ML, 1e-8) << i;
        }
        EXPECT_GT(r[i].delta_e, 0.0);
    }
    EXPECT_NEAR(reactions, loads, 1e-8);
    // trap45 A 1.8, w 20.5 both sides plus uni 5.3 and the self weight 24 × 0.55 × 0.9.
    EXPECT_NEAR(r[0].wself, 11.88, 1e-12);
    // The fixed-moment method lands near the converged moments.
    c["method"] = "固定モーメント法";
    auto f = analyze(c);
    for (size_t i = 0; i + 1 < r.size(); ++i) EXPECT_NEAR(f[i].MR, r[i].MR, 0.05 * r[i].MR) << i;
}

struct ErrorCase {
    const char* name;
    void (*edit)(ojson&);
    const char* message;  // the whole message, or a part of it when `part` is set
    bool part;
};

class AnalysisErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(AnalysisErrors, Messages) {
    const auto& p = GetParam();
    ojson c = make_beam({6, 5, 4}, 2, EXACT);
    p.edit(c);
    const std::string e = error_of(c);
    if (p.part) {
        EXPECT_NE(e.find(p.message), std::string::npos) << p.name << ": " << e;
    } else {
        EXPECT_EQ(e, p.message) << p.name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, AnalysisErrors,
    ::testing::Values(
        ErrorCase{"no_spans", [](ojson& c) { c["spans"] = ojson::array(); }, "スパンがありません", false},
        ErrorCase{"zero_L", [](ojson& c) { c["spans"][1]["L"] = 0.0; }, "2番目の梁の L・B・D を確認してください", false},
        ErrorCase{"negative_B", [](ojson& c) { c["spans"][2]["B"] = -1; }, "3番目の梁の L・B・D を確認してください", false},
        ErrorCase{"text_D", [](ojson& c) { c["spans"][0]["D"] = "abc"; }, "1番目の梁の L・B・D を確認してください", false},
        ErrorCase{"zero_E", [](ojson& c) { c["E"] = 0.0; }, "ヤング係数を入力してください", false},
        ErrorCase{"missing_E", [](ojson& c) { c.erase("E"); }, "ヤング係数を入力してください", false},
        // Faults: these made a zero denominator (inf or NaN results) or a diverging distribution.
        ErrorCase{"zero_phi", [](ojson& c) { c["spans"][1]["phi"] = 0.0; }, "2番目の梁の剛性倍率 φ", true},
        ErrorCase{"negative_phi", [](ojson& c) { c["spans"][0]["phi"] = -1.0; }, "1番目の梁の剛性倍率 φ", true},
        ErrorCase{"zero_EI", [](ojson& c) { c["spans"][2]["EI"] = 0.0; }, "3番目の梁の曲げ剛性 EI", true},
        ErrorCase{"fixity_above_one", [](ojson& c) { c["fix_L"] = 1.5; }, "固定度は 0～1", true},
        ErrorCase{"fixity_below_zero", [](ojson& c) { c["fix_R"] = -0.1; }, "固定度は 0～1", true},
        ErrorCase{"unknown_shape", [](ojson& c) { c["spans"][1]["loads"][0]["shape"] = "wave"; }, "「wave」", true},
        ErrorCase{"point_count", [](ojson& c) {
                      c["spans"][0]["loads"].push_back({{"shape", "P_n"}, {"prm", {{"P", 1.0}, {"n", 1000}}}});
                  }, "個数 n", true},
        ErrorCase{"depth_beyond_any_beam", [](ojson& c) { c["spans"][0]["D"] = 1e120; }, "1番目の梁の L・B・D を確認してください", true},
        ErrorCase{"span_a_flag", [](ojson& c) { c["spans"][0]["L"] = true; }, "1番目の梁の L・B・D を確認してください", true},
        ErrorCase{"overflow", [](ojson& c) {
                      c["spans"][0]["loads"] = ojson::array({{{"shape", "uni"}, {"prm", {{"A", 1.0}, {"w", 1e306}}}}});
                  }, "計算できませんでした（1番目の梁 の数値が", true},
        ErrorCase{"missing_cantilever", [](ojson& c) { c.erase("cantilever"); }, "片持梁の位置", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Analysis, FixityOutsideRangeIgnoredWhereItHasNoEffect) {
    ojson c = make_beam({6}, 1);
    c["beam_type"] = "単純梁";
    c["fix_L"] = 3.0;
    EXPECT_NO_THROW(analyze(c));
}

TEST(Analysis, BlankCaseStopsAtTheSpanSize) {
    ojson c = blank_case();
    EXPECT_EQ(error_of(c), "1番目の梁の L・B・D を確認してください");
}

TEST(Analysis, IntegrateCurve) {
    // Constant curvature 2 from slope 1: θ = 1 + 2x, y = x + x², exact for the trapezoid rule on θ.
    std::vector<double> x{0, 0.5, 1.0, 2.0}, k(4, 2.0);
    auto [th, y] = _integrate_curve(x, k, 0.0, 1.0);
    EXPECT_DOUBLE_EQ(th[3], 5.0);
    EXPECT_DOUBLE_EQ(y[3], 6.0);
}

// Several faults at once: the first in the order the case is read is the one reported.
TEST(Analysis, TheFirstFaultInReadingOrderIsReported) {
    struct Two {
        void (*edit)(ojson&);
        const char* message;
    };
    const Two cases[] = {
        {[](ojson& c) { c["fix_L"] = "x"; c["spans"][1]["L"] = 0.0; }, "左端の固定度 を確認してください"},
        {[](ojson& c) { c["spans"][2]["B"] = -1; c["E"] = 0.0; }, "3番目の梁の L・B・D を確認してください"},
        {[](ojson& c) { c["E"] = 0.0; c["spans"][0]["phi"] = 0.0; }, "ヤング係数を入力してください"},
        {[](ojson& c) {
             c["spans"][0]["self_auto"] = false;
             c["spans"][0]["self_w"] = "x";
             c["spans"][1]["loads"][0]["shape"] = "wave";
         }, "自重 を確認してください"},
        {[](ojson& c) {
             c["spans"][0]["loads"][0]["prm"]["w"] = "y";
             c["spans"][0]["loads"][0]["prm"]["A"] = "x";
         }, "荷重の値 A を確認してください"},
    };
    for (const Two& t : cases) {
        ojson c = make_beam({6, 5, 4}, 2, EXACT);
        t.edit(c);
        EXPECT_EQ(error_of(c), t.message);
    }
}

// The curves analyze makes two spans at a time are those of deflection_curve, bit for bit, for
// odd and even counts of ordinary spans and beside cantilevers.
TEST(Analysis, DeflectionCurvesAreTheOnesOfEachSpan) {
    for (int n = 1; n <= 5; ++n)
        for (const char* cl : {"なし", "両端"}) {
            std::vector<double> lengths;
            for (int i = 0; i < n; ++i) lengths.push_back(4.0 + 0.7 * i);
            ojson c = make_beam(lengths, 3.0);
            c["cantilever"] = cl;
            c["spans"][0]["loads"].push_back({{"shape", "P_half"}, {"prm", {{"P", 7.0}}}});
            const auto r = analyze(c);
            for (const SpanResult& s : r) {
                SCOPED_TRACE(std::to_string(n) + " spans, " + cl);
                EXPECT_EQ(s.y, deflection_curve(s));
                EXPECT_EQ(s.y.empty(), s.cant.has_value());
            }
        }
}
