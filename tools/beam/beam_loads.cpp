/*
 * Defines the load shapes of a beam span and turns stored loads into sampled distributed load,
 * point loads, warnings and span results. A stored shape key is resolved to a ShapeId, which
 * selects either a width function (with_width) or a row of point loads (for_points).
 * read_span_loads and check_span_loads refuse bad input first, and the two samplers rely on that.
 * SpanLoad runs this path for one span: it fills x, q and pts once, and its moments and reactions
 * are computed from them. Sample positions x run from the left end, also for a cantilever held on
 * the right.
 */
#include "tools/beam/beam_loads.h"

#include <algorithm>
#include <cmath>

#include "core/input_error.h"
#include "core/members.h"
#include "core/numbers.h"
#include "core/text.h"

namespace torvi::beam {

// The order of the parameters is the order shown_params returns. A new shape also needs an entry
// in shape_id, or check_span_loads refuses it, and a case in with_width or for_points, or it adds
// no load.
const std::vector<ShapeDef> LOAD_SHAPES = {
    {"P_half", "集中荷重 L/2", {"P"}},
    {"P_third", "集中荷重 L/3（2点）", {"P"}},
    {"P_n", "等間隔集中荷重 n×P", {"P", "n"}},
    {"P1P2", "集中荷重 P1・P2・P3", {"A", "B", "C", "P1", "P2", "P3"}},
    {"uni", "等分布（負担幅A）", {"A", "w"}},
    {"lin", "台形分布（負担幅A→B）", {"A", "B", "w"}},
    {"part", "部分分布（区間A～A+B）", {"A", "B", "C", "D", "w"}},
    {"tri45", "三角形分布 45°", {"w"}},
    {"tri", "三角形分布（頂点A）", {"A", "B", "w"}},
    {"tripart", "部分三角形分布", {"A", "B", "C", "D", "w"}},
    {"trap45", "台形分布 45°", {"A", "w"}},
    {"trap", "台形分布（一般）", {"A", "B", "C", "D", "w"}},
    {"dual_half", "45°分布 L/2分割", {"A", "w"}},
    {"dual_a", "45°分布 A分割", {"A", "B", "w"}},
    {"tri_third", "45°分布 L/3分割", {"A", "w"}},
    {"dual_ab", "45°分布 A・B分割", {"A", "B", "C", "w"}},
};

const std::vector<ShapeDef> CANT_SHAPES = {
    {"C_uni", "等分布（負担幅A）", {"A", "w"}},
    {"C_tip", "先端集中", {"P"}},
    {"C_Pa", "集中（固定端からA）", {"A", "P"}},
    {"C_45", "45°分布（上限A）", {"A", "w"}},
};

static std::vector<std::string> keys_of(const std::vector<ShapeDef>& v) {
    std::vector<std::string> out;
    for (const auto& s : v) out.push_back(s.key);
    return out;
}

// Built from the two tables above during static initialisation, which follows the order of
// definition within a source file. Moved above LOAD_SHAPES or CANT_SHAPES, these would read
// vectors that are not constructed yet.
const std::vector<std::string> SHAPE_KEYS = keys_of(LOAD_SHAPES);
const std::vector<std::string> CANT_KEYS = keys_of(CANT_SHAPES);
// Must list the same shapes as is_point, which makes the test by id. A point shape left out of
// is_point would be sampled as a distributed load of width 0.
const std::vector<std::string> POINT_SHAPES = {"P_half", "P_third", "P_n", "P1P2", "C_tip", "C_Pa"};

static std::map<std::string, std::string> names_of() {
    std::map<std::string, std::string> m;
    for (const auto* v : {&LOAD_SHAPES, &CANT_SHAPES})
        for (const auto& s : *v) m[s.key] = s.name;
    return m;
}

static std::map<std::string, std::vector<std::string>> params_of_shapes() {
    std::map<std::string, std::vector<std::string>> m;
    for (const auto* v : {&LOAD_SHAPES, &CANT_SHAPES})
        for (const auto& s : *v) m[s.key] = s.params;
    return m;
}

// Like the key lists, these maps depend on both shape tables being constructed before them.
const std::map<std::string, std::string> SHAPE_NAME = names_of();
const std::map<std::string, std::vector<std::string>> SHAPE_PARAMS = params_of_shapes();

// The pointer refers to an entry of the constant tables, so callers do not own it; a key in
// neither table gives null and has to be tested for.
const ShapeDef* find_shape(const std::string& key) {
    for (const auto& s : LOAD_SHAPES)
        if (key == s.key) return &s;
    for (const auto& s : CANT_SHAPES)
        if (key == s.key) return &s;
    return nullptr;
}

bool is_point_shape(const std::string& key) {
    return std::find(POINT_SHAPES.begin(), POINT_SHAPES.end(), key) != POINT_SHAPES.end();
}

std::string shape_name(const std::string& key) {
    const ShapeDef* s = find_shape(key);
    return s ? s->name : "";
}

// ---- parameters -----------------------------------------------------------------------

double LoadParams::get(const std::string& k) const {
    // Names are case-sensitive, so P and p differ; an unknown name reads as 0, just like a
    // parameter that was not given.
    if (k == "A") return A;
    if (k == "B") return B;
    if (k == "C") return C;
    if (k == "D") return D;
    if (k == "P") return P;
    if (k == "P1") return P1;
    if (k == "P2") return P2;
    if (k == "P3") return P3;
    if (k == "n") return n;
    if (k == "w") return w;
    return 0.0;
}

// The message name of a parameter is made only for a value that is there: most loads give few of
// the ten parameters.
static double param_value(const ojson* v, const char* key, bool strict) {
    // An absent value is 0 in both modes. Strict lets the InputError of number_value through, so a
    // calculation stops; lenient turns it into 0, so warnings and display texts still come out for
    // a value that cannot be read.
    if (!v) return 0.0;
    if (strict) return number_value(v, (std::string("荷重の値 ") + key).c_str()).value_or(0.0);
    try {
        return number_value(v, key).value_or(0.0);
    } catch (const InputError&) {
        return 0.0;
    }
}

LoadParams params_of(const ojson& prm, bool strict) {
    LoadParams p;
    // Anything but an object leaves the defaults of LoadParams without an error, in strict mode
    // too; load_of therefore tests the type before it calls this.
    if (!prm.is_object()) return p;
    const ojson *A, *B, *C, *D, *P, *P1, *P2, *P3, *n, *w;
    find_members(prm, {{"A", &A}, {"B", &B}, {"C", &C}, {"D", &D}, {"P", &P}, {"P1", &P1}, {"P2", &P2},
                       {"P3", &P3}, {"n", &n}, {"w", &w}});
    p.A = param_value(A, "A", strict);
    p.B = param_value(B, "B", strict);
    p.C = param_value(C, "C", strict);
    p.D = param_value(D, "D", strict);
    p.P = param_value(P, "P", strict);
    p.P1 = param_value(P1, "P1", strict);
    p.P2 = param_value(P2, "P2", strict);
    p.P3 = param_value(P3, "P3", strict);
    p.n = param_value(n, "n", strict);
    p.w = param_value(w, "w", strict);
    return p;
}

LoadShape load_of(const ojson& load, bool strict) {
    LoadShape l;
    const ojson *shape, *prm, *both;
    find_members(load, {{"shape", &shape}, {"prm", &prm}, {"both", &both}});
    l.shape = std::string(text_view(shape, ""));
    if (prm) {
        // Parameters that are not a record would make the load vanish without a word.
        if (!prm->is_object()) throw InputError("荷重の形状「" + l.shape + "」のパラメータを確認してください");
        l.prm = params_of(*prm, strict);
    }
    // The flag is not applied to the parameters here; read_span_loads and the SpanLoad constructor
    // turn it into a load factor of 2.
    l.both = flag_value(both, false);
    return l;
}

// ---- widths and point loads -----------------------------------------------------------

namespace {

}  // namespace

ShapeId shape_id(const std::string& k) {
    // A key missing from this list becomes unknown. check_span_loads refuses that, whereas
    // load_width returns 0 and point_loads an empty list for it.
    static const std::vector<std::pair<const char*, ShapeId>> ids = {
        {"P_half", ShapeId::P_half}, {"P_third", ShapeId::P_third}, {"P_n", ShapeId::P_n},
        {"P1P2", ShapeId::P1P2},     {"uni", ShapeId::uni},         {"lin", ShapeId::lin},
        {"part", ShapeId::part},     {"tri45", ShapeId::tri45},     {"tri", ShapeId::tri},
        {"tripart", ShapeId::tripart}, {"trap45", ShapeId::trap45}, {"trap", ShapeId::trap},
        {"dual_half", ShapeId::dual_half}, {"dual_a", ShapeId::dual_a}, {"tri_third", ShapeId::tri_third},
        {"dual_ab", ShapeId::dual_ab}, {"C_uni", ShapeId::C_uni},   {"C_tip", ShapeId::C_tip},
        {"C_Pa", ShapeId::C_Pa},     {"C_45", ShapeId::C_45},
    };
    for (const auto& [key, id] : ids)
        if (k == key) return id;
    return ShapeId::unknown;
}

namespace {

// Linear from y0 at x0 to y1 at x1; y0 when the interval is empty or reversed.
double lin(double x0, double y0, double x1, double y1, double x) {
    // Also keeps a piece of zero length from dividing by zero. Otherwise, for example, from 1 at x
    // = 0 to 3 at x = 4, x = 1 gives 1 + 2 * 1 / 4 = 1.5.
    if (x1 <= x0) return y0;
    return y0 + (y1 - y0) * (x - x0) / (x1 - x0);
}

// 45° panels between consecutive boundaries, capped at h; the first pair holding x decides.
template <size_t N>
double panels(const std::array<double, N>& p, double h, double x) {
    for (size_t k = 0; k + 1 < N; ++k) {
        const double a = p[k], b = p[k + 1];
        // The tolerance keeps a sample that rounding puts just past a boundary inside a panel, and
        // the max turns its tiny negative distance into 0. With boundaries 0, 3, 6 and h = 1, x =
        // 2.5 gives min(2.5, 0.5, 1) = 0.5.
        if (a - 1e-12 <= x && x <= b + 1e-12) return std::max(0.0, std::min({x - a, b - x, h}));
    }
    return 0.0;
}

// Hands the width function of a distributed shape, as a function of x, to `use`; one switch per
// load, so sampling a span runs a tight loop over one formula.
template <class Use>
auto with_width(ShapeId s, const LoadParams& p, double L, char fixed, Use&& use) {
    // Each case passes its own lambda type, so `use` must be generic and return the same type for
    // all of them. The lambdas refer to p and to the local L, so they must be run inside `use` and
    // not stored.
    switch (s) {
        case ShapeId::uni:
        case ShapeId::C_uni: return use([&](double) { return p.A; });
        case ShapeId::lin: return use([&](double x) { return lin(0, p.A, L, p.B, x); });
        case ShapeId::part:
            // C and D are the widths at the two ends of the loaded interval, which starts at A and
            // is B long. A = 1, B = 2, C = 1, D = 2 gives 1.5 at x = 2 and 0 beyond x = 3.
            return use([&](double x) { return (p.A <= x && x <= p.A + p.B) ? lin(p.A, p.C, p.A + p.B, p.D, x) : 0.0; });
        case ShapeId::tri45: return use([&](double x) { return std::max(0.0, std::min(x, L - x)); });
        case ShapeId::tri: return use([&](double x) { return x <= p.A ? lin(0, 0, p.A, p.B, x) : lin(p.A, p.B, L, 0, x); });
        case ShapeId::tripart:
            // Rises from 0 at A to D at A + B and falls back to 0 at A + B + C, so B and C are
            // lengths and D is the peak width.
            return use([&](double x) {
                if (p.A <= x && x <= p.A + p.B) return lin(p.A, 0, p.A + p.B, p.D, x);
                if (p.A + p.B < x && x <= p.A + p.B + p.C) return lin(p.A + p.B, p.D, p.A + p.B + p.C, 0, x);
                return 0.0;
            });
        case ShapeId::trap45: return use([&](double x) { return std::max(0.0, std::min({x, L - x, p.A})); });
        case ShapeId::trap:
            // A and B are the lengths of the sloping ends, C and D the widths where they meet the
            // middle piece. With L = 6, A = 1, B = 2 and C = D = 1.5 the width is 0.75 at x = 0.5
            // and again at x = 5.
            return use([&](double x) {
                if (x <= p.A) return lin(0, 0, p.A, p.C, x);
                if (x >= L - p.B) return lin(L - p.B, p.D, L, 0, x);
                return lin(p.A, p.C, L - p.B, p.D, x);
            });
        case ShapeId::dual_half: return use([&](double x) { return panels(std::array<double, 3>{0, L / 2, L}, p.A, x); });
        case ShapeId::dual_a: return use([&](double x) { return panels(std::array<double, 3>{0, p.A, L}, p.B, x); });
        case ShapeId::tri_third:
            return use([&](double x) { return panels(std::array<double, 4>{0, L / 3, 2 * L / 3, L}, p.A, x); });
        case ShapeId::dual_ab:
            return use([&](double x) { return panels(std::array<double, 4>{0, p.A, p.A + p.B, L}, p.C, x); });
        case ShapeId::C_45:
            // The width equals the distance from the fixed end, capped at A, so the distance is
            // taken from x = L when the beam is held on the right.
            return use([&](double x) { return std::max(0.0, std::min(fixed == 'R' ? L - x : x, p.A)); });
        default: return use([](double) { return 0.0; });
    }
}

double width(ShapeId s, const LoadParams& p, double L, double x, char fixed) {
    return with_width(s, p, L, fixed, [x](auto&& f) { return f(x); });
}

// The count of a row of equal point loads; an input error when it cannot be laid on the span.
void check_points(ShapeId s, const LoadParams& p) {
    if (s != ShapeId::P_n) return;
    // Bounds the count before for_points casts it to int, since an infinite or too large value has
    // no defined conversion.
    if (!finite(p.n)) throw InputError("等間隔集中荷重の個数 n を確認してください");
    if (std::max(1.0, std::trunc(p.n)) > NDIV)
        throw InputError("等間隔集中荷重の個数 n は " + std::to_string(NDIV) + " 以下としてください（n = " +
                         fmt_g(p.n) + "）");
}

// Hands every point load (position, load) of a point shape to `give`, in order; the count of a
// row is checked beforehand (check_points).
template <class Give>
void for_points(ShapeId s, const LoadParams& p, double L, char fixed, Give&& give) {
    switch (s) {
        case ShapeId::P_half: give(L / 2, p.P); return;
        case ShapeId::P_third:
            give(L / 3, p.P);
            give(2 * L / 3, p.P);
            return;
        case ShapeId::P_n: {
            // The fraction of n is cut and a count below 1 becomes 1, as in check_points. The k
            // loads divide the span into k + 1 equal parts: L = 6 and n = 2 give positions 2 and
            // 4.
            const int k = static_cast<int>(std::max(1.0, std::trunc(p.n)));
            for (int i = 1; i <= k; ++i) give(L * i / (k + 1), p.P);
            return;
        }
        case ShapeId::P1P2:
            // B and C are steps from the load before, not distances from the support: A = 1, B =
            // 2, C = 1 places the loads at 1, 3 and 4.
            give(p.A, p.P1);
            give(p.A + p.B, p.P2);
            give(p.A + p.B + p.C, p.P3);
            return;
        case ShapeId::C_tip: give(fixed == 'R' ? 0.0 : L, p.P); return;
        case ShapeId::C_Pa: {
            // A is measured from the fixed end and one beyond the tip is moved to the tip. The
            // inner max keeps the upper bound from falling below 0, which std::clamp does not
            // allow. Held on the right with L = 2, A = 0.5 stands at x = 1.5.
            const double a = std::clamp(p.A, 0.0, std::max(L, 0.0));
            give(fixed == 'R' ? L - a : a, p.P);
            return;
        }
        default: return;
    }
}

std::vector<PointLoad> points(ShapeId s, const LoadParams& p, double L, char fixed) {
    // Has to come first, because for_points casts the count without testing it.
    check_points(s, p);
    std::vector<PointLoad> out;
    for_points(s, p, L, fixed, [&](double a, double P) { out.push_back({a, P}); });
    return out;
}

}  // namespace

double load_width(ShapeId id, const LoadParams& prm, double L, double x, char fixed) {
    return width(id, prm, L, x, fixed);
}

double load_width(const std::string& shape, const LoadParams& prm, double L, double x, char fixed) {
    return width(shape_id(shape), prm, L, x, fixed);
}

// Reads the parameters leniently: one that cannot be read counts as 0.
double load_width(const std::string& shape, const ojson& prm, double L, double x, char fixed) {
    return load_width(shape, params_of(prm, false), L, x, fixed);
}

std::vector<PointLoad> point_loads(const std::string& shape, const LoadParams& prm, double L, char fixed) {
    return points(shape_id(shape), prm, L, fixed);
}

// Unreadable parameters count as 0 here, but a P_n count above NDIV still throws an InputError
// through check_points.
std::vector<PointLoad> point_loads(const std::string& shape, const ojson& prm, double L, char fixed) {
    return point_loads(shape, params_of(prm, false), L, fixed);
}

// ---- warnings -------------------------------------------------------------------------

std::vector<std::string> load_warnings(const std::string& shape, const LoadParams& p, double L) {
    std::vector<std::string> out;
    // The negated comparison catches NaN along with zero and negative lengths. Without a usable L
    // no position can be judged, so the list stays empty.
    if (!(L > 0)) return out;
    const ShapeDef* def = find_shape(shape);
    if (!def) return out;
    // The same tolerance as in check_point_places and the samplers, so a point they accept on a
    // support is not reported here.
    const double e = 1e-9;
    const auto g = [](double v) { return fmt_g(v); };
    const auto out_of_span = [&](const char* name, double x) {
        if (x < -e || x > L + e)
            out.push_back(std::string("作用位置がスパン外となっています（") + name + " = " + g(x) + "m、L = " + g(L) +
                          "m）");
    };
    const auto has = [&](const char* k) {
        return std::find(def->params.begin(), def->params.end(), k) != def->params.end();
    };
    // 1. Negative dimensions.
    std::string neg;
    for (const auto& k : def->params) {
        // Just dimensions and the count are tested for sign; a negative force or w gives no
        // warning.
        if (k != "A" && k != "B" && k != "C" && k != "D" && k != "n") continue;
        if (p.get(k) < 0) neg += (neg.empty() ? "" : "・") + k;
    }
    if (!neg.empty()) out.push_back("寸法（" + neg + "）に負の値が入力されています");

    const ShapeId s = shape_id(shape);
    if (s == ShapeId::P1P2) {
        out_of_span("P1 の位置 A", p.A);
        // A step and force that are both 0 mean the load was not given, the rule shown_params
        // follows too. With B = 0 and P2 = 5 the position is still tested.
        if (p.B != 0 || p.P2 != 0) out_of_span("P2 の位置 A＋B", p.A + p.B);
        if (p.C != 0 || p.P3 != 0) out_of_span("P3 の位置 A＋B＋C", p.A + p.B + p.C);
        if (p.P1 == 0 && p.P2 == 0 && p.P3 == 0) out.push_back("集中荷重 P1・P2・P3 が 0 です（荷重なし）");
    } else if (s == ShapeId::P_half || s == ShapeId::P_third || s == ShapeId::P_n || s == ShapeId::C_tip ||
               s == ShapeId::C_Pa) {
        if (s == ShapeId::C_Pa) out_of_span("固定端からの距離 A", p.A);
        // A count below 1 is reported but not refused: for_points lays one load for it.
        if (s == ShapeId::P_n && p.n < 1) out.push_back("個数 n は 1 以上を入力してください");
        if (p.P == 0) out.push_back("集中荷重 P が 0 です（荷重なし）");
    } else {
        switch (s) {
            case ShapeId::part:
                if (p.B <= 0) out.push_back("区間の長さ B が 0 です");
                out_of_span("区間の終点 A＋B", p.A + p.B);
                break;
            case ShapeId::tri:
                out_of_span("頂点の位置 A", p.A);
                if (p.B <= 0) out.push_back("負担幅 B が 0 です");
                break;
            case ShapeId::tripart:
                out_of_span("終点 A＋B＋C", p.A + p.B + p.C);
                if (p.D <= 0) out.push_back("負担幅 D が 0 です");
                break;
            case ShapeId::trap:
                // The sloping ends may just meet, leaving no middle piece; past that they would
                // overlap.
                if (p.A + p.B > L + e)
                    out.push_back("作用位置がスパン外となっています（A＋B = " + g(p.A + p.B) + "m ＞ L = " + g(L) + "m）");
                if (p.C <= 0 && p.D <= 0) out.push_back("負担幅 C・D が 0 です");
                break;
            case ShapeId::dual_a:
                // A divider exactly on a support is reported as well, since it leaves a panel of
                // zero length.
                if (p.A <= 0 || p.A >= L)
                    out.push_back("作用位置がスパン外となっています（区切りの位置 A = " + g(p.A) + "m、L = " + g(L) + "m）");
                break;
            case ShapeId::dual_ab:
                if (p.A <= 0 || p.A + p.B >= L)
                    out.push_back("作用位置がスパン外となっています（区切りの位置 A・A＋B = " + g(p.A) + "・" +
                                  g(p.A + p.B) + "m、L = " + g(L) + "m）");
                break;
            case ShapeId::uni:
            case ShapeId::trap45:
            case ShapeId::dual_half:
            case ShapeId::tri_third:
            case ShapeId::C_uni:
            case ShapeId::C_45:
                if (p.A <= 0) out.push_back("負担幅 A が 0 です");
                break;
            case ShapeId::lin:
                if (p.A <= 0 && p.B <= 0) out.push_back("負担幅 A・B が 0 です");
                break;
            default: break;
        }
        if ((s == ShapeId::dual_a && p.B <= 0) || (s == ShapeId::dual_ab && p.C <= 0))
            out.push_back("負担幅の上限が 0 です");
        if (has("w") && p.w == 0) out.push_back("w が 0 です（荷重なし）");
    }
    return out;
}

// L is wrapped in an object because number_or looks its value up by key. A length that cannot be
// read becomes 0, for which the typed overload returns no warnings.
std::vector<std::string> load_warnings(const std::string& shape, const ojson& prm, const ojson& L) {
    double l = 0.0;
    try {
        l = number_or(ojson{{"L", L}}, "L", 0.0, "L");
    } catch (const InputError&) {
        l = 0.0;
    }
    return load_warnings(shape, params_of(prm, false), l);
}

std::vector<std::string> shown_params(const std::string& shape, const LoadParams& p) {
    const ShapeDef* def = find_shape(shape);
    // load_prm_text depends on this exception to leave its text empty for an unknown shape.
    if (!def) throw InputError("荷重の形状「" + shape + "」は使用できません");
    std::vector<std::string> out;
    for (const auto& k : def->params) {
        // A pair is hidden when its step and its force are both 0, so a force standing at the same
        // place as the one before stays visible. A and P1 are kept even at 0.
        if (shape == "P1P2" && (k == "B" || k == "P2") && p.B == 0 && p.P2 == 0) continue;
        if (shape == "P1P2" && (k == "C" || k == "P3") && p.C == 0 && p.P3 == 0) continue;
        out.push_back(k);
    }
    return out;
}

std::vector<std::string> shown_params(const std::string& shape, const ojson& prm) {
    return shown_params(shape, params_of(prm, false));
}

// ---- SpanLoad -------------------------------------------------------------------------

static std::string span_size_message(int span_no) {
    return std::to_string(span_no) + "番目の梁の L・B・D を確認してください";
}

// The index i must be valid, since spans is indexed without a test. The list and the unknown name
// in `out` are cleared, so one object can be reused from span to span; after an exception it may
// be partly filled and must not be used.
void read_span_loads(const CaseView& c, int i, SpanLoads& out) {
    const SpanView& s = c.spans[static_cast<size_t>(i)];
    out.L = required_value(s.L, "スパン L");
    out.wself = self_weight(s, c.gamma);
    const std::string cl = cantilever_of(c);
    auto [list, k] = effective_loads(c, cl, i);
    out.src = k;
    out.items.clear();
    out.unknown.clear();
    for (const auto& l : *list) {
        // Strict reading: a parameter that cannot be read stops the calculation instead of
        // counting as 0.
        const LoadShape typed = load_of(l, true);
        out.items.push_back({shape_id(typed.shape), typed.prm, typed.both ? 2.0 : 1.0});
        // Keeps the first unknown key, because the item holds just the id and check_span_loads
        // needs the name for its message.
        if (out.items.back().id == ShapeId::unknown && out.unknown.empty()) out.unknown = typed.shape;
    }
    // Where cant_side_of gives no side, 'L' is used; among the shapes C_45, C_tip and C_Pa look at
    // it.
    out.fixed = cant_side_of(static_cast<int>(c.spans.size()), cl, i).value_or('L');
    check_span_loads(out, i + 1);
}

// A point load that carries a load and stands off the span would be dropped unseen, and the
// beam pass without it: refused. (A cantilever's load beyond the tip stands at the tip.)
static void check_point_places(ShapeId id, const LoadParams& p, double L, int span_no) {
    // A load of 0 may stand anywhere, as it adds nothing. With L = 6, A = 4 and B = 3, a P2 of 10
    // would stand at 7 and is refused.
    const double e = 1e-9;
    const auto off = [&](double x, double P, const char* name) {
        if (P != 0 && (x < -e || x > L + e))
            throw InputError(std::to_string(span_no) + "番目の梁の集中荷重の位置 " + name + " = " + fmt_g(x) +
                             "m がスパン外です（L = " + fmt_g(L) + "m）");
    };
    if (id == ShapeId::P1P2) {
        off(p.A, p.P1, "A");
        off(p.A + p.B, p.P2, "A＋B");
        off(p.A + p.B + p.C, p.P3, "A＋B＋C");
    } else if (id == ShapeId::C_Pa) {
        // Capped at L because for_points moves a load beyond the tip to the tip, so a negative A
        // is what gets refused here.
        off(std::min(p.A, L), p.P, "A");
    }
}

void read_span_loads(const ojson& c, int i, SpanLoads& out) {
    const CaseView v(c);
    // The overload called below indexes the spans directly, so the range has to be tested here.
    if (i < 0 || i >= static_cast<int>(v.spans.size())) throw InputError("スパンがありません");
    read_span_loads(v, i, out);
}

void check_span_loads(const SpanLoads& s, int span_no) {
    // The first test also catches NaN, the second infinity. cmq and m0_curve divide by L and
    // depend on this.
    if (!(s.L > 0) || !finite(s.L)) throw InputError(span_size_message(span_no));
    if (!finite(s.wself)) throw InputError(std::to_string(span_no) + "番目の梁の自重を確認してください");
    for (const auto& l : s.items) {
        if (l.id == ShapeId::unknown) throw InputError("荷重の形状「" + s.unknown + "」は使用できません");
        check_points(l.id, l.prm);
        check_point_places(l.id, l.prm, s.L, span_no);
    }
}

// The loops over the samples run over the NDIV first ones, an even count the compiler can pair,
// and take the last one apart.
void sample_positions(double L, double* x) {
    // The array must have room for NDIV + 1 values. cmq and cumulate assume this even spacing of L
    // / NDIV.
    for (int k = 0; k < NDIV; ++k) x[k] = L * k / NDIV;
    x[NDIV] = L * NDIV / NDIV;
}

// Overwrites q and pts: q starts as the self-weight and collects the distributed loads, while
// point loads go to pts. The loads must have passed check_span_loads, because for_points does not
// check the count itself.
void sample_span(const SpanLoads& s, const double* x, double* q, std::vector<PointLoad>& pts) {
    const double L = s.L;
    pts.clear();
    std::fill(q, q + NPTS, s.wself);
    for (const auto& l : s.items) {
        if (is_point(l.id)) {
            // A point on a support whose position a sum of dimensions rounds just outside the
            // span (the editor accepts it within 1e-9) stays on the support; others outside drop.
            for_points(l.id, l.prm, L, s.fixed, [&](double a, double P) {
                if (a >= -1e-9 && a <= L + 1e-9) pts.push_back({std::clamp(a, 0.0, L), l.m * P});
            });
        } else {
            // The width function gives a length, and w times it is load per metre. For a uni load
            // with w = 20, A = 1.5 and factor 2, each sample gains 20 * 2 * 1.5 = 60.
            const double w = l.prm.w * l.m;
            if (w == 0) continue;
            with_width(l.id, l.prm, L, s.fixed, [&](auto&& f) {
                for (int k = 0; k < NDIV; ++k) q[k] += w * f(x[k]);
                q[NDIV] += w * f(x[NDIV]);
            });
        }
    }
}

// Adds up the same loads as sample_span but keeps the constant part, self-weight and the uni and
// C_uni loads, in out.uniform: a self-weight of 3 and a uni load with w = 5 and A = 2 give 13. q
// holds just the remaining loads and is written only when out.varying is set; otherwise it keeps
// its old contents and must not be read.
SampledSpan sample_span_split(const SpanLoads& s, const double* x, double* q, std::vector<PointLoad>& pts) {
    const double L = s.L;
    SampledSpan out;
    out.uniform = s.wself;
    pts.clear();
    for (const auto& l : s.items) {
        if (is_point(l.id)) {
            for_points(l.id, l.prm, L, s.fixed, [&](double a, double P) {
                if (a >= -1e-9 && a <= L + 1e-9) pts.push_back({std::clamp(a, 0.0, L), l.m * P});
            });
            continue;
        }
        const double w = l.prm.w * l.m;
        if (w == 0) continue;
        if (l.id == ShapeId::uni || l.id == ShapeId::C_uni) {
            out.uniform += w * l.prm.A;
            continue;
        }
        // Clears q at the first varying load alone; clearing it again later would lose what
        // earlier loads had added.
        if (!out.varying) std::fill(q, q + NPTS, 0.0);
        out.varying = true;
        // The parameters copied so that the stores into q cannot be taken to change them.
        const LoadParams prm = l.prm;
        with_width(l.id, prm, L, s.fixed, [&](auto&& f) {
            // These pointers promise the compiler that q and x do not overlap, so a caller must
            // pass two separate arrays.
            double* __restrict qq = q;
            const double* __restrict xx = x;
            for (int k = 0; k < NPTS; ++k) qq[k] += w * f(xx[k]);
        });
    }
    return out;
}

// Decides in both samplers whether a load goes through for_points or with_width.
bool is_point(ShapeId s) {
    return s == ShapeId::P_half || s == ShapeId::P_third || s == ShapeId::P_n || s == ShapeId::P1P2 ||
           s == ShapeId::C_tip || s == ShapeId::C_Pa;
}

// read_span_loads makes the checks and throws before anything is sampled. The loads are then read
// again because SpanLoads holds ids, while the member `loads` keeps each LoadShape with its key.
SpanLoad::SpanLoad(const ojson& c, int i) {
    SpanLoads s;
    read_span_loads(c, i, s);
    L = s.L;
    wself = s.wself;
    src = s.src;
    const ojson* list = effective_loads(c, i).first;
    for (const auto& l : *list) loads.push_back(load_of(l, true));
    init(s);
}

// Builds the span from typed values without a case record, under the same checks as the other
// constructor. span_no appears just in the error messages.
SpanLoad::SpanLoad(double L_, double wself_, const std::vector<LoadShape>& loads_, FixedSide fixed, int src_,
                   int span_no)
    : L(L_), wself(wself_), loads(loads_), src(src_) {
    SpanLoads s;
    s.L = L;
    s.wself = wself;
    s.src = src;
    s.fixed = fixed.value_or('L');
    for (const auto& l : loads) {
        s.items.push_back({shape_id(l.shape), l.prm, l.both ? 2.0 : 1.0});
        if (s.items.back().id == ShapeId::unknown && s.unknown.empty()) s.unknown = l.shape;
    }
    check_span_loads(s, span_no);
    init(s);
}

void SpanLoad::init(const SpanLoads& s) {
    // The positions must be filled first, since sample_span evaluates the widths at them.
    sample_positions(L, x.data());
    sample_span(s, x.data(), q.data(), pts);
}

double SpanLoad::total() const {
    // The self-weight is already part of q and must not be added again.
    double t = _integrate([](double) { return 1.0; });
    for (const auto& [a, P] : pts) t += P;
    return t;
}

// Fixed-end moments at the left and right, then the two reactions of the span as a simple beam.
// For P = 8 at a = 1 on L = 4 these are 8 * 1 * 9 / 16 = 4.5, 8 * 1 * 3 / 16 = 1.5, 8 * 3 / 4 = 6
// and 8 - 6 = 2.
Cmq SpanLoad::cmq() const {
    const double L2 = L * L;
    const double h = L / NDIV;
    double cl = 0, cr = 0, rl = 0, tot = 0;
    for (int k = 0; k <= NDIV; ++k) {
        // Weights 1, 4, 2, ..., 4, 1 of Simpson's rule, which needs an even NDIV. The rule is
        // exact for cubics, so a uniform load gives its moments without a sampling error.
        const double wk = (k == 0 || k == NDIV) ? 1.0 : (k % 2 ? 4.0 : 2.0);
        const double xk = x[k], qk = q[k] * wk;
        const double r = L - xk;
        cl += qk * xk * r * r;
        cr += qk * xk * xk * r;
        rl += qk * r;
        tot += qk;
    }
    // The common factors of Simpson's rule and the powers of L are applied once after the loop.
    // This must come before the point loads, which are added as finished values.
    const double s = h / 3.0;
    cl = cl * s / L2;
    cr = cr * s / L2;
    rl = rl * s / L;
    tot *= s;
    for (const auto& [a, P] : pts) {
        cl += P * a * (L - a) * (L - a) / L2;
        cr += P * a * a * (L - a) / L2;
        rl += P * (L - a) / L;
        tot += P;
    }
    return {cl, cr, rl, tot - rl};
}

// V is the load to the left of each sample and M its moment about that sample, both starting at 0.
// The steps are exact for q linear between samples: a constant q = 6 with h = 1 gives V = 6 and M
// = (12 + 6) / 6 = 3 after one step.
static std::pair<std::vector<double>, std::vector<double>> cumulate(const std::array<double, NPTS>& q, double h) {
    std::vector<double> V(NPTS, 0.0), M(NPTS, 0.0);
    for (int k = 1; k <= NDIV; ++k) {
        V[k] = V[k - 1] + (q[k - 1] + q[k]) / 2.0 * h;
        M[k] = M[k - 1] + V[k - 1] * h + (2.0 * q[k - 1] + q[k]) / 6.0 * h * h;
    }
    return {std::move(V), std::move(M)};
}

std::pair<std::vector<double>, std::vector<double>> SpanLoad::_cum_dist() const { return cumulate(q, L / NDIV); }

std::vector<double> SpanLoad::m0_curve() const {
    const auto Mq = cumulate(q, L / NDIV).second;
    std::vector<double> M0(NPTS);
    // The moment of a simple beam vanishes at x = L, so the left reaction from the distributed
    // load is the last value of Mq over L.
    const double slope = Mq[NDIV] / L;
    for (int k = 0; k <= NDIV; ++k) {
        double m = slope * x[k] - Mq[k];
        // The two branches are straight lines that meet at the load with the peak P * a * (L - a)
        // / L, which is 6 for P = 8, a = 1 and L = 4.
        for (const auto& [a, P] : pts) m += x[k] <= a ? P * (L - a) / L * x[k] : P * a * (L - x[k]) / L;
        M0[k] = m;
    }
    return M0;
}

// Returns the support moment and the total load. The lever arm is the distance from the fixed end,
// and a side other than 'R' counts as left. The moment lacks the minus sign that cant_curve gives
// top tension.
std::pair<double, double> SpanLoad::cant_moment(char fixed_side) const {
    double M;
    if (fixed_side == 'R') {
        const double l = L;
        M = _integrate([l](double xx) { return l - xx; });
        for (const auto& [a, P] : pts) M += P * (L - a);
    } else {
        M = _integrate([](double xx) { return xx; });
        for (const auto& [a, P] : pts) M += P * a;
    }
    return {M, total()};
}

// Moment of a cantilever held at x = L with its tip at x = 0, top tension negative.
static std::vector<double> tip_left_curve(const std::array<double, NPTS>& q, const std::array<double, NPTS>& x,
                                          const std::vector<PointLoad>& pts, double L) {
    // Seen from the free end no reaction enters: the moment at x is the load to its left times its
    // arm, which cumulate already gives. A load of 5 at the tip with L = 2 ends at -10 at the
    // support.
    const auto Mq = cumulate(q, L / NDIV).second;
    std::vector<double> m(NPTS);
    for (int k = 0; k <= NDIV; ++k) {
        double v = Mq[k];
        for (const auto& [a, P] : pts)
            if (a < x[k]) v += P * (x[k] - a);
        m[k] = -v;
    }
    return m;
}

std::vector<double> SpanLoad::cant_curve(char fixed_side) const {
    if (fixed_side == 'R') return tip_left_curve(q, x, pts, L);
    // A beam held on the left is mirrored, solved as one held on the right, and the curve reversed
    // back. x needs no mirroring, because the samples are evenly spaced and x[k] is then the
    // distance from the tip.
    std::array<double, NPTS> qm;
    for (int k = 0; k <= NDIV; ++k) qm[k] = q[NDIV - k];
    std::vector<PointLoad> pm;
    for (const auto& [a, P] : pts) pm.push_back({L - a, P});
    auto m = tip_left_curve(qm, x, pm, L);
    std::reverse(m.begin(), m.end());
    return m;
}

}  // namespace torvi::beam
