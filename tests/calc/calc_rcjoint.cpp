// The joint tool in torvi-calc: reads the .rcj envelope, upgrades every case and prints, per
// case, the result record or {"error": message}, written as each case is calculated. The file's
// judgement limit is the first-stage ratio limit, as the window passes the process limit.
#include <exception>

#include "common/conditions/judge.h"
#include "core/data_file.h"
#include "tests/calc/calc_read.h"
#include "tests/calc/calc_tools.h"
#include "tools/rcjoint/joint_calc.h"
#include "tools/rcjoint/joint_file.h"

namespace torvi::calc {

int run_rcjoint(const QString& path, const char* app, const Options&, std::ostream& out) {
    CaseReading r;
    r.check_list = check_envelope_list;
    r.read_case = [](const ojson& stored, size_t) { return rcjoint::read_joint_case(stored); };
    r.read_values = [](const ojson& data) {
        auto it = data.find("judge_limit");
        judge::from_data(ojson{{"judge_limit", it != data.end() ? *it : ojson(nullptr)}});
    };
    r.record = [](ojson& c) {
        try {
            return rcjoint::to_json(rcjoint::calculate(c, judge::LIMIT));
        } catch (const std::exception& e) {
            return ojson{{"error", e.what()}};
        }
    };
    return run_cases(path, app, r, out);
}

}  // namespace torvi::calc
