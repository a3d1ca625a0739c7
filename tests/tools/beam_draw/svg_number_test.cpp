// The number text shared by the SVG writers and the report, and the typed width of a load that
// the figures use in place of the width read from the load's record.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/numbers.h"
#include "tools/beam/beam_draw.h"

using namespace torvi;
using namespace torvi::beam;

namespace {

struct NumberCase {
    double v;
    int decimals;
    const char* text;
};

class SvgNumber : public ::testing::TestWithParam<NumberCase> {};

// Expected texts: the exact binary value rounded, ties to even (0.25 is exact, 0.05 lies just
// above 0.05, 2.675 just below 2.675), the sign kept on a value rounding to zero.
TEST_P(SvgNumber, TextOfTheValue) {
    const NumberCase& c = GetParam();
    EXPECT_EQ(svg_fixed(c.v, c.decimals).toStdString(), c.text);
    EXPECT_EQ(svg_fixed(c.v, c.decimals), qfmt_fixed(c.v, c.decimals));
    QString s = QStringLiteral("x=");
    append_fixed(s, c.v, c.decimals);
    EXPECT_EQ(s.toStdString(), std::string("x=") + c.text);
}

const NumberCase NUMBER_CASES[] = {
    {0.0, 1, "0.0"},
    {0.05, 1, "0.1"},
    {0.25, 1, "0.2"},
    {0.35, 1, "0.3"},  // 0.35 lies just below 0.35
    {-0.04, 1, "-0.0"},
    {2.675, 2, "2.67"},
    {1234.5678, 2, "1234.57"},
    {-2.5, 0, "-2"},
    {3.5, 0, "4"},
    {123.0, 3, "123.000"},
    {1e20, 1, "100000000000000000000.0"},
};
INSTANTIATE_TEST_SUITE_P(Fixed, SvgNumber, ::testing::ValuesIn(NUMBER_CASES));

TEST(SvgNumberLargest, TheWholeDigitsOfTheLargestDouble) {
    const double v = std::numeric_limits<double>::max();
    const QString s = svg_fixed(v, 1);
    EXPECT_EQ(s.size(), 311);  // 309 digits, the point and one decimal
    EXPECT_TRUE(s.startsWith(QStringLiteral("17976931348623157")));
    EXPECT_EQ(s, qfmt_fixed(v, 1));
}

// Every shape of the catalogue: the typed width equals the width read from the record, at the
// 61 figure positions, for both fixed sides.
TEST(TypedLoadWidth, SameAsTheRecordForEveryShape) {
    const ojson prm = {{"A", 1.2}, {"B", 0.9}, {"C", 1.4}, {"D", 0.7}, {"P", 3.0}, {"n", 3}, {"w", 2.0}};
    for (const auto* keys : {&SHAPE_KEYS, &CANT_KEYS})
        for (const std::string& key : *keys)
            for (char fixed : {'L', 'R'})
                for (int k = 0; k <= 60; ++k) {
                    const double x = 6.0 * k / 60.0;
                    EXPECT_EQ(load_width(shape_id(key), params_of(prm, false), 6.0, x, fixed),
                              load_width(key, prm, 6.0, x, fixed))
                        << key << " " << fixed << " k " << k;
                }
    EXPECT_EQ(load_width(shape_id("nope"), params_of(prm, false), 6.0, 3.0), 0.0);
}

}  // namespace
