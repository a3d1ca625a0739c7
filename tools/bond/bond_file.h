#pragma once
// The bond data file (.rcf) read as the window reads it: the form-tool envelope, every case
// passed through the bond upgrade, and the file's judgement limit. No widgets.
#include <vector>

#include <QString>

#include "core/data_file.h"

namespace torvi::bond {

struct RcfData {
    std::vector<ojson> cases;
    ojson data;  // the whole record, for the judgement limit
};

// Throws std::runtime_error with the reason when the file cannot be read as a bond data file.
RcfData read_rcf(const QString& path);

// One stored case as read_rcf takes it (`no` counted from 1), for a reader that takes the cases
// one at a time after form::check_case_list; throws as read_rcf would.
ojson read_rcf_case(const ojson& stored, size_t no);

// The record of one case's calculation: the result record, or {"error": message} when the
// calculation fails.
ojson result_record(const ojson& c);

}  // namespace torvi::bond
