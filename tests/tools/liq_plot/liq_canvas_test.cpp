/*
 * Checks that a ChartSpec is drawn correctly on the screen canvas and as SVG. draw_canvas hands a
 * spec and fonts to a ChartCanvas, whose picture is then examined in two ways: paint_to sends the
 * drawing to a RecordingBackend, where exact coordinates can be compared, and grab gives pixels,
 * which are counted against thresholds. to_svg turns specs into text that must parse as XML and
 * load in QSvgRenderer. Some specs are built by hand, others come from the sample case with or
 * without calculated results.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QRectF>
#include <QXmlStreamReader>

#include "tests/support/test_support.h"
#include "tests/tools/liq_plot/recording_backend.h"
#include "tools/liq/liq_calc.h"
#include "tools/liq/liq_canvas.h"
#include "tools/liq/liq_charts.h"

using namespace torvi;
using namespace torvi::plot;
using torvi::test::Op;
using torvi::test::RecordingBackend;

namespace {

QFont main_font() {
    QFont f(QStringLiteral("Noto Sans CJK JP"), 10);
    f.setBold(true);
    return f;
}
QFont small_font() { return QFont(QStringLiteral("Noto Sans CJK JP"), 9); }

struct Named {
    const char* key;
    ChartSpec spec;
    int W, H;  // the report's figure size
};

// The five charts of the sample case, with the report's figure sizes.
std::vector<Named> sample_charts(bool with_result) {
    const ojson c = liq::new_case();
    // Static, so the calculation runs once however often the charts are built, and the pointer
    // passed on stays valid after the return.
    static const liq::LiqResult R = liq::calculate(c);
    const liq::LiqResult* r = with_result ? &R : nullptr;
    return {{"prof", liq::spec_profile(c, r), 215, 360},
            {"resist", liq::spec_resist(r), 300, 260},
            {"gcy", liq::spec_gcy(r), 300, 260},
            {"dnf", liq::spec_dnf(r), 300, 260},
            {"beta", liq::spec_beta(r), 330, 260}};
}

int non_white(const QImage& img) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixelColor(x, y) != QColor(Qt::white)) ++n;
    return n;
}

}  // namespace

TEST(ChartCanvas, SmallCanvasDrawsTheLeastPictureCut) {
    // Width and height are raised separately to at least 300 and 240, so 640 x 200 keeps its width
    // and becomes 640 x 240.
    EXPECT_EQ(ChartCanvas::picture_size({100, 100}), QSize(300, 240));
    EXPECT_EQ(ChartCanvas::picture_size({640, 200}), QSize(640, 240));
    EXPECT_EQ(ChartCanvas::picture_size({0, 0}), QSize(300, 240));
    ChartCanvas canvas;
    canvas.resize(100, 100);
    ChartSpec s;
    s.xlim = {0, 1};
    s.ylim = {0, 1};
    draw_canvas(&canvas, s, main_font(), small_font());
    RecordingBackend b;
    canvas.paint_to(b);
    const auto rects = b.of(Op::Rect);
    // This bare spec gives one rectangle, the frame. Its margins are 52 left, 26 above, 300 - 286
    // = 14 right and 240 - 200 = 40 below; the 400 x 300 canvas in a later test ends at (386, 260)
    // by the same margins.
    ASSERT_EQ(rects.size(), 1u);
    // the plot rectangle of a 300 x 240 picture: (52, 26) to (286, 200)
    EXPECT_EQ(QRectF(QPointF(rects[0].x0, rects[0].y0), QPointF(rects[0].x1, rects[0].y1)),
              QRectF(QPointF(52, 26), QPointF(286, 200)));
    const QImage img = canvas.grab().toImage();
    EXPECT_EQ(img.size(), QSize(100, 100));
    // the frame's left edge at x = 52 is inside the cut, its right edge is not
    int dark = 0;
    // Looks a few pixels to either side of 52 and accepts light grey, because a smoothed line may
    // spread over neighbouring columns.
    for (int x = 50; x <= 54; ++x)
        if (img.pixelColor(x, 60).lightness() < 230) ++dark;
    EXPECT_GT(dark, 0);
}

struct AnchorCase {
    const char* anchor;
    QPointF offset;  // for a text 10 wide, ascent 8, descent 2
};
class CanvasAnchor : public ::testing::TestWithParam<AnchorCase> {};
TEST_P(CanvasAnchor, BaselineStartFromTheAnchor) {
    EXPECT_EQ(CanvasBackend::anchor_offset(QString::fromLatin1(GetParam().anchor), 10, 8, 2), GetParam().offset);
}
// Offsets lead from the anchor to the start of the baseline, with y growing downwards. The text is
// 8 + 2 = 10 high: ne moves left by the full width 10 and down by the ascent 8; s moves up by the
// descent 2; centred, the top lies at -5 and the baseline at -5 + 8 = 3.
static const AnchorCase CANVAS_ANCHORS[] = {
    {"center", {-5, 3}}, {"n", {-5, 8}},  {"s", {-5, -2}}, {"e", {-10, 3}}, {"w", {0, 3}},
    {"ne", {-10, 8}},    {"nw", {0, 8}},  {"se", {-10, -2}}, {"sw", {0, -2}},
};
INSTANTIATE_TEST_SUITE_P(Chart, CanvasAnchor, ::testing::ValuesIn(CANVAS_ANCHORS));

TEST(ChartCanvas, TurnedTextReadsBottomToTop) {
    // Starting at its anchor ("w") and turned anticlockwise, the text runs upwards from the anchor
    // in a tall, narrow strip; turned clockwise it would run downwards.
    QImage img(120, 200, QImage::Format_ARGB32);
    img.fill(Qt::white);
    {
        // The painter lives in its own block so that it has finished before the pixels are read.
        QPainter p(&img);
        CanvasBackend b(p, main_font(), small_font());
        b.text(60, 150, QStringLiteral("WWWWWWWW"), QStringLiteral("w"), INK, true, false, 90);
    }
    // The starting limits lie outside the image, so the first dark pixel replaces them all; if
    // nothing was drawn, maxx stays -1 and the check after the loop stops the test.
    int minx = 999, maxx = -1, miny = 999, maxy = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixelColor(x, y).lightness() < 200) {
                minx = std::min(minx, x), maxx = std::max(maxx, x), miny = std::min(miny, y), maxy = std::max(maxy, y);
            }
    ASSERT_GE(maxx, 0);
    EXPECT_GT(maxy - miny, 3 * (maxx - minx));
    // The anchor is at y = 150: one pixel of slack below it, and the text has to reach more than
    // 40 pixels above.
    EXPECT_LE(maxy, 151);
    EXPECT_LT(miny, 110);
}

TEST(ChartCanvas, ANewSpecReplacesTheShownOne) {
    ChartCanvas canvas;
    canvas.resize(400, 300);
    ChartSpec a, b;
    a.title = QStringLiteral("A");
    b.title = QStringLiteral("B");
    draw_canvas(&canvas, a, main_font(), small_font());
    draw_canvas(&canvas, b, main_font(), small_font());
    RecordingBackend rec;
    canvas.paint_to(rec);
    EXPECT_EQ(rec.text_op(QStringLiteral("A")), nullptr);
    EXPECT_NE(rec.text_op(QStringLiteral("B")), nullptr);
    // drawn at the canvas's own size: plot rectangle to (386, 260)
    const auto frame = rec.of(Op::Rect);
    ASSERT_EQ(frame.size(), 1u);
    EXPECT_EQ(QPointF(frame[0].x1, frame[0].y1), QPointF(386, 260));
}

TEST(ChartCanvas, FiveSampleChartsOnScreenAndFromSvg) {
    for (bool with_result : {true, false}) {
        for (const Named& n : sample_charts(with_result)) {
            SCOPED_TRACE(n.key);
            const QString tag = QString::fromLatin1(n.key) + (with_result ? QString() : QStringLiteral("_nores"));
            ChartCanvas canvas;
            canvas.resize(520, 400);
            draw_canvas(&canvas, n.spec, main_font(), small_font());
            const QImage screen = canvas.grab().toImage();
            EXPECT_GT(non_white(screen), 2000);
            EXPECT_TRUE(screen.save(test::screenshot_path(QStringLiteral("liq_chart_%1_screen.png").arg(tag))));

            const QString svg = to_svg(n.spec, n.W, n.H);
            // The parser works through the text step by step, so an error is known only once it
            // has read to the end or stopped.
            QXmlStreamReader xml(svg);
            while (!xml.atEnd()) xml.readNext();
            EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
            QSvgRenderer renderer(svg.toUtf8());
            ASSERT_TRUE(renderer.isValid());
            EXPECT_EQ(renderer.defaultSize(), QSize(n.W, n.H));
            QImage img(n.W * 2, n.H * 2, QImage::Format_ARGB32);
            img.fill(Qt::white);
            {
                QPainter p(&img);
                renderer.render(&p);
            }
            EXPECT_GT(non_white(img), 2000);
            EXPECT_TRUE(img.save(test::screenshot_path(QStringLiteral("liq_chart_%1_svg.png").arg(tag))));
        }
    }
}

TEST(ChartCanvas, ScreenShowsTheLiquefiedBandsInTheirFills) {
    const ojson c = liq::new_case();
    const liq::LiqResult R = liq::calculate(c);
    ChartCanvas canvas;
    canvas.resize(520, 400);
    draw_canvas(&canvas, liq::spec_profile(c, &R), main_font(), small_font());
    const QImage img = canvas.grab().toImage();
    int fill150 = 0;
    // Only pixels of exactly this colour count, so blended edges are left out and the threshold
    // speaks for solid areas.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixelColor(x, y) == QColor(QStringLiteral("#EBA99C"))) ++fill150;
    EXPECT_GT(fill150, 1000);
}

// Specs at the edges of the renderer also give SVG that parses and renders.
TEST(ChartSvg, EdgeSpecsParseAndRender) {
    std::vector<ChartSpec> specs(6);
    for (ChartSpec& s : specs) s.xlim = {0, 50}, s.ylim = {0, 20};
    specs[1].title = QStringLiteral("<\"題\"> & 'x'");
    specs[1].ylabel = QStringLiteral("a<b");
    Series one;
    one.pts = {{10, 5}};
    one.marker = true;
    one.label = QStringLiteral("&");
    specs[2].series = {one};
    // Lies outside both axes, 0 to 50 and 0 to 20, so the renderer has to cope with coordinates
    // beyond the plot.
    Point p;
    p.x = -5;
    p.y = 99;
    p.shape = QStringLiteral("d");
    p.label = QStringLiteral("'");
    specs[3].points = {p};
    specs[3].invert_y = true;
    specs[3].bands.push_back({0, 2, QStringLiteral("#F4C99B"), std::nullopt, std::nullopt});
    for (int i = 0; i < 3; ++i) {
        LegendItem it;
        it.label = QStringLiteral("item %1").arg(i);
        it.box = i == 0;
        it.dot = i == 1;
        it.dash = i == 2;
        specs[4].legend.push_back(it);
    }
    specs[4].legend_at = QStringLiteral("br");
    specs[5].xlim = {3, 3};  // a degenerate axis maps everything to its low end
    specs[5].xticks = {3};
    for (const ChartSpec& s : specs) {
        const QString svg = to_svg(s);
        QXmlStreamReader xml(svg);
        while (!xml.atEnd()) xml.readNext();
        EXPECT_FALSE(xml.hasError()) << svg.toStdString();
        EXPECT_TRUE(QSvgRenderer(svg.toUtf8()).isValid()) << svg.toStdString();
        // A zero axis span could end in a division giving nan, which is still well-formed XML, so
        // the parser would not notice it.
        EXPECT_FALSE(svg.contains(QStringLiteral("nan"))) << svg.toStdString();
    }
}
