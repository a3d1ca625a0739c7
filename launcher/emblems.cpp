/*
 * Draws square pictograms with QPainter and packs images into the bytes of an ICO file.
 * pictogram() turns a kind into a list of shapes on a 48-unit grid, and paint() maps them to the
 * target and draws them in list order, so later shapes cover earlier ones. draw_icon() spreads the
 * grid over the whole square, while draw_kamon() sets it smaller inside a ring; render_kamon()
 * draws the latter into a transparent image. ico_file() works on finished images and needs none of
 * the drawing code.
 */
#include "launcher/emblems.h"

#include <QBuffer>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <cmath>
#include <vector>

namespace torvi::emblems {

namespace {

const QColor WHITE{"#ffffff"};

// One shape of a pictogram in 48-unit coordinates. Filled shapes have a 1-unit outline unless
// a width is given; lines are 2 wide with flat caps unless said otherwise.
struct Shape {
    // Rect and Oval take two opposite corners in pts, Line its two ends, Poly its vertices in
    // order. paint() reads pts[0] and pts[1] for the first three, so both must be there.
    enum Type { Poly, Rect, Oval, Line } type;
    std::vector<QPointF> pts;
    QColor fill;     // invalid: no fill
    QColor outline;  // invalid: no outline
    double width = 1;
    bool arrow_first = false, arrow_last = false;
    double a = 5, b = 6, c = 3;  // arrowhead: neck, trailing points, reach beyond the line
};

// The outline is centred on the edge, so the white area reaches half a pen width beyond the given
// corners.
Shape rect(double x1, double y1, double x2, double y2, QColor fill = WHITE) {
    return {Shape::Rect, {{x1, y1}, {x2, y2}}, fill, WHITE, 1};
}
Shape frame(double x1, double y1, double x2, double y2) {
    return {Shape::Rect, {{x1, y1}, {x2, y2}}, QColor(), WHITE, 2};
}
Shape oval(double x1, double y1, double x2, double y2) {
    return {Shape::Oval, {{x1, y1}, {x2, y2}}, WHITE, WHITE, 1};
}
Shape dot(double x, double y, double r) { return oval(x - r, y - r, x + r, y + r); }
Shape poly(std::vector<QPointF> pts, QColor fill = WHITE) { return {Shape::Poly, std::move(pts), fill, WHITE, 1}; }
Shape line(double x1, double y1, double x2, double y2, double width = 2, QColor color = WHITE) {
    return {Shape::Line, {{x1, y1}, {x2, y2}}, QColor(), color, width};
}
// The head sits at the second point, so the order of the ends sets the direction.
Shape arrow(double x1, double y1, double x2, double y2) {
    Shape s = line(x1, y1, x2, y2);
    s.arrow_last = true;
    return s;
}

// `color` is the background the caller has already filled; marks drawn in it look cut out of the
// white shapes. A kind that matches no branch gives an empty list, and then only the background
// shows.
std::vector<Shape> pictogram(const QString& kind, const QColor& color) {
    std::vector<Shape> v;
    if (kind == "slab") {
        v.push_back(poly({{8, 30}, {20, 18}, {42, 18}, {30, 30}}));
        v.push_back(poly({{8, 30}, {30, 30}, {30, 34}, {8, 34}}, QColor("#ddddee")));
        v.push_back(poly({{30, 30}, {42, 18}, {42, 22}, {30, 34}}, QColor("#ccccdd")));
    } else if (kind == "rcbeam") {
        for (double x : {16.0, 24.0, 32.0}) v.push_back(arrow(x, 8, x, 18));
        v.push_back(rect(8, 20, 40, 27));
        v.push_back(poly({{10, 27}, {6, 35}, {14, 35}}));
        v.push_back(poly({{38, 27}, {34, 35}, {42, 35}}));
    } else if (kind == "sbeam") {
        for (double x : {18.0, 30.0}) v.push_back(arrow(x, 6, x, 15));
        v.push_back(rect(12, 18, 36, 21));
        v.push_back(rect(22, 21, 26, 36));
        v.push_back(rect(12, 36, 36, 39));
    } else if (kind == "crane") {
        Shape a = arrow(10, 11, 38, 11);
        // A head one unit longer than the default; its half width stays 1 + 3 = 4.
        a.a = 6, a.b = 7, a.c = 3;
        v.push_back(a);
        v.push_back(rect(12, 17, 36, 23));
        v.push_back(oval(14, 23, 21, 30));
        v.push_back(oval(27, 23, 34, 30));
        v.push_back(rect(6, 31, 42, 36));
    } else if (kind == "settle") {
        v.push_back(rect(14, 8, 34, 16));
        v.push_back(arrow(24, 17, 24, 27));
        for (double y : {30.0, 36.0, 42.0}) v.push_back(line(6, y, 42, y));
    } else if (kind == "liq") {
        v.push_back(poly({{13, 8}, {27, 5}, {30, 21}, {16, 24}}));
        v.push_back(line(5, 26, 43, 26));
        for (double y : {31.0, 43.0})
            for (double x : {9.0, 17.0, 25.0, 33.0, 41.0}) v.push_back(dot(x, y, 2.2));
        // Shifted by 4, half the spacing of 8, so this row sits in the gaps of the rows above and
        // below.
        for (double x : {5.0, 13.0, 21.0, 29.0, 37.0}) v.push_back(dot(x, 37, 2.2));
    } else if (kind == "bond") {
        v.push_back(frame(6, 12, 42, 36));
        for (double x : {12.0, 20.0, 28.0, 36.0}) v.push_back(oval(x - 2, 16, x + 2, 20));
        for (double x : {12.0, 36.0}) v.push_back(oval(x - 2, 23, x + 2, 27));
        Shape a = line(6, 42, 42, 42);
        a.arrow_first = a.arrow_last = true;
        v.push_back(a);
    } else if (kind == "stiff") {
        v.push_back(rect(4, 14, 44, 19));
        v.push_back(rect(21, 4, 27, 14));
        v.push_back(frame(16, 19, 32, 34));
        for (double x : {20.0, 28.0}) v.push_back(oval(x - 1.8, 28.2, x + 1.8, 31.8));
        v.push_back(rect(21, 34, 27, 44));
    } else if (kind == "rcjoint") {
        v.push_back(frame(18, 4, 30, 44));
        v.push_back(rect(4, 18, 18, 30));
        v.push_back(rect(30, 18, 44, 30));
        v.push_back(rect(18, 18, 30, 30));
        // These lines must follow the white square they cross, or it would cover them.
        v.push_back(line(19, 29, 29, 19, 2, color));
        v.push_back(line(19, 24, 24, 19, 1, color));
        v.push_back(line(24, 29, 29, 24, 1, color));
    } else if (kind == PRODUCT_KIND) {
        // The product: a portal frame on the ground under a load.
        v.push_back(rect(8, 14, 40, 19));
        v.push_back(rect(11, 19, 16, 40));
        v.push_back(rect(32, 19, 37, 40));
        v.push_back(arrow(24, 1, 24, 13));
        v.push_back(line(4, 43, 44, 43));
        v.push_back(rect(21, 24, 27, 30, QColor("#C2462E")));
    }
    return v;
}

// The arrowhead at `tip` for a line arriving from `from`: returns the polygon and moves the
// line's end back to the neck, as the canvas draws it.
QPolygonF arrowhead(QPointF from, QPointF& tip_end, double width, double a, double b, double c) {
    // The tip is copied first because tip_end is overwritten below. Example: from (16, 8) to (16,
    // 18) with width 2 and a, b, c = 5, 6, 3, the neck is (16, 13), the trailing points are (12,
    // 12) and (20, 12), and the line now ends at y = 13.
    const QPointF tip = tip_end;
    const QPointF d = tip - from;
    const double len = std::hypot(d.x(), d.y());
    // A line without length has no direction: dividing by len would fail, so the end stays put and
    // the empty polygon draws nothing.
    if (len <= 0) return {};
    const QPointF u = d / len, n(-u.y(), u.x());
    const double w = width / 2;
    const QPointF neck = tip - a * u, trail = tip - b * u;
    tip_end = neck;
    return QPolygonF({neck + w * n, trail + (w + c) * n, tip, trail - (w + c) * n, neck - w * n});
}

// Draws the shapes with coordinates mapped by p -> p * k + shift; widths and arrowheads as given.
void paint(QPainter& p, const std::vector<Shape>& shapes, double k, double shift) {
    // Only positions are scaled. With k = 2 a line from x = 10 to 38 runs from 20 to 76, but its
    // pen stays 2 wide unless the painter itself carries a scale.
    auto map = [&](QPointF q) { return q * k + QPointF(shift, shift); };
    for (const Shape& s : shapes) {
        QPen pen = s.outline.isValid() ? QPen(s.outline, s.width) : QPen(Qt::NoPen);
        // QPen's default square cap would run half the width past each end, and its default bevel
        // join would cut the corners of rectangles.
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::MiterJoin);
        p.setPen(pen);
        p.setBrush(s.fill.isValid() ? QBrush(s.fill) : QBrush(Qt::NoBrush));
        switch (s.type) {
        case Shape::Rect:
            // normalized() lets the two corners come in either order.
            p.drawRect(QRectF(map(s.pts[0]), map(s.pts[1])).normalized());
            break;
        case Shape::Oval:
            p.drawEllipse(QRectF(map(s.pts[0]), map(s.pts[1])).normalized());
            break;
        case Shape::Poly: {
            QPolygonF poly;
            for (const auto& q : s.pts) poly << map(q);
            p.drawPolygon(poly);
            break;
        }
        case Shape::Line: {
            QPointF a = map(s.pts[0]), b = map(s.pts[1]);
            std::vector<QPolygonF> heads;
            // Both heads are aimed from the unmoved ends. On a line shorter than the neck, the
            // moved end would lie behind the other one and turn the second head round.
            const QPointF a0 = a, b0 = b;
            if (s.arrow_last) heads.push_back(arrowhead(a0, b, s.width, s.a, s.b, s.c));
            if (s.arrow_first) heads.push_back(arrowhead(b0, a, s.width, s.a, s.b, s.c));
            p.drawLine(a, b);
            // The heads are filled in the line's colour without a pen, since an outline would make
            // them larger than computed.
            p.setPen(Qt::NoPen);
            p.setBrush(s.outline);
            for (const auto& h : heads) p.drawPolygon(h);
            break;
        }
        }
    }
}

}  // namespace

// The painter's state is saved and restored, so the caller's pen, brush and hints survive. The
// square always starts at the painter's origin.
void draw_icon(QPainter& cv, const QString& kind, const QColor& color, double s) {
    cv.save();
    cv.setRenderHint(QPainter::Antialiasing, true);
    cv.fillRect(QRectF(0, 0, s, s), color);
    paint(cv, pictogram(kind, color), s / 48.0, 0);
    cv.restore();
}

// For S = 40 the field runs from 1 to 39, the ring from 4.5 to 35.5, and the pictogram from 7.6 to
// 32.4. It is centred because 0.19 + 0.62 + 0.19 = 1, so the two factors must change together.
void draw_kamon(QPainter& cv, const QString& kind, const QColor& color, double S, const QColor& ring) {
    cv.save();
    cv.setRenderHint(QPainter::Antialiasing, true);
    cv.fillRect(QRectF(1, 1, S - 2, S - 2), color);
    QPen pen(ring, 1);
    pen.setJoinStyle(Qt::MiterJoin);
    cv.setPen(pen);
    cv.setBrush(Qt::NoBrush);
    // A 1-pixel outline centred on the half pixel, so it covers whole pixels.
    cv.drawRect(QRectF(4.5, 4.5, S - 9, S - 9));
    paint(cv, pictogram(kind, color), 0.62 * S / 48.0, 0.19 * S);
    cv.restore();
}

QImage render_kamon(const QString& kind, const QColor& color, int px) {
    QImage img(px, px, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    // The layout is drawn at 40 units and enlarged by the painter, so strokes grow with it: at px
    // = 256 the ring is 6.4 pixels wide. Passing px as S would leave it at 1.
    p.scale(px / 40.0, px / 40.0);
    draw_kamon(p, kind, color, 40);
    // Painting must end before the image is read for the conversion.
    p.end();
    return img.convertToFormat(QImage::Format_ARGB32);
}

// Writes a 6-byte header, one 16-byte entry per image, then the PNG data. The images are encoded
// first because the entries state their sizes and offsets. Two PNGs of 100 and 200 bytes start at
// 6 + 32 = 38 and at 138.
QByteArray ico_file(const std::vector<QImage>& images) {
    // ICO numbers are little-endian; shifting out the low byte first gives that order on any host.
    auto u16 = [](QByteArray& b, quint16 v) { b.append(char(v & 0xFF)).append(char(v >> 8)); };
    auto u32 = [&](QByteArray& b, quint32 v) {
        u16(b, quint16(v & 0xFFFF));
        u16(b, quint16(v >> 16));
    };
    std::vector<QByteArray> pngs;
    for (const QImage& img : images) {
        QByteArray png;
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "PNG");
        pngs.push_back(png);
    }
    QByteArray out;
    u16(out, 0);  // reserved
    u16(out, 1);  // icon
    u16(out, quint16(images.size()));
    quint32 offset = quint32(6 + 16 * images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        const int w = images[i].width(), h = images[i].height();
        // One byte cannot hold 256, which the format writes as 0.
        out.append(char(w >= 256 ? 0 : w)).append(char(h >= 256 ? 0 : h));
        out.append(char(0)).append(char(0));  // no palette, reserved
        u16(out, 1);                          // planes
        u16(out, 32);                         // bits per pixel
        u32(out, quint32(pngs[i].size()));
        u32(out, offset);
        offset += quint32(pngs[i].size());
    }
    // The data must follow in the order of the entries, or the offsets would point at the wrong
    // image.
    for (const QByteArray& png : pngs) out.append(png);
    return out;
}

}  // namespace torvi::emblems
