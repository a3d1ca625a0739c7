#pragma once
// The load-shape catalogue and the loads of one span. Every load term is integrated
// numerically from the intensity sampled at NDIV equal intervals, whatever the shape, so a new
// shape needs only its width function.
#include <array>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/data_file.h"
#include "tools/beam/beam_case.h"

namespace torvi::beam {

constexpr int NDIV = 720;
constexpr int NPTS = NDIV + 1;
constexpr int MID = NDIV / 2;

struct ShapeDef {
    const char* key;
    const char* name;
    std::vector<std::string> params;
};
extern const std::vector<ShapeDef> LOAD_SHAPES;  // sixteen shapes of an ordinary span
extern const std::vector<ShapeDef> CANT_SHAPES;  // four shapes of a cantilever
extern const std::vector<std::string> SHAPE_KEYS;
extern const std::vector<std::string> CANT_KEYS;
extern const std::vector<std::string> POINT_SHAPES;
extern const std::map<std::string, std::string> SHAPE_NAME;                 // every key to its name
extern const std::map<std::string, std::vector<std::string>> SHAPE_PARAMS;  // every key to its parameters
// The catalogue entry of a key, or nullptr for a key outside the catalogue.
const ShapeDef* find_shape(const std::string& key);
bool is_point_shape(const std::string& key);
std::string shape_name(const std::string& key);  // SHAPE_NAME; empty outside the catalogue

// Parameter values of one load, a missing, empty or null value counting 0.
struct LoadParams {
    double A = 0, B = 0, C = 0, D = 0, P = 0, P1 = 0, P2 = 0, P3 = 0, n = 0, w = 0;
    double get(const std::string& key) const;
};
// strict: a value that is not a number is an input error; otherwise it counts 0.
LoadParams params_of(const ojson& prm, bool strict);

struct LoadShape {
    std::string shape;
    LoadParams prm;
    bool both = false;
};
LoadShape load_of(const ojson& load, bool strict);

using PointLoad = std::pair<double, double>;  // (position m, load kN)

enum class ShapeId {
    P_half, P_third, P_n, P1P2, uni, lin, part, tri45, tri, tripart, trap45, trap,
    dual_half, dual_a, tri_third, dual_ab, C_uni, C_tip, C_Pa, C_45, unknown
};
ShapeId shape_id(const std::string& key);  // ShapeId::unknown outside the catalogue
bool is_point(ShapeId s);

// The width function of a distributed shape at x (0 for point shapes and outside the catalogue).
double load_width(ShapeId id, const LoadParams& prm, double L, double x, char fixed = 'L');

// One load of a span as the analysis samples it: the factor m is 2 for a load on both sides.
struct SpanLoadItem {
    ShapeId id = ShapeId::unknown;
    LoadParams prm;
    double m = 1.0;
};

// The loads of one span read once: length, self weight, where the loads come from (src) and
// the fixed side of a cantilever ('L' for any other span).
struct SpanLoads {
    double L = 0, wself = 0;
    int src = 0;
    char fixed = 'L';
    std::vector<SpanLoadItem> items;
    std::string unknown;  // the first shape outside the catalogue, for its message
};
// Span i of a case with the checks and messages of SpanLoad(c, i); `out` keeps its buffers.
void read_span_loads(const ojson& c, int i, SpanLoads& out);
// The same on a case read once.
void read_span_loads(const CaseView& c, int i, SpanLoads& out);
// The input errors of a span's loads: its length, its self weight, an unknown shape, a row count.
void check_span_loads(const SpanLoads& s, int span_no);
// The NPTS positions L·k/NDIV.
void sample_positions(double L, double* x);
// The intensity at the positions x (sample_positions of s.L) into q, and the point loads kept
// on the span.
void sample_span(const SpanLoads& s, const double* x, double* q, std::vector<PointLoad>& pts);
// The same split in two: the intensity that is the same everywhere on the span (the self weight
// and the uniform loads, kN/m) is returned in `uniform`, the rest goes into q at the positions x
// only when some load varies along the span (`varying`; q is left as it was otherwise).
struct SampledSpan {
    double uniform = 0;
    bool varying = false;
};
SampledSpan sample_span_split(const SpanLoads& s, const double* x, double* q, std::vector<PointLoad>& pts);

double load_width(const std::string& shape, const LoadParams& prm, double L, double x, char fixed = 'L');
double load_width(const std::string& shape, const ojson& prm, double L, double x, char fixed = 'L');
// Unfiltered point loads of a point shape; empty for other shapes. A count n that is not
// finite or exceeds the span's NDIV intervals is an input error.
std::vector<PointLoad> point_loads(const std::string& shape, const LoadParams& prm, double L, char fixed = 'L');
std::vector<PointLoad> point_loads(const std::string& shape, const ojson& prm, double L, char fixed = 'L');
std::vector<std::string> load_warnings(const std::string& shape, const LoadParams& prm, double L);
std::vector<std::string> load_warnings(const std::string& shape, const ojson& prm, const ojson& L);
// The parameter keys shown and printed; an input error for a key outside the catalogue.
std::vector<std::string> shown_params(const std::string& shape, const LoadParams& prm);
std::vector<std::string> shown_params(const std::string& shape, const ojson& prm);

struct Cmq {
    double CL, CR, RL, RR;
};

// The loads of one span sampled at NPTS positions, with the load terms of the analysis.
class SpanLoad {
public:
    // Span i of a case: its self weight and the loads it takes (effective_loads).
    SpanLoad(const ojson& c, int i);
    // The same from plain values; the span number (1-based) names the span in messages.
    SpanLoad(double L, double wself, const std::vector<LoadShape>& loads, FixedSide fixed, int src = 0,
             int span_no = 1);

    double L = 0;
    double wself = 0;
    std::vector<LoadShape> loads;
    int src = 0;
    std::array<double, NPTS> x{};
    std::array<double, NPTS> q{};
    std::vector<PointLoad> pts;

    // Integral of q·f over the span by Simpson's rule on the NDIV intervals.
    template <class F>
    double _integrate(F f) const {
        const double h = L / NDIV;
        double s = q[0] * f(x[0]) + q[NDIV] * f(x[NDIV]);
        for (int k = 1; k < NDIV; ++k) s += (k % 2 ? 4.0 : 2.0) * q[k] * f(x[k]);
        return s * h / 3.0;
    }
    double total() const;
    Cmq cmq() const;
    // Shear and moment of the distributed load alone accumulated from x = 0.
    std::pair<std::vector<double>, std::vector<double>> _cum_dist() const;
    std::vector<double> m0_curve() const;
    // (fixed-end moment as a magnitude, fixed-end shear) of the span as a cantilever.
    std::pair<double, double> cant_moment(char fixed_side) const;
    std::vector<double> cant_curve(char fixed_side) const;

private:
    void init(const SpanLoads& s);
};

}  // namespace torvi::beam
