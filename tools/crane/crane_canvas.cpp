/*
 * Records lines, polygons and texts as operations and replays them in insertion order on each
 * paint, so a later one covers an earlier one. Colours stay strings in the list and pass through
 * the theme only while painting, so a theme change needs a repaint but no new recording. Measuring
 * and painting a text both resolve its font through font_of, which keeps laid-out widths in step
 * with the painted result.
 */
#include "tools/crane/crane_canvas.h"

#include <algorithm>
#include <utility>

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include "common/theme.h"

namespace torvi::crane {

namespace {

QColor themed(const QString& c) { return theme::map_color(QColor(c)); }

QPen pen_of(const QString& color, double width, const std::vector<double>& dash) {
    QPen pen(themed(color));
    pen.setWidthF(width);
    // Lines end flat at their points, as the drawing's coordinates mean.
    pen.setCapStyle(Qt::FlatCap);
    // Qt joins lines with a bevel by default; the mitre keeps the corners of outlined rectangles
    // sharp.
    pen.setJoinStyle(Qt::MiterJoin);
    if (!dash.empty()) {
        // Qt's dash lengths are in pen widths.
        QList<qreal> pattern;
        // A zero width would divide by zero, so the lengths then stand as given. A dash of {6, 3}
        // at width 2 becomes {3, 1.5}, which Qt scales back to 6 and 3 pixels.
        const double w = width > 0 ? width : 1.0;
        for (double d : dash) pattern << d / w;
        pen.setDashPattern(pattern);
    }
    return pen;
}

}  // namespace

ChartCanvas::ChartCanvas(QWidget* parent, std::function<void()> redraw) : QWidget(parent), redraw_(std::move(redraw)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumSize(50, 40);
    normal_ = small_ = bold_ = font();
    bold_.setBold(true);
}

// Recorded texts hold only the choice of font, so they take the new fonts at the next paint, but
// positions computed from earlier text widths stay as they were.
void ChartCanvas::set_fonts(const QFont& normal, const QFont& small, const QFont& bold) {
    normal_ = normal;
    small_ = small;
    bold_ = bold;
}

QSize ChartCanvas::draw_size(int min_w, int min_h) const { return {std::max(width(), min_w), std::max(height(), min_h)}; }

void ChartCanvas::clear() {
    ops_.clear();
    // update() only queues a paint event, so primitives added before control returns to the event
    // loop are already in the list when it runs.
    update();
}

void ChartCanvas::line(std::vector<QPointF> pts, const QString& color, double width, std::vector<double> dash) {
    DrawOp op;
    op.kind = DrawOp::Line;
    op.pts = std::move(pts);
    op.color = color;
    op.width = width;
    op.dash = std::move(dash);
    ops_.push_back(std::move(op));
}

void ChartCanvas::polygon(std::vector<QPointF> pts, const QString& fill, const QString& outline, double width) {
    DrawOp op;
    op.kind = DrawOp::Polygon;
    op.pts = std::move(pts);
    op.color = fill;
    op.outline = outline;
    op.width = width;
    ops_.push_back(std::move(op));
}

void ChartCanvas::rect(double x0, double y0, double x1, double y1, const QString& fill, const QString& outline,
                       double width) {
    polygon({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, fill, outline, width);
}

void ChartCanvas::text(double x, double y, const QString& text, const QString& anchor, const QString& color,
                       CanvasFont font, double angle) {
    DrawOp op;
    op.kind = DrawOp::Text;
    op.pts = {{x, y}};
    op.text = text;
    op.anchor = anchor;
    op.color = color;
    op.font = font;
    op.angle = angle;
    ops_.push_back(std::move(op));
}

const QFont& ChartCanvas::font_of(CanvasFont f) const {
    switch (f) {
    case CanvasFont::Small:
        return small_;
    case CanvasFont::Bold:
        return bold_;
    default:
        return normal_;
    }
}

double ChartCanvas::text_width(const QString& text, CanvasFont font) const {
    return QFontMetricsF(font_of(font)).horizontalAdvance(text);
}

QPointF ChartCanvas::anchor_offset(const QString& anchor, double width, double ascent, double descent) {
    double dx = -width / 2, dy = (ascent - descent) / 2;
    // This must be tested first: "center" contains an e and would otherwise be placed as an east
    // anchor. With ascent 10 and descent 4, dy is 3, so the text reaches from 7 above the anchor
    // to 7 below.
    if (anchor == QLatin1String("center")) return {dx, dy};
    if (anchor.contains(QLatin1Char('w'))) dx = 0;
    else if (anchor.contains(QLatin1Char('e'))) dx = -width;
    if (anchor.startsWith(QLatin1Char('n'))) dy = ascent;
    else if (anchor.startsWith(QLatin1Char('s'))) dy = -descent;
    return {dx, dy};
}

void ChartCanvas::paint_ops(QPainter& p) const {
    p.setRenderHint(QPainter::Antialiasing, true);
    for (const DrawOp& op : ops_) {
        switch (op.kind) {
        case DrawOp::Line:
            if (op.pts.size() < 2) break;
            p.setPen(pen_of(op.color, op.width, op.dash));
            p.setBrush(Qt::NoBrush);
            p.drawPolyline(op.pts.data(), int(op.pts.size()));
            break;
        case DrawOp::Polygon:
            if (op.pts.size() < 3) break;
            // Pen and brush are switched off explicitly because the painter still holds those of
            // the operation before.
            if (op.outline.isEmpty()) p.setPen(Qt::NoPen);
            else p.setPen(pen_of(op.outline, op.width, {}));
            if (op.color.isEmpty()) p.setBrush(Qt::NoBrush);
            else p.setBrush(themed(op.color));
            p.drawPolygon(op.pts.data(), int(op.pts.size()));
            break;
        case DrawOp::Text: {
            if (op.pts.empty() || op.text.isEmpty()) break;
            const QFont& f = font_of(op.font);
            const QFontMetricsF fm(f);
            p.setFont(f);
            p.setPen(themed(op.color));
            const QPointF at = anchor_offset(op.anchor, fm.horizontalAdvance(op.text), fm.ascent(), fm.descent());
            p.save();
            // With the anchor as origin the text turns about it, and the offset follows the turned
            // axes. QPainter turns clockwise for positive angles, hence the minus sign.
            p.translate(op.pts[0]);
            if (op.angle != 0) p.rotate(-op.angle);
            // drawText with a point never reads markup.
            p.drawText(at, op.text);
            p.restore();
            break;
        }
        }
    }
}

void ChartCanvas::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The class's own rect, which adds a primitive, hides the widget's, so the calls here are
    // qualified.
    p.fillRect(QWidget::rect(), themed(QStringLiteral("#ffffff")));
    // Primitives are kept one pixel inside the edge, and the border is drawn last without the
    // clip.
    p.setClipRect(QWidget::rect().adjusted(1, 1, -1, -1));
    paint_ops(p);
    p.setClipping(false);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(themed(QStringLiteral("#dddddd")));
    p.setBrush(Qt::NoBrush);
    // A one-pixel pen covers one pixel more than the rectangle's size, so the right and bottom
    // edges need the reduction to stay inside the widget.
    p.drawRect(QWidget::rect().adjusted(0, 0, -1, -1));
}

void ChartCanvas::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // The recorded coordinates belong to the old size, so the owner has to record the chart anew.
    if (redraw_) redraw_();
}

}  // namespace torvi::crane
