#pragma once
// The steel beam data file (.sbm): reading with the case upgrade and the load table, the values
// a file carries for the process (judgement limit, fb correction mode, standard joint snapshot),
// and the envelope that is written. No widgets, and reading sets no process state: the window
// and the test calculator decide what to take, and a refused file changes nothing.
#include <optional>
#include <vector>

#include <QString>

#include "common/conditions/fb_c.h"
#include "core/data_file.h"
#include "tools/sbeam/bolts.h"

namespace torvi::sbeam_file {

inline constexpr const char* APP = "SBeam";
inline constexpr int VERSION = 2;
// The span rows of the window hold five spans.
inline constexpr int MAX_SPANS = 5;

struct SbmData {
    std::vector<ojson> cases;     // upgraded, never empty
    ojson floor_loads;            // [{code, w}]
    // The judgement limit the file gives: 1.00 when missing or empty, none when its value is
    // refused (the process then keeps its limit).
    std::optional<double> judge_limit;
    fb_c::Mode fb_mode = fb_c::DEFAULT;       // `simple` when missing or not a mode
    std::optional<sbeam::StdTable> std_joint;  // the snapshot, when the file has one
};

// Reads the whole file in one step; any failure throws with its reason and nothing is kept.
// A file of another tool of the suite, a case with more than MAX_SPANS spans and a load table
// row whose w is not a number are refused. The loads tied to a code of the load table take its
// current w (beam_rules::sync_ltab).
SbmData read_sbm(const QString& path);
SbmData parse_sbm(const ojson& data);

// The object written to a data file, keys in the file's order.
ojson sbm_envelope(const std::vector<ojson>& cases, const ojson& floor_loads, const sbeam::StdTable& std_joint,
                   double judge_limit, fb_c::Mode fb_mode);

}  // namespace torvi::sbeam_file
