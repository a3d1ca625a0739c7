#pragma once
// The slab data file (.rcs): reading with the upgrade of older cases, the lines of the notice on
// the bar grades of older files, and the envelope that is written (indent 2). No widgets and no
// process state, so the window and the test calculator read files alike.
#include <vector>

#include <QString>
#include <QStringList>

#include "core/data_file.h"
#include "tools/slab/slab_calc.h"

namespace torvi::slab_file {

inline constexpr int INDENT = 2;

struct RcsData {
    std::vector<slab::SlabInput> cases;
    ojson rebar_table;        // normalised over slab_dias()
    ojson judge_limit;        // the stored value, or null
    bool had_table = false;   // the file held a non-empty bar table
};

// Any failure is an InputError or a file error with the reason; nothing of the file is kept.
RcsData read_rcs(const QString& path);
RcsData parse_rcs(const ojson& data);

// "{title}：D10 SD345 → SD295" for every size whose case grade differs from the table's; each
// line once, in first-seen order.
QStringList old_grade_lines(const std::vector<slab::SlabInput>& cases, const ojson& rebar_table);

// The object written: app, version, rebar_table, cases (each with the table), judge_limit.
ojson rcs_envelope(const std::vector<slab::SlabInput>& cases, const ojson& rebar_table, double judge_limit);
void write_rcs(const QString& path, const std::vector<slab::SlabInput>& cases, const ojson& rebar_table,
               double judge_limit);

}  // namespace torvi::slab_file
