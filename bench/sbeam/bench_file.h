// The steel beam cases of the benchmarks: a three-span member with automatic selection on every
// span, and a data file of 100 cases of mixed kinds.
#pragma once
#include <QTemporaryDir>

#include "core/data_file.h"
#include "tools/sbeam/sbeam_calc.h"

namespace torvi::bench_sbeam {

using namespace torvi::sbeam;

inline ojson uni(double A, double w, bool weak = false) {
    ojson l{{"shape", "uni"}, {"prm", {{"A", A}, {"w", w}}}, {"both", false}, {"desc", ""}};
    if (weak) l["weak"] = true;
    return l;
}

inline ojson three_span_auto() {
    ojson c = new_case_multi("B1");
    c["bolt_std"] = false;
    c["spans"] = ojson::array();
    const double Ls[] = {6.0, 7.2, 5.4};
    for (double L : Ls) {
        ojson s = new_span(L);
        s["lb"] = L / 2;
        s["loads"] = ojson::array({uni(2.5, 6.0)});
        c["spans"].push_back(s);
    }
    sync_axes(c);
    return c;
}

// 100 cases of mixed kinds: automatic and fixed sizes, weak-axis loads, wind beams with weak-axis
// supports, cantilevers.
inline QString write_100(const QTemporaryDir& dir) {
    ojson cases = ojson::array();
    for (int k = 0; k < 100; ++k) {
        ojson c = k % 4 == 0 ? sample_case_weak() : three_span_auto();
        c["title"] = "B" + std::to_string(k + 1);
        if (k % 4 == 1) c["spans"][1]["size"] = "H-400x200x8x13";
        if (k % 4 == 2) {
            c["member"] = "耐風梁";
            for (auto& s : c["spans"]) {
                s["n_sup"] = 2;
                s["loads"] = ojson::array({uni(2.0, 1.0, true)});
            }
        }
        if (k % 4 == 3) c["cantilever"] = "両端";
        cases.push_back(c);
    }
    ojson d = ojson::object();
    d["app"] = "SBeam";
    d["version"] = 2;
    d["cases"] = cases;
    d["floor_loads"] = ojson::array();
    d["std_joint"] = std_table_json(std_defaults());
    d["judge_limit"] = 1.0;
    d["fb_c_mode"] = "simple";
    const QString path = dir.filePath("bench.sbm");
    write_json_file(path, d, 1);
    return path;
}

}  // namespace torvi::bench_sbeam
