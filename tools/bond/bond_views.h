#pragma once
// What the bond window and its report show of a result: the judgement line, the four result
// tables and the calculation steps. No widgets: plain texts and form tables.
#include <vector>

#include "common/form_model.h"
#include "tools/bond/bond_calc.h"

namespace torvi::bond {

// A cell text: empty for an empty value, a number with `decimals` decimals.
QString _v(const std::optional<double>& value, int decimals = 0);
// The shortest general form ("%g").
QString _g(double value);

// ("すべて OK（カットオフ不要）", true) or the drawing lengths of every side and end.
form::Summary summary(const Result& R);
// カットオフ集計, ①損傷制御, ②安全制御, ③付着割裂.
std::vector<form::Table> result_tables(const Result& R);
// The calculation process: headings "h", failing lines "ng".
std::vector<form::Step> steps(const Result& R);

}  // namespace torvi::bond
