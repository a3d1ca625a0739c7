/*
 * Paints a section drawing from a list of operations, in list order, so a later shape covers an
 * earlier one. SectionCanvas keeps the list, and set_ops replaces it and asks Qt for a repaint;
 * paintEvent then fills the widget white and hands the list to paint_ops.
 */
#include "tools/stiff/stiff_canvas.h"

#include <QFontMetricsF>
#include <QPainter>

#include "core/numbers.h"

namespace torvi::stiff_draw {

namespace {

// Qt counts dash lengths in pen widths, hence the division: 4 on at width 2 becomes 2. Width 0
// skips the pattern, which would divide by zero.
QPen pen_of(const QString& color, double width, bool dashed, double on, double off) {
    QPen pen{QColor(color)};
    pen.setWidthF(width);
    pen.setCapStyle(Qt::FlatCap);
    if (dashed && width > 0) pen.setDashPattern({on / width, off / width});
    return pen;
}

}  // namespace

QPointF anchor_offset(const QString& anchor, double width, double descent) {
    double dx = 0;
    if (anchor == QStringLiteral("middle")) dx = -width / 2;
    else if (anchor == QStringLiteral("end")) dx = -width;
    // Screen y runs downward, so minus the descent lifts the baseline until the text's bottom edge
    // meets the anchor. Width 40, descent 3 and "middle" give (-20, -3).
    return {dx, -descent};
}

void paint_ops(QPainter& p, const Ops& ops) {
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    for (const Op& op : ops) {
        if (const auto* r = std::get_if<RectOp>(&op)) {
            p.setPen(pen_of(r->outline, r->width, r->dashed, 4, 3));
            p.setBrush(r->fill.isEmpty() ? QBrush(Qt::NoBrush) : QBrush(QColor(r->fill)));
            // Corners may come in either order; normalized() turns a negative width or height
            // positive.
            p.drawRect(QRectF(QPointF(r->x0, r->y0), QPointF(r->x1, r->y1)).normalized());
        } else if (const auto* l = std::get_if<LineOp>(&op)) {
            p.setPen(pen_of(l->color, l->width, l->dashed, 5, 3));
            p.drawLine(QPointF(l->x0, l->y0), QPointF(l->x1, l->y1));
        } else if (const auto* c = std::get_if<CircleOp>(&op)) {
            p.setPen(QPen(QColor(c->color), 1.0));
            p.setBrush(QColor(c->color));
            p.drawEllipse(QRectF(c->x - c->r, c->y - c->r, 2 * c->r, 2 * c->r));
        } else if (const auto* t = std::get_if<TextOp>(&op)) {
            QFont font = p.font();
            // Qt rejects point sizes of 0 or less, so tiny sizes are held at 1.
            font.setPointSize(std::max(1, int(round_to_int(t->size))));
            p.setFont(font);
            const QFontMetricsF fm(font);
            const QPointF at = QPointF(t->x, t->y + 3) + anchor_offset(t->anchor, fm.horizontalAdvance(t->text), fm.descent());
            p.setPen(QColor(t->color));
            p.drawText(at, t->text);
        }
    }
}

SectionCanvas::SectionCanvas(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(false);
    setMinimumSize(300, 240);
}

void SectionCanvas::set_ops(Ops ops) {
    ops_ = std::move(ops);
    update();
}

void SectionCanvas::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    paint_ops(p, ops_);
}

void draw_canvas(SectionCanvas* cv, Ops ops) {
    if (cv) cv->set_ops(std::move(ops));
}

}  // namespace torvi::stiff_draw
