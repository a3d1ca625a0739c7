#pragma once
// The canvases of the beam windows: a load slot's figure and the moment diagram. Each moment
// canvas keeps its own click areas and reports a click on a span through its callback, so a
// window may hold several (the steel window draws two).
#include <array>
#include <functional>
#include <optional>
#include <vector>

#include <QFont>
#include <QScrollArea>
#include <QWidget>

class QPainter;

#include "core/data_file.h"
#include "tools/beam/beam_draw.h"

namespace torvi::beam_app {

// One load slot's figure: the load shape, or two grey diagonals when the slot is empty.
class SlotCanvas : public QWidget {
public:
    SlotCanvas(QWidget* parent, std::function<void()> on_dclick);
    std::optional<ojson> load;
    double L = 1.0;
    char fixed = 'L';
    QFont small;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;

private:
    std::function<void()> on_dclick_;
};

// A click area of the moment diagram: (x1, y1, x2, y2, span).
using SpanHit = std::array<double, 5>;

// What every moment canvas of the beam windows shares: the highlighted span, the fonts, the
// diagram painted in the theme's colours on white, and the span under a point.
class MomentCanvasBase : public QWidget {
public:
    using QWidget::QWidget;
    int shown = -1;  // the highlighted span
    QFont bold, small;

    // The span whose click area holds the point, or -1.
    static int span_at(const std::vector<SpanHit>& hits, const QPointF& p);

protected:
    // Fills the canvas white and paints the items in the theme's colours.
    void paint_diagram(QPainter& p, const std::vector<beam::MomentItem>& items) const;
};

// The moment diagram: its items and click areas come from set_items; a press inside a span's
// area calls on_span(span).
class MomentCanvas : public MomentCanvasBase {
public:
    using OnSpan = std::function<void(int span)>;
    MomentCanvas(QWidget* parent, OnSpan on_span);
    // Takes the items of beam::moment_geometry and makes the click areas of their spans;
    // returns the number of rows they fill.
    int set_items(std::vector<beam::MomentItem> items);
    void clear_items();
    const std::vector<beam::MomentItem>& items() const { return items_; }
    const std::vector<SpanHit>& hits() const { return hits_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    OnSpan on_span_;
    std::vector<beam::MomentItem> items_;
    std::vector<SpanHit> hits_;
};

// The scroll area of a moment canvas: a new width calls on_resize, which redraws at that width.
class MomentScroll : public QScrollArea {
public:
    MomentScroll(QWidget* parent, std::function<void()> on_resize);

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    std::function<void()> on_resize_;
};

}  // namespace torvi::beam_app
