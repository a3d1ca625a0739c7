/*
 * Turns each drawing call into one record appended to a list, so that a finished drawing can be
 * examined as data. A test passes the backend to render and then reads the list, either by index
 * or through the two lookups at the end.
 */
#pragma once
// A backend that records every drawing operation, for tests of what render hands to a backend.
#include <vector>

#include "tools/liq/liq_plot.h"

namespace torvi::test {

// One flat struct serves all four kinds. Only the fields of its kind are filled and the others
// keep their defaults, so check kind before reading them.
struct Op {
    enum Kind { Line, Rect, Dot, Text } kind = Line;
    std::vector<QPointF> pts;  // line
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // rect
    double x = 0, y = 0, r = 0;             // dot, text
    QString color, outline, fill, shape, text, anchor;
    double width = 0, angle = 0;
    bool dash = false, small = false, bold = false;
};

class RecordingBackend : public plot::Backend {
public:
    // Kept in call order, which is the drawing order that tests compare.
    std::vector<Op> ops;
    void line(const std::vector<QPointF>& pts, const QString& color, double width, bool dash) override {
        Op o;
        o.kind = Op::Line;
        o.pts = pts, o.color = color, o.width = width, o.dash = dash;
        ops.push_back(o);
    }
    void rect(double x0, double y0, double x1, double y1, const QString& outline, const QString& fill) override {
        Op o;
        o.kind = Op::Rect;
        o.x0 = x0, o.y0 = y0, o.x1 = x1, o.y1 = y1, o.outline = outline, o.fill = fill;
        ops.push_back(o);
    }
    void dot(double x, double y, double r, const QString& color, const QString& shape) override {
        Op o;
        o.kind = Op::Dot;
        o.x = x, o.y = y, o.r = r, o.color = color, o.shape = shape;
        ops.push_back(o);
    }
    void text(double x, double y, const QString& text, const QString& anchor, const QString& color, bool small,
              bool bold, double angle) override {
        Op o;
        o.kind = Op::Text;
        o.x = x, o.y = y, o.text = text, o.anchor = anchor, o.color = color, o.small = small, o.bold = bold,
        o.angle = angle;
        ops.push_back(o);
    }
    // Returns copies in drawing order, which remain valid without the backend.
    std::vector<Op> of(Op::Kind k) const {
        std::vector<Op> out;
        for (const Op& o : ops)
            if (o.kind == k) out.push_back(o);
        return out;
    }
    // Finds the first text equal to t, or null. The pointer leads into ops, so it is lost when
    // more is recorded or the backend is destroyed.
    const Op* text_op(const QString& t) const {
        for (const Op& o : ops)
            if (o.kind == Op::Text && o.text == t) return &o;
        return nullptr;
    }
};

}  // namespace torvi::test
