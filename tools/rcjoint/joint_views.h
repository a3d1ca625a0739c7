#pragma once
// What the joint window and its report show of a result: the judgement line and the two result
// tables with SS7's values beside the tool's. No widgets: plain texts and form tables.
#include <array>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "common/form_model.h"
#include "tools/rcjoint/joint_calc.h"

namespace torvi::rcjoint {

// A value column of the result tables: direction, sign ('+' or '-') and heading.
struct Col {
    char dir, sign;
    std::string_view heading;
};
inline constexpr std::array<Col, 4> COLS{{{'X', '+', "X正"}, {'X', '-', "X負"}, {'Y', '+', "Y正"}, {'Y', '-', "Y負"}}};
// The first cell of an SS7 comparison row: two ideographic spaces and "SS7".
inline constexpr std::string_view SS7_ROW = "\u3000\u3000SS7";

// A cell value: nothing, a text or a number.
using Cell = std::variant<std::monostate, std::string, double>;
// A printf-like cell format: "%g", "%s" or "%.Nf".
std::string format_number(double x, std::string_view f);
// nothing → "−", a text unchanged, a number with the format f.
std::string _v(const Cell& x, std::string_view f = "%.1f");
// nothing → "−", true → "OK", false → "NG".
std::string _ok(const std::optional<bool>& v);
// "十字形" for 十字, else the shape followed by "形".
std::string shape_text(const std::string& shape);

// The one-line judgement and the flag that colours it (green when all is OK).
form::Summary summary(const ojson& c, const CalcResult& r);
// "一次設計" and "保証設計", with the SS7 comparison rows of an imported case.
std::vector<form::Table> result_tables(const ojson& c, const CalcResult& r);

}  // namespace torvi::rcjoint
