/*
 * Runs the calculation program as a separate process on a case file and compares its JSON lines
 * with the same calculation made in this process. The file holds a sample case, a case with an
 * automatic size and a coded floor load, and a case that cannot be calculated. The calculation
 * here needs the limit, the mode and the joint table set to the file's values before calc_multi.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include "common/conditions/fb_c.h"
#include "common/conditions/judge.h"
#include "core/data_file.h"
#include "tests/support/calc_run.h"
#include "tests/support/test_support.h"
#include "tools/sbeam/sbeam_calc.h"

using namespace torvi;
using namespace torvi::sbeam;

namespace {

std::vector<ojson> run_calc(const QStringList& args) {
    return test::run_torvi_calc(QStringLiteral(TORVI_CALC_EXE), args).lines;
}

}  // namespace

TEST(TorviCalcSbeam, PrintsChecksChoicesAndVerdicts) {
    test::TempSettings settings;
    forget_std_table();
    QTemporaryDir dir;
    ojson automatic = new_case_multi("AUTO");
    automatic["spans"][0]["L"] = 6.0;
    // The load itself says w 0.0 and only names the code S1, whose 4.0 stands in the file's
    // floor_loads.
    automatic["spans"][0]["loads"] = ojson::array(
        {ojson{{"shape", "uni"}, {"prm", {{"A", 2.0}, {"w", 0.0}}}, {"both", false}, {"desc", ""}, {"ltab", "S1"}}});
    ojson broken = new_case_multi("BAD");
    broken["spans"][0]["family"] = "BH";
    StdTable snapshot = std_defaults();
    snapshot["H-248x124x5x8"] = {5, "M22"};
    ojson d = ojson::object();
    d["app"] = "SBeam";
    d["version"] = 2;
    d["cases"] = ojson::array({sample_case_weak(), automatic, broken});
    d["floor_loads"] = ojson::array({{{"code", "S1"}, {"w", 4.0}}});
    d["std_joint"] = std_table_json(snapshot);
    d["judge_limit"] = 0.9;
    d["fb_c_mode"] = "auto";
    const QString path = dir.filePath("t.sbm");
    write_json_file(path, d, 1);

    const auto out = run_calc({"sbeam", path});
    // One line for each case, in file order: the failing third case gives an error line and does
    // not stop the others.
    ASSERT_EQ(out.size(), 3u);

    // The same calculation in this process, with the file's settings.
    judge::set_limit(0.9);
    fb_c::set_mode(fb_c::Mode::auto_);
    use_std_table(snapshot);
    const SteelResult s = calc_multi(sample_case_weak());
    ASSERT_TRUE(out[0].contains("spans")) << out[0].dump();
    EXPECT_EQ(out[0]["title"], "サンプル");
    EXPECT_EQ(out[0]["all_ok"], s.all_ok);
    EXPECT_EQ(out[0]["chosen"], ojson::array({nullptr}));
    const ojson& k = out[0]["spans"][0];
    EXPECT_EQ(k["label"], "H-248x124x5x8");
    EXPECT_EQ(k["nb"], 5);  // from the file's snapshot
    EXPECT_EQ(k["bsize"], "M22");
    EXPECT_DOUBLE_EQ(k["rM"].get<double>(), s.spans[0].chk.rM);
    EXPECT_DOUBLE_EQ(k["fb"].get<double>(), s.spans[0].chk.fb);
    EXPECT_DOUBLE_EQ(k["rlim"].get<double>(), 0.9);
    EXPECT_EQ(k["pos"].size(), 3u);
    EXPECT_TRUE(k["weak"].get<bool>());

    // calc_multi gets only the case, not the floor load list, so the 4.0 is put in by hand. An
    // equal chosen size shows that the program resolved S1.
    ojson tied = automatic;
    tied["spans"][0]["loads"][0]["prm"]["w"] = 4.0;
    const SteelResult a = calc_multi(tied);
    EXPECT_EQ(out[1]["chosen"], ojson::array({*a.chosen[0]}));
    EXPECT_EQ(out[1]["spans"][0]["auto"], true);
    EXPECT_EQ(out[2], (ojson{{"title", "BAD"}, {"error", "断面寸法を入力してください"}}));
    judge::reset();
    fb_c::reset();
    forget_std_table();

    const auto full = run_calc({"sbeam", path, "--full"});
    // 721 points make 720 equal steps if evenly spaced.
    EXPECT_EQ(full[0]["spans"][0]["strong"]["curve"].size(), 721u);
    EXPECT_TRUE(full[0]["spans"][0].contains("weak_result"));
    const auto missing = run_calc({"sbeam", dir.filePath("none.sbm")});
    EXPECT_EQ(missing[0]["error"].get<std::string>().rfind("ファイルを開けませんでした。\n", 0), 0u);
}
