/*
 * Computes moments, shears and deflections of a whole beam in plain sequential passes, as a
 * reference result. Loads and end moments come first, then each ordinary span is integrated for
 * its curve and end slopes, then the cantilevers, which may take over the slope of the span they
 * hang on. A last pass scales the deflections and rejects results that are not finite. Forces are
 * in kN and m, sections in mm, deflections in mm.
 */
#include "tests/tools/beam/reference_analysis.h"

#include <algorithm>
#include <cmath>

#include "core/input_error.h"
#include "core/numbers.h"

namespace torvi::beam::reference {

std::vector<SpanResult> analyze(ojson& c) {
    if (!c.is_object()) throw InputError("検討データの形式が正しくありません");
    // Takes c by reference and may change it, so it has to run before the input is read from c.
    fix_cantilever(c);
    const BeamInput in = beam_input(c);
    const size_t n = in.spans.size();

    std::vector<SpanLoad> sl;
    sl.reserve(n);
    for (size_t i = 0; i < n; ++i) sl.emplace_back(c, static_cast<int>(i));

    // Cantilevers keep zero terms; their moment and shear come from cant_moment.
    std::vector<Cmq> terms(n, Cmq{0, 0, 0, 0});
    for (size_t i = 0; i < n; ++i)
        if (!in.spans[i].cant) terms[i] = sl[i].cmq();
    std::vector<std::pair<double, double>> ends(n, {0.0, 0.0});
    // These types need no distribution: ordinary spans start with zero end moments, and a
    // cantilever has a moment only at its held end.
    if (in.beam_type == BT_SIMPLE || in.beam_type == BT_CANT) {
        for (size_t i = 0; i < n; ++i) {
            const FixedSide cs = in.spans[i].cant;
            if (!cs) continue;
            const double M = sl[i].cant_moment(*cs).first;
            ends[i] = *cs == 'R' ? std::pair{0.0, M} : std::pair{M, 0.0};
        }
        if (in.mapp_at_support) {
            std::optional<size_t> first, last;
            for (size_t i = 0; i < n; ++i)
                if (!in.spans[i].cant) {
                    if (!first) first = i;
                    last = i;
                }
            if (first) {
                // Applied support moments act on the outermost ordinary spans. With a cantilever
                // at index 0 and ordinary spans at 1 and 2, mapp_L goes to span 1 and mapp_R to
                // span 2.
                ends[*first].first += in.mapp_L;
                ends[*last].second += in.mapp_R;
            }
        }
    } else {
        ends = moment_distribution(in, sl, in.exact, nullptr);
    }

    const double E = in.E * 1e4;
    std::vector<SpanResult> out(n);
    std::vector<double> xs(NPTS);
    std::vector<double> th_start(n, 0.0), th_end(n, 0.0);
    for (size_t i = 0; i < n; ++i) {
        const SpanInput& s = in.spans[i];
        const SpanLoad& L = sl[i];
        SpanResult& r = out[i];
        r.L = s.L;
        r.cant = s.cant;
        r.ML = ends[i].first;
        r.MR = ends[i].second;
        r.wself = L.wself;
        r.src = L.src;
        // A given EI wins over the section. The 1e-9 turns N·mm² into kN·m²: 550 × 900 with E =
        // 20000 and φ = 1 gives 668250.
        r.EI = s.EI ? *s.EI : E * s.phi * s.B * s.D * s.D * s.D / 12.0 * 1e-9;
        if (s.cant) {
            r.curve = L.cant_curve(*s.cant);
            const double Q = L.cant_moment(*s.cant).second;
            r.QL = *s.cant == 'L' ? Q : 0.0;
            r.QR = *s.cant == 'R' ? Q : 0.0;
            continue;
        }
        const Cmq& t = terms[i];
        const std::vector<double> M0 = L.m0_curve();
        r.curve.resize(NPTS);
        for (int k = 0; k <= NDIV; ++k) {
            const double tk = static_cast<double>(k) / NDIV;
            // End moments are positive in hogging, so the straight line between them is taken off
            // the simple-beam curve.
            r.curve[k] = M0[k] - (r.ML * (1.0 - tk) + r.MR * tk);
        }
        r.CL = t.CL;
        r.CR = t.CR;
        r.M0 = M0[MID];
        r.M0max = *std::max_element(M0.begin(), M0.end());
        r.Mc = in.m0_center ? M0[MID] - (r.ML + r.MR) / 2.0 : *std::max_element(r.curve.begin(), r.curve.end());
        // Unequal end moments shift shear from one end to the other: ML = 100, MR = 60 and L = 8
        // move 5 kN, and the sum of both stays the same.
        r.QL = t.RL + (r.ML - r.MR) / s.L;
        r.QR = t.RR - (r.ML - r.MR) / s.L;
        std::copy(L.x.begin(), L.x.end(), xs.begin());
        std::vector<double> kap(NPTS);
        for (int k = 0; k <= NDIV; ++k) kap[k] = r.curve[k] / r.EI;
        auto [th, y] = _integrate_curve(xs, kap, 0.0, 0.0);
        // The first integration starts with zero slope, so the far end misses its support by
        // y[NDIV]. Rotating the whole line by th0 brings it back to zero.
        const double th0 = -y[NDIV] / s.L;
        for (int k = 0; k <= NDIV; ++k) {
            th[k] += th0;
            y[k] += th0 * xs[k];
        }
        // Sagging makes y negative; the sign change reports downward deflection as positive, in
        // mm.
        r.delta_e = -y[MID] * 1000.0;
        r.y = std::move(y);
        th_start[i] = th[0];
        th_end[i] = th[NDIV];
    }
    // A separate pass, because a cantilever may need the end slope of a span with a higher index.
    for (size_t i = 0; i < n; ++i) {
        const SpanInput& s = in.spans[i];
        if (!s.cant) continue;
        SpanResult& r = out[i];
        std::copy(sl[i].x.begin(), sl[i].x.end(), xs.begin());
        std::vector<double> kap(NPTS);
        for (int k = 0; k <= NDIV; ++k) kap[k] = r.curve[k] / r.EI;
        double tip;
        if (*s.cant == 'R') {
            const bool rot = in.cant_rot && i + 1 < n && !in.spans[i + 1].cant;
            const double ths = rot ? th_start[i + 1] : 0.0;
            // Integration has to start at the held end, here the right one, so the curvature is
            // reversed. Seen from that side the neighbour's slope changes sign.
            std::reverse(kap.begin(), kap.end());
            tip = _integrate_curve(xs, kap, 0.0, -ths).second[NDIV];
        } else {
            // Without rotation transfer, or without an ordinary neighbour, the held end counts as
            // fully fixed with slope 0.
            const bool rot = in.cant_rot && i > 0 && !in.spans[i - 1].cant;
            const double ths = rot ? th_end[i - 1] : 0.0;
            tip = _integrate_curve(xs, kap, 0.0, ths).second[NDIV];
        }
        r.delta_e = -tip * 1000.0;
    }
    for (size_t i = 0; i < n; ++i) {
        SpanResult& r = out[i];
        r.delta = r.delta_e * in.kdef;
        r.dL = r.L > 0 ? std::fabs(r.delta) / (r.L * 1000.0) : 0.0;
        r.DL = in.spans[i].D / (r.L * 1000.0);
        // A NaN or infinity would otherwise pass on into comparisons. Mc is tested only where it
        // exists, as cantilevers have none.
        const bool sound = finite(r.ML) && finite(r.MR) && finite(r.QL) && finite(r.QR) && finite(r.EI) &&
                           finite(r.delta_e) && finite(r.delta) && (!r.Mc || finite(*r.Mc));
        if (!sound) throw InputError(std::to_string(i + 1) + "番目の梁の計算結果が数値になりません（入力を確認してください）");
    }
    return out;
}

}  // namespace torvi::beam::reference
