#pragma once
// The structural model of a runway girder: a straight beam of one or more spans on vertical
// supports, pinned between spans, each end pinned or fixed, solved by slope deflection; and the
// influence lines of moment, shear, deflection and reaction over a fine grid of unit-load
// positions. Nothing here knows about cranes, wheels or steel.
//
// Units: m, kN, kN·m, EI in kN·m²; deflections in mm. End moments clockwise positive on the
// span's ends; sagging moment, upward shear on the left part, downward deflection and upward
// reactions positive.
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace torvi::crane {

inline const char* const MSG_NO_SPANS = "スパンを入力してください";
inline const char* const MSG_SPAN_LI = "スパン長 L と I は正の値を入力してください";
inline const char* const MSG_UNSTABLE = "構造が不安定です（支持条件を確認してください）";

struct GirderSpan {
    double L_m = 0;
    double I_cm4 = 0;
};

// The girder record.
struct Girder {
    std::vector<GirderSpan> spans;
    double E_N_mm2 = 205000.0;
    bool fix_L = false;
    bool fix_R = false;
};

struct EndMoments {
    double ML = 0, MR = 0;
    bool operator==(const EndMoments&) const = default;
};

// A symmetric tridiagonal matrix: diag[k] and off[k] between rows k and k + 1.
struct Tridiagonal {
    std::vector<double> diag, off;
};

// The factor of a tridiagonal matrix, made once: elimination without row exchanges, which is
// what partial pivoting does on the diagonally dominant joint stiffness matrix.
struct TriFactor {
    std::vector<double> piv;  // pivots
    std::vector<double> l;    // multipliers below the diagonal
    std::vector<double> off;  // the matrix's own off-diagonal
};
// InputError "構造が不安定です（支持条件を確認してください）" when a pivot is below 1e-14.
TriFactor factor(const Tridiagonal& K);
// Solves K·x = b in place, in O(rows).
void _solve(const TriFactor& K, std::span<double> b);

class Beam {
public:
    // InputError for no spans, for a span length or I that is not positive, and for a singular
    // joint stiffness matrix.
    explicit Beam(const Girder& g);

    std::vector<double> L;   // m
    std::vector<double> I;   // cm⁴
    std::vector<double> EI;  // kN·m²
    size_t n = 0;
    std::vector<double> x0;  // support coordinates, n + 1 values
    double total = 0;
    std::vector<size_t> fixed;  // joints held against rotation
    std::vector<size_t> free;   // the others, ascending
    std::vector<int> idx;       // equation number of every joint, -1 for a fixed joint
    Tridiagonal K;

    struct Where {
        size_t span;
        double a;  // position within the span, m
    };
    // The span and position of a point of the girder; a point on an intermediate support
    // belongs to the span on its left. None more than 1e-9 outside the girder.
    std::optional<Where> locate(double x) const;

    std::vector<EndMoments> end_moments(size_t i, double a, double P = 1.0) const;
    std::vector<EndMoments> end_moments_udl(double w) const;
    std::vector<EndMoments> end_moments_fem(std::span<const EndMoments> fem) const;
    // The same in place: fem holds the fixed-end moments of every span and receives the end
    // moments; rhs is scratch of at least free.size() entries.
    void solve_fem(std::span<EndMoments> fem, std::span<double> rhs) const;

private:
    TriFactor Kf_;
};

struct Section {
    size_t span = 0;
    double x = 0;  // within the span, m
    double X = 0;  // along the girder, m
    bool operator==(const Section&) const = default;
};

// A located load: the grid bracket and the fraction within it; lo == hi and t == 0 on a grid
// position.
struct Bracket {
    size_t lo = 0, hi = 0;
    double t = 0;
    bool operator==(const Bracket&) const = default;
};

enum class Table { M, Q, D, R };

// The influence lines of a list of sections and of every support. The tables are not stored:
// an ordinate is made from the end moments of the unit load at its grid position (kept as the
// fixed-end moments of the loaded span and the girder's responses to them) and the
// simple-span terms, which is the same value a stored table would hold.
class Influence {
public:
    struct Simple {
        double m = 0, q = 0, d = 0;
    };
    Influence(std::shared_ptr<const Beam> beam, std::vector<Section> sections, double step);

    const Beam& beam() const { return *beam_; }
    const std::shared_ptr<const Beam>& beam_ptr() const { return beam_; }
    const std::vector<Section>& sections() const { return sections_; }
    const std::vector<double>& xs() const { return xs_; }

    // The unit load at grid position k: its span, its position in it and the end moments of
    // every span.
    size_t grid_span(size_t k) const { return gspan_[k]; }
    double grid_a(size_t k) const { return ga_[k]; }
    EndMoments em(size_t k, size_t s) const;
    std::vector<EndMoments> EM(size_t k) const;
    // Fixed-end moments of the unit load at grid position k on its own span.
    double fem_L(size_t k) const { return fL_[k]; }
    double fem_R(size_t k) const { return fR_[k]; }

    // The stored ordinate of one row at grid position k (rows: sections for M, Q, D; supports
    // for R).
    double ordinate(Table table, size_t row, size_t k) const;

    std::optional<Bracket> loc(double x) const;
    double value(Table table, size_t row, double x) const;
    double value_q_loc(size_t row, const Bracket& lc) const;
    std::vector<double> moment_row(size_t s, double x) const;
    // The effect of 1 kN/m over the whole girder: the area under the row's line by the
    // trapezoidal rule over the grid. Shear rows are integrated with the jump at the section
    // (value_q_loc), so the load just right of a section is not counted on its left side.
    double integral(Table table, size_t row) const;
    // The three integrals of a section row (M, Q, D) in one pass.
    Simple integrals(size_t row) const;
    // The integral of moment_row(s, x), without forming the row.
    double moment_row_integral(size_t s, double x) const;

    // Per section, for the moving-load run.
    struct SecCoef {
        double L, xi, c0, c1;
        bool right_end;
    };
    const std::vector<SecCoef>& coef() const { return coef_; }
    // The grid positions whose unit load lies in span s: [grid_first(s), grid_end(s)).
    size_t grid_first(size_t s) const { return gfirst_[s]; }
    size_t grid_end(size_t s) const { return gfirst_[s + 1]; }

    // The simple-span terms of a load at grid position k on section q when the load lies in
    // the section's span (moment, shear, deflection in mm), the table's rule for a load on the
    // section included.
    Simple simple(size_t q, size_t k) const;
    // Same for a load at position a of the section's span.
    Simple simple_at(size_t q, double a) const;
    // Whether section q stands at grid position k (within 1e-9).
    bool at_grid(size_t q, size_t k) const;

private:
    std::shared_ptr<const Beam> beam_;
    std::vector<Section> sections_;
    std::vector<SecCoef> coef_;
    std::vector<double> xs_;
    // bucket_[b]: how many grid positions lie at or before xs_.front() + b·bucket_w_, so that a
    // position is found from its bucket after a few steps instead of a search over the grid.
    std::vector<size_t> bucket_;
    double bucket_w_ = 0;
    std::vector<unsigned> gspan_;
    std::vector<double> ga_, fL_, fR_;
    std::vector<size_t> gfirst_;  // n + 1 entries
    // resp_[i·n + s]: end moments of span s under a unit left (L) and right (R) fixed-end
    // moment on span i, without span i's own fixed-end moments.
    struct Resp {
        EndMoments byL, byR;
    };
    std::vector<Resp> resp_;
    // End moments of every span under the trapezoid-weighted unit loads of the grid, without
    // the loaded spans' own fixed-end moments (the end-moment part of every integral).
    std::vector<EndMoments> int_em_;
    std::vector<double> wts_;  // trapezoid weight of every grid position
};

// x rounded to 9 decimal places as Python's round(x, 9) gives it.
double round9(double x);

}  // namespace torvi::crane
