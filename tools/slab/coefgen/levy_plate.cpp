#include "tools/slab/coefgen/levy_plate.h"

#include <numbers>
#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace torvi::slab::coefgen {

namespace {

// Solves the 4×4 system m·x = r by Gaussian elimination with partial pivoting.
void solve4(double m[4][4], double r[4]) {
    for (int c = 0; c < 4; ++c) {
        int piv = c;
        for (int i = c + 1; i < 4; ++i)
            if (std::abs(m[i][c]) > std::abs(m[piv][c])) piv = i;
        for (int k = 0; k < 4; ++k) std::swap(m[c][k], m[piv][k]);
        std::swap(r[c], r[piv]);
        for (int i = c + 1; i < 4; ++i) {
            const double f = m[i][c] / m[c][c];
            for (int k = c; k < 4; ++k) m[i][k] -= f * m[c][k];
            r[i] -= f * r[c];
        }
    }
    for (int c = 3; c >= 0; --c) {
        double s = r[c];
        for (int k = c + 1; k < 4; ++k) s -= m[c][k] * r[k];
        r[c] = s / m[c][c];
    }
}

// k-th derivative (k = 0…3), divided by α^k, of the four functions at u = αt, v = α(a_t − t).
void basis(double u, double v, int k, double out[4]) {
    static const double sgn[4] = {1, -1, 1, -1};
    const double eu = std::exp(-u), ev = std::exp(-v);
    const double pu[4] = {u, 1 - u, u - 2, 3 - u};
    const double pv[4] = {v, 1 - v, v - 2, 3 - v};
    out[0] = sgn[k] * eu;
    out[1] = pu[k] * eu;
    out[2] = ev;
    out[3] = sgn[k] * pv[k] * ev;
}

}  // namespace

bool LevyPlate::applies(const Edges& e) {
    auto ok = [](Edge a) { return a != Edge::Free; };
    if (e.x0 == Edge::Pinned && e.x1 == Edge::Pinned) return ok(e.y0) && ok(e.y1);
    if (e.y0 == Edge::Pinned && e.y1 == Edge::Pinned) return ok(e.x0) && ok(e.x1);
    return false;
}

LevyPlate::LevyPlate(const Edges& edges, double lambda, double nu, int terms) {
    if (!applies(edges)) throw std::invalid_argument("Lévy series: two opposite edges must be pinned");
    s_is_x_ = edges.x0 == Edge::Pinned && edges.x1 == Edge::Pinned;
    a_s_ = s_is_x_ ? 1.0 : lambda;
    a_t_ = s_is_x_ ? lambda : 1.0;
    const Edge t0 = s_is_x_ ? edges.y0 : edges.x0;
    const Edge t1 = s_is_x_ ? edges.y1 : edges.x1;
    (void)nu;  // w does not depend on ν with clamped and pinned edges only
    for (int m = 1; m <= 2 * terms - 1; m += 2) {
        const double al = m * std::numbers::pi / a_s_;
        const double cm = 4.0 / (m * std::numbers::pi * std::pow(al, 4));  // the beam part's sine coefficient
        const double L = al * a_t_;
        double mat[4][4], rhs[4] = {-cm, 0, -cm, 0};
        // t = 0: g = −c_m, and g' = 0 (clamped) or g'' = 0 (pinned).
        basis(0, L, 0, mat[0]);
        basis(0, L, t0 == Edge::Clamped ? 1 : 2, mat[1]);
        // t = a_t: g = −c_m, and g' = 0 or g'' = 0.
        basis(L, 0, 0, mat[2]);
        basis(L, 0, t1 == Edge::Clamped ? 1 : 2, mat[3]);
        solve4(mat, rhs);
        terms_.push_back({al, rhs[0], rhs[1], rhs[2], rhs[3]});
    }
}

Derivs LevyPlate::at(double x, double y) const {
    const double s = s_is_x_ ? x : y, t = s_is_x_ ? y : x;
    const double a = a_s_;
    // Beam part: w = (a³s − 2as³ + s⁴)/24.
    double w = (a * a * a * s - 2 * a * s * s * s + s * s * s * s) / 24;
    double wss = (s * s - a * s) / 2, wsss = (2 * s - a) / 2;
    double wtt = 0, wstt = 0, wsst = 0, wttt = 0;
    // On an edge across the series the terms do not decay: the partial sums approach their
    // limit like 1/M (at a corner) or faster, so the sum over M terms is extrapolated from the
    // sums over M/2 and M terms.
    const bool on_edge = t <= 0 || t >= a_t_;
    const size_t half = terms_.size() / 2;
    double h[8] = {};
    size_t count = 0;
    for (const Term& tm : terms_) {
        if (on_edge && count++ == half) {
            const double now[8] = {w, wss, wsss, wtt, wstt, wsst, wttt, 0};
            std::copy(now, now + 8, h);
        }
        const double al = tm.alpha;
        const double u = al * t, v = al * (a_t_ - t);
        if (u > 60 && v > 60) break;
        const double eu = std::exp(-u), ev = std::exp(-v);
        const double pa = tm.a * eu, pb = tm.b * eu, pc = tm.c * ev, pe = tm.e * ev;
        const double g[4] = {pa + pb * u + pc + pe * v,
                             al * (-pa + pb * (1 - u) + pc - pe * (1 - v)),
                             al * al * (pa + pb * (u - 2) + pc + pe * (v - 2)),
                             al * al * al * (-pa + pb * (3 - u) + pc - pe * (3 - v))};
        const double sn = std::sin(al * s), cs = std::cos(al * s);
        w += sn * g[0];
        wss -= al * al * sn * g[0];
        wtt += sn * g[2];
        wsss -= al * al * al * cs * g[0];
        wstt += al * cs * g[2];
        wsst -= al * al * sn * g[1];
        wttt += sn * g[3];
    }
    if (on_edge) {
        w = 2 * w - h[0], wss = 2 * wss - h[1], wsss = 2 * wsss - h[2], wtt = 2 * wtt - h[3];
        wstt = 2 * wstt - h[4], wsst = 2 * wsst - h[5], wttt = 2 * wttt - h[6];
    }
    Derivs d;
    d.w = w;
    if (s_is_x_) {
        d.wxx = wss, d.wyy = wtt, d.wxxx = wsss, d.wxyy = wstt, d.wxxy = wsst, d.wyyy = wttt;
    } else {
        d.wyy = wss, d.wxx = wtt, d.wyyy = wsss, d.wxxy = wstt, d.wxyy = wsst, d.wxxx = wttt;
    }
    return d;
}

}  // namespace torvi::slab::coefgen
