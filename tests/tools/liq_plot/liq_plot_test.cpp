/*
 * Checks how a chart spec is turned into drawing operations and how these become SVG. Most tests
 * fill a spec from base(), send it through draw() into a recording backend and compare the
 * operations with pixel positions worked out by hand for one fixed plot rectangle. after_frame()
 * cuts off what is drawn up to the frame, leaving the data and the legend. The SVG tests call
 * SvgBackend directly to compare single elements, or to_svg for a complete document.
 */
#include <gtest/gtest.h>

#include <QRectF>
#include <QXmlStreamReader>

#include "tests/support/test_support.h"
#include "tests/tools/liq_plot/recording_backend.h"
#include "tools/liq/liq_plot.h"

using namespace torvi;
using namespace torvi::plot;
using torvi::test::Op;
using torvi::test::RecordingBackend;

namespace {

// 330 x 260 with the default margins: plot rectangle (52, 26) to (316, 220), 264 x 194.
ChartSpec base() {
    ChartSpec s;
    // These limits fix the scale used in the expected values: 264 / 50 = 5.28 px per x unit and
    // 194 / 20 = 9.7 px per y unit. y grows upwards unless invert_y is set.
    s.xlim = {0, 50};
    s.ylim = {0, 20};
    return s;
}

// Hands the backend back by value, so the recorded operations stay usable after the spec and the
// call are gone.
RecordingBackend draw(const ChartSpec& s, double W = 330, double H = 260) {
    RecordingBackend b;
    render(s, b, W, H);
    return b;
}

// The operations after the frame (the plot rectangle outlined in AXIS).
std::vector<Op> after_frame(const RecordingBackend& b) {
    // An AXIS outline alone does not identify the frame, because a legend box has one too. The
    // empty fill tells them apart, and bands have no outline. The first match ends the search, and
    // the copy starts right behind it.
    for (size_t i = 0; i < b.ops.size(); ++i)
        if (b.ops[i].kind == Op::Rect && b.ops[i].outline == AXIS && b.ops[i].fill.isEmpty())
            return {b.ops.begin() + static_cast<long>(i) + 1, b.ops.end()};
    // Without a frame the list is empty, so a test that expects operations fails on its counts.
    return {};
}

bool parses_as_xml(const QString& svg) {
    QXmlStreamReader r(svg);
    while (!r.atEnd()) r.readNext();
    // The reader also stops at the first error, so reaching the end proves nothing by itself. Only
    // hasError tells a complete document from a broken one.
    return !r.hasError();
}

}  // namespace

// The order matters because later operations cover earlier ones: bands must lie under the grid and
// the curves, and the legend on top of everything. One item of each sort is set, so each operation
// can be checked by its index.
TEST(ChartRender, DrawingOrderAndPlacement) {
    ChartSpec s = base();
    s.title = QStringLiteral("題");
    s.xlabel = QStringLiteral("x");
    s.ylabel = QStringLiteral("y");
    s.xticks = {25};
    s.yticks = {5};
    // Without x limits the band reaches across the whole plot, from 52 to 316.
    s.bands.push_back({0, 5, QStringLiteral("#111"), std::nullopt, std::nullopt});
    s.hlines.push_back({10, QStringLiteral("#222"), 1, true, QStringLiteral("h")});
    s.vlines.push_back({25, QStringLiteral("#333"), 2, false});
    Series ser;
    // The two points are opposite corners of the limits, which puts the series label exactly on
    // the plot's top right corner.
    ser.pts = {{0, 0}, {50, 20}};
    ser.label = QStringLiteral("s");
    s.series.push_back(ser);
    Point p;
    p.x = 25;
    p.y = 10;
    p.label = QStringLiteral("p");
    s.points.push_back(p);
    LegendItem li;
    li.label = QStringLiteral("l");
    s.legend.push_back(li);
    const RecordingBackend b = draw(s);
    std::vector<Op::Kind> kinds;
    for (const Op& o : b.ops) kinds.push_back(o.kind);
    using K = Op::Kind;
    // In groups: title; band; grid line and label of the x tick, then of the y tick; frame; the
    // two captions; hline with label; vline; series with label; point with label; legend mark with
    // text.
    const std::vector<K> want = {K::Text, K::Rect, K::Line, K::Text, K::Line, K::Text, K::Rect, K::Text, K::Text,
                                 K::Line, K::Text, K::Line, K::Line, K::Text, K::Dot, K::Text, K::Line, K::Text};
    EXPECT_EQ(kinds, want);
    const auto& o = b.ops;
    // title at (x0, 10), bold, main font
    EXPECT_EQ(o[0].text, "題");
    EXPECT_EQ(o[0].x, 52);
    EXPECT_EQ(o[0].y, 10);
    EXPECT_EQ(o[0].anchor, "w");
    EXPECT_TRUE(o[0].bold);
    EXPECT_FALSE(o[0].small);
    // band 0 .. 5 of 0 .. 20 at the bottom: y from 220 - 194 / 4 = 171.5 to 220
    EXPECT_EQ(o[1].fill, "#111");
    EXPECT_TRUE(o[1].outline.isEmpty());
    EXPECT_DOUBLE_EQ(o[1].y0, 171.5);
    EXPECT_DOUBLE_EQ(o[1].y1, 220);
    EXPECT_DOUBLE_EQ(o[1].x0, 52);
    EXPECT_DOUBLE_EQ(o[1].x1, 316);
    // x tick 25: grid line at 52 + 132 = 184, label below the plot
    EXPECT_EQ(o[2].pts, (std::vector<QPointF>{{184, 26}, {184, 220}}));
    EXPECT_EQ(o[2].color, GRID);
    EXPECT_EQ(o[3].text, "25");
    EXPECT_EQ(QPointF(o[3].x, o[3].y), QPointF(184, 224));
    EXPECT_EQ(o[3].anchor, "n");
    EXPECT_EQ(o[3].color, "#555");
    EXPECT_TRUE(o[3].small);
    // y tick 5: 220 - 48.5 = 171.5, label left of the plot
    EXPECT_EQ(o[4].pts, (std::vector<QPointF>{{52, 171.5}, {316, 171.5}}));
    // The label ends 4 px left of the plot edge at 52, level with its grid line.
    EXPECT_EQ(QPointF(o[5].x, o[5].y), QPointF(48, 171.5));
    EXPECT_EQ(o[5].anchor, "e");
    // frame, captions
    EXPECT_EQ(QRectF(QPointF(o[6].x0, o[6].y0), QPointF(o[6].x1, o[6].y1)), QRectF(QPointF(52, 26), QPointF(316, 220)));
    // Centred under the plot, (52 + 316) / 2 = 184, and 12 px above the bottom of the 260 px
    // picture.
    EXPECT_EQ(QPointF(o[7].x, o[7].y), QPointF(184, 248));
    EXPECT_EQ(o[7].anchor, "center");
    // Centred on the plot's height, (26 + 220) / 2 = 123.
    EXPECT_EQ(QPointF(o[8].x, o[8].y), QPointF(14, 123));
    EXPECT_EQ(o[8].angle, 90);
    EXPECT_TRUE(o[8].small);
    // hline at 10 (y 123) with its label at (x1 - 3, y - 2)
    EXPECT_EQ(o[9].pts, (std::vector<QPointF>{{52, 123}, {316, 123}}));
    EXPECT_TRUE(o[9].dash);
    EXPECT_EQ(QPointF(o[10].x, o[10].y), QPointF(313, 121));
    EXPECT_EQ(o[10].anchor, "se");
    EXPECT_EQ(o[10].color, "#222");
    // vline, series with its label at the last point
    EXPECT_EQ(o[11].pts, (std::vector<QPointF>{{184, 26}, {184, 220}}));
    EXPECT_EQ(o[11].width, 2);
    // The series sets neither width nor colour, so this and the next line pin the defaults.
    EXPECT_EQ(o[12].width, 1.5);
    EXPECT_EQ(o[12].color, INK);
    EXPECT_EQ(QPointF(o[13].x, o[13].y), QPointF(316, 26));
    EXPECT_EQ(o[13].anchor, "sw");
    // point with its defaults, label 7 px right
    EXPECT_EQ(o[14].r, 4);
    EXPECT_EQ(o[14].color, "#C2462E");
    EXPECT_EQ(o[14].shape, "o");
    // Point (25, 10) is at pixel (184, 123), so 7 px to the right is 191.
    EXPECT_EQ(QPointF(o[15].x, o[15].y), QPointF(191, 123));
    EXPECT_EQ(o[15].anchor, "w");
    // legend line item top left at (x0 + 8, y0 + 8)
    EXPECT_EQ(o[16].pts, (std::vector<QPointF>{{60, 34}, {76, 34}}));
    EXPECT_EQ(o[16].width, 2);
    EXPECT_EQ(QPointF(o[17].x, o[17].y), QPointF(80, 34));
    EXPECT_EQ(o[17].color, INK);
}

// Expected outcome for one series: how many points its line has, how many markers are drawn and
// whether its label appears.
struct SeriesCase {
    const char* what;
    std::vector<QPointF> pts;
    size_t line_pts;  // 0: no line
    size_t markers;
    bool label;
};
class ChartSeries : public ::testing::TestWithParam<SeriesCase> {};
TEST_P(ChartSeries, OnlyPointsInsideTheLimits) {
    ChartSpec s = base();
    Series ser;
    ser.pts = GetParam().pts;
    ser.marker = true;
    ser.label = QStringLiteral("lab");
    s.series.push_back(ser);
    const auto ops = after_frame(draw(s));
    size_t line_pts = 0, markers = 0;
    bool label = false;
    for (const Op& o : ops) {
        // The spec has no hlines, vlines or legend, so a line after the frame can only be the
        // series itself. The count stays 0 when none is drawn.
        if (o.kind == Op::Line) line_pts = o.pts.size();
        if (o.kind == Op::Dot) {
            ++markers;
            EXPECT_EQ(o.r, 2.2);
        }
        if (o.kind == Op::Text) label = true;
    }
    EXPECT_EQ(line_pts, GetParam().line_pts) << GetParam().what;
    EXPECT_EQ(markers, GetParam().markers) << GetParam().what;
    EXPECT_EQ(label, GetParam().label) << GetParam().what;
}
// In the third case the line goes straight from (0, 0) to (50, 20) once (60, 5) is gone, hence two
// points. The last case allows for rounding noise, so that a value meant to be on the limit is not
// lost.
static const SeriesCase SERIES_CASES[] = {
    {"one point inside: marker and label, no line", {{10, 5}}, 0, 1, true},
    {"none inside: nothing, not even the label", {{60, 5}, {10, -1}}, 0, 0, false},
    {"a point outside is dropped, not clamped", {{0, 0}, {60, 5}, {50, 20}}, 2, 2, true},
    {"on the limits within 1e-9", {{-1e-10, 0}, {50 + 1e-10, 20}}, 2, 2, true},
};
INSTANTIATE_TEST_SUITE_P(Chart, ChartSeries, ::testing::ValuesIn(SERIES_CASES));

TEST(ChartRender, PointOutsideLandsOnTheEdgeAndTheSamePointInASeriesIsDropped) {
    ChartSpec s = base();
    Point p;
    // Single points are clamped while series points are dropped: x 60 goes to the limit 50, pixel
    // 316, and y -3 goes to 0, pixel 220. The series below holds the same point to show the
    // difference.
    p.x = 60;
    p.y = -3;
    p.shape = QStringLiteral("d");
    s.points.push_back(p);
    Series ser;
    ser.pts = {{60, -3}};
    ser.label = QStringLiteral("gone");
    s.series.push_back(ser);
    const RecordingBackend b = draw(s);
    const auto dots = b.of(Op::Dot);
    ASSERT_EQ(dots.size(), 1u);
    EXPECT_EQ(QPointF(dots[0].x, dots[0].y), QPointF(316, 220));
    EXPECT_EQ(dots[0].shape, "d");
    // With no point left inside, the series has no place for its label, so the label is missing
    // too.
    EXPECT_EQ(b.text_op(QStringLiteral("gone")), nullptr);
}

TEST(ChartRender, BandOfTheTopTwoMetresFollowsInvertY) {
    for (bool inv : {true, false}) {
        ChartSpec s = base();
        s.invert_y = inv;
        // The band is given from 2 to 0, larger value first. The rectangle must still have its
        // smaller pixel y first, whichever way the axis runs.
        s.bands.push_back({2, 0, QStringLiteral("#F4C99B"), 10.0, 20.0});
        const auto rects = draw(s).of(Op::Rect);
        // The band and the frame, in this order, so index 0 is the band.
        ASSERT_EQ(rects.size(), 2u);
        const Op& r = rects[0];
        // 2 m of 20 is 19.4 px: at the top with invert_y (26 .. 45.4), else at the bottom (200.6 .. 220)
        EXPECT_NEAR(r.y0, inv ? 26 : 200.6, 1e-9);
        EXPECT_NEAR(r.y1, inv ? 45.4 : 220, 1e-9);
        // band x from 10 to 20 of 0 .. 50: 52 + 52.8 = 104.8 to 157.6
        EXPECT_NEAR(r.x0, 104.8, 1e-9);
        EXPECT_NEAR(r.x1, 157.6, 1e-9);
        EXPECT_EQ(r.fill, "#F4C99B");
    }
}

// first is where the first row starts: the left edge of its mark and the vertical middle of the
// row.
struct LegendCase {
    const char* legend_at;
    QPointF first;
};
class ChartLegend : public ::testing::TestWithParam<LegendCase> {};
TEST_P(ChartLegend, ThreeItemsThirteenPixelsApart) {
    ChartSpec s = base();
    s.legend_at = QString::fromLatin1(GetParam().legend_at);
    LegendItem box, dot, line;
    box.label = QStringLiteral("box");
    box.box = true;
    box.color = QStringLiteral("#EBA99C");
    dot.label = QStringLiteral("dot");
    dot.dot = true;
    dot.shape = QStringLiteral("s");
    dot.color = QStringLiteral("#D9822B");
    line.label = QStringLiteral("line");
    line.dash = true;
    // One item for each kind of mark. The third sets neither box nor dot, which makes it a line.
    s.legend = {box, dot, line};
    const auto ops = after_frame(draw(s));
    // Three marks, each followed by its text. Nothing else comes after the frame because the spec
    // holds no data.
    ASSERT_EQ(ops.size(), 6u);
    const double lx = GetParam().first.x(), ly = GetParam().first.y();
    EXPECT_EQ(ops[0].kind, Op::Rect);
    EXPECT_EQ(QRectF(QPointF(ops[0].x0, ops[0].y0), QPointF(ops[0].x1, ops[0].y1)), QRectF(lx, ly - 5, 16, 10));
    EXPECT_EQ(ops[0].outline, AXIS);
    EXPECT_EQ(ops[0].fill, "#EBA99C");
    EXPECT_EQ(ops[2].kind, Op::Dot);
    // The middle of the 16 px wide mark column, one row of 13 px further down.
    EXPECT_EQ(QPointF(ops[2].x, ops[2].y), QPointF(lx + 8, ly + 13));
    EXPECT_EQ(ops[2].r, 3.5);
    EXPECT_EQ(ops[2].shape, "s");
    EXPECT_EQ(ops[4].kind, Op::Line);
    EXPECT_EQ(ops[4].pts, (std::vector<QPointF>{{lx, ly + 26}, {lx + 16, ly + 26}}));
    EXPECT_TRUE(ops[4].dash);
    for (int i = 0; i < 3; ++i) {
        // Marks have the even indices and texts the odd ones, so item 2 has its text at index 5.
        const Op& t = ops[static_cast<size_t>(2 * i + 1)];
        EXPECT_EQ(QPointF(t.x, t.y), QPointF(lx + 20, ly + 13 * i));
        EXPECT_EQ(t.anchor, "w");
        EXPECT_TRUE(t.small);
        EXPECT_EQ(t.color, INK);
    }
}
static const LegendCase LEGEND_CASES[] = {
    {"br", {196, 186}},  // x1 - 120; y1 - 8 - 13 x 2, so the last item sits 8 px above the bottom
    {"", {60, 34}},      // x0 + 8, y0 + 8
    {"tr", {60, 34}},    // anything but "br" is the top left
};
INSTANTIATE_TEST_SUITE_P(Chart, ChartLegend, ::testing::ValuesIn(LEGEND_CASES));

struct FmtCase {
    double v;
    const char* text;
};
class TickFmt : public ::testing::TestWithParam<FmtCase> {};
TEST_P(TickFmt, SixDecimalsGeneralForm) { EXPECT_EQ(_fmt(GetParam().v), GetParam().text); }
// Rounding to six decimals takes the noise off 0.1 + 0.2 and turns 1e-7 into 0, without a minus
// sign for -1e-7. Six significant digits then remain, which is why 1234567 changes to exponent
// form.
static const FmtCase FMT_CASES[] = {
    {0.1 + 0.2, "0.3"}, {0, "0"}, {10, "10"}, {50, "50"}, {0.25, "0.25"}, {0.7, "0.7"},
    {1e-7, "0"}, {-1e-7, "0"}, {0.1234567, "0.123457"}, {1234567, "1.23457e+06"}, {-2.5, "-2.5"},
};
INSTANTIATE_TEST_SUITE_P(Chart, TickFmt, ::testing::ValuesIn(FMT_CASES));

TEST(ChartRender, TicksCarryingFloatingPointNoiseAreLabelledPlainly) {
    ChartSpec s = base();
    for (int k = 0; k <= 5; ++k) s.xticks.push_back(10.0 * k);
    s.ylim = {0, 0.7};
    // Several of these products are not the nearest double to their decimal: 0.1 * 3 is slightly
    // above 0.3, and 0.1 * 7 is slightly above the limit 0.7. The last tick must still get its
    // label.
    for (int k = 0; k <= 7; ++k) s.yticks.push_back(0.1 * k);
    const RecordingBackend b = draw(s);
    QStringList labels;
    for (const Op& o : b.of(Op::Text)) labels << o.text;
    // All x labels come before the y labels, so 0 appears twice.
    EXPECT_EQ(labels, (QStringList{"0", "10", "20", "30", "40", "50", "0", "0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7"}));
}

// Escaping is left to the SVG backend. If render did it, a backend that paints text directly would
// show the entities.
TEST(ChartRender, TextsReachTheBackendUnescaped) {
    ChartSpec s = base();
    s.title = QStringLiteral("a < b & c");
    EXPECT_NE(draw(s).text_op(QStringLiteral("a < b & c")), nullptr);
}

// ---- SVG -------------------------------------------------------------------------------------

struct AnchorCase {
    const char* anchor;
    const char* text_anchor;
    const char* dy;
};
class SvgAnchor : public ::testing::TestWithParam<AnchorCase> {};
TEST_P(SvgAnchor, TextAnchorAndDy) {
    SvgBackend b;
    // Small text gives font size 8. Not bold and at angle 0, it must have neither a font-weight
    // nor a transform attribute.
    b.text(10, 20, QStringLiteral("t"), QString::fromLatin1(GetParam().anchor), QStringLiteral("#555"), true, false, 0);
    ASSERT_EQ(b.elements.size(), 1);
    EXPECT_EQ(b.elements[0], QStringLiteral("<text x=\"10.0\" y=\"20.0\" dy=\"%1\" text-anchor=\"%2\" font-size=\"8\" fill=\"#555\">t</text>")
                                 .arg(QString::fromLatin1(GetParam().dy), QString::fromLatin1(GetParam().text_anchor)));
}
// The two directions are independent: e or w chooses end or start, otherwise middle, while n moves
// the text below the point and s puts its baseline on it. An unknown anchor is treated as the
// centre.
static const AnchorCase ANCHOR_CASES[] = {
    {"center", "middle", "0.35em"}, {"n", "middle", "0.9em"}, {"s", "middle", "0"},      {"e", "end", "0.35em"},
    {"w", "start", "0.35em"},       {"ne", "end", "0.9em"},   {"nw", "start", "0.9em"},  {"se", "end", "0"},
    {"sw", "start", "0"},           {"xyz", "middle", "0.35em"},
};
INSTANTIATE_TEST_SUITE_P(Svg, SvgAnchor, ::testing::ValuesIn(ANCHOR_CASES));

TEST(Svg, ElementsWithOneDecimal) {
    SvgBackend b;
    b.line({{1.25, 2}, {3.333, 40.06}}, QStringLiteral("#123"), 1.5, true);
    b.line({{0, 0}, {1, 1}}, QStringLiteral("#123"), 2, false);
    // The backend gets two corners but SVG needs a size: 11.55 - 1 is written as 10.6 and 7 - 2 as
    // 5.0. An empty fill becomes "none".
    b.rect(1, 2, 11.55, 7, QStringLiteral("#8E8676"), QString());
    // An empty outline leaves out the stroke attributes altogether.
    b.rect(1, 2, 3, 4, QString(), QStringLiteral("#F4C99B"));
    // r is half the side of the square: 2 x 2.8 = 5.6 wide, starting at 10 - 2.8 = 7.2.
    b.dot(10, 20, 2.8, QStringLiteral("#C2462E"), QStringLiteral("s"));
    // The tips of the diamond lie 1 px further out than r: 3.5 gives 4.5 from the centre.
    b.dot(10, 20, 3.5, QStringLiteral("#C2462E"), QStringLiteral("d"));
    b.dot(10, 20, 2.2, QStringLiteral("#C2462E"), QStringLiteral("o"));
    b.text(14, 123, QStringLiteral("深度 <&\"'>"), QStringLiteral("center"), INK, false, true, 90);
    const QStringList want = {
        // 1.25 is exact in binary and rounds half to even
        R"(<polyline points="1.2,2.0 3.3,40.1" fill="none" stroke="#123" stroke-width="1.5" stroke-dasharray="4,3"/>)",
        R"(<polyline points="0.0,0.0 1.0,1.0" fill="none" stroke="#123" stroke-width="2"/>)",
        R"(<rect x="1.0" y="2.0" width="10.6" height="5.0" fill="none" stroke="#8E8676" stroke-width="0.8"/>)",
        R"(<rect x="1.0" y="2.0" width="2.0" height="2.0" fill="#F4C99B"/>)",
        R"(<rect x="7.2" y="17.2" width="5.6" height="5.6" fill="#C2462E"/>)",
        R"(<polygon points="10.0,15.5 14.5,20.0 10.0,24.5 5.5,20.0" fill="#C2462E"/>)",
        R"(<circle cx="10.0" cy="20.0" r="2.2" fill="#C2462E"/>)",
        QStringLiteral(R"x(<text x="14.0" y="123.0" dy="0.35em" text-anchor="middle" font-size="9" fill="#2B2A28" font-weight="bold" transform="rotate(90 14.0 123.0)">深度 &lt;&amp;&quot;&#x27;&gt;</text>)x"),
    };
    EXPECT_EQ(b.elements, want);
}

TEST(Svg, OneSvgElementThatParsesAndRenders) {
    ChartSpec s = base();
    s.title = QStringLiteral("<題> & 'x'");
    s.xlabel = QStringLiteral("N 値");
    s.ylabel = QStringLiteral("深度");
    s.xticks = {0, 25, 50};
    Series ser;
    ser.pts = {{0, 0}, {50, 20}};
    ser.dash = true;
    s.series.push_back(ser);
    const QString svg = to_svg(s);
    EXPECT_TRUE(svg.startsWith(QStringLiteral(
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="330" height="260" viewBox="0 0 330 260" font-family="sans-serif">)")));
    EXPECT_TRUE(svg.endsWith(QStringLiteral("</svg>")));
    EXPECT_TRUE(svg.contains(QStringLiteral("&lt;題&gt; &amp; &#x27;x&#x27;")));
    EXPECT_FALSE(svg.contains(QStringLiteral("<題>")));
    EXPECT_TRUE(parses_as_xml(svg));
    // The optional arguments are width, then height, replacing the 330 x 260 checked above.
    EXPECT_TRUE(to_svg(s, 215, 360).contains(QStringLiteral(R"(viewBox="0 0 215 360")")));
}
