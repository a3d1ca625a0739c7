#pragma once
// The moment canvas of the steel beam window: the diagram of one axis with its check-position
// marks, or the notice that the axis has no loads. A left press reports its point (canvas
// coordinates, so scrolling is already taken into account) to the window, which finds the span.
#include <functional>

#include "tools/beam/beam_canvas.h"
#include "tools/sbeam/sbeam_view.h"

namespace torvi::sbeam_app {

class SteelMomentCanvas : public beam_app::MomentCanvasBase {
public:
    using OnClick = std::function<void(const QPointF& p)>;
    SteelMomentCanvas(QWidget* parent, OnClick on_click);
    // Takes the diagram and sizes the canvas to its scroll region.
    void set_diagram(sbeam_view::Diagram d);
    void clear_diagram();
    const sbeam_view::Diagram& diagram() const { return d_; }
    // The span whose area holds the point (canvas coordinates), or -1.
    int span_at(const QPointF& p) const { return MomentCanvasBase::span_at(d_.hits, p); }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    OnClick on_click_;
    sbeam_view::Diagram d_;
};

}  // namespace torvi::sbeam_app
