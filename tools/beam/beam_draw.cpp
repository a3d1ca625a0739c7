/*
 * Turns beam loads and analysis results into figures in two steps: geometry functions build lists
 * of plain drawing items, and separate back ends render those lists either as SVG text or through
 * a QPainter. Load figures go from the shape name and its parameters through a FigLoad to the
 * beam, wall, polygon or arrow items, while the symbols (dimensions, width marks, labels) come
 * from a second list in beam coordinates that the annotators place. Moment diagrams go from the
 * span results through moment_geometry, which settles rows, scales and labels for both back ends.
 * The annotators must get the same origin, width and height as the figure they are drawn on,
 * because their heights repeat the polygon's scaling. Nothing is cached between calls.
 */
#include "tools/beam/beam_draw.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include "core/input_error.h"
#include "core/numbers.h"
#include "core/text.h"

namespace torvi::beam {

namespace {

bool is_cant_shape(const std::string& shape) {
    return std::find(CANT_KEYS.begin(), CANT_KEYS.end(), shape) != CANT_KEYS.end();
}

// False for a shape that is not registered, so callers need no check of their own before asking
// about a parameter.
bool has_param(const std::string& shape, const char* key) {
    const ShapeDef* def = find_shape(shape);
    return def && std::find(def->params.begin(), def->params.end(), key) != def->params.end();
}

bool contains(const std::vector<std::string>& v, const char* key) {
    return std::find(v.begin(), v.end(), key) != v.end();
}

// Point loads for a figure: a count n that the engine refuses draws no points rather than
// failing the drawing (the analysis reports it).
std::vector<PointLoad> figure_points(const std::string& shape, const LoadParams& prm, double L, char fixed) {
    try {
        return point_loads(shape, prm, L, fixed);
    } catch (const InputError&) {
        return {};
    }
}

// The load of a figure with its values read once.
struct FigLoad {
    // Held by reference, so the string passed in must outlive the FigLoad; the callers here keep
    // it only within one call or one full expression.
    const std::string& shape;
    ShapeId id;
    LoadParams p;
    FigLoad(const std::string& s, const ojson& prm) : shape(s), id(shape_id(s)), p(params_of(prm, false)) {}
    double width(double L, double x, char fixed) const { return load_width(id, p, L, x, fixed); }
};

// The largest load width over the 61 sample positions, 1 when not positive.
double largest_width(const FigLoad& f, double L, char fixed) {
    // Used as a divisor by the outline and the polygon, hence the fallback: a load that is zero or
    // negative throughout gives 1 and not a division by zero. The peak is a sampled one, so a
    // maximum lying between two of the 61 positions is slightly underestimated; the polygon uses
    // the same positions and therefore still peaks at its full height.
    double mx = 0;
    bool any = false;
    for (int k = 0; k <= 60; ++k) {
        const double b = f.width(L, L * k / 60.0, fixed);
        mx = any ? std::max(mx, b) : b;
        any = true;
    }
    return mx > 0 ? mx : 1.0;
}

QString num1(double v) { return svg_fixed(v, 1); }

QString esc(const QString& s) { return html_escape(s); }

int fmt_decimals(const std::string& fmt) {
    // "%.Nf" forms only; anything else gives whole numbers.
    if (fmt.size() >= 4 && fmt[0] == '%' && fmt[1] == '.' && fmt.back() == 'f') {
        try {
            // The digits lie between "%." and the final f: "%.2f" has size 4, so substr(2, 1)
            // gives "2". A count above 10 is cut to 10, and text that stoi rejects or finds too
            // large throws and falls through to 0.
            return std::clamp(std::stoi(fmt.substr(2, fmt.size() - 3)), 0, 10);
        } catch (...) {
        }
    }
    return 0;
}

// Height of the outline above the beam at x with the largest width mx known.
double outline_h(const FigLoad& f, double L, double x, double h, double mx) {
    if (!(L > 0) || is_point(f.id) || f.id == ShapeId::unknown) return 0.0;
    // Must stay equal to the height that geometry_of gives its polygon: 2 px of clearance above
    // the beam line plus 85 % of h at the largest width. With h = 40 and half the largest width
    // this is 2 + 0.85 * 40 * 0.5 = 19. The width is read with the fixed end at the left; a
    // mirrored figure is handled by the caller's x mapping.
    return 2 + 0.85 * h * f.width(L, x, 'L') / mx;
}

// Finds the place for the "w" label: the middle entry among the samples that reach 99 % of the
// largest width. A constant width qualifies at all 61 samples, so index 61 / 2 = 30 gives L/2; two
// separate peaks of one sample each give the second one, since 2 / 2 = 1.
double w_label_at(const FigLoad& f, double L) {
    if (!(L > 0)) return 0.0;
    double mx = 0;
    std::array<double, 61> b{};
    for (int k = 0; k <= 60; ++k) {
        b[k] = f.width(L, L * k / 60.0, 'L');
        mx = k ? std::max(mx, b[k]) : b[k];
    }
    std::vector<int> top;
    for (int k = 0; k <= 60; ++k)
        if (b[k] >= 0.99 * mx) top.push_back(k);
    // Happens when the largest width is negative: with mx = -1 the threshold is -0.99, which no
    // sample reaches. The middle of the beam is used then.
    if (top.empty()) return L / 2;
    return L * top[top.size() / 2] / 60.0;
}

// Declared ahead because the public wrappers below call symbols_of and geometry_of before their
// definitions in the reopened anonymous namespace.
std::vector<ShapeSymbol> symbols_of(const FigLoad& f, double L, bool legend);

std::vector<ShapeItem> geometry_of(const FigLoad& f, double L, double x0, double y0, double w, double h,
                                   char fixed);

}  // namespace

void append_fixed(QString& out, double v, int decimals) {
    std::string s;
    // The qualification is needed: inside torvi::beam the plain name finds the QString overload
    // being defined here and hides the std::string one of the outer namespace.
    torvi::append_fixed(s, v, decimals);
    out += QLatin1StringView(s.data(), qsizetype(s.size()));
}

QString svg_fixed(double v, int decimals) {
    QString s;
    append_fixed(s, v, decimals);
    return s;
}

// ---- load figure ----------------------------------------------------------------------

const std::map<std::string, ojson> DEMO_PRM = {
    {"P_half", ojson::object()},
    {"P_third", ojson::object()},
    {"P_n", {{"n", 3}}},
    {"P1P2", {{"A", 1.5}, {"B", 1.5}, {"C", 1.5}}},
    {"uni", {{"A", 1.0}}},
    {"lin", {{"A", 0.8}, {"B", 1.6}}},
    {"part", {{"A", 2.0}, {"B", 2.0}, {"C", 0.8}, {"D", 1.5}}},
    {"tri45", ojson::object()},
    {"tri", {{"A", 2.4}, {"B", 1.6}}},
    {"tripart", {{"A", 1.5}, {"B", 1.5}, {"C", 1.5}, {"D", 1.6}}},
    {"trap45", {{"A", 1.2}}},
    {"trap", {{"A", 1.5}, {"B", 1.2}, {"C", 0.9}, {"D", 1.5}}},
    {"dual_half", {{"A", 1.2}}},
    {"dual_a", {{"A", 2.4}, {"B", 1.2}}},
    {"tri_third", {{"A", 0.8}}},
    {"dual_ab", {{"A", 2.0}, {"B", 2.0}, {"C", 0.8}}},
    {"C_uni", {{"A", 1.0}}},
    {"C_tip", ojson::object()},
    {"C_Pa", {{"A", 1.2}}},
    {"C_45", {{"A", 1.6}}},
};

// Returns a copy, so callers may change it freely. The load w is added only for shapes that list
// it as a parameter; an unknown shape gives an empty object.
ojson demo_prm(const std::string& shape) {
    auto it = DEMO_PRM.find(shape);
    ojson p = it != DEMO_PRM.end() ? it->second : ojson::object();
    if (has_param(shape, "w")) p["w"] = 1.0;
    return p;
}

std::vector<ShapeItem> shape_geometry(const std::string& shape, const ojson& prm, double L, double x0, double y0,
                                      double w, double h, char fixed) {
    // The temporary FigLoad refers to the caller's shape string, which is fine because the items
    // returned hold coordinates only and no reference to it.
    return geometry_of(FigLoad(shape, prm), L, x0, y0, w, h, fixed);
}

namespace {

// Builds the items in paint order: the beam first, then the wall of a cantilever, then the load
// over them. y grows downwards, so the load lies at values smaller than y0. The load comes out
// either as arrows or as one polygon, not as both.
std::vector<ShapeItem> geometry_of(const FigLoad& f, double L, double x0, double y0, double w, double h,
                                   char fixed) {
    using namespace shape_item;
    const std::string& shape = f.shape;
    const LoadParams& prm = f.p;
    std::vector<ShapeItem> items;
    items.push_back(Beam{x0, x0 + w, y0});
    if (is_cant_shape(shape)) items.push_back(Wall{fixed == 'R' ? x0 + w : x0, y0});
    // Without a usable length or a known shape the beam and the wall are still drawn, so the
    // figure stays in place while the input is incomplete; it also keeps the divisions by L below
    // defined.
    if (!(L > 0) || !finite(L) || !find_shape(shape)) return items;
    if (is_point_shape(shape)) {
        bool show2 = true, show3 = true;
        if (shape == "P1P2") {
            const auto shown = shown_params(shape, prm);
            show2 = contains(shown, "P2");
            show3 = contains(shown, "P3");
        }
        const auto pts = figure_points(shape, prm, L, fixed);
        for (size_t k = 0; k < pts.size(); ++k) {
            // Relies on point_loads returning P1, P2 and P3 in that order: index 1 is dropped when
            // P2 is not among the shown parameters, index 2 when P3 is not.
            if (shape == "P1P2" && ((k == 1 && !show2) || (k == 2 && !show3))) continue;
            // The same tolerance as the analysis: a load that rounds just past a support is kept.
            const double a = pts[k].first;
            if (a >= -1e-9 && a <= L + 1e-9)
                items.push_back(Arrow{x0 + w * std::clamp(a, 0.0, L) / L, y0 - 0.8 * h, y0 - 2});
        }
        return items;
    }
    // The load is scaled to its own largest width, so the figure shows the form of the load and
    // not its magnitude: widths of 1 and 2 m give the same height if they are constant.
    const double mx = largest_width(f, L, fixed);
    Poly poly;
    // 61 samples plus the two closing corners on the beam line, which stay 2 px above y0 so that
    // the outline does not run into the thick beam line.
    poly.pts.reserve(63);
    poly.pts.push_back({x0, y0 - 2});
    for (int k = 0; k <= 60; ++k) {
        const double x = L * k / 60.0;
        const double b = f.width(L, x, fixed);
        poly.pts.push_back({x0 + w * x / L, y0 - 2 - 0.85 * h * b / mx});
    }
    poly.pts.push_back({x0 + w, y0 - 2});
    items.push_back(std::move(poly));
    return items;
}

}  // namespace

void paint_shape_items(QPainter& p, const std::vector<ShapeItem>& items, const ShapeColors& c) {
    using namespace shape_item;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    for (const auto& it : items) {
        if (const auto* b = std::get_if<Beam>(&it)) {
            p.setPen(QPen(c.beam, 2, Qt::SolidLine, Qt::FlatCap));
            p.drawLine(QPointF(b->x1, b->y), QPointF(b->x2, b->y));
        } else if (const auto* wl = std::get_if<Wall>(&it)) {
            p.setPen(QPen(c.wall, 4, Qt::SolidLine, Qt::FlatCap));
            p.drawLine(QPointF(wl->x, wl->y - 12), QPointF(wl->x, wl->y + 8));
        } else if (const auto* pl = std::get_if<Poly>(&it)) {
            p.setPen(QPen(c.outline, 1));
            p.setBrush(c.fill);
            p.drawPolygon(QPolygonF(QList<QPointF>(pl->pts.begin(), pl->pts.end())));
            p.setBrush(Qt::NoBrush);
        } else if (const auto* a = std::get_if<Arrow>(&it)) {
            // The shaft stops at the head's base so that the point stays sharp.
            const double head = std::min(8.0, std::max(0.0, a->y2 - a->y1));
            p.setPen(QPen(c.arrow, 2, Qt::SolidLine, Qt::FlatCap));
            // For an arrow shorter than 8 px the head takes the whole length: with h = 5 the arrow
            // runs from y0 - 4 to y0 - 2, the head is 2 px and the shaft has no length. A reversed
            // arrow, y1 below y2, gives a head of 0 and not a negative one.
            p.drawLine(QPointF(a->x, a->y1), QPointF(a->x, a->y2 - head));
            p.setPen(Qt::NoPen);
            p.setBrush(c.arrow);
            p.drawPolygon(QPolygonF({QPointF(a->x - 4, a->y2 - head), QPointF(a->x + 4, a->y2 - head),
                                     QPointF(a->x, a->y2)}));
            p.setBrush(Qt::NoBrush);
        }
    }
    p.restore();
}

void draw_shape(QPainter& p, const std::string& shape, const ojson& prm, double L, double x0, double y0, double w,
                double h, char fixed, const ShapeColors& c) {
    paint_shape_items(p, shape_geometry(shape, prm, L, x0, y0, w, h, fixed), c);
}

std::vector<ShapeSymbol> shape_symbols(const std::string& shape, const ojson& prm, double L, bool legend) {
    return symbols_of(FigLoad(shape, prm), L, legend);
}

namespace {

// Lists the symbols in beam coordinates (0 to L from the left, or from the fixed end of a
// cantilever), leaving pixels, mirroring and text placement to the annotators. With legend set,
// some shapes use fixed positions and general texts that suit a sample figure; otherwise positions
// follow the actual parameters. An unknown shape gives an empty list.
std::vector<ShapeSymbol> symbols_of(const FigLoad& f, double L, bool legend) {
    using S = ShapeSymbol;
    std::vector<S> out;
    const std::string& shape = f.shape;
    const LoadParams& p = f.p;
    const LoadParams& prm = f.p;
    const double A = p.A, B = p.B, C = p.C;
    const auto dim = [&](double a, double b, const char* t) { out.push_back({S::Dimension, a, b, QString::fromUtf8(t)}); };
    // side names the edge of the text that touches the mark's line: 'w' puts the text to the right
    // of the line, 'e' to the left. It is chosen per shape to keep the letter clear of the nearby
    // edge of the load.
    const auto mark = [&](double a, const char* t, char side = 'w') {
        out.push_back({S::WidthMark, a, 0, QString::fromUtf8(t), side});
    };
    const auto load = [&](double a, const QString& t) { out.push_back({S::LoadLabel, a, 0, t}); };
    const auto wl = [&] { out.push_back({S::WLabel, w_label_at(f, L), 0, QStringLiteral("w")}); };
    const auto angle = [&](double a) { out.push_back({S::Angle, a, 0, QStringLiteral("45°")}); };

    if (shape == "P_half") {
        load(L / 2, "P");
        dim(0, L / 2, "L/2");
    } else if (shape == "P_third") {
        load(L / 3, "P");
        load(2 * L / 3, "P");
        dim(0, L / 3, "L/3");
    } else if (shape == "P_n") {
        const double n = finite(p.n) ? std::trunc(p.n) : 1.0;
        // The first load sits at L / (n + 1), so n is cut to a whole number and held at 1 or more,
        // which keeps the divisor at 2 or above. For n = 3 and L = 8 the label and the end of the
        // dimension fall at 2.
        const double k = std::max(1.0, n);
        if (legend) {
            load(L / 2, QStringLiteral("n×P"));
            dim(0, L / 4, "L/(n+1)");
        } else {
            load(L / (k + 1), QStringLiteral("n×P"));
            dim(0, L / (k + 1), "L/(n+1)");
        }
    } else if (shape == "P1P2") {
        if (legend) {
            load(A, "P1");
            dim(0, A, "A");
            if (B != 0) {
                load(A + B, "P2");
                dim(A, A + B, "B");
            }
            if (C != 0) {
                load(A + B + C, "P3");
                dim(A + B, A + B + C, "C");
            }
        } else {
            const auto shown = shown_params(shape, prm);
            const bool s2 = contains(shown, "P2"), s3 = contains(shown, "P3");
            std::vector<std::pair<double, QString>> labels;
            // Loads at the same position share one label, since separate texts would be printed
            // over each other. With A = 2 and B = 0, P2 also falls at 2 and the label becomes
            // "P1・P2". Positions are compared after rounding to 6 decimals, so the rounding error
            // of the sums A + B + C does not split them.
            const auto add = [&](double a, const char* t) {
                const double key = round_half_even(a, 6);
                for (auto& [pos, text] : labels)
                    if (round_half_even(pos, 6) == key) {
                        text += QStringLiteral("・") + t;
                        return;
                    }
                labels.push_back({a, QString::fromUtf8(t)});
            };
            add(A, "P1");
            if (s2) add(A + B, "P2");
            if (s3) add(A + B + C, "P3");
            for (const auto& [a, t] : labels) load(a, t);
            dim(0, A, "A");
            // A distance of zero gets no dimension even when its load is shown, because the load
            // then stands on the previous one and is named in the merged label.
            if (s2 && B != 0) dim(A, A + B, "B");
            if (s3 && C != 0) dim(A + B, A + B + C, "C");
        }
    } else if (shape == "uni") {
        mark((legend ? 0.08 : 0.04) * L, "A");
        wl();
    } else if (shape == "lin") {
        mark(0.03 * L, "A");
        mark(0.97 * L, "B", 'e');
        wl();
    } else if (shape == "part") {
        dim(0, A, "A");
        dim(A, A + B, "B");
        // Moves the marks C and D slightly inside the loaded stretch from A to A + B, so that
        // their dashed lines stand within the load and not on its very ends.
        const double d = legend ? 0.02 : 0.02 * L;
        mark(A + d, "C", 'e');
        mark(A + B - d, "D", 'w');
        wl();
    } else if (shape == "tri45") {
        angle(0.12 * L);
        wl();
    } else if (shape == "tri") {
        dim(0, A, "A");
        mark(A, "B");
        wl();
    } else if (shape == "tripart") {
        dim(0, A, "A");
        dim(A, A + B, "B");
        dim(A + B, A + B + C, "C");
        mark(A + B, "D");
        wl();
    } else if (shape == "trap45") {
        if (legend) {
            mark(L / 2, "A");
            angle(0.1 * L);
        } else {
            dim(0, A, "A");
            mark(L / 2, "A");
            // The 45° text goes just under halfway along the sloped part of length A, whereas the
            // legend, which has no dimension for A, uses a fixed tenth of the span.
            angle(0.45 * A);
        }
        wl();
    } else if (shape == "trap") {
        dim(0, A, "A");
        dim(L - B, L, "B");
        mark(A, "C");
        mark(L - B, "D", 'e');
        wl();
    } else if (shape == "dual_half") {
        dim(0, L / 2, "L/2");
        mark(L / 4, "A");
        wl();
    } else if (shape == "dual_a") {
        dim(0, A, "A");
        mark(A / 2, "B");
        wl();
    } else if (shape == "tri_third") {
        dim(0, L / 3, "L/3");
        mark(L / 6, "A");
        wl();
    } else if (shape == "dual_ab") {
        dim(0, A, "A");
        dim(A, A + B, "B");
        mark(A / 2, "C");
        wl();
    } else if (shape == "C_uni") {
        mark(0.5 * L, "A");
        wl();
    } else if (shape == "C_tip") {
        load(L, "P");
    } else if (shape == "C_Pa") {
        // A load position outside the cantilever is drawn at its nearer end: A = 3 with L = 2
        // gives 2. The inner max keeps the upper bound from falling below 0, which std::clamp
        // requires.
        const double a = std::clamp(A, 0.0, std::max(L, 0.0));
        load(a, "P");
        dim(0, a, "A");
    } else if (shape == "C_45") {
        mark(0.8 * L, "A");
        angle(0.12 * L);
        wl();
    }
    return out;
}

}  // namespace

double outline_height(const std::string& shape, const ojson& prm, double L, double x, double h) {
    const FigLoad f(shape, prm);
    // Checked before largest_width so that point loads and unknown shapes skip the 61 samples;
    // outline_h would return 0 for them anyway.
    if (!(L > 0) || is_point(f.id) || f.id == ShapeId::unknown) return 0.0;
    return outline_h(f, L, x, h, largest_width(f, L, 'L'));
}

double w_label_pos(const std::string& shape, const ojson& prm, double L) { return w_label_at(FigLoad(shape, prm), L); }

// Returns a fragment of SVG elements without the enclosing svg tag, to be appended inside one. x0,
// y0, w and h must be those given to shape_geometry, while W is the full width of the picture and
// serves only to keep texts from running off its sides.
QString annotate_svg_(const std::string& shape, const ojson& prm, double L, double x0, double y0, double w,
                      double h, double W, char fixed) {
    if (!(L > 0) || !finite(L)) return {};
    const FigLoad f(shape, prm);
    const bool has_outline = !is_point(f.id) && f.id != ShapeId::unknown;
    const double mx = has_outline ? largest_width(f, L, 'L') : 1.0;
    const auto outline = [&](double a) { return outline_h(f, L, a, h, mx); };
    // For a cantilever fixed at the right the symbols are still computed as if it were fixed at
    // the left, and X turns them round: with L = 2, a symbol at 0.5 is drawn at 1.5. Heights must
    // therefore be read at the unmirrored position, which is why outline takes a and not the pixel
    // x.
    const bool mirror = fixed == 'R' && is_cant_shape(shape);
    const auto X = [&](double a) { return x0 + w * (mirror ? L - a : a) / L; };
    QString s;
    // Only the text t is escaped; anchor and extra go into the tag as they are and must be valid
    // SVG attribute text, with extra starting with a space.
    const auto text = [&](double x, double y, const QString& t, const char* anchor, const char* extra = "") {
        s += QLatin1StringView("<text x=\"");
        append_fixed(s, x, 1);
        s += QLatin1StringView("\" y=\"");
        append_fixed(s, y, 1);
        s += QLatin1StringView("\" text-anchor=\"");
        s += QLatin1StringView(anchor);
        s += QLatin1Char('"');
        s += QLatin1StringView(extra);
        s += QLatin1Char('>');
        s += esc(t);
        s += QLatin1StringView("</text>");
    };
    const auto line = [&](double xa, double ya, double xb, double yb, const char* extra = "") {
        s += QLatin1StringView("<line x1=\"");
        append_fixed(s, xa, 1);
        s += QLatin1StringView("\" y1=\"");
        append_fixed(s, ya, 1);
        s += QLatin1StringView("\" x2=\"");
        append_fixed(s, xb, 1);
        s += QLatin1StringView("\" y2=\"");
        append_fixed(s, yb, 1);
        s += QLatin1StringView("\" stroke=\"#000\" stroke-width=\"0.6\"");
        s += QLatin1StringView(extra);
        s += QLatin1StringView("/>");
    };
    for (const auto& sym : symbols_of(f, L, false)) {
        const double n = sym.text.size();
        switch (sym.kind) {
            case ShapeSymbol::Dimension: {
                // A dimension of zero length is left out, as its two end ticks would fall together
                // under a text that measures nothing.
                if (std::abs(sym.b - sym.a) < 1e-9) break;
                const double xa = X(sym.a), xb = X(sym.b), y = y0 + 7;
                line(xa, y, xb, y);
                line(xa, y - 3, xa, y + 3);
                line(xb, y - 3, xb, y + 3);
                // Estimated half width of the text at 2.8 px a character, plus a margin of 2.
                // "L/(n+1)" has 7 characters, so edge is 21.6, and in a picture 100 px wide the
                // centre is held between 21.6 and 78.4. The max keeps the upper bound from
                // dropping below the lower one when the picture is narrower than the text.
                const double edge = 2.8 * n + 2;
                const double xm = std::clamp((xa + xb) / 2, edge, std::max(edge, W - edge));
                text(xm, y + 12, sym.text, "middle");
                break;
            }
            case ShapeSymbol::WidthMark: {
                const double x = X(sym.a);
                const double top = y0 - outline(sym.a);
                line(x, y0, x, top, " stroke-dasharray=\"2,2\"");
                char side = sym.side;
                // Mirroring swaps left and right, so the text must change sides too in order to
                // stay on the same side relative to the load.
                if (mirror) side = side == 'w' ? 'e' : 'w';
                // SVG places text by its baseline, so the middle of the mark is lowered by 4 px to
                // centre the letters on it.
                const double y = (y0 + top) / 2 + 4;
                if (side == 'w')
                    text(x + 3, y, sym.text, "start");
                else
                    text(x - 3, y, sym.text, "end");
                break;
            }
            case ShapeSymbol::LoadLabel:
                // The label starts 3 px to the right of the arrow's line, just above its tail at
                // 0.8 h. Near the right edge it is pulled back by its estimated width of 5.6 px a
                // character: "P" in a picture 100 px wide starts at 94.4 at the latest.
                text(std::min(X(sym.a) + 3, W - 5.6 * n), y0 - 0.8 * h - 1, sym.text, "start");
                break;
            case ShapeSymbol::WLabel:
                text(X(sym.a), y0 - outline(sym.a) - 3, sym.text, "middle");
                break;
            case ShapeSymbol::Angle: text(X(sym.a), y0 - 5, sym.text, "middle", " font-size=\"8\""); break;
        }
    }
    return s;
}

QString shape_svg(const std::string& shape, const ojson& prm, double L, double w, double h, char fixed,
                  bool annotate) {
    using namespace shape_item;
    // The margins make room for the annotations: labels above the load and, below the beam, the
    // dimension text whose baseline lies at y0 + 19. With h = 50 the picture is 12 + 50 + 22 = 84
    // px high.
    const double top = annotate ? 12 : 0, bottom = annotate ? 22 : 8;
    const double y0 = top + h, H = top + h + bottom;
    // The load gets 4 px less than h and the beam 4 px of margin on both sides, so strokes and the
    // wall at the beam's end are not cut off by the view box.
    const double x0 = 4, fw = w - 8, fh = h - 4;
    QString s = QStringLiteral(
                    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" viewBox=\"0 0 %1 %2\" "
                    "font-family=\"serif\" font-size=\"10\">")
                    .arg(num1(w), num1(H));
    s.reserve(4096);
    for (const auto& it : shape_geometry(shape, prm, L, x0, y0, fw, fh, fixed)) {
        if (const auto* b = std::get_if<Beam>(&it)) {
            s += QStringLiteral("<line x1=\"%1\" y1=\"%3\" x2=\"%2\" y2=\"%3\" stroke=\"#000\" stroke-width=\"1.5\"/>")
                     .arg(num1(b->x1), num1(b->x2), num1(b->y));
        } else if (const auto* wl = std::get_if<Wall>(&it)) {
            s += QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%1\" y2=\"%3\" stroke=\"#000\" stroke-width=\"3\"/>")
                     .arg(num1(wl->x), num1(wl->y - 12), num1(wl->y + 6));
        } else if (const auto* pl = std::get_if<Poly>(&it)) {
            s += QLatin1StringView("<polygon points=\"");
            for (size_t k = 0; k < pl->pts.size(); ++k) {
                if (k) s += QLatin1Char(' ');
                append_fixed(s, pl->pts[k].x(), 1);
                s += QLatin1Char(',');
                append_fixed(s, pl->pts[k].y(), 1);
            }
            s += QLatin1StringView("\" fill=\"#fff\" stroke=\"#000\" stroke-width=\"1\"/>");
        } else if (const auto* a = std::get_if<Arrow>(&it)) {
            s += QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%1\" y2=\"%3\" stroke=\"#000\" stroke-width=\"1\"/>")
                     .arg(num1(a->x), num1(a->y1), num1(a->y2));
            s += QStringLiteral("<polygon points=\"%1,%3 %2,%3 %4,%5\" fill=\"#000\"/>")
                     .arg(num1(a->x - 3), num1(a->x + 3), num1(a->y2 - 6), num1(a->x), num1(a->y2));
        }
    }
    // The same origin and size as for the geometry above are passed on, with the full picture
    // width w as the limit for texts.
    if (annotate && L > 0) s += annotate_svg_(shape, prm, L, x0, y0, fw, fh, w, fixed);
    s += QStringLiteral("</svg>");
    return s;
}

namespace {

enum class Anchor { Center, West, East, North, South };

// Tk-style text placement: the anchor names the point of the text's box placed at (x, y).
void place_text(QPainter& p, double x, double y, const QString& t, Anchor a) {
    const QFontMetricsF fm(p.font());
    const double tw = fm.horizontalAdvance(t), th = fm.height();
    double left = x - tw / 2, top = y - th / 2;
    switch (a) {
        case Anchor::Center: break;
        case Anchor::West: left = x; break;
        case Anchor::East: left = x - tw; break;
        case Anchor::North: top = y; break;
        case Anchor::South: top = y - th; break;
    }
    // QPainter draws text from its baseline, so the font's ascent is added to the top of the box.
    p.drawText(QPointF(left, top + fm.ascent()), t);
}

}  // namespace

// The QPainter counterpart of annotate_svg_ for legend figures: it asks for the legend symbols and
// does not mirror, so it fits figures drawn with the fixed end at the left. The painter's state is
// restored on return.
void annotate_shape(QPainter& p, const std::string& shape, const ojson& prm, double L, double x0, double y0, double w,
                    double h, const QFont& font) {
    if (!(L > 0) || !finite(L)) return;
    const QColor LBL("#1a4fb4");
    const auto X = [&](double a) { return x0 + w * a / L; };
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setFont(font);
    const FigLoad f(shape, prm);
    const bool has_outline = !is_point(f.id) && f.id != ShapeId::unknown;
    const double mx = has_outline ? largest_width(f, L, 'L') : 1.0;
    for (const auto& sym : symbols_of(f, L, true)) {
        const double n = sym.text.size();
        p.setPen(QPen(LBL, 1));
        switch (sym.kind) {
            case ShapeSymbol::Dimension: {
                if (std::abs(sym.b - sym.a) < 1e-9) break;
                const double xa = X(sym.a), xb = X(sym.b), y = y0 + 7;
                p.drawLine(QPointF(xa, y), QPointF(xb, y));
                p.drawLine(QPointF(xa, y - 3), QPointF(xa, y + 3));
                p.drawLine(QPointF(xb, y - 3), QPointF(xb, y + 3));
                // Half the text width is estimated at 4 px a character, and the text is held
                // within the beam itself, not the whole widget. With x0 = 10, w = 200 and 7
                // characters the centre stays between 38 and 182; the max keeps the bounds in
                // order on a short beam.
                const double lo = x0 + 4 * n, hi = std::max(lo, x0 + w - 4 * n);
                place_text(p, std::clamp((xa + xb) / 2, lo, hi), y0 + 15, sym.text, Anchor::Center);
                break;
            }
            case ShapeSymbol::WidthMark: {
                const double x = X(sym.a);
                const double top = y0 - outline_h(f, L, sym.a, h, mx);
                QPen dash(LBL, 1);
                dash.setDashPattern({2, 2});
                p.setPen(dash);
                p.drawLine(QPointF(x, y0 - 2), QPointF(x, top));
                // Back to a solid pen before the text, as the dashed one was meant for the mark's
                // line alone.
                p.setPen(QPen(LBL, 1));
                const double y = (y0 - 2 + top) / 2;
                if (sym.side == 'w')
                    place_text(p, x + 3, y, sym.text, Anchor::West);
                else
                    place_text(p, x - 3, y, sym.text, Anchor::East);
                break;
            }
            case ShapeSymbol::LoadLabel:
                p.setPen(QColor("#d03030"));
                place_text(p, X(sym.a), y0 - 0.8 * h - 6, sym.text, Anchor::Center);
                break;
            case ShapeSymbol::WLabel:
                p.setPen(QColor("#2040c0"));
                place_text(p, X(sym.a), y0 - outline_h(f, L, sym.a, h, mx) - 7, sym.text, Anchor::Center);
                break;
            case ShapeSymbol::Angle: place_text(p, X(sym.a), y0 - 8, sym.text, Anchor::Center); break;
        }
    }
    p.restore();
}

// ---- moment diagram -------------------------------------------------------------------

int default_per_row(int) { return 3; }

// Splits the span indices into consecutive rows; a per_row below 1 selects the default. Seven
// spans at 3 a row give {0,1,2}, {3,4,5} and {6}. No spans give no rows.
std::vector<std::vector<int>> moment_rows(const ojson&, const std::vector<SpanResult>& res, int per_row) {
    const int n = static_cast<int>(res.size());
    if (per_row < 1) per_row = default_per_row(n);
    std::vector<std::vector<int>> rows;
    for (int i = 0; i < n; i += per_row) {
        std::vector<int> row;
        for (int k = i; k < std::min(n, i + per_row); ++k) row.push_back(k);
        rows.push_back(std::move(row));
    }
    return rows;
}

QString joint_name(const ojson& c, int j) { return QString::fromStdString(axis_name(c, j)); }

// Lays out the whole diagram in pixels from the top left, rows of height row_h stacked without
// gaps. y grows downwards and a positive curve value is added to the base line, so sagging moments
// appear below it and support moments above. The items come in paint order within a span, its Span
// rectangle first so that a highlight lies behind its curve.
std::vector<MomentItem> moment_geometry(const ojson& c, const std::vector<SpanResult>& res, double width,
                                        double row_h, const MomentStyle& st) {
    using namespace moment_item;
    std::vector<MomentItem> items;
    const int n = static_cast<int>(res.size());
    if (n == 0) return items;
    // Must follow the same rule as moment_rows, because ref below depends on the number of spans
    // that a full row holds.
    const int per_row = st.per_row >= 1 ? st.per_row : default_per_row(n);
    const int dec = fmt_decimals(st.fmt);
    const auto fmt = [dec](double v) { return svg_fixed(v, dec); };

    // Joint reactions and free joints.
    std::vector<double> R(n + 1, 0.0);
    // Joint j lies between spans j - 1 and j, so its reaction is the right-end value of the one
    // plus the left-end value of the other; the two outer joints get a single term. With QR = 30
    // and QL = 45 the joint shows 75.
    for (int j = 0; j <= n; ++j) {
        if (j > 0) R[j] += res[j - 1].QR;
        if (j < n) R[j] += res[j].QL;
    }
    // cant names the fixed end: a first span fixed at 'R' is free at joint 0, and a last span
    // fixed at 'L' is free at joint n. Such a joint has no reaction to show.
    const auto joint_free = [&](int j) {
        return (j == 0 && res[0].cant == 'R') || (j == n && res[n - 1].cant == 'L');
    };

    // One vertical scale for all spans.
    double mx = 0, longest = 0;
    for (const auto& r : res) {
        for (double v : r.curve)
            if (finite(v)) mx = std::max(mx, std::abs(v));
        longest = std::max(longest, r.L);
    }
    // The largest moment takes 26 % of the row height on either side of the base line, which lies
    // at 46 %. With row_h = 200 and a largest value of 50 the scale is 1.04 px per unit, the base
    // line is at 92 and the peak lies 52 px from it. A diagram of zeros divides by 1.
    const double scale = 0.26 * row_h / (mx > 0 ? mx : 1.0);

    const auto rows = moment_rows(c, res, per_row);
    for (int ri = 0; ri < static_cast<int>(rows.size()); ++ri) {
        const auto& row = rows[ri];
        const double top = ri * row_h, base = top + 0.46 * row_h;
        double total = 0;
        for (int i : row) total += res[i].L;
        // Keeps one horizontal scale over all rows, so a short last row is not stretched: the
        // longest span takes 1 / per_row of the usable width. Spans of 6, 4 and 5 at 3 a row give
        // ref = 18, so the 6 takes a third and the row ends before the right margin. The other
        // fallback avoids dividing by zero.
        const double ref = std::max(total > 0 ? total : 1.0, per_row * longest);
        double x = st.margin;
        // Support values of the row: (x, moment), merged below.
        std::vector<std::pair<double, double>> sup;
        const auto joint = [&](int j, double xj, bool tip) {
            items.push_back(Axis{xj, base, joint_name(c, j), ri});
            if (!tip) items.push_back(Tick{xj, base, ri});
            if (!joint_free(j)) items.push_back(React{xj, base, svg_fixed(R[j], 1), ri});
        };
        for (int i : row) {
            const SpanResult& r = res[i];
            const double w = (width - 2 * st.margin) * r.L / ref;
            items.push_back(Span{x, top + 2, x + w, top + row_h - 2, i, ri});
            // The number of intervals, one less than the samples; an empty curve gives -1 and a
            // single sample 0, and both skip the curve and its values below.
            const int nn = static_cast<int>(r.curve.size()) - 1;
            std::vector<QPointF> pts;
            if (nn >= 1) {
                // A value that is not finite (a failed analysis) is drawn on the base line.
                const auto at = [&](int k) { return finite(r.curve[k]) ? base + r.curve[k] * scale : base; };
                // Thins long curves: 365 intervals give a step of 3. The step is rounded down, so
                // fewer than 120 intervals are not thinned and up to about 240 points may remain.
                const int s = std::max(1, nn / 120);
                for (int k = 0; k <= nn; k += s) pts.push_back({x + w * k / nn, at(k)});
                // The step may miss the last sample: 365 intervals at a step of 3 end at 363. The
                // end point is added then, since the curve must reach the support; the 0.01 px
                // tolerance avoids adding it twice.
                if (pts.back().x() < x + w - 0.01) pts.push_back({x + w, at(nn)});
            }
            std::vector<QPointF> fill;
            fill.push_back({x, base});
            fill.insert(fill.end(), pts.begin(), pts.end());
            fill.push_back({x + w, base});
            items.push_back(Fill{std::move(fill), ri});
            items.push_back(Base{x, x + w, base, ri});
            items.push_back(Curve{pts, ri});

            const std::vector<SubSupport> none;
            // sub_sup may be shorter than the spans or empty; a span without an entry uses the
            // empty list above, which must be a named object because subs is a reference to it.
            const auto& subs = i < static_cast<int>(st.sub_sup.size()) ? st.sub_sup[i] : none;
            // In-span value.
            if (!r.cant && nn >= 1) {
                if (st.center) {
                    // With an intermediate support at midspan the value there is a support moment,
                    // which the loop over subs labels, so the centre value is left out.
                    bool mid_sup = false;
                    for (const auto& sb : subs)
                        if (std::abs(sb.frac - 0.5) <= 1e-6) mid_sup = true;
                    if (!mid_sup) {
                        const double v = r.curve[nn / 2];
                        // The number is printed without its sign; its place tells the direction,
                        // below the curve when sagging and above it when hogging.
                        if (v >= 0)
                            items.push_back(Label{x + w / 2, base + v * scale + 3, fmt(std::abs(v)), 'n', false, ri});
                        else
                            items.push_back(Label{x + w / 2, base + v * scale - 3, fmt(std::abs(v)), 's', false, ri});
                    }
                } else {
                    int km = 0;
                    for (int k = 1; k <= nn; ++k)
                        if (r.curve[k] > r.curve[km]) km = k;
                    const double vmax = r.curve[km];
                    // The label is placed at the largest sampled value, but the number printed is
                    // the analysis's own Mc when it has one. Values up to 0.5 are left out, which
                    // also covers spans that hog throughout.
                    if (vmax > 0.5)
                        items.push_back(Label{x + w * km / nn, base + vmax * scale + 3, fmt(r.Mc.value_or(vmax)), 'n',
                                              false, ri});
                }
            }
            // Intermediate supports of the steel tool.
            for (const auto& sb : subs) {
                const double xs = x + w * sb.frac;
                items.push_back(Tick{xs, base, ri});
                items.push_back(React{xs, base, svg_fixed(sb.R, 1), ri});
                if (nn >= 1) {
                    // The moment is taken from the nearest curve sample, clamped to the curve's
                    // ends: frac = 0.333 on 100 intervals reads sample 33.
                    const int k = std::clamp(static_cast<int>(std::lround(sb.frac * nn)), 0, nn);
                    const double m = -r.curve[k];
                    if (m > 0.5) items.push_back(Label{xs, base - m * scale - 3, fmt(m), 's', true, ri});
                }
            }
            // Left joint and the support values of both ends.
            joint(i, x, r.cant == 'R');
            // The free end of a cantilever has no support value. Negative end moments count as 0,
            // so they fall under the 0.5 limit below and get no label.
            if (r.cant != 'R') sup.push_back({x, std::max(r.ML, 0.0)});
            if (r.cant != 'L') sup.push_back({x + w, std::max(r.MR, 0.0)});
            x += w;
        }
        const int last = row.back();
        // Closes the row with the right-hand joint of its last span. When more rows follow, the
        // same joint is drawn again at the start of the next one, with its full reaction in both
        // places.
        joint(last + 1, x, res[last].cant == 'L');

        // Values at one support from the spans on both sides: the larger one is shown.
        std::vector<std::pair<double, double>> merged;
        for (const auto& [xs, m] : sup) {
            // Positions are matched to 0.1 px, so tiny differences in the running x do not give
            // two labels at one support. With 38 from the left span and 40 from the right one, 40
            // is printed.
            const double key = round_half_even(xs, 1);
            auto it = std::find_if(merged.begin(), merged.end(),
                                   [&](const auto& e) { return round_half_even(e.first, 1) == key; });
            if (it == merged.end())
                merged.push_back({xs, m});
            else
                it->second = std::max(it->second, m);
        }
        for (const auto& [xs, m] : merged)
            if (m > 0.5) items.push_back(Label{xs, base - m * scale - 3, fmt(m), 's', true, ri});
    }
    return items;
}

// Renders the items of moment_geometry with a strip of height pad above every row, in which the
// marks stand. A mark names a span index and a position as a fraction of that span. The geometry
// knows nothing of pad, so each y taken from an item must be shifted by dy of its row before it is
// written.
QString moment_svg(const ojson& c, const std::vector<SpanResult>& res, double width, double row_h,
                   const std::vector<MomentMark>& marks, const MomentStyle& st, double pad) {
    using namespace moment_item;
    const auto rows = moment_rows(c, res, st.per_row);
    const double H = (row_h + pad) * static_cast<double>(rows.size());
    QString s = QStringLiteral(
                    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" viewBox=\"0 0 %1 %2\" "
                    "font-family=\"serif\" font-size=\"11\">")
                    .arg(num1(width), num1(H));
    // Row r has r + 1 strips above its content. With row_h = 150 and pad = 20, row 1 starts at 150
    // in the geometry and is shifted by 40 to 190, which is its band's top at 170 plus the strip
    // of 20.
    const auto dy = [pad](int row) { return pad * (row + 1); };
    // A point list appended in place: the curves are the bulk of the diagram's text.
    const auto points = [&](const char* head, const std::vector<QPointF>& pts, int row, const char* tail) {
        s += QLatin1StringView(head);
        const double d = dy(row);
        for (size_t k = 0; k < pts.size(); ++k) {
            if (k) s += QLatin1Char(' ');
            append_fixed(s, pts[k].x(), 1);
            s += QLatin1Char(',');
            append_fixed(s, pts[k].y() + d, 1);
        }
        s += QLatin1StringView(tail);
    };
    const auto items = moment_geometry(c, res, width, row_h, st);
    s.reserve(s.size() + 24 * 1024);
    // The base line of each row, for the marks.
    std::map<int, double> base_of;
    // Collected in a pass of its own because a Span item comes before the Base items of its row,
    // while its marks are drawn down to that base line.
    for (const auto& it : items)
        if (const auto* b = std::get_if<Base>(&it)) base_of[b->row] = b->y + dy(b->row);
    std::vector<Label> labels;
    for (const auto& it : items) {
        if (const auto* sp = std::get_if<Span>(&it)) {
            const double band = sp->row * (row_h + pad);
            const double base = base_of.count(sp->row) ? base_of[sp->row] : band + pad;
            for (const auto& [si, f, text] : marks) {
                if (si != sp->span) continue;
                const double x = sp->x1 + (sp->x2 - sp->x1) * f;
                s += QStringLiteral(
                         "<line x1=\"%1\" y1=\"%2\" x2=\"%1\" y2=\"%3\" stroke=\"#c00\" stroke-width=\"1\" "
                         "stroke-dasharray=\"3,2\"/>")
                         .arg(num1(x), num1(band + 11), num1(base));
                s += QStringLiteral("<polygon points=\"%1,%3 %2,%3 %4,%5\" fill=\"#c00\"/>")
                         .arg(num1(x - 4), num1(x + 4), num1(band + 3), num1(x), num1(band + 11));
                // A mark at the right end of a span has its text on the left of the line, so that
                // it does not run out of the picture or into the next span.
                const bool right = f > 0.98;
                // The multi-argument arg() fills all places in a single pass, so a mark text that
                // itself contains something like %1 is printed as it is. Chained arg() calls would
                // replace it.
                s += QStringLiteral("<text x=\"%1\" y=\"%2\" text-anchor=\"%3\" font-size=\"10\" fill=\"#c00\">%4</text>")
                         .arg(num1(right ? x - 6 : x + 6), num1(band + 11),
                              right ? QStringLiteral("end") : QStringLiteral("start"), esc(text));
            }
        } else if (const auto* f = std::get_if<Fill>(&it)) {
            points("<polygon points=\"", f->pts, f->row, "\" fill=\"#eee\" stroke=\"none\"/>");
        } else if (const auto* cv = std::get_if<Curve>(&it)) {
            points("<polyline points=\"", cv->pts, cv->row, "\" fill=\"none\" stroke=\"#000\" stroke-width=\"1\"/>");
        } else if (const auto* b = std::get_if<Base>(&it)) {
            const double y = b->y + dy(b->row);
            s += QStringLiteral("<line x1=\"%1\" y1=\"%3\" x2=\"%2\" y2=\"%3\" stroke=\"#000\" stroke-width=\"1\"/>")
                     .arg(num1(b->x1), num1(b->x2), num1(y));
        } else if (const auto* t = std::get_if<Tick>(&it)) {
            const double y = t->y + dy(t->row);
            s += QStringLiteral("<polygon points=\"%1,%2 %3,%4 %5,%4\" fill=\"none\" stroke=\"#000\" stroke-width=\"1\"/>")
                     .arg(num1(t->x), num1(y), num1(t->x - 4), num1(y + 7), num1(t->x + 4));
        } else if (const auto* a = std::get_if<Axis>(&it)) {
            s += QStringLiteral("<text x=\"%1\" y=\"%2\" text-anchor=\"middle\" fill=\"#444\">%3</text>")
                     .arg(num1(a->x), num1(a->y + dy(a->row) + 20), esc(a->text));
        } else if (const auto* r = std::get_if<React>(&it)) {
            s += QStringLiteral(
                     "<text x=\"%1\" y=\"%2\" text-anchor=\"middle\" font-size=\"10\" fill=\"#7a2a9a\">R=%3</text>")
                     .arg(num1(r->x), num1(r->y + dy(r->row) + 33), esc(r->text));
        } else if (const auto* l = std::get_if<Label>(&it)) {
            // Only collected here; writing them at once would let the fills and curves of later
            // spans cover them.
            labels.push_back(*l);
        }
    }
    // Labels last, over everything; with marks a white halo keeps them readable over the dashes.
    // The halo is a text of its own under the label, which every SVG reader paints alike.
    for (const auto& l : labels) {
        // A label's y is the edge of its text box, not the baseline. For 's' the box ends there,
        // so the baseline lies 1 px above it; for 'n' the box starts there, so the baseline goes
        // 10 px down, about the height of the 11 px font.
        const double y = l.y + dy(l.row) + (l.anchor == 's' ? -1 : 10);
        if (!marks.empty())
            s += QStringLiteral(
                     "<text x=\"%1\" y=\"%2\" text-anchor=\"middle\" fill=\"#fff\" stroke=\"#fff\" "
                     "stroke-width=\"3\">%3</text>")
                     .arg(num1(l.x), num1(y), esc(l.text));
        s += QStringLiteral("<text x=\"%1\" y=\"%2\" text-anchor=\"middle\">%3</text>")
                 .arg(num1(l.x), num1(y), esc(l.text));
    }
    s += QStringLiteral("</svg>");
    return s;
}

// Draws the same items on a widget, without marks or the extra strips of the SVG. Items are
// painted in list order, so that order decides what covers what. shown is the span to highlight; a
// value that matches no span, such as -1, highlights none.
void paint_moment_items(QPainter& p, const std::vector<MomentItem>& items, const QFont& bold, const QFont& small,
                        int shown, const MomentColors& c) {
    using namespace moment_item;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    const auto poly = [](const std::vector<QPointF>& pts) { return QPolygonF(QList<QPointF>(pts.begin(), pts.end())); };
    for (const auto& it : items) {
        if (const auto* sp = std::get_if<Span>(&it)) {
            if (sp->span == shown)
                p.fillRect(QRectF(QPointF(sp->x1, sp->y1), QPointF(sp->x2, sp->y2)), c.highlight);
        } else if (const auto* f = std::get_if<Fill>(&it)) {
            p.setPen(Qt::NoPen);
            p.setBrush(c.fill);
            p.drawPolygon(poly(f->pts));
            p.setBrush(Qt::NoBrush);
        } else if (const auto* b = std::get_if<Base>(&it)) {
            p.setPen(QPen(c.base, 1, Qt::SolidLine, Qt::FlatCap));
            p.drawLine(QPointF(b->x1, b->y), QPointF(b->x2, b->y));
        } else if (const auto* cv = std::get_if<Curve>(&it)) {
            p.setPen(QPen(c.curve, 2, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
            p.drawPolyline(poly(cv->pts));
        } else if (const auto* t = std::get_if<Tick>(&it)) {
            p.setPen(QPen(c.tick_line, 1));
            p.setBrush(c.tick_fill);
            p.drawPolygon(QPolygonF({QPointF(t->x, t->y), QPointF(t->x - 5, t->y + 8), QPointF(t->x + 5, t->y + 8)}));
            p.setBrush(Qt::NoBrush);
        } else if (const auto* a = std::get_if<Axis>(&it)) {
            p.setFont(small);
            p.setPen(c.axis);
            place_text(p, a->x, a->y + 18, a->text, Anchor::Center);
        } else if (const auto* r = std::get_if<React>(&it)) {
            p.setFont(small);
            p.setPen(c.react);
            // The item holds the number alone; the "R=" is added here and likewise in moment_svg,
            // so a change of the text must be made in both.
            place_text(p, r->x, r->y + 32, QStringLiteral("R=") + r->text, Anchor::Center);
        } else if (const auto* l = std::get_if<Label>(&it)) {
            p.setFont(bold);
            p.setPen(l->sup ? c.label_sup : c.label_mid);
            // 's' puts the text's bottom edge at y, for values above the curve, and anything else
            // its top edge, matching the 3 px gap that the geometry has already included.
            place_text(p, l->x, l->y, l->text, l->anchor == 's' ? Anchor::South : Anchor::North);
        }
    }
    p.restore();
}

}  // namespace torvi::beam
