/*
 * Runs the command-line calculator on .liq files as a separate process and checks the JSON records
 * it prints. A file that opens gives one record per case, in file order, with either results or an
 * error; a file that cannot be opened gives a single error record. The input is written to a
 * temporary folder, except for one file taken from the source tree.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include "core/data_file.h"
#include "tests/support/calc_run.h"
#include "tools/liq/liq_calc.h"

using namespace torvi;

namespace {

std::vector<ojson> run_calc(const QStringList& args) {
    return test::run_torvi_calc(QStringLiteral(TORVI_CALC_EXE), args).lines;
}

}  // namespace

TEST(TorviCalcLiq, SampleAndAFailingCase) {
    QTemporaryDir dir;
    ojson typed = liq::new_case("サンプル");
    typed["M"] = "7.5";  // typed texts are read as the window stores them
    typed["layers"][0]["N"] = "3";
    // Index 1 is the second layer, hence row 2 in the message expected at the end. Both records
    // must appear, so one refused case does not cost the other its results.
    ojson failing = liq::new_case("bad");
    failing["layers"][1]["g"] = "abc";
    ojson d = {{"app", "Liquefaction"}, {"version", 2}, {"cases", ojson::array({typed, failing})}};
    const QString path = dir.filePath("s.liq");
    write_json_file(path, d, 1);
    const auto out = run_calc({"liq", path});
    ASSERT_EQ(out.size(), 2u);
    const ojson& r = out[0];
    for (const char* k : {"M", "gwl", "rn", "accels", "warn", "summ", "rows"}) EXPECT_TRUE(r.contains(k)) << k;
    EXPECT_EQ(r["M"], 7.5);
    // That is 0.1 x (M - 1) with M = 7.5, written as a product because the comparison is exact.
    EXPECT_EQ(r["rn"], 0.1 * 6.5);
    EXPECT_EQ(r["accels"], ojson::array({150.0, 200.0}));
    EXPECT_EQ(r["warn"], ojson::array());
    ASSERT_EQ(r["rows"].size(), 19u);
    // The first sample layer worked by hand: s'z = 7.7 x 1.3, Na = 3 sqrt(100 / 10.01) + 6.12.
    const ojson& row = r["rows"][0];
    EXPECT_DOUBLE_EQ(row["szp"].get<double>(), 10.01);
    EXPECT_NEAR(row["Na"].get<double>(), 15.602093118615208, 1e-12);
    EXPECT_NEAR(row["acc"]["150"]["FL"].get<double>(), 0.7688148151473893, 1e-12);
    EXPECT_NEAR(row["acc"]["200"]["gcy"].get<double>(), 1.5764249013853773, 1e-12);
    EXPECT_EQ(row["beta_key"], "0-10");
    const ojson& s = r["summ"]["150"];
    for (const char* k : {"n_liq", "H_liq", "FLmin", "zmin", "Dcy", "dcy_text", "PL", "pl_text"}) EXPECT_TRUE(s.contains(k)) << k;
    // The sample calculated in this process: typed texts must not shift the printed results.
    const liq::LiqResult R = liq::calculate(liq::new_case());
    EXPECT_EQ(s["n_liq"], R.summ.at(150).n_liq);
    EXPECT_DOUBLE_EQ(s["Dcy"].get<double>(), R.summ.at(150).Dcy);
    EXPECT_EQ(s["pl_text"], R.summ.at(150).pl_text);
    EXPECT_EQ(out[1], (ojson{{"error", "土質データ 2 行目：γを数値で入力してください"}}));
}

TEST(TorviCalcLiq, UnreadableFileIsOneError) {
    QTemporaryDir dir;
    const QString path = dir.filePath("empty.liq");
    write_json_file(path, {{"app", "Liquefaction"}, {"cases", ojson::array()}}, 1);
    const auto out = run_calc({"liq", path});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], (ojson{{"error", "ファイルを開けませんでした。\n検討データがありません"}}));
}

TEST(TorviCalcLiq, ParseErrorQuotingBadBytesIsOneReadableError) {
    // The bytes themselves are never quoted (printed raw, they made the record unwritable): the
    // reason names the place instead.
    const QString path = qEnvironmentVariable("TORVI_SOURCE_DIR") + "/tests/fuzz/liq/bad_invalid_utf8.liq";
    const auto out = run_calc({"liq", path});
    ASSERT_EQ(out.size(), 1u);
    const std::string msg = out[0].at("error").get<std::string>();
    // Searching backwards from position 0 can match just at the start, so this is a prefix test.
    EXPECT_EQ(msg.rfind("ファイルを開けませんでした。\n", 0), 0u) << msg;
    EXPECT_NE(msg.find("UTF-8 のテキストではありません（"), std::string::npos) << msg;
}
