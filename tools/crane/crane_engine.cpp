/*
 * Finds the largest bending moments, shears, deflections, reactions and stress ratios of a
 * continuous crane girder while one or two wheel trains travel along it, about the strong and the
 * weak axis together. calculate() reads and checks the JSON case, builds one beam model per axis
 * with sections that match index for index, and steps the trains through a shared list of
 * positions. At each position an AxisRun is placed and solved first; its section values then feed
 * the axis envelope and, with both axes current, the combined ratio tracks. The strong-axis
 * sagging moment is refined between sections afterwards, and the extremes are turned into per-span
 * checks. The remaining functions pick the governing spans, recompute reactions, deflections and
 * moments at a single train position, and write the results as JSON.
 */
#include "tools/crane/crane_engine.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <QString>

// SSE2 is part of every x86-64 processor: the per-section loops below take two sections at a
// time with it (the compiler does not vectorise their selects by itself), and run the same
// operations one by one elsewhere.
#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define TORVI_CRANE_SSE2 1
#endif

#include "common/conditions/judge.h"
#include "core/entries.h"
#include "core/input_error.h"
#include "core/numbers.h"
#include "core/text.h"
#include "tools/crane/crane_file.h"
#include "tools/sbeam/steel_tables.h"

namespace torvi::crane {

namespace {

// Start value of the running extremes, negative for maxima and positive for minima, so that the
// first evaluated position replaces it. Where no position was evaluated it is still there, and
// axis_record() clamps it to 0.
constexpr double BIG = 1e30;
// Tolerance in metres: a wheel this far beyond an end of the girder still counts as standing on
// it, and wheel distances this close count as equal.
constexpr double TOL = 1e-9;

#ifdef TORVI_CRANE_SSE2
// c ? a : b, lane by lane (c all ones or all zeros).
inline __m128d select(__m128d c, __m128d a, __m128d b) { return _mm_or_pd(_mm_and_pd(c, a), _mm_andnot_pd(c, b)); }
// -0.0 has nothing but the sign bit set, so the and-not clears the sign of both lanes.
inline __m128d vabs(__m128d v) { return _mm_andnot_pd(_mm_set1_pd(-0.0), v); }
#endif

// The pointer leads into `o` and holds while `o` is unchanged. A value that is no object gives
// null, just like a missing key.
const ojson* find_key(const ojson& o, const char* key) {
    if (!o.is_object()) return nullptr;
    auto it = o.find(key);
    return it == o.end() ? nullptr : &*it;
}

// A number of the case; missing or empty gives `missing`. A value that is no finite number
// (a flag, a text that does not read) is an input error naming the entry.
double num(const ojson& o, const char* key, double missing, const entry::Name& name) {
    return entry::number_or(find_key(o, key), missing, name);
}

// Only a missing key gives `missing`; an explicit null is false. A text is true when it is not
// empty, so "0" and "false" both read as true, and an array or object is true when it has
// elements.
bool flag(const ojson& o, const char* key, bool missing) {
    const ojson* v = find_key(o, key);
    if (!v) return missing;
    if (v->is_boolean()) return v->get<bool>();
    if (v->is_number()) return v->get<double>() != 0.0;
    if (v->is_string()) return !v->get<std::string>().empty();
    if (v->is_null()) return false;
    return !v->empty();
}

std::string text(const ojson& o, const char* key) {
    const ojson* v = find_key(o, key);
    return v && v->is_string() ? v->get<std::string>() : std::string();
}

// Gives a reference either into `o` or to one shared empty array, so callers can loop without a
// null test. A value of another type counts as an empty list.
const ojson& list(const ojson& o, const char* key) {
    static const ojson empty = ojson::array();
    const ojson* v = find_key(o, key);
    return v && v->is_array() ? *v : empty;
}

// The names of a span's and a wheel's entries in messages: "スパン 2 の L".
std::string span_no(size_t i) { return "スパン " + std::to_string(i + 1) + " の"; }
std::string wheel_no(size_t i) { return "車輪 " + std::to_string(i + 1) + " の"; }

// A span's weak-axis supports: a whole number from 0 to MAX_WEAK_SUPPORTS, checked as read.
int weak_supports(const ojson& s, size_t i) {
    const std::string at = span_no(i);
    return int(entry::whole_or(find_key(s, "n"), 0, 0, MAX_WEAK_SUPPORTS, entry::Name(at, "弱軸支点数 n")));
}
double span_length(const ojson& s, size_t i) {
    const std::string at = span_no(i);
    const entry::Name name(at, "スパン長 L");
    return entry::at_most(num(s, "L", 0.0, name), entry::sane::LENGTH_M, name);
}
double buckling_length(const ojson& s, size_t i) {
    const std::string at = span_no(i);
    const entry::Name name(at, "横座屈長さ lb");
    return entry::within(num(s, "lb", 0.0, name), 0.0, entry::sane::LENGTH_M, name);
}

// ---- the typed input ------------------------------------------------------------------------

struct SpanIn {
    double L_m = 0;
    int n = 0;  // weak-axis supports inside the span
    double lb_in_m = 0;
};

struct Input {
    std::vector<SpanIn> spans;
    std::vector<MemberProps> props;
    double E = 205000.0;
    bool fix_L = false, fix_R = false;
    bool both_dir = true;
    bool weak_full = true, weak_flange = false;
    int nd = 20;
    double step = 0.05;
    double defl_limit = 1000.0;
    DeadLoads dl;
    // Distance and load of each wheel, for the vertical loads (P) and the lateral ones (Pw). The r
    // pair is filled only when both_dir is set.
    std::vector<WheelAt> fP, fPw, rP, rPw;
};

// Throws InputError for input that cannot be calculated. The span and wheel counts are tested
// before the loops over their entries, so an oversized list is refused without being read.
Input read_input(const ojson& c) {
    using entry::sane::FORCE;
    Input in;
    const ojson& spans = list(c, "spans");
    if (spans.empty()) throw InputError(MSG_NO_SPANS);
    if (spans.size() > size_t(crane_file::MAX_SPANS))
        throw InputError("スパン数は " + std::to_string(crane_file::MAX_SPANS) + " 以下としてください");
    // calculate() indexes props by span number without a bounds test, so it relies on one entry
    // per span in the same order.
    in.props = span_props(c);
    for (size_t i = 0; i < spans.size(); ++i) {
        SpanIn sp;
        sp.L_m = span_length(spans[i], i);
        sp.n = weak_supports(spans[i], i);
        sp.lb_in_m = buckling_length(spans[i], i);
        in.spans.push_back(sp);
    }
    in.E = entry::within(num(c, "E", 0.0, "ヤング係数 E"), 0.0, entry::sane::MODULUS, "ヤング係数 E");
    // A zero or missing modulus stands for "not entered" and takes the default for steel, in
    // N/mm².
    if (in.E == 0) in.E = 205000.0;
    // Checked for its range and then dropped; the dead load that is used comes from dead_loads()
    // at the end.
    entry::within(num(c, "w_dead", 0.0, "固定荷重 w"), 0.0, FORCE, "固定荷重 w");
    in.fix_L = flag(c, "fix_L", false);
    in.fix_R = flag(c, "fix_R", false);
    in.both_dir = flag(c, "both_dir", true);
    in.weak_full = flag(c, "weak_full", true);
    in.weak_flange = flag(c, "weak_flange", false);
    // One division is raised to two, as older files were calculated; none is no girder.
    in.nd = std::max(2, int(entry::whole_or(find_key(c, "ndiv"), 20, 1, MAX_NDIV, "検討断面の分割数 ndiv")));
    in.step = entry::within(num(c, "step", 0.0, "走行計算の刻み"), 0.0, entry::sane::LENGTH_M, "走行計算の刻み");
    if (in.step == 0) in.step = 0.05;
    // The floor bounds the number of travel positions: an entered step of 0.001 m is calculated
    // with 0.005 m.
    in.step = std::max(in.step, 0.005);
    // δ/L ≤ 1/limit: a limit below 1 would let any deflection pass.
    in.defl_limit = num(c, "defl_limit", 0.0, "たわみの制限値");
    // The default has to be put in before the lower limit is tested, or a case without an entry
    // would be refused.
    if (in.defl_limit == 0) in.defl_limit = 1000.0;
    entry::at_least(in.defl_limit, 1.0, "たわみの制限値");

    const ojson& wheels = list(c, "wheels");
    if (wheels.size() > size_t(crane_file::MAX_WHEELS))
        throw InputError("車輪数は " + std::to_string(crane_file::MAX_WHEELS) + " 以下としてください");
    const bool pw_auto = flag(c, "pw_auto", true);
    for (size_t i = 0; i < wheels.size(); ++i) {
        const std::string at = wheel_no(i);
        const entry::Name P(at, "荷重 P"), Pw(at, "荷重 Pw"), a(at, "間隔 a");
        entry::within(num(wheels[i], "P", 0.0, P), 0.0, FORCE, P);
        // The lateral loads are checked only when they are entered by hand, and they may be
        // negative. As with P, the number is dropped here; wheel_offsets() delivers the loads
        // below.
        if (!pw_auto) entry::within(num(wheels[i], "Pw", 0.0, Pw), -FORCE, FORCE, Pw);
        if (i > 0) entry::within(num(wheels[i], "a", 0.0, a), 0.0, entry::sane::LENGTH_M, a);
    }
    in.fP = wheel_offsets(c, false, "P");
    in.fPw = wheel_offsets(c, false, "Pw");
    if (in.both_dir) {
        in.rP = wheel_offsets(c, true, "P");
        in.rPw = wheel_offsets(c, true, "Pw");
    }
    in.dl = dead_loads(c);
    return in;
}

// Two trains are the same when their (distance, load) pairs are: distances within 1e-9.
bool same_train(const std::vector<WheelAt>& a, const std::vector<WheelAt>& b) {
    if (a.size() != b.size()) return false;
    // Wheels are compared in list order and loads exactly, so two trains with the same wheels
    // listed in another order count as different.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::fabs(a[i].d_m - b[i].d_m) > TOL || a[i].load_kN != b[i].load_kN) return false;
    return true;
}

// ---- one axis over the moving train ---------------------------------------------------------

struct Wheel {
    double P;
    // The two neighbouring grid positions and the fraction t between them. The load is shared
    // linearly: P = 100 with t = 0.25 puts 75 on lo and 25 on hi. On a grid position lo and hi are
    // the same and the whole load goes there.
    Bracket b;
    size_t span;  // the span whose sections the wheel's simple-span terms reach
};

// The evaluation of one axis at one train position: located wheels, end moments of every
// span, live effects of the sections asked for and reactions.
class AxisRun {
public:
    // Copies the section coefficients into flat arrays, one double per section, so that the inner
    // loops read contiguous memory. `inf` and its beam are kept by reference and have to outlive
    // the run. The result buffers are sized once here and reused for every position.
    AxisRun(const Influence& inf, std::vector<std::pair<size_t, size_t>> span_rows)
        : inf_(inf), b_(inf.beam()), rows_(std::move(span_rows)) {
        const size_t S = inf.sections().size();
        M.assign(S, 0);
        Q.assign(S, 0);
        D.assign(S, 0);
        R.assign(b_.n + 1, 0);
        fem_.resize(b_.n);
        rhs_.resize(b_.free.size());
        const size_t N = inf.xs().size();
        std::vector<size_t> gk(S, N);
        // Builds the list of sections per grid position by counting: counts go to k + 1, a running
        // sum turns them into start offsets, then the sections are filled in. Sections at grid
        // positions 2, 0, 2 with N = 3 give counts {0,1,0,2}, offsets {0,1,1,3} and the list
        // {1,0,2}, so position 2 owns entries 1 and 2.
        at_grid_off_.assign(N + 1, 0);
        for (size_t q = 0; q < S; ++q) {
            const Section& s = inf.sections()[q];
            const Influence::SecCoef& c = inf.coef()[q];
            x_.push_back(s.x);
            xi_.push_back(c.xi);
            // The factor 1000 turns metres into millimetres.
            c0_.push_back(c.c0 * 1000.0);
            c1_.push_back(c.c1 * 1000.0);
            invL_.push_back(1.0 / c.L);
            // Held as a double as well, so that add_simple() can use it in arithmetic instead of a
            // branch.
            re_.push_back(c.right_end ? 1.0 : 0.0);
            right_end_.push_back(c.right_end);
            // A section counts as standing on a grid position only when it falls exactly on it (t
            // == 0); otherwise gk stays N and the section is left out of the list.
            if (const auto lc = inf.loc(s.X); lc && lc->t == 0) gk[q] = lc->lo;
            if (gk[q] < N) ++at_grid_off_[gk[q] + 1];
        }
        for (size_t k = 0; k < N; ++k) at_grid_off_[k + 1] += at_grid_off_[k];
        at_grid_.resize(at_grid_off_[N]);
        std::vector<size_t> fill(at_grid_off_.begin(), at_grid_off_.end() - 1);
        for (size_t q = 0; q < S; ++q)
            if (gk[q] < N) at_grid_[fill[gk[q]]++] = q;
    }

    // Locates the wheels of a train that stand on the girder; `skip_zero` leaves out wheels
    // without load. Returns how many stand on it (zero loads counted unless skipped).
    size_t place(const std::vector<WheelAt>& train, double pos, bool skip_zero) {
        wheels_.clear();
        for (const WheelAt& w : train) {
            // `pos` is the coordinate of a wheel with distance 0, and the others trail behind it:
            // at pos = 3 a wheel with d = 4 is at -1 and has not reached the girder yet.
            const double x = pos - w.d_m;
            if (x < -TOL || x > b_.total + TOL) continue;
            if (skip_zero && w.load_kN == 0) continue;
            const auto lc = inf_.loc(x);
            if (!lc) continue;
            // The span is taken from the upper grid position, so a wheel whose bracket starts on a
            // support belongs to the span it has entered.
            wheels_.push_back({w.load_kN, *lc, inf_.grid_span(lc->hi)});
        }
        return wheels_.size();
    }

    // End moments of every span under the placed wheels (and reactions when asked).
    void solve(bool reactions) {
        // Needs place() first. The old moments are cleared because add_point() accumulates.
        // Without `reactions`, R keeps the values of an earlier position.
        std::fill(fem_.begin(), fem_.end(), EndMoments{});
        if (reactions) std::fill(R.begin(), R.end(), 0.0);
        for (const Wheel& w : wheels_) {
            add_point(w.b.lo, w.P * (1 - w.b.t), reactions);
            if (w.b.hi != w.b.lo) add_point(w.b.hi, w.P * w.b.t, reactions);
        }
        // Works in place: fem_ holds fixed-end moments before the call and the end moments of the
        // continuous girder after it.
        b_.solve_fem(fem_, rhs_);
        if (reactions)
            for (size_t s = 0; s < b_.n; ++s) {
                // The end moments tilt the span: they take v from the left support and give it to
                // the right one, so the sum of the reactions stays equal to the load.
                const double v = (fem_[s].ML + fem_[s].MR) / b_.L[s];
                R[s] -= v;
                R[s + 1] += v;
            }
    }
    const std::vector<EndMoments>& end_moments() const { return fem_; }

    // Live M, Q, D of the sections [q0, q1) of one span of the model.
    void sections(size_t s, size_t q0, size_t q1) {
        // ML and MR are rotations of the same sense at both ends, so the bending moment at the
        // right end is -MR. The live moment of a span is the straight line from m0 to m1 plus the
        // simple-span terms of its wheels. The line overwrites the buffers, which removes the
        // previous position, and the wheel terms are added after that.
        const double m0 = fem_[s].ML, m1 = -fem_[s].MR;
        const double* __restrict xi = xi_.data();
        const double* __restrict c0 = c0_.data();
        const double* __restrict c1 = c1_.data();
        const double* __restrict iL = invL_.data();
        double* __restrict Mq = M.data();
        double* __restrict Qq = Q.data();
        double* __restrict Dq = D.data();
        size_t q = q0;
#ifdef TORVI_CRANE_SSE2
        const __m128d v0 = _mm_set1_pd(m0), v1 = _mm_set1_pd(m1), dm = _mm_set1_pd(m1 - m0);
        for (; q + 2 <= q1; q += 2) {
            _mm_storeu_pd(Mq + q, _mm_add_pd(v0, _mm_mul_pd(dm, _mm_loadu_pd(xi + q))));
            _mm_storeu_pd(Qq + q, _mm_mul_pd(dm, _mm_loadu_pd(iL + q)));
            _mm_storeu_pd(Dq + q, _mm_add_pd(_mm_mul_pd(v0, _mm_loadu_pd(c0 + q)), _mm_mul_pd(v1, _mm_loadu_pd(c1 + q))));
        }
#endif
        for (; q < q1; ++q) {
            Mq[q] = m0 + (m1 - m0) * xi[q];
            Qq[q] = (m1 - m0) * iL[q];
            Dq[q] = m0 * c0[q] + m1 * c1[q];
        }
        for (const Wheel& w : wheels_) {
            if (w.span != s) continue;
            // lo can belong to the neighbouring span when the bracket starts at a support; its
            // share is then left out of the terms of s. hi needs no such test, because place()
            // took the wheel's span from it.
            if (inf_.grid_span(w.b.lo) == s) add_simple(s, q0, q1, w.b.lo, w.P * (1 - w.b.t));
            if (w.b.hi == w.b.lo) continue;
            add_simple(s, q0, q1, w.b.hi, w.P * w.b.t);
            // The shear just right of a section whose bracket starts there, and just left of a
            // span's right-end section whose bracket ends there.
            for (size_t k = at_grid_off_[w.b.lo]; k < at_grid_off_[w.b.lo + 1]; ++k) {
                const size_t q = at_grid_[k];
                // add_simple() treats a load on a section as standing just left of it. With L = 10
                // and a section at 4 that gives a shear of -0.4 per unit load, while the real
                // wheel is just right of the section and gives 0.6. Adding 1 for lo's share of the
                // load makes up the difference.
                if (q >= q0 && q < q1 && !right_end_[q]) Q[q] += w.P * (1 - w.b.t);
            }
            for (size_t k = at_grid_off_[w.b.hi]; k < at_grid_off_[w.b.hi + 1]; ++k) {
                const size_t q = at_grid_[k];
                // The mirror case: for a right-end section add_simple() leaves the jump out,
                // giving 0 for a load at x = L, while a wheel just left of the end gives -1. hi's
                // share of the load is taken off for it.
                if (q >= q0 && q < q1 && right_end_[q]) Q[q] -= w.P * w.b.t;
            }
        }
    }

    // Whether a wheel's simple-span terms reach span s.
    bool loaded(size_t s) const {
        for (const Wheel& w : wheels_)
            if (w.span == s) return true;
        return false;
    }
    // The live effects of the sections of an unloaded span s from its end moments: M = m0 +
    // (m1 - m0)·ξ, Q = (m1 - m0)/L, D = m0·c0 + m1·c1, as sections() forms them.
    struct Line {
        double m0, m1;
        const double *xi, *iL, *c0, *c1;
    };
    // The pointers start at section 0 of the model, not at the first section of the span, so they
    // are indexed like M. m0 and m1 are copies, valid for the current solve() alone.
    Line line(size_t s) const { return {fem_[s].ML, -fem_[s].MR, xi_.data(), invL_.data(), c0_.data(), c1_.data()}; }
    const std::pair<size_t, size_t>& rows(size_t s) const { return rows_[s]; }
    size_t spans() const { return b_.n; }
    // Section q alone: the end moments of its own span from the unit loads' end moments at the
    // brackets' grid positions (no solve), then its live effects.
    void one_section(size_t q) {
        // The problem is linear, so the end moments of the span are the sum of the unit-load
        // moments times the wheel loads. Needs place() but no solve().
        const size_t s = inf_.sections()[q].span;
        EndMoments e{};
        for (const Wheel& w : wheels_) {
            const EndMoments lo = inf_.em(w.b.lo, s);
            const double c = w.b.lo == w.b.hi ? w.P : w.P * (1 - w.b.t);
            e.ML += c * lo.ML;
            e.MR += c * lo.MR;
            if (w.b.hi != w.b.lo) {
                const EndMoments hi = inf_.em(w.b.hi, s);
                e.ML += w.P * w.b.t * hi.ML;
                e.MR += w.P * w.b.t * hi.MR;
            }
        }
        // Only this span's entry is replaced. The other spans and R keep earlier values, so
        // end_moments() and R must not be read for the new position after this; the next solve()
        // clears the entries.
        fem_[s] = e;
        sections(s, q, q + 1);
    }

    std::vector<double> M, Q, D, R;

private:
    void add_point(size_t k, double wgt, bool reactions) {
        const size_t i = inf_.grid_span(k);
        fem_[i].ML += wgt * inf_.fem_L(k);
        fem_[i].MR += wgt * inf_.fem_R(k);
        if (reactions) {
            // The lever rule: in a span of 6 m a unit load at a = 2 puts 4/6 on the left support
            // and 2/6 on the right. The effect of continuity follows in solve().
            const double a = inf_.grid_a(k), L = b_.L[i];
            R[i] += wgt * (L - a) / L;
            R[i + 1] += wgt * a / L;
        }
    }

    // wgt × the simple-span terms of the unit load at grid position k (in span s) on the
    // sections [q0, q1) of span s, with the table's rule for a load on a section. Both sides of
    // every choice are formed and one is selected, so that the loop has no branches.
    void add_simple(size_t s, size_t q0, size_t q1, size_t k, double wgt) {
        if (wgt == 0) return;
        const double L = b_.L[s], iL = 1.0 / L, a0 = inf_.grid_a(k);
        // Common factor of the deflection P·b·x·(L² - b² - x²) / (6·EI·L), with 1000 for metres to
        // millimetres.
        const double f = wgt * 1000.0 / (6 * b_.EI[s] * L);
        const double* __restrict xq = x_.data();
        const double* __restrict re = re_.data();
        double* __restrict Mq = M.data();
        double* __restrict Qq = Q.data();
        double* __restrict Dq = D.data();
        size_t q = q0;
#ifdef TORVI_CRANE_SSE2
        const __m128d vL = _mm_set1_pd(L), viL = _mm_set1_pd(iL), va0 = _mm_set1_pd(a0), vLL = _mm_set1_pd(L * L);
        const __m128d vw = _mm_set1_pd(wgt), vf = _mm_set1_pd(f), one = _mm_set1_pd(1.0), eps = _mm_set1_pd(1e-9);
        for (; q + 2 <= q1; q += 2) {
            // Unaligned loads and stores are needed because q0 can be any section number, odd ones
            // included.
            const __m128d x = _mm_loadu_pd(xq + q);
            const __m128d on = _mm_cmplt_pd(vabs(_mm_sub_pd(va0, x)), eps);
            // A load within 1e-9 m of the section is moved exactly onto it, so that rounding
            // cannot decide which side of the load the section is on.
            const __m128d a = select(on, x, va0);
            const __m128d ge = _mm_cmpge_pd(a, x);
            const __m128d bb = _mm_sub_pd(vL, a), u = _mm_sub_pd(vL, x);
            const __m128d m = select(ge, _mm_mul_pd(_mm_mul_pd(bb, x), viL), _mm_mul_pd(_mm_mul_pd(a, u), viL));
            const __m128d qv = _mm_sub_pd(select(ge, _mm_mul_pd(bb, viL), _mm_mul_pd(_mm_sub_pd(_mm_setzero_pd(), a), viL)),
                                          _mm_and_pd(on, _mm_sub_pd(one, _mm_loadu_pd(re + q))));
            const __m128d left = _mm_mul_pd(_mm_mul_pd(bb, x),
                                            _mm_sub_pd(_mm_sub_pd(vLL, _mm_mul_pd(bb, bb)), _mm_mul_pd(x, x)));
            const __m128d right = _mm_mul_pd(_mm_mul_pd(a, u),
                                             _mm_sub_pd(_mm_sub_pd(vLL, _mm_mul_pd(a, a)), _mm_mul_pd(u, u)));
            const __m128d d = select(_mm_cmple_pd(x, a), left, right);
            _mm_storeu_pd(Mq + q, _mm_add_pd(_mm_loadu_pd(Mq + q), _mm_mul_pd(vw, m)));
            _mm_storeu_pd(Qq + q, _mm_add_pd(_mm_loadu_pd(Qq + q), _mm_mul_pd(vw, qv)));
            _mm_storeu_pd(Dq + q, _mm_add_pd(_mm_loadu_pd(Dq + q), _mm_mul_pd(vf, d)));
        }
#endif
        // Takes the last section of an odd count, or the whole range without SSE2. The formulas
        // and their order match the two-lane loop; a change in one has to be made in the other to
        // keep the results equal.
        for (; q < q1; ++q) {
            const double x = xq[q];
            const bool on = std::fabs(a0 - x) < 1e-9;
            const double a = on ? x : a0;
            const bool ge = a >= x;
            const double bb = L - a, u = L - x;
            const double m = ge ? bb * x * iL : a * u * iL;
            // The shear jumps by 1 at the load. A load on the section counts as just left of it: L
            // = 10 and a = x = 4 give 0.6 - 1 = -0.4. A section at the right end of a span has
            // nothing to its right, so re = 1 cancels the jump there.
            const double qv = (ge ? bb * iL : -a * iL) - (on ? 1.0 - re[q] : 0.0);
            // For L = 10 with load and section at mid-span this is 5·5·(100 - 25 - 25) = 1250, and
            // divided by 6·L it gives 20.83, the known L³/48.
            const double d = x <= a ? bb * x * (L * L - bb * bb - x * x) : a * u * (L * L - a * a - u * u);
            Mq[q] += wgt * m;
            Qq[q] += wgt * qv;
            Dq[q] += f * d;
        }
    }

    // References to the caller's objects, not copies; both have to stay alive as long as the run.
    const Influence& inf_;
    const Beam& b_;
    std::vector<std::pair<size_t, size_t>> rows_;  // sections of every span of the model
    // Per section: position, ξ, deflection coefficients in mm, 1/L, right end (as 1.0 and as a flag).
    std::vector<double> x_, xi_, c0_, c1_, invL_, re_;
    std::vector<char> right_end_;
    // The sections standing at every grid position: at_grid_[at_grid_off_[k] .. at_grid_off_[k + 1]).
    std::vector<size_t> at_grid_off_, at_grid_;
    std::vector<EndMoments> fem_;
    // Work space for the solver, kept as a member so that a position needs no allocation.
    std::vector<double> rhs_;
    std::vector<Wheel> wheels_;
};

// The running envelope of one axis.
struct Envelope {
    explicit Envelope(size_t S, size_t supports)
        : Mmax(S, -BIG), Mmin(S, BIG), Qmax(S, -BIG), Qmin(S, BIG), Dmax(S, -BIG), Mtag(S, 0), Mntag(S, 0),
          Rmax(supports, -BIG), Rmin(supports, BIG) {}
    // Valid only after solve(true). one_section() does not touch R, so the extra positions
    // evaluated for one section must not be passed here.
    void update_reactions(const AxisRun& r) {
        for (size_t j = 0; j < Rmax.size(); ++j) {
            Rmax[j] = std::max(Rmax[j], r.R[j]);
            Rmin[j] = std::min(Rmin[j], r.R[j]);
        }
    }
    std::vector<double> Mmax, Mmin, Qmax, Qmin, Dmax;
    // Position tags as numbers in the list of evaluated positions, held as doubles so that the
    // update loop has one element type and vectorises.
    std::vector<double> Mtag, Mntag;
    std::vector<double> Rmax, Rmin;
};

// The largest combined bending ratio of every section for one weak-axis option.
struct RatioTrack {
    // The start ratio of -1 lies below any real ratio, so even a position with zero moments
    // replaces it and leaves its own moments and tag.
    explicit RatioTrack(size_t S) : r(S, -1.0), Mx(S, 0), My(S, 0), tag(S, 0) {}
    // Adds the strong ratio |dead + live| and the weak ratio of the same train position. Combining
    // the separate extremes of both axes would mix positions that do not occur together. ax and ay
    // have to be filled for all sections before the first call.
    void update(const double* __restrict Md, const double* __restrict Ms, const double* __restrict Mw, size_t q0,
                size_t q1, double t) {
        const double* __restrict a = ax.data();
        const double* __restrict b = ay.data();
        double* __restrict rr = r.data();
        double* __restrict sx = Mx.data();
        double* __restrict sy = My.data();
        double* __restrict tg = tag.data();
        size_t q = q0;
#ifdef TORVI_CRANE_SSE2
        const __m128d vt = _mm_set1_pd(t);
        for (; q + 2 <= q1; q += 2) {
            const __m128d mx = _mm_add_pd(_mm_loadu_pd(Md + q), _mm_loadu_pd(Ms + q));
            const __m128d mw = _mm_loadu_pd(Mw + q);
            const __m128d v =
                _mm_add_pd(_mm_mul_pd(vabs(mx), _mm_loadu_pd(a + q)), _mm_mul_pd(vabs(mw), _mm_loadu_pd(b + q)));
            const __m128d old = _mm_loadu_pd(rr + q);
            const __m128d g = _mm_cmpgt_pd(v, old);
            // Most positions raise no ratio: nothing to write then.
            if (!_mm_movemask_pd(g)) continue;
            _mm_storeu_pd(rr + q, select(g, v, old));
            _mm_storeu_pd(sx + q, select(g, mx, _mm_loadu_pd(sx + q)));
            _mm_storeu_pd(sy + q, select(g, mw, _mm_loadu_pd(sy + q)));
            _mm_storeu_pd(tg + q, select(g, vt, _mm_loadu_pd(tg + q)));
        }
#endif
        for (; q < q1; ++q) {
            const double mx = Md[q] + Ms[q];
            const double v = std::fabs(mx) * a[q] + std::fabs(Mw[q]) * b[q];
            // Only a strictly larger ratio replaces the record, so the first of several equal
            // positions is kept. Written as a negation it also skips a ratio that is not a number,
            // as the two-lane comparison does.
            if (!(v > rr[q])) continue;
            rr[q] = v;
            sx[q] = mx;
            sy[q] = Mw[q];
            tg[q] = t;
        }
    }
    std::vector<double> ax, ay;  // 10⁶/(Zx·fb) and 10⁶/(Zy·ft) per section
    std::vector<double> r, Mx, My;
    std::vector<double> tag;  // as Envelope's tags
};

// The operations of the envelope pass on one double, and with SSE2 on two: the same operations
// lane by lane, so a section gets the same bits whichever of the two takes it.
struct Lane1 {
    using T = double;
    using Mask = bool;
    static constexpr size_t N = 1;
    static T load(const double* p) { return *p; }
    static void store(double* p, T v) { *p = v; }
    static T set(double a) { return a; }
    static T add(T a, T b) { return a + b; }
    static T mul(T a, T b) { return a * b; }
    static Mask gt(T a, T b) { return a > b; }
    static Mask lt(T a, T b) { return a < b; }
    static T sel(Mask c, T a, T b) { return c ? a : b; }
    // Returns b when the comparison fails, also when a is not a number. This matches max_pd, and
    // with the new value passed as a, the old extreme survives such a value.
    static T max(T a, T b) { return a > b ? a : b; }
    static T min(T a, T b) { return a < b ? a : b; }
    static Mask either(Mask a, Mask b) { return a || b; }
    static bool any(Mask m) { return m; }
};
#ifdef TORVI_CRANE_SSE2
struct Lane2 {
    using T = __m128d;
    using Mask = __m128d;
    static constexpr size_t N = 2;
    static T load(const double* p) { return _mm_loadu_pd(p); }
    static void store(double* p, T v) { _mm_storeu_pd(p, v); }
    static T set(double a) { return _mm_set1_pd(a); }
    static T add(T a, T b) { return _mm_add_pd(a, b); }
    static T mul(T a, T b) { return _mm_mul_pd(a, b); }
    static Mask gt(T a, T b) { return _mm_cmpgt_pd(a, b); }
    static Mask lt(T a, T b) { return _mm_cmplt_pd(a, b); }
    static T sel(Mask c, T a, T b) { return select(c, a, b); }
    // max_pd(a, b) is a > b ? a : b, min_pd(a, b) is a < b ? a : b.
    static T max(T a, T b) { return _mm_max_pd(a, b); }
    static T min(T a, T b) { return _mm_min_pd(a, b); }
    static Mask either(Mask a, Mask b) { return _mm_or_pd(a, b); }
    static bool any(Mask m) { return _mm_movemask_pd(m) != 0; }
};
#else
using Lane2 = Lane1;
#endif

// Where the envelope pass writes, as plain pointers.
struct EnvPtr {
    // The pointers lead into the vectors of the Envelope, which must neither be resized nor
    // destroyed while they are in use.
    double *mx, *mn, *qx, *qn, *dx, *tx, *tn;
    explicit EnvPtr(Envelope& e)
        : mx(e.Mmax.data()), mn(e.Mmin.data()), qx(e.Qmax.data()), qn(e.Qmin.data()), dx(e.Dmax.data()),
          tx(e.Mtag.data()), tn(e.Mntag.data()) {}
};

// Envelope::update of one group of sections. Most positions change none of a section's
// extremes: nothing is written then, which is what the stores of the selects would have left.
template <class V>
inline void envelope_step(EnvPtr e, size_t q, typename V::T M, typename V::T Q, typename V::T D,
                          typename V::T tg) {
    const typename V::T x = V::load(e.mx + q), n = V::load(e.mn + q);
    const typename V::T qx = V::load(e.qx + q), qn = V::load(e.qn + q), dx = V::load(e.dx + q);
    const auto gx = V::gt(M, x), gn = V::lt(M, n);
    const auto gq = V::gt(Q, qx), gqn = V::lt(Q, qn), gd = V::gt(D, dx);
    if (!V::any(V::either(V::either(V::either(gx, gn), V::either(gq, gqn)), gd))) return;
    V::store(e.mx + q, V::sel(gx, M, x));
    // Value and tag are chosen by the same mask, so a tag names the position its moment came from.
    // Ties keep the earlier position, because the masks are strict.
    V::store(e.tx + q, V::sel(gx, tg, V::load(e.tx + q)));
    V::store(e.mn + q, V::sel(gn, M, n));
    V::store(e.tn + q, V::sel(gn, tg, V::load(e.tn + q)));
    // Shear and deflection carry no position tag, so a plain maximum or minimum is enough.
    V::store(e.qx + q, V::max(Q, qx));
    V::store(e.qn + q, V::min(Q, qn));
    V::store(e.dx + q, V::max(D, dx));
}

// The envelope over the sections [q0, q1) from the run's buffers.
void envelope_update(const EnvPtr e, const AxisRun& r, size_t q0, size_t q1, double tag) {
    const double* __restrict M = r.M.data();
    const double* __restrict Q = r.Q.data();
    const double* __restrict D = r.D.data();
    // End of the part that divides into full lanes: with q0 = 3, q1 = 8 and two lanes mid is 7,
    // and section 7 is done alone. For the range of a single section mid equals q0 and the first
    // loop does not run.
    const size_t mid = q0 + (q1 - q0) / Lane2::N * Lane2::N;
    const Lane2::T t2 = Lane2::set(tag);
    for (size_t q = q0; q < mid; q += Lane2::N)
        envelope_step<Lane2>(e, q, Lane2::load(M + q), Lane2::load(Q + q), Lane2::load(D + q), t2);
    for (size_t q = mid; q < q1; ++q) envelope_step<Lane1>(e, q, M[q], Q[q], D[q], tag);
}

// The envelope over the sections [q0, q1) of a span without a wheel: M, Q and D formed from
// the span's end moments as sections() forms them, M kept (the ratio tracks read it), Q and D
// never stored.
// The pointers are taken by value: the SSE2 stores may alias anything in memory, so pointers
// read through a reference would be read again after every store.
template <class V>
void line_envelope(size_t q0, size_t q1, const AxisRun::Line l, double* __restrict M, const EnvPtr e, double tag) {
    using T = typename V::T;
    const T m0 = V::set(l.m0), m1 = V::set(l.m1), dm = V::set(l.m1 - l.m0), tg = V::set(tag);
    // A remainder smaller than V::N is not touched, so the caller has to split the range and hand
    // the rest to Lane1.
    for (size_t q = q0; q + V::N <= q1; q += V::N) {
        const T Mq = V::add(m0, V::mul(dm, V::load(l.xi + q)));
        const T Qq = V::mul(dm, V::load(l.iL + q));
        const T Dq = V::add(V::mul(m0, V::load(l.c0 + q)), V::mul(m1, V::load(l.c1 + q)));
        V::store(M + q, Mq);
        envelope_step<V>(e, q, Mq, Qq, Dq, tg);
    }
}

// The sections of every span and the envelope of one axis at one train position, after solve():
// a span with a wheel through the buffers, the others in one pass each.
void sections_and_envelope(AxisRun& r, const EnvPtr& e, double tag) {
    for (size_t s = 0; s < r.spans(); ++s) {
        const auto [q0, q1] = r.rows(s);
        if (r.loaded(s)) {
            r.sections(s, q0, q1);
            envelope_update(e, r, q0, q1, tag);
        } else {
            // After this branch r.M is current for the span, while r.Q and r.D still hold values
            // of an earlier position. Code that runs after this function may read M for all
            // sections, but not Q or D.
            const size_t mid = q0 + (q1 - q0) / Lane2::N * Lane2::N;
            line_envelope<Lane2>(q0, mid, r.line(s), r.M.data(), e, tag);
            line_envelope<Lane1>(mid, q1, r.line(s), r.M.data(), e, tag);
        }
    }
}

// The sections of every span of a model, which the engine lists span by span.
std::vector<std::pair<size_t, size_t>> span_rows(const std::vector<Section>& secs, size_t n) {
    std::vector<std::pair<size_t, size_t>> out(n, {0, 0});
    // One walk over the list, with q carried from span to span. It relies on the sections being
    // sorted by span; a span without sections gets an empty range.
    for (size_t s = 0, q = 0; s < n; ++s) {
        while (q < secs.size() && secs[q].span < s) ++q;
        out[s].first = q;
        while (q < secs.size() && secs[q].span == s) ++q;
        out[s].second = q;
    }
    return out;
}

std::vector<double> wheel_on(const std::vector<double>& coords, const std::vector<WheelAt>& fP, double Lt,
                             double lim) {
    // Collects the train positions that put a wheel on one of the coordinates, with the distances
    // as given and measured from the other end of the train. Distances 0, 1 and 4 with X = 6 give
    // 7 and 9 for the middle wheel. The result is unsorted and holds duplicates.
    std::vector<double> out;
    for (const WheelAt& w : fP)
        for (double X : coords)
            for (double dd : {w.d_m, Lt - w.d_m})
                for (double eps : {0.0, 1e-6, -1e-6}) {
                    // The offsets of 1e-6 m place the wheel just before and just after the
                    // coordinate, where the shear jumps. Rounding makes positions reached in
                    // different ways equal, which sort_unique() and the binary search need.
                    const double p = round9(X + dd + eps);
                    if (p >= 0 && p <= lim) out.push_back(p);
                }
    return out;
}

// Compares exactly, so values that differ by rounding would both stay. calculate() therefore
// passes its lists through round9() before calling this.
void sort_unique(std::vector<double>& v) {
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
}

// Index of the largest key in [q0, q1), the first one on a tie. The range must not be empty: q0 is
// returned without a look at the end. A minimum is found by passing the negated value.
template <class T, class Key>
size_t first_best(const std::vector<T>& v, size_t q0, size_t q1, Key key) {
    size_t best = q0;
    for (size_t q = q0 + 1; q < q1; ++q)
        if (key(v[q]) > key(v[best])) best = q;
    return best;
}

// Every figure the views, the charts and the report show; a girder far outside any real one
// (a load of 1e308 kN, a span of 1e-300 m) overflows on the way and is refused here.
void check_finite(const CraneResult& R) {
    entry::FiniteCheck fin;
    for (const AxisRecord* ax : {&R.strong, &R.weak}) {
        for (const SectionResult& r : ax->sections) fin({r.Mmax, r.Mmin, r.Qmax, r.Qmin, r.D});
        for (const SupportResult& r : ax->supports) fin({r.Rmax, r.Rmin});
        fin(ax->Dd)({ax->Lt, ax->wd, ax->w_self, ax->w_fix});
    }
    for (const SpanResult& s : R.spans) {
        fin({s.Mmax, s.Mmin, s.Qmax, s.D, s.dL, s.Dc, s.Dc_dx, s.Dc_dy, s.dLc, s.My_max, s.My_min, s.Qy, s.Dy,
             s.dLy, s.tau_x, s.r_tau_x, s.allow.F, s.allow.ft, s.allow.fs, s.allow.fb, s.allow.lb});
        for (const auto& [opt, k] : s.chk) fin({k.r, k.Mx, k.My, k.sx, k.sy, k.Zy, k.Afl, k.tau_y, k.r_tau_y});
    }
    fin.require();
}

}  // namespace

// Null when the option was not calculated. The pointer leads into chk and holds while chk is
// unchanged.
const CheckRecord* SpanResult::check(const std::string& opt) const {
    for (const auto& [k, v] : chk)
        if (k == opt) return &v;
    return nullptr;
}

// Each girder span is cut into n + 1 equal weak-axis spans, paired with the index of the girder
// span: L = 12 with n = 2 gives three entries of 4 m. The order is the one in which calculate()
// builds the weak-axis model.
std::vector<std::pair<size_t, double>> weak_spans(const ojson& c) {
    std::vector<std::pair<size_t, double>> out;
    const ojson& spans = list(c, "spans");
    for (size_t i = 0; i < spans.size(); ++i) {
        const int n = weak_supports(spans[i], i);
        const double L = span_length(spans[i], i);
        for (int k = 0; k <= n; ++k) out.emplace_back(i, L / (n + 1));
    }
    return out;
}

std::vector<Allowables> allowables(const ojson& c, const std::vector<MemberProps>& props) {
    std::string steel = text(c, "steel");
    if (steel.empty()) steel = "SS400";
    // A steel name missing from the tables falls back to F = 235 N/mm². That gives ft = 156.7 and
    // fs of about 90.5.
    const double F = sbeam::steel_F(steel).value_or(235.0);
    const bool ltb = flag(c, "ltb", true), old_rule = flag(c, "old_rule", false);
    const ojson& spans = list(c, "spans");
    std::vector<Allowables> out;
    // Stops at the shorter of the two lists, so the result can hold fewer entries than there are
    // spans.
    for (size_t i = 0; i < spans.size() && i < props.size(); ++i) {
        Allowables a;
        a.F = F;
        a.ft = F / 1.5;
        a.fs = F / (1.5 * std::sqrt(3.0));
        a.lb_in = buckling_length(spans[i], i);
        const int n = weak_supports(spans[i], i);
        // Without an entered buckling length the spacing of the weak-axis supports is used: 6 m
        // with one support gives 3 m. lb stays in metres and is converted to millimetres for the
        // fb formulas.
        a.lb = a.lb_in > 0 ? a.lb_in : span_length(spans[i], i) / (n + 1);
        if (ltb) {
            const sbeam::FbResult fb = old_rule ? sbeam::fb_old(props[i], F, a.lb * 1000.0, false, 1.0, 0.3, "走行梁")
                                                : sbeam::fb_new(props[i], F, a.lb * 1000.0, false, 1.0, 0.3, "走行梁");
            a.fb = fb.fb;
            a.fbinfo = fb.detail;
        } else {
            // Without lateral buckling the bending allowable equals the tensile one. fbinfo is not
            // set here, and to_json() writes null when it is empty.
            a.fb = a.ft;
        }
        out.push_back(std::move(a));
    }
    return out;
}

// Either returns a complete result with finite figures or throws. The steps run in the order they
// stand here, not in the order of their numbers.
CraneResultPtr calculate(const ojson& c) {
    const Input in = read_input(c);
    const size_t ns = in.spans.size();
    auto R = std::make_shared<CraneResult>();
    R->props = in.props;

    // 1. Models.
    Girder gs{{}, in.E, in.fix_L, in.fix_R};
    // Inertia goes into the model in cm⁴, hence mm⁴ divided by 1e4.
    for (size_t i = 0; i < ns; ++i) gs.spans.push_back({in.spans[i].L_m, in.props[i].Ix / 1e4});
    // One weak-axis stiffness serves all options. With both options on, the full-section check
    // therefore uses weak-axis moments from the flange model as well.
    R->iy_flange = in.weak_flange || !in.weak_full;
    // The end fixities act on the strong axis alone; the weak axis is simply supported at its
    // outer ends.
    Girder gw{{}, in.E, false, false};
    for (size_t i = 0; i < ns; ++i) {
        const double Iy = R->iy_flange ? flange_props(in.props[i]).Iy : in.props[i].Iy;
        for (int k = 0; k <= in.spans[i].n; ++k) gw.spans.push_back({in.spans[i].L_m / (in.spans[i].n + 1), Iy / 1e4});
    }
    auto bs = std::make_shared<const Beam>(gs);
    auto bw = std::make_shared<const Beam>(gw);

    // 2. Sections, aligned between the axes.
    std::vector<Section> ss, sw;
    // ss[q], sw[q] and sec_girder_span[q] describe the same place on the girder, so anything
    // pushed to one has to be pushed to the others. The ratio tracks and the combined deflection
    // depend on this.
    std::vector<size_t> sec_girder_span;
    // Number of the first weak-axis span inside girder span i.
    size_t j0 = 0;
    for (size_t i = 0; i < ns; ++i) {
        const double L = in.spans[i].L_m;
        const int n = in.spans[i].n;
        const double Ls = L / (n + 1);
        std::vector<double> xs;
        // Both ends are included, so an inner girder support gets two sections: the end of one
        // span and the start of the next.
        for (int k = 0; k <= in.nd; ++k) xs.push_back(round9(L * k / in.nd));
        // Weak-axis supports get sections of their own even where they miss a division. Rounding
        // lets one that falls on a division merge with it.
        for (int m = 1; m <= n; ++m) xs.push_back(round9(Ls * m));
        sort_unique(xs);
        for (double x : xs) {
            const double X = bs->x0[i] + x;
            int on = 0;
            // The tolerance is wider than the rounding of x: with L = 10 and two supports x is
            // 3.333333333 and differs from L/3 by about 3e-10.
            for (int m = 1; m <= n; ++m)
                if (std::fabs(x - Ls * m) < 1e-7) {
                    on = m;
                    break;
                }
            if (on) {
                ss.push_back({i, x, X});
                ss.push_back({i, x, X});
                // At a weak-axis support the section is doubled, once as the end of the span
                // before it and once as the start of the span after it, because the shear differs
                // on the two sides. The strong section is repeated unchanged to keep the lists
                // aligned.
                sw.push_back({j0 + on - 1, Ls, X});
                sw.push_back({j0 + on, 0.0, X});
                sec_girder_span.push_back(i);
                sec_girder_span.push_back(i);
            } else {
                // At x = L the division gives n + 1, so it is capped to the last weak-axis span.
                // With L = 6 and n = 1, x = 6 gives floor 2, capped to 1, and the local position
                // 3, the end of the second span.
                const int m = std::min(int(std::floor(x / Ls + 1e-9)), n);
                ss.push_back({i, x, X});
                sw.push_back({j0 + m, std::min(x - m * Ls, Ls), X});
                sec_girder_span.push_back(i);
            }
        }
        j0 += n + 1;
    }
    const size_t S = ss.size();

    // 5. Trains, before the grid: the train length bounds the positions.
    std::vector<std::vector<WheelAt>> tP{in.fP}, tPw{in.fPw};
    // A train that is the same in both directions is run once. tP[t] and tPw[t] belong together,
    // so they are added as a pair, and a difference in either one is enough.
    if (in.both_dir && !(same_train(in.rP, in.fP) && same_train(in.rPw, in.fPw))) {
        tP.push_back(in.rP);
        tPw.push_back(in.rPw);
    }
    double Lt = 0;
    for (const WheelAt& w : in.fP) Lt = std::max(Lt, w.d_m);
    const double total = bs->total;
    // Tested before the influence lines and the position list are built, since both grow as the
    // step shrinks. A total of 100 m at a step of 0.05 m makes 2000 positions.
    if ((total + Lt) / in.step > MAX_POSITIONS)
        throw InputError("走行位置の数（(全長 + 車輪列の長さ)/刻み）が 50000 を超えます。刻みを大きくしてください");
    // The small allowance keeps the very last position, with the last wheel on the far end, from
    // being lost to rounding.
    const double lim = total + Lt + 1e-9;

    // 3. Influence lines.
    auto is = std::make_shared<const Influence>(bs, ss, in.step);
    auto iw = std::make_shared<const Influence>(bw, sw, in.step);

    // 4. Dead loads.
    const double wd = in.dl.total_kN_m;

    // 6, 7. Positions.
    std::vector<double> base;
    // Rounding up can overshoot: 10.02 m at 0.05 m gives 201 steps and a last position of 10.05,
    // which the filter below removes. The exact end is added by wheel_on(), which puts the last
    // wheel on the last support.
    const long long nk = (long long)std::ceil((total + Lt) / in.step);
    // Multiplied rather than summed up, so that rounding errors do not grow along the girder.
    for (long long k = 0; k <= nk; ++k) base.push_back(round9(double(k) * in.step));
    {
        // The supports of both axes are evaluated for the whole girder; positions that put a wheel
        // on an ordinary section go to `extras` and count for that section alone.
        std::vector<double> coords(bs->x0.begin(), bs->x0.end());
        coords.insert(coords.end(), bw->x0.begin(), bw->x0.end());
        const auto on = wheel_on(coords, in.fP, Lt, lim);
        base.insert(base.end(), on.begin(), on.end());
    }
    // The negated test also drops a position that is not a number, which would break the sorting.
    base.erase(std::remove_if(base.begin(), base.end(), [&](double p) { return !(p >= 0 && p <= lim); }), base.end());
    sort_unique(base);
    std::map<double, std::vector<double>> extras;  // per section coordinate
    for (const Section& s : ss) {
        const double X = round9(s.X);
        // Doubled sections share a coordinate and therefore one list.
        if (extras.count(X)) continue;
        std::vector<double> e;
        // Positions already in base are left out, because they are evaluated for every section.
        // The search needs base sorted, so it has to follow sort_unique().
        for (double p : wheel_on({X}, in.fP, Lt, lim))
            if (!std::binary_search(base.begin(), base.end(), p)) e.push_back(p);
        sort_unique(e);
        extras.emplace(X, std::move(e));
    }

    // 8. Dead-load effects, strong axis.
    std::vector<double> Md(S, 0), Qd(S, 0), Dd(S, 0), Rd(bs->n + 1, 0);
    // The effects of a uniform load of 1 kN/m times wd. They stay apart from the live effects,
    // because the envelopes hold live values only and the dead part is added to both the maximum
    // and the minimum.
    if (wd != 0) {
        for (size_t q = 0; q < S; ++q) {
            const Influence::Simple v = is->integrals(q);
            Md[q] = wd * v.m;
            Qd[q] = wd * v.q;
            Dd[q] = wd * v.d;
        }
        for (size_t j = 0; j <= bs->n; ++j) Rd[j] = wd * is->integral(Table::R, j);
    }

    // 9. Allowables and options.
    R->allow = allowables(c, in.props);
    if (in.weak_full) R->opts.push_back("full");
    if (in.weak_flange) R->opts.push_back("flange");
    // At least one option is needed, since each span's combined bending and lateral shear checks
    // are made per option.
    if (R->opts.empty()) R->opts.push_back("full");
    std::vector<RatioTrack> ratio(R->opts.size(), RatioTrack(S));
    for (size_t o = 0; o < R->opts.size(); ++o) {
        ratio[o].ax.resize(S);
        ratio[o].ay.resize(S);
        for (size_t q = 0; q < S; ++q) {
            const size_t i = sec_girder_span[q];
            const double Zy = R->opts[o] == "full" ? in.props[i].Zy : flange_props(in.props[i]).Zy;
            // Factor from kN·m to a ratio: 100 kN·m on Zx = 1,000,000 mm³ is 100 N/mm², and with
            // fb = 156 the ratio is 0.64.
            ratio[o].ax[q] = 1e6 / in.props[i].Zx / R->allow[i].fb;
            ratio[o].ay[q] = 1e6 / Zy / R->allow[i].ft;
        }
    }

    // 10, 11. The run.
    AxisRun rs(*is, span_rows(ss, bs->n)), rw(*iw, span_rows(sw, bw->n));
    Envelope es(S, bs->n + 1), ew(S, bw->n + 1);
    const EnvPtr es_ptr(es), ew_ptr(ew);
    // Shared by both envelopes and the ratio tracks: a tag is an index into this list. Indices are
    // stored as doubles, which hold whole numbers of this size exactly.
    std::vector<PosTag> tags;
    // Strong end moments at every base position of every train, for the refinement.
    const size_t NP = base.size();
    // Laid out by train, then position, then span. Positions without a wheel on the girder are
    // skipped below and keep zero moments, which is what the refinement needs for them.
    std::vector<EndMoments> em_store(tP.size() * NP * bs->n);
    for (size_t t = 0; t < tP.size(); ++t) {
        for (size_t p = 0; p < NP; ++p) {
            const double pos = base[p];
            // Wheels without load count here, so a position is evaluated as soon as one wheel
            // stands on the girder.
            if (rs.place(tP[t], pos, false) == 0) continue;
            // The count is ignored on purpose of the loop below: without lateral loads the weak
            // run still has to be solved, so that its moments become zero instead of keeping those
            // of the previous position.
            rw.place(tPw[t], pos, true);
            const double tag = double(tags.size());
            tags.push_back({int(t), pos});
            rs.solve(true);
            rw.solve(true);
            std::copy(rs.end_moments().begin(), rs.end_moments().end(), em_store.begin() + (t * NP + p) * bs->n);
            sections_and_envelope(rs, es_ptr, tag);
            sections_and_envelope(rw, ew_ptr, tag);
            // Has to follow both section passes, because it reads the strong and the weak moments
            // of the same position.
            for (RatioTrack& r : ratio) r.update(Md.data(), rs.M.data(), rw.M.data(), 0, S, tag);
            es.update_reactions(rs);
            ew.update_reactions(rw);
        }
        for (size_t q = 0; q < S; ++q) {
            // Evaluated for section q alone, which stands at this coordinate in both models.
            // Reactions are not updated, since the supports are covered by the base positions.
            for (double pos : extras.at(round9(ss[q].X))) {
                if (rs.place(tP[t], pos, false) == 0) continue;
                rw.place(tPw[t], pos, true);
                const double tag = double(tags.size());
                tags.push_back({int(t), pos});
                rs.one_section(q);
                rw.one_section(q);
                envelope_update(es_ptr, rs, q, q + 1, tag);
                envelope_update(ew_ptr, rw, q, q + 1, tag);
                for (RatioTrack& r : ratio) r.update(Md.data(), rs.M.data(), rw.M.data(), q, q + 1, tag);
            }
        }
    }
    // Without a single evaluated position the tags are still 0, so the list needs one entry for
    // the lookups below.
    if (tags.empty()) tags.push_back({0, 0.0});

    // 12. Refinement of the sagging moment between sections.
    struct Best {
        double v = -BIG, x = 0;
        PosTag tag;
    };
    std::vector<Best> refined(ns);
    const auto rows_s = span_rows(ss, bs->n);
    std::vector<std::vector<double>> rx(ns), rmd(ns);
    for (size_t i = 0; i < ns; ++i) {
        const auto [q0, q1] = rows_s[i];
        size_t best = q0;
        for (size_t q = q0 + 1; q < q1; ++q)
            if (Md[q] + es.Mmax[q] > Md[best] + es.Mmax[best]) best = q;
        const double L = in.spans[i].L_m, h = L / in.nd, xc = ss[best].x;
        // Starts from the best section, with the dead moment included, so the refinement can only
        // raise the value.
        refined[i] = {Md[best] + es.Mmax[best], xc, tags[size_t(es.Mtag[best])]};
        for (int kk = 1; kk <= 39; ++kk) {
            // 39 points within one division on either side of the best section: L = 10, 20
            // divisions and xc = 5 give 4.525 to 5.475 in steps of 0.025. Points beyond the span
            // are moved onto its end.
            const double x = std::clamp(xc - h + 2 * h * kk / 40, 0.0, L);
            rx[i].push_back(x);
            // The dead moment does not depend on the train, so it is computed once per point here.
            rmd[i].push_back(wd * is->moment_row_integral(i, x));
        }
    }
    // The straight line between the end moments of span i, with the sign of MR turned as in
    // AxisRun::sections(). `em` points to the first span of one position.
    auto live_at = [&](size_t i, double x, const EndMoments* em) {
        const double L = in.spans[i].L_m;
        return em[i].ML * (1 - x / L) - em[i].MR * x / L;
    };
    // Wheel terms in span i at x, interpolated between the grid positions of each bracket.
    struct Placed {
        double P;
        Bracket b;
    };
    std::vector<Placed> placed;
    // Fills `placed` for one train position; gather() has to follow before simple_terms() is
    // called. Wheels without load are dropped because they add no moment.
    auto place_strong = [&](size_t t, double pos) {
        placed.clear();
        for (const WheelAt& w : tP[t]) {
            const double x = pos - w.d_m;
            if (x < -TOL || x > total + TOL || w.load_kN == 0) continue;
            if (const auto lc = is->loc(x)) placed.push_back({w.load_kN, *lc});
        }
    };
    // The placed wheels as weighted unit loads at grid positions, gathered by span, so that a
    // span without a wheel costs only its end-moment line.
    struct Term {
        double c, a;
    };
    std::vector<std::vector<Term>> terms(ns);
    auto gather = [&] {
        for (auto& v : terms) v.clear();
        for (const Placed& w : placed) {
            const double c_lo = w.b.lo == w.b.hi ? w.P : w.P * (1 - w.b.t);
            terms[is->grid_span(w.b.lo)].push_back({c_lo, is->grid_a(w.b.lo)});
            if (w.b.hi != w.b.lo) terms[is->grid_span(w.b.hi)].push_back({w.P * w.b.t, is->grid_a(w.b.hi)});
        }
    };
    auto simple_terms = [&](size_t i, double x) {
        const double L = in.spans[i].L_m;
        double m = 0;
        // The triangle of a load on a simple span: c = 100 at a = 4 in L = 10 gives 100·4·5/10 =
        // 200 at x = 5.
        for (const Term& w : terms[i]) m += w.c * (w.a >= x ? (L - w.a) * x / L : w.a * (L - x) / L);
        return m;
    };
    std::vector<double> rmd_max(ns, -BIG);
    for (size_t i = 0; i < ns; ++i)
        for (double v : rmd[i]) rmd_max[i] = std::max(rmd_max[i], v);
    for (size_t t = 0; t < tP.size(); ++t)
        for (size_t p = 0; p < NP; ++p) {
            place_strong(t, base[p]);
            gather();
            const EndMoments* em = em_store.data() + (t * NP + p) * bs->n;
            for (size_t i = 0; i < ns; ++i) {
                // Without a wheel in the span the live moment is linear in x, so no point can
                // beat the best unless the largest dead moment plus the larger end of the line
                // does (with a margin far above rounding).
                if (terms[i].empty() && !rx[i].empty()) {
                    // The points in rx run in ascending order, so a straight line has its maximum
                    // over them at the first or the last one.
                    const double bound = rmd_max[i] + std::max(live_at(i, rx[i].front(), em), live_at(i, rx[i].back(), em));
                    if (bound + 1e-9 * (1 + std::fabs(bound)) <= refined[i].v) continue;
                }
                for (size_t kk = 0; kk < rx[i].size(); ++kk) {
                    const double v = rmd[i][kk] + live_at(i, rx[i][kk], em) + simple_terms(i, rx[i][kk]);
                    if (v > refined[i].v) refined[i] = {v, rx[i][kk], {int(t), base[p]}};
                }
            }
        }
    for (size_t i = 0; i < ns; ++i)
        for (size_t kk = 0; kk < rx[i].size(); ++kk) {
            // Second pass: the largest sagging moment stands under a wheel, and the base positions
            // meet a point only roughly. Each wheel distance is used to put a wheel exactly on the
            // point, and each train is evaluated there.
            const double X = bs->x0[i] + rx[i][kk];
            for (const auto& train : tP)
                for (const WheelAt& d : train)
                    for (size_t t = 0; t < tP.size(); ++t) {
                        // A position with no wheel on the girder counts too: its live moment is 0.
                        const double pos = X + d.d_m;
                        rs.place(tP[t], pos, false);
                        // These positions are not stored in em_store, so the moments have to be
                        // solved anew; reactions are not needed.
                        rs.solve(false);
                        place_strong(t, pos);
                        gather();
                        const double v =
                            rmd[i][kk] + live_at(i, rx[i][kk], rs.end_moments().data()) + simple_terms(i, rx[i][kk]);
                        if (v > refined[i].v) refined[i] = {v, rx[i][kk], {int(t), pos}};
                    }
        }

    // 13, 14. Section and support results.
    auto axis_record = [&](AxisRecord& ax, std::shared_ptr<const Beam> b, std::shared_ptr<const Influence> inf,
                           const std::vector<Section>& secs, const Envelope& e, bool strong) {
        ax.beam = std::move(b);
        ax.inf = std::move(inf);
        ax.Lt = Lt;
        ax.axis = strong ? "強軸" : "弱軸";
        ax.trains = strong ? tP : tPw;
        ax.wd = strong ? wd : 0.0;
        ax.w_self = strong ? in.dl.self_kN_m : 0.0;
        ax.w_fix = strong ? in.dl.fixed_kN_m : 0.0;
        ax.Dd = strong ? Dd : std::vector<double>(S, 0.0);
        for (size_t q = 0; q < S; ++q) {
            const double md = strong ? Md[q] : 0, qd = strong ? Qd[q] : 0, dd = strong ? Dd[q] : 0;
            SectionResult r;
            r.span = secs[q].span;
            r.x = secs[q].x;
            r.X = secs[q].X;
            // The girder without the crane is a valid state, so the live part cannot pull the
            // maximum below the dead value or lift the minimum above it. The clamp also turns the
            // start value ±BIG into 0 when nothing was evaluated.
            r.Mmax = md + std::max(e.Mmax[q], 0.0);
            r.Mmin = md + std::min(e.Mmin[q], 0.0);
            r.Qmax = qd + std::max(e.Qmax[q], 0.0);
            r.Qmin = qd + std::min(e.Qmin[q], 0.0);
            r.D = dd + std::max(e.Dmax[q], 0.0);
            r.Mpos = tags[size_t(e.Mtag[q])];
            r.Mnpos = tags[size_t(e.Mntag[q])];
            ax.sections.push_back(r);
        }
        for (size_t j = 0; j <= ax.beam->n; ++j) {
            SupportResult s;
            s.X = ax.beam->x0[j];
            if (strong) {
                s.Rmax = Rd[j] + std::max(e.Rmax[j], 0.0);
                s.Rmin = Rd[j] + std::min(e.Rmin[j], 0.0);
            } else {
                // Lateral reactions are reported by their maximum; Rmin is not set for the weak
                // axis.
                s.Rmax = std::max(e.Rmax[j], 0.0);
            }
            ax.supports.push_back(s);
        }
    };
    axis_record(R->strong, bs, is, ss, es, true);
    axis_record(R->weak, bw, iw, sw, ew, false);

    // 15. Span results.
    const auto& S1 = R->strong.sections;
    const auto& W1 = R->weak.sections;
    R->all_ok = true;
    for (size_t i = 0; i < ns; ++i) {
        // The range holds for W1 as well, because both axes list their sections in the same order.
        const auto [q0, q1] = rows_s[i];
        const double L = in.spans[i].L_m;
        const int n = in.spans[i].n;
        SpanResult sp;
        sp.L = L;
        sp.n = n;
        sp.label = in.props[i].label;
        sp.props = in.props[i];
        sp.allow = R->allow[i];
        const size_t qm = first_best(S1, q0, q1, [](const SectionResult& r) { return r.Mmax; });
        // The refined value is taken only if it beats the section value, which keeps the position
        // from the envelope on a tie.
        if (refined[i].v > S1[qm].Mmax) {
            sp.Mmax = refined[i].v;
            sp.Mmax_x = refined[i].x;
            sp.Mmax_pos = refined[i].tag;
        } else {
            sp.Mmax = S1[qm].Mmax;
            sp.Mmax_x = S1[qm].x;
            sp.Mmax_pos = S1[qm].Mpos;
        }
        const size_t qn = first_best(S1, q0, q1, [](const SectionResult& r) { return -r.Mmin; });
        sp.Mmin = S1[qn].Mmin;
        sp.Mmin_pos = S1[qn].Mnpos;
        const size_t qq = first_best(S1, q0, q1, [](const SectionResult& r) { return std::max(r.Qmax, -r.Qmin); });
        sp.Qmax = std::max(S1[qq].Qmax, -S1[qq].Qmin);
        sp.Qmax_x = S1[qq].x;
        const size_t qd = first_best(S1, q0, q1, [](const SectionResult& r) { return r.D; });
        sp.D = S1[qd].D;
        sp.D_x = S1[qd].x;
        // Deflection is in mm and the span in m, hence the factor 1000.
        sp.dL = sp.D / (L * 1000);
        size_t qc = q0;
        double dc = -1;
        for (size_t q = q0; q < q1; ++q) {
            // Combines the largest deflections of both axes at the same section. They can come
            // from different train positions, so the result is an upper bound of what occurs at
            // one moment.
            const double v = std::sqrt(S1[q].D * S1[q].D + W1[q].D * W1[q].D);
            if (v > dc) {
                dc = v;
                qc = q;
            }
        }
        sp.Dc = dc;
        sp.Dc_x = S1[qc].x;
        sp.Dc_dx = S1[qc].D;
        sp.Dc_dy = W1[qc].D;
        sp.dLc = sp.Dc / (L * 1000);
        // 5 mm in a span of 6 m is 1/1200 and passes a limit of 1000. The combined value is the
        // one tested, and it is at least as large as the strong-axis deflection alone.
        sp.d_ok = sp.dLc <= 1.0 / in.defl_limit;
        const size_t wm = first_best(W1, q0, q1, [](const SectionResult& r) { return r.Mmax; });
        sp.My_max = W1[wm].Mmax;
        sp.My_max_pos = W1[wm].Mpos;
        const size_t wn = first_best(W1, q0, q1, [](const SectionResult& r) { return -r.Mmin; });
        sp.My_min = W1[wn].Mmin;
        sp.My_min_pos = W1[wn].Mnpos;
        const size_t wq = first_best(W1, q0, q1, [](const SectionResult& r) { return std::max(r.Qmax, -r.Qmin); });
        sp.Qy = std::max(W1[wq].Qmax, -W1[wq].Qmin);
        const size_t wd_ = first_best(W1, q0, q1, [](const SectionResult& r) { return r.D; });
        sp.Dy = W1[wd_].D;
        // Sections of the weak axis count x from their own short span, so the place within the
        // girder span is derived from the overall coordinate.
        sp.Dy_x = W1[wd_].X - bs->x0[i];
        // Related to the spacing of the weak-axis supports, not to the whole girder span.
        sp.dLy = sp.Dy / ((L / (n + 1)) * 1000);
        sp.tau_x = sp.Qmax * 1000 / in.props[i].Aw;
        sp.r_tau_x = sp.tau_x / sp.allow.fs;
        sp.ok = judge::ok(sp.r_tau_x) && sp.d_ok;
        for (size_t o = 0; o < R->opts.size(); ++o) {
            const RatioTrack& rt = ratio[o];
            // Picks the section with the largest combined ratio; the moments, position and x below
            // are those of this section, so they belong together and need not be the extremes of
            // either axis.
            const size_t qr = first_best(rt.r, q0, q1, [](const double& v) { return v; });
            CheckRecord ck;
            const bool full = R->opts[o] == "full";
            ck.Zy = full ? in.props[i].Zy : flange_props(in.props[i]).Zy;
            ck.r = rt.r[qr];
            ck.Mx = rt.Mx[qr];
            ck.My = rt.My[qr];
            ck.sx = std::fabs(ck.Mx) * 1e6 / in.props[i].Zx;
            ck.sy = std::fabs(ck.My) * 1e6 / ck.Zy;
            ck.pos = tags[size_t(rt.tag[qr])];
            ck.x = S1[qr].x;
            // The full section resists lateral shear with both flanges, the flange option with
            // one.
            ck.Afl = full ? 2 * in.props[i].B * in.props[i].tf : in.props[i].B * in.props[i].tf;
            // 1.5 is the ratio of peak to mean shear stress in a rectangle.
            ck.tau_y = 1.5 * sp.Qy * 1000 / ck.Afl;
            ck.r_tau_y = ck.tau_y / sp.allow.fs;
            ck.ok = judge::ok(ck.r) && judge::ok(ck.r_tau_y);
            sp.ok = sp.ok && ck.ok;
            sp.chk.emplace_back(R->opts[o], ck);
        }
        R->all_ok = R->all_ok && sp.ok;
        R->spans.push_back(std::move(sp));
    }
    // Last step, so that no result with an overflowed figure reaches a caller.
    check_finite(*R);
    return R;
}

// Needs at least one span, and in each span a check record for every entry of opts; the records
// are dereferenced without a test. Results of calculate() meet both conditions. Ties go to the
// first span.
Governing governing(const CraneResult& R) {
    Governing g;
    const auto& sp = R.spans;
    auto arg = [&](auto key) {
        size_t best = 0;
        for (size_t i = 1; i < sp.size(); ++i)
            if (key(sp[i]) > key(sp[best])) best = i;
        return best;
    };
    for (const std::string& o : R.opts) {
        const size_t b = arg([&](const SpanResult& s) { return s.check(o)->r; });
        g.bend.push_back({o, {b, *sp[b].check(o)}});
        const size_t t = arg([&](const SpanResult& s) { return s.check(o)->r_tau_y; });
        g.tau_y.push_back({o, {t, *sp[t].check(o)}});
    }
    g.tau_x = arg([](const SpanResult& s) { return s.r_tau_x; });
    g.dx = arg([](const SpanResult& s) { return s.dL; });
    g.dy = arg([](const SpanResult& s) { return s.dLy; });
    g.dc = arg([](const SpanResult& s) { return s.dLc; });
    // The main result is the option with the largest bending ratio, the first one on a tie; the
    // lateral shear ratio plays no part in the choice.
    size_t mo = 0;
    for (size_t o = 1; o < g.bend.size(); ++o)
        if (g.bend[o].second.second.r > g.bend[mo].second.second.r) mo = o;
    if (!g.bend.empty()) g.main = {g.bend[mo].second.first, g.bend[mo].second.second, g.bend[mo].first};
    return g;
}

namespace {

// The wheels of train t with a load that stand on the girder at pos: (load, coordinate).
std::vector<std::pair<double, double>> loads_at(const AxisRecord& ax, int t, double pos) {
    std::vector<std::pair<double, double>> out;
    // An unknown train number gives no loads, so the callers return the dead-load state alone.
    if (t < 0 || size_t(t) >= ax.trains.size()) return out;
    for (const WheelAt& w : ax.trains[size_t(t)]) {
        const double x = pos - w.d_m;
        if (w.load_kN != 0 && x >= -TOL && x <= ax.beam->total + TOL) out.emplace_back(w.load_kN, x);
    }
    return out;
}

}  // namespace

// Adds the dead load and the influence value times the load of each wheel, for one position
// instead of the envelope. The weak axis has wd = 0 and so gets wheel loads alone.
std::vector<double> reactions_at(const AxisRecord& ax, int t, double pos) {
    const auto loads = loads_at(ax, t, pos);
    std::vector<double> out;
    for (size_t j = 0; j <= ax.beam->n; ++j) {
        double r = ax.wd != 0 ? ax.wd * ax.inf->integral(Table::R, j) : 0.0;
        for (const auto& [P, x] : loads) r += P * ax.inf->value(Table::R, j, x);
        out.push_back(r);
    }
    return out;
}

// One value per section in the order of ax.sections. These deflections occur together, unlike the
// stored D, whose maxima can come from different positions.
std::vector<double> deflection_at(const AxisRecord& ax, int t, double pos) {
    const auto loads = loads_at(ax, t, pos);
    std::vector<double> out;
    for (size_t q = 0; q < ax.sections.size(); ++q) {
        double d = ax.wd != 0 ? ax.Dd[q] : 0.0;
        for (const auto& [P, x] : loads) d += P * ax.inf->value(Table::D, q, x);
        out.push_back(d);
    }
    return out;
}

// Solves the beam directly with the loads at their real coordinates instead of reading influence
// lines. Returns for each span its number and its points as (girder coordinate, moment).
std::vector<std::pair<size_t, std::vector<std::pair<double, double>>>> moment_diagram(const AxisRecord& ax, int t,
                                                                                       double pos, int per_span) {
    const Beam& b = *ax.beam;
    struct Load {
        size_t span;
        double a, P;
    };
    std::vector<Load> loads;
    std::vector<EndMoments> fem(b.n);
    for (const auto& [P, x] : loads_at(ax, t, pos))
        if (const auto w = b.locate(x)) {
            loads.push_back({w->span, w->a, P});
            const double L = b.L[w->span], bb = L - w->a;
            // Fixed-end moments of a point load: P = 100 at a = 4 in L = 10 gives ML = -144 and,
            // in the next line, MR = 96.
            fem[w->span].ML += -P * w->a * bb * bb / (L * L);
            fem[w->span].MR += P * w->a * w->a * bb / (L * L);
        }
    if (ax.wd != 0)
        for (size_t s = 0; s < b.n; ++s) {
            // Fixed-end moments of a uniform load, wL²/12: 10 kN/m on 6 m gives -30 on the left
            // and 30 on the right.
            fem[s].ML += -ax.wd * b.L[s] * b.L[s] / 12;
            fem[s].MR += ax.wd * b.L[s] * b.L[s] / 12;
        }
    const std::vector<EndMoments> em = b.end_moments_fem(fem);
    // At least one division, which also avoids a division by zero below.
    per_span = std::max(per_span, 1);
    std::vector<std::pair<size_t, std::vector<std::pair<double, double>>>> out;
    for (size_t s = 0; s < b.n; ++s) {
        const double L = b.L[s];
        std::vector<double> xs;
        for (int k = 0; k <= per_span; ++k) xs.push_back(L * k / per_span);
        // The diagram has a kink under each load, so the load points are added to keep the peaks
        // from being cut off.
        for (const Load& l : loads)
            if (l.span == s) xs.push_back(l.a);
        sort_unique(xs);
        std::vector<std::pair<double, double>> pts;
        for (double x : xs) {
            // Simple-span parabola plus the line between the end moments; the triangles of the
            // loads follow. For a span of 6 m fixed at both ends under 10 kN/m the middle gets 45
            // - 30 = 15.
            double m = ax.wd * x * (L - x) / 2 + em[s].ML * (1 - x / L) - em[s].MR * x / L;
            for (const Load& l : loads)
                if (l.span == s) m += x <= l.a ? l.P * (L - l.a) * x / L : l.P * l.a * (L - x) / L;
            pts.emplace_back(b.x0[s] + x, m);
        }
        out.emplace_back(s, std::move(pts));
    }
    return out;
}

// ---- JSON at the edge -------------------------------------------------------------------------

ojson to_json(const PosTag& p) { return ojson::array({p.train, p.pos}); }

ojson to_json(const Allowables& a) {
    ojson j = ojson::object();
    j["F"] = a.F;
    j["ft"] = a.ft;
    j["fs"] = a.fs;
    j["fb"] = a.fb;
    j["lb"] = a.lb;
    j["lb_in"] = a.lb_in;
    j["fbinfo"] = a.fbinfo ? a.fbinfo->to_json() : ojson(nullptr);
    return j;
}

ojson to_json(const CheckRecord& c) {
    ojson j = ojson::object();
    // The first pair fixes the element type of the list; the braces after it are converted to that
    // type.
    for (auto [k, v] : {std::pair{"r", c.r}, {"Mx", c.Mx}, {"My", c.My}, {"sx", c.sx}, {"sy", c.sy}}) j[k] = v;
    j["pos"] = to_json(c.pos);
    for (auto [k, v] : {std::pair{"x", c.x}, {"Zy", c.Zy}, {"Afl", c.Afl}, {"tau_y", c.tau_y}, {"r_tau_y", c.r_tau_y}})
        j[k] = v;
    j["ok"] = c.ok;
    return j;
}

ojson to_json(const SpanResult& s) {
    ojson j = ojson::object();
    j["L"] = s.L;
    j["n"] = s.n;
    j["label"] = s.label;
    j["props"] = s.props.to_json();
    j["allow"] = to_json(s.allow);
    j["Mmax"] = s.Mmax;
    j["Mmax_x"] = s.Mmax_x;
    j["Mmax_pos"] = to_json(s.Mmax_pos);
    j["Mmin"] = s.Mmin;
    j["Mmin_pos"] = to_json(s.Mmin_pos);
    for (auto [k, v] : {std::pair{"Qmax", s.Qmax}, {"Qmax_x", s.Qmax_x}, {"D", s.D}, {"D_x", s.D_x}, {"dL", s.dL},
                        {"Dc", s.Dc}, {"Dc_x", s.Dc_x}, {"Dc_dx", s.Dc_dx}, {"Dc_dy", s.Dc_dy}, {"dLc", s.dLc}})
        j[k] = v;
    j["d_ok"] = s.d_ok;
    j["My_max"] = s.My_max;
    j["My_max_pos"] = to_json(s.My_max_pos);
    j["My_min"] = s.My_min;
    j["My_min_pos"] = to_json(s.My_min_pos);
    for (auto [k, v] : {std::pair{"Qy", s.Qy}, {"Dy", s.Dy}, {"Dy_x", s.Dy_x}, {"dLy", s.dLy}, {"tau_x", s.tau_x},
                        {"r_tau_x", s.r_tau_x}})
        j[k] = v;
    ojson chk = ojson::object();
    for (const auto& [k, v] : s.chk) chk[k] = to_json(v);
    j["chk"] = std::move(chk);
    j["ok"] = s.ok;
    return j;
}

// Without `full` the per-section lists, by far the longest part, are left out; spans and supports
// are written in both cases.
ojson to_json(const CraneResult& R, bool full) {
    ojson j = ojson::object();
    j["all_ok"] = R.all_ok;
    j["Lt"] = R.strong.Lt;
    j["trains"] = R.strong.trains.size();
    j["w_self"] = R.strong.w_self;
    j["w_fix"] = R.strong.w_fix;
    j["opts"] = R.opts;
    ojson spans = ojson::array();
    for (const SpanResult& s : R.spans) spans.push_back(to_json(s));
    j["spans"] = std::move(spans);
    for (const AxisRecord* ax : {&R.strong, &R.weak}) {
        ojson a = ojson::object();
        ojson sup = ojson::array();
        for (const SupportResult& s : ax->supports) {
            ojson r = {{"X", s.X}, {"Rmax", s.Rmax}};
            // axis_record() sets Rmin for the strong axis alone, so it is not written for the weak
            // one.
            if (ax == &R.strong) r["Rmin"] = s.Rmin;
            sup.push_back(std::move(r));
        }
        a["supports"] = std::move(sup);
        if (full) {
            ojson secs = ojson::array();
            for (const SectionResult& s : ax->sections)
                secs.push_back({{"span", s.span}, {"x", s.x}, {"X", s.X}, {"Mmax", s.Mmax}, {"Mmin", s.Mmin},
                                {"Qmax", s.Qmax}, {"Qmin", s.Qmin}, {"D", s.D}, {"Mpos", to_json(s.Mpos)},
                                {"Mnpos", to_json(s.Mnpos)}});
            a["sections"] = std::move(secs);
        }
        j[ax == &R.strong ? "strong" : "weak"] = std::move(a);
    }
    return j;
}

}  // namespace torvi::crane
