#pragma once
// The settlement data file (.snk): the conversion of a stored case and the reading of the file.
// No widgets, so that the window and the test calculator read files by one rule.
#include <vector>

#include <QString>

#include "core/data_file.h"

namespace torvi::settle {

inline constexpr const char* APP = "Settle";  // `app` of the data file
inline constexpr int VERSION = 1;             // `version` of the data file
inline constexpr int MAX_SOIL = 20;           // rows of the soil-constant table the window holds


// A stored case as the reader makes it: the default case titled "沈下1" with every key of the
// stored case laid over it, so that missing keys take their defaults and keys the default lacks
// stay. A stored value that is not a key-value record is an InputError, and so is a case with
// more than MAX_LAYER layer rows or MAX_SOIL soil rows: the window could not show those rows and
// its next edit would drop them.
ojson case_from_file(const ojson& stored);

// Reads a .snk file whole: the envelope, then every case converted. Any failure (file missing or
// unreadable, not JSON, no or an empty `cases` list, a case that is not a record) throws with the
// description of the failure, and nothing of the file is kept. `app` and `version` are not checked.
std::vector<ojson> read_snk(const QString& path);
std::vector<ojson> parse_snk(const ojson& data);

// The object written to a data file: `app`, `version`, `cases`, in that order.
ojson snk_envelope(const std::vector<ojson>& cases);

}  // namespace torvi::settle
