// The edge conditions of each table and the method and resolution that solve it.
#pragma once

#include "tools/slab/coefgen/plate.h"

namespace torvi::slab::coefgen {

inline constexpr int kFirstTable = 2, kLastTable = 13, kFirstK = 10, kLastK = 40;

// 長辺 are the edges x = 0 and x = 1 (length λ), 短辺 the edges y = 0 and y = λ.
Edges table_edges(int table);

// Two opposite edges pinned: Lévy's series applies.
bool table_has_series(int table);

// A clamped edge meets a free edge: the transverse shear is unbounded at that corner.
bool table_has_singular_shear(int table);

// Deflection and moments of those tables are read outside this radius (or one element, if
// larger) around those corners, where the discrete field oscillates within about an element.
inline constexpr double kMomentCornerGap = 0.0125;
// The companion of a column under the corner rule: its largest value at least this far from
// the clamped–free corners (shear 0.2·Lx, moment 0.1·Lx), which converges; nearer the corner
// the pollution of the singular field slows the convergence of the shear below 4 digits.
inline constexpr double kShearCornerGap = 0.2;
inline constexpr double kCompanionMomentGap = 0.1;

// Columns under the corner rule: both shears of those tables, and the hogging moment normal
// to a clamped edge that ends at a clamped–free corner, whose peak lies at the corner and
// converges too slowly. Field index in row order (0 α … 6 γy).
bool corner_rule_column(int table, int field);

// Resolution of a run: spline elements across Lx (degree 5), or Lévy terms.
struct Resolution {
    int elements = 0;
    int terms = 0;
};

// The resolution the generator uses for a table; level 2 doubles it for the convergence check.
Resolution table_resolution(int table, int level);

// companion, when given, receives the values read away from clamped–free corners (the same
// as the result for tables without such corners).
Coefs solve_spline(int table, double lambda, double nu, int elements, Coefs* companion = nullptr);
Coefs solve_series(int table, double lambda, double nu, int terms);
// By the table's own method: the series where it applies, else the spline plate.
Coefs solve_table(int table, double lambda, double nu, const Resolution& r, Coefs* companion = nullptr);

}  // namespace torvi::slab::coefgen
