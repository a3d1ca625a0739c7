#pragma once
// The column and beam lists as table rows and back: the conversions behind the list editor.
// Rows are lists of texts, one per column (COL_COLS, BEAM_COLS). No widgets.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/data_file.h"
#include "core/input_error.h"

namespace torvi::rcjoint {

struct ListColumn {
    std::string_view key, heading;
    int width_px;
};
inline constexpr std::array<ListColumn, 4> COL_COLS{
    {{"name", "符号", 90}, {"Dx", "Dx (mm)", 70}, {"Dy", "Dy (mm)", 70}, {"fc", "コンクリート", 90}}};
inline constexpr std::array<ListColumn, 11> BEAM_COLS{{{"name", "符号", 80},
                                                       {"bb", "b (mm)", 60},
                                                       {"Db", "D (mm)", 60},
                                                       {"fc", "コンクリート", 82},
                                                       {"dia", "主筋径", 56},
                                                       {"Lt", "左端 上端", 70},
                                                       {"Lb", "左端 下端", 70},
                                                       {"Rt", "右端 上端", 70},
                                                       {"Rb", "右端 下端", 70},
                                                       {"Ldt", "左端 dt上/下", 90},
                                                       {"Rdt", "右端 dt上/下", 90}}};

using Row = std::vector<std::string>;

// A conversion failure: the message, and the table row (from 1) it concerns, so that the
// dialog can select the row and keep every edit.
class RowError : public InputError {
public:
    RowError(int row, const std::string& msg) : InputError(msg), row_(row) {}
    int row() const { return row_; }

private:
    int row_;
};

// Number form: shortest form with up to six significant digits; nothing shows empty.
std::string number_text(const ojson* v);
// Counts of layers 1 to 3 joined by /, trailing zero layers dropped; empty when layer 1 is 0.
std::string count_text(const ojson* counts);
// dt text: top and bottom joined by /.
std::string dt_text(const ojson* dtt, const ojson* dtb);

Row default_beam_row();
std::vector<Row> col_rows(const ojson* lst);
std::vector<Row> beam_rows(const ojson* lst);
// Rows to lists; RowError with the Japanese message and the row number on a fault.
ojson rows_to_cols(const std::vector<Row>& rows);
ojson rows_to_beams(const std::vector<Row>& rows);

}  // namespace torvi::rcjoint
