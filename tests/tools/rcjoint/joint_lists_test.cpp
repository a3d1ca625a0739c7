// The list editor's row conversions: lists shown as rows, rows read back, and the messages of
// each refusal with the row it names.
#include <gtest/gtest.h>

#include "tools/rcjoint/joint_lists.h"

using namespace torvi;
using namespace torvi::rcjoint;

namespace {

// A null number and a missing fc both become empty cells. Numbers show six significant digits, so
// 1234567 turns into 1.23457e+06 and would not read back exactly.
TEST(JointListRows, ColumnListShownAsRows) {
    const ojson lst{{"C1", {{"Dx", 900.0}, {"Dy", 900.0}, {"fc", "Fc30"}}},
                    {"C2", {{"Dx", nullptr}, {"Dy", 1234567.0}}}};
    EXPECT_EQ(col_rows(&lst), (std::vector<Row>{{"C1", "900", "900", "Fc30"}, {"C2", "", "1.23457e+06", ""}}));
    EXPECT_TRUE(col_rows(nullptr).empty());
}

TEST(JointListRows, BeamListShownAsRows) {
    // The cells run name, bb, Db, fc, dia, then the counts L top, L bottom, R top, R bottom, then
    // dt of L and of R as top/bottom. L's bottom {0, 2, 0} shows empty because its first layer is
    // 0, and two null depths leave just "/".
    const ojson lst{{"G1",
                     {{"bb", 400.0},
                      {"Db", 750.0},
                      {"fc", "Fc30"},
                      {"dia", "D29"},
                      {"L", {{"t", {3, 0, 2}}, {"b", {0, 2, 0}}, {"dtt", 100.0}, {"dtb", 90.5}}},
                      {"R", {{"t", {4, 0, 0}}, {"b", {3, 2}}, {"dtt", nullptr}, {"dtb", nullptr}}}}}};
    EXPECT_EQ(beam_rows(&lst),
              (std::vector<Row>{{"G1", "400", "750", "Fc30", "D29", "3/0/2", "", "4", "3/2", "100/90.5", "/"}}));
}

struct CountCase {
    ojson counts;
    const char* text;
};
// Only zeros at the end are dropped: {3, 0, 2} keeps its middle zero as "3/0/2". A zero first
// layer empties the text whatever follows it, and whole numbers stored as doubles print without
// decimals.
const CountCase kCounts[] = {{{3, 2, 0}, "3/2"}, {{4, 0, 0}, "4"}, {{3, 0, 2}, "3/0/2"}, {{0, 2, 0}, ""},
                             {ojson::array(), ""}, {{5}, "5"}, {{2.0, 1.0, 0.0}, "2/1"}};
class CountText : public ::testing::TestWithParam<CountCase> {};
TEST_P(CountText, TrailingZeroLayersDropped) { EXPECT_EQ(count_text(&GetParam().counts), GetParam().text); }
INSTANTIATE_TEST_SUITE_P(JointListRows, CountText, ::testing::ValuesIn(kCounts));

TEST(JointListRows, RowsReadBack) {
    // The name is trimmed, and full-width digits read as ordinary ones. The middle row has no name
    // and is skipped before its cells are checked, otherwise "x" would raise an error.
    const std::vector<Row> cols{{" C1 ", "900", "800.5", "Fc30"}, {"", "x", "y", "z"}, {"C2", "７００", "700", ""}};
    EXPECT_EQ(rows_to_cols(cols), (ojson{{"C1", {{"Dx", 900.0}, {"Dy", 800.5}, {"fc", "Fc30"}}},
                                         {"C2", {{"Dx", 700.0}, {"Dy", 700.0}, {"fc", ""}}}}));
    // Counts 0/2/0 read as given, an empty count text as none, "/" as dt 100 and 100, any
    // concrete text taken for beams.
    const std::vector<Row> beams{{"B1", "400", "700", "abc", "D25", "3/2", "", "0/2/0", "4", "/", "90/"}};
    // The cell "90/" gives 90 for the top and the default 100 for the missing bottom. Short counts
    // are filled with zeros to three layers, so "4" becomes {4, 0, 0}.
    const ojson e{{"bb", 400.0},
                  {"Db", 700.0},
                  {"fc", "abc"},
                  {"dia", "D25"},
                  {"L", {{"t", {3, 2, 0}}, {"b", {0, 0, 0}}, {"dtt", 100.0}, {"dtb", 100.0}}},
                  {"R", {{"t", {0, 2, 0}}, {"b", {4, 0, 0}}, {"dtt", 90.0}, {"dtb", 100.0}}}};
    EXPECT_EQ(rows_to_beams(beams), (ojson{{"B1", e}}));
    // Round trip of a list through its rows; layers behind an empty first layer do not show
    // and read back as none.
    const ojson lst = rows_to_beams({{"B2", "450", "800", "Fc30", "D29", "4/2", "4", "3/1/1", "3", "90/110", "100/95"}});
    EXPECT_EQ(rows_to_beams(beam_rows(&lst)), lst);
    const ojson zero_first = rows_to_beams(beams);
    // Cell 7 is the top count of R, read above from "0/2/0". It shows empty, so reading these rows
    // again would lose the two bars.
    EXPECT_EQ(beam_rows(&zero_first).at(0).at(7), "");
}

// The flag beams picks the converter under test, and row counts from 1 as in the messages.
struct RowFault {
    bool beams;
    std::vector<Row> rows;
    int row;
    const char* message;
};
// The indices given to with() follow this order: 4 is the bar size, 5 to 8 the counts, 9 and 10
// the depths. It must stay above kRowFaults, whose initialisation copies it.
const Row kGood{"G1", "400", "700", "Fc30", "D25", "3", "3", "3", "3", "100/100", "100/100"};
Row with(size_t i, const char* v) {
    Row r = kGood;
    r[i] = v;
    return r;
}
// A repeated name is reported at its second row, and its message carries no row number, so only
// row() tells where it is. Fc31 is refused for a column, while a beam accepts even "abc" as
// concrete.
const RowFault kRowFaults[] = {
    {false, {{"C1", "900", "900", ""}, {"C1", "800", "800", ""}}, 2, "符号「C1」が重複しています"},
    {false, {{"C1", "900", "900", ""}, {"C2", "", "900", "Fc30"}}, 2, "2行目（C2）：Dx・Dy を数値で入力してください"},
    {false, {{"C1", "900", "abc", ""}}, 1, "1行目（C1）：Dx・Dy を数値で入力してください"},
    {false, {{"C1", "900", "900", "Fc31"}}, 1, "1行目（C1）：コンクリートは Fc30・軽Fc24 などの表記にしてください"},
    {true, {with(1, "")}, 1, "1行目（G1）：数値・本数（3/2 の形）を確認してください"},
    {true, {kGood, [] { Row r = with(5, "3/a"); r[0] = "G2"; return r; }()}, 2, "2行目（G2）：数値・本数（3/2 の形）を確認してください"},
    {true, {with(6, "2.5")}, 1, "1行目（G1）：数値・本数（3/2 の形）を確認してください"},
    {true, {with(7, "-1")}, 1, "1行目（G1）：数値・本数（3/2 の形）を確認してください"},
    {true, {with(8, "4/3/2/1")}, 1, "1行目（G1）：数値・本数（3/2 の形）を確認してください"},  // no bar dropped
    {true, {with(8, "3//2")}, 1, "1行目（G1）：数値・本数（3/2 の形）を確認してください"},
    {true, {with(9, "x/100")}, 1, "1行目（G1）：数値・本数（3/2 の形）を確認してください"},
    {true, {with(4, "D51")}, 1, "1行目（G1）：主筋径は D25 などの表記にしてください"},
    {true, {with(4, "")}, 1, "1行目（G1）：主筋径は D25 などの表記にしてください"},
};
class RowFaults : public ::testing::TestWithParam<RowFault> {};
TEST_P(RowFaults, NameTheRow) {
    const auto& f = GetParam();
    try {
        if (f.beams) rows_to_beams(f.rows);
        else rows_to_cols(f.rows);
        // Reached only when the conversion accepts the faulty rows; without it such a case would
        // pass silently.
        ADD_FAILURE() << "no error";
    } catch (const RowError& e) {
        EXPECT_EQ(std::string(e.what()), f.message);
        EXPECT_EQ(e.row(), f.row);
    }
}
INSTANTIATE_TEST_SUITE_P(JointListRows, RowFaults, ::testing::ValuesIn(kRowFaults));

TEST(JointListRows, DefaultBeamRowConverts) {
    // The editor's default row must itself be convertible. It gets a name first, because the beam
    // is looked up under that name below.
    Row r = default_beam_row();
    r[0] = "G";
    const ojson l = rows_to_beams({r});
    EXPECT_EQ(l["G"]["L"]["t"], (ojson{3, 0, 0}));
    EXPECT_EQ(l["G"]["R"]["dtb"], 100.0);
}

}  // namespace
