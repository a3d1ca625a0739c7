// The load record and the simple beam that the steel beam tests build their cases from.
#pragma once
#include <utility>

#include "core/data_file.h"
#include "tools/sbeam/sbeam_case.h"

namespace torvi::test {

// A load of the given shape and parameters, loaded on one side, on the weak axis when asked.
inline ojson steel_load(const char* shape, ojson prm, bool weak = false) {
    ojson l{{"shape", shape}, {"prm", std::move(prm)}, {"both", false}, {"desc", ""}};
    if (weak) l["weak"] = true;
    return l;
}

// A 6.0 m beam H-300x150x6.5x9 between X1 and X2 with a uniform load (A 2.0 m, w 5.0 kN/m2),
// lb 3.0 m, its own end bolts; the beam type is the new case's.
inline ojson steel_simple_beam() {
    ojson c = sbeam::new_case_multi("B1");
    c["bolt_std"] = false;
    c["axes"] = ojson::array({"X1", "X2"});
    ojson& s = c["spans"][0];
    s["L"] = 6.0;
    s["size"] = "H-300x150x6.5x9";
    s["lb"] = 3.0;
    s["loads"] = ojson::array({steel_load("uni", {{"A", 2.0}, {"w", 5.0}})});
    return c;
}

}  // namespace torvi::test
