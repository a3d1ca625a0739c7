/*
 * Checks how the entries of a case become numbers, and the exact message shown when one cannot.
 * entry::read sorts a JSON value into number, empty or bad. The functions tested after it take an
 * entry found by entry::member, or a plain number, and either return a value or throw InputError
 * with the entry's label in the text. message_of turns such a throw into a string, so that a
 * refusal and its wording are checked in one line.
 */
#include "core/entries.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/input_error.h"

using namespace torvi;

namespace {

// The message of a call, or "" when it passes.
template <class F>
std::string message_of(F f) {
    // Only InputError is caught; another exception type would escape and fail the test instead of
    // passing for a message.
    try {
        f();
    } catch (const InputError& e) {
        return e.what();
    }
    return {};
}

struct ReadCase {
    const char* json;
    entry::Reading::Kind kind;
    // Compared only when kind is number; the 0 in other rows is a filler.
    double value;
};

// Each text is JSON, so the inner quotes make a string entry. "1e400" has to be quoted: as a bare
// number the JSON library would refuse it before entry::read saw it.
const ReadCase READS[] = {
    {"12.5", entry::Reading::Kind::number, 12.5},
    {"-3", entry::Reading::Kind::number, -3},
    {"\"  7 \"", entry::Reading::Kind::number, 7},
    {"\"１２\"", entry::Reading::Kind::number, 12},
    {"\"2.5e3\"", entry::Reading::Kind::number, 2500},
    {"null", entry::Reading::Kind::empty, 0},
    {"\"\"", entry::Reading::Kind::empty, 0},
    {"\" \u3000 \"", entry::Reading::Kind::empty, 0},
    {"true", entry::Reading::Kind::bad, 0},
    {"false", entry::Reading::Kind::bad, 0},
    {"\"5OO\"", entry::Reading::Kind::bad, 0},
    {"\"nan\"", entry::Reading::Kind::bad, 0},
    {"\"inf\"", entry::Reading::Kind::bad, 0},
    {"\"1e400\"", entry::Reading::Kind::bad, 0},
    {"[1]", entry::Reading::Kind::bad, 0},
    {"{}", entry::Reading::Kind::bad, 0},
};

class Read : public ::testing::TestWithParam<ReadCase> {};

TEST_P(Read, TellsNumbersFromEmptyAndBadEntries) {
    const ReadCase& c = GetParam();
    const ojson v = ojson::parse(c.json);
    const entry::Reading r = entry::read(&v);
    EXPECT_EQ(int(r.kind), int(c.kind)) << c.json;
    if (c.kind == entry::Reading::Kind::number) {
        EXPECT_DOUBLE_EQ(r.value, c.value) << c.json;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, Read, ::testing::ValuesIn(READS));

TEST(Read, NonFiniteNumbersAndMissingEntries) {
    // JSON text has no way to write infinity, so the value is built directly.
    const ojson inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(entry::read(&inf).kind, entry::Reading::Kind::bad);
    EXPECT_EQ(entry::read(nullptr).kind, entry::Reading::Kind::empty);
}

TEST(Numbers, NameTheEntryInEveryMessage) {
    const ojson c = ojson::parse(R"({"b": true, "D": "", "L": "6.5", "n": 4294967299, "m": 2.7, "k": -1})");
    EXPECT_EQ(message_of([&] { entry::number(entry::member(c, "b"), "梁幅 b"); }), "梁幅 b を数値で入力してください");
    EXPECT_EQ(message_of([&] { entry::number(entry::member(c, "D"), "梁成 D"); }), "梁成 D を数値で入力してください");
    EXPECT_EQ(message_of([&] { entry::number(entry::member(c, "x"), "x"); }), "x を数値で入力してください");
    // Empty is acceptable here and gives no value, whereas entry::number above throws for the same
    // entry.
    EXPECT_FALSE(entry::optional_number(entry::member(c, "D"), "梁成 D"));
    EXPECT_EQ(entry::number_or(entry::member(c, "D"), 3.0, "梁成 D"), 3.0);
    EXPECT_EQ(entry::number_or(entry::member(c, "L"), 3.0, "L"), 6.5);
    // Checked as read, before any conversion: 2³² + 3 is not 3.
    EXPECT_EQ(message_of([&] { entry::whole_or(entry::member(c, "n"), 0, 0, 20, entry::Name("スパン 1 の ", "n")); }),
              "スパン 1 の n は 20 以下の値を入力してください");
    // A fraction is cut, not rounded: 2.7 gives 2.
    EXPECT_EQ(entry::whole_or(entry::member(c, "m"), 0, 0, 20, "m"), 2);
    EXPECT_EQ(entry::whole_or(entry::member(c, "x"), 5, 0, 20, "x"), 5);
    EXPECT_EQ(message_of([&] { entry::whole_or(entry::member(c, "k"), 0, 0, 20, "k"); }), "k は 0 以上の値を入力してください");
    // 1e300 fits no integer type, so the limit has to be compared while the value is still a
    // double.
    EXPECT_EQ(message_of([&] { entry::whole(1e300, 1, 10000, "本数"); }), "本数 は 10000 以下の値を入力してください");
}

TEST(Ranges, RefuseWhatNoStructureHas) {
    EXPECT_EQ(message_of([] { entry::positive(0.0, "L"); }), "L は正の値を入力してください");
    // NaN compares false with everything, so a check written as "refuse if x <= 0" would let it
    // through.
    EXPECT_EQ(message_of([] { entry::positive(std::nan(""), "L"); }), "L は正の値を入力してください");
    EXPECT_EQ(message_of([] { entry::at_least(-1.0, 0.0, "かぶり"); }), "かぶり は 0 以上の値を入力してください");
    EXPECT_EQ(message_of([] { entry::at_most(1e15, entry::sane::SECTION_MM, "梁幅 b"); }),
              "梁幅 b は 10000 以下の値を入力してください");
    EXPECT_EQ(message_of([] { entry::within(0.5, 1.0, 2.0, "α"); }), "α は 1 以上の値を入力してください");
    // The lower end is zero itself, excluded, and the upper end is 1, so 0.5 passes.
    EXPECT_EQ(message_of([] { entry::positive_within(0.5, 1.0, "Dj の係数"); }), "");
    EXPECT_EQ(entry::within(1.5, 1.0, 2.0, "α"), 1.5);
}

TEST(FiniteCheck, RefusesAResultThatIsNoNumber) {
    const std::vector<double> good{1.0, -2.0, 0.0};
    // One check is chained over a list, a number and an optional; an optional without a value
    // counts as no fault.
    EXPECT_EQ(message_of([&] { entry::FiniteCheck().operator()(good)(3.0)(std::optional<double>()).require(); }), "");
    const double nan = std::nan("");
    EXPECT_EQ(message_of([&] { entry::require_finite({1.0, nan}); }), entry::MSG_NOT_FINITE);
    EXPECT_EQ(message_of([] { entry::require_finite({std::numeric_limits<double>::infinity()}, "τbu"); }),
              "計算できませんでした（τbu の数値が大きすぎるか小さすぎます）");
    // ok() gives the verdict without throwing, unlike require().
    entry::FiniteCheck fin;
    fin(std::optional<double>(nan));
    EXPECT_FALSE(fin.ok());
}

}  // namespace
