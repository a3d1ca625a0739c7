// The kinds of steel case the sample data file holds, for the report tests: the start-up sample,
// three spans with an automatic size ending in a cantilever, a wind beam on weak-axis supports
// and a stud in compression.
#pragma once
#include <vector>

#include "core/data_file.h"
#include "tools/sbeam/sbeam_case.h"

namespace torvi::test {

inline std::vector<ojson> steel_sample_kinds() {
    using namespace torvi::sbeam;
    auto uni = [](double width, double w, bool weak, const char* desc) {
        ojson l{{"shape", "uni"}, {"prm", {{"A", width}, {"w", w}}}, {"both", false}, {"desc", desc}};
        if (weak) l["weak"] = true;
        return l;
    };
    ojson three = new_case_multi("三連（自動設定・片持ち）");
    three["bolt_std"] = false;
    three["axes"] = ojson::array({"X1", "X2", "X3", "X4"});
    three["cantilever"] = "右端";
    three["spans"] = ojson::array();
    for (double L : {6.0, 7.2, 2.0}) {
        ojson s = new_span(L);
        s["size"] = L == 7.2 ? AUTO : "H-300x150x6.5x9";
        s["loads"] = ojson::array({uni(2.0, 5.0, false, "")});
        three["spans"].push_back(s);
    }
    three["spans"][2]["mark"] = "CB1";
    ojson wind = new_case_multi("耐風梁");
    wind["member"] = MEMBER_WIND;
    wind["beam_type"] = BT_SIMPLE;
    wind["spans"][0]["L"] = 5.0;
    wind["spans"][0]["size"] = "H-300x150x6.5x9";
    wind["spans"][0]["n_sup"] = 1;
    wind["spans"][0]["loads"] = ojson::array({uni(2.0, 1.5, true, "風圧")});
    ojson stud = new_case_multi("間柱");
    stud["member"] = MEMBER_STUD;
    stud["spans"][0]["L"] = 3.5;
    stud["spans"][0]["size"] = "H-200x100x5.5x8";
    stud["spans"][0]["N"] = 30.0;
    stud["comment"] = "軸力は上階からの鉛直荷重";
    return {sample_case_weak(), three, wind, stud};
}

}  // namespace torvi::test
