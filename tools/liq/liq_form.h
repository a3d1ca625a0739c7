#pragma once
// What the liquefaction window does with the texts of its form, without widgets: the soil grid
// as rows of four texts, the paste of a range copied from a spreadsheet, the layers a grid gives,
// the numeric copy that the engine judges (its errors naming the grid No. the user sees), the
// shown form of stored values and the process text of a result.
#include <array>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

#include "core/data_file.h"
#include "tools/liq/liq_calc.h"

namespace torvi::liq {

// One grid row: depth, N, gamma, Fc as typed.
using GridRow = std::array<QString, 4>;
using GridRows = std::vector<GridRow>;

// Each grid row is a line of widgets: a case, a paste or a file with more layers is refused.
inline constexpr int MAX_SOIL_ROWS = 500;
// "土質データは 500 行までです（{n} 行あります）"
QString row_limit_message(int rows);

// A stored case as the window opens it: upgrade_case, refused with row_limit_message when it
// holds more layers than the grid takes.
ojson convert_stored(const ojson& stored);

// The case's title as the form stores it: trimmed, "無題" when blank.
QString stored_title(const QString& typed);

// A stored value as the form shows it: "" for a missing, null or blank value, a number as the
// shortest text that reads back as the same number ("1.3", "3", "1e-07"), a text as it stands.
QString shown_value(const ojson& obj, const char* key);

// True when any of the row's four texts is not blank after trimming.
bool row_filled(const GridRow& row);

// The rows without their trailing blank rows.
GridRows without_trailing_blanks(GridRows rows);

// The grid No. (from 1) of every row that holds a layer, in order.
std::vector<int> layer_grid_nos(const GridRows& rows);

// The soil layers of the grid: the trimmed texts of every row with any text; blank rows skipped.
ojson form_layers(const GridRows& rows);

// A pasted cell cleaned: trimmed, commas and ideographic spaces removed, full-width digits, "．"
// and "－" in ASCII; "" stays ""; anything else that does not read as a number gives none.
std::optional<QString> cell_num(const QString& cell);

// The lines of a clipboard text pasted into column j (0 = depth ... 3 = Fc).
struct PasteLines {
    bool ordinary = false;          // a single value without a tab: the entry's own paste
    std::vector<QStringList> lines;  // cleaned cells, at most 4 - j each; lines of headings skipped
};
PasteLines paste_lines(const QString& clipboard, int j);

// The grid texts after pasting the lines at row k, column j: rows added as needed, each line's
// cells written into columns j, j + 1, ..., fields to the right kept.
GridRows apply_paste(GridRows rows, int k, int j, const std::vector<QStringList>& lines);

// "土質データ No.{n}：深度・N 値・γ・Fc を数値で入力してください（Fc は空欄も可）"
QString row_error(int grid_no);

// The numeric copy of a case: every layer's z, N, g as numbers, Fc as a number or "" when blank.
// A layer that does not convert is an InputError "土質データ No.{n}：…", n its grid No. (grid_nos
// as from layer_grid_nos; without one the layer's position).
ojson numeric_copy(const ojson& c, const std::vector<int>& grid_nos);

// An engine message naming the k-th layer ("土質データ {k} 行目：…") rewritten to name the grid
// No. of that layer ("土質データ No.{n}：…"); other messages unchanged.
QString grid_message(const QString& message, const std::vector<int>& grid_nos);

// The process text of a numeric copy and its result.
QStringList process_lines(const ojson& c, const LiqResult& R);

}  // namespace torvi::liq
