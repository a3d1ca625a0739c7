// The single-pass analysis against the step-by-step one it replaced (reference_analysis), over
// every load shape, cantilevers, end fixity, applied moments and the beam types: every result
// and every curve point agrees to 1e-9 of the largest value of its kind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/tools/beam/reference_analysis.h"
#include "tools/beam/beam_analysis.h"

using namespace torvi;
using namespace torvi::beam;

namespace {

// One row of the comparison table. It is an aggregate whose defaults describe a pinned continuous
// beam without cantilevers or applied moments, so a row states just what differs from that. The
// text members are bare pointers, which the string literals given below keep valid for the whole
// run.
struct RefCase {
    const char* name;
    const char* shape;  // on every ordinary span (a cantilever shape: on the cantilevers)
    ojson prm;
    const char* cantilever = "なし";
    const char* beam_type = "連続梁(片持梁を含む)";
    const char* method = "固定モーメント法";
    double fix_L = 0, fix_R = 0, mapp_L = 0, mapp_R = 0;
    bool mapp_at_support = false;
    bool cant_rot = true;
    bool m0_center = false;
    bool given_EI = false;
    // A uniform load and two point loads beside the shape on every ordinary span: the uniform
    // part, the varying part and the point loads of one span together.
    bool mixed = false;
};

// Searching backwards from position 0 can match at the start alone, so this is a prefix test:
// "C_tip" passes, "P_half" does not.
bool is_cant_shape(const std::string& s) { return s.rfind("C_", 0) == 0; }

// Three spans of 6.0, 7.2 and 5.4 m (2.0 m for a cantilever), self weight on, the load doubled
// on the middle span, a uniform load on the ordinary spans beside a loaded cantilever.
ojson make_case(const RefCase& p) {
    ojson c = new_case();
    c["beam_type"] = p.beam_type;
    c["method"] = p.method;
    c["cantilever"] = p.cantilever;
    c["fix_L"] = p.fix_L;
    c["fix_R"] = p.fix_R;
    c["mapp_L"] = p.mapp_L;
    c["mapp_R"] = p.mapp_R;
    c["mapp_at_support"] = p.mapp_at_support;
    c["cant_rot"] = p.cant_rot;
    c["m0_mode"] = p.m0_center ? "中央モーメント" : "最大モーメント";
    c["spans"] = ojson::array();
    c["axes"] = ojson::array({"X1", "X2", "X3", "X4"});
    const std::vector<double> lengths = {6.0, 7.2, 5.4};
    for (size_t i = 0; i < lengths.size(); ++i) {
        // The 3 has to equal the number of lengths above, because the side of a right-end
        // cantilever depends on the span count.
        const bool cant = cant_side_of(3, p.cantilever, static_cast<int>(i)).has_value();
        // Width and depth grow along the beam (400 × 700, 450 × 750, 500 × 800), so neighbouring
        // spans differ in stiffness and the moment shared out at a support is not simply halved.
        ojson s = new_span(cant ? 2.0 : lengths[i], 400 + 50 * i, 700 + 50 * i);
        // A stated EI of 1.5e5, 1.9e5 and 2.3e5 for the three spans, unrelated to the sections
        // above.
        if (p.given_EI) s["EI"] = 1.5e5 + 4e4 * i;
        // The shape under test goes where its kind fits. With "C_tip" and a left cantilever, span
        // 1 gets C_tip and spans 2 and 3 get the plain uniform load; with "trap45" and a right
        // cantilever, spans 1 and 2 get trap45 and span 3 gets C_uni.
        const bool own = cant == is_cant_shape(p.shape);
        const ojson load = own ? ojson{{"shape", p.shape}, {"prm", p.prm}, {"both", i == 1}}
                               : ojson{{"shape", cant ? "C_uni" : "uni"}, {"prm", {{"A", 2.0}, {"w", 4.0}}}, {"both", false}};
        s["loads"] = ojson::array({load});
        if (p.mixed && !cant) {
            s["loads"].push_back({{"shape", "uni"}, {"prm", {{"A", 1.0}, {"w", 5.3}}}, {"both", false}});
            s["loads"].push_back({{"shape", "P_third"}, {"prm", {{"P", 15.0}}}, {"both", false}});
        }
        c["spans"].push_back(s);
    }
    return c;
}

class AgainstReference : public ::testing::TestWithParam<RefCase> {};

// Largest absolute value of one result over the spans, used as the scale of its tolerance; 0 for
// an empty list. A NaN is passed over here, because std::max keeps its first argument when the
// comparison is false, but it still fails in the comparison itself.
double largest(const std::vector<SpanResult>& rs, double (*of)(const SpanResult&)) {
    double m = 0;
    for (const auto& r : rs) m = std::max(m, std::fabs(of(r)));
    return m;
}

TEST_P(AgainstReference, EveryResultAndCurvePointAgrees) {
    const RefCase& p = GetParam();
    // Two equal copies, since both analyses write their normalisation into the case they are
    // given. Sharing one would hand the second analysis a case already normalised by the first.
    ojson a = make_case(p), b = a;
    const std::vector<SpanResult> got = analyze(a);
    const std::vector<SpanResult> want = reference::analyze(b);
    EXPECT_EQ(a, b);  // the same normalisation in place
    // Fatal, because the loops below index both lists with the same i.
    ASSERT_EQ(got.size(), want.size());
    // Scales: the largest moment of any curve, shear, deflection of each kind.
    double msc = 0, ysc = 0;
    // Curve values and end moments share one scale. A moment that should be 0 carries rounding
    // noise from much larger terms, so a tolerance relative to itself would fail; with a largest
    // moment of 100 the allowed difference is 1e-7 for all of them.
    for (const auto& r : want) {
        for (double v : r.curve) msc = std::max(msc, std::fabs(v));
        for (double v : r.y) ysc = std::max(ysc, std::fabs(v));
        // Results that a span does not have, such as M0 on a cantilever, count as 0 and leave the
        // scale alone.
        for (double v : {r.ML, r.MR, r.M0.value_or(0), r.M0max.value_or(0), r.CL.value_or(0), r.CR.value_or(0)})
            msc = std::max(msc, std::fabs(v));
    }
    const double qsc = std::max(largest(want, [](const SpanResult& r) { return r.QL; }),
                                largest(want, [](const SpanResult& r) { return r.QR; }));
    const double dsc = largest(want, [](const SpanResult& r) { return r.delta_e; });
    const double dlsc = largest(want, [](const SpanResult& r) { return r.dL; });
    // A scale of 0 would mean that the case produced no moments or deflections, and the comparison
    // would then prove nothing.
    ASSERT_GT(msc, 0);
    ASSERT_GT(dsc, 0);
    // With <=, a scale of 0 still accepts equal values, and a NaN on either side is rejected
    // because the comparison is false.
    const auto close = [](double x, double y, double scale) { return std::fabs(x - y) <= 1e-9 * scale; };
    // Both sides must have the value or both must lack it before either is dereferenced. The fatal
    // check leaves just this lambda, so the remaining results of the span are still compared.
    const auto same_opt = [&](const std::optional<double>& x, const std::optional<double>& y, const char* what,
                              size_t i) {
        ASSERT_EQ(x.has_value(), y.has_value()) << p.name << " span " << i + 1 << " " << what;
        if (x) {
            EXPECT_PRED3(close, *x, *y, msc) << p.name << " span " << i + 1 << " " << what;
        }
    };
    for (size_t i = 0; i < got.size(); ++i) {
        const SpanResult &g = got[i], &w = want[i];
        SCOPED_TRACE(std::string(p.name) + " span " + std::to_string(i + 1));
        // These six are compared without a tolerance: the two analyses must agree on them exactly.
        EXPECT_EQ(g.cant, w.cant);
        EXPECT_EQ(g.src, w.src);
        EXPECT_EQ(g.L, w.L);
        EXPECT_EQ(g.wself, w.wself);
        EXPECT_EQ(g.EI, w.EI);
        EXPECT_EQ(g.DL, w.DL);
        EXPECT_PRED3(close, g.ML, w.ML, msc);
        EXPECT_PRED3(close, g.MR, w.MR, msc);
        EXPECT_PRED3(close, g.QL, w.QL, qsc);
        EXPECT_PRED3(close, g.QR, w.QR, qsc);
        same_opt(g.CL, w.CL, "CL", i);
        same_opt(g.CR, w.CR, "CR", i);
        same_opt(g.M0, w.M0, "M0", i);
        same_opt(g.M0max, w.M0max, "M0max", i);
        same_opt(g.Mc, w.Mc, "Mc", i);
        EXPECT_PRED3(close, g.delta_e, w.delta_e, dsc);
        // The scale is eight times that of delta_e, in keeping with the default case, where delta
        // is 8 × delta_e. A largest delta_e of 5 gives a tolerance of 4e-8.
        EXPECT_PRED3(close, g.delta, w.delta, dsc * 8.0);
        EXPECT_PRED3(close, g.dL, w.dL, dlsc);
        ASSERT_EQ(g.curve.size(), w.curve.size());
        // Fatal, so a wrong curve reports its first differing point and not one message per point.
        for (size_t k = 0; k < w.curve.size(); ++k) ASSERT_PRED3(close, g.curve[k], w.curve[k], msc) << "k " << k;
        ASSERT_EQ(g.y.size(), w.y.size());
        for (size_t k = 0; k < w.y.size(); ++k) ASSERT_PRED3(close, g.y[k], w.y[k], ysc) << "k " << k;
    }
    // The analysis for the RC rules leaves the deflection curve out; the record builds it.
    ojson d = make_case(p);
    // Built from a fresh case, since a has been normalised by now. Mc is left out of this
    // comparison because rc_analyze treats a hogging span differently from analyze.
    const std::vector<SpanResult> rc = rc_analyze(d);
    for (size_t i = 0; i < rc.size(); ++i) {
        EXPECT_TRUE(rc[i].y.empty());
        const ojson j = to_json(rc[i]);
        if (want[i].cant) {
            EXPECT_FALSE(j.contains("y"));
        } else {
            ASSERT_EQ(j["y"].size(), static_cast<size_t>(NPTS));
            // A sample of the points is enough here: the full curve was compared above, and this
            // checks that the record rebuilds the same one from a result whose own y is empty.
            for (int k = 0; k <= NDIV; k += 60) EXPECT_PRED3(close, j["y"][k].get<double>(), want[i].y[k], ysc);
        }
    }
}

const char* const EXACT = "精算（収束計算）";

// The first three members are set in declaration order and the rest keep their defaults, so
// reordering RefCase would break this line.
RefCase shaped(const char* name, const char* shape, ojson prm, const char* cantilever = "なし") {
    RefCase c{name, shape, std::move(prm)};
    c.cantilever = cantilever;
    return c;
}

std::vector<RefCase> cases() {
    // One load shape per row with the other settings mostly at their defaults, so a failing name
    // points to the shape. P_n_many takes the point count up to 150, and P1P2_on_support sets A, B
    // and C to 0.
    std::vector<RefCase> v = {
        shaped("P_half", "P_half", {{"P", 20.0}}),
        shaped("P_third", "P_third", {{"P", 15.0}}),
        shaped("P_n", "P_n", {{"P", 5.0}, {"n", 4}}),
        shaped("P_n_many", "P_n", {{"P", 0.5}, {"n", 150}}),
        shaped("P1P2", "P1P2", {{"A", 1.0}, {"B", 2.0}, {"C", 1.5}, {"P1", 10.0}, {"P2", 12.0}, {"P3", 5.0}}),
        shaped("P1P2_on_support", "P1P2", {{"A", 0.0}, {"B", 0.0}, {"C", 0.0}, {"P1", 10.0}}),
        shaped("uni", "uni", {{"A", 3.0}, {"w", 8.0}}),
        shaped("lin", "lin", {{"A", 1.0}, {"B", 3.0}, {"w", 5.0}}),
        shaped("part", "part", {{"A", 1.0}, {"B", 3.0}, {"C", 1.0}, {"D", 2.0}, {"w", 4.0}}),
        shaped("tri45", "tri45", {{"w", 3.0}}),
        shaped("tri", "tri", {{"A", 2.0}, {"B", 2.5}, {"w", 3.0}}),
        shaped("tripart", "tripart", {{"A", 0.5}, {"B", 1.5}, {"C", 2.0}, {"D", 2.0}, {"w", 3.0}}),
        shaped("trap45", "trap45", {{"A", 1.8}, {"w", 6.0}}),
        shaped("trap", "trap", {{"A", 1.0}, {"B", 2.0}, {"C", 1.0}, {"D", 2.0}, {"w", 3.0}}),
        shaped("dual_half", "dual_half", {{"A", 1.5}, {"w", 4.0}}),
        shaped("dual_a", "dual_a", {{"A", 2.5}, {"B", 1.2}, {"w", 4.0}}),
        shaped("tri_third", "tri_third", {{"A", 1.2}, {"w", 4.0}}),
        shaped("dual_ab", "dual_ab", {{"A", 1.5}, {"B", 2.0}, {"C", 1.0}, {"w", 4.0}}),
        shaped("C_uni_both_ends", "C_uni", {{"A", 2.0}, {"w", 6.0}}, "両端"),
        shaped("C_tip_left", "C_tip", {{"P", 12.0}}, "左端"),
        shaped("C_Pa_right", "C_Pa", {{"A", 0.8}, {"P", 9.0}}, "右端"),
        shaped("C_45_both_ends", "C_45", {{"A", 1.5}, {"w", 5.0}}, "両端"),
    };
    // The same object is changed and pushed again, so settings accumulate: fixity_exact keeps the
    // end fixities 0.5 and 1.0 and differs in the method alone.
    RefCase f = shaped("fixity", "trap45", {{"A", 1.8}, {"w", 6.0}});
    f.fix_L = 0.5;
    f.fix_R = 1.0;
    v.push_back(f);
    f.name = "fixity_exact";
    f.method = EXACT;
    v.push_back(f);
    // Also cumulative: the third row keeps the cantilevers and mapp_at_support of the second when
    // it turns into simple beams. The two end moments have opposite signs and different sizes, so
    // swapped ends would show.
    RefCase m = shaped("applied_moments", "uni", {{"A", 3.0}, {"w", 8.0}});
    m.mapp_L = 30.0;
    m.mapp_R = -20.0;
    v.push_back(m);
    m.name = "applied_moments_at_supports_behind_cantilevers";
    m.cantilever = "両端";
    m.mapp_at_support = true;
    v.push_back(m);
    m.name = "applied_moments_simple_beams";
    m.beam_type = "単純梁";
    v.push_back(m);
    RefCase s = shaped("simple_beams_with_cantilever", "C_uni", {{"A", 2.0}, {"w", 6.0}}, "左端");
    s.beam_type = "単純梁";
    v.push_back(s);
    RefCase k = shaped("cantilever_beam_type", "C_45", {{"A", 1.5}, {"w", 5.0}});
    k.beam_type = "片持梁";
    v.push_back(k);
    // The one row with cant_rot off; the others take the default true of RefCase.
    RefCase r = shaped("cantilevers_without_rotation", "C_Pa", {{"A", 1.2}, {"P", 9.0}}, "両端");
    r.cant_rot = false;
    v.push_back(r);
    // The cantilever gets C_uni without the extra loads, as mixed applies to ordinary spans. The
    // second row keeps mixed but swaps the varying load for a uniform one, leaving uniform and
    // point loads together.
    RefCase x = shaped("mixed_varying_uniform_points", "trap45", {{"A", 1.8}, {"w", 6.0}}, "右端");
    x.mixed = true;
    v.push_back(x);
    x.name = "mixed_uniform_points";
    x.shape = "uni";
    x.prm = {{"A", 3.0}, {"w", 8.0}};
    x.cantilever = "なし";
    v.push_back(x);
    RefCase e = shaped("exact_EI_and_mid_span_moment", "P1P2",
                       {{"A", 1.0}, {"B", 2.0}, {"C", 1.5}, {"P1", 10.0}, {"P2", 12.0}, {"P3", 5.0}}, "右端");
    e.method = EXACT;
    e.given_EI = true;
    e.m0_center = true;
    v.push_back(e);
    return v;
}

// The row name becomes the test name, so it must be unique and hold nothing but letters, digits
// and underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Loads, AgainstReference, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The sample case and a repeated analysis in the same workspace give the reference too.
TEST(AgainstReferenceWorkspace, SampleCaseTwiceInOneWorkspace) {
    ojson a = sample_case(), b = sample_case();
    const std::vector<SpanResult> want = reference::analyze(b);
    const BeamInput in = analysis_input(a);
    Workspace ws;
    // The second pass starts with the results of the first still in the workspace, so a sum that
    // is not reset would show up as a doubled value.
    for (int pass = 0; pass < 2; ++pass) {
        analyze(in, ws);
        ASSERT_EQ(ws.spans().size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) {
            const SpanResult& g = ws.spans()[i];
            // The scale is taken per span here. Dereferencing Mc requires that the sample has no
            // cantilever, as a cantilever has no Mc.
            const double scale = std::max({std::fabs(want[i].ML), std::fabs(want[i].MR), std::fabs(*want[i].Mc)});
            EXPECT_NEAR(g.ML, want[i].ML, 1e-9 * scale);
            EXPECT_NEAR(g.MR, want[i].MR, 1e-9 * scale);
            EXPECT_NEAR(*g.Mc, *want[i].Mc, 1e-9 * scale);
            EXPECT_NEAR(g.delta_e, want[i].delta_e, 1e-9 * std::fabs(want[i].delta_e));
            EXPECT_TRUE(g.y.empty());
        }
    }
}

}  // namespace
