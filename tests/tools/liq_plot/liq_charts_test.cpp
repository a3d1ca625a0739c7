/*
 * Checks the chart specifications built by the spec functions as plain data, mostly before
 * anything is drawn. Small helpers put together a result by hand, or a case with given layers and
 * water level. A spec function turns that, or a null result, into ticks, curves, marks, bands and
 * a legend, which the tests read back. One test goes on to render the resistance chart into a
 * recording backend, and the last one runs the real calculation on a new case to count marks.
 */
#include <gtest/gtest.h>

#include "tests/support/test_support.h"
#include "tests/tools/liq_plot/recording_backend.h"
#include "tools/liq/liq_calc.h"
#include "tools/liq/liq_charts.h"

using namespace torvi;
using namespace torvi::liq;
using torvi::test::Op;
using torvi::test::RecordingBackend;

namespace {

// Makes a judged layer whose lower edge is at depth z: z 3 with h 2 gives a band from 1 to 3 m.
// The fixed tl, Fc, dNf and beta come back as point coordinates in the tests below, so changing
// one here changes their expected values. FL is keyed by acceleration in gal, and the same td goes
// to every acceleration.
LayerResult judged(double z, double h, std::map<double, double> FL, double Na = 10, double td = 0.2) {
    LayerResult r;
    r.z = z;
    r.h = h;
    r.target = true;
    r.Na = Na;
    r.tl = 0.18;
    r.Fc = 10.6;
    r.dNf = 6.12;
    r.beta = 0.4;
    // Decides which of the two beta curves the layer's point is coloured after. There are only two
    // keys, so a layer at 21 m also gets "10-20".
    r.beta_key = z < 10 ? "0-10" : "10-20";
    for (auto [a, f] : FL) {
        // operator[] creates the entry, so a layer holds just the accelerations listed in FL.
        r.acc[a].FL = f;
        r.acc[a].td = td;
    }
    return r;
}

// Builds a result whose targets are indices into rows, in row order, so that a spec function can
// find the judged layers among the others.
LiqResult result_of(std::vector<LayerResult> rows, std::vector<double> accels) {
    LiqResult R;
    R.accels = accels;
    // Has to run before rows is moved away. With one unjudged layer ahead of four judged ones,
    // targets becomes 1, 2, 3, 4.
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].target) R.targets.push_back(static_cast<int>(i));
    R.rows = std::move(rows);
    return R;
}

// Starts from new_case() so that the inputs not under test are present. gwl is passed as JSON
// because the water level may be a number, a text or null.
ojson layers_case(ojson layers, ojson gwl) {
    ojson c = new_case();
    c["layers"] = layers;
    c["gwl"] = gwl;
    return c;
}

}  // namespace

TEST(LiqCharts, SmallFunctions) {
    EXPECT_EQ(acc_label(150), "150gal");
    EXPECT_EQ(acc_label(300.0), "300gal");
    // Without a result the charts fall back on 150 and 200 gal, which is why their legends below
    // still have entries for these two.
    EXPECT_EQ(accs(nullptr), (std::vector<double>{150, 200}));
    const LiqResult R = result_of({}, {200, 300});
    EXPECT_EQ(accs(&R), (std::vector<double>{200, 300}));
    AccResult x;
    x.gcy = 1.1504990873743146;
    EXPECT_EQ(gcy_text(x), "1.15");
    x.gcy = 8;
    // The flag wins over the number: 8 with "ge8" does not read "8.00", and the 0 with "lt05"
    // further down does not read "0.00".
    x.gflag = "ge8";
    EXPECT_EQ(gcy_text(x), "≧8");
    x.gcy = 0;
    x.gflag = "lt05";
    EXPECT_EQ(gcy_text(x), "<0.5");
}

TEST(LiqCharts, ProfilePlotsNAtMostFiftyDownToTwentyMetres) {
    const ojson c = layers_case(ojson::array({{{"z", 1.3}, {"N", 60}}, {{"z", 20.0}, {"N", 5}}, {{"z", 21.0}, {"N", 7}}}), 2.5);
    const plot::ChartSpec s = spec_profile(c, nullptr);
    EXPECT_EQ(s.title, "N 値の分布");
    EXPECT_TRUE(s.invert_y);
    EXPECT_EQ(s.ylim, (std::pair<double, double>{0, 20}));
    EXPECT_EQ(s.yticks.size(), 11u);
    EXPECT_EQ(s.xticks, (std::vector<double>{0, 10, 20, 30, 40, 50}));
    ASSERT_EQ(s.series.size(), 1u);
    // N 60 is held at the axis end of 50 rather than dropped, the layer at exactly 20 m is kept,
    // and the one at 21 m is left out.
    EXPECT_EQ(s.series[0].pts, (std::vector<QPointF>{{50, 1.3}, {5, 20}}));
    EXPECT_TRUE(s.series[0].marker);
    ASSERT_EQ(s.hlines.size(), 1u);
    EXPECT_EQ(s.hlines[0].y, 2.5);
    EXPECT_TRUE(s.hlines[0].dash);
    EXPECT_EQ(s.hlines[0].color, "#3A78B5");
    EXPECT_EQ(s.hlines[0].label, "地下水位");
    // without a result: no bands, no legend
    EXPECT_TRUE(s.bands.empty());
    EXPECT_TRUE(s.legend.empty());
}

// An empty line means that no water line is expected at all, as distinct from a line at depth 0.
struct GwlCase {
    ojson gwl;
    std::optional<double> line;
};
class ProfileWater : public ::testing::TestWithParam<GwlCase> {};
TEST_P(ProfileWater, LineAtTheWaterLevelThatReads) {
    const plot::ChartSpec s = spec_profile(layers_case(ojson::array(), GetParam().gwl), nullptr);
    if (!GetParam().line) {
        EXPECT_TRUE(s.hlines.empty());
    } else {
        ASSERT_EQ(s.hlines.size(), 1u);
        EXPECT_EQ(s.hlines[0].y, *GetParam().line);
    }
}
// A number written as text counts, and a full-width space or null is read as 0, so a line appears
// at the surface. Text that is not a number gives no line.
static const GwlCase GWL_CASES[] = {{0.3, 0.3}, {"1.5", 1.5}, {"", 0.0}, {"　", 0.0}, {"abc", std::nullopt}, {nullptr, 0.0}};
INSTANTIATE_TEST_SUITE_P(Liq, ProfileWater, ::testing::ValuesIn(GWL_CASES));

TEST(LiqCharts, ProfileBandsInTheFillOfTheFirstLiquefyingAcceleration) {
    const ojson c = layers_case(ojson::array(), 0.3);
    // Keeps the default target flag, so result_of leaves it out of targets and it must give no
    // band although it covers 0 to 1 m.
    LayerResult not_judged;
    not_judged.z = 1;
    not_judged.h = 1;
    // FL > 1 at 150 and <= 1 at 200; never; liquefied at 150; past 20 m cut at 20
    const LiqResult R = result_of({not_judged, judged(3, 2, {{150, 1.2}, {200, 0.9}}), judged(4, 1, {{150, 1.5}, {200, 1.1}}),
                                   judged(6, 2, {{150, 1.0}, {200, 0.7}}), judged(21, 2, {{150, 0.5}, {200, 0.4}})},
                                  {150, 200});
    const plot::ChartSpec s = spec_profile(c, &R);
    // Five rows give three bands: the unjudged layer and the one whose FL stays above 1 (1.5 and
    // 1.1) have none.
    ASSERT_EQ(s.bands.size(), 3u);
    EXPECT_EQ(s.bands[0].y0, 1);
    EXPECT_EQ(s.bands[0].y1, 3);
    EXPECT_EQ(s.bands[0].color, "#F4C99B");
    EXPECT_EQ(s.bands[1].y0, 4);
    // An FL of exactly 1.0 at 150 gal already counts as liquefying, so this layer takes the 150
    // gal fill.
    EXPECT_EQ(s.bands[1].color, "#EBA99C");
    EXPECT_EQ(s.bands[2].y0, 19);
    EXPECT_EQ(s.bands[2].y1, 20);
    EXPECT_EQ(s.legend_at, "br");
    ASSERT_EQ(s.legend.size(), 2u);
    EXPECT_TRUE(s.legend[0].box);
    EXPECT_EQ(s.legend[0].label, "FL≦1（150gal）");
    EXPECT_EQ(s.legend[0].color, "#EBA99C");
    EXPECT_EQ(s.legend[1].label, "FL≦1（200gal）");

    // with 200 and 300 selected, a layer liquefied at 200 gal gets the same fill
    const LiqResult R2 = result_of({judged(3, 2, {{200, 0.9}, {300, 0.6}})}, {200, 300});
    const plot::ChartSpec s2 = spec_profile(c, &R2);
    ASSERT_EQ(s2.bands.size(), 1u);
    // The fill belongs to the acceleration, not to its position in the selection: 200 gal comes
    // first here, yet keeps the colour it had as second.
    EXPECT_EQ(s2.bands[0].color, "#F4C99B");
    EXPECT_EQ(s2.legend[1].label, "FL≦1（300gal）");
    EXPECT_EQ(s2.legend[1].color, "#F3E2A2");
}

TEST(LiqCharts, ResistanceCurvesEndAtTheFirstPointAboveTheTop) {
    const plot::ChartSpec s = spec_resist(nullptr);
    EXPECT_EQ(s.title, "液状化抵抗比（ひずみ γ）");
    EXPECT_EQ(s.ylabel, "τL/σ'z ・ τd/σ'z");
    ASSERT_EQ(s.series.size(), 3u);
    const double gammas[] = {2, 5, 10};
    const char* labels[] = {" γ=2% ", " γ=5% ", "γ=10% "};
    const char* anchors[] = {"w", "w", "e"};
    const double heights[] = {0.5, 0.6, 0.5};
    for (int i = 0; i < 3; ++i) {
        const plot::Series& c = s.series[static_cast<size_t>(i)];
        const auto& pts = c.pts;
        ASSERT_GE(pts.size(), 3u);
        EXPECT_GT(pts.back().y(), 0.7) << i;
        // Together with the check above this allows exactly one sample beyond 0.7, so a line drawn
        // through the points would reach the top edge.
        EXPECT_LE(pts[pts.size() - 2].y(), 0.7) << i;
        for (size_t k = 0; k < pts.size(); ++k) {
            // Na 0 to 50 is cut into 400 steps of 0.125, so sample 8 lies at Na 1.
            EXPECT_DOUBLE_EQ(pts[k].x(), 50.0 * static_cast<double>(k) / 400);
            EXPECT_DOUBLE_EQ(pts[k].y(), resist_ratio(pts[k].x(), gammas[i]));
        }
        EXPECT_EQ(c.label, labels[i]);
        EXPECT_EQ(c.label_anchor, anchors[i]);
        ASSERT_TRUE(c.label_at);
        EXPECT_EQ(c.label_at->y(), heights[i]);
        // the Na of the first point reaching the label height
        size_t first = 0;
        while (pts[first].y() < heights[i]) ++first;
        // The scan cannot run past the end: the last point is above 0.7 and the label heights are
        // at most 0.6.
        EXPECT_EQ(c.label_at->x(), pts[first].x());
        // Only the 5% curve, the middle one, is solid and thick.
        EXPECT_EQ(c.dash, i != 1);
        EXPECT_EQ(c.width, i == 1 ? 2 : 1.2);
    }
    EXPECT_EQ(s.series[0].color, "#8E8676");
    EXPECT_EQ(s.series[1].color, "#23476B");
    EXPECT_EQ(s.series[2].color, "#B08A3E");
    // the legend also without a result, for 150 and 200 gal
    ASSERT_EQ(s.legend.size(), 3u);
    EXPECT_EQ(s.legend[0].label, "τL/σ'z（各層）");
    EXPECT_EQ(s.legend[0].color, FG_OK);
    EXPECT_EQ(s.legend[1].label, "τd/σ'z（150gal）");
    EXPECT_EQ(s.legend[1].shape, "s");
    EXPECT_EQ(s.legend[2].label, "τd/σ'z（200gal）");
    EXPECT_EQ(s.legend[2].color, "#D9822B");
    EXPECT_TRUE(s.points.empty());

    // the renderer drops the point above the top
    RecordingBackend b;
    plot::render(s, b, 330, 260);
    std::vector<size_t> curve_pts;
    for (const Op& o : b.of(Op::Line))
        if (o.color == "#23476B") curve_pts.push_back(o.pts.size());
    ASSERT_EQ(curve_pts.size(), 1u);
    EXPECT_EQ(curve_pts[0], s.series[1].pts.size() - 1);
}

TEST(LiqCharts, StressRatioOfPointEightIsDrawnAtTheTopOfBothCharts) {
    // td 0.8 is above the top of both charts, 0.7 for resistance and 0.6 for strain. The spec
    // itself must move the mark to the edge, keeping its Na of 12.5.
    const LiqResult R = result_of({judged(3, 2, {{150, 1.2}, {300, 0.9}}, 12.5, 0.8)}, {150, 300});
    const plot::ChartSpec r = spec_resist(&R);
    // One layer with two accelerations gives one round mark for tl and one square for each td,
    // hence three.
    ASSERT_EQ(r.points.size(), 3u);
    EXPECT_EQ(r.points[0].y, 0.18);
    EXPECT_EQ(r.points[0].r, 3.5);
    EXPECT_EQ(r.points[0].color, FG_OK);
    EXPECT_EQ(r.points[1].y, 0.7);
    EXPECT_EQ(r.points[1].x, 12.5);
    EXPECT_EQ(r.points[1].r, 2.8);
    EXPECT_EQ(r.points[1].shape, "s");
    EXPECT_EQ(r.points[1].color, "#C2462E");
    EXPECT_EQ(r.points[2].color, "#B8962E");
    EXPECT_EQ(r.legend.back().label, "τd/σ'z（300gal）");
    const plot::ChartSpec g = spec_gcy(&R);
    // The strain chart plots td alone, so the same layer gives two marks here.
    ASSERT_EQ(g.points.size(), 2u);
    EXPECT_EQ(g.points[0].y, 0.6);
    EXPECT_EQ(g.points[1].color, "#B8962E");
    ASSERT_EQ(g.legend.size(), 2u);
    EXPECT_EQ(g.legend[0].label, "各層（150gal）");
    EXPECT_EQ(g.legend[1].label, "各層（300gal）");
}

TEST(LiqCharts, StrainChartHasTheFiveCurvesSwapped) {
    const plot::ChartSpec s = spec_gcy(nullptr);
    EXPECT_EQ(s.title, "繰返しせん断ひずみ γcy");
    EXPECT_EQ(s.xlim, (std::pair<double, double>{0, 40}));
    ASSERT_EQ(s.series.size(), 5u);
    const char* labels[] = {"8%", "4%", "2%", "1%", "0.5%"};
    for (size_t i = 0; i < 5; ++i) {
        const plot::Series& c = s.series[i];
        const Curve& src = GCY_CURVES.at(GCY_LEVELS[i]);
        ASSERT_EQ(c.pts.size(), 37u);
        // The source pairs hold the chart's y first and its x second, so they must be exchanged
        // for plotting.
        EXPECT_EQ(c.pts[1], QPointF(src[1].second, src[1].first));
        EXPECT_EQ(c.label, labels[i]);
        EXPECT_EQ(*c.label_at, QPointF(src.back().second, 0.5));
        EXPECT_EQ(c.label_anchor, "s");
        EXPECT_EQ(c.width, 1.6);
        // The levels run from 8% down to 0.5%, so the first three, 2% and above, are the dashed
        // grey ones.
        EXPECT_EQ(c.dash, i < 3);
        EXPECT_EQ(c.color, i < 3 ? "#5E5A52" : "#23476B");
    }
    EXPECT_EQ(s.series[4].label_at->x(), 25.9);
    ASSERT_EQ(s.legend.size(), 2u);
    EXPECT_EQ(s.legend[1].label, "各層（200gal）");
    EXPECT_TRUE(s.points.empty());
}

TEST(LiqCharts, FinesIncrementAndBeta) {
    // Depths 3 and 12 fall into different beta ranges. With both in one range the point colours
    // further down could not tell the curves apart.
    const LiqResult R = result_of({judged(3, 2, {{150, 1.2}}, 12), judged(12, 2, {{150, 1.2}}, 20)}, {150});
    const plot::ChartSpec d = spec_dnf(&R);
    EXPECT_EQ(d.title, "細粒分含有率と補正 N 値増分");
    ASSERT_EQ(d.series.size(), 1u);
    // The fixed values in judged() lie on this line: between 10 and 20 it rises 0.2 per percent,
    // so Fc 10.6 gives 6 + 0.6 x 0.2 = 6.12.
    EXPECT_EQ(d.series[0].pts, (std::vector<QPointF>{{0, 0}, {5, 0}, {10, 6}, {20, 8}, {50, 11}}));
    EXPECT_EQ(d.series[0].width, 1.8);
    ASSERT_EQ(d.points.size(), 2u);
    EXPECT_EQ(QPointF(d.points[0].x, d.points[0].y), QPointF(10.6, 6.12));
    EXPECT_EQ(d.points[0].color, FG_NG);
    EXPECT_TRUE(d.legend.empty());

    const plot::ChartSpec b = spec_beta(&R);
    EXPECT_EQ(b.yticks, (std::vector<double>{0, 0.25, 0.5, 0.75, 1}));
    EXPECT_EQ(b.xticks, (std::vector<double>{0, 10, 20, 30}));
    ASSERT_EQ(b.series.size(), 2u);
    EXPECT_EQ(b.series[0].pts.size(), 121u);
    EXPECT_EQ(b.series[0].label, "0≦z<10m");
    EXPECT_EQ(*b.series[0].label_at, QPointF(21.5, 0.25));
    EXPECT_EQ(b.series[0].label_anchor, "w");
    EXPECT_EQ(b.series[1].label, "10≦z<20m");
    EXPECT_EQ(*b.series[1].label_at, QPointF(9, 0.55));
    EXPECT_EQ(b.series[1].label_anchor, "e");
    EXPECT_EQ(b.series[1].color, "#B08A3E");
    ASSERT_EQ(b.points.size(), 2u);
    // Each point takes the colour of the curve for its depth range, here the upper one.
    EXPECT_EQ(b.points[0].color, "#23476B");
    EXPECT_EQ(b.points[1].color, "#B08A3E");
    EXPECT_EQ(QPointF(b.points[1].x, b.points[1].y), QPointF(20, 0.4));
}

TEST(LiqCharts, WithoutAResultOnlyTheFixedCurves) {
    for (const plot::ChartSpec& s : {spec_resist(nullptr), spec_gcy(nullptr), spec_dnf(nullptr), spec_beta(nullptr)}) {
        EXPECT_TRUE(s.points.empty()) << s.title.toStdString();
        EXPECT_FALSE(s.series.empty());
    }
    // the sample case's result gives one mark per judged layer and acceleration
    const ojson c = new_case();
    const LiqResult R = calculate(c);
    // Each of the 19 layers has one tl mark and two td marks, as the case selects two
    // accelerations: 57 in all. The strain chart lacks the tl marks, which leaves 38.
    EXPECT_EQ(spec_resist(&R).points.size(), 19u * 3);
    EXPECT_EQ(spec_gcy(&R).points.size(), 19u * 2);
    EXPECT_EQ(spec_beta(&R).points.size(), 19u);
    EXPECT_EQ(spec_profile(c, &R).series[0].pts.size(), 19u);
}
