/*
 * Exercises the crane case file both ways: JSON text goes through read_crn or parse_crn, and cases
 * go out through write_crn and are read back. Bad content must end in an exception with a fixed
 * message where the project words it, while good content is checked by value and, after a second
 * save, byte by byte. The tests work on real files in a temporary folder belonging to the fixture,
 * so none depends on a file left by another.
 */
#include "tools/crane/crane_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "common/conditions/judge.h"
#include "core/input_error.h"
#include "tests/support/test_core.h"
#include "tools/crane/crane_case.h"
#include "tools/crane/crane_custom.h"

using namespace torvi;
using namespace torvi::crane;
using namespace torvi::crane_file;

namespace {

struct FileFixture : ::testing::Test {
    test::TempSettings settings;
    QTemporaryDir dir;
    void SetUp() override { forget_custom(); }
    QString path(const char* name) const { return dir.filePath(name); }
    // Returns the path, so it can only use EXPECT: gtest's ASSERT macros need a void function. A
    // failed write is recorded and the test carries on.
    QString put(const char* name, const QByteArray& bytes) const {
        const QString p = path(name);
        EXPECT_TRUE(test::write_bytes(p, bytes));
        return p;
    }
};

// A case list of n spans (or wheels) written as JSON text.
std::string case_with(int spans, int wheels) {
    // This title is quoted in the expected messages of REFUSED; change both together.
    ojson c = new_case("多スパン");
    c["spans"] = ojson::array();
    for (int i = 0; i < spans; ++i) c["spans"].push_back(new_span());
    c["wheels"] = ojson::array();
    for (int i = 0; i < wheels; ++i) c["wheels"].push_back(ojson{{"P", 50.0}, {"Pw", 5.0}, {"a", 1.0}});
    return c.dump();
}

struct RefusedCase {
    const char* what;
    // Owned text, because some rows are joined from case_with at run time. That happens while the
    // table is initialised, before any fixture's SetUp has run.
    std::string content;
    const char* message;  // nullptr: any message from the JSON reader
};

const RefusedCase REFUSED[] = {
    {"cases: []", R"({"app":"ZovivAviz","version":2,"cases":[]})", "検討データがありません"},
    {"no cases", R"({"app":"ZovivAviz"})", "検討データがありません"},
    {"cases not a list", R"({"cases":{"title":"A"}})", "検討データがありません"},
    {"not an object", R"([{"title":"A"}])", "データファイルの形式が正しくありません"},
    {"a case that is not an object", R"({"cases":[{"title":"A"},"B"]})", "2番目の検討データの形式が正しくありません"},
    {"an L of letters", R"({"cases":[{"title":"CG3","spans":[{"L":"abc"}]}]})",
     "検討データ「CG3」：L の値 abc を数値として読めません"},
    {"an untitled bad wheel", R"({"cases":[{"title":"A"},{"wheels":[{"P":"x"}]}]})",
     "2番目の検討データ：P の値 x を数値として読めません"},
    {"11 spans", R"({"cases":[)" + case_with(11, 2) + "]}", "検討データ「多スパン」のスパン数が 10 を超えています"},
    {"13 wheels", R"({"cases":[)" + case_with(1, 13) + "]}", "検討データ「多スパン」の車輪数が 12 を超えています"},
    {"a later case too long", R"({"cases":[)" + case_with(10, 12) + "," + case_with(1, 13) + "]}",
     "検討データ「多スパン」の車輪数が 12 を超えています"},
    {"not JSON", R"({"cases":[{"title":"A"})", nullptr},
    {"empty file", "", nullptr},
};

struct Refused : FileFixture, ::testing::WithParamInterface<RefusedCase> {};

TEST_P(Refused, WithAMessageAndNothingKept) {
    const QString p = put("case.crn", QByteArray::fromStdString(GetParam().content));
    std::string message;
    try {
        read_crn(p);
        // Reached only if nothing was thrown; the marker then fails both branches below.
        message = "(read)";
    } catch (const std::exception& e) {
        message = e.what();
    }
    // The JSON reader's own wording is not pinned, only that there is some.
    if (GetParam().message)
        EXPECT_EQ(message, GetParam().message) << GetParam().what;
    else
        EXPECT_TRUE(!message.empty() && message != "(read)") << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(CraneFile, Refused, ::testing::ValuesIn(REFUSED));

TEST_F(FileFixture, TheFormsLimitsAreAccepted) {
    // Exactly at the limits: one more of either, 11 spans or 13 wheels, is refused in the table
    // above.
    const QString p = put("max.crn", QByteArray::fromStdString(R"({"cases":[)" + case_with(10, 12) + "]}"));
    const CrnData d = read_crn(p);
    ASSERT_EQ(d.cases.size(), 1u);
    EXPECT_EQ(d.cases[0]["spans"].size(), 10u);
    // One axis more than spans, 10 + 1. case_with replaces the spans without syncing the axes.
    EXPECT_EQ(d.cases[0]["axes"].size(), 11u);
    EXPECT_EQ(d.cases[0]["wheels"].size(), 12u);
}

TEST_F(FileFixture, JudgeLimitIsReturnedAndNotSet) {
    // Puts the global limit in a known state, so the 1.0 below shows that parsing 0.9 left it
    // alone.
    judge::reset();
    const CrnData d = parse_crn(ojson::parse(R"({"cases":[{"title":"A"}],"judge_limit":0.9})"));
    EXPECT_EQ(d.judge_limit, 0.9);
    EXPECT_EQ(judge::LIMIT, 1.0);
    // Without the key the limit is null, not a default number, so a caller must test it before
    // get<double>().
    EXPECT_TRUE(parse_crn(ojson::parse(R"({"cases":[{}]})")).judge_limit.is_null());
    // app and version are not checked.
    EXPECT_NO_THROW(parse_crn(ojson::parse(R"({"app":"ZIDoru","version":9,"cases":[{}]})")));
}

TEST_F(FileFixture, SaveThenReadGivesTheSameBytes) {
    ojson blank = new_case("");
    blank["blank"] = true;
    // Keys the program does not know, here and inside a span, must come through a read and a save.
    blank["zz_note"] = "他の版のキー";
    blank["spans"][0]["zz"] = 1;
    // The old-style case is upgraded first, so that it can be compared directly with what read_crn
    // returns.
    const std::vector<ojson> cases{sample_case(), blank, upgrade_case(ojson::parse(R"({"spans":[{"I":40000},{"I":100000}]})"))};
    const QString p = path("saved.crn");
    write_crn(p, cases, 0.95);
    const QByteArray first = test::read_bytes(p);

    const CrnData d = read_crn(p);
    EXPECT_EQ(d.cases, cases);
    EXPECT_EQ(d.judge_limit, 0.95);
    const QString again = path("again.crn");
    write_crn(again, d.cases, d.judge_limit.get<double>());
    // Equal values could still be written differently; equal bytes also fix key order and number
    // format.
    EXPECT_EQ(test::read_bytes(again), first);

    // The envelope: keys in order, indent 1, non-ASCII kept.
    const ojson env = ojson::parse(first.toStdString());
    // Relies on ojson keeping file order; a sorting JSON type would give app, cases, judge_limit,
    // version.
    std::vector<std::string> keys;
    for (auto it = env.begin(); it != env.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"app", "version", "cases", "judge_limit"}));
    EXPECT_EQ(env["app"], "ZovivAviz");
    EXPECT_EQ(env["version"], 2);
    EXPECT_TRUE(first.startsWith("{\n \"app\": \"ZovivAviz\",\n \"version\": 2,\n \"cases\": [\n  {\n   \"title\": "));
    EXPECT_TRUE(first.contains("\"CG1（例題：2スパン連続・2車輪）\""));
    // The file ends at the brace, with no newline after it.
    EXPECT_TRUE(first.endsWith("\"judge_limit\": 0.95\n}"));
}

// Fault: two spans with different members and no case member were saved with the first one's.
TEST_F(FileFixture, DifferentSpanMembersSurviveOpenAndSave) {
    const QString p = put("old.crn", R"({"cases":[{"title":"旧","spans":[{"L":6,"I":40000},{"L":6,"I":100000}]}]})");
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const CrnData d = read_crn(p);
        const ojson& c = d.cases[0];
        EXPECT_EQ(props(c["spans"][0]["sec"]).label, "H-496x199x9x14");
        EXPECT_EQ(props(c["spans"][1]["sec"]).label, "H-612x202x13x23");
        // With differing spans the case-level member stays null, and each span carries its own.
        EXPECT_TRUE(c["sec"].is_null());
        write_crn(p, d.cases, 1.0);
    }
}

TEST_F(FileFixture, AFailedWriteThrows) {
    // The parent folders do not exist, and write_crn must report that rather than return quietly.
    EXPECT_THROW(write_crn(dir.filePath("no/such/folder/x.crn"), {new_case()}, 1.0), std::runtime_error);
}

}  // namespace
