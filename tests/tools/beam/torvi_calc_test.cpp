/*
 * Writes case files into a temporary directory, runs the program at TORVI_CALC_EXE on them and
 * checks the JSON records it gives back. Records come in the order of the cases, and a case that
 * cannot be calculated leaves an error record in its place. The expected numbers come from calling
 * the beam engine in the test process, so the program's output is held against the library it
 * wraps. Options add to the records: curves, or an arrangement record in front.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include "core/data_file.h"
#include "tests/support/calc_run.h"
#include "tools/beam/beam_calc.h"

using namespace torvi;

namespace {

std::vector<ojson> run_calc(const QStringList& args) {
    return test::run_torvi_calc(QStringLiteral(TORVI_CALC_EXE), args).lines;
}

// The name is fixed, so a second call in the same directory replaces the first file; run it
// through the program before writing the next.
QString write_file(const QTemporaryDir& dir, const ojson& cases) {
    ojson d = ojson::object();
    d["app"] = "ZIDoru";
    d["version"] = 1;
    d["rebar_table"] = ojson::array();
    d["cases"] = cases;
    d["floor_loads"] = ojson::array({{{"code", "S1"}, {"w", 5.0}}});
    d["judge_limit"] = 1.0;
    const QString path = dir.filePath("sample.rcb");
    write_json_file(path, d, 1);
    return path;
}

}  // namespace

TEST(TorviCalc, SampleCasePrintsSupportMomentsAndDeflections) {
    QTemporaryDir dir;
    // A Young's modulus of zero makes the second case fail, which must not cost the first one its
    // results.
    ojson broken = beam::new_case("broken");
    broken["E"] = 0.0;
    const QString path = write_file(dir, ojson::array({beam::sample_case(), broken}));
    const auto out = run_calc({"beam", path});
    ASSERT_EQ(out.size(), 2u);
    const ojson& rec = out[0];
    ASSERT_TRUE(rec.contains("spans")) << rec.dump();
    ASSERT_EQ(rec["spans"].size(), 5u);

    ojson c = beam::sample_case();
    const auto expected = beam::rc_analyze(c);
    for (size_t i = 0; i < 5; ++i) {
        const ojson& s = rec["spans"][i];
        for (const char* k : {"ML", "MR", "QL", "QR", "CL", "CR", "M0", "Mc", "delta_e", "delta", "EI", "dL", "DL"})
            ASSERT_TRUE(s.contains(k)) << k;
        // The value has passed through JSON text, so this also needs the digits printed to be
        // enough to restore the double.
        EXPECT_DOUBLE_EQ(s["ML"].get<double>(), expected[i].ML);
        EXPECT_DOUBLE_EQ(s["MR"].get<double>(), expected[i].MR);
        EXPECT_DOUBLE_EQ(s["delta"].get<double>(), expected[i].delta);
        EXPECT_FALSE(s.contains("curve"));
    }
    EXPECT_EQ(rec["all_ok"], true);
    EXPECT_EQ(rec["info"], ojson::array());
    ASSERT_TRUE(rec["spans"][0]["sec"].is_object());
    EXPECT_EQ(rec["spans"][0]["sec"]["checks"][0], ojson::array({"左端 曲げ", true}));
    EXPECT_EQ(rec["spans"][0]["sec"]["pos"][2]["top_label"], "5/2-D25");
    EXPECT_EQ(rec["spans"][0]["d_ok"], true);
    EXPECT_EQ(out[1], (ojson{{"error", "ヤング係数を入力してください"}}));

    const auto full = run_calc({"beam", path, "--full"});
    ASSERT_EQ(full.size(), 2u);
    // 720 steps and both ends; without --full the curve is left out of the record.
    EXPECT_EQ(full[0]["spans"][0]["curve"].size(), 721u);
}

TEST(TorviCalc, ArrangedBarsForTheFileSetting) {
    QTemporaryDir dir;
    ojson d = ojson::object();
    d["cases"] = ojson::array({beam::sample_case(), beam::sample_case()});
    d["auto_rebar"] = {{"kinds", 1}, {"target", "all"}, {"prefix", "B"}};
    d["judge_limit"] = 0.9;
    const QString path = dir.filePath("arrange.rcb");
    write_json_file(path, d, 1);
    const auto out = run_calc({"beam", path, "--auto-rebar"});
    // The arrangement comes first, so the two cases are at 1 and 2.
    ASSERT_EQ(out.size(), 3u);
    ASSERT_TRUE(out[0].contains("auto_rebar")) << out[0].dump();
    const ojson& groups = out[0]["auto_rebar"]["groups"];
    ASSERT_EQ(groups.size(), 1u);  // one kind for the one section of both cases
    EXPECT_EQ(groups[0]["mark"], "B1");
    EXPECT_EQ(groups[0]["n"], 10);
    for (int k : {1, 2}) {
        ASSERT_TRUE(out[k].contains("bars"));
        EXPECT_EQ(out[k]["bars"][3]["mark"], "B1");
        EXPECT_EQ(out[k]["all_ok"], true) << out[k]["info"].dump();
    }
}

TEST(TorviCalc, UnreadableFileAndUnknownTool) {
    QTemporaryDir dir;
    const auto missing = run_calc({"beam", dir.filePath("none.rcb")});
    ASSERT_EQ(missing.size(), 1u);
    // Searching backwards from position 0 can only match at the start, so this tests the prefix
    // and leaves the reason after it open.
    EXPECT_EQ(missing[0]["error"].get<std::string>().rfind("ファイルを開けませんでした。\n", 0), 0u);
    const auto empty = run_calc({"beam", write_file(dir, ojson::array())});
    EXPECT_EQ(empty[0]["error"], "ファイルを開けませんでした。\n検討データがありません");
    const auto unknown = run_calc({"nosuch", write_file(dir, ojson::array({beam::sample_case()}))});
    EXPECT_EQ(unknown[0]["error"], "不明なツール: nosuch");
}
