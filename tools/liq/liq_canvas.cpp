/*
 * Paints charts on a widget through QPainter. One class turns lines, rectangles, markers and text
 * into painter calls; the other, a widget, keeps the chart and its fonts between repaints. Setting
 * a chart stores these and requests an update, and the paint event later wraps its painter in a
 * backend for plot::render. Painting accepts other backends too, which then get the picture at the
 * widget's current size.
 */
#include "tools/liq/liq_canvas.h"

#include <algorithm>

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace torvi::plot {

CanvasBackend::CanvasBackend(QPainter& painter, const QFont& font, const QFont& font_small)
    : p_(painter), font_(font), small_(font_small) {
    p_.setRenderHint(QPainter::Antialiasing, true);
    p_.setRenderHint(QPainter::TextAntialiasing, true);
}

void CanvasBackend::line(const std::vector<QPointF>& pts, const QString& color, double width, bool dash) {
    if (pts.size() < 2) return;
    QPen pen{QColor(color), width};
    // Flat caps keep the dash gaps open: at width 2 a square cap would add 2 pixels to each dash
    // and leave 1 of the 3.
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::RoundJoin);
    // 4 pixels on, 3 off; Qt counts dashes in pen widths.
    if (dash) pen.setDashPattern({4.0 / width, 3.0 / width});
    p_.setPen(pen);
    p_.setBrush(Qt::NoBrush);
    p_.drawPolyline(pts.data(), static_cast<int>(pts.size()));
}

void CanvasBackend::rect(double x0, double y0, double x1, double y1, const QString& outline, const QString& fill) {
    p_.setPen(outline.isEmpty() ? QPen(Qt::NoPen) : QPen(QColor(outline), 1));
    p_.setBrush(fill.isEmpty() ? QBrush(Qt::NoBrush) : QBrush(QColor(fill)));
    // Normalized because the corners may come in any order, such as y0 below y1.
    p_.drawRect(QRectF(QPointF(x0, y0), QPointF(x1, y1)).normalized());
}

void CanvasBackend::dot(double x, double y, double r, const QString& color, const QString& shape) {
    const QColor c(color);
    p_.setPen(QPen(c, 1));
    p_.setBrush(c);
    if (shape == QStringLiteral("s")) {
        p_.drawRect(QRectF(x - r, y - r, 2 * r, 2 * r));
    } else if (shape == QStringLiteral("d")) {
        const QPointF pts[] = {{x, y - r - 1}, {x + r + 1, y}, {x, y + r + 1}, {x - r - 1, y}};
        p_.drawPolygon(pts, 4);
    } else {
        p_.drawEllipse(QPointF(x, y), r, r);
    }
}

// Offset from the anchor point to the left end of the baseline, where drawText starts. Centred
// with ascent 12 and descent 4, base is 4, so the text spans -8 to +8. Letters combine; "n" alone
// stays centred horizontally.
QPointF CanvasBackend::anchor_offset(const QString& anchor, double width, double ascent, double descent) {
    double dx = -width / 2, base = (ascent - descent) / 2;
    if (anchor != QStringLiteral("center")) {
        if (anchor.contains(u'w')) dx = 0;
        if (anchor.contains(u'e')) dx = -width;
        if (anchor.contains(u'n')) base = ascent;
        if (anchor.contains(u's')) base = -descent;
    }
    return {dx, base};
}

void CanvasBackend::text(double x, double y, const QString& text, const QString& anchor, const QString& color,
                         bool small, bool, double angle) {
    const QFont& f = small ? small_ : font_;
    const QFontMetricsF fm(f);
    const QPointF off = anchor_offset(anchor, fm.horizontalAdvance(text), fm.ascent(), fm.descent());
    p_.save();
    p_.setFont(f);
    p_.setPen(QColor(color));
    // Moving the origin before rotating makes the text turn about its anchor point.
    p_.translate(x, y);
    // Anticlockwise on screen, so the y caption reads from bottom to top.
    if (angle != 0) p_.rotate(-angle);
    p_.drawText(off, text);
    p_.restore();
}

ChartCanvas::ChartCanvas(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(false);
    // Qt no longer clears the background, so paintEvent must fill the whole widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Below 300 x 240 the picture stops shrinking and the widget clips it.
QSize ChartCanvas::picture_size(QSize canvas) { return {std::max(canvas.width(), 300), std::max(canvas.height(), 240)}; }

void ChartCanvas::paint_to(Backend& backend) const {
    if (!spec_) return;
    const QSize s = picture_size(size());
    plot::render(*spec_, backend, s.width(), s.height());
}

void ChartCanvas::set_chart(const ChartSpec& spec, const QFont& font, const QFont& font_small) {
    spec_ = spec;
    font_ = font;
    small_ = font_small;
    update();
}

void ChartCanvas::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    CanvasBackend b(p, font_, small_);
    paint_to(b);
}

void draw_canvas(ChartCanvas* canvas, const ChartSpec& spec, const QFont& font, const QFont& font_small) {
    canvas->set_chart(spec, font, font_small);
}

}  // namespace torvi::plot
