// The .rcs reader's refusals, each with its message, and what it returns as values.
#include <gtest/gtest.h>

#include "common/conditions/judge.h"
#include "core/input_error.h"
#include "tools/slab/slab_file.h"

using namespace torvi;

namespace {

struct Refusal {
    const char* what;
    ojson data;
    const char* message;
};

// An empty object reads as a case, so a list of these is refused for its length and nothing else.
ojson many_cases(size_t n) {
    ojson list = ojson::array();
    for (size_t i = 0; i < n; ++i) list.push_back(ojson::object());
    return list;
}

ojson many_rows(size_t n) {
    ojson rows = ojson::array();
    for (size_t i = 0; i < n; ++i) rows.push_back(ojson::array({"D10", "SD295", 11.0}));
    return rows;
}

}  // namespace

// Each row is a file with one fault, so the message shows which rule caught it. Messages count
// cases from 1, so the bad second item is 2番目; a case with a title is named by it.
TEST(SlabFileRead, RefusalsNameTheReason) {
    const Refusal rows[] = {
        {"not an object", ojson::array({1}), "データファイルの形式が正しくありません"},
        {"no cases", ojson{{"app", "ZIVuvi"}}, "検討データがありません"},
        {"cases not a list", ojson{{"cases", ojson::object()}}, "検討データがありません"},
        {"empty list", ojson{{"cases", ojson::array()}}, "検討データがありません"},
        {"case not an object", ojson{{"cases", ojson::array({ojson::object(), 3})}}, "2番目の検討データの形式が正しくありません"},
        {"wrong type", ojson{{"cases", ojson::array({ojson{{"title", "床1"}, {"w", true}}})}},
         "検討データ「床1」の w（荷重） を確認してください"},
        {"too many cases", ojson{{"cases", many_cases(MAX_CASES + 1)}}, "検討データが多すぎます（10000 件まで）"},
        // An older file (no use_count) whose count does not read is refused, not read as one bar.
        {"older count not a number",
         ojson{{"cases", ojson::array({ojson{{"title", "床1"}, {"bars", ojson{{"短辺端部", {"D10", 200, "abc"}},
                                                                           {"短辺中央", {"D10", 200}},
                                                                           {"長辺端部", {"D10", 200}},
                                                                           {"長辺中央", {"D10", 200}}}}}})}},
         "検討データ「床1」の 配筋「短辺端部」 を確認してください"},
        {"too many table rows", ojson{{"rebar_table", many_rows(MAX_TABLE_ROWS + 1)}, {"cases", many_cases(1)}},
         "rebar_table の行が多すぎます（1000 行まで）"},
    };
    // Getting past the call means nothing was refused, which ADD_FAILURE records without ending
    // the loop. An exception of another type is not caught here and fails the whole test.
    for (const Refusal& r : rows) {
        try {
            slab_file::parse_rcs(r.data);
            ADD_FAILURE() << r.what << " read";
        } catch (const InputError& e) {
            // std::string makes this compare the characters; two const char pointers would be
            // compared by address.
            EXPECT_EQ(std::string(e.what()), r.message) << r.what;
        }
    }
}

TEST(SlabFileRead, ReturnsTableLimitAndTheTableFlagWithoutSettingTheLimit) {
    // Another test may have changed the shared limit; after the reset, the 1.0 expected below
    // shows that parsing left it alone.
    judge::reset();
    const ojson data = ojson::parse(R"({"judge_limit": 0.9, "rebar_table": [["D10", "SD345", "x"]],
        "cases": [{"title": "a", "rebar_table": [["D10", "SD490", 50.0]]}]})");
    const slab_file::RcsData d = slab_file::parse_rcs(data);
    EXPECT_EQ(judge::LIMIT, 1.0);
    EXPECT_EQ(d.judge_limit, 0.9);
    EXPECT_TRUE(d.had_table);
    // The file gives one row, yet the table comes back with eight. ASSERT stops here before the
    // index below could run past the end.
    ASSERT_EQ(d.rebar_table.size(), 8u);
    EXPECT_EQ(d.rebar_table[0].dump(), R"(["D10","SD345",11.0])");  // a pitch that is no number: the default
    EXPECT_EQ(d.cases[0].rebar_table, d.rebar_table);               // the stored per-case table never counts
    // An empty rebar_table counts as no table, and a missing judge_limit stays null, so a caller
    // can tell it from a stored limit.
    EXPECT_FALSE(slab_file::parse_rcs(ojson::parse(R"({"rebar_table": [], "cases": [{}]})")).had_table);
    EXPECT_TRUE(slab_file::parse_rcs(ojson::parse(R"({"cases": [{}]})")).judge_limit.is_null());
}
