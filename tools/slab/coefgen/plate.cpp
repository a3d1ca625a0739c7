/*
 * Finds the corners of a rectangular plate where a clamped edge meets a free one, and reads the
 * largest deflection, moments and shears off a solved field. extremes samples the field on a
 * regular grid, can also search quarter circles around those corners, then refines each maximum on
 * its own; the best value and its place (best, bx, by) pass from step to step. Each quantity is
 * handled as a maximum, so the moments enter once with each sign.
 */
#include "tools/slab/coefgen/plate.h"

#include <numbers>
#include <algorithm>
#include <cmath>
#include <limits>

namespace torvi::slab::coefgen {

// Corners carry the exact coordinates 0, 1 or λ; extremes compares them with 0 to tell on which
// side the panel lies. Edges {Clamped, Free, Clamped, Clamped} give (1, 0) and (1, λ).
std::vector<Corner> clamped_free_corners(const Edges& e, double lambda) {
    auto cf = [](Edge a, Edge b) {
        return (a == Edge::Clamped && b == Edge::Free) || (a == Edge::Free && b == Edge::Clamped);
    };
    std::vector<Corner> out;
    if (cf(e.x0, e.y0)) out.push_back({0, 0});
    if (cf(e.x1, e.y0)) out.push_back({1, 0});
    if (cf(e.x0, e.y1)) out.push_back({0, lambda});
    if (cf(e.x1, e.y1)) out.push_back({1, lambda});
    return out;
}

namespace {

constexpr int kQuantities = 7;  // w, Mx, −Mx, My, −My, |Qx|, |Qy|

struct Sampler {
    const Field& f;
    double lambda, nu;
    std::vector<Corner> corners;
    double gap, mgap;

    bool near_corner(double x, double y, double r) const {
        for (const auto& c : corners)
            if (std::hypot(x - c.x, y - c.y) < r) return true;
        return false;
    }

    std::array<double, kQuantities> at(double x, double y) const {
        const Derivs d = f(x, y);
        const double mx = -(d.wxx + nu * d.wyy);
        const double my = -(d.wyy + nu * d.wxx);
        std::array<double, kQuantities> q{d.w, mx, -mx, my, -my, std::abs(d.wxxx + d.wxyy), std::abs(d.wxxy + d.wyyy)};
        // Minus infinity loses each comparison in extremes, so a left-out point cannot become a
        // maximum, while the other quantities at the same point still count.
        constexpr double out = -std::numeric_limits<double>::infinity();
        if (mgap > 0 && near_corner(x, y, mgap)) q[0] = q[1] = q[2] = q[3] = q[4] = out;
        if (gap > 0 && near_corner(x, y, gap)) q[5] = q[6] = out;
        return q;
    }
};

}  // namespace

Coefs extremes(const Field& f, const Edges& e, double lambda, double nu, const ExtremeOptions& opt) {
    const Sampler s{f, lambda, nu, clamped_free_corners(e, lambda), opt.shear_corner_gap, opt.moment_corner_gap};
    const int nx = std::max(4, opt.samples_per_unit);
    // λ = 1.5 with 48 samples gives 72 intervals, so the spacing stays near 1/48 in both
    // directions.
    const int ny = std::max(4, static_cast<int>(std::ceil(opt.samples_per_unit * lambda)));
    const double hx = 1.0 / nx, hy = lambda / ny;

    std::array<double, kQuantities> best;
    best.fill(-std::numeric_limits<double>::infinity());
    std::array<double, kQuantities> bx{}, by{};
    for (int j = 0; j <= ny; ++j) {
        // The last node is set to λ itself, since ny · hy may round past the edge.
        const double y = j == ny ? lambda : j * hy;
        for (int i = 0; i <= nx; ++i) {
            const double x = i == nx ? 1.0 : i * hx;
            const auto q = s.at(x, y);
            for (int k = 0; k < kQuantities; ++k)
                if (q[k] > best[k]) best[k] = q[k], bx[k] = x, by[k] = y;
        }
    }
    // A value that rises toward a corner peaks on the edge of the disc left out around it:
    // search that quarter circle by angle, so the maximum does not depend on the grid.
    auto circle = [&](const Corner& c, double r, int first, int last) {
        const double sx = c.x == 0 ? 1 : -1, sy = c.y == 0 ? 1 : -1;
        // t sweeps the quarter circle that lies inside the panel.
        auto point = [&](double t) { return std::pair{c.x + sx * r * std::cos(t), c.y + sy * r * std::sin(t)}; };
        for (int k = first; k <= last; ++k) {
            constexpr int n = 180;
            double bt = 0, bv = -std::numeric_limits<double>::infinity();
            for (int i = 0; i <= n; ++i) {
                const double t = std::numbers::pi / 2 * i / n;
                const auto [x, y] = point(t);
                const double v = s.at(std::clamp(x, 0.0, 1.0), std::clamp(y, 0.0, lambda))[k];
                if (v > bv) bv = v, bt = t;
            }
            // Starts at the 0.5° scan step and halves down to about 1e-9 rad, 24 passes. Both
            // trial angles of a pass come from the same bt, as the list is built before its loop
            // runs.
            for (double h = std::numbers::pi / 2 / n; h > 1e-9; h *= 0.5)
                for (double t : {bt - h, bt + h}) {
                    if (t < 0 || t > std::numbers::pi / 2) continue;
                    const auto [x, y] = point(t);
                    const double v = s.at(std::clamp(x, 0.0, 1.0), std::clamp(y, 0.0, lambda))[k];
                    if (v > bv) bv = v, bt = t;
                }
            if (bv > best[k]) {
                best[k] = bv;
                const auto [x, y] = point(bt);
                bx[k] = std::clamp(x, 0.0, 1.0), by[k] = std::clamp(y, 0.0, lambda);
            }
        }
    };
    for (const auto& c : opt.search_gap_circles ? s.corners : std::vector<Corner>{}) {
        // near_corner leaves out distances below r; the factor 1 + 1e-12 keeps rounding from
        // putting points of the circle itself inside and turning them into minus infinity.
        if (opt.moment_corner_gap > 0) circle(c, opt.moment_corner_gap * (1 + 1e-12), 0, 4);
        if (opt.shear_corner_gap > 0) circle(c, opt.shear_corner_gap * (1 + 1e-12), 5, 6);
    }
    // Local refinement of each maximum on shrinking 5×5 grids kept inside the panel.
    for (int k = 0; k < kQuantities; ++k) {
        // The first round reaches one grid cell either way, the fourteenth about 0.45¹³ ≈ 3e-5 of
        // it. The centre stays fixed within a round, even when a better point turns up.
        double sx = hx, sy = hy;
        for (int round = 0; round < 14; ++round) {
            const double cx = bx[k], cy = by[k];
            for (int dj = -2; dj <= 2; ++dj)
                for (int di = -2; di <= 2; ++di) {
                    if (di == 0 && dj == 0) continue;
                    const double x = std::clamp(cx + di * sx * 0.5, 0.0, 1.0);
                    const double y = std::clamp(cy + dj * sy * 0.5, 0.0, lambda);
                    const double v = s.at(x, y)[k];
                    if (v > best[k]) best[k] = v, bx[k] = x, by[k] = y;
                }
            sx *= 0.45;
            sy *= 0.45;
        }
    }
    // A quantity left out at each sampled point, or nowhere positive, reports 0.
    auto pos = [](double v) { return std::isfinite(v) ? std::max(v, 0.0) : 0.0; };
    Coefs c;
    c.alpha = pos(best[0]);
    c.bxm = pos(best[1]);
    c.bxe = pos(best[2]);
    c.bym = pos(best[3]);
    c.bye = pos(best[4]);
    c.gx = pos(best[5]);
    c.gy = pos(best[6]);
    return c;
}

}  // namespace torvi::slab::coefgen
