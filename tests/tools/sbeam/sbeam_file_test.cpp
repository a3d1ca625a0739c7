// The steel beam data file: what a file gives, what is refused with which reason, that reading
// leaves the process alone, and the envelope written back.
#include <gtest/gtest.h>

#include <functional>

#include "common/conditions/fb_c.h"
#include "common/conditions/judge.h"
#include "core/data_file.h"
#include "tests/support/test_core.h"
#include "tools/sbeam/sbeam_calc.h"
#include "tools/sbeam/sbeam_file.h"

using namespace torvi;
using namespace torvi::sbeam;

namespace {

// Wraps the cases in the envelope. An empty vector gives an empty list, which is a different input
// from the row below that erases the key.
ojson file_of(std::vector<ojson> cases) {
    ojson d = ojson::object();
    d["app"] = "SBeam";
    d["version"] = 2;
    d["cases"] = ojson(cases);
    return d;
}

// Writes n + 1 axis names along with the spans, so a case of six spans is consistent in itself and
// is refused for its span count alone.
ojson with_spans(int n, const std::string& title) {
    ojson c = new_case_multi(title);
    c["spans"] = ojson::array();
    c["axes"] = ojson::array();
    for (int i = 0; i < n; ++i) c["spans"].push_back(new_span(3.0));
    for (int i = 0; i <= n; ++i) c["axes"].push_back("X" + std::to_string(i + 1));
    return c;
}

// An older single-span case: the fields at the case level, no spans and no version.
ojson old_single() {
    // L is text on purpose, so reading this case also covers the conversion to a number.
    return ojson::parse(R"({"title": "旧B1", "beam_type": "単純梁", "L": "4.5", "family": "H-細幅", "size": "自動設定",
        "lb": 0, "N_in": 0, "steel": "SS400", "loads": [{"shape": "uni", "prm": {"A": 2.0, "w": 5.0}, "both": false, "desc": ""}]})");
}

// Returns the reason for a refusal, or "(read)" when the data was accepted, so a wrongly accepted
// file shows up as a plain mismatch in the test output.
std::string message_of(const ojson& data) {
    try {
        sbeam_file::parse_sbm(data);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(read)";
}

// The data is a function so that the JSON is built when the test runs. Built with the table, it
// would call new_case_multi during static initialization, when statics of other source files may
// not exist yet.
struct Refused {
    const char* name;
    std::function<ojson()> data;
    const char* message;
};

// Positions in the messages count from 1: the bad F2 row at index 1 is reported as 2行目, and the
// number 3 standing in second place among the cases as 2番目. A message may be only the part of the
// text that matters, since the test searches for it.
const Refused REFUSED[] = {
    {"no cases", [] { return file_of({}); }, "検討データがありません"},
    {"cases missing", [] { ojson d = file_of({}); d.erase("cases"); return d; }, "検討データがありません"},
    {"six spans named", [] { return file_of({new_case_multi("B1"), with_spans(6, "長い梁")}); },
     "検討データ「長い梁」のスパン数が 5 を超えています"},
    {"RC beam file", [] { ojson d = file_of({new_case_multi("B1")}); d["app"] = "ZIDoru"; return d; },
     "「小梁の設計」のデータファイルです"},
    {"crane file", [] { ojson d = file_of({new_case_multi("B1")}); d["app"] = "ZovivAviz"; return d; },
     "「クレーン走行荷重の応力計算」のデータファイルです"},
    {"load table w of letters",
     [] {
         ojson d = file_of({new_case_multi("B1")});
         d["floor_loads"] = ojson::array({{{"code", "S1"}, {"w", 3.0}}, {{"code", "F2"}, {"w", "abc"}}});
         return d;
     },
     "荷重表 2行目（F2）の荷重 w"},
    {"load table w true",
     [] {
         ojson d = file_of({new_case_multi("B1")});
         d["floor_loads"] = ojson::array({{{"code", "S1"}, {"w", true}}});
         return d;
     },
     "荷重表 1行目（S1）の荷重 w を確認してください"},
    {"case not an object", [] { return file_of({new_case_multi("B1"), ojson(3)}); }, "2番目の検討データの形式が正しくありません"},
    {"old length of letters",
     [] {
         ojson c = old_single();
         c["L"] = "四";
         return file_of({c});
     },
     "L の値 四 を数値として読めません"},
};

class SbmRefused : public ::testing::TestWithParam<Refused> {};

TEST_P(SbmRefused, NamesTheReason) {
    EXPECT_NE(message_of(GetParam().data()).find(GetParam().message), std::string::npos)
        << message_of(GetParam().data());
}

// GoogleTest accepts only letters, digits and underscores in these names, so "six spans named"
// becomes "six_spans_named". Two rows must not end up with the same name after the replacement.
INSTANTIATE_TEST_SUITE_P(Files, SbmRefused, ::testing::ValuesIn(REFUSED), [](const auto& info) {
    std::string n = info.param.name;
    for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

// Five spans is the largest count accepted; the table above has six refused.
TEST(SbmFile, FiveSpansAndUnknownAppsAreRead) {
    ojson d = file_of({with_spans(5, "五連")});
    d["app"] = "Product";  // not a tool of the suite: readers do not check `app`
    const auto f = sbeam_file::parse_sbm(d);
    ASSERT_EQ(f.cases.size(), 1u);
    EXPECT_EQ(f.cases[0]["spans"].size(), 5u);
}

TEST(SbmFile, TheRcBeamSampleIsRefused) {
    try {
        // Goes through read_sbm with a real file, and the whole message is compared, not just a
        // part of it.
        sbeam_file::read_sbm(test::source_dir() + "/tests/calc/data/sample.rcb");
        FAIL() << "an .rcb file was read as steel beam data";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "「小梁の設計」のデータファイルです");
    }
}

// One stored pair of limit and mode with the expected reading. An empty want_limit means that the
// file gives no limit at all, which is different from giving the default 1.0.
struct Stored {
    const char* name;
    ojson limit;  // null: key left out
    ojson mode;
    std::optional<double> want_limit;
    fb_c::Mode want_mode;
};

// A missing, zero or empty limit reads as 1.0, while a negative number or a word yields no value.
// The mode is judged separately: an unknown word or a number falls back to simple without
// affecting the limit.
const Stored STORED[] = {
    {"missing", nullptr, nullptr, 1.0, fb_c::Mode::simple},
    {"zero and unknown mode", 0, "strict", 1.0, fb_c::Mode::simple},
    {"empty text", "", "one", 1.0, fb_c::Mode::one},
    {"number", 0.95, "auto", 0.95, fb_c::Mode::auto_},
    {"full-width text", "０．９", "simple", 0.9, fb_c::Mode::simple},
    {"negative: the process keeps its own", -1, 3, std::nullopt, fb_c::Mode::simple},
    {"word: the process keeps its own", "abc", "auto", std::nullopt, fb_c::Mode::auto_},
};

class SbmStored : public ::testing::TestWithParam<Stored> {};

TEST_P(SbmStored, LimitAndModeAreValues) {
    const Stored& p = GetParam();
    ojson d = file_of({new_case_multi("B1")});
    if (!p.limit.is_null()) d["judge_limit"] = p.limit;
    if (!p.mode.is_null()) d["fb_c_mode"] = p.mode;
    const auto f = sbeam_file::parse_sbm(d);
    EXPECT_EQ(f.judge_limit.has_value(), p.want_limit.has_value());
    // Both sides are checked before the dereference, because the EXPECT above does not stop the
    // test on a mismatch.
    if (p.want_limit && f.judge_limit) {
        EXPECT_DOUBLE_EQ(*f.judge_limit, *p.want_limit);
    }
    EXPECT_EQ(f.fb_mode, p.want_mode);
}

INSTANTIATE_TEST_SUITE_P(Values, SbmStored, ::testing::ValuesIn(STORED), [](const auto& info) {
    std::string n = info.param.name;
    for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

TEST(SbmFile, ReadingSetsNoProcessState) {
    test::TempSettings settings;
    forget_std_table();
    // The process values differ both from the defaults (1.0, simple) and from the file's (0.9,
    // one), so either a reset or a takeover by the reader would show below.
    judge::set_limit(0.8);
    fb_c::set_mode(fb_c::Mode::auto_);
    StdTable mine = std_defaults();
    mine["H-200x100x5.5x8"] = {3, "M16"};
    use_std_table(mine);

    StdTable theirs = std_defaults();
    theirs["H-200x100x5.5x8"] = {6, "M24"};
    ojson d = file_of({new_case_multi("B1")});
    d["std_joint"] = std_table_json(theirs);
    d["judge_limit"] = 0.9;
    d["fb_c_mode"] = "one";
    const auto f = sbeam_file::parse_sbm(d);
    ASSERT_TRUE(f.std_joint.has_value());
    EXPECT_EQ(f.std_joint->at("H-200x100x5.5x8"), (StdJoint{6, "M24"}));

    // The same data without cases is refused. The state is compared after this, so the failing
    // path must leave it alone as well.
    d["cases"] = ojson::array();
    EXPECT_THROW(sbeam_file::parse_sbm(d), std::exception);

    EXPECT_DOUBLE_EQ(judge::LIMIT, 0.8);
    EXPECT_EQ(fb_c::MODE, fb_c::Mode::auto_);
    EXPECT_EQ(std_table().at("H-200x100x5.5x8"), (StdJoint{3, "M16"}));
    // These settings are shared by the whole process and would otherwise carry over into later
    // tests.
    judge::reset();
    fb_c::reset();
    forget_std_table();
}

TEST(SbmFile, LoadTableRowsAndTies) {
    ojson c = new_case_multi("B1");
    // Both loads start at w = 1.0, so the 6.5 below can only have come from the table row S1.
    c["spans"][0]["loads"] = ojson::array(
        {ojson{{"shape", "uni"}, {"prm", {{"A", 2.0}, {"w", 1.0}}}, {"both", false}, {"desc", ""}, {"ltab", "S1"}},
         ojson{{"shape", "uni"}, {"prm", {{"A", 2.0}, {"w", 1.0}}}, {"both", false}, {"desc", "x"}, {"ltab", "GONE"}}});
    ojson d = file_of({c});
    d["floor_loads"] = ojson::array({{{"code", "S1"}, {"w", "6.5"}}, "not a row", {{"w", ""}}, {{"code", 12}}});
    const auto f = sbeam_file::parse_sbm(d);
    // Rows: text codes kept, a number code as its text, empty or missing w read as 0; other entries skipped.
    EXPECT_EQ(f.floor_loads, ojson::parse(R"([{"code":"S1","w":6.5},{"code":"","w":0.0},{"code":"12","w":0.0}])"));
    const ojson& loads = f.cases[0]["spans"][0]["loads"];
    EXPECT_EQ(loads[0]["prm"]["w"], 6.5);  // the tie takes the table's value
    // The empty description is filled with the code of the row.
    EXPECT_EQ(loads[0]["desc"], "S1");
    EXPECT_FALSE(loads[1].contains("ltab"));  // a tie to a code no longer in the table is dropped
    EXPECT_EQ(loads[1]["prm"]["w"], 1.0);
}

TEST(SbmFile, OldSingleSpanFileWritesBackAsVersionTwo) {
    ojson d = ojson::object();
    // No app or version key is set: an envelope with nothing but cases is still readable.
    d["cases"] = ojson::array({old_single()});
    const auto f = sbeam_file::parse_sbm(d);
    ASSERT_EQ(f.cases.size(), 1u);
    EXPECT_EQ(f.cases[0]["version"], 2);
    ASSERT_EQ(f.cases[0]["spans"].size(), 1u);
    EXPECT_DOUBLE_EQ(f.cases[0]["spans"][0]["L"].get<double>(), 4.5);
    EXPECT_EQ(f.cases[0]["spans"][0]["loads"].size(), 1u);
    EXPECT_FALSE(f.cases[0].contains("L"));

    // parse_sbm may return no limit, so the caller has to supply one before writing.
    const ojson out = sbeam_file::sbm_envelope(f.cases, f.floor_loads, std_defaults(), f.judge_limit.value_or(1.0), f.fb_mode);
    std::vector<std::string> keys;
    for (auto it = out.begin(); it != out.end(); ++it) keys.push_back(it.key());
    // The order of the keys is part of what is checked, which works because the JSON type keeps
    // insertion order.
    EXPECT_EQ(keys, (std::vector<std::string>{"app", "version", "cases", "floor_loads", "std_joint", "judge_limit", "fb_c_mode"}));
    EXPECT_EQ(out["app"], "SBeam");
    EXPECT_EQ(out["version"], 2);
    // Equality alone would accept an integer 1, which is written differently from 1.0.
    EXPECT_TRUE(out["judge_limit"].is_number_float());
    EXPECT_EQ(out["judge_limit"], 1.0);
    EXPECT_EQ(out["fb_c_mode"], "simple");
    EXPECT_EQ(out["std_joint"], std_table_json(std_defaults()));

    // What was written reads back and writes again byte for byte.
    const std::string once = dump_json(out, 1);
    const auto again = sbeam_file::parse_sbm(ojson::parse(once));
    // Compares text instead of JSON values, because a number that changed from 1.0 to 1 would
    // still compare equal as JSON.
    EXPECT_EQ(dump_json(sbeam_file::sbm_envelope(again.cases, again.floor_loads, std_defaults(),
                                                 again.judge_limit.value_or(1.0), again.fb_mode),
                        1),
              once);
}

}  // namespace
