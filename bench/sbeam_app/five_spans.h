// The steel beam's largest usual case, shared by its benchmarks: five continuous spans of 6 m,
// sizes chosen automatically, strong- and weak-axis loads.
#pragma once
#include <string>

#include "tools/sbeam/sbeam_calc.h"

namespace torvi::bench {

inline ojson sbeam_five_spans() {
    ojson c = sbeam::blank_case();
    c["title"] = "5スパン";
    c["spans"] = ojson::array();
    c["axes"] = ojson::array();
    for (int i = 0; i < 5; ++i) {
        ojson s = sbeam::new_span(6.0);
        s["lb"] = 2.0;
        s["loads"] = ojson::array({ojson{{"shape", "uni"}, {"prm", {{"A", 2.0}, {"w", 5.0}}}, {"both", true}, {"desc", ""}},
                                   ojson{{"shape", "uni"}, {"prm", {{"A", 1.0}, {"w", 1.0}}}, {"both", false}, {"desc", ""}, {"weak", true}}});
        c["spans"].push_back(s);
    }
    for (int i = 1; i <= 6; ++i) {
        std::string axis("X");
        axis.append(std::to_string(i));
        c["axes"].push_back(axis);
    }
    return c;
}

}  // namespace torvi::bench
