// The joint tool in torvi-calc: reads the .rcj envelope, upgrades every case and prints, per
// case, the result record or {"error": message}. The file's judgement limit is the first-stage
// ratio limit, as the window passes the process limit.
#include <exception>

#include "common/conditions/judge.h"
#include "core/data_file.h"
#include "tests/calc/calc_tools.h"
#include "tools/rcjoint/joint_calc.h"
#include "tools/rcjoint/joint_file.h"

namespace torvi::calc {

int run_rcjoint(const QString& path, const Options&, std::ostream& out) {
    rcjoint::JointFile f;
    try {
        f = rcjoint::read_joint_file(path);
    } catch (const std::exception& e) {
        out << dump_json(ojson{{"error", std::string("ファイルを開けませんでした。\n") + e.what()}}, -1) << "\n";
        return 1;
    }
    judge::from_data(ojson{{"judge_limit", f.judge_limit}});
    for (const auto& c : f.cases) {
        ojson rec;
        try {
            rec = rcjoint::to_json(rcjoint::calculate(c, judge::LIMIT));
        } catch (const std::exception& e) {
            rec = ojson{{"error", e.what()}};
        }
        out << dump_json(rec, -1) << "\n";
    }
    return 0;
}

}  // namespace torvi::calc
