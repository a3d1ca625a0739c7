// The crane tool in torvi-calc: reads a .crn file through the reader the window uses, takes the
// file's judgement limit, and prints per case its title, all_ok, the train length and count, the
// dead loads, the span results and both axes' supports (with --full the sections too), or
// {"error": message}.
#include <exception>

#include "common/conditions/judge.h"
#include "core/data_file.h"
#include "tests/calc/calc_tools.h"
#include "tools/crane/crane_calc.h"

namespace torvi::calc {

int run_crane(const QString& path, const Options& opt, std::ostream& out) {
    crane_file::CrnData f;
    try {
        f = crane_file::read_crn(path);
    } catch (const std::exception& e) {
        out << dump_json(ojson{{"error", std::string("ファイルを開けませんでした。\n") + e.what()}}, -1) << "\n";
        return 1;
    }
    judge::reset();
    judge::from_data(ojson{{"judge_limit", f.judge_limit}});
    for (const ojson& c : f.cases) {
        ojson rec = ojson::object();
        try {
            const crane::CraneResultPtr R = crane::calculate(c);
            rec["title"] = c.contains("title") && c["title"].is_string() ? c["title"] : ojson("");
            const ojson res = crane::to_json(*R, opt.full);
            for (auto it = res.begin(); it != res.end(); ++it) rec[it.key()] = it.value();
        } catch (const std::exception& e) {
            rec = ojson{{"error", e.what()}};
        }
        out << dump_json(rec, -1) << "\n";
    }
    return 0;
}

}  // namespace torvi::calc
