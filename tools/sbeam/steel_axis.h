#pragma once
// Strong- and weak-axis models of a steel member on the beam engine, and the engine's own
// stiffness solve for weak-axis supports inside spans.
#include <functional>
#include <vector>

#include "core/data_file.h"
#include "tools/beam/beam_loads.h"
#include "tools/sbeam/steel_check.h"

namespace torvi::sbeam {

// Weak-axis supports accepted inside one span: each element then still covers at least one of
// the 720 intervals of the span.
inline constexpr int MAX_SUB_SUPPORTS = 719;

// The axis model (a beam-engine case) of the strong (weak = false) or weak axis; props holds
// one section record per span.
ojson _rc_case(const ojson& c, const std::vector<SectionProps>& props, bool weak = false);
// The model analysed: by the engine's own solve when a span has weak-axis supports, otherwise
// by the beam engine.
std::vector<AxisSpan> analyze_axis(ojson& model);
std::vector<AxisSpan> analyze_sub(ojson& model);

struct SubFef {
    double CL, CR, RL, RR;
};
// Fixed-end moments (magnitudes) and simple reactions of the sub-span [xa, xb] of span i.
SubFef _sub_fef(const beam::SpanLoad& sl, double xa, double xb, bool last);
// Simpson's rule on n intervals.
double _simpson(const std::function<double(double)>& f, double a, double b, int n = 720);
// K·u = F by Gauss elimination with partial pivoting; a pivot below 1e-13 of the largest
// diagonal entry is "支点が不足しているため解析できません".
std::vector<double> _solve(std::vector<std::vector<double>> K, std::vector<double> F);

// A square matrix whose entries lie within `band` of the diagonal, with room for the fill that
// row exchanges bring (up to 2·band above the diagonal).
class BandMatrix {
public:
    BandMatrix(int n, int band);
    int size() const { return n_; }
    int band() const { return w_; }
    double& at(int r, int c) { return a_[size_t(r) * (3 * w_ + 1) + size_t(c - r + w_)]; }
    double at(int r, int c) const { return a_[size_t(r) * (3 * w_ + 1) + size_t(c - r + w_)]; }

private:
    int n_, w_;
    std::vector<double> a_;
};
// The same elimination as _solve() on a band: work and storage grow with the size, not its square.
std::vector<double> solve_banded(BandMatrix K, std::vector<double> F);

}  // namespace torvi::sbeam
