/*
 * Turns a chart spec into drawing calls and, through the SVG backend, into one SVG element.
 * `render` builds a Frame that maps data units to pixels, then walks the spec list by list and
 * sends each element to the backend as it goes. Call order is therefore stacking order: bands lie
 * under the grid, the grid under the frame, and curves, points and legend come on top. SvgBackend
 * appends one string per call to `elements`, and `to_svg` joins these inside the outer tag.
 */
#include "tools/liq/liq_plot.h"

#include <algorithm>
#include <string>

#include "core/numbers.h"
#include "core/polyline.h"
#include "core/text.h"

namespace torvi::plot {

namespace {

// Fraction of v along an axis, v limited to the axis first (a value outside lands on the edge).
double frac(double v, std::pair<double, double> lim) {
    // The span keeps its sign, so an axis may run downwards: with limits (10, 0), v = 2 gives (2 -
    // 10) / -10 = 0.8. The clamp needs its bounds in ascending order, hence the min and max.
    const double span = lim.second - lim.first;
    // An axis of zero length would divide by zero; every value then lands on its start.
    if (span == 0) return 0.0;
    return (std::clamp(v, std::min(lim.first, lim.second), std::max(lim.first, lim.second)) - lim.first) / span;
}

// Takes the limits in either order. The 1e-9 margin keeps a point that rounding has pushed just
// past a limit; `frac` then puts it exactly on the edge.
bool inside(double v, std::pair<double, double> lim) {
    return v >= std::min(lim.first, lim.second) - 1e-9 && v <= std::max(lim.first, lim.second) + 1e-9;
}

// Maps data units to pixels of the plot rectangle. It holds the spec by reference, so it must not
// outlive the spec.
struct Frame {
    double x0, y0, x1, y1;
    const ChartSpec& s;
    double X(double v) const { return x0 + (x1 - x0) * frac(v, s.xlim); }
    double Y(double v) const {
        const double t = frac(v, s.ylim);
        // Pixel rows grow downwards, so a normal axis starts at the bottom edge y1 and an inverted
        // one at the top edge y0. With y0 = 26, y1 = 220 and t = 0.25 the results are 171.5 and
        // 74.5.
        return s.invert_y ? y0 + (y1 - y0) * t : y1 - (y1 - y0) * t;
    }
};

const QString TICK_INK = QStringLiteral("#555");

QString f1(double v) { return qfmt_fixed(v, 1); }

QString attr(const QString& s) { return html_escape(s); }

}  // namespace

QString _fmt(double v) {
    // Rounding first removes binary noise from computed ticks: 0.1 + 0.2 prints as "0.3". The test
    // against 0 also replaces a negative zero, which would otherwise keep its sign.
    const double r = round_half_even(v, 6);
    return qfmt_g(r == 0 ? 0.0 : r);
}

void render(const ChartSpec& s, Backend& b, double W, double H, double left, double right, double top,
            double bottom) {
    const Frame F{left, top, W - right, H - bottom, s};
    const double x0 = F.x0, y0 = F.y0, x1 = F.x1, y1 = F.y1;

    // Title, axis captions and tick labels are placed in the margins outside the plot rectangle,
    // so the margins passed in must leave room for them.
    if (!s.title.isEmpty()) b.text(x0, 10, s.title, QStringLiteral("w"), INK, false, true, 0);

    for (const Band& band : s.bands) {
        double ya = F.Y(band.y0), yb = F.Y(band.y1);
        // On a normal axis the larger value has the smaller pixel row, so the corners are put in
        // order. The SVG rectangle is written as width and height, which must not be negative.
        if (ya > yb) std::swap(ya, yb);
        double xa = band.x0 ? F.X(*band.x0) : x0, xb = band.x1 ? F.X(*band.x1) : x1;
        if (xa > xb) std::swap(xa, xb);
        b.rect(xa, ya, xb, yb, QString(), band.color);
    }
    for (double v : s.xticks) {
        b.line({{F.X(v), y0}, {F.X(v), y1}}, GRID, 1, false);
        b.text(F.X(v), y1 + 4, _fmt(v), QStringLiteral("n"), TICK_INK, true, false, 0);
    }
    for (double v : s.yticks) {
        b.line({{x0, F.Y(v)}, {x1, F.Y(v)}}, GRID, 1, false);
        b.text(x0 - 4, F.Y(v), _fmt(v), QStringLiteral("e"), TICK_INK, true, false, 0);
    }
    b.rect(x0, y0, x1, y1, AXIS, QString());
    if (!s.xlabel.isEmpty()) b.text((x0 + x1) / 2, H - 12, s.xlabel, QStringLiteral("center"), INK, true, false, 0);
    if (!s.ylabel.isEmpty()) b.text(14, (y0 + y1) / 2, s.ylabel, QStringLiteral("center"), INK, true, false, 90);

    for (const HLine& h : s.hlines) {
        // Reference lines go through the clamping map without an `inside` test: a value beyond the
        // limits is drawn on the edge, where a series point would be dropped.
        const double y = F.Y(h.y);
        b.line({{x0, y}, {x1, y}}, h.color, h.width, h.dash);
        if (!h.label.isEmpty()) b.text(x1 - 3, y - 2, h.label, QStringLiteral("se"), h.color, true, false, 0);
    }
    for (const VLine& v : s.vlines) {
        const double x = F.X(v.x);
        b.line({{x, y0}, {x, y1}}, v.color, v.width, v.dash);
    }
    for (const Series& ser : s.series) {
        // Points outside the limits are dropped, not clamped, so a curve never runs along an edge.
        std::vector<QPointF> px;
        // Both coordinates are tested in data units, before mapping; afterwards the clamp would
        // hide that a point was outside. Points on either side of a dropped one are joined
        // directly.
        for (const QPointF& p : ser.pts)
            if (inside(p.x(), s.xlim) && inside(p.y(), s.ylim)) px.emplace_back(F.X(p.x()), F.Y(p.y()));
        // A single remaining point makes no line but can still get its marker and label.
        if (px.size() >= 2) b.line(px, ser.color, ser.width, ser.dash);
        if (ser.marker)
            for (const QPointF& p : px) b.dot(p.x(), p.y(), 2.2, ser.color, QStringLiteral("o"));
        // The test for remaining points guards `px.back()`. It also suppresses the label of a
        // curve that is wholly outside, even when `label_at` is given.
        if (!ser.label.isEmpty() && !px.empty()) {
            const QPointF at = ser.label_at ? QPointF(F.X(ser.label_at->x()), F.Y(ser.label_at->y())) : px.back();
            b.text(at.x(), at.y(), ser.label, ser.label_anchor, ser.color, true, false, 0);
        }
    }
    for (const Point& p : s.points) {
        // Single points are clamped, so one beyond the limits stays visible as a mark on the edge.
        const double x = F.X(p.x), y = F.Y(p.y);
        b.dot(x, y, p.r, p.color, p.shape);
        if (!p.label.isEmpty()) b.text(x + 7, y, p.label, p.anchor, p.color, true, false, 0);
    }
    if (!s.legend.empty()) {
        const double n = static_cast<double>(s.legend.size());
        const bool br = s.legend_at == QStringLiteral("br");
        const double lx = br ? x1 - 120 : x0 + 8;
        // ly is the centre of the first row. At the bottom right it is moved up so that the last
        // row ends 8 px above the frame: three items start at y1 - 34 and follow at y1 - 21 and y1
        // - 8.
        double ly = br ? y1 - 8 - 13 * (n - 1) : y0 + 8;
        for (const LegendItem& it : s.legend) {
            if (it.box)
                b.rect(lx, ly - 5, lx + 16, ly + 5, AXIS, it.color);
            else if (it.dot)
                b.dot(lx + 8, ly, 3.5, it.color, it.shape);
            else
                b.line({{lx, ly}, {lx + 16, ly}}, it.color, 2, it.dash);
            b.text(lx + 20, ly, it.label, QStringLiteral("w"), INK, true, false, 0);
            ly += 13;
        }
    }
}

// ---- SVG ------------------------------------------------------------------------------------

std::pair<QString, QString> svg_anchor(const QString& a) {
    // An anchor names the side of the text that touches the point. The horizontal part becomes
    // text-anchor; the vertical part becomes a baseline shift in em, so it scales with the font
    // size. "se" thus gives "end" and "0": the text ends at the point and stands above it.
    struct Row {
        const char* anchor;
        const char* text_anchor;
        const char* dy;
    };
    static const Row rows[] = {
        {"center", "middle", "0.35em"}, {"n", "middle", "0.9em"}, {"s", "middle", "0"},
        {"e", "end", "0.35em"},        {"w", "start", "0.35em"}, {"ne", "end", "0.9em"},
        {"nw", "start", "0.9em"},      {"se", "end", "0"},       {"sw", "start", "0"},
    };
    for (const Row& r : rows)
        if (a == QLatin1String(r.anchor)) return {QString::fromLatin1(r.text_anchor), QString::fromLatin1(r.dy)};
    // An unknown anchor name is treated as "center".
    return {QStringLiteral("middle"), QStringLiteral("0.35em")};
}

void SvgBackend::line(const std::vector<QPointF>& pts, const QString& color, double width, bool dash) {
    // Curves run to hundreds of points: the report draws those the printed page shows, their text
    // built in one buffer.
    std::vector<PlotPoint> xy;
    xy.reserve(pts.size());
    for (const QPointF& q : pts) xy.emplace_back(q.x(), q.y());
    std::string p;
    append_plot_points(p, visible_points(xy));
    // The strings go into one arg() call, which fills all places at once, so a percent sign in one
    // value is not taken for a place marker.
    QString e = QStringLiteral("<polyline points=\"%1\" fill=\"none\" stroke=\"%2\" stroke-width=\"%3\"")
                    .arg(QString::fromLatin1(p.data(), static_cast<qsizetype>(p.size())), attr(color), qfmt_g(width));
    if (dash) e += QStringLiteral(" stroke-dasharray=\"4,3\"");
    elements << e + QStringLiteral("/>");
}

void SvgBackend::rect(double x0, double y0, double x1, double y1, const QString& outline, const QString& fill) {
    // Takes two corners and writes width and height, so the caller must pass the top left corner
    // first.
    QString e = QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"%5\"")
                    .arg(f1(x0), f1(y0), f1(x1 - x0), f1(y1 - y0), fill.isEmpty() ? QStringLiteral("none") : attr(fill));
    if (!outline.isEmpty()) e += QStringLiteral(" stroke=\"%1\" stroke-width=\"0.8\"").arg(attr(outline));
    elements << e + QStringLiteral("/>");
}

void SvgBackend::dot(double x, double y, double r, const QString& color, const QString& shape) {
    if (shape == QStringLiteral("s")) {
        elements << QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%3\" fill=\"%4\"/>")
                        .arg(f1(x - r), f1(y - r), f1(2 * r), attr(color));
    } else if (shape == QStringLiteral("d")) {
        // The diamond reaches 1 px further than the radius: r = 4 gives corners 5 px from the
        // centre, written in the order top, right, bottom, left.
        const double d = r + 1;
        elements << QStringLiteral("<polygon points=\"%1,%2 %3,%4 %1,%5 %6,%4\" fill=\"%7\"/>")
                        .arg(f1(x), f1(y - d), f1(x + d), f1(y), f1(y + d), f1(x - d), attr(color));
    } else {
        // Any shape other than "s" and "d" becomes a circle.
        elements << QStringLiteral("<circle cx=\"%1\" cy=\"%2\" r=\"%3\" fill=\"%4\"/>").arg(f1(x), f1(y), f1(r), attr(color));
    }
}

void SvgBackend::text(double x, double y, const QString& text, const QString& anchor, const QString& color,
                      bool small, bool bold, double angle) {
    const auto [ta, dy] = svg_anchor(anchor);
    QString e = QStringLiteral("<text x=\"%1\" y=\"%2\" dy=\"%3\" text-anchor=\"%4\" font-size=\"%5\" fill=\"%6\"")
                    .arg(f1(x), f1(y), dy, ta, small ? QStringLiteral("8") : QStringLiteral("9"), attr(color));
    if (bold) e += QStringLiteral(" font-weight=\"bold\"");
    // SVG turns clockwise, so the y caption reads from top to bottom in the report.
    if (angle != 0) e += QStringLiteral(" transform=\"rotate(%1 %2 %3)\"").arg(qfmt_g(angle), f1(x), f1(y));
    // The text is appended, not passed through arg(), so a caption containing a percent sign comes
    // out unchanged.
    elements << e + u'>' + html_escape(text) + QStringLiteral("</text>");
}

QString to_svg(const ChartSpec& spec, int W, int H) {
    // Relies on the default margins of `render`: at 330 x 260 the plot rectangle runs from (52,
    // 26) to (316, 220).
    SvgBackend b;
    render(spec, b, W, H);
    // The sizes are filled in before the elements are appended, so percent signs in labels are not
    // touched. The viewBox equals the pixel size, which lets a style sheet scale the figure as a
    // whole.
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" viewBox=\"0 0 %1 %2\" "
                          "font-family=\"sans-serif\">")
               .arg(W)
               .arg(H) +
           b.elements.join(QString()) + QStringLiteral("</svg>");
}

}  // namespace torvi::plot
