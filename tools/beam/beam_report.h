#pragma once
// The RC beam calculation report (計算書): the page template shared with the steel beam report,
// the case block, the section tables, the load-parameter texts and the calculation-process
// lines of one span. No widgets: every function works on cases and calculation results.
#include <string>
#include <utility>
#include <vector>

#include <QString>

#include "core/data_file.h"
#include "core/entry_rule.h"
#include "tools/beam/beam_design.h"
#include "tools/beam/beam_format.h"

namespace torvi::beam_app {

extern const QString REPORT_HTML;
extern const QString RC_REPORT_CSS;

// "主筋 D22 SD345 D25 SD345 ST. D13 SD295".
QString used_grades(const ojson& c);
// The self-weight addition note of a span ("（上打増150mm考慮）"), empty when none.
QString add_text(const ojson& span);

QString section_table(const ojson& c, const beam::BeamCalcResult& R, const std::vector<int>& idx);
QString report_case(const ojson& c, const beam::BeamCalcResult& R);
// (text, style) with style "h1", "h2", "ng", "note" or "".
std::vector<std::pair<QString, QString>> rc_process_lines(const ojson& c, int i, const beam::RcSpanResult& r);

// The report of all cases: a case whose calculation fails in any way gives its title and the
// "入力エラー：" line outside any case block; the others give their case blocks.
// A case that `refused` names an error for (an entry of the window that does not read) gives
// that error in the same way, without being calculated.
QString build_report_html(const std::vector<ojson>& cases, const entry_rule::Refusal& refused = {});

}  // namespace torvi::beam_app
