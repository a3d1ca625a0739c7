// The steel beam tool in torvi-calc: reads the .sbm envelope (cases, floor_loads, std_joint,
// judge_limit, fb_c_mode) and prints, per case, the span check records, the chosen sections
// and all_ok. The file's standard joint snapshot stands in for the per-PC table, so that the
// figures do not depend on the machine.
#include <exception>

#include "common/conditions/fb_c.h"
#include "common/conditions/judge.h"
#include "core/data_file.h"
#include "core/input_error.h"
#include "tests/calc/calc_tools.h"
#include "tools/beam/beam_case.h"
#include "tools/sbeam/sbeam_calc.h"

namespace torvi::calc {

namespace {

struct SteelFile {
    std::vector<ojson> cases;
    ojson floor_loads = ojson::array();
};

SteelFile read_steel_file(const QString& path) {
    const ojson d = read_envelope(path);
    SteelFile f;
    for (const auto& stored : d.at("cases")) f.cases.push_back(sbeam::upgrade_case(stored));
    if (auto it = d.find("floor_loads"); it != d.end() && it->is_array()) {
        for (const auto& e : *it) {
            if (!e.is_object()) continue;
            ojson row = ojson::object();
            row["code"] = e.contains("code") && e["code"].is_string() ? e["code"] : ojson("");
            row["w"] = beam::number_or(e, "w", 0.0, "荷重表の w");
            f.floor_loads.push_back(row);
        }
    }
    judge::from_data(d);
    fb_c::from_data(d);
    if (auto it = d.find("std_joint"); it != d.end() && it->is_object())
        sbeam::use_std_table(sbeam::std_table_from_json(*it));
    // Loads tied to a code of the load table take its current value.
    for (auto& c : f.cases)
        for (auto& s : c["spans"])
            if (s.contains("loads") && s["loads"].is_array())
                for (auto& l : s["loads"]) {
                    if (!l.is_object() || !l.contains("ltab") || !l["ltab"].is_string()) continue;
                    for (const auto& row : f.floor_loads)
                        if (row["code"] == l["ltab"] && l.contains("prm") && l["prm"].is_object()) l["prm"]["w"] = row["w"];
                }
    return f;
}

}  // namespace

int run_sbeam(const QString& path, const Options& opt, std::ostream& out) {
    SteelFile f;
    try {
        f = read_steel_file(path);
    } catch (const std::exception& e) {
        out << dump_json(ojson{{"error", std::string("ファイルを開けませんでした。\n") + e.what()}}, -1) << "\n";
        return 1;
    }
    for (const auto& c : f.cases) {
        ojson rec = ojson::object();
        rec["title"] = beam::text_or(c, "title", "");
        try {
            const sbeam::SteelResult res = sbeam::calc_multi(c);
            ojson spans = ojson::array();
            for (const auto& s : res.spans) {
                ojson chk = sbeam::to_json(s.chk);
                if (s.weak) {
                    ojson sub = ojson::array();
                    for (const auto& [f, R] : s.weak->sub_sup) sub.push_back(ojson::array({f, R}));
                    chk["sub_sup"] = std::move(sub);
                }
                if (opt.full) {
                    chk["strong"] = beam::to_json(s.strong, true);
                    if (s.weak) chk["weak_result"] = beam::to_json(*s.weak, true);
                }
                spans.push_back(std::move(chk));
            }
            ojson chosen = ojson::array();
            for (const auto& ch : res.chosen) chosen.push_back(ch ? ojson(*ch) : ojson(nullptr));
            rec["spans"] = std::move(spans);
            rec["chosen"] = std::move(chosen);
            rec["all_ok"] = res.all_ok;
            rec["info"] = res.info;
        } catch (const std::exception& e) {
            rec = ojson{{"title", beam::text_or(c, "title", "")}, {"error", e.what()}};
        }
        out << dump_json(rec, -1) << "\n";
    }
    return 0;
}

}  // namespace torvi::calc
