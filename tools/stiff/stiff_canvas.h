#pragma once
// The screen renderer of the section drawing: the operation list of stiff_draw painted with
// QPainter on the canvas of the window's 断面 tab, texts placed at their anchors from
// QFontMetrics, dash patterns given in pen-width units.
#include <QWidget>

#include "tools/stiff/stiff_draw.h"

class QPainter;

namespace torvi::stiff_draw {

// Paints the operations in picture coordinates.
void paint_ops(QPainter& p, const Ops& ops);

// Where the text's baseline starts relative to its anchor point, for a text of the given width
// and descent: the point is the lower left, lower middle or lower right corner of the text.
QPointF anchor_offset(const QString& anchor, double width, double descent);

// A white canvas showing one operation list.
class SectionCanvas : public QWidget {
public:
    explicit SectionCanvas(QWidget* parent = nullptr);
    const Ops& ops() const { return ops_; }
    void set_ops(Ops ops);
    QSize sizeHint() const override { return {520, 420}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Ops ops_;
};

// Clears the canvas and draws the operations (none leaves it empty).
void draw_canvas(SectionCanvas* cv, Ops ops);

}  // namespace torvi::stiff_draw
