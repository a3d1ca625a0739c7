/*
 * Checks how text cells become soil layers and how results become text, without opening a window.
 * Pasted or typed text is cleaned into grid rows, filled rows become the layers of a JSON case,
 * and numeric_copy turns that case into the numbers calculate works on. The result is then read
 * back as table cells and process lines, compared with values worked by hand in the comments.
 * Error messages are compared word for word, because they have to name the row number the user
 * sees in the grid and not the position of the layer.
 */
#include <gtest/gtest.h>

#include "core/input_error.h"
#include "tools/liq/liq_charts.h"
#include "tools/liq/liq_form.h"
#include "tools/liq/liq_tables.h"

using namespace torvi;
using namespace torvi::liq;

namespace {

// The fields are JSON values, so one helper makes both the text layers that form_layers returns
// and the numeric layers that calculate takes.
ojson layer(ojson z, ojson N, ojson g, ojson Fc) { return {{"z", z}, {"N", N}, {"g", g}, {"Fc", Fc}}; }

// One layer z 2 m, N 6, gamma 18, Fc 10 under a water level of 1 m, M 7.5, at 150 and 200 gal:
// s'z = (18 - 9.8) x 2 = 16.4, Na = 6 x sqrt(100 / 16.4) + 6 = 20.816, tL = 0.2500,
// td = 0.65 x a/100 / 9.8 x 36/16.4 x 0.97 = 0.2118 (150) and 0.2825 (200), so FL = 1.180 and 0.885:
// liquefied at 200 gal only.
ojson case_200_only() {
    // Only the water level and the layers are replaced. M 7.5 and the two accelerations come from
    // new_case, so a change of its defaults moves the numbers expected from this case.
    ojson c = new_case("A");
    c["gwl"] = 1.0;
    c["layers"] = ojson::array({layer(2.0, 6.0, 18.0, 10.0)});
    return c;
}

std::string s(const QString& q) { return q.toStdString(); }

}  // namespace

// ---- pasted cells ------------------------------------------------------------------------

struct CellCase {
    const char* in;
    const char* out;  // nullptr: not a number
};
class CellNum : public ::testing::TestWithParam<CellCase> {};
TEST_P(CellNum, CleansOrRefuses) {
    auto v = cell_num(QString::fromUtf8(GetParam().in));
    // A null expectation means refusal, while "" is an accepted result: an empty cell is a valid
    // value and must not be reported as a bad number.
    if (GetParam().out == nullptr) {
        EXPECT_FALSE(v.has_value()) << GetParam().in;
    } else {
        // ASSERT leaves the test here, so the next line never dereferences an empty optional.
        ASSERT_TRUE(v.has_value()) << GetParam().in;
        EXPECT_EQ(s(*v), GetParam().out);
    }
}
static const CellCase CELL_CASES[] = {
    {"２．３", "2.3"}, {" 1,234 ", "1234"}, {"－１．５", "-1.5"}, {"１　０", "10"}, {"", ""}, {"　", ""},
    {"深度", nullptr},  {"17.5kN", nullptr}, {"1e3", "1e3"},     {"abc", nullptr},
};
INSTANTIATE_TEST_SUITE_P(Liq, CellNum, ::testing::ValuesIn(CELL_CASES));

// j is the grid column where the paste starts, counted from 0, and limits how many cells of a line
// are kept. With ordinary true the clipboard is left to the entry and lines stays empty.
struct PasteCase {
    const char* what;
    const char* clip;
    int j;
    bool ordinary;
    std::vector<QStringList> lines;
};
class Paste : public ::testing::TestWithParam<PasteCase> {};
TEST_P(Paste, Lines) {
    const auto& p = GetParam();
    const PasteLines got = paste_lines(QString::fromUtf8(p.clip), p.j);
    EXPECT_EQ(got.ordinary, p.ordinary) << p.what;
    EXPECT_EQ(got.lines, p.lines) << p.what;
}
// For "1\t2\t3\t4" pasted at column 2 only columns 2 and 3 remain of the four, so "1" and "2" are
// kept. A tab alone makes a value a range: "12.5\t" is two cells, the second one empty.
static const PasteCase PASTE_CASES[] = {
    {"a range with its heading: the heading skipped, full-width digits in ASCII, the empty Fc kept empty",
     "深度\tN値\tγ\tFc\r\n1.3\t3\t17.5\t10.6\r\n２．３\t4\t17.5\t\r\n", 0, false,
     {{"1.3", "3", "17.5", "10.6"}, {"2.3", "4", "17.5", ""}}},
    {"three lines of one cell", "3\n4\n5\n", 1, false, {{"3"}, {"4"}, {"5"}}},
    {"one value without a tab is the entry's own paste", "12.5", 0, true, {}},
    {"one value and trailing blank lines is still one value", "12.5\r\n\r\n  \n", 0, true, {}},
    {"one value with a tab is a range", "12.5\t", 2, false, {{"12.5", ""}}},
    {"cells beyond the Fc column are dropped", "1\t2\t3\t4\n", 2, false, {{"1", "2"}}},
    {"a line of empty cells is skipped, old Mac line ends split", "\t\t\r1\t2\r", 0, false, {{"1", "2"}}},
    {"units line skipped", "m\t回\n1.3\t3\n", 0, false, {{"1.3", "3"}}},
};
INSTANTIATE_TEST_SUITE_P(Liq, Paste, ::testing::ValuesIn(PASTE_CASES));

TEST(LiqPaste, ReadsNoMoreLinesThanAskedAndCountsTheRest) {
    // The last argument caps the data lines taken. The heading does not use up the limit, the
    // blank line is not counted, and "x" counts although it is no number: 2/4, 3/5 and x make 3.
    const PasteLines p = paste_lines(QString::fromUtf8("深度\tN値\n1\t3\n2\t4\n\n3\t5\nx\n"), 0, 1);
    EXPECT_EQ(p.lines, (std::vector<QStringList>{{"1", "3"}}));
    EXPECT_EQ(p.beyond, 3);  // the non-blank lines after the first taken, read or not
    EXPECT_EQ(paste_lines(QString::fromUtf8("1\t3\n2\t4\n"), 0).beyond, 0);
}

TEST(LiqPaste, LinesGoFromTheRowAndColumnKeepingFieldsToTheRight) {
    GridRows rows = {{"1.3", "3", "17.5", "10.6"}, {"2.3", "9", "18", "5"}};
    // The first line lands on row 1 from column 1: 9 becomes 4, 18 is cleared by the empty pasted
    // cell and Fc 5 stays. The second line falls below the last row, so a row is added with its
    // other fields blank.
    rows = apply_paste(rows, 1, 1, {{"4", ""}, {"5"}});
    const GridRows want = {{"1.3", "3", "17.5", "10.6"}, {"2.3", "4", "", "5"}, {"", "5", "", ""}};
    EXPECT_EQ(rows, want);
}

// ---- grid rows, layers, numeric copy -------------------------------------------------------

TEST(LiqGridRows, BlankRowsHoldNoLayerAndErrorsNameTheGridNo) {
    const GridRows rows = {{" 1.3", "3", "17.5", ""}, {"", " ", "", ""}, {"2.3", "x", "17.5", "10"}, {"", "", "", ""}};
    // The list holds one-based grid numbers, one per layer: layer 1 is grid row 1 and layer 2 is
    // grid row 3.
    EXPECT_EQ(layer_grid_nos(rows), (std::vector<int>{1, 3}));
    const ojson layers = form_layers(rows);
    // form_layers trims " 1.3" but lets "x" through as text. The check for numbers comes later, in
    // numeric_copy.
    EXPECT_EQ(layers, ojson::array({layer("1.3", "3", "17.5", ""), layer("2.3", "x", "17.5", "10")}));
    ojson c = new_case();
    c["layers"] = layers;
    try {
        numeric_copy(c, layer_grid_nos(rows));
        FAIL() << "no error";
    } catch (const InputError& e) {
        EXPECT_EQ(s(e.message()), "土質データ No.3：深度・N 値・γ・Fc を数値で入力してください（Fc は空欄も可）");
    }
    // Only blank rows at the end are cut. The blank second row stays because a filled row follows
    // it, so four rows become three.
    EXPECT_EQ(without_trailing_blanks(rows).size(), 3u);
}

TEST(LiqGridRows, EngineMessagesNameTheGridNoOfTheLayer) {
    // Layer 2 (grid row 4, blank rows 2 and 3 between) is shallower than layer 1.
    const GridRows rows = {{"3", "3", "17.5", "10"}, {}, {}, {"2", "4", "17.5", "10"}, {}};
    ojson c = new_case();
    c["layers"] = form_layers(rows);
    const auto nos = layer_grid_nos(rows);
    // Stays empty if nothing is thrown, so the comparison below fails in that case as well.
    QString msg;
    try {
        calculate(numeric_copy(c, nos));
    } catch (const InputError& e) {
        msg = grid_message(e.message(), nos);
    }
    EXPECT_EQ(s(msg), "土質データ No.4：深度は上の行より深くしてください");
    // A message that names no layer comes back unchanged.
    EXPECT_EQ(s(grid_message(QStringLiteral("地下水位を入力してください"), nos)), "地下水位を入力してください");
}

TEST(LiqGridRows, LimitOfRowsOnOpening) {
    ojson c = new_case();
    ojson layers = ojson::array();
    // The depths rise from 1 to 501 m, so the number of rows is the only complaint and not their
    // order.
    for (int k = 0; k < MAX_SOIL_ROWS + 1; ++k) layers.push_back(layer(1.0 + k, 3, 17.5, 10));
    c["layers"] = layers;
    try {
        convert_stored(c);
        FAIL() << "501 layers opened";
    } catch (const InputError& e) {
        EXPECT_EQ(s(e.message()), "土質データは 500 行までです（501 行あります）");
    }
    layers.erase(layers.size() - 1);
    c["layers"] = layers;
    // The limit itself is allowed: 500 rows open, 501 do not.
    EXPECT_EQ(convert_stored(c)["layers"].size(), 500u);
}

struct ShownCase {
    ojson v;
    const char* shown;
};
class Shown : public ::testing::TestWithParam<ShownCase> {};
TEST_P(Shown, InFull) { EXPECT_EQ(s(shown_value(ojson{{"k", GetParam().v}}, "k")), GetParam().shown); }
// 0.1 + 0.2 is shown with all its digits, so that reading the text back gives the same double. A
// whole double loses its ".0", and blanks and null both give an empty text.
static const ShownCase SHOWN_CASES[] = {
    {1.3, "1.3"}, {3, "3"}, {3.0, "3"}, {0.1 + 0.2, "0.30000000000000004"}, {1.2345678, "1.2345678"},
    {1e-7, "1e-07"}, {"abc", "abc"}, {" ", ""}, {nullptr, ""}, {-0.5, "-0.5"},
};
INSTANTIATE_TEST_SUITE_P(Liq, Shown, ::testing::ValuesIn(SHOWN_CASES));

TEST(LiqGridRows, TitleBlankStoredAsUntitled) {
    EXPECT_EQ(s(stored_title(QStringLiteral("　 "))), "無題");
    EXPECT_EQ(s(stored_title(QStringLiteral(" A "))), "A");
}

// ---- result tables ---------------------------------------------------------------------------

namespace {

// Returns a pointer into the given vector, so callers keep the cells in a local variable while
// they use it. It is null when no cell starts at that row and column.
const Cell* at(const std::vector<Cell>& cells, int row, int col) {
    for (const Cell& c : cells)
        if (c.row == row && c.col == col) return &c;
    return nullptr;
}

}  // namespace

TEST(LiqTables, LayerLiquefiedAt200Only) {
    const LiqResult R = calculate(case_200_only());
    const SoilColumns sc = soil_columns(R.rows[0]);
    // Names 200 gal because FL is 1.180 at 150 and 0.885 at 200.
    EXPECT_EQ(s(sc.fl), "200gal〜");
    EXPECT_EQ(s(sc.fl_color), "#D9822B");
    EXPECT_EQ(s(sc.gp), "8.20");
    EXPECT_EQ(s(sc.szp), "16.40");
    const auto beta = beta_cells(R);
    ASSERT_NE(at(beta, 1, 5), nullptr);
    EXPECT_EQ(s(at(beta, 1, 5)->text), "200 gal");
    // beta = 2.85 / (25.6 - 20.816)^0.11 - 2.01 = 0.389 < 1: bold red.
    EXPECT_EQ(s(at(beta, 1, 2)->text), "0.389");
    EXPECT_EQ(s(at(beta, 1, 2)->fg), s(FG_NG));

    const auto judge = judge_cells(R);
    // Summary of 150 gal (column 5): no layer; 200 gal (column 7): one layer of 2 m.
    EXPECT_EQ(s(at(judge, 1, 5)->text), "なし");
    EXPECT_EQ(s(at(judge, 1, 5)->fg), s(FG_OK));
    EXPECT_EQ(s(at(judge, 1, 7)->text), "1 層（2.00 m）");
    EXPECT_EQ(s(at(judge, 1, 7)->fg), s(FG_NG));
    EXPECT_EQ(s(at(judge, 2, 7)->text), "0.885（2 m）");
    // The layer row: FL at 150 plain, at 200 on the 200 gal fill, gamma cy in parentheses when FL > 1.
    EXPECT_EQ(s(at(judge, 8, 5)->text), "1.180");
    EXPECT_EQ(s(at(judge, 8, 5)->bg), "white");
    EXPECT_EQ(s(at(judge, 8, 6)->text), "(<0.5)");
    EXPECT_EQ(s(at(judge, 8, 7)->text), "0.885");
    // The fills are keyed by acceleration as a double, so at() throws for a value without a fill.
    EXPECT_EQ(s(at(judge, 8, 7)->bg), s(ACC_FILL.at(200.0)));
    EXPECT_EQ(at(judge, 8, 7)->font, Cell::Font::Bold);
    EXPECT_EQ(s(at(judge, 8, 8)->text), "0.60");
}

TEST(LiqTables, NoJudgedLayerReadsDashInGrayNotSafe) {
    ojson c = new_case("deep");
    // Both layers lie below the 20 m limit of the judgement, so there are results but no FL.
    c["layers"] = ojson::array({layer(21.0, 3, 17.5, 10), layer(22.0, 3, 17.5, 10)});
    const LiqResult R = calculate(c);
    ASSERT_FALSE(R.warn.empty());
    const auto judge = judge_cells(R);
    // Rows 1 to 4 are the summary items; columns 5 and 7 begin the column pairs of 150 and 200
    // gal. Gray rather than FG_OK keeps "not judged" apart from "no layer liquefies".
    for (int item = 1; item <= 4; ++item)
        for (int col : {5, 7}) {
            const Cell* cell = at(judge, item, col);
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(s(cell->text), "－") << item << " " << col;
            EXPECT_EQ(s(cell->fg), s(GRAY));
        }
    EXPECT_EQ(s(at(judge, 8, 3)->text), "判定の対象外（20m を超える）");
    EXPECT_EQ(at(judge, 8, 3)->colspan, 6);  // 9 columns less the three of the layer data
    const QStringList lines = process_lines(c, R);
    EXPECT_TRUE(lines.contains(QStringLiteral("   150gal：FL ≦ 1 の層 －、Dcy = －、PL = －")));
    EXPECT_EQ(s(lines.back()), "※" + R.warn[0]);
}

TEST(LiqTables, SummaryOfTheSampleAndCoefficients) {
    const LiqResult R = calculate(new_case());
    const auto judge = judge_cells(R);
    EXPECT_EQ(s(at(judge, 0, 0)->text), "判　定");
    EXPECT_EQ(s(at(judge, 0, 5)->text), "150 gal");
    for (int item = 1; item <= 4; ++item) EXPECT_FALSE(at(judge, item, 5)->text.isEmpty());
    EXPECT_TRUE(at(judge, 4, 5)->text.indexOf(u'（') < 0);  // the PL rank up to its first "（"
    // Every acceleration: as many FL cells on its fill, bold red, as the summary counts layers,
    // and no fill where FL > 1.
    for (size_t i = 0; i < R.accels.size(); ++i) {
        const double a = R.accels[i];
        // Each acceleration takes two columns after the five leading ones, FL and then gamma cy:
        // 150 gal has 5 and 6, 200 gal has 7 and 8.
        const int col = 5 + 2 * int(i);
        int filled = 0;
        for (int row = 8; row < 8 + int(R.rows.size()); ++row) {
            const Cell* fl = at(judge, row, col);
            ASSERT_NE(fl, nullptr);
            const bool liq = fl->text.toDouble() <= 1.0;
            EXPECT_EQ(fl->bg == ACC_FILL.at(a), liq) << row;
            EXPECT_EQ(at(judge, row, col + 1)->bg == ACC_FILL.at(a), liq) << row;
            if (liq) {
                EXPECT_EQ(s(fl->fg), s(FG_NG));
                ++filled;
            }
        }
        // Without a liquefied layer the summary reads "なし", as at 150 gal in
        // LayerLiquefiedAt200Only, so this needs a sample with at least one such layer at each
        // acceleration.
        EXPECT_TRUE(at(judge, 1, col)->text.startsWith(QString::number(filled) + QStringLiteral(" 層（"))) << a;
        EXPECT_EQ(s(at(judge, 1, col)->fg), s(filled > 0 ? FG_NG : FG_OK));
    }
    const auto coef = coef_cells();
    EXPECT_EQ(s(at(coef, 2, 0)->text), "0 ≦ z < 10m");
    EXPECT_EQ(s(at(coef, 2, 1)->text), "2.85");
    EXPECT_EQ(s(at(coef, 3, 4)->text), "1.33");
}

TEST(LiqProcess, LinesOfALiquefiedAndANonLiquefiedAcceleration) {
    const ojson c = case_200_only();
    const QStringList L = process_lines(c, calculate(c));
    EXPECT_EQ(s(L[1]), "  マグニチュード M = 7.5、rn = 0.1×(M − 1) = 0.650");
    EXPECT_EQ(s(L[2]), "  地下水位 GL−1 m");
    EXPECT_EQ(s(L[3]), "  水平加速度 αmax = 150・200 gal");
    // Lines are addressed from this heading on, so a further line in the conditions above does not
    // shift them. indexOf gives -1 when the heading is absent, which the next check catches.
    const int i = int(L.indexOf(QStringLiteral("■ 各層の計算")));
    ASSERT_GT(i, 0);
    EXPECT_EQ(s(L[i + 1]), "  z = 2 m（H = 2.00 m）：N = 6、Fc = 10%、σz = 36.00、σ'z = 16.40 kN/m2");
    // Na 20.816 lies beyond the 0.5 % curve (18.1 at 0.2118): "<0.5"; FL > 1 gives no more items.
    EXPECT_EQ(s(L[i + 3]), "      150gal：τd/σ'z = 0.2118、FL = 1.180、γcy = <0.5%");
    // Between the 1 % (18.39) and 0.5 % (21.65) curves at 0.2825, by logs 0.597 %; x H 2 = 1.19 cm;
    // (1 - 0.885) x W 9 x H 2 = 2.07.
    EXPECT_EQ(s(L[i + 4]),
              "      200gal：τd/σ'z = 0.2825、FL = 0.885（液状化の可能性あり）、γcy = 0.60%、γcy×H = 1.19 cm、(1−FL)W(z)H = 2.07");
    // E0 comes from the unrounded beta: 700 x 6 x 0.3892 with the shown digits would give 1634.6.
    EXPECT_EQ(s(L[i + 5]), "     β = 0.3892（0≦z<10m）、E0 = 700×6×0.3892 = 1634.7 kN/m2");
    // With a single layer the totals equal that layer's own values, 1.19 cm and 2.07.
    EXPECT_EQ(s(L.back()), "   200gal：FL ≦ 1 の層 1 層、Dcy = 1.19 cm（軽微）、PL = 2.07（低い（ランクⅢ））");
}
