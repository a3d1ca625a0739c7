// The RC beam tool in torvi-calc: reads the .rcb envelope (cases, floor_loads, rebar_table,
// judge_limit) and prints the span result records of every case.
#include <exception>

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
    double judge_limit = 1.0;
};

BeamFile read_beam_file(const QString& path) {
    const ojson d = read_envelope(path);
    BeamFile f;
    for (const auto& stored : d.at("cases")) f.cases.push_back(beam::case_from_file(stored));
    if (auto it = d.find("rebar_table"); it != d.end() && it->is_array()) f.rebar_table = *it;
    if (auto it = d.find("floor_loads"); it != d.end() && it->is_array()) {
        for (const auto& e : *it) {
            if (!e.is_object()) continue;
            ojson row = ojson::object();
            row["code"] = e.contains("code") && e["code"].is_string() ? e["code"] : ojson("");
            row["w"] = beam::number_or(e, "w", 0.0, "荷重表の w");
            f.floor_loads.push_back(row);
        }
    }
    // A limit that is missing, zero or no positive number leaves the default.
    try {
        if (auto lim = beam::opt_number(d, "judge_limit", "判定条件"); lim && *lim > 0) f.judge_limit = *lim;
    } catch (const InputError&) {
    }
    return f;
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
        ojson rec = ojson::object();
        rec["title"] = beam::text_or(c, "title", "");
        try {
            const auto res = beam::rc_analyze(c);
            ojson spans = ojson::array();
            for (const auto& r : res) spans.push_back(beam::to_json(r, opt.full));
            rec["spans"] = std::move(spans);
        } catch (const std::exception& e) {
            rec = ojson{{"error", e.what()}};
        }
        out << dump_json(rec, -1) << "\n";
    }
    return 0;
}

}  // namespace torvi::calc
