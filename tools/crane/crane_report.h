#pragma once
// The crane girder's calculation-steps text and its calculation report (計算書): the words and
// ratio texts the result views share, the extreme train positions, the case block with its
// tables and the envelope, moment and deflection figures as SVG text. No widgets: the window
// hands the document to report output; the tests and the benchmarks build it directly.
//
// Every text taken from the case (title, mark, axis and span names, member label, the message of
// a failing case) goes through html_escape wherever it lands in the document.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/data_file.h"
#include "tools/crane/crane_engine.h"

namespace torvi::crane {

// "1/" and 1/x rounded half to even to a whole number when x is a positive number, else "—".
std::string ratio_str(double x);
// "OK" or "NG".
std::string judge(bool ok);
// Weak-axis option names: "full" → "全断面", "flange" → "フランジのみ".
extern const std::map<std::string, std::string> OPT_NAME;
// Direction words by train number: 0 → "正方向", 1 → "逆方向".
std::string direction(int train);

// A line of the calculation steps: (text, tag), tag "h1", "h2", "note", "ng" or "".
using StepLine = std::pair<std::string, std::string>;
// The seven condition lines, then the block of every span in idx (every span without idx) in
// span order; indices past the last span are left out.
std::vector<StepLine> process_lines(const ojson& c, const CraneResult& R,
                                    const std::optional<std::vector<size_t>>& idx = std::nullopt);

// The train positions of the extremes, per span: axis "strong" gives "スパン{i} M+" and
// "スパン{i} M−", axis "weak" "スパン{i} My+" and "スパン{i} My−".
std::vector<std::pair<std::string, PosTag>> jump_items(const CraneResult& R, const std::string& axis);

// The prefix of the temporary folders report output makes for this tool's documents.
inline constexpr const char* REPORT_PREFIX = "crane_";

// The document frame; "{{BODY}}" stands for the case blocks.
extern const std::string REPORT_HTML;

// A table cell: its class ("c", "n" or "") and its HTML, inserted unchanged.
struct Cell {
    std::string cls;
    std::string html;
};
// A table of class "w" with its columns' widths in mm, one header row and the caption when not
// empty. Heads and cells are inserted as they are: callers escape the case's texts.
std::string _tbl(const std::vector<double>& widths, const std::vector<std::string>& heads,
                 const std::vector<std::vector<Cell>>& rows, const std::string& cap = "");

// The block of one case with its result.
// The sections of every span of the axis record's model, each span's in the record's order.
std::vector<std::vector<const SectionResult*>> sections_by_span(const AxisRecord& ax);

std::string report_case(const ojson& c, const CraneResult& R);

// The envelope figure of one axis (moments above, shears below).
std::string env_svg(const ojson& c, const AxisRecord& ax, const std::string& title, const std::vector<double>& x0s,
                    std::optional<double> mark_X = std::nullopt, std::optional<double> mark_M = std::nullopt,
                    double W = 640);
// The moment diagram of one axis at the position pos of train t, with the envelopes dashed.
std::string bmd_svg(const ojson& c, const AxisRecord& ax, int t, double pos, double W, const std::vector<double>& x0s,
                    std::optional<double> mark_X = std::nullopt);
// The deflection envelope of one axis.
std::string defl_svg(const ojson& c, const AxisRecord& ax, const std::string& title, std::optional<double> mark_X,
                     const std::vector<double>& x0s, double W = 640);

// The result of case `index` of the list; the window passes its cache, by default every case is
// calculated.
using ResultFn = std::function<CraneResultPtr(size_t index, const ojson& c)>;
// The document of all cases in list order. A case whose result cannot be had or whose block
// cannot be written, for whatever reason, gives its escaped title as h2 and "入力エラー：" with
// the escaped message outside any case block; the other cases are reported normally.
std::string build_report(const std::vector<ojson>& cases, const ResultFn& result = {});

}  // namespace torvi::crane
