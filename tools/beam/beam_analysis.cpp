#include "tools/beam/beam_analysis.h"

#include <algorithm>
#include <cmath>

// SSE2 is part of every x86-64 processor: the passes over the samples take two at a time with it.
// Elsewhere the same operations run lane by lane in the same order, so the results are the same
// bits on every machine.
#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define TORVI_BEAM_SSE2 1
#endif

#include "core/entries.h"
#include "core/input_error.h"
#include "core/numbers.h"

namespace torvi::beam {

namespace {

std::string span_no(size_t i) { return std::to_string(i + 1); }

// L, B or D of a span; a value that does not read counts as a bad size, and so does one beyond
// any beam (L in m, B and D in mm).
double size_value(const ojson* p, const char* key, size_t i) {
    std::optional<double> v;
    try {
        v = number_value(p, key);
    } catch (const InputError&) {
        v.reset();
    }
    const double most = key[0] == 'L' ? entry::sane::LENGTH_M : entry::sane::SECTION_MM;
    if (!v || !finite(*v) || *v <= 0 || *v > most) throw InputError(span_no(i) + "番目の梁の L・B・D を確認してください");
    return *v;
}

double number_or(const ojson* v, double fallback, const char* what) { return number_value(v, what).value_or(fallback); }

BeamInput beam_input(const CaseView& c) {
    BeamInput in;
    const std::vector<SpanView>& spans = c.spans;
    if (spans.empty()) throw InputError("スパンがありません");
    in.beam_type = std::string(text_view(c.beam_type, BT_CONT));
    in.exact = text_view(c.method, METHOD_FIXED) != METHOD_FIXED;
    in.fix_L = number_or(c.fix_L, 0.0, "左端の固定度");
    in.fix_R = number_or(c.fix_R, 0.0, "右端の固定度");
    in.mapp_L = number_or(c.mapp_L, 0.0, "左端の作用モーメント");
    in.mapp_R = number_or(c.mapp_R, 0.0, "右端の作用モーメント");
    in.mapp_at_support = flag_value(c.mapp_at_support, false);
    in.m0_center = text_view(c.m0_mode, M0_MAX) == M0_CENTER;
    in.kdef = number_or(c.kdef, 8.0, "変形増大係数");
    in.cant_rot = flag_value(c.cant_rot, true);
    const int n = static_cast<int>(spans.size());
    const std::string cl = cantilever_of(c);
    in.spans.reserve(spans.size());
    for (size_t i = 0; i < spans.size(); ++i) {
        SpanInput s;
        s.L = size_value(spans[i].L, "L", i);
        s.B = size_value(spans[i].B, "B", i);
        s.D = size_value(spans[i].D, "D", i);
        s.cant = cant_side_of(n, cl, static_cast<int>(i));
        in.spans.push_back(std::move(s));
    }
    std::optional<double> E;
    try {
        E = number_value(c.E, "ヤング係数");
    } catch (const InputError&) {
        E.reset();
    }
    if (!E || !(*E > 0)) throw InputError("ヤング係数を入力してください");
    in.E = *E;
    // A stiffness of zero or less would divide the curvature by zero.
    for (size_t i = 0; i < spans.size(); ++i) {
        SpanInput& s = in.spans[i];
        s.EI = number_value(spans[i].EI, "曲げ剛性 EI");
        if (s.EI) {
            if (!(*s.EI > 0)) throw InputError(span_no(i) + "番目の梁の曲げ剛性 EI を確認してください");
        } else {
            s.phi = number_or(spans[i].phi, 1.0, "剛性倍率 φ");
            if (!(s.phi > 0)) throw InputError(span_no(i) + "番目の梁の剛性倍率 φ は正の値を入力してください");
        }
    }
    // A factor of 0 would remove the deflection check altogether.
    if (!(in.kdef > 0)) throw InputError("変形増大係数を確認してください");
    return in;
}

}  // namespace

BeamInput beam_input(const ojson& c) { return beam_input(CaseView(c)); }

double _stiffness(const SpanInput& s) {
    if (s.EI) return *s.EI / s.L;
    return s.phi * s.B * s.D * s.D * s.D / s.L;
}

BeamInput analysis_input(ojson& c) {
    if (!c.is_object()) throw InputError("検討データの形式が正しくありません");
    fix_cantilever(c);
    // Every record of the case searched once; the spans are read in order on that one reading.
    const CaseView v(c);
    BeamInput in = beam_input(v);
    for (size_t i = 0; i < in.spans.size(); ++i) read_span_loads(v, static_cast<int>(i), in.spans[i].loads);
    return in;
}

namespace {

// Moment distribution on the workspace: mL_ and mR_ hold the fixed-end moments of every span
// (left end counter-clockwise negative) on entry and the balanced end moments on return.
void distribute(const BeamInput& in, bool exact, int* cycles, Workspace& ws) {
    const size_t n = in.spans.size();
    // An end fixity outside 0..1 makes the repeated distribution diverge.
    for (double f : {in.fix_L, in.fix_R})
        if (!(f >= 0.0 && f <= 1.0)) throw InputError("端部の固定度は 0～1 の範囲で入力してください");
    std::vector<double>&k = ws.k_, &mL = ws.mL_, &mR = ws.mR_;
    k.resize(n);
    for (size_t i = 0; i < n; ++i) k[i] = in.spans[i].cant ? 0.0 : _stiffness(in.spans[i]);
    // Applied joint moments; joint j lies between span j - 1 and span j.
    std::vector<double>& ext = ws.ext_;
    ext.assign(n + 1, 0.0);
    {
        std::optional<size_t> j0, jn;
        if (in.mapp_at_support) {
            for (size_t i = 0; i < n; ++i)
                if (!in.spans[i].cant) {
                    if (!j0) j0 = i;
                    jn = i + 1;
                }
        } else {
            j0 = 0;
            jn = n;
        }
        if (j0) ext[*j0] -= in.mapp_L;
        if (jn) ext[*jn] += in.mapp_R;
    }
    // Distribution factors: a to the member on the left of the joint, b to the one on its right.
    std::vector<double>&fa = ws.fa_, &fb = ws.fb_;
    fa.assign(n + 1, 0.0);
    fb.assign(n + 1, 0.0);
    for (size_t j = 0; j <= n; ++j) {
        const double kl = j > 0 ? k[j - 1] : 0.0;
        const double kr = j < n ? k[j] : 0.0;
        if (kl + kr <= 0) continue;
        double rel = 1.0;
        if (j == 0 || (j == 1 && in.spans[0].cant == FixedSide('R'))) rel = 1.0 - in.fix_L;
        if (j == n || (n > 1 && j == n - 1 && in.spans[n - 1].cant == FixedSide('L'))) rel = 1.0 - in.fix_R;
        fa[j] = kl / (kl + kr) * rel;
        fb[j] = kr / (kl + kr) * rel;
    }
    const int max_cycles = exact ? 500 : 3;
    std::vector<double>&dL = ws.dL_, &dR = ws.dR_;
    dL.resize(n);
    dR.resize(n);
    int cyc = 0;
    for (cyc = 1; cyc <= max_cycles; ++cyc) {
        std::fill(dL.begin(), dL.end(), 0.0);
        std::fill(dR.begin(), dR.end(), 0.0);
        double d = 0.0;
        for (size_t j = 0; j <= n; ++j) {
            const double s = (j > 0 ? mR[j - 1] : 0.0) + (j < n ? mL[j] : 0.0) - ext[j];
            if (j > 0) dR[j - 1] = -s * fa[j];
            if (j < n) dL[j] = -s * fb[j];
            d = std::max(d, std::fabs(s * (fa[j] + fb[j])));
        }
        for (size_t i = 0; i < n; ++i) {
            mL[i] += dL[i];
            mR[i] += dR[i];
        }
        if (cyc == max_cycles || (exact && d < 1e-9)) break;
        for (size_t i = 0; i < n; ++i) {
            if (in.spans[i].cant) continue;
            mL[i] += 0.5 * dR[i];
            mR[i] += 0.5 * dL[i];
        }
    }
    if (cycles) *cycles = std::min(cyc, max_cycles);
    for (size_t i = 0; i < n; ++i) mL[i] = 0.0 - mL[i];  // no negative zero at a pinned end
}

}  // namespace

double _stiffness(const ojson& span) {
    SpanInput s;
    s.L = required_number(span, "L", "スパン L");
    s.EI = opt_number(span, "EI", "曲げ剛性 EI");
    if (!s.EI) {
        s.B = required_number(span, "B", "梁幅 B");
        s.D = required_number(span, "D", "梁成 D");
        s.phi = number_or(span, "phi", 1.0, "剛性倍率 φ");
    }
    if (!(s.L > 0)) throw InputError("スパン L を確認してください");
    return _stiffness(s);
}

std::vector<std::pair<double, double>> moment_distribution(const BeamInput& in, const std::vector<SpanLoad>& sl,
                                                           bool exact, int* cycles) {
    if (sl.size() != in.spans.size()) throw InputError("スパンの数が一致しません");
    const size_t n = in.spans.size();
    Workspace ws;
    ws.mL_.resize(n);
    ws.mR_.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const FixedSide cs = in.spans[i].cant;
        if (cs) {
            const double M = sl[i].cant_moment(*cs).first;
            ws.mL_[i] = *cs == 'R' ? 0.0 : -M;
            ws.mR_[i] = *cs == 'R' ? M : 0.0;
        } else {
            const Cmq t = sl[i].cmq();
            ws.mL_[i] = -t.CL;
            ws.mR_[i] = t.CR;
        }
    }
    distribute(in, exact, cycles, ws);
    std::vector<std::pair<double, double>> out(n);
    for (size_t i = 0; i < n; ++i) out[i] = {ws.mL_[i], ws.mR_[i]};
    return out;
}

std::vector<std::pair<double, double>> moment_distribution(const ojson& c, const std::vector<SpanLoad>& sl,
                                                           bool exact, int* cycles) {
    return moment_distribution(beam_input(c), sl, exact, cycles);
}

std::pair<std::vector<double>, std::vector<double>> _integrate_curve(const std::vector<double>& x,
                                                                    const std::vector<double>& curv, double y0,
                                                                    double th0) {
    const size_t n = std::min(x.size(), curv.size());
    std::vector<double> th(n), y(n);
    if (n == 0) return {th, y};
    th[0] = th0;
    y[0] = y0;
    for (size_t k = 1; k < n; ++k) {
        const double h = x[k] - x[k - 1];
        th[k] = th[k - 1] + (curv[k - 1] + curv[k]) / 2.0 * h;
        y[k] = y[k - 1] + (th[k - 1] + th[k]) / 2.0 * h;
    }
    return {std::move(th), std::move(y)};
}

namespace {

// Moment of the distributed load accumulated from the end where `at(0)` is sampled.
template <class At>
void cumulate(At at, double h, double* Mq) {
    double V = 0.0, M = 0.0;
    Mq[0] = 0.0;
    for (int k = 1; k <= NDIV; ++k) {
        const double q0 = at(k - 1), q1 = at(k);
        M = M + V * h + (2.0 * q0 + q1) / 6.0 * h * h;
        V = V + (q0 + q1) / 2.0 * h;
        Mq[k] = M;
    }
}

// Simpson's rule for ∫q·f over the span, the rule of SpanLoad::_integrate.
template <class F>
double simpson(const double* x, const double* q, double L, F f) {
    const double h = L / NDIV;
    double s = q[0] * f(x[0]) + q[NDIV] * f(x[NDIV]);
    for (int k = 1; k < NDIV; ++k) s += (k % 2 ? 4.0 : 2.0) * q[k] * f(x[k]);
    return s * h / 3.0;
}

constexpr int HALF = NDIV / 2;
static_assert(NDIV % 2 == 0 && HALF == MID);

// Weights of the sample points, the same for every span: Simpson's rule (1 4 2 … 4 1) and the
// displacement at mid-span and at x = L by the trapezoid rule applied twice from zero slope and
// displacement, in units of h²: for the displacement at sample K the weight of curvature sample
// j is (2K-1)/4 at 0, K-j inside, 1/4 at K and 0 beyond.
struct Weights {
    std::array<double, NPTS> simpson{}, disp_mid{}, disp_end{}, t{}, omt{};
    // Simpson weights times t(1-t)², t²(1-t) and 1-t (t = x/L): the fixed-end moments and the
    // left reaction of a span of any length are these sums over q times L, L and 1.
    std::array<double, NPTS> fem_l{}, fem_r{}, react_l{};
    // The same four sets with the two halves side by side: entry 2i is the weight of sample i,
    // entry 2i + 1 that of sample HALF + i (i = 1 … HALF), for the pass that runs the halves as
    // the two lanes.
    std::array<double, 2 * (HALF + 1)> fem_l2{}, fem_r2{}, react_l2{}, simpson2{};
    Weights() {
        const auto disp = [](int j, int K) {
            if (j > K) return 0.0;
            if (j == 0) return (2.0 * K - 1.0) / 4.0;
            if (j == K) return 0.25;
            return static_cast<double>(K - j);
        };
        for (int k = 0; k <= NDIV; ++k) {
            simpson[k] = (k == 0 || k == NDIV) ? 1.0 : (k % 2 ? 4.0 : 2.0);
            disp_mid[k] = disp(k, MID);
            disp_end[k] = disp(k, NDIV);
            t[k] = static_cast<double>(k) / NDIV;
            omt[k] = 1.0 - t[k];
            fem_l[k] = simpson[k] * t[k] * (1.0 - t[k]) * (1.0 - t[k]);
            fem_r[k] = simpson[k] * t[k] * t[k] * (1.0 - t[k]);
            react_l[k] = simpson[k] * (1.0 - t[k]);
        }
        for (int i = 1; i <= HALF; ++i)
            for (int lane = 0; lane < 2; ++lane) {
                const int k = i + lane * HALF;
                fem_l2[2 * i + lane] = fem_l[k];
                fem_r2[2 * i + lane] = fem_r[k];
                react_l2[2 * i + lane] = react_l[k];
                simpson2[2 * i + lane] = simpson[k];
            }
    }
};
const Weights& weights() {
    static const Weights w;
    return w;
}

// Two doubles side by side: one SSE2 register, or two plain doubles run the same way.
#ifdef TORVI_BEAM_SSE2
struct V2 {
    __m128d v;
};
inline V2 splat(double a) { return {_mm_set1_pd(a)}; }
inline V2 lanes(double l, double h) { return {_mm_set_pd(h, l)}; }
inline V2 load(const double* p) { return {_mm_loadu_pd(p)}; }
inline V2 load_apart(const double* l, const double* h) { return {_mm_loadh_pd(_mm_load_sd(l), h)}; }
inline void store(double* p, V2 a) { _mm_storeu_pd(p, a.v); }
inline void store_apart(double* l, double* h, V2 a) {
    _mm_storel_pd(l, a.v);
    _mm_storeh_pd(h, a.v);
}
inline V2 operator+(V2 a, V2 b) { return {_mm_add_pd(a.v, b.v)}; }
inline V2 operator-(V2 a, V2 b) { return {_mm_sub_pd(a.v, b.v)}; }
inline V2 operator*(V2 a, V2 b) { return {_mm_mul_pd(a.v, b.v)}; }
// a > b ? a : b in each lane.
inline V2 vmax(V2 a, V2 b) { return {_mm_max_pd(a.v, b.v)}; }
inline V2 operator/(V2 a, V2 b) { return {_mm_div_pd(a.v, b.v)}; }
inline V2 operator-(V2 a) { return {_mm_xor_pd(a.v, _mm_set1_pd(-0.0))}; }
inline double low(V2 a) { return _mm_cvtsd_f64(a.v); }
inline double high(V2 a) { return _mm_cvtsd_f64(_mm_unpackhi_pd(a.v, a.v)); }
#else
struct V2 {
    double l, h;
};
inline V2 splat(double a) { return {a, a}; }
inline V2 lanes(double l, double h) { return {l, h}; }
inline V2 load(const double* p) { return {p[0], p[1]}; }
inline V2 load_apart(const double* l, const double* h) { return {*l, *h}; }
inline void store(double* p, V2 a) {
    p[0] = a.l;
    p[1] = a.h;
}
inline void store_apart(double* l, double* h, V2 a) {
    *l = a.l;
    *h = a.h;
}
inline V2 operator+(V2 a, V2 b) { return {a.l + b.l, a.h + b.h}; }
inline V2 operator-(V2 a, V2 b) { return {a.l - b.l, a.h - b.h}; }
inline V2 operator*(V2 a, V2 b) { return {a.l * b.l, a.h * b.h}; }
inline V2 vmax(V2 a, V2 b) { return {a.l > b.l ? a.l : b.l, a.h > b.h ? a.h : b.h}; }
inline V2 operator/(V2 a, V2 b) { return {a.l / b.l, a.h / b.h}; }
inline V2 operator-(V2 a) { return {-a.l, -a.h}; }
inline double low(V2 a) { return a.l; }
inline double high(V2 a) { return a.h; }
#endif

// The fixed-end terms of the span: the uniform part in closed form (Simpson's rule gives
// wL²/12 and wL/2 exactly), the varying part by Simpson's rule in the same pass as its
// accumulated moment, and the point loads. The pass runs the two halves of the span as the two
// lanes, each from zero; the moment is kept in units of h²/6 (the step needs no product by h then)
// and the second half is put on the first's mid-span moment and shear when the simple-span
// moment is formed.
Cmq span_terms(Workspace::Span& w, double L) {
    const double L2 = L * L;
    double CL = w.u * L2 / 12.0, CR = CL, RL = w.u * L / 2.0, T = w.u * L;
    if (w.varying) {
        const Weights& W = weights();
        const double* q = w.q.data();
        double* m = w.Mq.data();
        V2 cl = lanes(W.fem_l[0] * q[0], 0.0), cr = lanes(W.fem_r[0] * q[0], 0.0);
        V2 rl = lanes(W.react_l[0] * q[0], 0.0), tot = lanes(W.simpson[0] * q[0], 0.0);
        V2 M = splat(0.0), V = splat(0.0), qp = load_apart(q, q + HALF);
        const V2 three = splat(3.0);
        m[0] = 0.0;
        for (int i = 1; i <= HALF; ++i) {
            const V2 qk = load_apart(q + i, q + HALF + i);
            cl = cl + load(W.fem_l2.data() + 2 * i) * qk;
            cr = cr + load(W.fem_r2.data() + 2 * i) * qk;
            rl = rl + load(W.react_l2.data() + 2 * i) * qk;
            tot = tot + load(W.simpson2.data() + 2 * i) * qk;
            const V2 sum = qp + qk;
            M = M + (V + (sum + qp));
            V = V + three * sum;
            store_apart(m + i, m + HALF + i, M);
            qp = qk;
        }
        w.mid_m = low(M);
        w.mid_v = low(V);
        w.end_m = high(M) + (w.mid_m + w.mid_v * HALF);
        const double s = L / NDIV / 3.0;
        CL += (low(cl) + high(cl)) * L * s;
        CR += (low(cr) + high(cr)) * L * s;
        RL += (low(rl) + high(rl)) * s;
        T += (low(tot) + high(tot)) * s;
    }
    for (const auto& [a, P] : w.pts) {
        CL += P * a * (L - a) * (L - a) / L2;
        CR += P * a * a * (L - a) / L2;
        RL += P * (L - a) / L;
        T += P;
    }
    return {CL, CR, RL, T - RL};
}

// The simple-span moment of the span into w.Mq: the uniform part w·x(L-x)/2, the varying part
// from its accumulated moment, the point loads P(L-a)/L·x up to their position, Pa/L·(L-x)
// beyond.
void simple_moment(Workspace::Span& w, double L) {
    const double* __restrict x = w.x.data();
    double* __restrict m0 = w.Mq.data();
    const double c = 0.5 * w.u;
    if (w.varying) {
        const double g = (L / NDIV) * (L / NDIV) / 6.0;
        const double slope = g * w.end_m / L, mm = w.mid_m, mv = w.mid_v;
        for (int k = 0; k <= HALF; ++k) m0[k] = slope * x[k] - g * m0[k] + c * (x[k] * (L - x[k]));
        for (int k = HALF + 1; k <= NDIV; ++k)
            m0[k] = slope * x[k] - g * (m0[k] + (mm + mv * (k - HALF))) + c * (x[k] * (L - x[k]));
    } else {
        for (int k = 0; k <= NDIV; ++k) m0[k] = c * (x[k] * (L - x[k]));
    }
    for (const auto& [a, P] : w.pts) {
        const int split = static_cast<int>(std::upper_bound(x, x + NPTS, a) - x);
        const double left = P * (L - a) / L, right = P * a / L;
        for (int k = 0; k < split; ++k) m0[k] += left * x[k];
        for (int k = split; k <= NDIV; ++k) m0[k] += right * (L - x[k]);
    }
}

// The simple-span moment read from w.Mq, or, for a span under a uniform load alone, formed as it
// is used.
struct StoredMoment {
    const double* m;
    V2 at(int k) const { return load(m + k); }
    double one(int k) const { return m[k]; }
};
struct UniformMoment {
    const double* x;
    double c, L;
    V2 at(int k) const {
        const V2 xx = load(x + k);
        return splat(c) * (xx * (splat(L) - xx));
    }
    double one(int k) const { return c * (x[k] * (L - x[k])); }
};

// The moment curve, its largest values and the weighted sums of the curve for the
// displacements at mid-span and at x = L and the slope at x = L (units h² and h).
struct CurveSums {
    double m0max, cmax, sM, sN, sT;
};
// The moment source is taken by value: the SSE2 stores may alias anything in memory, so its
// fields read through a reference would be read again after every store.
template <class Moment>
CurveSums curve_pass(const Moment m0, double ML, double MR, double* __restrict curve) {
    const Weights& W = weights();
    const V2 vML = splat(ML), vMR = splat(MR);
    V2 m0max = splat(-HUGE_VAL), cmax = splat(-HUGE_VAL);
    V2 sM = splat(0.0), sN = splat(0.0), sT = splat(0.0);
    int k = 0;
    // The displacement at mid-span takes the samples up to MID (its weights are 0 beyond).
    for (; k <= MID; k += 2) {
        const V2 m = m0.at(k);
        const V2 cv = m - (vML * load(W.omt.data() + k) + vMR * load(W.t.data() + k));
        store(curve + k, cv);
        m0max = vmax(m, m0max);
        cmax = vmax(cv, cmax);
        sM = sM + load(W.disp_mid.data() + k) * cv;
        sN = sN + load(W.disp_end.data() + k) * cv;
        sT = sT + cv;
    }
    for (; k < NDIV; k += 2) {
        const V2 m = m0.at(k);
        const V2 cv = m - (vML * load(W.omt.data() + k) + vMR * load(W.t.data() + k));
        store(curve + k, cv);
        m0max = vmax(m, m0max);
        cmax = vmax(cv, cmax);
        sN = sN + load(W.disp_end.data() + k) * cv;
        sT = sT + cv;
    }
    const double mN = m0.one(NDIV);
    const double cN = mN - (ML * W.omt[NDIV] + MR * W.t[NDIV]);
    curve[NDIV] = cN;
    CurveSums r;
    r.m0max = std::max(std::max(low(m0max), high(m0max)), mN);
    r.cmax = std::max(std::max(low(cmax), high(cmax)), cN);
    r.sM = low(sM) + high(sM);
    r.sN = low(sN) + high(sN) + W.disp_end[NDIV] * cN;
    // The trapezoid rule: half the end samples.
    r.sT = low(sT) + high(sT) - 0.5 * curve[0] + 0.5 * cN;
    return r;
}

// Tip displacement of a cantilever (m, upward positive) whose curvature `kap(j)` runs from the
// fixed end (j = 0) with the starting slope th0.
template <class Kap>
double tip_displacement(Kap kap, double L, double th0) {
    const double h = L / NDIV;
    double s = 0.0;
    const Weights& W = weights();
    for (int j = 0; j <= NDIV; ++j) s += W.disp_end[j] * kap(j);
    return th0 * L + s * h * h;
}

void reset(SpanResult& r) {
    r.CL.reset();
    r.CR.reset();
    r.M0.reset();
    r.M0max.reset();
    r.Mc.reset();
    r.y.clear();
    r.QL = r.QR = 0.0;
    r.delta_e = r.delta = r.dL = r.DL = 0.0;
}

}  // namespace

void analyze(const BeamInput& in, Workspace& ws) {
    const size_t n = in.spans.size();
    if (n == 0) throw InputError("スパンがありません");
    ws.span_.resize(n);
    ws.res_.resize(n);
    ws.mL_.resize(n);
    ws.mR_.resize(n);
    ws.th_start_.assign(n, 0.0);
    ws.th_end_.assign(n, 0.0);

    // Loads sampled once; the fixed-end terms and the accumulated moment in one pass.
    for (size_t i = 0; i < n; ++i) {
        const SpanInput& s = in.spans[i];
        Workspace::Span& w = ws.span_[i];
        const double L = s.loads.L;
        // The positions depend on the length alone: a search that keeps the spans keeps them.
        if (!(w.xL == L)) {
            sample_positions(L, w.x.data());
            w.xL = L;
        }
        const SampledSpan sampled = sample_span_split(s.loads, w.x.data(), w.q.data(), w.pts);
        w.u = sampled.uniform;
        w.varying = sampled.varying;
        if (s.cant) {
            // A cantilever runs over its whole intensity.
            double* q = w.q.data();
            if (w.varying)
                for (int k = 0; k <= NDIV; ++k) q[k] += w.u;
            else
                std::fill(q, q + NPTS, w.u);
            double M;
            if (*s.cant == 'R') {
                M = simpson(w.x.data(), q, L, [L](double xx) { return L - xx; });
                for (const auto& [a, P] : w.pts) M += P * (L - a);
            } else {
                M = simpson(w.x.data(), q, L, [](double xx) { return xx; });
                for (const auto& [a, P] : w.pts) M += P * a;
            }
            double Q = simpson(w.x.data(), q, L, [](double) { return 1.0; });
            for (const auto& [a, P] : w.pts) Q += P;
            w.M = M;
            w.Q = Q;
            w.t = Cmq{0, 0, 0, 0};
            ws.mL_[i] = *s.cant == 'R' ? 0.0 : -M;
            ws.mR_[i] = *s.cant == 'R' ? M : 0.0;
        } else {
            w.t = span_terms(w, L);
            ws.mL_[i] = -w.t.CL;
            ws.mR_[i] = w.t.CR;
        }
    }

    if (in.beam_type == BT_SIMPLE || in.beam_type == BT_CANT) {
        for (size_t i = 0; i < n; ++i) {
            const FixedSide cs = in.spans[i].cant;
            const double M = cs ? ws.span_[i].M : 0.0;
            ws.mL_[i] = cs && *cs == 'L' ? M : 0.0;
            ws.mR_[i] = cs && *cs == 'R' ? M : 0.0;
        }
        if (in.mapp_at_support) {
            std::optional<size_t> first, last;
            for (size_t i = 0; i < n; ++i)
                if (!in.spans[i].cant) {
                    if (!first) first = i;
                    last = i;
                }
            if (first) {
                ws.mL_[*first] += in.mapp_L;
                ws.mR_[*last] += in.mapp_R;
            }
        }
    } else {
        distribute(in, in.exact, nullptr, ws);
    }

    const double E = in.E * 1e4;
    for (size_t i = 0; i < n; ++i) {
        const SpanInput& s = in.spans[i];
        Workspace::Span& w = ws.span_[i];
        SpanResult& r = ws.res_[i];
        reset(r);
        const double L = s.L;
        r.L = L;
        r.cant = s.cant;
        r.ML = ws.mL_[i];
        r.MR = ws.mR_[i];
        r.wself = s.loads.wself;
        r.src = s.loads.src;
        r.EI = s.EI ? *s.EI : E * s.phi * s.B * s.D * s.D * s.D / 12.0 * 1e-9;
        r.curve.resize(NPTS);
        if (s.cant) {
            // Moment of the cantilever, top tension negative, accumulated from its tip.
            const double* q = w.q.data();
            double* Mq = w.Mq.data();
            const bool tip_left = *s.cant == 'R';
            if (tip_left)
                cumulate([q](int k) { return q[k]; }, L / NDIV, Mq);
            else
                cumulate([q](int k) { return q[NDIV - k]; }, L / NDIV, Mq);
            for (int k = 0; k <= NDIV; ++k) {
                const double xk = w.x[k];
                double v = Mq[k];
                for (const auto& [a0, P] : w.pts) {
                    const double a = tip_left ? a0 : L - a0;
                    if (a < xk) v += P * (xk - a);
                }
                r.curve[tip_left ? k : NDIV - k] = -v;
            }
            r.QL = *s.cant == 'L' ? w.Q : 0.0;
            r.QR = *s.cant == 'R' ? w.Q : 0.0;
            continue;
        }
        const Cmq& t = w.t;
        CurveSums sums;
        double m0mid;
        if (w.varying || !w.pts.empty()) {
            simple_moment(w, L);
            sums = curve_pass(StoredMoment{w.Mq.data()}, r.ML, r.MR, r.curve.data());
            m0mid = w.Mq[MID];
        } else {
            const UniformMoment um{w.x.data(), 0.5 * w.u, L};
            sums = curve_pass(um, r.ML, r.MR, r.curve.data());
            m0mid = um.one(MID);
        }
        r.CL = t.CL;
        r.CR = t.CR;
        r.M0 = m0mid;
        r.M0max = sums.m0max;
        r.Mc = in.m0_center ? m0mid - (r.ML + r.MR) / 2.0 : sums.cmax;
        r.QL = t.RL + (r.ML - r.MR) / L;
        r.QR = t.RR - (r.ML - r.MR) / L;
        // Deflection with the displacement held at zero at both supports.
        const double h = L / NDIV;
        const double yM = sums.sM * h * h / r.EI, yN = sums.sN * h * h / r.EI;
        const double th0 = -yN / L;
        r.delta_e = -(yM + th0 * (L * MID / NDIV)) * 1000.0;
        ws.th_start_[i] = th0;
        ws.th_end_[i] = sums.sT * h / r.EI + th0;
    }
    // Cantilevers hang from the end slope of the span beside them when the support rotates.
    for (size_t i = 0; i < n; ++i) {
        const SpanInput& s = in.spans[i];
        if (!s.cant) continue;
        SpanResult& r = ws.res_[i];
        const double* cv = r.curve.data();
        const double EI = r.EI;
        double tip;
        if (*s.cant == 'R') {
            const bool rot = in.cant_rot && i + 1 < n && !in.spans[i + 1].cant;
            const double ths = rot ? ws.th_start_[i + 1] : 0.0;
            tip = tip_displacement([cv, EI](int j) { return cv[NDIV - j] / EI; }, s.L, -ths);
        } else {
            const bool rot = in.cant_rot && i > 0 && !in.spans[i - 1].cant;
            const double ths = rot ? ws.th_end_[i - 1] : 0.0;
            tip = tip_displacement([cv, EI](int j) { return cv[j] / EI; }, s.L, ths);
        }
        r.delta_e = -tip * 1000.0;
    }
    for (size_t i = 0; i < n; ++i) {
        SpanResult& r = ws.res_[i];
        r.delta = r.delta_e * in.kdef;
        r.dL = r.L > 0 ? std::fabs(r.delta) / (r.L * 1000.0) : 0.0;
        r.DL = in.spans[i].D / (r.L * 1000.0);
        // Extreme inputs can still overflow; such a result is no result.
        entry::FiniteCheck fin;
        fin({r.ML, r.MR, r.QL, r.QR, r.EI, r.delta_e, r.delta})(r.Mc)(r.curve);
        fin.require(std::to_string(i + 1) + "番目の梁");
    }
}

namespace {

bool has_deflection_curve(const SpanResult& r) {
    return !r.cant && r.curve.size() == static_cast<size_t>(NPTS) && r.L > 0;
}

}  // namespace

std::vector<double> deflection_curve(const SpanResult& r) {
    if (!has_deflection_curve(r)) return {};
    // The trapezoid rule twice from zero slope and displacement, then the rotation that brings
    // the far support back to zero.
    const double h = r.L / NDIV, inv = 1.0 / r.EI;
    std::vector<double> y(NPTS);
    double th = 0.0, yy = 0.0, kprev = r.curve[0] * inv;
    y[0] = 0.0;
    for (int k = 1; k <= NDIV; ++k) {
        const double kap = r.curve[k] * inv;
        const double thn = th + (kprev + kap) / 2.0 * h;
        yy += (th + thn) / 2.0 * h;
        y[k] = yy;
        th = thn;
        kprev = kap;
    }
    const double th0 = -y[NDIV] / r.L;
    for (int k = 0; k <= NDIV; ++k) y[k] += th0 * (h * k);
    return y;
}

namespace {

// The deflection curves of up to 2·G ordinary spans at once, two in each V2 (a missing one runs
// as a span without curvature into `spare`): the operations of deflection_curve lane by lane, so
// each curve comes out the same bits. A curve is two running sums whose every step waits for the
// one before; the curves side by side share that wait.
template <int G>
void deflection_group(SpanResult* const* sp, int count, double* spare) {
    static const std::array<double, NPTS> no_curve{};
    const double* c[2 * G];
    double* y[2 * G];
    double hs[2 * G], inv[2 * G], Ls[2 * G];
    for (int j = 0; j < 2 * G; ++j) {
        SpanResult* r = j < count ? sp[j] : nullptr;
        if (r) r->y.resize(NPTS);
        c[j] = r ? r->curve.data() : no_curve.data();
        y[j] = r ? r->y.data() : spare + j * NPTS;
        hs[j] = r ? r->L / NDIV : 0.0;
        inv[j] = r ? 1.0 / r->EI : 0.0;
        Ls[j] = r ? r->L : 1.0;
    }
    V2 h[G], iv[G], th[G], yy[G], kprev[G];
    const V2 half = splat(0.5);  // x·0.5 is x/2 exactly
    for (int g = 0; g < G; ++g) {
        h[g] = lanes(hs[2 * g], hs[2 * g + 1]);
        iv[g] = lanes(inv[2 * g], inv[2 * g + 1]);
        th[g] = yy[g] = splat(0.0);
        kprev[g] = load_apart(c[2 * g], c[2 * g + 1]) * iv[g];
        y[2 * g][0] = y[2 * g + 1][0] = 0.0;
    }
    for (int k = 1; k <= NDIV; ++k)
        for (int g = 0; g < G; ++g) {
            const V2 kap = load_apart(c[2 * g] + k, c[2 * g + 1] + k) * iv[g];
            const V2 thn = th[g] + (kprev[g] + kap) * half * h[g];
            yy[g] = yy[g] + (th[g] + thn) * half * h[g];
            store_apart(y[2 * g] + k, y[2 * g + 1] + k, yy[g]);
            th[g] = thn;
            kprev[g] = kap;
        }
    for (int j = 0; j < count; ++j) {
        const double th0 = -y[j][NDIV] / Ls[j], hj = hs[j];
        double* yj = y[j];
        for (int k = 0; k <= NDIV; ++k) yj[k] += th0 * (hj * k);
    }
}

// deflection_curve of every ordinary span into its y, four spans at a time.
void deflection_curves(std::vector<SpanResult>& rs) {
    std::vector<SpanResult*> todo;
    for (auto& r : rs)
        if (has_deflection_curve(r)) todo.push_back(&r);
    // What the lanes without a span write.
    thread_local std::array<double, 4 * NPTS> spare;
    for (size_t i = 0; i < todo.size(); i += 4) {
        const int left = static_cast<int>(std::min<size_t>(4, todo.size() - i));
        if (left <= 2)
            deflection_group<1>(todo.data() + i, left, spare.data());
        else
            deflection_group<2>(todo.data() + i, left, spare.data());
    }
}

}  // namespace

std::vector<SpanResult> analyze(ojson& c, bool with_deflection_curve) {
    const BeamInput in = analysis_input(c);
    // One workspace per thread: its buffers stay mapped from one analysis to the next.
    thread_local Workspace ws;
    analyze(in, ws);
    std::vector<SpanResult> out = ws.spans();
    if (with_deflection_curve) deflection_curves(out);
    return out;
}

std::vector<SpanResult> rc_analyze(ojson& c) {
    std::vector<SpanResult> res = analyze(c, false);
    if (text_or(c, "m0_mode", M0_MAX) == M0_CENTER) return res;
    for (auto& r : res)
        if (!r.cant && r.Mc && *r.Mc <= 1e-9) r.Mc = r.curve[MID];
    return res;
}


ojson to_json(const SpanResult& r, bool with_curves) {
    ojson j = ojson::object();
    j["L"] = r.L;
    j["cant"] = r.cant ? ojson(std::string(1, *r.cant)) : ojson(nullptr);
    j["ML"] = r.ML;
    j["MR"] = r.MR;
    j["wself"] = r.wself;
    j["src"] = r.src;
    j["CL"] = opt_json(r.CL);
    j["CR"] = opt_json(r.CR);
    j["M0"] = opt_json(r.M0);
    if (!r.cant) j["M0max"] = opt_json(r.M0max);
    j["QL"] = r.QL;
    j["QR"] = r.QR;
    j["Mc"] = opt_json(r.Mc);
    if (with_curves) j["curve"] = r.curve;
    j["EI"] = r.EI;
    if (with_curves && !r.cant) j["y"] = r.y.empty() ? deflection_curve(r) : r.y;
    j["delta_e"] = r.delta_e;
    j["delta"] = r.delta;
    j["dL"] = r.dL;
    j["DL"] = r.DL;
    return j;
}

}  // namespace torvi::beam
