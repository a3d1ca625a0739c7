#pragma once
// The stiffness section drawing: one builder turns a result record into a list of drawing
// operations in picture coordinates (pixels of a W × H picture, y downward), and two renderers
// draw that list — the canvas of the window (stiff_canvas.h) and the inline SVG of the report —
// so that both show the same figure. No widgets here.
#include <optional>
#include <variant>
#include <vector>

#include <QString>

#include "tools/stiff/stiff_calc.h"

namespace torvi::stiff_draw {

inline const QString INK = QStringLiteral("#222222");
inline const QString GRAY = QStringLiteral("#888888");
inline const QString C_CON = QStringLiteral("#E9E6DF");
inline const QString C_WALL = QStringLiteral("#F2EEE4");
inline const QString C_SLAB = QStringLiteral("#E4ECF3");
inline const QString C_BAR = QStringLiteral("#222222");
// Centroid lines and labels: bare section, bars, walls, slab.
inline const QString COL_O = QStringLiteral("#888888");
inline const QString COL_R = QStringLiteral("#C2462E");
inline const QString COL_W = QStringLiteral("#2E7D32");
inline const QString COL_S = QStringLiteral("#1F5FA8");

// (x0, y0) is the upper left corner; fill "" for none.
struct RectOp {
    double x0, y0, x1, y1;
    QString fill, outline;
    double width;
    bool dashed;
    bool operator==(const RectOp&) const = default;
};
struct LineOp {
    double x0, y0, x1, y1;
    QString color;
    double width;
    bool dashed;
    bool operator==(const LineOp&) const = default;
};
// Filled.
struct CircleOp {
    double x, y, r;
    QString color;
    bool operator==(const CircleOp&) const = default;
};
// (x, y) is the baseline point; anchor "start", "middle" or "end"; size already scaled.
struct TextOp {
    double x, y;
    QString text, anchor, color;
    double size;
    bool operator==(const TextOp&) const = default;
};
using Op = std::variant<RectOp, LineOp, CircleOp, TextOp>;
using Ops = std::vector<Op>;

// The operations of the section of R in a W × H picture with text scale fz (the window: its
// canvas size and 1.0; the report: 520 × 420 and 1.25).
Ops section_ops(const stiff::Result& R, int W = 520, int H = 420, double fz = 1.0);

// The operations as one SVG element; with width_mm the picture is sized in millimetres with
// the height in proportion, else in pixels.
QString to_svg(const Ops& ops, int W, int H, std::optional<double> width_mm = std::nullopt);

}  // namespace torvi::stiff_draw
