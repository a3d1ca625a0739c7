// torvi-calc settle on a data file with the sample case, the same case holding texts for its
// numbers, and a failing case: three objects, the last an error.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include "core/data_file.h"
#include "tests/support/calc_run.h"
#include "core/numbers.h"
#include "tools/settle/settle_calc.h"
#include "tools/settle/settle_file.h"

using namespace torvi;
using namespace torvi::settle;

namespace {

std::vector<ojson> run_calc(const QStringList& args) {
    return test::run_torvi_calc(QStringLiteral(TORVI_CALC_EXE), args).lines;
}

// The sample as the window stores it after an edit: every number as the trimmed text typed.
ojson typed_sample() {
    ojson c = new_case("入力");
    for (const char* k : {"B", "L", "A", "N", "Df"}) c[k] = float_text(c[k].get<double>());
    for (auto& l : c["layers"])
        for (const char* k : {"z", "N", "Yg", "St"}) l[k] = float_text(l[k].get<double>());
    for (auto& row : c["soils"])
        for (int i : {1, 2}) row[i] = float_text(row[i].get<double>());
    return c;
}

}  // namespace

TEST(TorviCalcSettle, PrintsOneObjectPerCaseTheLastAnError) {
    QTemporaryDir dir;
    ojson failing = ojson::object();  // laid over the default: only the stored key differs
    failing["title"] = "不良";
    failing["Df"] = "0";
    const QString path = dir.filePath("t.snk");
    write_json_file(path, snk_envelope({new_case("サンプル"), typed_sample(), failing}), 1);

    const auto out = run_calc({"settle", path});
    ASSERT_EQ(out.size(), 3u);
    const ojson expected = to_json(calculate(new_case()), false);
    EXPECT_EQ(out[0], expected);
    EXPECT_EQ(out[1], expected);
    std::vector<std::string> keys;
    for (auto it = out[0].begin(); it != out[0].end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"cond", "layers", "converged", "n_iter", "maxdiff", "result"}));
    // Figures of the hand computation: four layers, fifteen passes, Σdc = 4.0852 mm.
    EXPECT_EQ(out[0]["n_iter"], 15);
    EXPECT_NEAR(out[0]["result"]["dc"].get<double>(), 4.085226494708616, 1e-9);
    EXPECT_EQ(out[2], (ojson{{"error", "基礎下端深度 Df は正の数値で入力してください"}}));
}

TEST(TorviCalcSettle, FullAddsThePassesWithEmptyFirstPassValues) {
    QTemporaryDir dir;
    const QString path = dir.filePath("t.snk");
    write_json_file(path, snk_envelope({new_case()}), 1);
    const auto out = run_calc({"settle", path, "--full"});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], to_json(calculate(new_case()), true));
    const ojson& iters = out[0]["iters"];
    ASSERT_EQ(iters.size(), 16u);
    EXPECT_EQ(iters[0]["it"], 0);
    EXPECT_TRUE(iters[0]["rows"][0]["ev"].is_null());
    EXPECT_TRUE(iters[0]["rows"][0]["diff"].is_null());
    EXPECT_TRUE(iters[1]["rows"][0]["ratio"].is_number());
}

TEST(TorviCalcSettle, UnreadableFileIsOneError) {
    QTemporaryDir dir;
    const QString path = dir.filePath("t.snk");
    write_json_file(path, ojson{{"app", "Settle"}, {"version", 1}, {"cases", ojson::array()}}, 1);
    const auto out = run_calc({"settle", path});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], (ojson{{"error", "ファイルを開けませんでした。\n検討データがありません"}}));
}

// The calculator reads through the window's conversion: a case with more layer rows than the
// window holds refuses the whole file, naming the case.
TEST(TorviCalcSettle, MoreLayerRowsThanTheWindowHoldsRefuseTheFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("t.snk");
    ojson many = new_case("西棟");
    for (int i = 0; i < 7; ++i) many["layers"].push_back(many["layers"][3]);
    write_json_file(path, snk_envelope({new_case("東棟"), many}), 1);
    const auto out = run_calc({"settle", path});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], (ojson{{"error", "ファイルを開けませんでした。\n検討データ「西棟」の地層は 11 行あります（最大 10 行まで）"}}));
}
