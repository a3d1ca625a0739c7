#pragma once
// Continuous-beam analysis: end moments by moment distribution (three distributions and two
// carry-overs, or repeated until converged), simple beams and cantilevers directly, the moment
// curve of every span and its deflection from the curvature integrated twice by the trapezoid
// rule. The mid-span deflection and the end slopes come from one weighted sum over the moment
// curve (the weights of the double trapezoid rule), so the deflection curve itself is built only
// when it is drawn (deflection_curve).
#include <array>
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
    SpanLoads loads;  // filled by analysis_input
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

// Reads and checks the inputs (the input errors of the analysis) except the loads.
BeamInput beam_input(const ojson& c);
// Every input of an analysis, loads included, read once: normalises a 片持梁 case in place
// (fix_cantilever), then beam_input and the loads of every span in order.
BeamInput analysis_input(ojson& c);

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

// The span result record under its field names; curve and y only when asked (y built from the
// curve when the result does not hold it).
ojson to_json(const SpanResult& r, bool with_curves = true);

// The deflection curve of an ordinary span, m upward positive at x = L·k/NDIV, zero at both
// supports; empty for a cantilever.
std::vector<double> deflection_curve(const SpanResult& r);

// The buffers of an analysis, kept from one analysis to the next: a second analysis of a beam of
// no more spans and point loads allocates nothing.
struct Workspace {
    // The results of the last analysis, one per span; y is left empty.
    const std::vector<SpanResult>& spans() const { return res_; }

    // The rest is the analysis' own working storage.
    struct Span {
        std::array<double, NPTS> x{};   // positions L·k/NDIV, m
        double xL = 0;                  // the L of x; 0 before the first analysis
        double u = 0;                   // the intensity that is the same everywhere, kN/m
        bool varying = false;           // whether q holds a load that varies along the span
        std::array<double, NPTS> q{};   // intensity (a cantilever's whole, else the varying part), kN/m
        // The accumulated moment of the varying part in units of h²/6, each half from its own
        // start, then the simple-span moment.
        std::array<double, NPTS> Mq{};
        double mid_m = 0, mid_v = 0, end_m = 0;  // at mid-span (moment, shear) and the end, same units
        std::vector<PointLoad> pts;
        Cmq t{0, 0, 0, 0};
        double M = 0, Q = 0;  // cantilever: fixed-end moment (magnitude) and shear
    };
    std::vector<Span> span_;
    std::vector<double> k_, mL_, mR_, ext_, fa_, fb_, dL_, dR_, th_start_, th_end_;
    std::vector<SpanResult> res_;
};

// Analyses typed input into the workspace (ws.spans()).
void analyze(const BeamInput& in, Workspace& ws);

// Member stiffness: EI/L when given, else φ·B·D³/L.
double _stiffness(const SpanInput& s);
double _stiffness(const ojson& span);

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

// Normalises a 片持梁 case in place (fix_cantilever), then analyses it; y only when asked.
std::vector<SpanResult> analyze(ojson& c, bool with_deflection_curve = true);
// analyze with the RC rule for spans that sag nowhere: they are checked at mid-span; no y.
std::vector<SpanResult> rc_analyze(ojson& c);

}  // namespace torvi::beam
