#pragma once
// The points of a drawn curve that a printed page can show. A figure sampled finely along its
// length (a moment diagram at every division point, an envelope at every section) spends most of
// its points on stretches that are straight to the eye; a point is left out when it lies within
// `tolerance` of the segment joining the points kept on either side of it, so the drawn line never
// moves by more than that.
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "core/numbers.h"

namespace torvi {

using PlotPoint = std::pair<double, double>;

// Figures are written in CSS pixels (1/96 in). Printed at 300 dpi and zoomed to 200 %, the largest
// settings of the print options, this is 0.125 of a printer dot, and less than the 0.05 px by
// which the one-decimal coordinates of the figures already round.
inline constexpr double PLOT_TOLERANCE_PX = 0.02;

// The square of the distance from p to the segment a–b.
inline double distance2_to_segment(const PlotPoint& p, const PlotPoint& a, const PlotPoint& b) {
    const double dx = b.first - a.first, dy = b.second - a.second;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((p.first - a.first) * dx + (p.second - a.second) * dy) / len2 : 0.0;
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    const double ex = p.first - (a.first + t * dx), ey = p.second - (a.second + t * dy);
    return ex * ex + ey * ey;
}

inline double distance_to_segment(const PlotPoint& p, const PlotPoint& a, const PlotPoint& b) {
    return std::sqrt(distance2_to_segment(p, a, b));
}

// The points of pts to draw, in order: the first and the last always, and of the others those
// that the Douglas–Peucker rule keeps at this tolerance (every point left out lies within it of
// the segment drawn in its place). A point that is not finite is kept.
inline std::vector<PlotPoint> visible_points(const std::vector<PlotPoint>& pts, double tolerance = PLOT_TOLERANCE_PX) {
    const size_t n = pts.size();
    if (n <= 2) return pts;
    std::vector<char> keep(n, 0);
    keep[0] = keep[n - 1] = 1;
    std::vector<std::pair<size_t, size_t>> todo{{0, n - 1}};
    const double tol2 = tolerance * tolerance;
    while (!todo.empty()) {
        const auto [a, b] = todo.back();
        todo.pop_back();
        // The square of each point's distance from the segment, times the segment's squared length,
        // so that no point needs a division: the cross product inside the segment's reach, the
        // distance to the nearer end beyond it.
        const PlotPoint &A = pts[a], &B = pts[b];
        const double dx = B.first - A.first, dy = B.second - A.second, len2 = dx * dx + dy * dy;
        const double scale = len2 > 0 ? len2 : 1.0;
        size_t far = a;
        double worst = tol2 * scale;
        for (size_t k = a + 1; k < b; ++k) {
            const double px = pts[k].first - A.first, py = pts[k].second - A.second;
            const double dot = px * dx + py * dy;
            double m;
            if (dot <= 0 || len2 <= 0) {
                m = (px * px + py * py) * scale;
            } else if (dot >= len2) {
                const double qx = pts[k].first - B.first, qy = pts[k].second - B.second;
                m = (qx * qx + qy * qy) * scale;
            } else {
                const double cross = px * dy - py * dx;
                m = cross * cross;
            }
            if (!(m <= worst)) {
                far = k;
                if (!std::isfinite(m)) break;
                worst = m;
            }
        }
        if (far == a) continue;
        keep[far] = 1;
        todo.push_back({a, far});
        todo.push_back({far, b});
    }
    std::vector<PlotPoint> out;
    for (size_t k = 0; k < n; ++k)
        if (keep[k]) out.push_back(pts[k]);
    return out;
}

// "x,y x,y …" with one decimal, appended to s.
inline void append_plot_points(std::string& s, const std::vector<PlotPoint>& pts) {
    s.reserve(s.size() + pts.size() * 14);
    bool first = true;
    for (const auto& [x, y] : pts) {
        if (!first) s += ' ';
        first = false;
        append_fixed(s, x, 1);
        s += ',';
        append_fixed(s, y, 1);
    }
}

}  // namespace torvi
