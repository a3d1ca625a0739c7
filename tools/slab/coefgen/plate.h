// Rectangular Kirchhoff plate under a uniform load: the edge conditions, the field of
// derivatives a solution gives, and the coefficients read off it.
//
// Units are normalised: short span Lx = 1 along x, long span Ly = λ along y, load and plate
// stiffness 1, so a deflection is α (in w·Lx⁴/D), a moment β (in w·Lx²), a shear γ (in w·Lx).
#pragma once

#include <array>
#include <functional>
#include <vector>

namespace torvi::slab::coefgen {

enum class Edge { Clamped, Pinned, Free };

// x0, x1: the long edges x = 0 and x = 1; y0, y1: the short edges y = 0 and y = λ.
struct Edges {
    Edge x0, x1, y0, y1;
};

// Deflection (positive with the load) and the derivatives the coefficients need.
struct Derivs {
    double w = 0, wxx = 0, wyy = 0, wxxx = 0, wxyy = 0, wxxy = 0, wyyy = 0;
};

using Field = std::function<Derivs(double x, double y)>;

// The seven coefficients in the order of a table row.
struct Coefs {
    double alpha = 0, bxe = 0, bxm = 0, bye = 0, bym = 0, gx = 0, gy = 0;
    std::array<double, 7> row() const { return {alpha, bxe, bxm, bye, bym, gx, gy}; }
};

// A corner where a clamped edge meets a free edge; the transverse shear is unbounded there.
struct Corner {
    double x, y;
};

std::vector<Corner> clamped_free_corners(const Edges& e, double lambda);

struct ExtremeOptions {
    // Shear is taken at points no closer than this to a clamped–free corner (0: everywhere).
    double shear_corner_gap = 0;
    // Deflection and moments likewise: the discrete field oscillates within about one element
    // of such a corner (a moment that must vanish on the free edge does not there).
    double moment_corner_gap = 0;
    // Search the circles of those radii too: a companion value that rises toward the corner
    // peaks there. Off for the largest values proper, whose field oscillates close in.
    bool search_gap_circles = false;
    // Sampling grid: points per unit length before the local refinement.
    int samples_per_unit = 48;
};

// Largest deflection, hogging and sagging moment of each direction and largest shear of each
// direction anywhere in the panel [0,1]×[0,λ].
Coefs extremes(const Field& f, const Edges& e, double lambda, double nu, const ExtremeOptions& opt = {});

}  // namespace torvi::slab::coefgen
