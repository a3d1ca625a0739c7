/*
 * Tests check_span, which turns one span's analysis result into stresses, ratios and pass or fail
 * verdicts. Most tests build the analysis result by hand from closed formulas, so expected
 * moments, shears and deflections are known without running the beam solver. Position 0 is the
 * left end, 1 the governing point inside the span and 2 the right end. Moments are in kN·m, forces
 * in kN, spans in m and deflections in mm, which explains the powers of ten in the expected
 * values. The bolt table, judgement limit and correction mode are shared, so the fixture resets
 * them around each test.
 */
#include "tools/sbeam/steel_check.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "common/conditions/fb_c.h"
#include "common/conditions/judge.h"
#include "core/input_error.h"
#include "tests/support/test_core.h"
#include "tools/sbeam/bolts.h"
#include "tools/sbeam/sbeam_case.h"

using namespace torvi;
using namespace torvi::sbeam;

namespace {

// Curves hold NDIV + 1 = 721 values, so index 360 is mid-span. This must match the grid check_span
// reports its governing index on.
constexpr int NDIV = 720;

// A simply supported span under a uniform load w (kN/m) with stiffness EI (kN·m2).
AxisSpan simple_span(double L, double w, double EI) {
    AxisSpan r;
    r.L = L;
    r.QL = r.QR = w * L / 2;
    for (int k = 0; k <= NDIV; ++k) {
        const double x = L * k / NDIV;
        // Sagging is positive. With w = 10 and L = 6 the value at x = 3 is 10 × 3 × 3 / 2 = 45
        // kN·m.
        r.curve.push_back(w * x * (L - x) / 2);
    }
    r.EI = EI;
    // The factor 1000 turns metres into millimetres.
    r.delta_e = 5 * w * std::pow(L, 4) / (384 * EI) * 1000;
    return r;
}

// A cantilever held at x = 0 (fixed side 'L') under a uniform load.
AxisSpan cantilever_L(double L, double w, double EI) {
    AxisSpan r;
    r.L = L;
    r.cant = 'L';
    // The end moment is stored as a positive magnitude, while the same hogging moment is negative
    // in the curve. For w = 10 and L = 2 these are 20 and -20.
    r.ML = w * L * L / 2;
    r.QL = w * L;
    for (int k = 0; k <= NDIV; ++k) {
        const double x = L * k / NDIV;
        r.curve.push_back(-w * (L - x) * (L - x) / 2);
    }
    r.EI = EI;
    r.delta_e = w * std::pow(L, 4) / (8 * EI) * 1000;
    return r;
}

ojson one_span(const char* size = "H-300x150x6.5x9", double L = 6.0) {
    ojson c = new_case_multi();
    // Standard joints are off so that the span's own bolt data are used.
    c["bolt_std"] = false;
    c["spans"][0]["L"] = L;
    c["spans"][0]["size"] = size;
    return c;
}

struct CheckFixture : ::testing::Test {
    test::TempSettings settings;
    void SetUp() override {
        forget_std_table();
        judge::reset();
        fb_c::reset();
    }
    // One test changes the judgement limit, so the shared state is cleared afterwards too and
    // cannot leak into tests outside this fixture.
    void TearDown() override {
        forget_std_table();
        judge::reset();
        fb_c::reset();
    }
};

// N/mm² times mm⁴ gives N·mm², and 1e-9 converts that to kN·m².
const double EI300 = 205000 * 7.21e7 * 1e-9;  // about the Ix of H-300x150x6.5x9

}  // namespace

TEST_F(CheckFixture, BendingShearBoltsAndDeflectionOfASimpleSpan) {
    ojson c = one_span();
    const SectionProps p = span_props(c, 0);
    const AxisSpan r = simple_span(6.0, 10.0, 205000 * p.Ix * 1e-9);
    const SpanCheck k = check_span(c, 0, p, r);
    EXPECT_DOUBLE_EQ(k.F, 235);
    EXPECT_DOUBLE_EQ(k.ft, 235 / 1.5);
    EXPECT_DOUBLE_EQ(k.fb, 235 / 1.5);  // lb 0: no lateral buckling
    EXPECT_FALSE(k.fbinfo);
    EXPECT_NEAR(k.fs, 235 / (1.5 * std::sqrt(3.0)), 1e-12);
    EXPECT_FALSE(k.fc);
    EXPECT_FALSE(k.rMN);
    EXPECT_EQ(k.kx, 360);
    EXPECT_DOUBLE_EQ(*k.pos[1].x, 3.0);
    EXPECT_NEAR(*k.pos[1].M, 45.0, 1e-12);
    EXPECT_NEAR(k.pos[1].sbx, 45e6 / p.Zx, 1e-9);
    EXPECT_NEAR(k.rM, 45e6 / p.Zx / (235 / 1.5), 1e-12);
    // The point inside the span is checked for bending only and carries no shear value.
    EXPECT_FALSE(k.pos[1].Q);
    // Pinned ends: web and bolts at both ends.
    for (int q : {0, 2}) {
        const CheckPos& ps = k.pos[q];
        EXPECT_NEAR(ps.tau, 30e3 / p.Aw, 1e-9);
        ASSERT_TRUE(ps.r_bolt);
        // The end shear is 10 × 6 / 2 = 30 kN. The denominator is 2 × 47.12 = 94.25 kN, so the
        // ratio is about 0.318.
        EXPECT_NEAR(*ps.r_bolt, 30 / (2 * 150 * std::numbers::pi * 100 / 1000), 1e-12);
        EXPECT_EQ(ps.bolt_note, "");
        // The shear ratio of an end is the worse of web and bolts.
        EXPECT_DOUBLE_EQ(ps.rQ, std::max(ps.r_web, *ps.r_bolt));
    }
    EXPECT_NEAR(k.dL, r.delta_e / 6000, 1e-15);
    ASSERT_EQ(k.checks.size(), 3u);
    EXPECT_EQ(k.checks[0].first, "曲げ");
    EXPECT_EQ(k.checks[1].first, "せん断");
    EXPECT_EQ(k.checks[2].first, "たわみ δ/L≦1/300");
    EXPECT_EQ(k.ok, k.rM <= 1 && k.rQ <= 1 && k.dL <= 1.0 / 300);
    EXPECT_DOUBLE_EQ(k.rlim, 1.0);

    // Lateral buckling over lb = 3 m with the correction factor of the mode (simple: 1.0, 0.3).
    c["spans"][0]["lb"] = 3.0;
    const SpanCheck b = check_span(c, 0, p, r);
    ASSERT_TRUE(b.fbinfo);
    EXPECT_DOUBLE_EQ(b.lb, 3000);
    // The case gives lb in metres and the check works in millimetres. C and pλb must be passed
    // explicitly here, since the correction mode supplies them.
    EXPECT_DOUBLE_EQ(b.fb, fb_new(p, 235, 3000, false, 1.0, 0.3).fb);
    EXPECT_EQ(b.fbinfo->how, "単純梁 C＝1.00");
    c["old_rule"] = true;
    EXPECT_DOUBLE_EQ(check_span(c, 0, p, r).fb, fb_old(p, 235, 3000, false, 1.0).fb);
    c["old_rule"] = false;
    c["ltb"] = false;
    // With lateral buckling switched off, the entered lb no longer matters.
    EXPECT_DOUBLE_EQ(check_span(c, 0, p, r).fb, 235 / 1.5);
    c["ltb"] = true;

    // Short term: every allowable and Ra × 1.5.
    c["load_type"] = "短期";
    const SpanCheck s = check_span(c, 0, p, r);
    // 235 / 1.5 × 1.5 gives back the full 235.
    EXPECT_DOUBLE_EQ(s.ft, 235);
    EXPECT_NEAR(s.fb, b.fb * 1.5, 1e-12);
    EXPECT_NEAR(s.Ra, b.Ra * 1.5, 1e-12);
}

TEST_F(CheckFixture, InclinationActsThroughMagnitudes) {
    ojson c = one_span();
    const SectionProps p = span_props(c, 0);
    const AxisSpan r = simple_span(6.0, 10.0, 205000 * p.Ix * 1e-9);
    // Both signs of the angle must give the same result; a signed sine would let the two bending
    // terms cancel.
    for (double theta : {30.0, -30.0}) {
        c["theta"] = theta;
        const SpanCheck k = check_span(c, 0, p, r);
        EXPECT_NEAR(k.pos[1].Mx, 45 * std::cos(M_PI / 6), 1e-9);
        EXPECT_NEAR(k.pos[1].My, 45 * 0.5, 1e-9);
        // Strong-axis stress is compared with the buckling-reduced value and weak-axis stress with
        // the plain one.
        EXPECT_NEAR(k.rM, k.pos[1].Mx * 1e6 / p.Zx / k.fb + k.pos[1].My * 1e6 / p.Zy / k.ft, 1e-12);
        // The given deflection was calculated with Ix, so its weak-axis part, half of it at 30°,
        // is rescaled by Ix / Iy.
        EXPECT_NEAR(k.dy, r.delta_e * 0.5 * p.Ix / p.Iy, 1e-9);
        EXPECT_NEAR(k.dL, std::hypot(k.dx, k.dy) / 6000, 1e-12);
    }
}

TEST_F(CheckFixture, AxialCompressionAndTension) {
    ojson c = one_span();
    const SectionProps p = span_props(c, 0);
    const AxisSpan r = simple_span(6.0, 10.0, 205000 * p.Ix * 1e-9);
    c["spans"][0]["N"] = 50;
    const SpanCheck k = check_span(c, 0, p, r);
    // Without braces both axes buckle over the full 6 m, so the smaller radius of gyration
    // governs.
    const double lam = std::max(6000 / p.ix, 6000 / p.iy);
    EXPECT_NEAR(k.lam, lam, 1e-9);
    ASSERT_TRUE(k.fc);
    EXPECT_NEAR(*k.fc, fc_allow(235, lam), 1e-12);
    const double sc = 50e3 / p.A;
    const CheckPos& m = k.pos[1];
    // c1 adds compression and bending on the compressed edge; c2 is the opposite edge, where the
    // axial stress relieves the bending tension.
    const double c1 = sc / *k.fc + m.sbx / k.fb + m.sby / k.ft, c2 = (m.sbx + m.sby - sc) / k.ft;
    ASSERT_TRUE(m.tMN);
    // A tie goes to the first formula.
    EXPECT_EQ(m.tMN->name, c1 >= c2 ? "c1" : "c2");
    EXPECT_NEAR(*m.rMN, std::max(c1, c2), 1e-12);
    EXPECT_NEAR(*k.rMN, *m.rMN, 1e-12);  // the in-span point governs
    EXPECT_EQ(k.checks.back().first, "曲げ＋軸力");
    // The end joint carries shear and axial force together: √(30² + 50²) is about 58.3 kN.
    EXPECT_NEAR(k.pos[0].Qb, std::hypot(30.0, 50.0), 1e-12);
    // At the pinned end (M = 0) the compression alone: c1 = σc/fc.
    EXPECT_EQ(k.pos[0].tMN->name, "c1");

    c["spans"][0]["N"] = -50;
    const SpanCheck t = check_span(c, 0, p, r);
    EXPECT_FALSE(t.fc);
    const CheckPos& n = t.pos[1];
    // For tension, t1 adds the axial stress to the bending tension and t2 subtracts it on the
    // compressed edge. With lb = 0 both limits are equal, so t1 is the larger.
    const double t1 = sc / t.ft + (n.sbx + n.sby) / t.ft, t2 = (n.sbx - sc) / t.fb + n.sby / t.ft;
    EXPECT_EQ(n.tMN->name, t1 >= t2 ? "t1" : "t2");
    EXPECT_NEAR(*n.rMN, std::max(t1, t2), 1e-12);
    c["spans"][0]["N"] = "abc";
    EXPECT_THROW(check_span(c, 0, p, r), InputError);
}

TEST_F(CheckFixture, EndBoltsRules) {
    ojson c = one_span();
    const SectionProps p = span_props(c, 0);
    AxisSpan r = simple_span(6.0, 10.0, 205000 * p.Ix * 1e-9);
    r.ML = 20;  // a hogging end moment at the continuous end
    const SpanCheck k = check_span(c, 0, p, r);
    EXPECT_EQ(k.pos[0].bolt_note, "端部曲げ");
    EXPECT_FALSE(k.pos[0].r_bolt);
    // An end that carries a moment gets a note instead of a bolt ratio, and its shear ratio falls
    // back to the web alone. The right end has no moment and keeps its bolt check.
    EXPECT_DOUBLE_EQ(k.pos[0].rQ, k.pos[0].r_web);
    EXPECT_TRUE(k.pos[2].r_bolt);
    c["bolt_skip"] = true;
    EXPECT_EQ(check_span(c, 0, p, r).pos[2].bolt_note, "省略");
    c["bolt_skip"] = false;
    // No bolts, or a negative count, where the joint is checked is refused rather than skipped.
    for (const int n : {0, -2}) {
        c["spans"][0]["bolt_n"] = n;
        try {
            check_span(c, 0, p, r);
            ADD_FAILURE() << "bolt_n " << n << " was accepted";
        } catch (const InputError& e) {
            EXPECT_STREQ(e.what(), "1番目の梁：ボルト本数は1本以上としてください");
        }
    }
    c["spans"][0]["bolt_n"] = 2;
    // Standard joints replace the span's own count.
    c["bolt_std"] = true;
    const SpanCheck s = check_span(c, 0, p, r);
    EXPECT_TRUE(s.bstd);
    // The count comes from the standard table for this label, not from the 2 entered above.
    EXPECT_EQ(s.nb, std_table().at("H-300x150x6.5x9").n);
    EXPECT_TRUE(s.pos[2].r_bolt);
    c["bolt"] = "F8T";
    c["bolt_double"] = true;
    // The expected value works out at about 67.0 kN.
    EXPECT_NEAR(check_span(c, 0, p, r).Ra, 120 * M_PI * 100 / 1000 * 2 * 0.4 / 0.45, 1e-9);
}

TEST_F(CheckFixture, CantileverSpan) {
    ojson c = one_span("H-300x150x6.5x9", 2.0);
    c["cantilever"] = "右端";
    c["spans"][0]["lb"] = 1.0;  // not used for a cantilever
    c["spans"][0]["N"] = 5;
    const SectionProps p = span_props(c, 0);
    const AxisSpan r = cantilever_L(2.0, 10.0, 205000 * p.Ix * 1e-9);
    const SpanCheck k = check_span(c, 0, p, r);
    EXPECT_TRUE(k.cant);
    // A cantilever uses twice its length, 2 × 2 m = 4000 mm, in place of the entered 1 m.
    EXPECT_DOUBLE_EQ(k.lb, 4000);
    ASSERT_TRUE(k.fbinfo);
    EXPECT_DOUBLE_EQ(k.fbinfo->C, 1.75);  // the cantilever rule of the simple mode
    // A cantilever has no separate point inside the span; the fixed end governs, and the free end
    // gets no shear check.
    EXPECT_FALSE(k.pos[1].x);
    EXPECT_FALSE(k.pos[1].M);
    EXPECT_DOUBLE_EQ(*k.pos[0].M, 20.0);
    EXPECT_DOUBLE_EQ(*k.pos[2].M, 0.0);
    EXPECT_FALSE(k.pos[2].Q);
    EXPECT_EQ(k.pos[0].bolt_note, "片持ちの固定端");
    // The limit is 1/150 here against the 1/300 of an ordinary span.
    EXPECT_DOUBLE_EQ(k.dlim, 150);
    ASSERT_EQ(k.checks.size(), 4u);
    EXPECT_EQ(k.checks[0].first, "曲げ（＜0.75）");
    EXPECT_EQ(k.checks[1].first, "せん断（＜0.75）");
    EXPECT_EQ(k.checks[2].first, "たわみ δ/L≦1/150");
    EXPECT_EQ(k.checks[3].first, "曲げ＋軸力（＜0.75）");
    EXPECT_DOUBLE_EQ(k.rlim, 0.75);
    // For cantilevers the limit itself fails, as the comparison is strict. Ordinary spans pass at
    // 1.0 with a small rounding allowance, between 5e-10 and 2e-9. A ratio that is missing fails.
    EXPECT_FALSE(ratio_ok(0.75, true));
    EXPECT_TRUE(ratio_ok(0.7499, true));
    EXPECT_TRUE(ratio_ok(1.0 + 5e-10));
    EXPECT_FALSE(ratio_ok(1.0 + 2e-9));
    EXPECT_FALSE(ratio_ok(std::nullopt));
    // The cantilever limit is a shared setting, so a new value reaches both ratio_ok and the limit
    // reported for a span.
    ASSERT_TRUE(judge::set_limit(0.70));
    EXPECT_FALSE(ratio_ok(0.70, true));
    EXPECT_TRUE(ratio_ok(0.6999, true));
    EXPECT_DOUBLE_EQ(check_span(c, 0, p, r).rlim, 0.70);
}

TEST_F(CheckFixture, WeakAxisCombination) {
    ojson c = one_span();
    c["spans"][0]["family"] = "H-細幅";
    const SectionProps p = span_props(c, 0);
    AxisSpan r = simple_span(6.0, 10.0, 205000 * p.Ix * 1e-9);
    // A weak-axis point load near the left quarter: the combined ratio peaks away from mid-span.
    AxisSpan rw;
    rw.L = 6.0;
    // A 10 kN load at 1.5 m gives reactions of 10 × 4.5 / 6 = 7.5 and 2.5, and a peak moment of
    // 7.5 × 1.5 = 11.25 kN·m.
    rw.QL = 7.5;
    rw.QR = 2.5;
    for (int k = 0; k <= NDIV; ++k) {
        const double x = 6.0 * k / NDIV;
        rw.curve.push_back(x <= 1.5 ? 7.5 * x : 2.5 * (6.0 - x));
    }
    rw.delta_e = 1.0;
    const SpanCheck a = check_span(c, 0, p, r, &rw);
    EXPECT_TRUE(a.weak);
    // The strong-axis moment peaks at index 360 and the weak-axis one at 180, so the combined peak
    // lies left of mid-span.
    EXPECT_GT(a.kx, 0);
    EXPECT_LT(a.kx, 360);
    // Searches the interior grid points by brute force; the two ends are positions of their own.
    double best = 0;
    for (int j = 1; j < NDIV; ++j)
        best = std::max(best, r.curve[j] * 1e6 / a.Zx_e / a.fb + rw.curve[j] * 1e6 / p.Zy / a.ft);
    EXPECT_NEAR(a.pos[1].rM, best, 1e-12);
    EXPECT_DOUBLE_EQ(a.pos[0].Qw, 7.5);
    EXPECT_NEAR(a.pos[0].Qb, std::hypot(30.0, 7.5), 1e-12);
    EXPECT_NEAR(a.dy, 1.0, 1e-12);

    c["weak_comb"] = "強軸の最大位置で検定";
    const SpanCheck b = check_span(c, 0, p, r, &rw);
    EXPECT_EQ(b.kx, 360);
    // Under this rule the weak-axis moment is read where the strong axis peaks, 2.5 × 3 = 7.5
    // kN·m, and not at its own maximum of 11.25.
    EXPECT_DOUBLE_EQ(b.pos[1].Mw, 2.5 * 3.0);

    // A wind beam: no strong-axis bending at all. The weak-axis bending is still checked at its
    // extreme under either rule (it used to show 0.00 at the first point).
    AxisSpan flat = r;
    std::fill(flat.curve.begin(), flat.curve.end(), 0.0);
    flat.QL = flat.QR = 0;
    flat.delta_e = 0;
    const SpanCheck w = check_span(c, 0, p, flat, &rw);
    // With a flat strong-axis curve the point moves to the weak-axis peak, 1.5 / 6 × 720 = 180.
    EXPECT_EQ(w.kx, 180);
    EXPECT_NEAR(w.pos[1].My, 7.5 * 1.5, 1e-9);
    EXPECT_NEAR(w.rM, 11.25e6 / p.Zy / w.ft, 1e-12);
}

TEST_F(CheckFixture, DeflectionLimitAndHoggingSpan) {
    ojson c = one_span();
    const SectionProps p = span_props(c, 0);
    AxisSpan r = simple_span(6.0, 10.0, 205000 * p.Ix * 1e-9);
    // 20 / 6000 equals the limit and still passes; the slightly larger value below must not.
    r.delta_e = 20.0;  // exactly 1/300 of 6 m
    EXPECT_TRUE(check_span(c, 0, p, r).checks[2].second);
    r.delta_e = 20.0001;
    EXPECT_FALSE(check_span(c, 0, p, r).checks[2].second);
    // Zero and blank both mean that no limit was entered, so the default of 300 applies.
    for (const ojson& v : {ojson(0.0), ojson("")}) {
        c["defl_limit"] = v;
        EXPECT_DOUBLE_EQ(check_span(c, 0, p, r).dlim, 300);
    }
    c["defl_limit"] = 250;
    EXPECT_EQ(check_span(c, 0, p, r).checks[2].first, "たわみ δ/L≦1/250");

    // Hogging everywhere: the in-span point is the most negative value.
    AxisSpan h = r;
    // The curve falls from -10 to -15, so the extreme is at the last grid point, which shows that
    // the search includes the ends when nothing sags.
    for (int k = 0; k <= NDIV; ++k) h.curve[k] = -10.0 - 5.0 * k / NDIV;
    h.ML = 10;
    h.MR = 15;
    const SpanCheck k = check_span(c, 0, p, h);
    EXPECT_EQ(k.kx, NDIV);
    EXPECT_DOUBLE_EQ(*k.pos[1].M, -15.0);
}

TEST_F(CheckFixture, ScallopsAndInputErrors) {
    ojson c = one_span();
    c["spans"][0]["scallop"] = true;
    c["spans"][0]["scallop_r"] = 35.0;
    const SectionProps p = span_props(c, 0);
    const AxisSpan r = simple_span(6.0, 10.0, EI300);
    const SpanCheck k = check_span(c, 0, p, r);
    EXPECT_TRUE(k.scallop);
    EXPECT_DOUBLE_EQ(*k.scallop_r, 35.0);
    // Two 35 mm cut-outs leave 300 - 18 - 70 = 212 mm of web, an area of 1378 mm².
    EXPECT_DOUBLE_EQ(k.Aw, (300 - 18 - 70) * 6.5);
    // Each cut-out counts as a 6.5 x 35 rectangle whose centre lies 150 - 9 - 17.5 = 123.5 mm from
    // the neutral axis. The two together take about 6.99e6 mm⁴ off Ix.
    const double dI = 2 * (6.5 * std::pow(35, 3) / 12 + 6.5 * 35 * std::pow(150 - 9 - 17.5, 2));
    EXPECT_NEAR(k.dIs, dI, 1e-6);
    EXPECT_NEAR(k.Zx_e, (p.Ix - dI) / 150, 1e-9);
    // A box takes no scallop reduction.
    ojson b = c;
    // The scallop entries stay switched on, so the zero reduction below comes from the section
    // type.
    b["spans"][0]["family"] = "角形鋼管";
    b["spans"][0]["dims"] = ojson::array({200, 200, 9, ""});
    const SectionProps pb = span_props(b, 0);
    const SpanCheck kb = check_span(b, 0, pb, r);
    EXPECT_FALSE(kb.scallop);
    EXPECT_EQ(kb.dIs, 0.0);
    EXPECT_DOUBLE_EQ(kb.Aw, pb.Aw);

    struct Bad {
        const char* key;
        ojson value;
    };
    // The clear web height is 282 mm, so two cut-outs of 141 mm would leave no web at all.
    // Negative lengths and text are refused as well.
    for (const Bad& bad : {Bad{"scallop_r", -1.0}, Bad{"scallop_r", 141.0}, Bad{"lb", -2.0}, Bad{"lb", "x"}}) {
        ojson e = c;
        e["spans"][0][bad.key] = bad.value;
        EXPECT_THROW(check_span(e, 0, p, r), InputError) << bad.key << bad.value.dump();
    }
    ojson g = c;
    g["steel"] = "XX";
    EXPECT_THROW(check_span(g, 0, p, r), InputError);
}

TEST_F(CheckFixture, StudSlenderness) {
    ojson c = new_case_multi();
    c["member"] = "柱";
    // Only the axial force and slenderness are filled in, as the list is built from these. Zero
    // force counts with compression, tension is dropped, and a member that is not a stud gives an
    // empty list.
    std::vector<SpanCheck> ks(3);
    ks[0].N = 20;
    ks[0].lam = 120;
    ks[1].N = 0;
    ks[1].lam = 260;
    ks[2].N = -10;
    ks[2].lam = 300;
    const auto l = lam_checks(c, ks);
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[0], std::make_pair(size_t(0), 120.0));
    EXPECT_EQ(l[1], std::make_pair(size_t(1), 260.0));
    c["member"] = "梁";
    EXPECT_TRUE(lam_checks(c, ks).empty());
}
