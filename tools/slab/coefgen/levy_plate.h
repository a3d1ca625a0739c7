// Lévy's series for a plate with two opposite edges pinned: w is the pinned strip's beam
// deflection plus Σ sin(mπs/a)·g_m(t) over odd m, where s runs between the pinned edges and
// g_m solves the plate equation across, with the edge conditions of the other two edges
// (each clamped or pinned). The beam part carries the load exactly, so the series only
// corrects it near the other edges and converges quickly everywhere.
#pragma once

#include "tools/slab/coefgen/plate.h"

#include <vector>

namespace torvi::slab::coefgen {

class LevyPlate {
public:
    // Requires (x0, x1) both pinned or (y0, y1) both pinned; the others clamped or pinned.
    LevyPlate(const Edges& edges, double lambda, double nu, int terms);
    Derivs at(double x, double y) const;
    static bool applies(const Edges& e);

private:
    bool s_is_x_;
    double a_s_, a_t_;
    struct Term {
        double alpha, a, b, c, e;  // g = a·e^(−αt) + b·αt·e^(−αt) + c·e^(−αv) + e·αv·e^(−αv), v = a_t − t
    };
    std::vector<Term> terms_;
};

}  // namespace torvi::slab::coefgen
