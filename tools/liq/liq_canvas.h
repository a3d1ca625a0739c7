#pragma once
// The screen renderer of chart specs: a backend painting with QPainter, texts placed at their
// anchors from QFontMetrics, and the chart canvas widget of the liquefaction window.
#include <optional>

#include <QFont>
#include <QWidget>

#include "tools/liq/liq_plot.h"

class QPainter;

namespace torvi::plot {

class CanvasBackend : public Backend {
public:
    // font: the main font (the window hands its bold font, so titles are bold on screen);
    // font_small: tick labels, captions, legends.
    CanvasBackend(QPainter& painter, const QFont& font, const QFont& font_small);
    void line(const std::vector<QPointF>& pts, const QString& color, double width, bool dash) override;
    void rect(double x0, double y0, double x1, double y1, const QString& outline, const QString& fill) override;
    void dot(double x, double y, double r, const QString& color, const QString& shape) override;
    // `bold` has no effect: the main font decides.
    void text(double x, double y, const QString& text, const QString& anchor, const QString& color, bool small,
              bool bold, double angle) override;

    // Where a text of the given width, ascent and descent starts (left end of its baseline)
    // relative to its anchor point.
    static QPointF anchor_offset(const QString& anchor, double width, double ascent, double descent);

private:
    QPainter& p_;
    QFont font_, small_;
};

// A white canvas showing one chart spec.
class ChartCanvas : public QWidget {
    Q_OBJECT
public:
    explicit ChartCanvas(QWidget* parent = nullptr);
    // The picture size for a canvas size: at least 300 x 240, so that a small or not yet laid-out
    // canvas shows the chart cut rather than squeezed.
    static QSize picture_size(QSize canvas);
    // Renders the shown spec at the picture size through any backend.
    void paint_to(Backend& backend) const;
    const std::optional<ChartSpec>& spec() const { return spec_; }

    void set_chart(const ChartSpec& spec, const QFont& font, const QFont& font_small);
    QSize sizeHint() const override { return {330, 260}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::optional<ChartSpec> spec_;
    QFont font_, small_;
};

// Clears the canvas and draws the chart spec at the canvas's current size (at least 300 x 240).
void draw_canvas(ChartCanvas* canvas, const ChartSpec& spec, const QFont& font, const QFont& font_small);

}  // namespace torvi::plot
