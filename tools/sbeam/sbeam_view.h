#pragma once
// What the steel beam window shows of a calculation, computed without widgets: the results list,
// the section box, the info line, the slenderness notice, the all-sizes list, the fixing of the
// automatic sizes, the moment diagrams with their check-position marks and the mark consistency
// list. The window only puts these on the screen; tests call them directly.
#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QString>
#include <QStringList>

#include "core/data_file.h"
#include "tools/beam/beam_draw.h"
#include "tools/sbeam/steel_calc.h"

namespace torvi::sbeam_view {

using sbeam::SteelResult;
using sbeam::SpanCheck;

// ---- results list and section box ----

// One row of the results list: id = span index as text; values in the column order スパン, 符号,
// 部材, 母材, ボルト, δ/L, 判定.
struct ResultRow {
    QString id;
    QStringList values;
    bool odd = false;
    bool ng = false;
};
std::vector<ResultRow> result_rows(const ojson& c, const SteelResult& res);

// A section value with four significant digits below 1000 in magnitude, else without decimals.
QString sig4(double v);
// An allowable stress cut to a whole number (1e-9 added first); empty for none.
QString trunc0(std::optional<double> v);

// The keys of the section box, in grid order (three per row).
extern const std::array<const char*, 13> SECTION_KEYS;
struct SectionBox {
    std::map<std::string, QString> values;  // by SECTION_KEYS
    QString note;
};
SectionBox section_box(const SpanCheck& k);

// The info line: its text and colour.
struct InfoLine {
    QString text;
    QString color;
};
InfoLine info_line(const SteelResult& res);
InfoLine error_line(const QString& message);

// The stud slenderness notice (short, long), or none.
std::optional<std::pair<QString, QString>> slenderness_notice(const ojson& c, const SteelResult& res);

// ---- all sizes of one span ----

struct SizeRow {
    QString label;
    QStringList values;  // 断面, 自重, M, M+N, Q, δ/L, 判定
    bool ng = false;
};
// The rows of every size of span i's family, or none when the family has no size table or the
// span is not in the result.
std::optional<std::vector<SizeRow>> all_size_rows(const ojson& c, const SteelResult& res, size_t i);
QString all_sizes_title(const ojson& c, size_t i);

// Writes each automatically chosen label into its span's size; returns the number of spans fixed.
int fix_auto_sizes(ojson& c, const SteelResult& res);
QString fix_auto_message(int n);

// ---- moment diagrams ----

// Lengths of the diagram in screen pixels (the window passes them scaled) and the metrics of the
// small font, which place the mark texts.
struct DiagramMetrics {
    double row_h = 140, top = 18;
    double tri_top = 4, tri_bottom = 14, tri_w = 10, text_dx = 7, text_dy = 2;
    double line_h = 12;
    std::function<double(const QString&)> text_w;
};
// One check-position mark as drawn.
struct PlacedMark {
    int span = 0;
    double x = 0, row_top = 0, base_y = 0;
    QString text;
    bool right = false;        // anchored at its right edge (the mark sits at the span's right end)
    double text_x = 0, text_y = 0;  // top-left corner of the text
    double text_width = 0;
};
struct Diagram {
    std::vector<beam::MomentItem> items;  // every item but the span boxes moved down by the top band
    std::vector<PlacedMark> marks;
    std::vector<std::array<double, 5>> hits;  // x1, y1, x2, y2, span
    double width = 0, height = 0;
    QString message;  // the weak canvas without weak-axis results
};
extern const QString NO_WEAK_TEXT;
// The span results drawn on the weak canvas: the weak-axis results, a span without one drawn as
// its strong result with nothing on it; empty when no span has a weak-axis result.
std::vector<sbeam::AxisSpan> weak_spans(const SteelResult& res);
// The diagram of axis 's' or 'w' at width W (at least 300).
Diagram build_diagram(const ojson& c, const SteelResult& res, char axis, double W, const DiagramMetrics& m);
// Places the mark texts: a text overlapping (2 px margin) one already placed at its height moves
// down by one line, repeatedly.
void place_mark_texts(std::vector<PlacedMark>& marks, const DiagramMetrics& m);

// ---- mark consistency ----

// The compared items of a span: 断面 and 端部ボルト.
struct MarkItems {
    QString section, bolts;
};
MarkItems _s_signature(const ojson& c, size_t i, const std::string& label);

struct MarkRow {
    QString id;  // "{case}:{span}"
    QStringList values;
    bool ng = false;
};
struct MarkGroup {
    QString mark;  // the trimmed mark; empty for the unmarked group
    QStringList values;
    bool ng = false;
    std::vector<MarkRow> rows;
};
struct MarkList {
    std::vector<MarkGroup> groups;
    int nbad = 0;
};
// The steel calculation of a copy of the case, or none when it fails in any way (input error,
// division, missing key, wrong type or anything else): one bad case never stops a list.
using CalcFn = std::function<SteelResult(const ojson&)>;
std::optional<SteelResult> calc_or_none(const ojson& c, const CalcFn& calc = {});
// The result of case ci for the list, or nullptr when its calculation failed.
using ResultFn = std::function<const SteelResult*(int ci)>;
// Groups the spans of the target cases by mark. A case without a result is listed with its
// spans' size entries. Without `results` each case is calculated here with calc_or_none.
MarkList mark_list(const std::vector<ojson>& cases, const std::vector<int>& targets, const ResultFn& results = {});
// The case and span a member row id names, or none for a header row or a malformed id.
std::optional<std::pair<int, int>> mark_target(const QString& id);

}  // namespace torvi::sbeam_view
