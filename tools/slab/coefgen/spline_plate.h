// Kirchhoff plate solved by the Galerkin method on tensor products of uniform B-splines.
//
// Splines of degree p ≥ 4 are C^(p−1), so moments and transverse shears are continuous over
// the whole panel and converge at O(h^(p−1)) and O(h^(p−2)) where the solution is smooth.
// Clamped and pinned edges drop the first two or the first spline of the edge (w = 0, and
// ∂w/∂n = 0 for clamped); the zero edge moment of a pinned edge and the free-edge conditions
// are natural conditions of the energy.
#pragma once

#include "tools/slab/coefgen/plate.h"

#include <vector>

namespace torvi::slab::coefgen {

// One direction's spline space on [0, length] with n elements: equal, or graded toward an
// end (element sizes shrinking like ξ^(g−1) there) where a corner singularity sits.
class SplineBasis {
public:
    SplineBasis(double length, int elements, int degree, double grade_lo = 1, double grade_hi = 1);
    int size() const { return elements_ + degree_; }
    int elements() const { return elements_; }
    // Ends of element e.
    double knot(int e) const { return knots_[degree_ + e]; }
    int degree() const { return degree_; }
    double length() const { return length_; }
    // Values and derivatives up to order 3 of the degree+1 splines that are nonzero at u;
    // returns the index of the first of them. d[k][j]: k-th derivative of spline first + j.
    int eval(double u, double d[4][8]) const;

private:
    double length_;
    int elements_, degree_;
    std::vector<double> knots_;
};

class SplinePlate {
public:
    // nx elements across the short span; the long span gets round(nx·λ) elements. A grade
    // above 1 refines the mesh toward the corners where a clamped edge meets a free edge.
    SplinePlate(const Edges& edges, double lambda, double nu, int nx, int degree = 5, double grade = 1);
    Derivs at(double x, double y) const;
    int unknowns() const { return unknowns_; }

private:
    SplineBasis bx_, by_;
    std::vector<double> coef_;  // by_.size() rows of bx_.size() spline coefficients
    int unknowns_ = 0;
};

}  // namespace torvi::slab::coefgen
