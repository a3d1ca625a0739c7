/*
 * Turns a calculated beam section into a list of drawing operations and writes such a list as SVG
 * text. section_ops finds the extent of beam, slab and walls, derives one scale and the mappings X
 * and Y from it, and then appends the shapes through Builder. Section coordinates run right from
 * the beam axis and up from the beam bottom, while the operations hold picture coordinates, so
 * to_svg needs only the list and the same W and H. List order is paint order, so the filled shapes
 * come before the lines and labels.
 */
#include "tools/stiff/stiff_draw.h"

#include <algorithm>
#include <cmath>

#include "core/numbers.h"
#include "core/text.h"

namespace torvi::stiff_draw {

namespace {

QString g(double x) { return qfmt_g(x); }
QString f1(double x) { return qfmt_fixed(x, 1); }

// Builds the list with the defaults of each kind and the text scale.
class Builder {
public:
    explicit Builder(double fz) : fz_(fz) {}
    Ops ops;

    void rect(double x0, double y0, double x1, double y1, const QString& fill, const QString& outline = INK,
              double width = 1.2, bool dashed = false) {
        ops.emplace_back(RectOp{x0, y0, x1, y1, fill, outline, width, dashed});
    }
    void line(double x0, double y0, double x1, double y1, const QString& color = INK, double width = 1.0,
              bool dashed = false) {
        ops.emplace_back(LineOp{x0, y0, x1, y1, color, width, dashed});
    }
    void circle(double x, double y, double r, const QString& color) { ops.emplace_back(CircleOp{x, y, r, color}); }
    // size: the requested size before the text scale.
    void text(double x, double y, const QString& t, double size, const QString& anchor = QStringLiteral("middle"),
              const QString& color = INK) {
        // The size is scaled once, here, so a renderer must use it as it stands: 10 at a scale of
        // 1.25 is stored as 12.5.
        ops.emplace_back(TextOp{x, y, t, anchor, color, round_half_even(size * fz_, 1)});
    }
    // A dimension between two picture ordinates at picture abscissa x, labelled at its left.
    void vdim(double x, double ya, double yb, const QString& label) {
        line(x, ya, x, yb, GRAY);
        line(x - 4, ya, x + 4, ya, GRAY);
        line(x - 4, yb, x + 4, yb, GRAY);
        text(x - 5, (ya + yb) / 2 + 4, label, 10, QStringLiteral("end"));
    }
    // A dimension between two picture abscissae at picture ordinate y, labelled below or above.
    void hdim(double xa, double xb, double y, const QString& label, bool below) {
        line(xa, y, xb, y, GRAY);
        line(xa, y - 4, xa, y + 4, GRAY);
        line(xb, y - 4, xb, y + 4, GRAY);
        text((xa + xb) / 2, below ? y + 14 : y - 6, label, 10);
    }

private:
    double fz_;
};

}  // namespace

Ops section_ops(const stiff::Result& R, int W, int H, double fz) {
    const stiff::Beam& bm = R.beam;
    const double b = bm.b, D = bm.D;
    const bool slab = R.ba > 0 && R.ts > 0;
    const double bl = R.ba_l, br = R.ba_r, ts = R.ts;
    // A positive drop lowers the slab, so h has the opposite sign: D = 800 and drop = 50 put the
    // slab top at 750.
    const double h = -bm.drop;
    const double ys_top = D + h;
    const bool spandrel = bm.koshi_t > 0 && bm.koshi_h > 0;
    const bool hanging = bm.tare_t > 0 && bm.tare_h > 0;
    const double kt = spandrel ? bm.koshi_t : 0.0, kh = spandrel ? bm.koshi_h : 0.0;
    const double tt = hanging ? bm.tare_t : 0.0, th = hanging ? bm.tare_h : 0.0;

    // Left and right are measured separately because the slab may overhang by different widths or
    // on one side only. The beam's half width keeps the range at b or more.
    const double xmax = std::max({slab ? b / 2 + br : 0.0, kt / 2, tt / 2, b / 2});
    const double xmin = -std::max({slab ? b / 2 + bl : 0.0, kt / 2, tt / 2, b / 2});
    const double ymax = std::max({D + kh, slab ? ys_top : D, D});
    const double ymin = std::min({0.0, -th, slab ? ys_top - ts : 0.0});

    const double left = 70 * fz, right = 150 * fz, top = 34 * fz, bottom = 46 * fz;
    // The smaller ratio is used so that the section fits both ways undistorted. A bare 400 × 800
    // beam in 520 × 420 at fz = 1 gives min(300/400, 340/800) = 0.425.
    const double sc = std::min((W - left - right) / (xmax - xmin), (H - top - bottom) / (ymax - ymin));
    // Spare width is split evenly and the beam axis shifted by −xmin·sc: for the same beam 70 +
    // (300 − 170)/2 + 85 = 220. Spare height stays at the bottom, as Y starts from the top margin.
    const double x_off = left + (W - left - right - (xmax - xmin) * sc) / 2 - xmin * sc;
    auto X = [&](double x) { return x_off + x * sc; };
    auto Y = [&](double y) { return top + (ymax - y) * sc; };

    Builder o(fz);
    // 1-4: slab, walls, beam
    if (slab) {
        if (bl > 0) o.rect(X(-b / 2 - bl), Y(ys_top), X(-b / 2), Y(ys_top - ts), C_SLAB);
        if (br > 0) o.rect(X(b / 2), Y(ys_top), X(b / 2 + br), Y(ys_top - ts), C_SLAB);
        // Over the beam width the slab is only outlined. The filled beam drawn later hides what
        // lies inside it, so the outline shows where the slab rises above the beam top.
        o.rect(X(-b / 2), Y(ys_top), X(b / 2), Y(ys_top - ts), QString(), GRAY, 0.8, true);
    }
    if (spandrel) o.rect(X(-kt / 2), Y(D + kh), X(kt / 2), Y(D), C_WALL);
    if (hanging) o.rect(X(-tt / 2), Y(0), X(tt / 2), Y(-th), C_WALL);
    o.rect(X(-b / 2), Y(D), X(b / 2), Y(0), C_CON, INK, 1.6);

    // 5: bars, held inside the beam by a cover of at most 0.4·b from each side
    const double radius = R.layers.empty() ? 3.0 : std::max(2.5, std::min(6.0, R.layers.front().dn / 2 * sc));
    for (const stiff::Layer& L : R.layers) {
        // The layer name decides which dt applies, so the names of upper layers must begin with
        // this character.
        const bool upper = L.name.starts_with("上");
        const double c = std::min(upper ? bm.top.dt : bm.bot.dt, 0.4 * b);
        if (L.n == 1) {
            o.circle(X(0), Y(L.y), radius, C_BAR);
            continue;
        }
        // With b = 400, c = 60 and 5 bars, x0 is −140 and step is 70, giving −140, −70, 0, 70 and
        // 140. The 0.4·b limit keeps b − 2c at 0.2·b or more, so the row cannot reverse. A single
        // bar is handled above because n − 1 would be zero.
        const double x0 = -(b / 2 - c), step = (b - 2 * c) / (L.n - 1);
        for (int i = 0; i < L.n; ++i) o.circle(X(x0 + i * step), Y(L.y), radius, C_BAR);
    }

    // 6, 7: beam axis and the slab's centroid offset
    const double y_hi = Y(ymax) - 14, y_lo = Y(ymin) + 10;
    o.line(X(0), y_hi, X(0), y_lo, GRAY, 0.8, true);
    const double xg = slab ? R.xgs : 0.0;
    const double y_axis_text = Y(ymax) - 18;
    // Offsets within 0.05, half the last digit the label shows, count as symmetric and get one
    // text instead of two.
    if (std::abs(xg) > 0.05) {
        o.line(X(xg), y_hi, X(xg), y_lo, COL_S, 1.0, true);
        const QString t = QStringLiteral("xg（スラブ）") + f1(xg);
        // Each text starts on the outer side of its own line and runs away from the other, so they
        // stay apart however close the lines are.
        if (xg > 0) {
            o.text(X(xg) + 4, y_axis_text, t, 9, QStringLiteral("start"), COL_S);
            o.text(X(0) - 4, y_axis_text, QStringLiteral("梁芯"), 9, QStringLiteral("end"), GRAY);
        } else {
            o.text(X(xg) - 4, y_axis_text, t, 9, QStringLiteral("end"), COL_S);
            o.text(X(0) + 4, y_axis_text, QStringLiteral("梁芯"), 9, QStringLiteral("start"), GRAY);
        }
    } else {
        o.text(X(0), y_axis_text, QStringLiteral("梁芯（xg：左右対称）"), 9, QStringLiteral("middle"), GRAY);
    }

    // 8: centroid lines; a label within 13·fz of one already placed moves down by 13·fz
    struct Centroid {
        double y;
        QString color, name;
    };
    std::vector<Centroid> cents{{D / 2, COL_O, QStringLiteral("原断面")}, {R.ygr, COL_R, QStringLiteral("主筋")}};
    if (!R.walls.empty()) cents.push_back({R.ygw, COL_W, QStringLiteral("腰壁・垂壁")});
    if (slab) cents.push_back({R.ygs, COL_S, QStringLiteral("スラブ")});
    std::vector<double> placed;
    const double gap = 13 * fz;
    for (const Centroid& ct : cents) {
        o.line(X(xmin) - 6, Y(ct.y), X(xmax) + 8, Y(ct.y), ct.color, 1.0, true);
        // With fz = 1 and labels already at 200 and 218, one wanted at 195 steps to 208, 221 and
        // 234, where it clears both. All placed labels are tested after each step, because leaving
        // one may bring it next to another.
        double yl = Y(ct.y) + 4;
        // A label moves past the few placed before it; the bound keeps a coordinate too large for
        // its gap to move it from stepping forever.
        for (size_t moves = 0; moves <= cents.size() &&
                               std::any_of(placed.begin(), placed.end(), [&](double p) { return std::abs(yl - p) < gap; });
             ++moves)
            yl += gap;
        placed.push_back(yl);
        o.text(X(xmax) + 12, yl, QStringLiteral("yg（") + ct.name + QStringLiteral("）") + f1(ct.y), 10,
               QStringLiteral("start"), ct.color);
    }

    // 9, 10: dimensions
    const double xd = X(xmin) - 18;
    o.vdim(xd, Y(0), Y(D), QStringLiteral("D=") + g(D));
    if (spandrel) o.vdim(xd, Y(D), Y(D + kh), g(kh));
    if (hanging) o.vdim(xd, Y(-th), Y(0), g(th));
    o.hdim(X(-b / 2), X(b / 2), Y(ymin) + 18, QStringLiteral("B=") + g(b), true);

    // 11: wall texts
    if (hanging) o.text(X(tt / 2) + 6, Y(-th / 2) + 4, QStringLiteral("垂壁 t=") + g(tt), 10, QStringLiteral("start"));
    if (spandrel) o.text(X(kt / 2) + 6, Y(D + kh) + 14, QStringLiteral("腰壁 t=") + g(kt), 10, QStringLiteral("start"));

    // 12: slab texts
    if (slab) {
        const double yd = Y(ys_top) - 6;
        if (bl > 0) o.hdim(X(-b / 2 - bl), X(-b / 2), yd, QStringLiteral("ba左=") + g(bl), false);
        if (br > 0) o.hdim(X(b / 2), X(b / 2 + br), yd, QStringLiteral("ba右=") + g(br), false);
        const double yts = Y(ys_top - ts / 2) + 4;
        if (bl > 0) o.text(X(-b / 2 - bl) + 3, yts, QStringLiteral("ts=") + g(ts), 10, QStringLiteral("start"));
        else o.text(X(b / 2 + br) - 3, yts, QStringLiteral("ts=") + g(ts), 10, QStringLiteral("end"));
        if (std::abs(h) > 1e-9) {
            const QString t = QStringLiteral("h=") + g(h);
            // The label goes on the side without slab if there is one, above the beam top for a
            // raised slab and below it for a lowered one. With slab on both sides it goes beneath
            // the right slab.
            const double yh = h > 0 ? Y(D) - 3 : Y(D) + 12;
            if (br <= 0) o.text(X(b / 2) + 4, yh, t, 10, QStringLiteral("start"));
            else if (bl <= 0) o.text(X(-b / 2) - 4, yh, t, 10, QStringLiteral("end"));
            else o.text(X(b / 2) + 4, Y(ys_top - ts) + 14 * fz, t, 10, QStringLiteral("start"));
        }
    }
    // The list is a member of the local o, so a plain return would copy it; std::move hands it
    // over instead.
    return std::move(o.ops);
}

namespace {

QString num(double x) { return qfmt_fixed(x, 1); }

QString attr(const char* name, const QString& v) { return QStringLiteral(" %1=\"%2\"").arg(QLatin1String(name), v); }

}  // namespace

QString to_svg(const Ops& ops, int W, int H, std::optional<double> width_mm) {
    QString s = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\"");
    if (width_mm) {
        s += attr("width", qfmt_g(*width_mm) + "mm");
        // The height keeps the picture's proportion: 110 mm for 520 × 420 gives 110·420/520 = 88.8
        // mm.
        s += attr("height", qfmt_fixed(*width_mm * H / W, 1) + "mm");
    } else {
        s += attr("width", QString::number(W));
        s += attr("height", QString::number(H));
    }
    // The viewBox is W × H with either unit, so the coordinates are written unchanged and the
    // viewer does the scaling.
    s += QStringLiteral(" viewBox=\"0 0 %1 %2\" font-family=\"serif\">").arg(W).arg(H);
    for (const Op& op : ops) {
        if (const auto* r = std::get_if<RectOp>(&op)) {
            // SVG does not accept a negative width or height, so the corners are put in order
            // here.
            s += "<rect" + attr("x", num(std::min(r->x0, r->x1))) + attr("y", num(std::min(r->y0, r->y1))) +
                 attr("width", num(std::abs(r->x1 - r->x0))) + attr("height", num(std::abs(r->y1 - r->y0))) +
                 attr("fill", r->fill.isEmpty() ? QStringLiteral("none") : r->fill) + attr("stroke", r->outline) +
                 attr("stroke-width", qfmt_g(r->width)) +
                 (r->dashed ? attr("stroke-dasharray", QStringLiteral("4 3")) : QString()) + "/>";
        } else if (const auto* l = std::get_if<LineOp>(&op)) {
            s += "<line" + attr("x1", num(l->x0)) + attr("y1", num(l->y0)) + attr("x2", num(l->x1)) +
                 attr("y2", num(l->y1)) + attr("stroke", l->color) + attr("stroke-width", qfmt_g(l->width)) +
                 (l->dashed ? attr("stroke-dasharray", QStringLiteral("5 3")) : QString()) + "/>";
        } else if (const auto* c = std::get_if<CircleOp>(&op)) {
            s += "<circle" + attr("cx", num(c->x)) + attr("cy", num(c->y)) + attr("r", num(c->r)) +
                 attr("fill", c->color) + "/>";
        } else if (const auto* t = std::get_if<TextOp>(&op)) {
            s += "<text" + attr("x", num(t->x)) + attr("y", num(t->y)) + attr("text-anchor", t->anchor) +
                 attr("font-size", qfmt_g(t->size)) + attr("fill", t->color) + ">" + html_escape(t->text) + "</text>";
        }
    }
    s += QStringLiteral("</svg>");
    return s;
}

}  // namespace torvi::stiff_draw
