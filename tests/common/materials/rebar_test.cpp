/*
 * Checks the reinforcing bar data and the rebar table built on it. The first part compares area,
 * diameters and pitch per designation with fixed numbers, including the rounding of the pitch. The
 * second covers the two JSON forms of a saved table: normalize turns either into one complete row
 * per requested designation, while lookup reports just what the table itself says. The last tests
 * cover the allowable stresses and the notice about grades in old data.
 */
#include "common/materials/rebar.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/input_error.h"
#include "core/numbers.h"

using namespace torvi;
using namespace torvi::rebar;
using namespace torvi::rebar_table;

namespace {

// outer is the value expected from rebar_d and dia the one from name_dia. For every bar listed
// outer is the larger, for example 25 against 22 for D22.
struct BarCase {
    const char* name;
    double jis_area;  // JIS G 3112 nominal cross-section area, mm2
    const char* area2;  // π (d/2)² to two decimals
    double outer, dia, pitch;
};

class Bars : public ::testing::TestWithParam<BarCase> {};

TEST_P(Bars, Properties) {
    const auto& c = GetParam();
    const double a = rebar_a(c.name);
    EXPECT_EQ(fmt_fixed(a, 2), c.area2);
    // The JIS table rounds to four significant figures.
    const double tol = std::pow(10.0, std::floor(std::log10(c.jis_area)) - 3) / 2 + 1e-9;
    // Half a unit in the fourth figure is allowed: for 126.7 that is 10^(2-3)/2 = 0.05, and the
    // computed 126.68 is 0.02 away. The added 1e-9 absorbs floating-point noise at the limit.
    EXPECT_NEAR(a, c.jis_area, tol);
    EXPECT_EQ(rebar_d(c.name), c.outer);
    // The diameter is not simply the number in the name: D19 has 19.1, and its area of 286.52
    // follows from that value.
    EXPECT_EQ(name_dia(c.name), c.dia);
    EXPECT_EQ(rebar_p(c.name), c.pitch);
    // Passing an aggregate size of 25 must equal leaving the argument out.
    EXPECT_EQ(rebar_p(c.name, 25), c.pitch);
}

INSTANTIATE_TEST_SUITE_P(
    AllBars, Bars,
    ::testing::Values(BarCase{"D10", 71.33, "71.33", 11, 10, 43}, BarCase{"D13", 126.7, "126.68", 14, 13, 46},
                      BarCase{"D16", 198.6, "198.56", 18, 16, 50}, BarCase{"D19", 286.5, "286.52", 21, 19.1, 53},
                      BarCase{"D22", 387.1, "387.08", 25, 22, 58}, BarCase{"D25", 506.7, "506.71", 28, 25, 66},
                      BarCase{"D29", 642.4, "642.42", 33, 29, 77}, BarCase{"D32", 794.2, "794.23", 36, 32, 84},
                      BarCase{"D35", 956.6, "956.62", 40, 35, 93}, BarCase{"D38", 1140, "1140.09", 43, 38, 100},
                      BarCase{"D41", 1340, "1339.65", 46, 41, 108}, BarCase{"D51", 2027, "2026.83", 58, 51, 135}));

// The pitch is the larger of 1.5 × diameter and 1.25 × aggregate size, plus the outer diameter,
// raised to a whole millimetre. A sum that is whole on paper may come out slightly above it in
// floating point, and a bare ceiling would then add a millimetre.
TEST(RebarPitch, WholeMaximumDoesNotRise) {
    // 1.5 × 38 + 43 = 100 and 1.5 × 32 + 36 = 84 exactly: no rounding up to the next millimetre.
    EXPECT_EQ(rebar_p("D38"), 100);
    EXPECT_EQ(rebar_p("D32"), 84);
    // 1.25 × 25 + 21 = 52.25 rises to 53.
    EXPECT_EQ(rebar_p("D19"), 53);
    // A larger aggregate governs the big bars too: 1.25 × 40 + 43 = 93 < 100, 1.25 × 80 + 43 = 143.
    EXPECT_EQ(rebar_p("D38", 80), 143);
    EXPECT_EQ(rebar_p("D10", 20), 36);  // 1.25 × 20 + 11 = 36 exactly
}

TEST(RebarProps, UnknownDesignationIsRefused) {
    EXPECT_FALSE(known("D99"));
    EXPECT_TRUE(known("D51"));
    EXPECT_THROW(rebar_a("D99"), InputError);
    // Designations are case-sensitive: d13 is refused although D13 exists.
    EXPECT_THROW(rebar_d("d13"), InputError);
    EXPECT_THROW(rebar_p(""), InputError);
    EXPECT_EQ(names().size(), 12u);
    EXPECT_EQ(names().front(), "D10");
}

TEST(RebarTable, NomAndDefaultGrade) {
    EXPECT_EQ(nom("D13"), 13);
    EXPECT_EQ(nom("D51"), 51);
    // Everything after the D must be a number; without one, or with trailing letters, the result
    // is empty.
    EXPECT_FALSE(nom("D"));
    EXPECT_FALSE(nom("Dx"));
    EXPECT_FALSE(nom("D13a"));
    // Grades go by bands: D10 to D16, D19 to D25, D29 to D35 and D38 to D51. A designation outside
    // them falls back to SD295, as D17 does in the gap between two bands and D60 beyond the last.
    struct {
        const char* dia;
        const char* grade;
    } cases[] = {{"D10", "SD295"}, {"D16", "SD295"}, {"D19", "SD345"}, {"D25", "SD345"}, {"D29", "SD390"},
                 {"D35", "SD390"}, {"D38", "SD490"}, {"D51", "SD490"}, {"D17", "SD295"}, {"D6", "SD295"},
                 {"D60", "SD295"}, {"x", "SD295"}};
    for (const auto& c : cases) EXPECT_EQ(default_grade(c.dia), c.grade) << c.dia;
}

TEST(RebarTable, NormalizeAbsentTable) {
    const Table expected{{"D10", "SD295", 43.0}, {"D13", "SD295", 46.0}, {"D22", "SD345", 58.0}};
    const std::vector<std::string> dias{"D10", "D13", "D22"};
    // Null, an empty array, an object and an empty typed table all count as no table.
    EXPECT_EQ(normalize(ojson(), dias, layer_pitch), expected);
    EXPECT_EQ(normalize(ojson::array(), dias, layer_pitch), expected);
    EXPECT_EQ(normalize(ojson::object(), dias, layer_pitch), expected);
    EXPECT_EQ(normalize(Table{}, dias, layer_pitch), expected);
    const ojson j = to_json(expected);
    EXPECT_EQ(j.dump(), R"([["D10","SD295",43.0],["D13","SD295",46.0],["D22","SD345",58.0]])");
}

TEST(RebarTable, RangeForm) {
    const ojson ranges = ojson::parse(R"([["D10", "D16", "SD295"], ["D19", "D25", "SD390"]])");
    EXPECT_TRUE(is_range_form(ranges));
    const Table t = normalize(ranges, {"D22", "D29"}, layer_pitch);
    // Both rows show SD390 for different reasons: D22 lies within D19 to D25 and takes the grade
    // of that range, where its default would be SD345, while D29 lies in no range and gets its own
    // default. This form carries no pitch, so both pitches are defaults.
    EXPECT_EQ(t, (Table{{"D22", "SD390", 58.0}, {"D29", "SD390", 77.0}}));
    const Entry e = lookup(ranges, "D22");
    EXPECT_EQ(e.grade, "SD390");
    EXPECT_FALSE(e.pitch);
    EXPECT_EQ(lookup(ranges, "D13").grade, "SD295");
    // Unlike normalize, lookup fills in no defaults, so a designation outside all ranges leaves
    // both fields empty.
    const Entry none = lookup(ranges, "D29");
    EXPECT_FALSE(none.grade);
    EXPECT_FALSE(none.pitch);
}

TEST(RebarTable, FormDecision) {
    // Three texts alone do not make a range row: the second must be a designation, which SD295 is
    // not. Empty arrays, shorter rows, a number in second place and objects are not ranges either.
    const char* current[] = {R"([["D10", "SD295", 45]])", R"([["D10", "SD295", "45"]])",  // pitch as text
                             R"([])", R"([["D10", "D16"]])", R"([["D10", 3, "SD295"]])", R"({"a": 1})"};
    for (const char* c : current) EXPECT_FALSE(is_range_form(ojson::parse(c))) << c;
    // An extra fourth item in a later row does not change the decision.
    EXPECT_TRUE(is_range_form(ojson::parse(R"([["D10", "D16", "SD295"], ["D19", "D25", "SD345", 1]])")));
}

TEST(RebarTable, CurrentFormRows) {
    const ojson tbl = ojson::parse(R"([
        ["D22", "", "x"],
        ["D13", "SD345", 60],
        ["D10", "SD390", "55.5"],
        ["D16", "SD390"],
        ["D13", "SD490", 70],
        ["D41", "SD490", 120]])");
    const Table t = normalize(tbl, {"D10", "D13", "D16", "D22"}, layer_pitch);
    EXPECT_EQ(t, (Table{{"D10", "SD390", 55.5},
                        {"D13", "SD490", 70.0},    // a later row of the same designation wins
                        {"D16", "SD295", 50.0},    // rows shorter than three are not rows
                        {"D22", "SD345", 58.0}}))  // empty grade and pitch x: defaults
        << "D41 is outside the list and dropped";

    // lookup stops at the first D13 row and gives 60, whereas normalize above let the later one
    // win with 70.
    const Entry d13 = lookup(tbl, "D13");  // the first row of the designation
    EXPECT_EQ(d13.grade, "SD345");
    EXPECT_EQ(d13.pitch, 60.0);
    const Entry d22 = lookup(tbl, "D22");
    EXPECT_FALSE(d22.pitch);
    const Entry d25 = lookup(tbl, "D25");
    EXPECT_FALSE(d25.grade);
    EXPECT_FALSE(d25.pitch);
    EXPECT_FALSE(lookup(ojson(), "D13").grade);
    EXPECT_FALSE(lookup(ojson::array(), "D13").pitch);

    const Entry typed = lookup(t, "D13");
    EXPECT_EQ(typed.grade, "SD490");
    EXPECT_EQ(typed.pitch, 70.0);
    EXPECT_FALSE(lookup(t, "D25").grade);
}

TEST(RebarTable, SlabDefaultsOfItsOwn) {
    // The default pitch comes from the function passed in, so a caller can replace it without
    // touching the default grades.
    const Table t = normalize(ojson(), {"D10", "D13"}, [](const std::string&) { return 20.0; });
    EXPECT_EQ(t, (Table{{"D10", "SD295", 20.0}, {"D13", "SD295", 20.0}}));
}

}  // namespace

// Allowable tensile stresses after the RC standard, shared by the beam and slab tools.
TEST(RebarAllowableFt, LongTermDropsFromD29ShortTermIsTheYieldPoint) {
    // Long-term stress depends on bar size for the higher grades: SD345 has 215 at D25 but 195 at
    // D29. SD295 is already at 195 for D25. The short-term value is the number in the grade name,
    // for small and large bars alike.
    const struct {
        const char* grade;
        const char* dia;
        bool short_term;
        double ft;
    } rows[] = {
        {"SR235", "D13", false, 155}, {"SR235", "D13", true, 235}, {"SD295", "D25", false, 195},
        {"SD295", "D32", true, 295},  {"SD345", "D25", false, 215}, {"SD345", "D29", false, 195},
        {"SD390", "D32", false, 195}, {"SD390", "D22", false, 215}, {"SD490", "D29", false, 195},
        {"SD490", "D29", true, 490},  {"SD345", "D29", true, 345},
    };
    for (const auto& r : rows)
        EXPECT_EQ(torvi::rebar_table::allowable_ft(r.grade, r.dia, r.short_term), r.ft) << r.grade << " " << r.dia;
    // An unknown grade and a designation without a number are both refused, so no stress is
    // returned for them.
    EXPECT_THROW(torvi::rebar_table::allowable_ft("SD999", "D13", false), torvi::InputError);
    EXPECT_THROW(torvi::rebar_table::allowable_ft("SD345", "X", false), torvi::InputError);
}

TEST(RebarOldGradeNotice, FifteenLinesThenAnEllipsis) {
    QStringList lines;
    // Sixteen lines are one more than the notice shows, so the last is replaced by the ellipsis.
    for (int i = 1; i <= 16; ++i) lines << QStringLiteral("検討%1：D10 SD345 → SD295").arg(i);
    const QString t = torvi::rebar_table::old_grade_notice(lines);
    EXPECT_TRUE(t.startsWith("鉄筋材料は「鉄筋材料」メニューで全検討データに一律設定します。\n"
                             "旧データの次の設定は一律設定の種別で計算します（必要に応じて設定を変更してください）。\n\n"
                             "検討1：D10 SD345 → SD295\n"));
    EXPECT_TRUE(t.endsWith("検討15：D10 SD345 → SD295\n…"));
    // Exactly fifteen lines fit without an ellipsis: three line breaks in the introduction plus
    // fourteen between the lines, and none at the end.
    EXPECT_EQ(torvi::rebar_table::old_grade_notice(lines.mid(0, 15)).count('\n'), 3 + 14);
}
