#include "tools/sbeam/steel_axis.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/input_error.h"
#include "tools/sbeam/sbeam_case.h"

using namespace torvi;
using namespace torvi::sbeam;

namespace {

ojson uni(double w, bool weak) {
    ojson l{{"shape", "uni"}, {"prm", {{"A", 1.0}, {"w", w}}}, {"both", false}, {"desc", ""}};
    if (weak) l["weak"] = true;
    return l;
}

// A wind beam of one span with a fixed size, a weak-axis uniform load and n weak-axis supports.
ojson wind_beam(double L, double w, int n) {
    ojson c = new_case_multi();
    c["member"] = "耐風梁";
    ojson& s = c["spans"][0];
    s["L"] = L;
    s["size"] = "H-200x100x5.5x8";
    s["n_sup"] = n;
    s["loads"] = ojson::array({uni(w, true)});
    return c;
}

std::vector<SectionProps> props_of(const ojson& c) {
    std::vector<SectionProps> p;
    for (size_t i = 0; i < c["spans"].size(); ++i) p.push_back(span_props(c, i));
    return p;
}

std::vector<AxisSpan> weak_of(const ojson& c) {
    ojson m = _rc_case(c, props_of(c), true);
    return analyze_axis(m);
}

// Support moments (hogging negative) of m equal spans l under w by the three-moment equation,
// M(k-1) + 4 M(k) + M(k+1) = -w l²/2 with M(0) = M(m) = 0, and the inner reactions.
std::pair<std::vector<double>, std::vector<double>> three_moment(int m, double l, double w) {
    std::vector<std::vector<double>> K(m - 1, std::vector<double>(m - 1, 0.0));
    std::vector<double> F(m - 1, -w * l * l / 2);
    for (int k = 0; k < m - 1; ++k) {
        K[k][k] = 4;
        if (k > 0) K[k][k - 1] = 1;
        if (k + 1 < m - 1) K[k][k + 1] = 1;
    }
    std::vector<double> M = _solve(K, F);
    M.insert(M.begin(), 0.0);
    M.push_back(0.0);
    std::vector<double> R;
    for (int k = 1; k < m; ++k) R.push_back(w * l + (M[k - 1] - M[k]) / l + (M[k + 1] - M[k]) / l);
    return {M, R};
}

}  // namespace

TEST(SteelAxis, WindBeamWithWeakAxisSupportsAgainstTheThreeMomentEquation) {
    const double L = 6.0, wl = 2.0;
    for (int n : {1, 2, 6}) {
        SCOPED_TRACE(n);
        const ojson c = wind_beam(L, wl, n);
        const SectionProps p = span_props(c, 0);
        const double w = wl + p.w;  // the self weight of a wind beam acts about the weak axis
        const auto r = weak_of(c);
        ASSERT_EQ(r.size(), 1u);
        const int m = n + 1;
        const double l = L / m;
        const auto [M, R] = three_moment(m, l, w);
        ASSERT_EQ(r[0].sub_sup.size(), size_t(n));
        for (int k = 0; k < n; ++k) {
            EXPECT_NEAR(r[0].sub_sup[k].first, double(k + 1) / m, 1e-12);
            EXPECT_NEAR(r[0].sub_sup[k].second, R[k], 1e-6 * w * l);
        }
        EXPECT_NEAR(r[0].ML, 0.0, 1e-9);
        EXPECT_NEAR(r[0].MR, 0.0, 1e-9);
        EXPECT_NEAR(r[0].QL, w * l / 2 + M[1] / l, 1e-6 * w * l);
        EXPECT_NEAR(r[0].QR, r[0].QL, 1e-6 * w * l);
        // The curve at a support that lies on the grid is the support moment.
        for (int k = 1; k < m; ++k) {
            const double at = 720.0 * k / m;
            if (std::fabs(at - std::round(at)) < 1e-9) {
                EXPECT_NEAR(r[0].curve[int(std::round(at))], M[k], 1e-6 * w * l * l);
            }
        }
        // The deflection is the largest within a sub-span.
        double ymax = 0;
        for (double y : r[0].y) ymax = std::max(ymax, std::fabs(y));
        EXPECT_NEAR(std::fabs(r[0].delta_e), ymax * 1000, 1e-12);
    }
    // One support: R = 5wL/8, moment there −wL²/32.
    const ojson c = wind_beam(L, wl, 1);
    const double w = wl + span_props(c, 0).w;
    const auto r = weak_of(c);
    EXPECT_NEAR(r[0].sub_sup[0].second, 5 * w * L / 8, 1e-6);
    EXPECT_NEAR(r[0].curve[360], -w * L * L / 32, 1e-6);
    // Without supports the beam engine solves it and there are none.
    const auto plain = weak_of(wind_beam(L, wl, 0));
    EXPECT_TRUE(plain[0].sub_sup.empty());
    EXPECT_NEAR(plain[0].curve[360], w * L * L / 8, 1e-6);
}

TEST(SteelAxis, FixedEndsCantileversAndHinges) {
    // Fixed ends with one weak-axis support: by symmetry both halves are fixed at both ends.
    ojson c = wind_beam(6.0, 2.0, 1);
    c["sup_L"] = "固定";
    c["sup_R"] = "固定";
    const double w = 2.0 + span_props(c, 0).w, l = 3.0;
    auto r = weak_of(c);
    EXPECT_NEAR(r[0].ML, w * l * l / 12, 1e-6);
    EXPECT_NEAR(r[0].MR, w * l * l / 12, 1e-6);
    EXPECT_NEAR(r[0].curve[360], -w * l * l / 12, 1e-6);
    EXPECT_NEAR(r[0].sub_sup[0].second, w * l, 1e-6);

    // A left cantilever: its root moment reaches the first inner span.
    ojson k = wind_beam(6.0, 2.0, 1);
    k["spans"] = ojson::array({k["spans"][0], k["spans"][0]});
    k["spans"][0]["L"] = 1.5;
    k["cantilever"] = "左端";
    sync_axes(k);
    r = weak_of(k);
    ASSERT_EQ(r.size(), 2u);
    const double wc = 2.0 + span_props(k, 0).w;
    EXPECT_TRUE(r[0].cant == beam::FixedSide('R'));
    EXPECT_NEAR(r[0].MR, wc * 1.5 * 1.5 / 2, 1e-9);
    EXPECT_NEAR(r[0].QR, wc * 1.5, 1e-9);
    EXPECT_NEAR(r[1].ML, r[0].MR, 1e-9);
    EXPECT_EQ(r[1].sub_sup.size(), 1u);
    EXPECT_GT(r[0].delta_e, 0.0);

    // The simple type: no moment passes the joint between spans; the supports inside stay
    // continuous.
    ojson s = wind_beam(6.0, 2.0, 1);
    s["spans"] = ojson::array({s["spans"][0], s["spans"][0]});
    s["beam_type"] = "単純支持";
    sync_axes(s);
    r = weak_of(s);
    EXPECT_NEAR(r[0].MR, 0.0, 1e-9);
    EXPECT_NEAR(r[1].ML, 0.0, 1e-9);
    EXPECT_NEAR(r[0].curve[360], -(2.0 + span_props(s, 0).w) * 9 / 8, 1e-6);
}

TEST(SteelAxis, PointLoadOnAWeakAxisSupport) {
    ojson c = wind_beam(6.0, 0.0, 1);
    ojson& s = c["spans"][0];
    s["self_auto"] = false;
    s["self_w"] = 0.0;
    s["loads"] = ojson::array({ojson{{"shape", "P_half"}, {"prm", {{"P", 10.0}}}, {"both", false}, {"weak", true}}});
    const auto r = weak_of(c);
    EXPECT_NEAR(r[0].sub_sup[0].second, 10.0, 1e-9);
    EXPECT_NEAR(r[0].QL, 0.0, 1e-9);
    double mmax = 0;
    for (double v : r[0].curve) mmax = std::max(mmax, std::fabs(v));
    EXPECT_LT(mmax, 1e-9);
}

TEST(SteelAxis, ModelsOfBothAxes) {
    ojson c = new_case_multi();
    c["spans"][0]["size"] = "H-248x124x5x8";
    c["spans"][0]["n_sup"] = 3;  // only wind beams carry weak-axis supports
    c["spans"][0]["loads"] = ojson::array({uni(3.0, false), uni(1.0, true)});
    c["mapp_L"] = 5.0;
    const auto p = props_of(c);
    const ojson ms = _rc_case(c, p, false), mw = _rc_case(c, p, true);
    EXPECT_EQ(ms["beam_type"], "連続梁(片持梁を含む)");
    EXPECT_EQ(ms["mapp_L"], 5.0);
    EXPECT_EQ(mw["mapp_L"], 0.0);
    EXPECT_EQ(ms["method"], "精算");
    EXPECT_EQ(ms["spans"][0]["loads"].size(), 1u);
    EXPECT_EQ(ms["spans"][0]["w_auto"], p[0].w);
    EXPECT_NEAR(ms["spans"][0]["EI"].get<double>(), 205000 * p[0].Ix * 1e-9, 1e-12);
    EXPECT_NEAR(mw["spans"][0]["EI"].get<double>(), 205000 * p[0].Iy * 1e-9, 1e-12);
    EXPECT_EQ(mw["spans"][0]["self_auto"], false);
    EXPECT_FALSE(mw["spans"][0].contains("n_sup"));
    c["member"] = "柱";
    EXPECT_EQ(_rc_case(c, p, false)["spans"][0]["self_auto"], false);
    c["member"] = "梁";
    c["beam_type"] = "片持ち";
    EXPECT_EQ(_rc_case(c, p, false)["beam_type"], "単純梁");
    c["spans"][0]["self_auto"] = false;
    c["spans"][0]["self_w"] = -1.0;
    EXPECT_THROW(_rc_case(c, p, false), InputError);
}

TEST(SteelAxis, SolverAndBounds) {
    try {
        _solve({{1, 1}, {1, 1}}, {1, 2});
        ADD_FAILURE();
    } catch (const InputError& e) {
        EXPECT_STREQ(e.what(), "支点が不足しているため解析できません");
    }
    BandMatrix B(3, 1);
    B.at(0, 0) = 2;
    B.at(0, 1) = 1;
    B.at(1, 0) = 1;
    B.at(1, 1) = 1e-20;
    B.at(1, 2) = 1;
    B.at(2, 1) = 1;
    B.at(2, 2) = 3;
    const auto u = solve_banded(B, {3, 2, 4});
    const auto d = _solve({{2, 1, 0}, {1, 1e-20, 1}, {0, 1, 3}}, {3, 2, 4});
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(u[k], d[k], 1e-12);
    BandMatrix S(2, 1);
    S.at(0, 0) = S.at(0, 1) = S.at(1, 0) = S.at(1, 1) = 1;
    EXPECT_THROW(solve_banded(S, {1, 2}), InputError);

    // Many weak-axis supports stay quick; beyond the bound the entry is refused.
    const auto r = weak_of(wind_beam(6.0, 2.0, 719));
    EXPECT_EQ(r[0].sub_sup.size(), 719u);
    try {
        weak_of(wind_beam(6.0, 2.0, 720));
        ADD_FAILURE();
    } catch (const InputError& e) {
        EXPECT_STREQ(e.what(), "弱軸の中間支点は 1 スパンあたり 719 か所以下としてください");
    }
    ojson z = wind_beam(6.0, 2.0, 1);
    z["spans"][0]["L"] = 0.0;
    try {
        weak_of(z);
        ADD_FAILURE();
    } catch (const InputError& e) {
        EXPECT_STREQ(e.what(), "1番目の梁の L を確認してください");
    }
}
