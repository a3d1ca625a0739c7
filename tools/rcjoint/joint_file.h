#pragma once
// The joint data file (.rcj): the form-tool envelope {"app": "RCJoint", "version": 1,
// "cases": [...], "judge_limit": ...}, every case brought up to date on reading.
#include <optional>
#include <vector>

#include <QString>

#include "core/data_file.h"

namespace torvi::rcjoint {

inline constexpr const char* APP_KEY = "RCJoint";
inline constexpr const char* FILE_EXT = ".rcj";

struct JointFile {
    std::vector<ojson> cases;  // upgraded
    ojson judge_limit;         // as stored (null when missing), for judge::from_data
};

// Reads a data file; throws std::runtime_error with the reason when it is not a joint data
// file (missing, not JSON, no non-empty case list of records).
JointFile read_joint_file(const QString& path);
// One stored case as read_joint_file takes it (a record, upgraded), for a reader that takes the
// cases one at a time after check_envelope_list; throws as read_joint_file would.
ojson read_joint_case(const ojson& stored);
// The envelope of a case list for writing.
ojson joint_file_json(const std::vector<ojson>& cases, double judge_limit);

}  // namespace torvi::rcjoint
