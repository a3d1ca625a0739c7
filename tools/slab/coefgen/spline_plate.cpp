/*
 * Solves the plate from its bending energy with products of B-splines in x and y. The constructor
 * picks the knots, integrates one-dimensional matrices by Gauss quadrature, combines them into a
 * banded symmetric system over the splines the supports leave free, and solves it by Cholesky
 * factorisation. The result goes into coef_ with zeros for the dropped splines, so at can sum the
 * splines around a point without knowing the edges. The fixed arrays of size 8 rest on the degree
 * limit checked in SplineBasis.
 */
#include "tools/slab/coefgen/spline_plate.h"

#include <numbers>
#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace torvi::slab::coefgen {

namespace {

// Gauss–Legendre points and weights on [−1, 1].
void gauss_legendre(int n, std::vector<double>& x, std::vector<double>& w) {
    x.assign(n, 0);
    w.assign(n, 0);
    for (int i = 0; i < n; ++i) {
        // Cosine guess close to the i-th root of the Legendre polynomial; Newton steps then settle
        // on it, and the roots come out from high to low.
        double z = std::cos(std::numbers::pi * (i + 0.75) / (n + 0.5));
        double dp = 0;
        for (int it = 0; it < 100; ++it) {
            double p0 = 1, p1 = z;
            for (int k = 2; k <= n; ++k) {
                const double p2 = ((2.0 * k - 1) * z * p1 - (k - 1.0) * p0) / k;
                p0 = p1;
                p1 = p2;
            }
            if (n == 1) p0 = 1, p1 = z;
            dp = n * (z * p1 - p0) / (z * z - 1);
            const double dz = p1 / dp;
            z -= dz;
            if (std::abs(dz) < 1e-16) break;
        }
        x[i] = z;
        w[i] = 2 / ((1 - z * z) * dp * dp);
    }
}

// Dense matrices of one direction: ∫N_i N_k, ∫N_i' N_k', ∫N_i'' N_k'', ∫N_i'' N_k, and ∫N_i.
struct Matrices1D {
    // Row-major n × n tables. c20 is the unsymmetric one, its first index being the differentiated
    // spline, so the order of the arguments matters there.
    int n;
    std::vector<double> m0, k1, k2, c20, load;
    double& at(std::vector<double>& m, int i, int k) { return m[static_cast<size_t>(i) * n + k]; }
    double get(const std::vector<double>& m, int i, int k) const { return m[static_cast<size_t>(i) * n + k]; }
};

Matrices1D matrices(const SplineBasis& b) {
    Matrices1D m;
    m.n = b.size();
    const size_t nn = static_cast<size_t>(m.n) * m.n;
    m.m0.assign(nn, 0);
    m.k1.assign(nn, 0);
    m.k2.assign(nn, 0);
    m.c20.assign(nn, 0);
    m.load.assign(m.n, 0);
    const int p = b.degree();
    std::vector<double> gx, gw;
    // p + 1 points integrate polynomials up to degree 2p + 1 exactly; the highest product here,
    // N·N, has degree 2p. For p = 5 that is 6 points, exact to degree 11 where 10 is needed.
    gauss_legendre(p + 1, gx, gw);
    double d[4][8];
    for (int e = 0; e < b.elements(); ++e)
        for (size_t g = 0; g < gx.size(); ++g) {
            const double h = b.knot(e + 1) - b.knot(e);
            const double u = b.knot(e) + 0.5 * (gx[g] + 1) * h;
            const double wt = 0.5 * gw[g] * h;
            const int first = b.eval(u, d);
            // Only p + 1 splines are nonzero in an element, so entries with |i − k| > p stay 0;
            // the band width of the plate system relies on this.
            for (int a = 0; a <= p; ++a) {
                m.load[first + a] += wt * d[0][a];
                for (int c = 0; c <= p; ++c) {
                    m.at(m.m0, first + a, first + c) += wt * d[0][a] * d[0][c];
                    m.at(m.k1, first + a, first + c) += wt * d[1][a] * d[1][c];
                    m.at(m.k2, first + a, first + c) += wt * d[2][a] * d[2][c];
                    m.at(m.c20, first + a, first + c) += wt * d[2][a] * d[0][c];
                }
            }
        }
    return m;
}

int dropped(Edge e) { return e == Edge::Clamped ? 2 : e == Edge::Pinned ? 1 : 0; }

}  // namespace

SplineBasis::SplineBasis(double length, int elements, int degree, double grade_lo, double grade_hi)
    : length_(length), elements_(elements), degree_(degree) {
    // Degree 7 is the highest that fits the [8] arrays of eval and its callers; degree 4 is the
    // lowest that keeps third derivatives, and so the shears, continuous.
    if (elements < 1 || degree < 4 || degree > 7) throw std::invalid_argument("spline basis: elements ≥ 1, degree 4…7");
    auto map = [&](double xi) {
        if (grade_lo > 1 && grade_hi > 1) {
            // Runs from 0 to 1 and is fine at both ends: with both grades 2, ξ = 0.25 maps to
            // 0.0625 / (0.0625 + 0.5625) = 0.1.
            const double a = std::pow(xi, grade_lo), b = std::pow(1 - xi, grade_hi);
            return a / (a + b);
        }
        if (grade_lo > 1) return std::pow(xi, grade_lo);
        if (grade_hi > 1) return 1 - std::pow(1 - xi, grade_hi);
        return xi;
    };
    // The end knots occur degree + 1 times, so at an end only the first spline has a value and
    // only the first two have a slope; dropped depends on this.
    for (int i = 0; i <= degree; ++i) knots_.push_back(0);
    for (int i = 1; i < elements; ++i) knots_.push_back(length * map(static_cast<double>(i) / elements));
    for (int i = 0; i <= degree; ++i) knots_.push_back(length);
}

int SplineBasis::eval(double u, double d[4][8]) const {
    const int p = degree_;
    // Only interior knots are searched, which keeps u = length in the last element. With degree 5,
    // 4 equal elements and length 1, u = 0.5 gives span 7 and first spline 2; u = 1 gives span 8
    // and first spline 3.
    const auto it = std::upper_bound(knots_.begin() + p + 1, knots_.begin() + p + elements_, u);
    const int span = static_cast<int>(it - knots_.begin()) - 1;
    double ndu[8][8], left[8], right[8], a[2][8];
    ndu[0][0] = 1;
    for (int j = 1; j <= p; ++j) {
        left[j] = u - knots_[span + 1 - j];
        right[j] = knots_[span + j] - u;
        double saved = 0;
        for (int r = 0; r < j; ++r) {
            // The lower triangle of ndu keeps knot differences, the upper triangle the spline
            // values of each lower degree; the derivative loop reads both.
            ndu[j][r] = right[r + 1] + left[j - r];
            const double temp = ndu[r][j - 1] / ndu[j][r];
            ndu[r][j] = saved + right[r + 1] * temp;
            saved = left[j - r] * temp;
        }
        ndu[j][j] = saved;
    }
    for (int j = 0; j <= p; ++j) d[0][j] = ndu[j][p];
    const int nd = 3;
    for (int r = 0; r <= p; ++r) {
        int s1 = 0, s2 = 1;
        a[0][0] = 1;
        for (int k = 1; k <= nd; ++k) {
            double dd = 0;
            const int rk = r - k, pk = p - k;
            if (r >= k) {
                a[s2][0] = a[s1][0] / ndu[pk + 1][rk];
                dd = a[s2][0] * ndu[rk][pk];
            }
            const int j1 = rk >= -1 ? 1 : -rk;
            const int j2 = (r - 1 <= pk) ? k - 1 : p - r;
            for (int j = j1; j <= j2; ++j) {
                a[s2][j] = (a[s1][j] - a[s1][j - 1]) / ndu[pk + 1][rk + j];
                dd += a[s2][j] * ndu[rk + j][pk];
            }
            if (r <= pk) {
                a[s2][k] = -a[s1][k - 1] / ndu[pk + 1][r];
                dd += a[s2][k] * ndu[r][pk];
            }
            d[k][r] = dd;
            std::swap(s1, s2);
        }
    }
    double f = p;
    for (int k = 1; k <= nd; ++k) {
        // The factors are p, p(p−1) and p(p−1)(p−2): 5, 20 and 60 for degree 5.
        for (int j = 0; j <= p; ++j) d[k][j] *= f;
        f *= (p - k);
    }
    return span - p;
}

namespace {

// Grades toward the two ends of one direction: an end is graded when a clamped–free corner
// lies on it, that is when its own edge is free and an edge across is clamped, or the reverse.
std::pair<double, double> end_grades(Edge lo, Edge hi, Edge across_lo, Edge across_hi, double grade) {
    auto cf = [](Edge a, Edge b) {
        return (a == Edge::Clamped && b == Edge::Free) || (a == Edge::Free && b == Edge::Clamped);
    };
    const bool g_lo = cf(lo, across_lo) || cf(lo, across_hi);
    const bool g_hi = cf(hi, across_lo) || cf(hi, across_hi);
    return {g_lo ? grade : 1.0, g_hi ? grade : 1.0};
}

SplineBasis basis_x(const Edges& e, int nx, int degree, double grade) {
    const auto [lo, hi] = end_grades(e.x0, e.x1, e.y0, e.y1, grade);
    return SplineBasis(1.0, nx, degree, lo, hi);
}

SplineBasis basis_y(const Edges& e, double lambda, int nx, int degree, double grade) {
    const auto [lo, hi] = end_grades(e.y0, e.y1, e.x0, e.x1, grade);
    return SplineBasis(lambda, std::max(1, static_cast<int>(std::lround(nx * lambda))), degree, lo, hi);
}

}  // namespace

SplinePlate::SplinePlate(const Edges& edges, double lambda, double nu, int nx, int degree, double grade)
    : bx_(basis_x(edges, nx, degree, grade)), by_(basis_y(edges, lambda, nx, degree, grade)) {
    const int p = degree;
    const Matrices1D mx = matrices(bx_), my = matrices(by_);
    // Half-open range of the splines kept. 20 elements of degree 5 give 25 splines; clamping both
    // ends leaves 2 … 22, that is 21.
    const int x_lo = dropped(edges.x0), x_hi = bx_.size() - dropped(edges.x1);
    const int y_lo = dropped(edges.y0), y_hi = by_.size() - dropped(edges.y1);
    const int nfx = x_hi - x_lo, nfy = y_hi - y_lo;
    const long n = static_cast<long>(nfx) * nfy;
    unknowns_ = static_cast<int>(n);
    // Two unknowns couple when at most p apart in each direction. x runs fastest, so the farthest
    // partner lies p rows of nfx plus p back: 110 for p = 5 and nfx = 21.
    const int bw = p * nfx + p;
    const int ld = bw + 1;
    // Lower band, row I holds columns I−bw … I at positions 0 … bw.
    std::vector<double> band(static_cast<size_t>(n) * ld, 0.0);
    auto band_at = [&](long i, long j) -> double& { return band[static_cast<size_t>(i) * ld + (j - i + bw)]; };
    const double twist = 2 * (1 - nu);
    for (int jj = 0; jj < nfy; ++jj)
        for (int ii = 0; ii < nfx; ++ii) {
            const long row = static_cast<long>(jj) * nfx + ii;
            const int gi = ii + x_lo, gj = jj + y_lo;
            for (int ll = std::max(0, jj - p); ll <= jj; ++ll)
                for (int kk = std::max(0, ii - p); kk <= std::min(nfx - 1, ii + p); ++kk) {
                    const long col = static_cast<long>(ll) * nfx + kk;
                    if (col > row) continue;
                    const int gk = kk + x_lo, gl = ll + y_lo;
                    // Energy terms w_xx·v_xx and w_yy·v_yy, the two ν cross terms and the twist.
                    // The swapped arguments of c20 pair the second x derivative of one spline with
                    // the second y derivative of the other.
                    const double v = mx.get(mx.k2, gi, gk) * my.get(my.m0, gj, gl) +
                                     mx.get(mx.m0, gi, gk) * my.get(my.k2, gj, gl) +
                                     nu * (mx.get(mx.c20, gi, gk) * my.get(my.c20, gl, gj) +
                                           mx.get(mx.c20, gk, gi) * my.get(my.c20, gj, gl)) +
                                     twist * mx.get(mx.k1, gi, gk) * my.get(my.k1, gj, gl);
                    band_at(row, col) = v;
                }
        }
    // Banded Cholesky factorisation K = L·Lᵀ in place.
    for (long i = 0; i < n; ++i) {
        const long j0 = std::max(0L, i - bw);
        double* ri = &band[static_cast<size_t>(i) * ld];
        for (long j = j0; j <= i; ++j) {
            const double* rj = &band[static_cast<size_t>(j) * ld];
            const long k0 = std::max(j0, j - bw);
            double s = ri[j - i + bw];
            const double* a = ri + (k0 - i + bw);
            const double* b = rj + (k0 - j + bw);
            for (long k = 0; k < j - k0; ++k) s -= a[k] * b[k];
            if (j == i) {
                // Written as a negation so that NaN stops here too. Supports that leave the plate
                // a rigid motion can also end here, since no stiffness resists it.
                if (!(s > 0)) throw std::runtime_error("plate stiffness not positive definite");
                ri[bw] = std::sqrt(s);
            } else {
                ri[j - i + bw] = s / rj[bw];
            }
        }
    }
    // Starts as the load vector. For a uniform unit load the integral of a product spline is the
    // product of its two one-dimensional integrals.
    std::vector<double> x(static_cast<size_t>(n));
    for (int jj = 0; jj < nfy; ++jj)
        for (int ii = 0; ii < nfx; ++ii)
            x[static_cast<size_t>(jj) * nfx + ii] = mx.load[ii + x_lo] * my.load[jj + y_lo];
    for (long i = 0; i < n; ++i) {
        double s = x[i];
        for (long k = std::max(0L, i - bw); k < i; ++k) s -= band_at(i, k) * x[k];
        x[i] = s / band_at(i, i);
    }
    // Backward pass with Lᵀ, whose entry (i, k) is band_at(k, i), as only the lower band is
    // stored.
    for (long i = n - 1; i >= 0; --i) {
        double s = x[i];
        for (long k = i + 1; k <= std::min(n - 1, i + bw); ++k) s -= band_at(k, i) * x[k];
        x[i] = s / band_at(i, i);
    }
    coef_.assign(static_cast<size_t>(bx_.size()) * by_.size(), 0.0);
    for (int jj = 0; jj < nfy; ++jj)
        for (int ii = 0; ii < nfx; ++ii)
            coef_[static_cast<size_t>(jj + y_lo) * bx_.size() + ii + x_lo] = x[static_cast<size_t>(jj) * nfx + ii];
}

Derivs SplinePlate::at(double x, double y) const {
    double dx[4][8], dy[4][8];
    const int fx = bx_.eval(x, dx), fy = by_.eval(y, dy);
    const int p = bx_.degree();
    Derivs r;
    for (int j = 0; j <= p; ++j) {
        // Sums along x first for each y spline, then weights by the y derivatives. One p serves
        // both directions, as the constructor gives both bases the same degree.
        const double* c = &coef_[static_cast<size_t>(fy + j) * bx_.size() + fx];
        double s0 = 0, s2 = 0, s3 = 0, s1 = 0;
        for (int i = 0; i <= p; ++i) {
            s0 += c[i] * dx[0][i];
            s1 += c[i] * dx[1][i];
            s2 += c[i] * dx[2][i];
            s3 += c[i] * dx[3][i];
        }
        r.w += s0 * dy[0][j];
        r.wxx += s2 * dy[0][j];
        r.wyy += s0 * dy[2][j];
        r.wxxx += s3 * dy[0][j];
        r.wxyy += s1 * dy[2][j];
        r.wxxy += s2 * dy[1][j];
        r.wyyy += s0 * dy[3][j];
    }
    return r;
}

}  // namespace torvi::slab::coefgen
