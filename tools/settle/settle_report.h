#pragma once
// The settlement calculation report (計算書): the page template and the block of one case. No
// widgets: the window's report commands and the tests build the same text.
#include <QString>

#include "core/data_file.h"
#include "tools/settle/settle_calc.h"

namespace torvi::settle {

// The report page with the place-holder {{BODY}}.
extern const QString REPORT_HTML;

// The HTML of one case from its result, its parts joined by line breaks: conditions, initial
// moduli, settlement factors, on a new page the worked example of the first passes, on another
// the whole history and the converged settlements. Titles and soil names are escaped.
QString report_case(const ojson& c, const SettleResult& result);

// The block of one case calculated afresh; an input error of the case is thrown.
QString report_case(const ojson& c);

}  // namespace torvi::settle
