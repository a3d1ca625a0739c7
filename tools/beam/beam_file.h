#pragma once
// The RC beam data file (.rcb): reading with the upgrade of older files, the envelope that is
// written, and the notice on bar grades of older files. No widgets, so the test calculator
// reads files the same way as the window.
#include <string>
#include <vector>

#include <QString>
#include <QStringList>

#include "core/data_file.h"

namespace torvi::beam_file {

inline constexpr int MAX_SPANS = 16;
inline constexpr int MAX_AXES = MAX_SPANS + 1;
inline constexpr int MAX_LOADS = 10;

struct RcbData {
    std::vector<ojson> cases;
    ojson rebar_table;  // per-diameter form, D10 to D41
    ojson auto_rebar;   // the defaults with the stored keys laid over them
    ojson floor_loads;  // [{code, w}]
    ojson judge_limit;  // the stored value, or null
    bool old = false;   // no bar material table: grades came per case
};

// Reads the whole file in one step; any failure is an InputError (or a file error) with the
// reason, and nothing of it is kept. Cases holding more spans, axes or loads per span than the
// window can show are refused.
RcbData read_rcb(const QString& path);
RcbData parse_rcb(const ojson& data);

// The steps of parse_rcb, for a reader that takes the cases one at a time: the checks of the
// file's case list, one stored case as the window keeps it (`no` counted from 1), and the file's
// values besides its cases. Each throws the InputError that parse_rcb would.
void check_rcb_list(const ojson& data);
ojson read_rcb_case(const ojson& stored, size_t no);
void read_rcb_values(const ojson& data, RcbData& out);

// The object written to a data file, keys in the file's order, judge_limit last.
ojson rcb_envelope(const std::vector<ojson>& cases, const ojson& rebar_table, const ojson& floor_loads,
                   const ojson& auto_rebar, double judge_limit);

// "{title}：主筋 D25 SD390 → SD345" for every bar whose old per-case grade differs from the
// table's; each line once, in first-seen order.
QStringList old_grade_lines(const std::vector<ojson>& cases, const ojson& rebar_table);
// The information text for those lines: rebar_table::old_grade_notice.

}  // namespace torvi::beam_file
