/*
 * Loads and builds the saved case list: the envelope is checked first, then every stored case goes
 * through read_joint_case, so bulk and one-at-a-time readers accept and upgrade a case alike.
 */
#include "tools/rcjoint/joint_file.h"

#include "tools/rcjoint/joint_case.h"

namespace torvi::rcjoint {

JointFile read_joint_file(const QString& path) {
    const ojson d = read_envelope(path);
    JointFile f;
    for (const auto& stored : d.at("cases")) f.cases.push_back(read_joint_case(stored));
    if (auto it = d.find("judge_limit"); it != d.end()) f.judge_limit = *it;
    return f;
}

ojson read_joint_case(const ojson& stored) {
    // The check comes first so that a bad record throws before the upgrade.
    check_envelope_case(stored);
    return upgrade_case(stored);
}

ojson joint_file_json(const std::vector<ojson>& cases, double judge_limit) {
    ojson d = ojson::object();
    d["app"] = APP_KEY;
    d["version"] = 1;
    d["cases"] = ojson(cases);
    d["judge_limit"] = judge_limit;
    return d;
}

}  // namespace torvi::rcjoint
