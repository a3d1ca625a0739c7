// The crane tool in torvi-calc: reads a .crn file through the reader the window uses, takes the
// file's judgement limit, and prints per case its title, all_ok, the train length and count, the
// dead loads, the span results and both axes' supports (with --full the sections too), or
// {"error": message}, written as each case is calculated.
#include <exception>

#include "common/conditions/judge.h"
#include "core/data_file.h"
#include "tests/calc/calc_read.h"
#include "tests/calc/calc_tools.h"
#include "tools/crane/crane_calc.h"

namespace torvi::calc {

int run_crane(const QString& path, const char* app, const Options& opt, std::ostream& out) {
    CaseReading r;
    r.check_list = crane_file::check_crn_list;
    r.read_case = crane_file::read_crn_case;
    r.read_values = [](const ojson& data) {
        auto it = data.find("judge_limit");
        judge::reset();
        judge::from_data(ojson{{"judge_limit", it != data.end() ? *it : ojson(nullptr)}});
    };
    r.record = [&](ojson& c) {
        ojson rec = ojson::object();
        try {
            refuse_unread(c);
            const crane::CraneResultPtr R = crane::calculate(c);
            rec["title"] = c.contains("title") && c["title"].is_string() ? c["title"] : ojson("");
            ojson res = crane::to_json(*R, opt.full);
            for (auto it = res.begin(); it != res.end(); ++it) rec[it.key()] = std::move(it.value());
        } catch (const std::exception& e) {
            rec = ojson{{"error", e.what()}};
        }
        return rec;
    };
    return run_cases(path, app, r, out);
}

}  // namespace torvi::calc
