// The RC beam tool in torvi-calc: reads the .rcb envelope (cases, floor_loads, rebar_table,
// auto_rebar, judge_limit), gives every case the file's bar table and arrangement setting, and
// prints the calculation of every case. With --auto-rebar the bars are arranged first (the
// setting's target: "all" cases, else the first) and the arranged bars and marks are printed.
#include <exception>

#include "common/conditions/judge.h"
#include "common/materials/rebar.h"
#include "core/data_file.h"
#include "core/input_error.h"
#include "tests/calc/calc_tools.h"
#include "tools/beam/beam_calc.h"

namespace torvi::calc {

namespace {

struct BeamFile {
    std::vector<ojson> cases;
    ojson rebar_table = ojson::array();
    ojson floor_loads = ojson::array();
    ojson auto_rebar = beam::AUTO_REBAR_DEFAULT;
};

BeamFile read_beam_file(const QString& path) {
    const ojson d = read_envelope(path);
    BeamFile f;
    for (const auto& stored : d.at("cases")) f.cases.push_back(beam::case_from_file(stored));
    f.rebar_table = rebar_table::to_json(rebar_table::normalize(
        d.contains("rebar_table") ? d["rebar_table"] : ojson(nullptr), beam::rc_dias(),
        [](const std::string& dia) { return beam::layer_pitch(dia); }));
    if (auto it = d.find("auto_rebar"); it != d.end() && it->is_object())
        for (auto k = it->begin(); k != it->end(); ++k) f.auto_rebar[k.key()] = k.value();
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
    return f;
}

ojson bars_of(const ojson& c) {
    ojson spans = ojson::array();
    for (const auto& s : c["spans"])
        spans.push_back({{"mark", s.value("mark", "")}, {"top", s["top"]}, {"bot", s["bot"]}, {"st", s["st"]}});
    return spans;
}

}  // namespace

int run_beam(const QString& path, const Options& opt, std::ostream& out) {
    BeamFile f;
    try {
        f = read_beam_file(path);
    } catch (const std::exception& e) {
        out << dump_json(ojson{{"error", std::string("ファイルを開けませんでした。\n") + e.what()}}, -1) << "\n";
        return 1;
    }
    for (auto& c : f.cases) {
        c["rebar_table"] = f.rebar_table;
        c["auto_rebar"] = f.auto_rebar;
    }
    if (opt.auto_rebar) {
        std::vector<std::pair<int, int>> targets;
        const bool all = beam::text_or(f.auto_rebar, "target", "this") == "all";
        for (size_t ci = 0; ci < (all ? f.cases.size() : 1); ++ci)
            for (size_t si = 0; si < f.cases[ci]["spans"].size(); ++si)
                targets.push_back({static_cast<int>(ci), static_cast<int>(si)});
        try {
            const auto res = beam::auto_rebar(f.cases, targets, f.auto_rebar);
            out << dump_json(ojson{{"auto_rebar", beam::to_json(res)}}, -1) << "\n";
        } catch (const std::exception& e) {
            out << dump_json(ojson{{"error", std::string("自動配筋できませんでした（入力を確認してください）。\n") +
                                                 e.what()}},
                             -1)
                << "\n";
            return 0;
        }
    }
    for (auto& c : f.cases) {
        ojson rec = ojson::object();
        rec["title"] = beam::text_or(c, "title", "");
        try {
            const auto res = beam::calculate(c);
            for (auto it = beam::to_json(res, opt.full); auto& [k, v] : it.items()) rec[k] = v;
            if (opt.auto_rebar) rec["bars"] = bars_of(c);
        } catch (const std::exception& e) {
            rec = ojson{{"error", e.what()}};
        }
        out << dump_json(rec, -1) << "\n";
    }
    return 0;
}

}  // namespace torvi::calc
