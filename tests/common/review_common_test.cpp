// Cross-checks of the common conditions and materials against worked figures.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "common/conditions/data_sort.h"
#include "common/conditions/fb_c.h"
#include "common/conditions/judge.h"
#include "common/materials/conc_std.h"
#include "common/materials/rebar.h"
#include "core/numbers.h"

using namespace torvi;

namespace {

// Every default row of the concrete tables, figured independently from Fc.
TEST(ReviewConcStd, EveryDefaultRow) {
    // E is kept as decimal text and parsed at the comparison.
    struct R { bool light; double Fc, gamma; const char* E; };
    const R rows[] = {
        {false, 18, 24.0, "2.06"}, {false, 21, 24.0, "2.17"}, {false, 24, 24.0, "2.27"}, {false, 27, 24.0, "2.36"},
        {false, 30, 24.0, "2.44"}, {false, 33, 24.0, "2.52"}, {false, 36, 24.0, "2.59"}, {false, 39, 24.5, "2.78"},
        {false, 42, 24.5, "2.85"}, {false, 45, 24.5, "2.92"}, {false, 48, 24.5, "2.98"}, {false, 51, 25.0, "3.17"},
        {false, 54, 25.0, "3.23"}, {false, 57, 25.0, "3.29"}, {false, 60, 25.0, "3.35"},
        {true, 18, 20.0, "1.41"}, {true, 21, 20.0, "1.48"}, {true, 24, 20.0, "1.55"}, {true, 27, 20.0, "1.61"},
        {true, 30, 21.0, "1.85"}, {true, 33, 21.0, "1.91"}, {true, 36, 21.0, "1.96"},
    };
    // Both tables must start from the same rows in the same order, as rows are matched by index.
    for (const auto* t : {&conc_std::BEAM, &conc_std::SLAB}) {
        const auto got = t->default_rows();
        // A fatal check, because the loop below indexes rows by the size of got.
        ASSERT_EQ(got.size(), std::size(rows));
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].light(), rows[i].light) << i;
            EXPECT_EQ(got[i].Fc, rows[i].Fc) << i;
            EXPECT_EQ(got[i].gamma, rows[i].gamma) << i;
            // Seventeen significant digits tell any two doubles apart, so this asks for exact
            // equality and prints readable values on failure.
            EXPECT_EQ(fmt_g(got[i].E, 17), fmt_g(std::stod(rows[i].E), 17)) << i;
        }
    }
}

// An automatic C of a fixed-ended span: both ends hogging alike is double curvature, r = +1.
TEST(ReviewFbC, FixedEndsAndSegments) {
    std::vector<double> curve;
    for (int i = 0; i <= 20; ++i) {
        const double x = i / 20.0;
        curve.push_back(-100.0 + 600.0 * x * (1 - x) );  // -100 at the ends, +50 at midspan
    }
    // Without the two lengths the whole curve is one segment. Its end moments are equal and of the
    // same sign, which gives the ratio -1.00 and C = 1.75 - 1.05 + 0.30 = 1.00.
    auto f = fb_c::factor(false, false, curve, std::nullopt, std::nullopt, fb_c::Mode::auto_);
    EXPECT_DOUBLE_EQ(f.C, 1.0);
    EXPECT_EQ(f.text(), QStringLiteral("自動計算：M2/M1＝-1.00、C＝1.00"));
    // Four segments of 5 intervals; the largest moment is at point 0 (on a tie the first).
    f = fb_c::factor(false, false, curve, 8.0, 2.0, fb_c::Mode::auto_);
    // Segment 0, points 0 to 5: ends -100 and 12.5, so r = 0.125 and C = 1.8859375.
    EXPECT_DOUBLE_EQ(f.C, 1.8859375);
    // The same ratio gives 0.6 + 0.3 x 0.125 = 0.6375.
    EXPECT_DOUBLE_EQ(f.plb, 0.6375);
    // 0.125 is exact in binary, so two decimals meet a true tie, which goes to the even digit:
    // +0.12, not +0.13.
    EXPECT_EQ(f.text(), QStringLiteral("自動計算：M2/M1＝+0.12、C＝1.89"));
}

TEST(ReviewDataSort, MixedValues) {
    const std::vector<QVariant> v = {QVariant(QStringLiteral("b")), QVariant(2.0), QVariant(QStringLiteral(" 10 ")),
                                     QVariant(), QVariant(true), QVariant(QStringLiteral("a"))};
    auto get = [&](int i) { return v[size_t(i)]; };
    // Numbers come first, with true counting as 1 and " 10 " read as 10 despite its blanks: 1, 2,
    // 10, then "a", "b", and the empty value last.
    EXPECT_EQ(data_sort::sorted_order(6, get), (std::vector<int>{4, 1, 2, 5, 0, 3}));
    // Descending reverses the values, but the empty one (index 3) still stays last.
    EXPECT_EQ(data_sort::sorted_order(6, get, true), (std::vector<int>{0, 5, 2, 1, 4, 3}));
    // Of five cases the new order leaves out number 2, the one shown, hence shown_deleted.
    auto p = data_sort::case_order_plan(5, 2, {4, 3, 1, 0});
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->shown_deleted);
    EXPECT_EQ(p->idx, 3);
}

TEST(ReviewRebar, Lookups) {
    // Each range is first size, last size and grade, with no pitch given.
    const ojson ranges = ojson::array({ojson::array({"D10", "D16", "SD345"}), ojson::array({"D19", "D51", "SD390"})});
    // D13 is not named in the ranges; it is found because it lies between D10 and D16.
    EXPECT_EQ(rebar_table::lookup(ranges, "D13").grade, std::optional<std::string>("SD345"));
    EXPECT_FALSE(rebar_table::lookup(ranges, "D13").pitch);
    auto pd = [](const std::string& d) { return rebar::rebar_p(d); };
    // Results follow the order of the sizes asked for, not that of the ranges, so D22 comes first.
    // D10 shows that a range includes its lower end.
    auto n = rebar_table::normalize(ranges, {"D22", "D10"}, pd);
    ASSERT_EQ(n.size(), 2u);
    EXPECT_EQ(n[0].grade, "SD390");
    EXPECT_EQ(n[0].pitch, 58);
    EXPECT_EQ(n[1].grade, "SD345");
}

}  // namespace
