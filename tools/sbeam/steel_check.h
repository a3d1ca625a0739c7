#pragma once
// Check of one steel span for one section: bending about both axes, bending with axial force,
// web shear, end bolts and deflection at the left end, the in-span design point and the right end.
#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/data_file.h"
#include "tools/beam/beam_analysis.h"
#include "tools/sbeam/steel_allow.h"
#include "tools/sbeam/steel_sections.h"

namespace torvi::sbeam {

inline constexpr double CANT_LIMIT = 0.75;  // a cantilever ratio passes when below min(0.75, limit)
inline constexpr double LAM_LIMIT = 250.0;  // slenderness limit of studs

// A span result of the beam engine with the weak-axis supports of the steel engine's own solve:
// (a/L, reaction kN upward positive) of each support inside the span; empty without them.
struct AxisSpan : beam::SpanResult {
    std::vector<std::pair<double, double>> sub_sup;
};

struct MNTerms {
    std::string name;  // "c1", "c2", "t1", "t2"
    std::vector<double> terms;
    double sum() const;
};

struct CheckPos {
    std::optional<double> x;     // m from the left end; none for a cantilever's in-span position
    std::optional<double> M, Q;  // strong-axis moment and shear where checked
    double Mw = 0, Qw = 0;       // weak-axis magnitudes
    // bending (when M)
    double Mx = 0, My = 0, sbx = 0, sby = 0, rM = 0;
    std::pair<double, double> tM{0, 0};
    std::optional<double> rMN;
    std::optional<MNTerms> tMN;
    // shear and bolts (when Q)
    double r_web = 0, tau = 0, Qb = 0, rQ = 0;
    std::optional<double> r_bolt;
    std::string bolt_note;
};

struct SpanCheck {
    SectionProps props;
    std::string label;
    double F = 0, ft = 0, fb = 0, fs = 0;
    std::optional<double> fc;
    std::optional<LtbDetail> fbinfo;
    bool scallop = false;
    std::optional<double> scallop_r;
    double lam = 0, lb = 0, lky = 0, Ly = 0, Aw = 0, Zx_e = 0, dIs = 0;
    bool weak = false;
    std::array<double, 3> Mw{0, 0, 0};
    double dx = 0, dy = 0, N = 0, Ra = 0;
    int nb = 0;
    std::string bsize;
    bool bstd = false;
    std::array<CheckPos, 3> pos;
    double rM = 0;
    std::optional<double> rMN;
    double rQ = 0, delta = 0, dL = 0, dlim = 300;
    std::vector<std::pair<std::string, bool>> checks;
    bool ok = true, cant = false;
    double rlim = 1.0;
    bool auto_ = false;
    int kx = 0;  // index of the in-span point on the 720 intervals
};

// The span check record under its field names.
ojson to_json(const SpanCheck& k);

// The judgement rule of every ratio: a cantilever ratio must stay below min(0.75, limit).
bool ratio_ok(std::optional<double> ratio, bool cant = false);
// (Zx used, reduction of Ix) with the scallops of span i.
std::pair<double, double> scallop_zx(const ojson& c, const SectionProps& p, size_t i = 0);
// Checks span i of the case for section p with its strong-axis result r and, when the case has
// weak-axis loads, its weak-axis result rw.
SpanCheck check_span(const ojson& c, size_t i, const SectionProps& p, const AxisSpan& r,
                     const AxisSpan* rw = nullptr);
// (span index, λ) of the compressed or unloaded spans of a stud case; empty for other members.
std::vector<std::pair<size_t, double>> lam_checks(const ojson& c, const std::vector<SpanCheck>& checks);

}  // namespace torvi::sbeam
