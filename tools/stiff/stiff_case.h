#pragma once
// The stiffness case (one beam section per case): a new case, the sample, the upgrade of cases
// stored in older layouts, and the one reader of .rbs files, which holds either a stiffness data
// file (`cases`) or a project of the earlier stand-alone tool Varnolt (`beams`). The window and
// the test calculator read files through the same function.
#include <string>
#include <vector>

#include <QString>

#include "core/data_file.h"
#include "tools/stiff/stiff_calc.h"

namespace torvi::stiff {

inline constexpr const char* APP_KEY = "RCStiff";
extern const char* const MSG_NOT_STIFF;  // 剛度増大率のデータではありません
extern const char* const MSG_NO_CASES;   // 検討データがありません
extern const char* const MSG_BAD_CASE;   // a case that is not a record

// A new case: the defaults, the standard table's properties for its concrete, then the keys
// fc, gamma, Ec, nu, kappa, wall, include_sI, dia, rebar_table, i_method, aq_method and
// an_method of `common` (the shown case) where it has them.
ojson new_case(const std::string& title = "", const ojson* common = nullptr);

// The sample case in its stored (older) layout; upgrade_case brings it up to date.
extern const ojson SAMPLE;
std::vector<ojson> sample_cases();

// A stored case brought up to date; applying it twice equals once. InputError when the case
// is not a record or its `top` or `bot` is not one.
ojson upgrade_case(const ojson& d);

// A Varnolt project: its common settings and its beams.
struct Project {
    std::string title;
    Common common;
    std::vector<Beam> beams;
    // Reads the file object: unknown keys dropped, missing ones at their defaults; a value of
    // the wrong type, or a bar record with a key other than n1, n2, n3, dia and dt, is an
    // InputError naming it.
    static Project from_dict(const ojson& d);
};

// A stiffness case from a Varnolt beam and the project's common settings.
ojson case_from_beam(const Beam& bm, const Common& cm);

// What a .rbs file gives.
struct RbsFile {
    std::vector<ojson> cases;  // upgraded, in file order
    bool imported = false;     // a Varnolt project: no bar material table, the limit back to 1.00
    ojson judge_limit;         // the data file's stored value, or null
};

// Tells the two kinds apart and converts; InputError with the reason otherwise.
RbsFile read_rbs(const ojson& data);
// Reads the file as UTF-8 JSON first; a file that cannot be read or parsed is a
// std::runtime_error with the reason.
RbsFile read_rbs_file(const QString& path);

}  // namespace torvi::stiff
