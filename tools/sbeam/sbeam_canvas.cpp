/*
 * Paints one bending diagram with its check-position marks, or a notice in its place. set_diagram
 * takes over a prepared diagram and paintEvent draws from that stored value, so nothing about the
 * beam is worked out here. Left presses go out through the callback given at construction.
 */
#include "tools/sbeam/sbeam_canvas.h"

#include <utility>

#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>

#include "common/screen.h"
#include "common/theme.h"

namespace torvi::sbeam_app {

using screen::px;

SteelMomentCanvas::SteelMomentCanvas(QWidget* parent, OnClick on_click)
    : MomentCanvasBase(parent), on_click_(std::move(on_click)) {}

void SteelMomentCanvas::set_diagram(sbeam_view::Diagram d) {
    d_ = std::move(d);
    resize(int(d_.width), int(d_.height));
    update();
}

// Keeps the widget's present size, unlike set_diagram, which resizes to the new diagram.
void SteelMomentCanvas::clear_diagram() {
    const int w = width(), h = height();
    d_ = {};
    resize(w, h);
    update();
}

void SteelMomentCanvas::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (!d_.message.isEmpty()) {
        p.fillRect(rect(), theme::map_color(QColor(Qt::white)));
        p.setFont(small);
        p.setPen(theme::map_color(QColor("#666")));
        p.drawText(QPointF(20, 20 + p.fontMetrics().ascent()), d_.message);
        return;
    }
    paint_diagram(p, d_.items);
    const QColor red = theme::map_color(QColor("#cc0000"));
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setFont(small);
    // The dashed line starts 14 px below the row top, exactly where the tip of the 10 px wide
    // triangle ends.
    const double t4 = px(4), t14 = px(14), half = px(10) / 2.0;
    for (const auto& mk : d_.marks) {
        QPen dash(red, 1);
        dash.setCapStyle(Qt::FlatCap);
        dash.setDashPattern({3, 2});
        p.setPen(dash);
        p.drawLine(QPointF(mk.x, mk.row_top + t14), QPointF(mk.x, mk.base_y));
        p.setPen(Qt::NoPen);
        p.setBrush(red);
        p.drawPolygon(QPolygonF({QPointF(mk.x - half, mk.row_top + t4), QPointF(mk.x + half, mk.row_top + t4),
                                 QPointF(mk.x, mk.row_top + t14)}));
        p.setBrush(Qt::NoBrush);
        p.setPen(red);
        // drawText places the baseline, so the ascent is added to make text_y the top of the text.
        p.drawText(QPointF(mk.text_x, mk.text_y + p.fontMetrics().ascent()), mk.text);
    }
}

void SteelMomentCanvas::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    if (on_click_) on_click_(e->position());
}

}  // namespace torvi::sbeam_app
