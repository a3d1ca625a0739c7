/*
 * Paints a small preview of one load and a clickable moment diagram, and hands mouse and resize
 * events to callbacks supplied by the owner. For the diagram, set_items keeps the drawing items
 * and derives the click rectangles from them; painting reads the first list and mouse presses read
 * the second, so both must change together. Colours pass through theme::map_color before they are
 * used.
 */
#include "tools/beam/beam_canvas.h"

#include <algorithm>
#include <utility>

#include <QMouseEvent>
#include <QPainter>

#include "common/screen.h"
#include "common/theme.h"
#include "tools/beam/beam_case.h"

namespace torvi::beam_app {

using screen::px;

SlotCanvas::SlotCanvas(QWidget* parent, std::function<void()> on_dclick)
    : QWidget(parent), on_dclick_(std::move(on_dclick)) {}

void SlotCanvas::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), theme::map_color(QColor(Qt::white)));
    p.setPen(theme::map_color(QColor("#999")));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    // A null load means an empty slot: it gets a cross and returns here, so the dereferences below
    // are never reached without a load.
    if (!load) {
        p.setPen(theme::map_color(QColor("#bbb")));
        p.drawLine(0, 0, px(104), px(70));
        p.drawLine(0, px(70), px(104), 0);
        return;
    }
    const std::string shape = beam::text_or(*load, "shape", "");
    const ojson prm = load->contains("prm") ? (*load)["prm"] : ojson::object();
    beam::ShapeColors col;
    // Overwrites the default colours in place through pointers; a colour left out of this list
    // would stay unmapped.
    for (QColor* c : {&col.wall, &col.beam, &col.fill, &col.outline, &col.arrow}) *c = theme::map_color(*c);
    beam::draw_shape(p, shape, prm, L, px(10), px(58), px(86), px(40), fixed, col);
    p.setFont(small);
    p.setPen(theme::map_color(QColor("#666")));
    const QString side = beam::flag_or(*load, "both", false) ? QStringLiteral("両側") : QStringLiteral("片側");
    // drawText takes the left end of the baseline, so the width is subtracted to right-align the
    // label at px(100).
    const int tw = p.fontMetrics().horizontalAdvance(side);
    p.drawText(px(100) - tw, px(6) + p.fontMetrics().ascent(), side);
    if (beam::flag_or(*load, "weak", false)) {
        p.setPen(theme::map_color(QColor("#b04000")));
        p.drawText(4, 6 + p.fontMetrics().ascent(), QStringLiteral("弱軸"));
    }
}

void SlotCanvas::mouseDoubleClickEvent(QMouseEvent*) {
    // Calling an empty std::function throws, hence the test. Empty slots report double clicks too.
    if (on_dclick_) on_dclick_();
}

int MomentCanvasBase::span_at(const std::vector<SpanHit>& hits, const QPointF& p) {
    // Edges are inclusive and the first match wins: with spans at x 0-100 and 100-200, a click at
    // 100 picks the one stored first.
    for (const SpanHit& h : hits)
        if (p.x() >= h[0] && p.x() <= h[2] && p.y() >= h[1] && p.y() <= h[3]) return int(h[4]);
    return -1;
}

void MomentCanvasBase::paint_diagram(QPainter& p, const std::vector<beam::MomentItem>& items) const {
    p.fillRect(rect(), theme::map_color(QColor(Qt::white)));
    beam::MomentColors col;
    for (QColor* c : {&col.highlight, &col.fill, &col.base, &col.curve, &col.tick_fill, &col.tick_line, &col.axis,
                      &col.react, &col.label_sup, &col.label_mid})
        *c = theme::map_color(*c);
    beam::paint_moment_items(p, items, bold, small, shown, col);
}

MomentCanvas::MomentCanvas(QWidget* parent, OnSpan on_span)
    : MomentCanvasBase(parent), on_span_(std::move(on_span)) {}

int MomentCanvas::set_items(std::vector<beam::MomentItem> items) {
    items_ = std::move(items);
    hits_.clear();
    // Starts at 1 so a list without spans still reports one row. Rows count from zero, so a
    // highest row of 2 returns 3.
    int rows = 1;
    for (const auto& it : items_)
        if (const auto* sp = std::get_if<beam::moment_item::Span>(&it)) {
            // The order must match the indices in span_at, which casts the span number back to
            // int.
            hits_.push_back({sp->x1, sp->y1, sp->x2, sp->y2, double(sp->span)});
            rows = std::max(rows, sp->row + 1);
        }
    return rows;
}

void MomentCanvas::clear_items() {
    items_.clear();
    hits_.clear();
}

void MomentCanvas::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paint_diagram(p, items_);
}

void MomentCanvas::mousePressEvent(QMouseEvent* e) {
    const int span = span_at(hits_, e->position());
    if (span >= 0 && on_span_) on_span_(span);
}

MomentScroll::MomentScroll(QWidget* parent, std::function<void()> on_resize)
    : QScrollArea(parent), on_resize_(std::move(on_resize)) {}

void MomentScroll::resizeEvent(QResizeEvent* e) {
    // The base class handles the resize first, so the callback runs after the scroll area has
    // updated itself.
    QScrollArea::resizeEvent(e);
    if (on_resize_) on_resize_();
}

}  // namespace torvi::beam_app
