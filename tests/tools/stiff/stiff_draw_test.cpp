// The stiffness section drawing read from its operation list, its SVG (parsed and rendered) and
// the canvas that paints the same list (grabbed offscreen; PNGs saved for people to look at).
#include "tools/stiff/stiff_draw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QXmlStreamReader>

#include "tests/support/test_support.h"
#include "tools/stiff/stiff_canvas.h"
#include "tools/stiff/stiff_case.h"
#include "tools/stiff/stiff_std.h"

using namespace torvi;
using namespace torvi::stiff;
using namespace torvi::stiff_draw;

namespace {

ojson bare_with(const char* patch) {
    ojson c{{"title", "T"}, {"b", 400.0}, {"D", 600.0}, {"fc", "Fc24"}, {"Ec", 25000.0}};
    c.update(ojson::parse(patch));
    return c;
}

ojson sample() {
    static test::TempSettings settings;  // the standard table at its defaults
    static const bool reset = (std_reset(), true);
    (void)reset;
    return sample_cases().front();
}

template <class T>
std::vector<T> all(const Ops& ops) {
    std::vector<T> out;
    for (const Op& op : ops)
        if (const auto* p = std::get_if<T>(&op)) out.push_back(*p);
    return out;
}

std::optional<TextOp> text_starting(const Ops& ops, const QString& start) {
    for (const TextOp& t : all<TextOp>(ops))
        if (t.text.startsWith(start)) return t;
    return std::nullopt;
}

// The beam is the rectangle filled with the concrete colour.
RectOp beam_rect(const Ops& ops) {
    for (const RectOp& r : all<RectOp>(ops))
        if (r.fill == C_CON) return r;
    ADD_FAILURE() << "no beam";
    return {};
}

int count_fill(const Ops& ops, const QString& fill) {
    const auto rs = all<RectOp>(ops);
    return int(std::count_if(rs.begin(), rs.end(), [&](const RectOp& r) { return r.fill == fill; }));
}

}  // namespace

// The sample: 600 × 750, slab 421 each side (ts 200, flush), 180 × 650 spandrel wall, 5-D32 top
// and bottom at dt 140. x spans ±721, y 0 … 1400: sc = min(300/1442, 340/1400) = 0.2080444,
// centred: X(x) = 220 + x·sc, Y(y) = 34 + (1400 − y)·sc.
TEST(StiffDraw, SampleSection) {
    const Result R = calculate(sample());
    const Ops ops = section_ops(R);
    const double sc = 300.0 / 1442.0;
    const RectOp beam = beam_rect(ops);
    EXPECT_NEAR(beam.x0, 220 - 300 * sc, 1e-9);
    EXPECT_NEAR(beam.x1, 220 + 300 * sc, 1e-9);
    EXPECT_NEAR(beam.y0, 34 + 650 * sc, 1e-9);
    EXPECT_NEAR(beam.y1, 34 + 1400 * sc, 1e-9);
    EXPECT_EQ(beam.width, 1.6);
    EXPECT_EQ(count_fill(ops, C_SLAB), 2);
    EXPECT_EQ(count_fill(ops, C_WALL), 1);
    // The slab part over the beam: unfilled, gray, dashed.
    const auto rects = all<RectOp>(ops);
    ASSERT_GE(rects.size(), 3u);
    EXPECT_TRUE(rects[2].fill.isEmpty() && rects[2].outline == GRAY && rects[2].dashed && rects[2].width == 0.8);
    EXPECT_NEAR(rects[0].x0, 220 - 721 * sc, 1e-9);
    // Ten bars in two rows of five, at x = ±160, ±80, 0 (cover 140), y = 610 and 140.
    const auto bars = all<CircleOp>(ops);
    ASSERT_EQ(bars.size(), 10u);
    std::set<double> xs, ys;
    for (const auto& c : bars) {
        xs.insert(std::round(c.x * 1000) / 1000);
        ys.insert(std::round(c.y * 1000) / 1000);
        EXPECT_NEAR(c.r, 15.9 * sc, 1e-9);  // 31.8/2 px at this scale, within 2.5 … 6
    }
    EXPECT_EQ(xs.size(), 5u);
    EXPECT_EQ(ys.size(), 2u);
    EXPECT_NEAR(*xs.begin(), 220 - 160 * sc, 1e-3);
    EXPECT_NEAR(*ys.begin(), 34 + (1400 - 610) * sc, 1e-3);
    EXPECT_TRUE(text_starting(ops, "梁芯（xg：左右対称）"));
    EXPECT_FALSE(text_starting(ops, "xg（スラブ）"));
    EXPECT_FALSE(text_starting(ops, "h="));
    // Four centroid labels; the bars' coincides with the bare section's and moves 13 px down.
    const auto o = text_starting(ops, "yg（原断面）375.0");
    const auto r = text_starting(ops, "yg（主筋）375.0");
    ASSERT_TRUE(o && r);
    EXPECT_TRUE(text_starting(ops, "yg（腰壁・垂壁）519.4"));
    EXPECT_TRUE(text_starting(ops, "yg（スラブ）449.9"));
    EXPECT_NEAR(o->y, 34 + (1400 - 375) * sc + 4, 1e-9);
    EXPECT_NEAR(r->y - o->y, 13.0, 1e-9);
    EXPECT_EQ(r->color, COL_R);
    EXPECT_EQ(r->anchor, "start");
    EXPECT_NEAR(r->x, 220 + 721 * sc + 12, 1e-9);
    // Dimensions and texts in the shortest general form.
    for (const char* t : {"D=750", "650", "B=600", "ba左=421", "ba右=421", "ts=200", "腰壁 t=180"})
        EXPECT_TRUE(text_starting(ops, QString::fromUtf8(t))) << t;
}

// The offset line and texts of a slab on one side, and "h=" in its three places. The beam is
// 400 × 600; positions are read against the beam's own rectangle.
struct SideCase {
    const char* name;
    const char* patch;
    const char* xg_text;       // "" for the symmetric text
    const char* xg_anchor;
    const char* h_text;        // "" for none
    const char* h_anchor;
    int h_place;               // 0 right of the beam at its top, 1 left of it, 2 right below the slab
};
void PrintTo(const SideCase& c, std::ostream* os) { *os << c.name; }
class StiffDrawSides : public ::testing::TestWithParam<SideCase> {};

TEST_P(StiffDrawSides, OffsetAndLevelTexts) {
    const SideCase& p = GetParam();
    const Result R = calculate(bare_with(p.patch));
    const Ops ops = section_ops(R);
    const RectOp beam = beam_rect(ops);
    const double x_axis = (beam.x0 + beam.x1) / 2;
    if (*p.xg_text) {
        const auto t = text_starting(ops, QString::fromUtf8(p.xg_text));
        ASSERT_TRUE(t) << p.xg_text;
        EXPECT_EQ(t->anchor, p.xg_anchor);
        EXPECT_EQ(t->color, COL_S);
        EXPECT_EQ(t->size, 9.0);
        const auto axis = text_starting(ops, "梁芯");
        ASSERT_TRUE(axis);
        EXPECT_EQ(axis->text, "梁芯");
        // The offset text on the side of the slab, "梁芯" on the other side of the axis.
        if (QString(p.xg_anchor) == "start") {
            EXPECT_GT(t->x, x_axis);
            EXPECT_NEAR(axis->x, x_axis - 4, 1e-9);
            EXPECT_EQ(axis->anchor, "end");
        } else {
            EXPECT_LT(t->x, x_axis);
            EXPECT_NEAR(axis->x, x_axis + 4, 1e-9);
            EXPECT_EQ(axis->anchor, "start");
        }
        // A dashed line of the slab colour at the offset.
        bool line = false;
        for (const LineOp& l : all<LineOp>(ops))
            if (l.color == COL_S && l.x0 == l.x1 && l.dashed && std::abs(l.x0 - (t->x + (t->anchor == "start" ? -4 : 4))) < 1e-9)
                line = true;
        EXPECT_TRUE(line);
    } else {
        EXPECT_TRUE(text_starting(ops, "梁芯（xg：左右対称）"));
    }
    const auto h = text_starting(ops, "h=");
    if (!*p.h_text) {
        EXPECT_FALSE(h);
        return;
    }
    ASSERT_TRUE(h);
    EXPECT_EQ(h->text, p.h_text);
    EXPECT_EQ(h->anchor, p.h_anchor);
    RectOp slab{};
    for (const RectOp& r : all<RectOp>(ops))
        if (r.outline == GRAY && r.dashed) slab = r;  // the slab part over the beam
    const bool above = R.beam.drop < 0;
    if (p.h_place == 0) {
        EXPECT_NEAR(h->x, beam.x1 + 4, 1e-9);
        EXPECT_NEAR(h->y, above ? beam.y0 - 3 : beam.y0 + 12, 1e-9);
    } else if (p.h_place == 1) {
        EXPECT_NEAR(h->x, beam.x0 - 4, 1e-9);
        EXPECT_NEAR(h->y, above ? beam.y0 - 3 : beam.y0 + 12, 1e-9);
    } else {
        EXPECT_NEAR(h->x, beam.x1 + 4, 1e-9);
        EXPECT_NEAR(h->y, slab.y1 + 14, 1e-9);
    }
}

// xg: right only 75000·450/315000 = 107.1; left only −107.1; both sides unequal
// (300·150 right, 500·150 left): (45000·350 − 75000·450)/360000 = −50.0.
const SideCase kSides[] = {
    {"right only, flush", R"({"ba_r":500,"ts":150})", "xg（スラブ）107.1", "start", "", "", 0},
    {"right only, 50 above", R"({"ba_r":500,"ts":150,"slab_flush":false,"drop":50})", "xg（スラブ）107.1", "start",
     "h=50", "end", 1},
    {"left only, 30 below", R"({"ba_l":500,"ts":150,"slab_flush":false,"drop":-30})", "xg（スラブ）-107.1", "end",
     "h=-30", "start", 0},
    {"both sides, 50 above", R"({"ba_l":500,"ba_r":300,"ts":150,"slab_flush":false,"drop":50})",
     "xg（スラブ）-50.0", "end", "h=50", "start", 2},
    {"both sides equal", R"({"ba_l":500,"ba_r":500,"ts":150,"slab_flush":false,"drop":-30})", "", "", "h=-30",
     "start", 2},
};
INSTANTIATE_TEST_SUITE_P(Stiff, StiffDrawSides, ::testing::ValuesIn(kSides));

// Bars: a single bar on the axis; a cover of at most 0.4·b, so the bars of a very narrow beam
// spread over its middle 20 %.
TEST(StiffDraw, BarPlaces) {
    {
        const Ops ops = section_ops(calculate(bare_with(R"({"dia":"D25","bot":{"n1":1,"dt":60}})")));
        const auto bars = all<CircleOp>(ops);
        ASSERT_EQ(bars.size(), 1u);
        const RectOp beam = beam_rect(ops);
        EXPECT_NEAR(bars[0].x, (beam.x0 + beam.x1) / 2, 1e-9);
    }
    {
        // b = 100, dt = 60: cover min(60, 40) = 40, bars at x = −10, 0, 10 of the 100 width.
        ojson c = bare_with(R"({"b":100,"dia":"D16","bot":{"n1":3,"dt":60}})");
        const Ops ops = section_ops(calculate(c));
        const RectOp beam = beam_rect(ops);
        const auto bars = all<CircleOp>(ops);
        ASSERT_EQ(bars.size(), 3u);
        const double w = beam.x1 - beam.x0;
        for (size_t i = 0; i < 3; ++i) EXPECT_NEAR((bars[i].x - beam.x0) / w, 0.4 + 0.1 * double(i), 1e-9);
    }
    {
        // No bars: the radius of none is 3 px, and there is nothing to draw.
        const Ops ops = section_ops(calculate(bare_with("{}")));
        EXPECT_TRUE(all<CircleOp>(ops).empty());
        EXPECT_TRUE(text_starting(ops, "yg（主筋）300.0"));
        EXPECT_FALSE(text_starting(ops, "yg（腰壁・垂壁）"));
        EXPECT_FALSE(text_starting(ops, "yg（スラブ）"));
    }
}

// A hanging wall: its height dimension, its text, and the walls' centroid label.
TEST(StiffDraw, HangingWall) {
    const Ops ops = section_ops(calculate(bare_with(R"({"tare_t":200,"tare_h":400})")));
    EXPECT_EQ(count_fill(ops, C_WALL), 1);
    const auto t = text_starting(ops, "垂壁 t=200");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->anchor, "start");
    EXPECT_TRUE(text_starting(ops, "400"));
    EXPECT_TRUE(text_starting(ops, "yg（腰壁・垂壁）175.0"));
    EXPECT_FALSE(text_starting(ops, "腰壁 t="));
    // Walls of zero height are not drawn.
    const Ops none = section_ops(calculate(bare_with(R"({"tare_t":200,"tare_h":0,"koshi_t":0,"koshi_h":300})")));
    EXPECT_EQ(count_fill(none, C_WALL), 0);
}

// The report's text scale: sizes 10 and 9 become 12.5 and 11.2 (11.25 to one decimal, ties to
// even); margins and label steps scale with it.
TEST(StiffDraw, TextScaleOfTheReport) {
    const Result R = calculate(sample());
    const Ops ops = section_ops(R, 520, 420, 1.25);
    std::set<double> sizes;
    for (const TextOp& t : all<TextOp>(ops)) sizes.insert(t.size);
    EXPECT_EQ(sizes, (std::set<double>{11.2, 12.5}));
    EXPECT_EQ(text_starting(ops, "梁芯（xg：左右対称）")->size, 11.2);
    EXPECT_EQ(text_starting(ops, "D=750")->size, 12.5);
    EXPECT_NEAR(text_starting(ops, "yg（主筋）")->y - text_starting(ops, "yg（原断面）")->y, 16.25, 1e-9);
}

// ---- SVG ----------------------------------------------------------------------------------

TEST(StiffSvg, ParsesRendersAndEscapes) {
    const Result R = calculate(sample());
    Ops ops = section_ops(R, 520, 420, 1.25);
    ops.push_back(TextOp{10, 20, "<&>\"'", "start", INK, 10});
    const QString svg = to_svg(ops, 520, 420, 110.0);
    EXPECT_TRUE(svg.startsWith("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"110mm\" height=\"88.8mm\" "
                               "viewBox=\"0 0 520 420\" font-family=\"serif\">"));
    EXPECT_TRUE(svg.endsWith("</svg>"));
    EXPECT_TRUE(svg.contains(">&lt;&amp;&gt;&quot;&#39;</text>") || svg.contains(">&lt;&amp;&gt;&quot;&#x27;</text>"));
    EXPECT_TRUE(svg.contains("stroke-dasharray=\"4 3\""));
    EXPECT_TRUE(svg.contains("stroke-dasharray=\"5 3\""));
    EXPECT_FALSE(svg.contains('\n'));
    // Every element parses; the counts match the operations.
    QXmlStreamReader xml(svg);
    int rects = 0, lines = 0, circles = 0, texts = 0;
    QStringList text_values;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        const auto n = xml.name();
        if (n == u"rect") ++rects;
        if (n == u"line") ++lines;
        if (n == u"circle") ++circles;
        if (n == u"text") {
            ++texts;
            text_values << xml.readElementText();
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(rects, int(all<RectOp>(ops).size()));
    EXPECT_EQ(lines, int(all<LineOp>(ops).size()));
    EXPECT_EQ(circles, 10);
    EXPECT_EQ(texts, int(all<TextOp>(ops).size()));
    EXPECT_EQ(text_values.last(), "<&>\"'");
    EXPECT_TRUE(text_values.contains("梁芯（xg：左右対称）"));

    QSvgRenderer renderer(svg.toUtf8());
    ASSERT_TRUE(renderer.isValid());
    EXPECT_EQ(renderer.viewBoxF(), QRectF(0, 0, 520, 420));
    QImage img(1040, 840, QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    renderer.render(&p);
    p.end();
    EXPECT_TRUE(img.save(test::screenshot_path("stiff_section_svg.png")));
    // Below the beam's centroid lines and beside its axis the concrete colour shows (the image
    // is twice the picture size).
    const RectOp beam = beam_rect(ops);
    const QPointF in_beam((beam.x0 + beam.x1) / 2 + 20, (beam.y0 + beam.y1) / 2 + 12);
    EXPECT_EQ(img.pixelColor((2 * in_beam).toPoint()).name(), QColor(C_CON).name());

    // Without a width the picture is sized in pixels.
    EXPECT_TRUE(to_svg({}, 300, 240).startsWith("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"300\" height=\"240\" viewBox=\"0 0 300 240\""));
}

TEST(StiffSvg, ElementForms) {
    const Ops ops{RectOp{30, 40, 10, 20, "", GRAY, 0.8, true}, LineOp{1.25, 2, 3, 4.06, INK, 1, false},
                  CircleOp{5, 6, 2.5, C_BAR}, TextOp{7, 8, "B=600", "middle", INK, 12.5}};
    EXPECT_EQ(to_svg(ops, 100, 50).toStdString(),
              "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"50\" viewBox=\"0 0 100 50\" font-family=\"serif\">"
              "<rect x=\"10.0\" y=\"20.0\" width=\"20.0\" height=\"20.0\" fill=\"none\" stroke=\"#888888\" stroke-width=\"0.8\" stroke-dasharray=\"4 3\"/>"
              "<line x1=\"1.2\" y1=\"2.0\" x2=\"3.0\" y2=\"4.1\" stroke=\"#222222\" stroke-width=\"1\"/>"
              "<circle cx=\"5.0\" cy=\"6.0\" r=\"2.5\" fill=\"#222222\"/>"
              "<text x=\"7.0\" y=\"8.0\" text-anchor=\"middle\" font-size=\"12.5\" fill=\"#222222\">B=600</text></svg>");
}

// ---- canvas -------------------------------------------------------------------------------

TEST(StiffCanvas, AnchorsAtTheLowerCorners) {
    EXPECT_EQ(anchor_offset("start", 40, 3), QPointF(0, -3));
    EXPECT_EQ(anchor_offset("middle", 40, 3), QPointF(-20, -3));
    EXPECT_EQ(anchor_offset("end", 40, 3), QPointF(-40, -3));
}

TEST(StiffCanvas, PaintsTheSameListAtTwoSizes) {
    ojson c = sample();
    const Result R = calculate(c);
    for (const QSize sz : {QSize(520, 420), QSize(340, 260)}) {
        SectionCanvas cv;
        cv.resize(sz);
        const Ops ops = section_ops(R, sz.width(), sz.height(), 1.0);
        draw_canvas(&cv, ops);
        EXPECT_EQ(cv.ops().size(), ops.size());
        const QImage img = cv.grab().toImage();
        EXPECT_TRUE(img.save(test::screenshot_path(QStringLiteral("stiff_section_canvas_%1x%2.png").arg(sz.width()).arg(sz.height()))));
        const RectOp beam = beam_rect(ops);
        const double dpr = img.devicePixelRatio();
        // Beam fill between the two bar rows, wall fill above the beam, white outside.
        const double cx = (beam.x0 + beam.x1) / 2, cy = (beam.y0 + beam.y1) / 2;
        EXPECT_EQ(img.pixelColor(QPointF((cx + 20) * dpr, (cy + 12) * dpr).toPoint()).name(), QColor(C_CON).name());
        EXPECT_EQ(img.pixelColor(QPointF((cx + 5) * dpr, (beam.y0 - 6) * dpr).toPoint()).name(), QColor(C_WALL).name());
        EXPECT_EQ(img.pixelColor(2, 2).name(), QColor(Qt::white).name());
    }
    // With no result the canvas is left empty.
    SectionCanvas cv;
    cv.resize(300, 240);
    draw_canvas(&cv, {});
    const QImage img = cv.grab().toImage();
    bool blank = true;
    for (int y = 0; y < img.height(); y += 7)
        for (int x = 0; x < img.width(); x += 7)
            if (img.pixelColor(x, y) != QColor(Qt::white)) blank = false;
    EXPECT_TRUE(blank);
}
