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

// Reads the file, sets the process's judgement limit from it and returns one record per case:
// the result record, or {"error": message} for a case whose calculation fails.
std::vector<ojson> calculate_file(const QString& path);

}  // namespace torvi::bond
