#pragma once
// The joint report (計算書): a worked example for every case marked as one, then one landscape
// list of every case, a row per direction and loading sign. Black and white; NG in bold.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tools/rcjoint/joint_calc.h"
#include "tools/rcjoint/joint_views.h"

namespace torvi::rcjoint {

extern const char* const REPORT_CSS;

// One case of the result list: its result, or the message of its failed calculation.
struct ReportItem {
    const ojson* c = nullptr;
    std::optional<CalcResult> result;
    std::optional<std::string> message;
};

// nothing or empty → "−", a text unchanged, a number with the format.
std::string _rv(const Cell& value, std::string_view f = "%.1f");

std::string report_example(const ojson& c, const CalcResult& r, int no, bool last);
// `limit` is the judgement limit in force, shown in the note.
std::string report_list(const std::vector<ReportItem>& items, double limit);

// The whole page. `calculate` is the window's calculation; any failure of one case becomes its
// error row and never stops the report.
using Calculate = std::function<CalcResult(const ojson& c)>;
std::string build_report(const std::string& app_name, const std::vector<ojson>& cases, const Calculate& calculate,
                         double limit);

}  // namespace torvi::rcjoint
