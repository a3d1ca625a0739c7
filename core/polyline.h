#pragma once
// The points of a drawn curve that a printed page can show. A figure sampled finely along its
// length (a moment diagram at every division point, an envelope at every section) spends most of
// its points on stretches that are straight to the eye; a point is left out when it lies within
// `tolerance` of the segment joining the points kept on either side of it, so the drawn line never
// moves by more than that.
#include <cmath>
#include <utility>
#include <vector>

namespace torvi {

using PlotPoint = std::pair<double, double>;

// Figures are written in CSS pixels (1/96 in). Printed at 300 dpi and zoomed to 200 %, the largest
// settings of the print options, this is 0.125 of a printer dot, and less than the 0.05 px by
// which the one-decimal coordinates of the figures already round.
inline constexpr double PLOT_TOLERANCE_PX = 0.02;

// The distance from p to the segment a–b.
inline double distance_to_segment(const PlotPoint& p, const PlotPoint& a, const PlotPoint& b) {
    const double dx = b.first - a.first, dy = b.second - a.second;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((p.first - a.first) * dx + (p.second - a.second) * dy) / len2 : 0.0;
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return std::hypot(p.first - (a.first + t * dx), p.second - (a.second + t * dy));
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
    while (!todo.empty()) {
        const auto [a, b] = todo.back();
        todo.pop_back();
        size_t far = a;
        double worst = tolerance;
        for (size_t k = a + 1; k < b; ++k) {
            const double d = distance_to_segment(pts[k], pts[a], pts[b]);
            if (!(d <= worst)) {
                far = k;
                if (!std::isfinite(d)) break;
                worst = d;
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

}  // namespace torvi
