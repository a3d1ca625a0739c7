/*
 * Runs the calculator executable on files in a temporary folder and checks the JSON lines it
 * prints against the engine called directly in this process. One file mixes valid, failing and
 * older-layout cases, so the tests show that a bad case costs only its own line, whereas a file
 * that cannot be opened ends the run with code 1.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include "core/data_file.h"
#include "tests/support/calc_run.h"
#include "tools/rcjoint/joint_calc.h"
#include "tools/rcjoint/joint_file.h"

using namespace torvi;
using namespace torvi::rcjoint;

namespace {

using test::CalcRun;

CalcRun run_calc(const QStringList& args) { return test::run_torvi_calc(QStringLiteral(TORVI_CALC_EXE), args); }

}  // namespace

TEST(TorviCalcRcjoint, SamplesAndAFailingCaseWithTheFileLimit) {
    QTemporaryDir dir;
    std::vector<ojson> cases = sample_cases();
    ojson bad = new_case("梁なし");
    for (const char* s : {"U", "D", "L", "R"}) bad[s]["none"] = true;
    cases.push_back(bad);
    // Stored as an older file would hold it: the upgrade must run on reading.
    ojson old = sample_cases()[0];
    // Erased and renamed keys must come back on reading: modeX here has to appear as mode_n in the
    // result.
    old.erase("sec_direct");
    old.erase("sec_direct_b");
    old.erase("modeXn");
    old["modeX"] = "柱";
    old["L"]["ov"]["L0"] = 5000.0;
    cases.push_back(old);
    const QString path = dir.filePath("t.rcj");
    // The limit 0.45 travels inside the file; the command line below does not carry it.
    write_json_file(path, joint_file_json(cases, 0.45), 1);

    const CalcRun out = run_calc({"rcjoint", path});
    EXPECT_EQ(out.code, 0);
    ASSERT_EQ(out.lines.size(), cases.size());
    // The file's limit is the first-stage limit: sample 1 positive, ratio 0.470 > 0.45.
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(out.lines[i], to_json(calculate(cases[i], 0.45))) << i;
    EXPECT_EQ(out.lines[0]["dirs"]["X"]["short"]["pos"]["ok"], false);
    EXPECT_EQ(out.lines[0]["all_ok"], false);
    EXPECT_EQ(out.lines[6], (ojson{{"error", "梁を配置してください（上側・下側・左側・右側の少なくとも1本）"}}));
    const ojson& up = out.lines[7]["dirs"]["X"];
    EXPECT_EQ(up["mode_n"], "柱");
    EXPECT_EQ(up["beams"]["L"]["L0"], 5000.0);
    EXPECT_EQ(up["beams"]["L"]["L0_how"], "入力");
}

TEST(TorviCalcRcjoint, UnreadableFileIsOneErrorLine) {
    QTemporaryDir dir;
    const QString path = dir.filePath("none.rcj");
    const CalcRun out = run_calc({"rcjoint", path});
    EXPECT_EQ(out.code, 1);
    // ASSERT stops here, because the next line indexes the first output line.
    ASSERT_EQ(out.lines.size(), 1u);
    EXPECT_TRUE(out.lines[0]["error"].get<std::string>().starts_with("ファイルを開けませんでした。"));
}
