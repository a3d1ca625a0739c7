#pragma once
// Long-term allowable stresses of the allowable-stress steel design: limiting slenderness,
// compression and bending with lateral-torsional buckling (current and old rule). N/mm2.
#include <optional>
#include <string>

#include "core/data_file.h"
#include "tools/sbeam/steel_sections.h"

namespace torvi::sbeam {

// How fb was reduced for lateral buckling. The current rule fills Me, My, lam_b, plb, elb;
// the old rule fills fb1, fb2.
struct LtbDetail {
    bool old_rule = false;
    double Me = 0, My = 0, lam_b = 0, plb = 0, elb = 0;  // N·mm, N·mm, -, -, -
    double fb1 = 0, fb2 = 0;                              // N/mm2
    double C = 1.0;
    std::string how;
    ojson to_json() const;
};

struct FbResult {
    double fb = 0;                     // long-term allowable bending stress, ≤ F/1.5
    std::optional<LtbDetail> detail;   // none when no lateral buckling applies
};

// Limiting slenderness Λ = √(π²E/(0.6F)).
double lam_limit(double F);
// Long-term allowable compressive stress at slenderness lam.
double fc_allow(double F, double lam);

// Current rule (λb, pλb, eλb). lb in mm. Without C, brace_at_check chooses C = 1.75 and
// pλb = 0.6, else C = 1.0 and pλb = 0.3.
FbResult fb_new(const SectionProps& p, double F, double lb, bool brace_at_check,
                std::optional<double> C = std::nullopt, std::optional<double> plb = std::nullopt,
                const std::string& how = "");
// Old rule: the larger of fb1 and fb2 (plates go by the current rule; plb is not used).
FbResult fb_old(const SectionProps& p, double F, double lb, bool brace_at_check,
                std::optional<double> C = std::nullopt, std::optional<double> plb = std::nullopt,
                const std::string& how = "");

}  // namespace torvi::sbeam
