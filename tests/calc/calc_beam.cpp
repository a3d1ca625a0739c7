// The RC beam tool in torvi-calc: reads the .rcb envelope (cases, floor_loads, rebar_table,
// auto_rebar, judge_limit), gives every case the file's bar table and arrangement setting, and
// prints the calculation of every case. With --auto-rebar the bars are arranged first (the
// setting's target: "all" cases, else the first) and the arranged bars and marks are printed.
#include <exception>

#include "common/conditions/judge.h"
#include "common/materials/rebar.h"
#include "core/data_file.h"
#include "core/input_error.h"
#include "tests/calc/calc_read.h"
#include "tests/calc/calc_tools.h"
#include "tools/beam/beam_calc.h"
#include "tools/beam/beam_file.h"

namespace torvi::calc {

namespace {

// The file's judgement limit becomes the process's, as opening the file in the window sets it.
void take_limit(const beam_file::RcbData& d) {
    ojson lim = ojson::object();
    if (!d.judge_limit.is_null()) lim["judge_limit"] = d.judge_limit;
    judge::from_data(lim);
}

ojson bars_of(const ojson& c) {
    ojson spans = ojson::array();
    for (const auto& s : c["spans"])
        spans.push_back({{"mark", s.value("mark", "")}, {"top", s["top"]}, {"bot", s["bot"]}, {"st", s["st"]}});
    return spans;
}

ojson case_record(ojson& c, const Options& opt) {
    ojson rec = ojson::object();
    rec["title"] = beam::text_or(c, "title", "");
    try {
        refuse_unread(c);
        const auto res = beam::calculate(c);
        ojson r = beam::to_json(res, opt.full);
        for (auto it = r.begin(); it != r.end(); ++it) rec[it.key()] = std::move(it.value());
        if (opt.auto_rebar) rec["bars"] = bars_of(c);
    } catch (const std::exception& e) {
        rec = ojson{{"error", e.what()}};
    }
    return rec;
}

// Arranging bars works on the cases together, so the file is read whole for it.
int run_auto_rebar(const QString& path, const char* app, const Options& opt, std::ostream& out) {
    const std::optional<ojson> data = read_whole(path, app, out);
    if (!data) return 1;
    beam_file::RcbData f;
    try {
        f = beam_file::parse_rcb(*data);
    } catch (const std::exception& e) {
        print_open_error(out, e.what());
        return 1;
    }
    take_limit(f);
    for (auto& c : f.cases) {
        c["rebar_table"] = f.rebar_table;
        c["auto_rebar"] = f.auto_rebar;
    }
    std::vector<std::pair<int, int>> targets;
    const bool all = beam::text_or(f.auto_rebar, "target", "this") == "all";
    for (size_t ci = 0; ci < (all ? f.cases.size() : 1); ++ci)
        for (size_t si = 0; si < f.cases[ci]["spans"].size(); ++si)
            targets.push_back({static_cast<int>(ci), static_cast<int>(si)});
    try {
        const auto res = beam::auto_rebar(f.cases, targets, f.auto_rebar);
        out << dump_json(ojson{{"auto_rebar", beam::to_json(res)}}, -1) << "\n";
    } catch (const std::exception& e) {
        out << dump_json(ojson{{"error", std::string("自動配筋できませんでした（入力を確認してください）。\n") + e.what()}}, -1)
            << "\n";
        return 0;
    }
    for (auto& c : f.cases) out << dump_json(case_record(c, opt), -1) << "\n";
    return 0;
}

}  // namespace

// The window's own reader: the same upgrade, limits and refusals as opening the file there;
// every case gets the file's bar table and arrangement setting, as the window gives them.
int run_beam(const QString& path, const char* app, const Options& opt, std::ostream& out) {
    if (opt.auto_rebar) return run_auto_rebar(path, app, opt, out);
    beam_file::RcbData values;
    CaseReading r;
    r.check_list = beam_file::check_rcb_list;
    r.read_case = beam_file::read_rcb_case;
    r.read_values = [&](const ojson& data) {
        beam_file::read_rcb_values(data, values);
        take_limit(values);
    };
    r.record = [&](ojson& c) {
        c["rebar_table"] = values.rebar_table;
        c["auto_rebar"] = values.auto_rebar;
        return case_record(c, opt);
    };
    return run_cases(path, app, r, out);
}

}  // namespace torvi::calc
