/*
 * Maps each table number to its edge conditions and runs the plate solution that suits it.
 * solve_table takes the series when the resolution carries terms and the spline plate otherwise;
 * both hand a field to extremes, which reads the coefficients. The tests for series and corners
 * derive from table_edges, so a changed row there also changes the method, the mesh and the corner
 * rule.
 */
#include "tools/slab/coefgen/solve.h"

#include "tools/slab/coefgen/levy_plate.h"
#include "tools/slab/coefgen/spline_plate.h"

#include <algorithm>
#include <stdexcept>

namespace torvi::slab::coefgen {

// The order is x0, x1, y0, y1, long edges first: table 3 pins x = 1, table 4 pins y = λ.
Edges table_edges(int table) {
    constexpr Edge C = Edge::Clamped, S = Edge::Pinned, F = Edge::Free;
    switch (table) {
    case 2: return {C, C, C, C};   // 四辺固定
    case 3: return {C, S, C, C};   // 三辺固定・一長辺ピン
    case 4: return {C, C, C, S};   // 三辺固定・一短辺ピン
    case 5: return {C, C, S, S};   // 二長辺固定・二短辺ピン
    case 6: return {S, S, C, C};   // 二短辺固定・二長辺ピン
    case 7: return {C, S, C, S};   // 二隣辺固定・二辺ピン
    case 8: return {C, S, S, S};   // 一長辺固定・三辺ピン
    case 9: return {S, S, C, S};   // 一短辺固定・三辺ピン
    case 10: return {S, S, S, S};  // 四辺ピン
    case 11: return {C, F, C, C};  // 三辺固定・一長辺自由
    case 12: return {C, C, C, F};  // 三辺固定・一短辺自由
    case 13: return {C, F, C, F};  // 二隣辺固定・二辺自由
    default: throw std::out_of_range("no plate coefficient table " + std::to_string(table));
    }
}

bool table_has_series(int table) { return LevyPlate::applies(table_edges(table)); }

// λ = 1 is enough here: it only places the corners and does not affect how many there are.
bool table_has_singular_shear(int table) { return !clamped_free_corners(table_edges(table), 1.0).empty(); }

bool corner_rule_column(int table, int field) {
    if (!table_has_singular_shear(table)) return false;
    if (field >= 5) return true;
    const Edges e = table_edges(table);
    auto ends_at_free = [](Edge edge, Edge a, Edge b) { return edge == Edge::Clamped && (a == Edge::Free || b == Edge::Free); };
    // Table 11 has its free edge at x = 1, so the clamped y edges end on it: field 3 is true,
    // field 1 false. Table 12 is the reverse, and in table 13 both are true.
    if (field == 1) return ends_at_free(e.x0, e.y0, e.y1) || ends_at_free(e.x1, e.y0, e.y1);
    if (field == 3) return ends_at_free(e.y0, e.x0, e.x1) || ends_at_free(e.y1, e.x0, e.x1);
    return false;
}

Resolution table_resolution(int table, int level) {
    const int f = level >= 2 ? 2 : 1;
    if (table_has_series(table)) return {0, 2000 * f};
    if (table_has_singular_shear(table)) return {80 * f, 0};
    return {20 * f, 0};
}

Coefs solve_spline(int table, double lambda, double nu, int elements, Coefs* companion) {
    const Edges e = table_edges(table);
    const SplinePlate plate(e, lambda, nu, elements, 5);
    const Field f = [&](double x, double y) { return plate.at(x, y); };
    if (!table_has_singular_shear(table)) {
        const Coefs c = extremes(f, e, lambda, nu);
        if (companion) *companion = c;
        return c;
    }
    ExtremeOptions opt;
    // At 80 elements 1/80 equals kMomentCornerGap; 40 elements would widen the moment gap to
    // 0.025.
    opt.shear_corner_gap = kShearCornerGap;
    // At least one element: a coarse mesh oscillates farther out.
    opt.moment_corner_gap = std::max(kMomentCornerGap, 1.0 / elements);
    // Both searches read the same solved plate; only their options differ.
    if (companion) {
        ExtremeOptions away = opt;
        away.moment_corner_gap = kCompanionMomentGap;
        away.search_gap_circles = true;
        *companion = extremes(f, e, lambda, nu, away);
    }
    return extremes(f, e, lambda, nu, opt);
}

Coefs solve_series(int table, double lambda, double nu, int terms) {
    const Edges e = table_edges(table);
    const LevyPlate plate(e, lambda, nu, terms);
    return extremes([&](double x, double y) { return plate.at(x, y); }, e, lambda, nu);
}

Coefs solve_table(int table, double lambda, double nu, const Resolution& r, Coefs* companion) {
    if (r.terms > 0) {
        const Coefs c = solve_series(table, lambda, nu, r.terms);
        if (companion) *companion = c;
        return c;
    }
    return solve_spline(table, lambda, nu, r.elements, companion);
}

}  // namespace torvi::slab::coefgen
