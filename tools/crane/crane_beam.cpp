/*
 * Analyses a continuous girder by the slope-deflection method and derives influence lines for a
 * unit load moving along it. Beam checks the spans, assembles the rotational stiffness of the
 * joints that may turn and factors it once; every later load case is a set of fixed-end moments
 * passed through solve_fem. Influence builds a grid of load positions and stores the unit
 * responses of that solver, so ordinates, interpolated values and areas need no further solve. End
 * moments share one rotational sign, so the right one is negated to become a bending moment.
 */
#include "tools/crane/crane_beam.h"

#include <algorithm>
#include <cmath>

#include "core/input_error.h"
#include "core/numbers.h"

namespace torvi::crane {

// Rounds to 9 decimals. Grid positions, joints and sections all pass through here, so equal places
// become equal doubles and duplicates can be removed by plain comparison.
double round9(double x) {
    const double y = x * 1e9;
    const double f = y - std::floor(y);
    // Away from a tie the nearest whole number of units is plain, and m / 1e9 is the double
    // nearest to the decimal; near one, the exact binary value decides.
    if (std::fabs(f - 0.5) > 1e-3 && std::fabs(y) < 1e15) return std::nearbyint(y) / 1e9;
    return round_half_even(x, 9);
}

TriFactor factor(const Tridiagonal& K) {
    const size_t m = K.diag.size();
    TriFactor f;
    f.piv.resize(m);
    f.l.assign(m ? m - 1 : 0, 0.0);
    f.off = K.off;
    for (size_t k = 0; k < m; ++k) {
        double p = K.diag[k];
        if (k > 0) {
            f.l[k - 1] = K.off[k - 1] / f.piv[k - 1];
            p -= f.l[k - 1] * K.off[k - 1];
        }
        // Written as a negated comparison so that a NaN pivot is rejected too. The check also
        // protects the division by this pivot in the next round.
        if (!(std::fabs(p) >= 1e-14)) throw InputError(MSG_UNSTABLE);
        f.piv[k] = p;
    }
    return f;
}

// Replaces b by the solution: forward elimination with l, then back substitution with the pivots.
// An empty system, such as one span fixed at both ends, returns at once; otherwise m - 1 would
// wrap around.
void _solve(const TriFactor& K, std::span<double> b) {
    const size_t m = K.piv.size();
    if (m == 0) return;
    for (size_t k = 1; k < m; ++k) b[k] -= K.l[k - 1] * b[k - 1];
    b[m - 1] /= K.piv[m - 1];
    for (size_t k = m - 1; k-- > 0;) b[k] = (b[k] - K.off[k] * b[k + 1]) / K.piv[k];
}

Beam::Beam(const Girder& g) {
    if (g.spans.empty()) throw InputError(MSG_NO_SPANS);
    n = g.spans.size();
    for (const GirderSpan& s : g.spans) {
        // The negated comparisons also catch NaN, and finite rejects infinity, so later divisions
        // by L have a positive divisor.
        if (!(s.L_m > 0) || !(s.I_cm4 > 0) || !finite(s.L_m) || !finite(s.I_cm4)) throw InputError(MSG_SPAN_LI);
        L.push_back(s.L_m);
        I.push_back(s.I_cm4);
        // N/mm² times cm⁴ becomes kN·m² with the factor 1e-5: 205000 × 10000 gives 20500 kN·m².
        EI.push_back(g.E_N_mm2 * s.I_cm4 * 1e-5);
    }
    x0.assign(1, 0.0);
    for (double l : L) x0.push_back(x0.back() + l);
    total = x0.back();
    if (g.fix_L) fixed.push_back(0);
    if (g.fix_R) fixed.push_back(n);
    // Maps each joint to its row in the equations, or -1 for a fixed end whose rotation is zero.
    // Code using idx must test the sign before indexing.
    idx.assign(n + 1, -1);
    for (size_t j = 0; j <= n; ++j) {
        if (std::find(fixed.begin(), fixed.end(), j) != fixed.end()) continue;
        idx[j] = int(free.size());
        free.push_back(j);
    }
    K.diag.assign(free.size(), 0.0);
    K.off.assign(free.size() ? free.size() - 1 : 0, 0.0);
    for (size_t i = 0; i < n; ++i) {
        // With k = 2EI/L a span adds 4EI/L to the diagonal at each end and 2EI/L between its ends.
        const double k = 2 * EI[i] / L[i];
        const int a = idx[i], b = idx[i + 1];
        if (a >= 0) K.diag[a] += 2 * k;
        if (b >= 0) K.diag[b] += 2 * k;
        if (a >= 0 && b >= 0) K.off[a] += k;  // free joints are consecutive: b = a + 1
    }
    Kf_ = factor(K);
}

// Finds the span holding x and the distance from its left end, accepting 1e-9 m beyond either
// girder end. An inner joint belongs to the span on its left: with two 6 m spans, x = 6 gives span
// 0 and a = 6, not span 1 and a = 0. The grid runs and the reaction sums rely on this.
std::optional<Beam::Where> Beam::locate(double x) const {
    if (x < -1e-9 || x > total + 1e-9) return std::nullopt;
    size_t i = n - 1;
    for (size_t s = 0; s < n; ++s)
        if (x0[s + 1] >= x - 1e-9) {
            i = s;
            break;
        }
    return Where{i, std::clamp(x - x0[i], 0.0, L[i])};
}

// Turns fixed-end moments into final end moments in place. The unbalanced moment at each free
// joint, with its sign reversed, drives the rotations, and each span then adds the moments its two
// rotations cause. rhs is scratch space and needs at least free.size() entries; fem needs one
// entry per span.
void Beam::solve_fem(std::span<EndMoments> fem, std::span<double> rhs) const {
    const size_t m = free.size();
    std::fill(rhs.begin(), rhs.begin() + m, 0.0);
    for (size_t i = 0; i < n; ++i) {
        if (idx[i] >= 0) rhs[idx[i]] -= fem[i].ML;
        if (idx[i + 1] >= 0) rhs[idx[i + 1]] -= fem[i].MR;
    }
    _solve(Kf_, rhs.first(m));
    for (size_t s = 0; s < n; ++s) {
        const double k = 2 * EI[s] / L[s];
        const double t0 = idx[s] >= 0 ? rhs[idx[s]] : 0.0;
        const double t1 = idx[s + 1] >= 0 ? rhs[idx[s + 1]] : 0.0;
        fem[s].ML += k * (2 * t0 + t1);
        fem[s].MR += k * (t0 + 2 * t1);
    }
}

std::vector<EndMoments> Beam::end_moments_fem(std::span<const EndMoments> fem) const {
    std::vector<EndMoments> out(fem.begin(), fem.end());
    out.resize(n);
    std::vector<double> rhs(free.size());
    solve_fem(out, rhs);
    return out;
}

// End moments for a point load P at distance a in span i. With l = 6, a = 2 and P = 10 the
// fixed-end moments are -8.89 on the left and 4.44 on the right before the joints turn.
std::vector<EndMoments> Beam::end_moments(size_t i, double a, double P) const {
    std::vector<EndMoments> fem(n);
    const double l = L[i], b = l - a;
    fem[i] = {-P * a * b * b / (l * l), P * a * a * b / (l * l)};
    return end_moments_fem(fem);
}

std::vector<EndMoments> Beam::end_moments_udl(double w) const {
    std::vector<EndMoments> fem(n);
    for (size_t i = 0; i < n; ++i) fem[i] = {-w * L[i] * L[i] / 12, w * L[i] * L[i] / 12};
    return end_moments_fem(fem);
}

// ---- Influence ---------------------------------------------------------------------------

Influence::Influence(std::shared_ptr<const Beam> beam, std::vector<Section> sections, double step)
    : beam_(std::move(beam)), sections_(std::move(sections)) {
    const Beam& b = *beam_;
    const double ratio = b.total / step;
    // A step that gives a non-finite or too small ratio falls back to a single interval. A total
    // of 12 with step 0.5 gives 24 intervals, so 25 even positions before joints and sections are
    // merged in.
    long long nd = finite(ratio) ? round_to_int(ratio) : 1;
    if (nd < 1) nd = 1;
    xs_.reserve(size_t(nd) + b.n + 1 + sections_.size());
    for (long long k = 0; k <= nd; ++k) xs_.push_back(round9(b.total * double(k) / double(nd)));
    for (double x : b.x0) xs_.push_back(round9(x));
    for (const Section& s : sections_) xs_.push_back(round9(s.X));
    std::sort(xs_.begin(), xs_.end());
    xs_.erase(std::unique(xs_.begin(), xs_.end()), xs_.end());

    const size_t N = xs_.size();
    // Lookup table for loc: bucket_[b] counts the positions at or before the edge b bucket widths
    // from the start. It depends on the sorted, duplicate-free grid, so xs_ must not change after
    // this point.
    bucket_w_ = (xs_.back() - xs_.front()) / double(N);
    if (bucket_w_ > 0) {
        bucket_.resize(N + 1);
        for (size_t b = 0, i = 0; b <= N; ++b) {
            const double edge = xs_.front() + double(b) * bucket_w_;
            while (i < N && xs_[i] <= edge) ++i;
            bucket_[b] = i;
        }
    }
    gspan_.resize(N);
    ga_.resize(N);
    fL_.resize(N);
    fR_.resize(N);
    for (size_t k = 0; k < N; ++k) {
        const auto w = b.locate(xs_[k]);
        // A position outside the girder is pinned to the nearest end, where a or bb is zero and
        // both fixed-end moments vanish.
        const size_t i = w ? w->span : (xs_[k] < 0 ? 0 : b.n - 1);
        const double a = w ? w->a : (xs_[k] < 0 ? 0.0 : b.L[i]);
        const double l = b.L[i], bb = l - a;
        gspan_[k] = unsigned(i);
        ga_[k] = a;
        fL_[k] = -a * bb * bb / (l * l);
        fR_[k] = a * a * bb / (l * l);
    }
    // Grid positions are ascending and so are their spans: each span is one run.
    gfirst_.resize(b.n + 1);
    for (size_t s = 0; s <= b.n; ++s)
        gfirst_[s] = size_t(std::lower_bound(gspan_.begin(), gspan_.end(), unsigned(s)) - gspan_.begin());

    const size_t n = b.n;
    // resp_[i * n + s] holds what span s receives when a unit fixed-end moment acts at the left or
    // right end of span i. The applied unit itself is subtracted after the solve, leaving only the
    // effect of the joint rotations; em adds the fixed-end part back for the loaded span.
    resp_.resize(n * n);
    std::vector<EndMoments> fem(n);
    std::vector<double> rhs(b.free.size());
    for (size_t i = 0; i < n; ++i)
        for (int side = 0; side < 2; ++side) {
            std::fill(fem.begin(), fem.end(), EndMoments{});
            (side == 0 ? fem[i].ML : fem[i].MR) = 1.0;
            b.solve_fem(fem, rhs);
            (side == 0 ? fem[i].ML : fem[i].MR) -= 1.0;
            for (size_t s = 0; s < n; ++s) (side == 0 ? resp_[i * n + s].byL : resp_[i * n + s].byR) = fem[s];
        }

    coef_.reserve(sections_.size());
    for (const Section& s : sections_) {
        // c0 and c1 give the deflection at the section from a unit bending moment at the left or
        // right end of a simple span. At midspan both are L²/(16EI).
        const double l = b.L[s.span], xi = s.x / l, f = l * l / (6 * b.EI[s.span]);
        coef_.push_back({l, xi, f * xi * (1 - xi) * (2 - xi), f * xi * (1 - xi) * (1 + xi), !(s.x < l - 1e-9)});
    }

    // Trapezoid weights: each position takes half of the interval on either side. Positions 0, 0.5
    // and 1.25 get 0.25, 0.625 and 0.375, which sum to the length 1.25.
    wts_.assign(N, 0.0);
    for (size_t k = 0; k + 1 < N; ++k) {
        const double h = (xs_[k + 1] - xs_[k]) / 2;
        wts_[k] += h;
        wts_[k + 1] += h;
    }
    // Because the solver is linear, the weighted fixed-end moments can be summed first and solved
    // once, giving the same result as integrating em over the whole grid.
    std::vector<EndMoments> wfem(n);
    for (size_t k = 0; k < N; ++k) {
        wfem[gspan_[k]].ML += wts_[k] * fL_[k];
        wfem[gspan_[k]].MR += wts_[k] * fR_[k];
    }
    b.solve_fem(wfem, rhs);
    int_em_ = std::move(wfem);
}

// End moments of span s for a unit load at grid position k, combined from the stored unit
// responses without a solve.
EndMoments Influence::em(size_t k, size_t s) const {
    const size_t i = gspan_[k], n = beam_->n;
    const Resp& r = resp_[i * n + s];
    EndMoments m{fL_[k] * r.byL.ML + fR_[k] * r.byR.ML, fL_[k] * r.byL.MR + fR_[k] * r.byR.MR};
    if (i == s) {
        m.ML += fL_[k];
        m.MR += fR_[k];
    }
    return m;
}

std::vector<EndMoments> Influence::EM(size_t k) const {
    std::vector<EndMoments> out(beam_->n);
    for (size_t s = 0; s < beam_->n; ++s) out[s] = em(k, s);
    return out;
}

// Point-load deflection of a simple span at s under a unit load at a, m, downward positive.
static double simple_deflection(double L, double EI, double s, double a) {
    const double b = L - a;
    // The two branches mirror each other about the load. With L = 6 and s = a = 3 the result is
    // 4.5/EI, which is L³/(48EI).
    if (s <= a) return b * s * (L * L - b * b - s * s) / (6 * EI * L);
    const double u = L - s;
    return a * u * (L * L - a * a - u * u) / (6 * EI * L);
}

// Moment, shear and deflection (in mm) at section q of a simple span under a unit load at a. Shear
// jumps by 1 as the load passes the section, so a load within 1e-9 is snapped onto it and a fixed
// side is chosen.
Influence::Simple Influence::simple_at(size_t q, double a) const {
    const Section& sec = sections_[q];
    const SecCoef& c = coef_[q];
    const double L = c.L, x = sec.x;
    bool on = false;
    if (std::fabs(a - x) < 1e-9) {
        a = x;
        on = true;
    }
    Simple out;
    if (a >= x) {
        out.m = (L - a) * x / L;
        out.q = (L - a) / L;
    } else {
        out.m = a * (L - x) / L;
        out.q = -a / L;
    }
    // A load on the section counts as just left of the cut, changing (L - a)/L to -a/L. At the
    // right end it counts as on the support, so the shear stays 0.
    if (on && !c.right_end) out.q -= 1.0;
    out.d = simple_deflection(L, beam_->EI[sec.span], x, a) * 1000.0;
    return out;
}

Influence::Simple Influence::simple(size_t q, size_t k) const {
    // A load in another span reaches this section only through the end moments.
    if (gspan_[k] != sections_[q].span) return {};
    return simple_at(q, ga_[k]);
}

bool Influence::at_grid(size_t q, size_t k) const { return std::fabs(sections_[q].X - xs_[k]) <= 1e-9; }

// Influence ordinate at grid position k. The row is a joint number for table R and a section
// number for the other tables.
double Influence::ordinate(Table table, size_t row, size_t k) const {
    const Beam& b = *beam_;
    if (table == Table::R) {
        const size_t j = row;
        double r = 0;
        if (j > 0) {
            const EndMoments m = em(k, j - 1);
            r += (m.ML + m.MR) / b.L[j - 1];
        }
        if (j < b.n) {
            const EndMoments m = em(k, j);
            r -= (m.ML + m.MR) / b.L[j];
        }
        const size_t i = gspan_[k];
        // A load on an inner joint lies in the span to its left with a = L, so only the second
        // line applies and the joint takes the full 1, counted once.
        if (i == j) r += (b.L[i] - ga_[k]) / b.L[i];
        if (i + 1 == j) r += ga_[k] / b.L[i];
        return r;
    }
    const Section& sec = sections_[row];
    const SecCoef& c = coef_[row];
    const EndMoments e = em(k, sec.span);
    const double m0 = e.ML, m1 = -e.MR;
    const Simple sp = simple(row, k);
    switch (table) {
        case Table::M: return m0 * (1 - c.xi) + m1 * c.xi + sp.m;
        case Table::Q: return (m1 - m0) / c.L + sp.q;
        default: return (m0 * c.c0 + m1 * c.c1) * 1000.0 + sp.d;
    }
}

// Returns the two grid positions around x and the fraction between them, or one position twice
// when x is within 1e-9 of it.
std::optional<Bracket> Influence::loc(double x) const {
    if (x < xs_.front() - 1e-9 || x > xs_.back() + 1e-9) return std::nullopt;
    // The last grid position at or before x, kept within the first and the last interval.
    const size_t N = xs_.size();
    size_t lo = 0, hi = N - 1;
    const double f = bucket_w_ > 0 ? (x - xs_.front()) / bucket_w_ : 0.0;
    // For positions 0, 1, ... 10 the bucket width is 10/11. x = 3.4 gives f = 3.74, bucket_[2]
    // counts 2 positions, the scan stops at 4, and the interval is 3 to 4 with t = 0.4. Starting
    // one bucket lower absorbs rounding in f; values near the ends use bisection.
    if (f >= 2 && f < double(N)) {
        // A whole bucket below x: every position counted there lies before x.
        size_t after = bucket_[size_t(f) - 1];
        while (after < N && xs_[after] <= x) ++after;
        lo = std::min(after - 1, N - 2);
        hi = lo + 1;
    } else {
        while (hi - lo > 1) {
            const size_t mid = (lo + hi) / 2;
            if (xs_[mid] <= x)
                lo = mid;
            else
                hi = mid;
        }
    }
    if (std::fabs(x - xs_[lo]) <= 1e-9) return Bracket{lo, lo, 0.0};
    if (std::fabs(x - xs_[hi]) <= 1e-9) return Bracket{hi, hi, 0.0};
    return Bracket{lo, hi, (x - xs_[lo]) / (xs_[hi] - xs_[lo])};
}

double Influence::value(Table table, size_t row, double x) const {
    // A load off the girder contributes nothing.
    const auto lc = loc(x);
    if (!lc) return 0.0;
    const double a = ordinate(table, row, lc->lo);
    if (lc->lo == lc->hi) return a;
    return a + (ordinate(table, row, lc->hi) - a) * lc->t;
}

// Interpolates shear with the limit on the load's side of the jump. For x = 2 in a simple 6 m span
// the stored ordinate is -1/3; an interval starting there must begin at 2/3, hence the added 1. At
// a right-end section the interval ending there must reach -1 instead of 0.
double Influence::value_q_loc(size_t row, const Bracket& lc) const {
    double a = ordinate(Table::Q, row, lc.lo);
    if (lc.lo == lc.hi) return a;
    double b = ordinate(Table::Q, row, lc.hi);
    if (!coef_[row].right_end && at_grid(row, lc.lo)) a += 1.0;
    if (coef_[row].right_end && at_grid(row, lc.hi)) b -= 1.0;
    return a + (b - a) * lc.t;
}

// Moment influence line at distance x within span s over the whole grid, for a point that need not
// be one of the stored sections.
std::vector<double> Influence::moment_row(size_t s, double x) const {
    const double L = beam_->L[s];
    std::vector<double> out(xs_.size());
    for (size_t k = 0; k < xs_.size(); ++k) {
        const EndMoments e = em(k, s);
        double m = e.ML * (1 - x / L) - e.MR * x / L;
        if (gspan_[k] == s) {
            const double a = ga_[k];
            m += a >= x ? (L - a) * x / L : a * (L - x) / L;
        }
        out[k] = m;
    }
    return out;
}

// Areas under the moment, shear and deflection influence lines, that is, the effects of a unit
// uniform load over the grid. The end-moment part comes from int_em_, and the simple-span part is
// summed over the section's own span only.
Influence::Simple Influence::integrals(size_t row) const {
    const Section& sec = sections_[row];
    const SecCoef& c = coef_[row];
    const EndMoments& e = int_em_[sec.span];
    const double m0 = e.ML, m1 = -e.MR;
    Simple v{m0 * (1 - c.xi) + m1 * c.xi, (m1 - m0) / c.L, (m0 * c.c0 + m1 * c.c1) * 1000.0};
    for (size_t k = gfirst_[sec.span]; k < gfirst_[sec.span + 1]; ++k) {
        const Simple sp = simple_at(row, ga_[k]);
        v.m += wts_[k] * sp.m;
        v.q += wts_[k] * sp.q;
        v.d += wts_[k] * sp.d;
    }
    // The bracket that starts at the section holds the load right of the cut at its left end;
    // the one that ends at a span's right-end section holds it left of the cut.
    const size_t N = xs_.size();
    const size_t k = size_t(std::lower_bound(xs_.begin(), xs_.end(), sec.X - 1e-9) - xs_.begin());
    if (k < N && at_grid(row, k)) {
        // Adds the half interval times the unit jump that the trapezoid missed. For a simple 6 m
        // span with grid 0, 2, 6 and the section at 2, the sum is -1 and the correction +2, giving
        // the exact area 1.
        if (!c.right_end && k + 1 < N) v.q += (xs_[k + 1] - xs_[k]) / 2;
        if (c.right_end && k > 0) v.q -= (xs_[k] - xs_[k - 1]) / 2;
    }
    return v;
}

double Influence::integral(Table table, size_t row) const {
    const Beam& b = *beam_;
    if (table == Table::R) {
        const size_t j = row;
        double r = 0;
        if (j > 0) r += (int_em_[j - 1].ML + int_em_[j - 1].MR) / b.L[j - 1];
        if (j < b.n) r -= (int_em_[j].ML + int_em_[j].MR) / b.L[j];
        // The spans on both sides of joint j share their loads with it by the lever rule. A load
        // on an inner joint falls in the left span's run, so its full weight enters through the
        // second loop.
        if (j < b.n)
            for (size_t k = gfirst_[j]; k < gfirst_[j + 1]; ++k) r += wts_[k] * (b.L[j] - ga_[k]) / b.L[j];
        if (j > 0)
            for (size_t k = gfirst_[j - 1]; k < gfirst_[j]; ++k) r += wts_[k] * ga_[k] / b.L[j - 1];
        return r;
    }
    const Simple v = integrals(row);
    return table == Table::M ? v.m : table == Table::Q ? v.q : v.d;
}

// Area under the line that moment_row returns, using the same weights, without building the row.
double Influence::moment_row_integral(size_t s, double x) const {
    const double L = beam_->L[s];
    double v = int_em_[s].ML * (1 - x / L) - int_em_[s].MR * x / L;
    for (size_t k = gfirst_[s]; k < gfirst_[s + 1]; ++k) {
        const double a = ga_[k];
        v += wts_[k] * (a >= x ? (L - a) * x / L : a * (L - x) / L);
    }
    return v;
}

}  // namespace torvi::crane
