/*
 * Checks the conversions between text and numbers in both directions. Reading goes through
 * parse_number and parse_int, which return no value for text they refuse, and number_or_throw,
 * which throws InputError with the caller's message instead. Writing goes through fmt_fixed, fmt_g
 * and float_text, whose results are compared as exact strings. The rounding helpers between them
 * are checked on ties, negative values and input that no integer can hold.
 */
#include "core/numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/input_error.h"

using namespace torvi;

struct ParseCase {
    const char* text;
    bool ok;
    double value;
};

class ParseNumber : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseNumber, Reads) {
    const auto& c = GetParam();
    auto v = parse_number(QString::fromUtf8(c.text));
    // ASSERT rather than EXPECT: it leaves the test on a mismatch, so an empty v is not
    // dereferenced below.
    ASSERT_EQ(v.has_value(), c.ok) << c.text;
    if (c.ok) {
        EXPECT_DOUBLE_EQ(*v, c.value) << c.text;
    }
}

// Full-width digits, point and minus, and the minus sign U+2212, read like their ASCII forms. The
// two ends of the range differ: 1e-400 underflows to 0 and is accepted, 1e400 overflows and is
// refused. A comma is neither a decimal point nor a separator.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseNumber,
    ::testing::Values(ParseCase{"12.5", true, 12.5}, ParseCase{"  3 ", true, 3}, ParseCase{"\u30003.5\u3000", true, 3.5},
                      ParseCase{"１２．５", true, 12.5}, ParseCase{"－２", true, -2}, ParseCase{"\u22122", true, -2},
                      ParseCase{"+4", true, 4}, ParseCase{".5", true, 0.5}, ParseCase{"5.", true, 5},
                      ParseCase{"1e3", true, 1000}, ParseCase{"2.5E-2", true, 0.025}, ParseCase{"1e-400", true, 0.0},
                      ParseCase{"12a", false, 0}, ParseCase{"", false, 0}, ParseCase{"  ", false, 0},
                      ParseCase{"nan", false, 0}, ParseCase{"inf", false, 0}, ParseCase{"-Infinity", false, 0},
                      ParseCase{"1e400", false, 0}, ParseCase{"0x10", false, 0}, ParseCase{"1,5", false, 0},
                      ParseCase{"e5", false, 0}, ParseCase{"1e", false, 0}, ParseCase{"--1", false, 0},
                      ParseCase{".", false, 0}));

TEST(ParseInt, WholeNumbersOnly) {
    EXPECT_EQ(parse_int("３"), 3);
    EXPECT_EQ(parse_int(" -12 "), -12);
    EXPECT_FALSE(parse_int("1.5"));
    // Too many digits for an integer gives no value, not a wrapped or clamped one.
    EXPECT_FALSE(parse_int("99999999999999999999999"));
    EXPECT_FALSE(parse_int(""));
}

TEST(NumberOrThrow, RaisesTheGivenMessage) {
    EXPECT_DOUBLE_EQ(number_or_throw("2", "数値を入力してください"), 2.0);
    try {
        number_or_throw("x", "数値を入力してください");
        FAIL();
    } catch (const InputError& e) {
        EXPECT_EQ(e.message(), "数値を入力してください");
    }
}

struct FmtCase {
    double x;
    int n;
    const char* fixed;
};

TEST(Formats, FixedRoundsHalfToEvenOnTheBinaryValue) {
    // 0.125 and 0.375 are exact in binary, so they are true ties and go to the even digit: 0.12
    // and 0.38. A negative value that rounds to zero keeps its sign.
    const FmtCase cases[] = {
        {0.125, 2, "0.12"}, {0.375, 2, "0.38"}, {2.675, 2, "2.67"},  // 2.675 is just below in binary
        {1.5, 0, "2"},      {2.5, 0, "2"},      {-0.001, 2, "-0.00"}, {1234.5678, 1, "1234.6"},
    };
    for (const auto& c : cases) EXPECT_EQ(fmt_fixed(c.x, c.n), c.fixed) << c.x;
}

TEST(Formats, G) {
    EXPECT_EQ(fmt_g(0.0001), "0.0001");
    EXPECT_EQ(fmt_g(1e-5), "1e-05");
    // Six significant digits by default. The exponent form starts at 1e6 and below 1e-4, so 100000
    // and 0.0001 stay plain while 1234567 and 1e-5 do not.
    EXPECT_EQ(fmt_g(123456789.0), "1.23457e+08");
    EXPECT_EQ(fmt_g(2.0), "2");
    EXPECT_EQ(fmt_g(3.14159, 3), "3.14");
    EXPECT_EQ(fmt_g(100000.0), "100000");
    EXPECT_EQ(fmt_g(1234567.0), "1.23457e+06");
    EXPECT_EQ(fmt_g(0.0), "0");
    EXPECT_EQ(fmt_g(-1.5), "-1.5");
}

TEST(Formats, RoundLikePython) {
    EXPECT_EQ(round_half_even(0.125, 2), 0.12);
    // Not a tie: the double nearest to 0.135 lies slightly above it, so it rounds up.
    EXPECT_EQ(round_half_even(0.135, 2), 0.14);
    EXPECT_EQ(round_half_even(2.5), 2.0);
    EXPECT_EQ(round_half_even(3.5), 4.0);
    EXPECT_EQ(round_half_even(-2.5), -2.0);
    // Negative places round left of the point: 1250 lies midway between 1200 and 1300, and 12 is
    // the even hundred.
    EXPECT_EQ(round_half_even(1250.0, -2), 1200.0);
    EXPECT_EQ(round_to_int(0.5), 0);
    EXPECT_EQ(round_to_int(1.5), 2);
    EXPECT_EQ(trunc_to_int(-2.7), -2);
    EXPECT_THROW(round_to_int(std::numeric_limits<double>::infinity()), InputError);
    EXPECT_THROW(trunc_to_int(std::nan("")), InputError);
    // -7 / 2 is -3.5, and the floor goes down to -4 where truncation would give -3.
    EXPECT_EQ(floor_div(-7.0, 2.0), -4.0);
}

TEST(Formats, FloatTextIsShortestRoundTripWithPointZero) {
    EXPECT_EQ(float_text(3.0), "3.0");
    EXPECT_EQ(float_text(0.1), "0.1");
    EXPECT_EQ(float_text(-2.5), "-2.5");
    // Plain digits end below 1e16: 1e15 is still written out with ".0", while 1e16 takes an
    // exponent and no point.
    EXPECT_EQ(float_text(1e16), "1e+16");
    EXPECT_EQ(float_text(1e15), "1000000000000000.0");
    EXPECT_EQ(float_text(0.0001), "0.0001");
    EXPECT_EQ(float_text(1e-5), "1e-05");
    // The sum is not the double nearest to 0.3, so all 17 digits are needed to read the same value
    // back.
    EXPECT_EQ(float_text(0.1 + 0.2), "0.30000000000000004");
    EXPECT_EQ(float_text(0.0), "0.0");
    // -0.0 == 0.0 is true, so the sign has to come from the sign bit and not from a comparison.
    EXPECT_EQ(float_text(-0.0), "-0.0");
    EXPECT_EQ(float_text(1.5e16), "1.5e+16");
    EXPECT_EQ(float_text(1.234e-7), "1.234e-07");
    EXPECT_EQ(float_text(1e100), "1e+100");
    EXPECT_EQ(float_text(123.456), "123.456");
    EXPECT_EQ(float_text(24000.0), "24000.0");
}
