#pragma once
// The result tables of the liquefaction window as lists of cells (texts, spans, colours, fonts),
// built from a result without widgets; the window lays them out on a grid whose gaps are the
// table lines. The computed columns of the soil grid come from here too.
#include <vector>

#include <QString>

#include "tools/liq/liq_calc.h"

namespace torvi::liq {

struct Cell {
    enum class Font { Small, Bold };
    int row = 0, col = 0;
    QString text;
    int colspan = 1, rowspan = 1;
    QString bg = QStringLiteral("white");
    QString fg;  // INK when empty
    Font font = Font::Small;
    QString anchor = QStringLiteral("e");  // "e" right, "w" left, "center"
    int padx = 3;
    int height = 0;  // a fixed height in pixels (the spacer row), 0: the text's
    bool operator==(const Cell&) const = default;
};

// The judgement table: the summary of every acceleration, then one row per layer result.
std::vector<Cell> judge_cells(const LiqResult& R);
// The beta table: one row per layer result.
std::vector<Cell> beta_cells(const LiqResult& R);
// The coefficient table of beta (built once).
std::vector<Cell> coef_cells();

// The computed columns of one grid row: gamma', sigma z, sigma' z and the FL≦1 column.
struct SoilColumns {
    QString gp, sz, szp, fl;
    QString fl_color;
};
SoilColumns soil_columns(const LayerResult& r);

}  // namespace torvi::liq
