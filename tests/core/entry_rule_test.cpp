// What reads under each kind of numeric entry, and the record a case keeps of its entries that
// do not read.
#include <gtest/gtest.h>

#include "core/entry_rule.h"

using namespace torvi;
using namespace torvi::entry_rule;

namespace {

struct ReadCase {
    const char* text;
    Kind kind;
    bool reads;
};

class Reads : public ::testing::TestWithParam<ReadCase> {};

// Blank text, the full-width space included, reads as NUMBER but not as REQUIRED. WHOLE accepts
// 2.7, yet refuses 1e19 although it is finite: a signed 64-bit integer ends near 9.22e18.
const ReadCase READ_CASES[] = {
    {"12.5", NUMBER, true},   {" 1e3 ", NUMBER, true}, {"１２", NUMBER, true},  {"", NUMBER, true},
    {"　", NUMBER, true},     {"", REQUIRED, false},   {" ", REQUIRED, false}, {"5OO", NUMBER, false},
    {"12a", NUMBER, false},   {"1,0", NUMBER, false},  {"nan", NUMBER, false}, {"1e400", NUMBER, false},
    {"2.7", WHOLE, true},     {"1e19", WHOLE, false},  {"-1e19", WHOLE, false}, {"x", WHOLE, false},
};

}  // namespace

TEST_P(Reads, UnderItsKind) {
    const ReadCase& c = GetParam();
    EXPECT_EQ(reads(QString::fromUtf8(c.text), c.kind), c.reads) << c.text;
}
INSTANTIATE_TEST_SUITE_P(EntryRule, Reads, ::testing::ValuesIn(READ_CASES));

TEST(EntryRecord, NotedForgottenAndGoneWhenEmpty) {
    ojson c{{"title", "A"}, {"L", 6.0}};
    EXPECT_TRUE(note(c, "L0", "スパン1 L", "5OO"));
    EXPECT_FALSE(note(c, "L0", "スパン1 L", "5OO"));  // the same text again changes nothing
    // An empty text is a record too: text_of must return "" for it, not nullopt.
    EXPECT_TRUE(note(c, "E", "ヤング係数 E", ""));
    EXPECT_EQ(text_of(c, "L0"), std::optional<QString>("5OO"));
    EXPECT_EQ(text_of(c, "E"), std::optional<QString>(""));
    EXPECT_EQ(first(c)->label, "スパン1 L");
    // The order is that of noting, not of the alphabet, which would put E first; first() above
    // follows it too.
    EXPECT_EQ(entries(c), (std::vector<QString>{"L0", "E"}));
    EXPECT_EQ(c["L"], ojson(6.0));  // the value itself stays as it was
    EXPECT_TRUE(forget(c, "L0"));
    EXPECT_FALSE(forget(c, "L0"));
    EXPECT_TRUE(forget(c, "E"));
    // Forgetting the last entry removes the record's key as well, so no empty record stays behind
    // in the case.
    EXPECT_FALSE(c.contains(RECORD_KEY));
    EXPECT_FALSE(first(c));
}

TEST(EntryRecord, ARecordOfAnotherShapeHoldsNothing) {
    for (const ojson& rec : {ojson::array({1}), ojson("x"), ojson{{"L0", 3}}, ojson::object()}) {
        ojson c{{RECORD_KEY, rec}};
        EXPECT_FALSE(text_of(c, "L0").value_or(QString()).size()) << rec.dump();
        // Either answer is accepted for a malformed record: no entry, or one whose label and text
        // are both empty.
        if (auto u = first(c)) {
            EXPECT_TRUE(u->label.isEmpty() && u->text.isEmpty()) << rec.dump();
        }
    }
    ojson not_a_case = ojson::array();
    // A value that is no object cannot hold a record, so note reports no change.
    EXPECT_FALSE(note(not_a_case, "L0", "L", "x"));
    EXPECT_FALSE(first(not_a_case));
}

TEST(EntryRule, MessageNamesTheField) { EXPECT_EQ(not_a_number("梁幅 B"), "梁幅 B を数値で入力してください"); }
