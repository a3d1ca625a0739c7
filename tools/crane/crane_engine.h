#pragma once
// Moving-load envelopes and checks of a crane runway girder: the wheel train (and the reversed
// train) is moved over the strong-axis and the weak-axis models in small steps, the envelopes of
// moment, shear, deflection and reaction are kept per section and support, and every span gets
// its allowable stresses, its biaxial bending, shear and deflection checks and a verdict.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/data_file.h"
#include "tools/crane/crane_beam.h"
#include "tools/crane/crane_case.h"
#include "tools/crane/crane_sections.h"
#include "tools/sbeam/steel_allow.h"

namespace torvi::crane {

// Limits that keep every case within a user's pause.
inline constexpr int MAX_NDIV = 200;
inline constexpr int MAX_WEAK_SUPPORTS = 20;
inline constexpr double MAX_POSITIONS = 50000;

// A train position: the train (0 forward, 1 reversed) and the leading wheel's coordinate, m.
struct PosTag {
    int train = 0;
    double pos = 0;
    bool operator==(const PosTag&) const = default;
};

struct SectionResult {
    size_t span = 0;  // span of this axis's model (for the weak axis the sub-span)
    double x = 0, X = 0;
    double Mmax = 0, Mmin = 0, Qmax = 0, Qmin = 0, D = 0;  // kN·m, kN, mm
    PosTag Mpos, Mnpos;
};

struct SupportResult {
    double X = 0;
    double Rmax = 0, Rmin = 0;  // kN; the weak axis keeps Rmin 0
};

struct AxisRecord {
    std::shared_ptr<const Beam> beam;
    std::shared_ptr<const Influence> inf;
    std::vector<SectionResult> sections;
    std::vector<SupportResult> supports;
    std::vector<std::vector<WheelAt>> trains;
    double Lt = 0;
    double wd = 0, w_self = 0, w_fix = 0;  // kN/m
    std::string axis;                      // "強軸" or "弱軸"
    // Dead-load deflection of every section, mm (0 on the weak axis).
    std::vector<double> Dd;
};

struct Allowables {
    double F = 0, ft = 0, fs = 0, fb = 0;  // N/mm²
    double lb = 0, lb_in = 0;              // m
    std::optional<sbeam::LtbDetail> fbinfo;
};

struct CheckRecord {
    double r = 0, Mx = 0, My = 0, sx = 0, sy = 0;
    PosTag pos;
    double x = 0;
    double Zy = 0, Afl = 0, tau_y = 0, r_tau_y = 0;
    bool ok = false;
};

struct SpanResult {
    double L = 0;
    int n = 0;
    std::string label;
    MemberProps props;
    Allowables allow;
    double Mmax = 0, Mmax_x = 0;
    PosTag Mmax_pos;
    double Mmin = 0;
    PosTag Mmin_pos;
    double Qmax = 0, Qmax_x = 0;
    double D = 0, D_x = 0, dL = 0;
    double Dc = 0, Dc_x = 0, Dc_dx = 0, Dc_dy = 0, dLc = 0;
    bool d_ok = false;
    double My_max = 0;
    PosTag My_max_pos;
    double My_min = 0;
    PosTag My_min_pos;
    double Qy = 0;
    double Dy = 0, Dy_x = 0, dLy = 0;
    double tau_x = 0, r_tau_x = 0;
    // Per weak-axis option, in the order of `opts`.
    std::vector<std::pair<std::string, CheckRecord>> chk;
    bool ok = false;
    const CheckRecord* check(const std::string& opt) const;
};

struct CraneResult {
    AxisRecord strong, weak;
    std::vector<SpanResult> spans;
    std::vector<MemberProps> props;
    std::vector<Allowables> allow;
    std::vector<std::string> opts;  // "full", "flange"
    bool iy_flange = false;
    bool all_ok = false;
};

// Never changed once made: the window shares it between its views.
using CraneResultPtr = std::shared_ptr<const CraneResult>;

// InputErrors: no spans or wheels, members that differ or cannot be evaluated, spans or
// stiffness not positive, a negative spacing, E or fixed load, a number that is not finite,
// and the limits (spans, wheels, ndiv, weak supports, train positions). The case is not changed.
CraneResultPtr calculate(const ojson& c);

// The weak-axis model: n + 1 sub-spans per span, as (girder span, sub-span length).
std::vector<std::pair<size_t, double>> weak_spans(const ojson& c);
std::vector<Allowables> allowables(const ojson& c, const std::vector<MemberProps>& props);

struct Governing {
    std::vector<std::pair<std::string, std::pair<size_t, CheckRecord>>> bend, tau_y;
    size_t tau_x = 0, dx = 0, dy = 0, dc = 0;
    struct Main {
        size_t span = 0;
        CheckRecord chk;
        std::string opt;
    } main;
};
Governing governing(const CraneResult& R);

// Reactions (dead load included) of every support at one position of train t, kN.
std::vector<double> reactions_at(const AxisRecord& ax, int t, double pos);
// Deflections (dead load included) of every section at one position, mm.
std::vector<double> deflection_at(const AxisRecord& ax, int t, double pos);
// The bending moment diagram (dead load included) at one position: per span of the axis's model
// the points (X, moment), the loads' own points among them.
std::vector<std::pair<size_t, std::vector<std::pair<double, double>>>> moment_diagram(const AxisRecord& ax, int t,
                                                                                       double pos,
                                                                                       int per_span = 150);

ojson to_json(const PosTag& p);
ojson to_json(const Allowables& a);
ojson to_json(const CheckRecord& c);
ojson to_json(const SpanResult& s);
// The result as torvi-calc prints it: span results and both axes' supports; with full, the
// sections too.
ojson to_json(const CraneResult& R, bool full);

}  // namespace torvi::crane
