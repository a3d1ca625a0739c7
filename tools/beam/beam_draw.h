#pragma once
// The load figure of one load shape and the moment diagram of a case, computed once as plain
// lists of drawing items so that the windows (through QPainter) and the reports (as SVG) draw
// the same figure. Qt Gui is used for painting only; no widgets here.
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QString>

#include "core/data_file.h"
#include "tools/beam/beam_analysis.h"
#include "tools/beam/beam_loads.h"

class QPainter;

namespace torvi::beam {

// The number text of the SVG writers: v with the given decimals, the text of qfmt_fixed,
// appended without a temporary string.
void append_fixed(QString& out, double v, int decimals);
QString svg_fixed(double v, int decimals);

// ---- load figure ----------------------------------------------------------------------

namespace shape_item {
struct Beam { double x1, x2, y; };                 // the beam line
struct Wall { double x, y; };                      // the fixed end of a cantilever shape
struct Poly { std::vector<QPointF> pts; };         // load-width outline, closed along the beam
struct Arrow { double x, y1, y2; };                // a point load from y1 down to y2
}  // namespace shape_item
using ShapeItem = std::variant<shape_item::Beam, shape_item::Wall, shape_item::Poly, shape_item::Arrow>;

// Legend parameters of every shape (w being 1) and the legend span lengths.
extern const std::map<std::string, ojson> DEMO_PRM;
constexpr double DEMO_L = 6.0;
constexpr double DEMO_L_CANT = 2.4;
// DEMO_PRM of a shape with w = 1 for the distributed shapes.
ojson demo_prm(const std::string& shape);

// The figure of one load shape: the beam from x0 to x0 + w at height y0, loads rising up to h
// above it. `fixed` is the fixed side of a cantilever span ('L' or 'R').
std::vector<ShapeItem> shape_geometry(const std::string& shape, const ojson& prm, double L, double x0, double y0,
                                      double w, double h, char fixed = 'L');

// Colours of the screen figure; the defaults are the figure's own.
struct ShapeColors {
    QColor wall{"#666666"}, beam{"#333333"}, fill{"#fbf3c0"}, outline{"#2040c0"}, arrow{"#d03030"};
};
void paint_shape_items(QPainter& p, const std::vector<ShapeItem>& items, const ShapeColors& c = {});
// shape_geometry drawn with QPainter: what the windows' load slots and the editor draw.
void draw_shape(QPainter& p, const std::string& shape, const ojson& prm, double L, double x0, double y0, double w,
                double h, char fixed = 'L', const ShapeColors& c = {});

// Symbols of a figure (dimensions, width marks, load labels, the w letter, 45° marks), with
// positions a in m from the fixed end of a cantilever shape (from x = 0 otherwise).
struct ShapeSymbol {
    enum Kind { Dimension, WidthMark, LoadLabel, WLabel, Angle } kind;
    double a = 0, b = 0;  // b: end of a dimension
    QString text;
    char side = 'w';  // width mark: text to the right of the line ('w') or to its left ('e')
};
// The symbols of the report figure, or (legend true) of the editor's legend tiles, whose table
// differs in a few places so that the symbols fit the small tiles.
std::vector<ShapeSymbol> shape_symbols(const std::string& shape, const ojson& prm, double L, bool legend = false);

// Height of the load outline above y0 at position x (fixed side L), as the figure draws it;
// 0 outside the span or for point shapes.
double outline_height(const std::string& shape, const ojson& prm, double L, double x, double h);
// The position of the w letter: the middle of the 61 sample positions whose width reaches 99 %
// of the largest.
double w_label_pos(const std::string& shape, const ojson& prm, double L);

// The figure as an SVG fragment for the report.
QString shape_svg(const std::string& shape, const ojson& prm, double L, double w = 150, double h = 40,
                  char fixed = 'L', bool annotate = true);
// The symbols of the report figure as SVG elements; x0, w and y0 as in shape_geometry, W the
// width of the whole figure.
QString annotate_svg_(const std::string& shape, const ojson& prm, double L, double x0, double y0, double w,
                      double h, double W, char fixed);

// The legend symbols painted on an editor tile (colour LBL unless said otherwise).
void annotate_shape(QPainter& p, const std::string& shape, const ojson& prm, double L, double x0, double y0, double w,
                    double h, const QFont& font);

// ---- moment diagram -------------------------------------------------------------------

// An intermediate support of a span (steel tool): position as a fraction of L, reaction kN.
struct SubSupport {
    double frac;
    double R;
};

namespace moment_item {
struct Span { double x1, y1, x2, y2; int span; int row; };
struct Fill { std::vector<QPointF> pts; int row; };
struct Base { double x1, x2, y; int row; };
struct Curve { std::vector<QPointF> pts; int row; };
struct Label { double x, y; QString text; char anchor; bool sup; int row; };  // anchor 'n' or 's'
struct Tick { double x, y; int row; };
struct React { double x, y; QString text; int row; };
struct Axis { double x, y; QString text; int row; };
}  // namespace moment_item
using MomentItem = std::variant<moment_item::Span, moment_item::Fill, moment_item::Base, moment_item::Curve,
                                moment_item::Label, moment_item::Tick, moment_item::React, moment_item::Axis>;

// The items of one kind, in drawing order.
template <class T>
std::vector<T> items_of(const std::vector<MomentItem>& items) {
    std::vector<T> out;
    for (const auto& it : items)
        if (const T* t = std::get_if<T>(&it)) out.push_back(*t);
    return out;
}
template <class T>
std::vector<T> items_of(const std::vector<ShapeItem>& items) {
    std::vector<T> out;
    for (const auto& it : items)
        if (const T* t = std::get_if<T>(&it)) out.push_back(*t);
    return out;
}

// Spans per row of a diagram: 3 whatever their number, so that the values stay readable.
int default_per_row(int n);
// The span indices in consecutive rows of per_row (default_per_row when per_row < 1).
std::vector<std::vector<int>> moment_rows(const ojson& c, const std::vector<SpanResult>& res, int per_row = 0);

// The name of joint j: its axis name, or its 1-based number when blank or missing.
QString joint_name(const ojson& c, int j);

// Settings of a diagram beyond its size.
struct MomentStyle {
    int per_row = 0;               // spans per row; < 1: default_per_row
    double margin = 24;            // free room left and right, px
    std::string fmt = "%.0f";      // number format of the moment values: "%.Nf"
    bool center = false;           // in-span value at mid-span (steel tool) instead of the largest
    std::vector<std::vector<SubSupport>> sub_sup;  // per span; missing spans have none
};

std::vector<MomentItem> moment_geometry(const ojson& c, const std::vector<SpanResult>& res, double width,
                                        double row_h, const MomentStyle& style = {});

// A check-position mark: span index, position 0 to 1 along the span, text.
using MomentMark = std::tuple<int, double, QString>;

QString moment_svg(const ojson& c, const std::vector<SpanResult>& res, double width = 620, double row_h = 120,
                   const std::vector<MomentMark>& marks = {}, const MomentStyle& style = {}, double pad = 0);

// Screen colours of the diagram; the defaults are those of the RC beam window.
struct MomentColors {
    QColor highlight{"#e6f0ff"}, fill{"#e3f4e6"}, base{"#444444"}, curve{"#0a8a2a"}, tick_fill{"#ffffff"},
        tick_line{"#444444"}, axis{"#555555"}, react{"#7a2a9a"}, label_sup{"#c03030"}, label_mid{"#1a4fb4"};
};
// Paints the diagram items; the span `shown` (or none with -1) gets the highlight.
void paint_moment_items(QPainter& p, const std::vector<MomentItem>& items, const QFont& bold, const QFont& small,
                        int shown = -1, const MomentColors& c = {});

}  // namespace torvi::beam
