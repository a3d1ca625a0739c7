// The one-pass member look-up of a record, and the points of a drawn curve kept for the page.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <string>

#include "core/members.h"
#include "core/polyline.h"

using namespace torvi;

TEST(FindMembers, EachSlotGetsItsKeyOrNothing) {
    const ojson o = ojson::parse(R"({"L": 6.0, "LL": 1, "load_mode": "same", "B": null})");
    const ojson *L = nullptr, *LL = nullptr, *B = nullptr, *D = nullptr, *mode = nullptr;
    find_members(o, {{"L", &L}, {"LL", &LL}, {"B", &B}, {"D", &D}, {"load_mode", &mode}});
    ASSERT_TRUE(L && LL && B && mode);
    EXPECT_EQ(*L, 6.0);
    EXPECT_EQ(*LL, 1);
    EXPECT_TRUE(B->is_null());
    EXPECT_EQ(D, nullptr);
    EXPECT_EQ(*mode, "same");
    // No record: every slot empty, also one that held a value before.
    find_members(ojson::array({1, 2}), {{"L", &L}});
    EXPECT_EQ(L, nullptr);
}

namespace {

double off_line(const std::vector<PlotPoint>& line, const PlotPoint& p) {
    double d = HUGE_VAL;
    for (size_t k = 0; k + 1 < line.size(); ++k) d = std::min(d, distance_to_segment(p, line[k], line[k + 1]));
    return d;
}

}  // namespace

TEST(VisiblePoints, StraightRunsCollapseAndKinksStay) {
    std::vector<PlotPoint> v;
    for (int k = 0; k <= 100; ++k) v.emplace_back(k, k <= 40 ? 2.0 * k : 80.0 - 0.5 * (k - 40));
    const auto kept = visible_points(v);
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept[0], v.front());
    EXPECT_EQ(kept[1], v[40]);
    EXPECT_EQ(kept[2], v.back());
    // A bump just over the tolerance stays, one just under goes.
    std::vector<PlotPoint> bump{{0, 0}, {5, PLOT_TOLERANCE_PX * 1.5}, {10, 0}};
    EXPECT_EQ(visible_points(bump).size(), 3u);
    bump[1].second = PLOT_TOLERANCE_PX * 0.5;
    EXPECT_EQ(visible_points(bump).size(), 2u);
    // Too few to leave any out; a point that is not finite is kept.
    EXPECT_EQ(visible_points({{0, 0}, {1, 1}}).size(), 2u);
    EXPECT_EQ(visible_points({{0, 0}, {1, NAN}, {2, 0}}).size(), 3u);
}

// A moment diagram of a span under a parabola and a point load, in pixels: far fewer points, and
// every point of the curve within the tolerance of the line drawn.
TEST(VisiblePoints, EveryPointLeftOutStaysOnTheDrawnLine) {
    std::vector<PlotPoint> v;
    for (int k = 0; k <= 150; ++k) {
        const double x = k / 150.0;
        v.emplace_back(30 + 580 * x, 92 + 40 * x * (1 - x) + 25 * (x < 0.3 ? x / 0.3 : (1 - x) / 0.7));
    }
    const auto kept = visible_points(v);
    EXPECT_LT(kept.size(), v.size() / 2);
    for (const PlotPoint& p : v) EXPECT_LE(off_line(kept, p), PLOT_TOLERANCE_PX + 1e-12);
}

// Fixed decimals are the digits std::to_chars writes, ties and signs included.
TEST(PlotPoints, FixedDecimalsAsToChars) {
    const auto want = [](double v, int d) {
        char buf[400];
        const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, d);
        return std::string(buf, r.ptr);
    };
    std::vector<double> values = {0.0, -0.0, 0.05, 0.15, 0.25, -0.04, -0.05, 0.5, 1.5, 2.5, 1.25, 2.35, 92.0, 99.95,
                                  640.0, -12.345, 0.0005, 123456.75, 99999.9995, 1e8, 1e12, -1e300, 1e-320};
    for (int k = -20000; k <= 20000; ++k) values.push_back(k * 0.0137 + 0.05);
    for (int d = 0; d <= 7; ++d)
        for (double v : values) {
            std::string got;
            append_fixed(got, v, d);
            EXPECT_EQ(got, want(v, d)) << v << " with " << d;
            EXPECT_EQ(fmt_fixed(v, d), want(v, d));
        }
    std::string s;
    append_plot_points(s, {{1.25, 2}, {3.333, -40.06}});
    EXPECT_EQ(s, "1.2,2.0 3.3,-40.1");
}
