#pragma once
// The chart canvas of the crane window: a white widget that keeps the drawing of its chart as a
// list of primitives (lines, polygons, texts at an anchor) and paints that list with QPainter in
// the theme's colours. A chart is drawn by clearing the canvas and adding primitives at the
// canvas's current size (clearing schedules the repaint that shows them); a new size calls the
// canvas's redraw. Texts are always painted as plain
// text: whatever a case names its axes, it is shown as typed.
#include <functional>
#include <vector>

#include <QFont>
#include <QPointF>
#include <QString>
#include <QWidget>

class QPainter;

namespace torvi::crane {

enum class CanvasFont { Normal, Small, Bold };

struct DrawOp {
    enum Kind { Line, Polygon, Text };
    Kind kind = Line;
    std::vector<QPointF> pts;  // a polyline, the vertices of a polygon, or a text's anchor point
    QString color;             // line colour, polygon fill (empty: none) or text colour
    QString outline;           // polygon outline (empty: none)
    double width = 1;
    std::vector<double> dash;  // on and off lengths in pixels; empty: solid
    QString text;
    QString anchor;  // "nw", "n", "ne", "w", "center", "e", "sw", "s", "se"
    CanvasFont font = CanvasFont::Small;
    double angle = 0;  // degrees, counter-clockwise
};

class ChartCanvas : public QWidget {
public:
    ChartCanvas(QWidget* parent, std::function<void()> redraw);

    void set_fonts(const QFont& normal, const QFont& small, const QFont& bold);
    // The size a chart is laid out in: the canvas's size, at least min_w × min_h (a smaller
    // canvas shows the chart clipped).
    QSize draw_size(int min_w, int min_h) const;

    void clear();
    void line(std::vector<QPointF> pts, const QString& color, double width = 1, std::vector<double> dash = {});
    void polygon(std::vector<QPointF> pts, const QString& fill, const QString& outline = {}, double width = 1);
    void rect(double x0, double y0, double x1, double y1, const QString& fill, const QString& outline, double width = 1);
    void text(double x, double y, const QString& text, const QString& anchor, const QString& color,
              CanvasFont font = CanvasFont::Small, double angle = 0);
    double text_width(const QString& text, CanvasFont font) const;

    const std::vector<DrawOp>& ops() const { return ops_; }
    // Paints the primitives (not the ground) with the theme's colours.
    void paint_ops(QPainter& p) const;
    // Where a text of the given width, ascent and descent starts (left end of its baseline)
    // relative to its anchor point.
    static QPointF anchor_offset(const QString& anchor, double width, double ascent, double descent);
    const QFont& font_of(CanvasFont f) const;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    std::function<void()> redraw_;
    std::vector<DrawOp> ops_;
    QFont normal_, small_, bold_;
};

}  // namespace torvi::crane
