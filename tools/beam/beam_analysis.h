#pragma once
// Continuous-beam analysis: end moments by moment distribution (three distributions and two
// carry-overs, or repeated until converged), simple beams and cantilevers directly, the moment
// curve of every span and its deflection by integrating the curvature twice.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/data_file.h"
#include "tools/beam/beam_case.h"
#include "tools/beam/beam_loads.h"

namespace torvi::beam {

// The inputs of the analysis, read from a case with type checks.
struct SpanInput {
    double L = 0, B = 0, D = 0, phi = 1.0;
    std::optional<double> EI;  // flexural stiffness given by the steel engine, kN·m2
    FixedSide cant;
};

struct BeamInput {
    std::string beam_type;
    bool exact = false;  // method other than the fixed-moment method
    double fix_L = 0, fix_R = 0, mapp_L = 0, mapp_R = 0;
    bool mapp_at_support = false;
    bool m0_center = false;
    double kdef = 8.0;
    double E = 2.1;  // ×10⁴ N/mm2
    bool cant_rot = true;
    std::vector<SpanInput> spans;
};

// Reads and checks the inputs (the input errors of the analysis).
BeamInput beam_input(const ojson& c);

// The result of one span. Moments in kN·m (end moments top tension positive, curves bottom
// tension positive), forces kN, lengths m, deflections mm downward positive.
struct SpanResult {
    double L = 0;
    FixedSide cant;
    double ML = 0, MR = 0;
    double wself = 0;
    int src = 0;
    std::optional<double> CL, CR, M0, M0max, Mc;
    double QL = 0, QR = 0;
    std::vector<double> curve;
    double EI = 0;
    std::vector<double> y;  // m, upward positive; empty for a cantilever
    double delta_e = 0, delta = 0, dL = 0, DL = 0;
};

// The span result record under its field names; curve and y only when asked.
ojson to_json(const SpanResult& r, bool with_curves = true);

// Member stiffness: EI/L when given, else φ·B·D³/L.
double _stiffness(const SpanInput& s);

// End moments (ML, MR) per span, top tension positive. `cycles`, when given, receives the
// number of distribution cycles run.
std::vector<std::pair<double, double>> moment_distribution(const ojson& c, const std::vector<SpanLoad>& sl,
                                                           bool exact = false, int* cycles = nullptr);
std::vector<std::pair<double, double>> moment_distribution(const BeamInput& in, const std::vector<SpanLoad>& sl,
                                                           bool exact, int* cycles = nullptr);

// Trapezoid rule twice from y0 and th0 at x[0]: (slopes, displacements).
std::pair<std::vector<double>, std::vector<double>> _integrate_curve(const std::vector<double>& x,
                                                                    const std::vector<double>& curv, double y0,
                                                                    double th0);

// Normalises a 片持梁 case in place (fix_cantilever), then analyses it.
std::vector<SpanResult> analyze(ojson& c);
// analyze with the RC rule for spans that sag nowhere: they are checked at mid-span.
std::vector<SpanResult> rc_analyze(ojson& c);

}  // namespace torvi::beam
