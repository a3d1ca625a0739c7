// torvi-calc stiff on the sample data file and on a Varnolt project holding an empty beam.
#include <gtest/gtest.h>

#include <QProcess>

#include "core/data_file.h"
#include "tests/support/calc_run.h"
#include "tests/support/test_support.h"
#include "tools/stiff/stiff_case.h"
#include "tools/stiff/stiff_std.h"

using namespace torvi;
using namespace torvi::stiff;

namespace {

using test::CalcRun;

CalcRun run_calc(const QString& file) { return test::run_torvi_calc(QStringLiteral(TORVI_CALC_EXE), {"stiff", file}); }

QString data(const char* name) { return test::source_dir() + "/tests/calc/data/" + name; }

class TorviCalcStiff : public ::testing::Test {
protected:
    void SetUp() override { std_reset(); }
    void TearDown() override { std_reset(); }
    test::TempSettings settings;  // the child reads the default table too
};

}  // namespace

TEST_F(TorviCalcStiff, SampleFile) {
    const CalcRun r = run_calc(data("sample.rbs"));
    EXPECT_EQ(r.code, 0);
    ASSERT_EQ(r.lines.size(), 1u);
    const ojson& rec = r.lines[0];
    ASSERT_TRUE(rec.contains("phI")) << rec.dump();
    // φr + φw + φs − 2 = 1.14830358… + 1.26 + 1.46594727… − 2, shown as 1.875 and 3,953,498 cm4.
    EXPECT_NEAR(rec["phI"].get<double>(), 1.874250861711352, 1e-12);
    EXPECT_DOUBLE_EQ(ceil_disp(rec["phI"].get<double>(), 3), 1.875);
    EXPECT_DOUBLE_EQ(ceil_disp(rec["I"].get<double>() / 10000.0, 0), 3953498.0);
    EXPECT_EQ(rec["beam"]["name"], "RG1");
    EXPECT_EQ(rec["layers"].size(), 2u);
    EXPECT_EQ(rec["opts"]["i_method"], "略算法");
    // The same record as the engine gives in this process.
    const RbsFile f = read_rbs_file(data("sample.rbs"));
    EXPECT_EQ(rec, to_json(calculate(f.cases[0])));
}

TEST_F(TorviCalcStiff, VarnoltProjectWithAnEmptyBeam) {
    const CalcRun r = run_calc(data("varnolt_empty_beam.rbs"));
    EXPECT_EQ(r.code, 0);
    // G2 (b = D = 0) makes no case; G3 (Fc 0) fails its check.
    ASSERT_EQ(r.lines.size(), 2u);
    const ojson& g1 = r.lines[0];
    ASSERT_TRUE(g1.contains("phs")) << g1.dump();
    EXPECT_EQ(g1["beam"]["name"], "G1");
    // Ec = 33500·(23/24)²·(30/60)^(1/3); slab 580 × 220 flush on 400 × 700: Is/Io and 1 + Asl/Ano.
    EXPECT_NEAR(g1["Ec"].get<double>(), 24419.3817208806, 1e-9);
    EXPECT_NEAR(g1["phs"].get<double>(), 1.4866084121802372, 1e-12);
    EXPECT_NEAR(g1["phsQ"].get<double>(), 1.4557142857142857, 1e-12);
    EXPECT_EQ(g1["ba_l"], 290.0);
    EXPECT_EQ(g1["ba_r"], 290.0);
    EXPECT_EQ(r.lines[1], (ojson{{"error", "使用材料（コンクリートの Fc）を選択してください"}}));
}

TEST_F(TorviCalcStiff, UnreadableFiles) {
    QTemporaryDir dir;
    const CalcRun missing = run_calc(dir.filePath("none.rbs"));
    EXPECT_EQ(missing.code, 1);
    ASSERT_EQ(missing.lines.size(), 1u);
    EXPECT_EQ(missing.lines[0]["error"].get<std::string>().rfind("ファイルを開けませんでした。\n", 0), 0u);
    const QString neither = dir.filePath("x.rbs");
    ASSERT_TRUE(test::write_bytes(neither, R"({"app":"RCStiff"})"));
    const CalcRun n = run_calc(neither);
    ASSERT_EQ(n.lines.size(), 1u);
    EXPECT_EQ(n.lines[0]["error"], "ファイルを開けませんでした。\n剛度増大率のデータではありません");
}
