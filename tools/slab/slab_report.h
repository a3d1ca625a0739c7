#pragma once
// The slab calculation report (計算書) without widgets: one HTML page holding every case in list
// order, each a compact bordered block kept whole on a page, so that about three cases share an
// A4 portrait page. The window's report commands and the tests build the same text.
#include <vector>

#include <QString>

#include "core/entry_rule.h"
#include "tools/slab/slab_calc.h"

namespace torvi::slab {

// The page template with the place-holder {{BODY}} on a line of its own.
extern const QString REPORT_HTML;

// The bar sizes a case names grouped by grade ("D10・D13 SD295"); the form and the report show it.
QString used_grades(const SlabInput& c);

// The block of one calculated case: heading, condition lines, moments, bars, ratios, the other
// checks, the overall verdict and the case comment. Texts of the case are escaped.
QString report_block(const SlabInput& c, const SlabResult& r);

// The block of a case that does not calculate: its heading and "入力エラー：" with the message.
QString report_error_block(const QString& title, const QString& message);

// Every case calculated afresh and written in list order (a failing case gives its error block
// and never stops the others), the blocks joined by line breaks in place of {{BODY}}.
QString build_report(const std::vector<SlabInput>& cases);
// The same from the stored records: a record that does not read gives its error block too, as
// does one that `refused` names an error for (an entry of the window that does not read).
QString build_report(const std::vector<ojson>& records, const entry_rule::Refusal& refused = {});

}  // namespace torvi::slab
