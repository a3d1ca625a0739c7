#pragma once
// The beam analysis as it was before the single-pass workspace: every span's load terms from
// SpanLoad, the moment curve from m0_curve and the deflection by integrating the curvature step by
// step. Kept only in the tests, as the reference the faster analysis is compared with.
#include <vector>

#include "tools/beam/beam_analysis.h"

namespace torvi::beam::reference {

std::vector<SpanResult> analyze(ojson& c);

}  // namespace torvi::beam::reference
