#pragma once
// The liquefaction calculation report: one HTML block per case with its tables and five SVG
// charts drawn from the same chart specs as the window, joined by page-break blocks into the
// report page. The report code itself uses no widgets (the comment block comes from the common
// comment module).
#include <vector>

#include <QString>

#include "core/data_file.h"
#include "tools/liq/liq_calc.h"

namespace torvi::liq {

// The report page with the place-holder {{BODY}}.
const QString& REPORT_HTML();

// The target note printed under the conditions on screen and in the report.
const QString& TARGET_NOTE();

// The HTML block of one case from its numeric copy and its result.
QString report_case(const ojson& c, const LiqResult& R);

// The block of a stored case: the numeric copy, the calculation and report_case. Throws
// InputError when the case does not convert or calculate.
QString report_block(const ojson& c);

// The whole report of a case list, as the window writes it: every case's block (or the common
// error block of a case that fails) joined by page-break blocks in place of {{BODY}}.
QString build_report(const std::vector<ojson>& cases);

}  // namespace torvi::liq
