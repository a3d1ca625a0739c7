// torvi-calc crane on the sample data file and on a file of failing cases.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include "core/data_file.h"
#include "tests/support/calc_run.h"
#include "tests/support/test_support.h"
#include "tools/crane/crane_calc.h"

using namespace torvi;

namespace {

using test::CalcRun;

// Starts the torvi-calc executable on a crane file and gives back its exit code and parsed output
// lines, one JSON record per case. The tests compare those records with known figures and with the
// engine called directly in this process, so the command-line path and the library have to agree.
// A case that cannot be calculated becomes an error record in its own place, while an unreadable
// file also changes the exit code. The `full` flag adds --full, which brings in the section lists.
CalcRun run_calc(const QString& file, bool full = false) {
    QStringList args{"crane", file};
    if (full) args << "--full";
    return test::run_torvi_calc(QStringLiteral(TORVI_CALC_EXE), args);
}

QString data(const char* name) { return test::source_dir() + "/tests/calc/data/" + name; }

struct TorviCalcCrane : ::testing::Test {
    test::TempSettings settings;  // no registered sections of this PC
};

}  // namespace

TEST_F(TorviCalcCrane, SampleFile) {
    const CalcRun r = run_calc(data("sample.crn"));
    EXPECT_EQ(r.code, 0);
    // ASSERT rather than EXPECT, because the next line indexes the first record and must not run
    // on an empty list.
    ASSERT_EQ(r.lines.size(), 1u);
    const ojson& rec = r.lines[0];
    ASSERT_TRUE(rec.contains("spans")) << rec.dump();
    EXPECT_EQ(rec["title"], "CG1（例題：2スパン連続・2車輪）");
    EXPECT_EQ(rec["all_ok"], true);
    EXPECT_EQ(rec["Lt"], 3.2);
    EXPECT_EQ(rec["trains"], 1);
    // H-588x300x12x20: A·77e-6 kN/m beside the fixed 1.5 kN/m.
    EXPECT_NEAR(rec["w_self"].get<double>(), 1.4415, 1e-4);
    EXPECT_EQ(rec["w_fix"], 1.5);
    ASSERT_EQ(rec["spans"].size(), 2u);
    // A continuous beam has one more support than spans, so 2 spans give 3 supports in each
    // direction.
    EXPECT_EQ(rec["strong"]["supports"].size(), 3u);
    EXPECT_EQ(rec["weak"]["supports"].size(), 3u);
    EXPECT_FALSE(rec["strong"].contains("sections"));
    // The same figures as the engine in this process.
    const auto f = crane_file::read_crn(data("sample.crn"));
    const ojson mine = crane::to_json(*crane::calculate(f.cases[0]), false);
    EXPECT_EQ(rec["spans"], mine["spans"]);
    EXPECT_EQ(rec["strong"], mine["strong"]);
    const CalcRun full = run_calc(data("sample.crn"), true);
    ASSERT_EQ(full.lines.size(), 1u);
    // Two spans with 101 sections each, 202 in all; without --full the key is absent, as checked
    // above.
    EXPECT_EQ(full.lines[0]["strong"]["sections"].size(), 2u * 101u);
}

TEST_F(TorviCalcCrane, FailingCasesAndUnreadableFiles) {
    const CalcRun r = run_calc(data("failing.crn"));
    // Two of the three cases are refused, yet the code stays 0; only the file that cannot be read,
    // below, gives 1.
    EXPECT_EQ(r.code, 0);
    ASSERT_EQ(r.lines.size(), 3u);
    EXPECT_EQ(r.lines[0], (ojson{{"error", "車輪 2 の間隔 a は 0 以上の値を入力してください"}}));
    // A 300 mm girder under two 120 kN wheels over 12 m: NG.
    ASSERT_TRUE(r.lines[1].contains("all_ok")) << r.lines[1].dump();
    EXPECT_EQ(r.lines[1]["all_ok"], false);
    EXPECT_EQ(r.lines[1]["spans"][0]["ok"], false);
    EXPECT_EQ(r.lines[2], (ojson{{"error", "スパンを入力してください"}}));
    QTemporaryDir dir;
    const CalcRun missing = run_calc(dir.filePath("none.crn"));
    EXPECT_EQ(missing.code, 1);
    ASSERT_EQ(missing.lines.size(), 1u);
    EXPECT_TRUE(missing.lines[0].contains("error"));
}
