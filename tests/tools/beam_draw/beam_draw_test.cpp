/*
 * Checks the drawing side of the beam tool at two levels: the geometry functions, whose typed
 * items carry exact coordinates, and the SVG strings, which are read back as XML. Shared helpers
 * come first: one reads an SVG into texts, height and line positions, and others build cases and
 * span results by hand, so that the expected numbers can be worked out on paper. The load figure
 * tests follow, then the moment diagram, then a table of symbol positions and a run that paints
 * the shapes with odd numbers. The tests share no state and may run in any order.
 */
#include <cmath>
#include <map>

#include <QImage>
#include <QPainter>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include "core/numbers.h"
#include "tests/support/test_support.h"
#include "tools/beam/beam_calc.h"
#include "tools/beam/beam_draw.h"

using namespace torvi;
using namespace torvi::beam;

namespace {

// The texts of an SVG fragment, after checking that it is well-formed XML.
struct Svg {
    bool ok = false;
    QString error;
    // Read back through the XML reader, so entities are already resolved: a text written as
    // "Q=&lt;2&gt;" is held here as "Q=<2>".
    QStringList texts;
    std::map<QString, int> elements;
    // Stays 0 when no svg element is met, so a height check also fails on an empty string.
    double height = 0;
    std::vector<double> line_y;  // y1 of every horizontal line
};

// Walks the stream once and collects while reading. Nothing is thrown on bad XML: the caller has
// to test ok, and what was gathered before the error stays in the result.
Svg parse_svg(const QString& s) {
    Svg out;
    QXmlStreamReader r(s);
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            out.elements[r.name().toString()]++;
            const auto a = r.attributes();
            if (r.name() == QLatin1String("svg")) {
                out.height = a.value("height").toDouble();
                // The fragment has to declare the SVG namespace itself. A failed EXPECT in this
                // helper marks the calling test as failed but lets the reading go on.
                EXPECT_EQ(r.namespaceUri(), QLatin1String("http://www.w3.org/2000/svg"));
            }
            // The two ends are compared as printed text, so a line counts as horizontal when both
            // show the same digits.
            if (r.name() == QLatin1String("line") && a.value("y1") == a.value("y2"))
                out.line_y.push_back(a.value("y1").toDouble());
            // Moves the reader on to the closing tag. A child element inside the text raises a
            // reader error by default, which then shows up as ok being false.
            if (r.name() == QLatin1String("text")) out.texts << r.readElementText();
        }
    }
    // atEnd() is also true once an error has occurred, so the loop ends either way and only
    // hasError() tells a finished document from a broken one.
    out.ok = !r.hasError();
    out.error = r.errorString();
    return out;
}

// Builds a span result without running the analysis. The caller must keep the end moments and the
// curve consistent, since ML and MR are stored as given and not derived from the curve: with MR =
// 120 the curve should end at -120.
SpanResult span_result(double L, double ML, double MR, std::function<double(double)> curve, FixedSide cant = {},
                       double QL = 10, double QR = 10) {
    SpanResult r;
    r.L = L;
    r.ML = ML;
    r.MR = MR;
    r.QL = QL;
    r.QR = QR;
    r.cant = cant;
    r.curve.resize(NPTS);
    for (int k = 0; k <= NDIV; ++k) r.curve[k] = curve(L * k / NDIV);
    // Only a span held at both ends gets a span moment; for a cantilever Mc is left unset. The
    // maximum is signed, so a large hogging value at a support doesn't count: parabola(6, 90, 0,
    // 120) is 40x - 10x², which gives Mc = 40 at x = 2 although the end value is -120.
    if (!cant) {
        double mx = r.curve[0];
        for (double v : r.curve) mx = std::max(mx, v);
        r.Mc = mx;
    }
    return r;
}

// A simply supported parabola of peak m between end moments ML and MR (top tension positive).
std::function<double(double)> parabola(double L, double m, double ML, double MR) {
    // Sagging is positive here, so the straight line between the end moments is subtracted: the
    // value is -ML at x = 0 and -MR at x = L. The capture is by value because the function
    // outlives the arguments.
    return [=](double x) { return 4 * m * x * (L - x) / (L * L) - (ML * (1 - x / L) + MR * x / L); };
}

MomentStyle style(bool center, const std::string& fmt = "%.0f") {
    MomentStyle st;
    st.center = center;
    st.fmt = fmt;
    return st;
}

ojson axes_case(std::vector<std::string> axes) {
    ojson c = new_case("t");
    // Starting from an empty array drops the names new_case set, so the case holds exactly the
    // names given, blank ones included.
    c["axes"] = ojson::array();
    for (auto& a : axes) c["axes"].push_back(a);
    return c;
}

// Picks the items of one type and keeps those whose sup flag matches, in drawing order: true for
// values at supports, false for values within a span. T must have a sup member.
template <class T>
std::vector<T> labels_of_kind(const std::vector<MomentItem>& items, bool sup) {
    std::vector<T> out;
    for (const auto& l : items_of<T>(items))
        if (l.sup == sup) out.push_back(l);
    return out;
}

}  // namespace

// ---- load figures ---------------------------------------------------------------------

TEST(ShapeGeometry, ZeroSpanDrawsOnlyTheBeamAndTheWall) {
    for (const char* shape : {"uni", "P_half", "C_uni", "C_tip"}) {
        const auto items = shape_geometry(shape, demo_prm(shape), 0.0, 10, 50, 100, 40);
        // rfind with start position 0 can match only at the beginning, so this is a prefix test:
        // "C_uni" is a cantilever, "uni" is not.
        const bool cant = std::string(shape).rfind("C_", 0) == 0;
        EXPECT_EQ(items.size(), cant ? 2u : 1u) << shape;
        EXPECT_EQ(items_of<shape_item::Beam>(items).size(), 1u);
        EXPECT_EQ(items_of<shape_item::Wall>(items).size(), cant ? 1u : 0u);
    }
}

TEST(ShapeGeometry, OutlineFillsTheSameHeightWhateverW) {
    // trap45 on L 6 capped at 1.2: the plateau reaches y0 - 2 - 0.85·h for any w.
    for (double w : {1.0, 250.0}) {
        const ojson prm{{"A", 1.2}, {"w", w}};
        const auto polys = items_of<shape_item::Poly>(shape_geometry("trap45", prm, 6.0, 10, 100, 120, 40));
        ASSERT_EQ(polys.size(), 1u);
        const auto& pts = polys[0].pts;
        ASSERT_EQ(pts.size(), 63u);  // closed along the beam: two ends and 61 samples
        EXPECT_DOUBLE_EQ(pts.front().y(), 98);
        EXPECT_DOUBLE_EQ(pts.back().y(), 98);
        // Index 0 is the closing point on the beam, so sample k sits at index k + 1 and the middle
        // one of samples 0 to 60 is pts[31]. Its height is 100 - 2 - 34 = 64, and its x is 10 +
        // 120 / 2 = 70.
        EXPECT_DOUBLE_EQ(pts[31].y(), 100 - 2 - 0.85 * 40);  // mid-span
        EXPECT_DOUBLE_EQ(pts[31].x(), 70);
    }
}

TEST(ShapeGeometry, CantileverHeldRightHasItsWallAndLoadMirrored) {
    const ojson prm{{"A", 0.6}, {"P", 5}};
    const auto left = shape_geometry("C_Pa", prm, 2.4, 0, 50, 120, 40, 'L');
    const auto right = shape_geometry("C_Pa", prm, 2.4, 0, 50, 120, 40, 'R');
    EXPECT_DOUBLE_EQ(items_of<shape_item::Wall>(left)[0].x, 0);
    EXPECT_DOUBLE_EQ(items_of<shape_item::Wall>(right)[0].x, 120);
    // A / L is 0.6 / 2.4, a quarter of the 120 wide figure: 30 from the wall at the left, or 120 -
    // 30 = 90 when the wall is at the right.
    EXPECT_DOUBLE_EQ(items_of<shape_item::Arrow>(left)[0].x, 30);
    EXPECT_DOUBLE_EQ(items_of<shape_item::Arrow>(right)[0].x, 90);
    // The report symbols follow: the dimension A runs from the wall at the right.
    const QString svg = shape_svg("C_Pa", prm, 2.4, 130, 40, 'R');
    // Matches the printed attributes, so their order and the single decimal count too. The
    // dimension is 126 - 95.5 = 30.5 long, a quarter of a span drawn 122 wide.
    EXPECT_TRUE(svg.contains(QStringLiteral("x1=\"126.0\" y1=\"59.0\" x2=\"95.5\" y2=\"59.0\""))) << svg.toStdString();
}

TEST(ShapeGeometry, PointLoadsOfP1P2FollowTheShownPairs) {
    // B and P2 both 0: P1 and P3 only, labelled apart.
    const ojson p13{{"A", 1}, {"B", 0}, {"C", 2}, {"P1", 10}, {"P2", 0}, {"P3", 5}};
    const auto arrows = items_of<shape_item::Arrow>(shape_geometry("P1P2", p13, 6, 0, 50, 120, 40));
    ASSERT_EQ(arrows.size(), 2u);
    // Distances add up from the left end: P1 is at 1 m, P3 at 1 + 0 + 2 = 3 m, and 120 units over
    // 6 m make 20 per metre, hence 20 and 60.
    EXPECT_DOUBLE_EQ(arrows[0].x, 20);
    EXPECT_DOUBLE_EQ(arrows[1].x, 60);
    EXPECT_DOUBLE_EQ(arrows[0].y1, 50 - 0.8 * 40);
    EXPECT_DOUBLE_EQ(arrows[0].y2, 48);
    const Svg s13 = parse_svg(shape_svg("P1P2", p13, 6));
    ASSERT_TRUE(s13.ok) << s13.error.toStdString();
    EXPECT_TRUE(s13.texts.contains("P1"));
    EXPECT_TRUE(s13.texts.contains("P3"));
    EXPECT_FALSE(s13.texts.contains("B"));

    // P2 and P3 at the same place share one label; C = 0 draws no dimension C.
    const ojson p23{{"A", 1}, {"B", 2}, {"C", 0}, {"P1", 10}, {"P2", 4}, {"P3", 5}};
    // P2 is at 1 + 2 = 3 m, and with C = 0 P3 falls on the same point.
    const Svg s23 = parse_svg(shape_svg("P1P2", p23, 6));
    EXPECT_TRUE(s23.texts.contains(QStringLiteral("P2・P3")));
    EXPECT_FALSE(s23.texts.contains("C"));

    // A point beyond the span draws no arrow.
    const ojson out{{"A", 7}, {"P1", 10}};
    EXPECT_TRUE(items_of<shape_item::Arrow>(shape_geometry("P1P2", out, 6, 0, 50, 120, 40)).empty());

    // A point whose position rounds just past the support (2.7 + 5.4 > 8.1 in binary) is drawn
    // on the support, as the analysis keeps it.
    const ojson edge{{"A", 2.7}, {"B", 5.4}, {"C", 0}, {"P1", 10}, {"P2", 5}, {"P3", 0}};
    const auto at_edge = items_of<shape_item::Arrow>(shape_geometry("P1P2", edge, 8.1, 0, 50, 120, 40));
    ASSERT_EQ(at_edge.size(), 2u);
    // Scaling the unrounded sum would be just over 120, and a strict test against the span would
    // drop the arrow altogether. P3 is 0 and adds no third arrow.
    EXPECT_DOUBLE_EQ(at_edge[1].x, 120);
}

TEST(ShapeGeometry, ACountTheEngineRefusesDrawsNoPoints) {
    const ojson prm{{"P", 10}, {"n", 1e9}};
    // One arrow per point would mean a billion items here, so the count has to be dealt with
    // before any loop over the points. Neither call may throw, and the SVG must still be complete
    // XML.
    EXPECT_NO_THROW(shape_geometry("P_n", prm, 6, 0, 50, 120, 40));
    EXPECT_TRUE(parse_svg(shape_svg("P_n", prm, 6)).ok);
}

TEST(ShapeSvg, EveryShapeIsWellFormedXml) {
    std::vector<std::string> keys = SHAPE_KEYS;
    keys.insert(keys.end(), CANT_KEYS.begin(), CANT_KEYS.end());
    for (const auto& key : keys)
        for (char fixed : {'L', 'R'})
            for (bool annotate : {true, false}) {
                const bool cant = key.rfind("C_", 0) == 0;
                const Svg s = parse_svg(shape_svg(key, demo_prm(key), cant ? DEMO_L_CANT : DEMO_L, 130, 40, fixed,
                                                  annotate));
                EXPECT_TRUE(s.ok) << key << ": " << s.error.toStdString();
                // The height depends only on whether symbols are drawn: 12 + 40 + 22 = 74 with
                // them, 40 + 8 = 48 without, for a figure height of 40. The shape and the held
                // side make no difference.
                EXPECT_DOUBLE_EQ(s.height, annotate ? 12 + 40 + 22 : 40 + 8);
                EXPECT_EQ(s.texts.isEmpty(), !annotate) << key;
            }
}

// ---- moment diagram -------------------------------------------------------------------

TEST(MomentRows, RowsOfThree) {
    // Default results are enough, because the expected rows depend on the number of spans and the
    // row length alone. An empty list gives no rows at all, not one empty row.
    std::vector<SpanResult> res(5);
    const ojson c = new_case();
    EXPECT_EQ(default_per_row(5), 3);
    EXPECT_EQ(moment_rows(c, res), (std::vector<std::vector<int>>{{0, 1, 2}, {3, 4}}));
    EXPECT_EQ(moment_rows(c, res, 2), (std::vector<std::vector<int>>{{0, 1}, {2, 3}, {4}}));
    EXPECT_TRUE(moment_rows(c, {}).empty());
}

TEST(MomentGeometry, FiveSpansShareOneScaleAndOneSpanWidth) {
    ojson c = sample_case();
    const auto res = rc_analyze(c);
    ASSERT_EQ(res.size(), 5u);
    const double width = 620, row_h = 120;
    const auto items = moment_geometry(c, res, width, row_h);
    const auto boxes = items_of<moment_item::Span>(items);
    ASSERT_EQ(boxes.size(), 5u);
    // Equal spans are equally wide in the full and in the short row.
    const double w0 = boxes[0].x2 - boxes[0].x1;
    // The 48 is a margin of 24 on each side, which is also where the first span of a row starts.
    // The divisor is the row length of three, even for the second row with its two spans.
    EXPECT_NEAR(w0, (width - 48) / 3, 1e-9);
    EXPECT_NEAR(boxes[3].x2 - boxes[3].x1, w0, 1e-9);
    EXPECT_DOUBLE_EQ(boxes[3].x1, 24);
    EXPECT_EQ(boxes[3].row, 1);
    // Row 1 starts at 120 and the box begins 2 below that.
    EXPECT_DOUBLE_EQ(boxes[3].y1, 122);

    // One vertical scale: 0.26·row_h over the largest magnitude of any curve.
    double mx = 0;
    for (const auto& r : res)
        for (double v : r.curve) mx = std::max(mx, std::abs(v));
    const double scale = 0.26 * row_h / mx;
    const auto curves = items_of<moment_item::Curve>(items);
    ASSERT_EQ(curves.size(), 5u);
    for (int i : {0, 4}) {
        const double base = curves[i].row * row_h + 0.46 * row_h;
        ASSERT_EQ(curves[i].pts.size(), 121u);  // 720 intervals sampled every 6
        // Point 60 is curve sample 60 · 6 = 360, the middle of the span. A positive moment is
        // added to y, so sagging is drawn downwards, below the base line.
        EXPECT_NEAR(curves[i].pts[60].y(), base + res[i].curve[360] * scale, 1e-9);
    }
    // Six joints named by the axes, reactions at each.
    const auto axes = items_of<moment_item::Axis>(items);
    // The first row has three spans and four joints (indices 0 to 3), the second has two spans and
    // three joints (4 to 6).
    ASSERT_EQ(axes.size(), 7u);  // the joint X11 ends row 1 and starts row 2
    EXPECT_EQ(axes[0].text, "X8");
    EXPECT_EQ(axes[3].text, "X11");
    EXPECT_EQ(axes[4].text, "X11");
    EXPECT_EQ(axes[6].text, "X13");
    const auto reacts = items_of<moment_item::React>(items);
    ASSERT_EQ(reacts.size(), 7u);
    // An inner joint carries the shear from both neighbours: the right end of span 0 plus the left
    // end of span 1.
    EXPECT_EQ(reacts[1].text, qfmt_fixed(res[0].QR + res[1].QL, 1));
}

TEST(MomentGeometry, SupportValuesMergeToTheLarger) {
    const ojson c = axes_case({"A", "B", "C"});
    const std::vector<SpanResult> res = {span_result(6, 0, 120, parabola(6, 90, 0, 120)),
                                         span_result(6, 118, 0, parabola(6, 90, 118, 0))};
    const auto items = moment_geometry(c, res, 620, 120);
    const auto sup = labels_of_kind<moment_item::Label>(items, true);
    // The spans report 120 and 118 for joint B, but one label is drawn. The outer ends have moment
    // 0 and get none.
    ASSERT_EQ(sup.size(), 1u);
    EXPECT_EQ(sup[0].text, "120");
    EXPECT_EQ(sup[0].anchor, 's');
    const double scale = 0.26 * 120 / 120;
    // Hogging is drawn above the base line, and the label stands 3 above the curve: 55.2 - 31.2 -
    // 3 = 21.
    EXPECT_DOUBLE_EQ(sup[0].y, 0.46 * 120 - 120 * scale - 3);
    // In-span values are the span moments Mc, one per span, below the curve.
    const auto mid = labels_of_kind<moment_item::Label>(items, false);
    ASSERT_EQ(mid.size(), 2u);
    EXPECT_EQ(mid[0].text, qfmt_fixed(*res[0].Mc, 0));
    EXPECT_EQ(mid[0].anchor, 'n');
}

TEST(MomentGeometry, LeftCantileverHasAFreeTip) {
    const ojson c = axes_case({"", "Y1", ""});
    const std::vector<SpanResult> res = {
        span_result(2, 0, 40, [](double x) { return -10 * x * x; }, 'R', 0, 20),
        span_result(6, 40, 0, parabola(6, 45, 40, 0)),
    };
    const auto items = moment_geometry(c, res, 620, 120);
    const auto boxes = items_of<moment_item::Span>(items);
    const double x0 = boxes[0].x1, x1 = boxes[1].x1;
    // The tip has no support, so no tick, reaction or moment label may stand at its x. Its axis
    // name is still drawn.
    for (const auto& t : items_of<moment_item::Tick>(items)) EXPECT_NE(t.x, x0);
    for (const auto& r : items_of<moment_item::React>(items)) EXPECT_NE(r.x, x0);
    for (const auto& l : items_of<moment_item::Label>(items)) EXPECT_NE(l.x, x0);
    // Joint 1 carries the reaction of both spans and the support value 40; blank axes are numbered.
    const auto reacts = items_of<moment_item::React>(items);
    ASSERT_EQ(reacts.size(), 2u);
    // 20 from the cantilever and 10 from the next span.
    EXPECT_EQ(reacts[0].text, "30.0");
    EXPECT_DOUBLE_EQ(reacts[0].x, x1);
    const auto axes = items_of<moment_item::Axis>(items);
    EXPECT_EQ(axes[0].text, "1");
    EXPECT_EQ(axes[1].text, "Y1");
    EXPECT_EQ(axes[2].text, "3");
    const auto sup = labels_of_kind<moment_item::Label>(items, true);
    ASSERT_EQ(sup.size(), 1u);
    EXPECT_EQ(sup[0].text, "40");
    // The cantilever gets no in-span value in either mode.
    for (bool center : {false, true}) {
        const auto mid = labels_of_kind<moment_item::Label>(moment_geometry(c, res, 620, 120, style(center)), false);
        ASSERT_EQ(mid.size(), 1u);
        // An x at or right of joint 1 shows that the one value left belongs to the second span.
        EXPECT_GE(mid[0].x, x1);
    }
}

TEST(MomentGeometry, SmallSpanValueOnlyWithCenter) {
    const ojson c = new_case();
    const std::vector<SpanResult> res = {span_result(6, 0, 0, parabola(6, 0.4, 0, 0))};
    // By default a span moment of 0.4 gets no label; the center mode shows it, at mid-span.
    EXPECT_TRUE(labels_of_kind<moment_item::Label>(moment_geometry(c, res, 620, 120), false).empty());
    const auto mid =
        labels_of_kind<moment_item::Label>(moment_geometry(c, res, 620, 120, style(true, "%.1f")), false);
    ASSERT_EQ(mid.size(), 1u);
    EXPECT_EQ(mid[0].text, "0.4");
    // A lone span keeps the width of a span in a row of three.
    const auto box = items_of<moment_item::Span>(moment_geometry(c, res, 620, 120))[0];
    EXPECT_NEAR(box.x2 - box.x1, (620 - 48) / 3.0, 1e-9);
    EXPECT_DOUBLE_EQ(mid[0].x, box.x1 + (box.x2 - box.x1) / 2);
}

TEST(MomentGeometry, SubSupportsOfTheSteelTool) {
    // A wind beam of one span with a weak-axis support at mid-span: wL²/32 hogging there.
    const double L = 6, w = 1;
    const auto curve = [=](double x) {
        // u is the distance from the nearer end, so both halves follow the same expression. At x =
        // 3 it gives 3.375 - 4.5 = -1.125.
        const double h = L / 2, u = x <= h ? x : L - x;
        return 3.0 / 8 * w * h * u - w * u * u / 2;
    };
    const std::vector<SpanResult> res = {span_result(L, 0, 0, curve)};
    MomentStyle st = style(true, "%.1f");
    // One list per span, each entry holding the place as a fraction of the span and the reaction.
    // 1.25 · 1 · 3 = 3.75 is printed as "3.8".
    st.sub_sup = {{{0.5, 1.25 * w * L / 2}}};
    const auto items = moment_geometry(new_case(), res, 620, 120, st);
    const auto box = items_of<moment_item::Span>(items)[0];
    const double xm = box.x1 + (box.x2 - box.x1) / 2;
    const auto ticks = items_of<moment_item::Tick>(items);
    EXPECT_EQ(std::count_if(ticks.begin(), ticks.end(), [&](const auto& t) { return std::abs(t.x - xm) < 1e-9; }), 1);
    const auto reacts = items_of<moment_item::React>(items);
    EXPECT_TRUE(std::any_of(reacts.begin(), reacts.end(), [&](const auto& r) { return r.text == "3.8" && r.x == xm; }));
    // The hogging value wL²/32 = 1.125 at the support is a support label; no mid-span value.
    const auto sup = labels_of_kind<moment_item::Label>(items, true);
    ASSERT_EQ(sup.size(), 1u);
    EXPECT_EQ(sup[0].text, "1.1");
    EXPECT_DOUBLE_EQ(sup[0].x, xm);
    EXPECT_EQ(sup[0].anchor, 's');
    EXPECT_TRUE(labels_of_kind<moment_item::Label>(items, false).empty());
    // Without the support the mid-span value is shown.
    st.sub_sup.clear();
    EXPECT_EQ(labels_of_kind<moment_item::Label>(moment_geometry(new_case(), res, 620, 120, st), false).size(), 1u);
}

TEST(MomentSvg, PadMovesEachRowDown) {
    ojson c = sample_case();
    const auto res = rc_analyze(c);
    const double row_h = 100, pad = 14;
    const std::vector<MomentMark> marks = {{0, 0.5, QStringLiteral("M=1")}, {4, 1.0, QStringLiteral("Q=<2>")}};
    const QString svg = moment_svg(c, res, 620, row_h, marks, {}, pad);
    const Svg s = parse_svg(svg);
    ASSERT_TRUE(s.ok) << s.error.toStdString();
    // The five spans take two rows, and each row grows by the pad: 2 · 114 = 228.
    EXPECT_DOUBLE_EQ(s.height, 2 * (row_h + pad));
    // Base lines: the first row's moved by 14, the second row's by 28.
    EXPECT_NE(std::find(s.line_y.begin(), s.line_y.end(), 0.46 * row_h + pad), s.line_y.end());
    // std::find compares exactly: the lines are expected at 60 and 174, and both must come back
    // unchanged from the printed attributes. Sizes with more decimals may need a tolerance.
    EXPECT_NE(std::find(s.line_y.begin(), s.line_y.end(), row_h + 0.46 * row_h + 2 * pad), s.line_y.end());
    EXPECT_TRUE(s.texts.contains(QStringLiteral("Q=<2>")));
    EXPECT_TRUE(svg.contains(QStringLiteral("Q=&lt;2&gt;")));
    // With marks the labels get a white halo.
    EXPECT_TRUE(svg.contains(QStringLiteral("stroke=\"#fff\"")));
    EXPECT_FALSE(moment_svg(c, res, 620, row_h).contains(QStringLiteral("stroke=\"#fff\"")));
}

TEST(MomentSvg, AxisNamesAreEscaped) {
    ojson c = sample_case();
    c["axes"][0] = "<&>";
    c["axes"][1] = "\"'";
    const auto res = rc_analyze(c);
    const QString svg = moment_svg(c, res);
    // The raw string shows that the escape took place, the parsed text further down that the name
    // survives it unchanged. The quotes are checked only after parsing, so either way of writing
    // them passes.
    EXPECT_TRUE(svg.contains(QStringLiteral(">&lt;&amp;&gt;</text>")));
    const Svg s = parse_svg(svg);
    ASSERT_TRUE(s.ok) << s.error.toStdString();
    EXPECT_TRUE(s.texts.contains(QStringLiteral("<&>")));
    EXPECT_TRUE(s.texts.contains(QStringLiteral("\"'")));
}

TEST(MomentGeometry, JointNamesFollowTheSpanNames) {
    // Blank, white-space (U+3000 included), missing and non-text names are numbered alike.
    ojson c = new_case();
    // Four entries for five joints: the last joint has no entry at all, and the 7 is a number, not
    // a text. A replaced name is the joint's index plus one, so joint 1 reads "2".
    c["axes"] = ojson::parse(R"(["X1", "", " 　", 7])");
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(span_name(c, i), (joint_name(c, i) + "-" + joint_name(c, i + 1)).toStdString()) << i;
    EXPECT_EQ(joint_name(c, 1), "2");
    EXPECT_EQ(joint_name(c, 4), "5");
}

// Where the symbols of a few shapes sit, in the report and on the legend tiles.
struct SymbolCase {
    const char* shape;
    // JSON text, parsed when the case runs.
    const char* prm;
    bool legend;
    ShapeSymbol::Kind kind;
    // Position along the span, in the same unit as the span length 6.0 the test passes.
    double a;
    const char* text;
};

// Each table row runs as a test of its own, so one wrong position doesn't hide the others.
class ShapeSymbols : public ::testing::TestWithParam<SymbolCase> {};

TEST_P(ShapeSymbols, SitWhereTheTableSays) {
    const SymbolCase& sc = GetParam();
    const auto syms = shape_symbols(sc.shape, ojson::parse(sc.prm), 6.0, sc.legend);
    // One matching symbol is enough, and further symbols of the shape are ignored. Kind, place and
    // text must all match in the same symbol.
    const bool found = std::any_of(syms.begin(), syms.end(), [&](const ShapeSymbol& s) {
        return s.kind == sc.kind && std::abs(s.a - sc.a) < 1e-9 && s.text == QString::fromUtf8(sc.text);
    });
    EXPECT_TRUE(found) << sc.shape << (sc.legend ? " legend " : " report ") << sc.text << " at " << sc.a;
}

// Some rows can be worked out: n = 2.9 counts as 2 points, so the label is at 6 / (2 + 1) = 2.0; B
// = 1.2 is measured from the right end, 6 - 1.2 = 4.8; A = 9 lies beyond the span and is held at
// 6.0. The 45° mark is at 0.45 · A in the report (0.54 for A = 1.2) and at 0.5 · A on the legend.
INSTANTIATE_TEST_SUITE_P(
    Table, ShapeSymbols,
    ::testing::Values(SymbolCase{"uni", R"({"A": 1})", false, ShapeSymbol::WidthMark, 0.24, "A"},
                      SymbolCase{"uni", R"({"A": 1})", true, ShapeSymbol::WidthMark, 0.48, "A"},
                      SymbolCase{"uni", R"({"A": 1, "w": 2})", false, ShapeSymbol::WLabel, 3.0, "w"},
                      SymbolCase{"P_n", R"({"n": 2.9})", false, ShapeSymbol::LoadLabel, 2.0, "n×P"},
                      SymbolCase{"P_n", R"({"n": 0})", false, ShapeSymbol::Dimension, 0.0, "L/(n+1)"},
                      SymbolCase{"P_n", R"({"n": 3})", true, ShapeSymbol::LoadLabel, 3.0, "n×P"},
                      SymbolCase{"trap45", R"({"A": 1.2})", false, ShapeSymbol::Angle, 0.54, "45°"},
                      SymbolCase{"trap45", R"({"A": 1.2})", true, ShapeSymbol::Angle, 0.6, "45°"},
                      SymbolCase{"part", R"({"A": 2, "B": 2})", false, ShapeSymbol::WidthMark, 2.12, "C"},
                      SymbolCase{"part", R"({"A": 2, "B": 2})", true, ShapeSymbol::WidthMark, 3.98, "D"},
                      SymbolCase{"trap", R"({"A": 1.5, "B": 1.2})", false, ShapeSymbol::Dimension, 4.8, "B"},
                      SymbolCase{"C_Pa", R"({"A": 9})", false, ShapeSymbol::LoadLabel, 6.0, "P"},
                      SymbolCase{"C_45", R"({"A": 1.6})", false, ShapeSymbol::Angle, 0.72, "45°"}));

TEST(ShapePainting, EveryShapePaintsWhateverItsNumbers) {
    // The preview paints while the user types: zero spans, negative sizes, huge counts.
    QImage img(160, 110, QImage::Format_ARGB32);
    std::vector<std::string> keys = SHAPE_KEYS;
    keys.insert(keys.end(), CANT_KEYS.begin(), CANT_KEYS.end());
    // Each entry is off in its own way on a span of 6: A and D negative, B beyond the end, C zero
    // and n far too large to draw.
    const ojson odd = ojson::parse(R"({"A": -1, "B": 40, "C": 0, "D": -2, "P": 5, "n": 1e9, "w": 3})");
    // Declared after the image, so the painter is destroyed first; a paint device must outlive its
    // painter. The pixels are never looked at, only that painting doesn't throw.
    QPainter p(&img);
    for (const auto& key : keys)
        for (double L : {0.0, 6.0})
            for (const ojson& prm : {demo_prm(key), odd}) {
                EXPECT_NO_THROW(draw_shape(p, key, prm, L, 12, 80, 118, 60, 'R')) << key;
                EXPECT_NO_THROW(annotate_shape(p, key, prm, L, 16, 58, 122, 36, QFont())) << key;
                EXPECT_TRUE(parse_svg(shape_svg(key, prm, L, 130, 40, 'R')).ok) << key;
            }
}
