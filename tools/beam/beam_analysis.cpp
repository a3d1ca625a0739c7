#include "tools/beam/beam_analysis.h"

#include <algorithm>
#include <cmath>

#include "core/input_error.h"
#include "core/numbers.h"

namespace torvi::beam {

namespace {

std::string span_no(size_t i) { return std::to_string(i + 1); }

// L, B or D of a span; a value that does not read counts as a bad size.
double size_value(const ojson& s, const char* key, size_t i) {
    std::optional<double> v;
    try {
        v = opt_number(s, key, key);
    } catch (const InputError&) {
        v.reset();
    }
    if (!v || !finite(*v) || *v <= 0) throw InputError(span_no(i) + "番目の梁の L・B・D を確認してください");
    return *v;
}

}  // namespace

BeamInput beam_input(const ojson& c) {
    BeamInput in;
    const ojson& spans = spans_of(c);
    if (spans.empty()) throw InputError("スパンがありません");
    in.beam_type = text_or(c, "beam_type", BT_CONT);
    in.exact = text_or(c, "method", METHOD_FIXED) != METHOD_FIXED;
    in.fix_L = number_or(c, "fix_L", 0.0, "左端の固定度");
    in.fix_R = number_or(c, "fix_R", 0.0, "右端の固定度");
    in.mapp_L = number_or(c, "mapp_L", 0.0, "左端の作用モーメント");
    in.mapp_R = number_or(c, "mapp_R", 0.0, "右端の作用モーメント");
    in.mapp_at_support = flag_or(c, "mapp_at_support", false);
    in.m0_center = text_or(c, "m0_mode", M0_MAX) == M0_CENTER;
    in.kdef = number_or(c, "kdef", 8.0, "変形増大係数");
    in.cant_rot = flag_or(c, "cant_rot", true);
    const int n = static_cast<int>(spans.size());
    const std::string cl = [&] {
        auto it = c.find("cantilever");
        if (it == c.end() || !it->is_string()) throw InputError("片持梁の位置 を確認してください");
        return it->get<std::string>();
    }();
    for (size_t i = 0; i < spans.size(); ++i) {
        SpanInput s;
        s.L = size_value(spans[i], "L", i);
        s.B = size_value(spans[i], "B", i);
        s.D = size_value(spans[i], "D", i);
        s.cant = cant_side_of(n, cl, static_cast<int>(i));
        in.spans.push_back(s);
    }
    std::optional<double> E;
    try {
        E = opt_number(c, "E", "ヤング係数");
    } catch (const InputError&) {
        E.reset();
    }
    if (!E || !(*E > 0)) throw InputError("ヤング係数を入力してください");
    in.E = *E;
    // A stiffness of zero or less would divide the curvature by zero.
    for (size_t i = 0; i < spans.size(); ++i) {
        SpanInput& s = in.spans[i];
        s.EI = opt_number(spans[i], "EI", "曲げ剛性 EI");
        if (s.EI) {
            if (!(*s.EI > 0)) throw InputError(span_no(i) + "番目の梁の曲げ剛性 EI を確認してください");
        } else {
            s.phi = number_or(spans[i], "phi", 1.0, "剛性倍率 φ");
            if (!(s.phi > 0)) throw InputError(span_no(i) + "番目の梁の剛性倍率 φ は正の値を入力してください");
        }
    }
    // A factor of 0 would remove the deflection check altogether.
    if (!(in.kdef > 0)) throw InputError("変形増大係数を確認してください");
    return in;
}

double _stiffness(const SpanInput& s) {
    if (s.EI) return *s.EI / s.L;
    return s.phi * s.B * s.D * s.D * s.D / s.L;
}

namespace {

// The distribution with the fixed-end terms of the ordinary spans already computed.
std::vector<std::pair<double, double>> distribute(const BeamInput& in, const std::vector<SpanLoad>& sl,
                                                  const std::vector<Cmq>& terms, bool exact, int* cycles) {
    const size_t n = in.spans.size();
    // An end fixity outside 0..1 makes the repeated distribution diverge.
    for (double f : {in.fix_L, in.fix_R})
        if (!(f >= 0.0 && f <= 1.0)) throw InputError("端部の固定度は 0～1 の範囲で入力してください");
    std::vector<double> k(n), mL(n), mR(n);
    for (size_t i = 0; i < n; ++i) {
        const SpanInput& s = in.spans[i];
        if (s.cant) {
            k[i] = 0.0;
            const double M = sl[i].cant_moment(*s.cant).first;
            mL[i] = *s.cant == 'R' ? 0.0 : -M;
            mR[i] = *s.cant == 'R' ? M : 0.0;
        } else {
            k[i] = _stiffness(s);
            const Cmq& t = terms[i];
            mL[i] = -t.CL;
            mR[i] = t.CR;
        }
    }
    // Applied joint moments; joint j lies between span j - 1 and span j.
    std::vector<double> ext(n + 1, 0.0);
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
    std::vector<double> fa(n + 1, 0.0), fb(n + 1, 0.0);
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
    std::vector<double> dL(n), dR(n);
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
    std::vector<std::pair<double, double>> out(n);
    for (size_t i = 0; i < n; ++i) out[i] = {0.0 - mL[i], mR[i]};  // no negative zero at a pinned end
    return out;
}

std::vector<Cmq> terms_of(const BeamInput& in, const std::vector<SpanLoad>& sl) {
    std::vector<Cmq> t(in.spans.size(), Cmq{0, 0, 0, 0});
    for (size_t i = 0; i < t.size(); ++i)
        if (!in.spans[i].cant) t[i] = sl[i].cmq();
    return t;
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
    return distribute(in, sl, terms_of(in, sl), exact, cycles);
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

std::vector<SpanResult> analyze(ojson& c) {
    if (!c.is_object()) throw InputError("検討データの形式が正しくありません");
    fix_cantilever(c);
    const BeamInput in = beam_input(c);
    const size_t n = in.spans.size();

    std::vector<SpanLoad> sl;
    sl.reserve(n);
    for (size_t i = 0; i < n; ++i) sl.emplace_back(c, static_cast<int>(i));

    const std::vector<Cmq> terms = terms_of(in, sl);
    std::vector<std::pair<double, double>> ends(n, {0.0, 0.0});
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
                ends[*first].first += in.mapp_L;
                ends[*last].second += in.mapp_R;
            }
        }
    } else {
        ends = distribute(in, sl, terms, in.exact, nullptr);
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
            const double t = static_cast<double>(k) / NDIV;  // x/L
            r.curve[k] = M0[k] - (r.ML * (1.0 - t) + r.MR * t);
        }
        r.CL = t.CL;
        r.CR = t.CR;
        r.M0 = M0[MID];
        r.M0max = *std::max_element(M0.begin(), M0.end());
        r.Mc = in.m0_center ? M0[MID] - (r.ML + r.MR) / 2.0 : *std::max_element(r.curve.begin(), r.curve.end());
        r.QL = t.RL + (r.ML - r.MR) / s.L;
        r.QR = t.RR - (r.ML - r.MR) / s.L;
        // Deflection with the displacement held at zero at both supports.
        std::copy(L.x.begin(), L.x.end(), xs.begin());
        std::vector<double> kap(NPTS);
        for (int k = 0; k <= NDIV; ++k) kap[k] = r.curve[k] / r.EI;
        auto [th, y] = _integrate_curve(xs, kap, 0.0, 0.0);
        const double th0 = -y[NDIV] / s.L;
        for (int k = 0; k <= NDIV; ++k) {
            th[k] += th0;
            y[k] += th0 * xs[k];
        }
        r.delta_e = -y[MID] * 1000.0;
        r.y = std::move(y);
        th_start[i] = th[0];
        th_end[i] = th[NDIV];
    }
    // Cantilevers hang from the end slope of the span beside them when the support rotates.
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
            std::reverse(kap.begin(), kap.end());
            tip = _integrate_curve(xs, kap, 0.0, -ths).second[NDIV];
        } else {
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
        // Extreme inputs can still overflow; such a result is no result.
        const bool sound = finite(r.ML) && finite(r.MR) && finite(r.QL) && finite(r.QR) && finite(r.EI) &&
                           finite(r.delta_e) && finite(r.delta) && (!r.Mc || finite(*r.Mc));
        if (!sound) throw InputError(std::to_string(i + 1) + "番目の梁の計算結果が数値になりません（入力を確認してください）");
    }
    return out;
}

std::vector<SpanResult> rc_analyze(ojson& c) {
    std::vector<SpanResult> res = analyze(c);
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
    if (with_curves && !r.cant) j["y"] = r.y;
    j["delta_e"] = r.delta_e;
    j["delta"] = r.delta;
    j["dL"] = r.dL;
    j["DL"] = r.DL;
    return j;
}

}  // namespace torvi::beam
