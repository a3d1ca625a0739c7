#pragma once
// One chart drawn from one description (a chart spec): `render` lays it out in a plot
// rectangle and hands every element to a backend through four operations (line, rect, dot,
// text). The SVG backend here writes report figures; the canvas backend (liq_canvas.h) paints
// the same elements on a widget. Nothing here knows what the chart shows. No widgets.
#include <optional>
#include <vector>

#include <QPointF>
#include <QString>
#include <QStringList>

namespace torvi::plot {

// Colours of the module.
inline const QString INK = QStringLiteral("#2B2A28");   // lines, texts and series by default
inline const QString GRID = QStringLiteral("#E3DED3");  // tick grid lines
inline const QString AXIS = QStringLiteral("#8E8676");  // plot frame, legend boxes, rectangle outline

struct Band {
    double y0 = 0, y1 = 0;
    QString color;
    std::optional<double> x0, x1;  // data units; the plot's edges when not given
};

struct HLine {
    double y = 0;
    QString color = INK;
    double width = 1;
    bool dash = false;
    QString label;
};

struct VLine {
    double x = 0;
    QString color = INK;
    double width = 1;
    bool dash = false;
};

struct Series {
    std::vector<QPointF> pts;
    QString color = INK;
    double width = 1.5;
    bool dash = false;
    bool marker = false;
    QString label;
    std::optional<QPointF> label_at;  // data units; the last remaining point when not given
    QString label_anchor = QStringLiteral("sw");
};

struct Point {
    double x = 0, y = 0;
    double r = 4;
    QString color = QStringLiteral("#C2462E");
    QString shape = QStringLiteral("o");  // "o" circle, "s" square, "d" diamond
    QString label;
    QString anchor = QStringLiteral("w");
};

struct LegendItem {
    QString label;
    QString color = INK;
    bool box = false;  // a filled box
    bool dot = false;  // else a mark of `shape`
    QString shape = QStringLiteral("o");
    bool dash = false;  // else a line, dashed or not
};

struct ChartSpec {
    QString title, xlabel, ylabel;
    std::pair<double, double> xlim{0, 1}, ylim{0, 1};
    bool invert_y = false;
    std::vector<double> xticks, yticks;
    std::vector<Band> bands;
    std::vector<HLine> hlines;
    std::vector<VLine> vlines;
    std::vector<Series> series;
    std::vector<Point> points;
    std::vector<LegendItem> legend;
    QString legend_at;  // "br": bottom right; anything else: top left
};

// The four drawing operations, in pixels of the picture.
class Backend {
public:
    virtual ~Backend() = default;
    virtual void line(const std::vector<QPointF>& pts, const QString& color, double width, bool dash) = 0;
    // An empty outline draws none; an empty fill leaves the inside open.
    virtual void rect(double x0, double y0, double x1, double y1, const QString& outline, const QString& fill) = 0;
    virtual void dot(double x, double y, double r, const QString& color, const QString& shape) = 0;
    // anchor: "center", "n", "s", "e", "w", "ne", "nw", "se", "sw"; angle in degrees, anticlockwise
    // on screen.
    virtual void text(double x, double y, const QString& text, const QString& anchor, const QString& color,
                      bool small, bool bold, double angle) = 0;
};

// Draws the chart spec into a picture of W x H pixels whose plot rectangle runs from (left, top) to
// (W - right, H - bottom).
void render(const ChartSpec& spec, Backend& backend, double W, double H, double left = 52, double right = 14,
            double top = 26, double bottom = 40);

// Collects SVG elements in drawing order.
class SvgBackend : public Backend {
public:
    QStringList elements;
    void line(const std::vector<QPointF>& pts, const QString& color, double width, bool dash) override;
    void rect(double x0, double y0, double x1, double y1, const QString& outline, const QString& fill) override;
    void dot(double x, double y, double r, const QString& color, const QString& shape) override;
    void text(double x, double y, const QString& text, const QString& anchor, const QString& color, bool small,
              bool bold, double angle) override;
};

// One SVG element holding the chart.
QString to_svg(const ChartSpec& spec, int W = 330, int H = 260);

// Tick label: the value rounded to 6 decimals in general form ("0.3", "10", "0.25").
QString _fmt(double v);

// The SVG text-anchor and dy of an anchor name.
std::pair<QString, QString> svg_anchor(const QString& anchor);

}  // namespace torvi::plot
