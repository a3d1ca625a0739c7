#pragma once
// Cases shared by the view, steps and report tests of the joint tool.
#include "tools/rcjoint/joint_calc.h"

namespace torvi::rcjoint::test_cases {

inline ojson sample(int i) { return sample_cases().at(size_t(i)); }

// A ト joint in X with ldh 560 and the beam U inclined (cosθ 0.8) toward the left side.
inline ojson te_ldh() {
    ojson c = new_case("ト ldh");
    c["fc"] = "Fc27";
    c["Dx"] = 800.0;
    c["Dy"] = 700.0;
    c["hu"] = 3200.0;
    c["hl"] = 3600.0;
    c["ldhX"] = 560.0;
    c["L"]["none"] = true;
    c["D"]["none"] = true;
    ojson& R = c["R"];
    R["span"] = 6400.0;
    R["bb"] = 350.0;
    R["Db"] = 700.0;
    R["b1"] = 50.0;
    R["nt1"] = 4;
    R["nt2"] = 2;
    R["nb1"] = 3;
    ojson& U = c["U"];
    U["span"] = 5000.0;
    U["bb"] = 300.0;
    U["Db"] = 600.0;
    U["dia"] = "D22";
    U["nt1"] = 3;
    U["nb1"] = 2;
    U["slab"] = "なし";
    U["cos"] = 0.8;
    U["skew_side"] = "左側";
    c["X"]["pos"]["QD"] = 300.0;
    c["X"]["neg"]["QD"] = 250.0;
    return c;
}

// Sample 1 with its left beam inclined at cosθ 0.8 and the node moments worked out.
inline ojson inclined_left() {
    ojson c = sample(0);
    c["L"]["cos"] = 0.8;
    c["X"]["pos"]["Mb"] = "";
    c["X"]["pos"]["Mb2"] = "";
    return c;
}

}  // namespace torvi::rcjoint::test_cases
