// torvi-calc refuses a data file of another tool, whatever tool it is asked to run: each tool's
// reader would take the foreign file's missing keys as defaults and print a calculated case.
#include <gtest/gtest.h>

#include <QString>

#include "tests/support/calc_run.h"

namespace {

struct Foreign {
    const char* key;
    const char* file;  // a sample of another tool, in tests/calc/data
    const char* tool;  // the name the refusal gives
};

const Foreign FOREIGN[] = {
    {"beam", "sample.sbm", "Ziz・間柱の設計"},      {"beam", "sample.crn", "クレーン走行荷重の応力計算"},
    {"sbeam", "sample.rcb", "小梁の設計"},          {"crane", "sample.rcs", "スラブの設計"},
    {"slab", "sample.rcj", "VIdizezadi"},           {"bond", "sample.rcb", "小梁の設計"},
    {"stiff", "sample.rcs", "スラブの設計"},         {"rcjoint", "sample.rbs", "RC梁 剛度増大率"},
    {"settle", "sample.crn", "クレーン走行荷重の応力計算"}, {"liq", "sample.rcj", "VIdizezadi"},
};

class ForeignFile : public ::testing::TestWithParam<Foreign> {};

TEST_P(ForeignFile, IsRefusedNamingItsTool) {
    const Foreign& f = GetParam();
    const QString path = QStringLiteral(TORVI_CALC_DATA "/") + QString::fromLatin1(f.file);
    const torvi::test::CalcRun r =
        torvi::test::run_torvi_calc(QStringLiteral(TORVI_CALC_EXE), {QString::fromLatin1(f.key), path});
    EXPECT_EQ(r.code, 1);
    ASSERT_EQ(r.lines.size(), 1u);
    ASSERT_TRUE(r.lines[0].contains("error"));
    const std::string msg = r.lines[0]["error"].get<std::string>();
    EXPECT_NE(msg.find(std::string("「") + f.tool + "」のデータファイルです"), std::string::npos) << msg;
}

INSTANTIATE_TEST_SUITE_P(Samples, ForeignFile, ::testing::ValuesIn(FOREIGN),
                         [](const auto& info) { return std::string(info.param.key) + "_" + std::to_string(info.index); });

// Each tool still reads its own sample.
TEST(OwnFile, IsCalculated) {
    const char* own[][2] = {{"beam", "sample.rcb"}, {"sbeam", "sample.sbm"}, {"crane", "sample.crn"},
                            {"slab", "sample.rcs"}, {"stiff", "sample.rbs"}, {"rcjoint", "sample.rcj"}};
    for (const auto& o : own) {
        const torvi::test::CalcRun r = torvi::test::run_torvi_calc(
            QStringLiteral(TORVI_CALC_EXE), {QString::fromLatin1(o[0]), QStringLiteral(TORVI_CALC_DATA "/") + o[1]});
        EXPECT_EQ(r.code, 0) << o[0];
        ASSERT_FALSE(r.lines.empty()) << o[0];
        EXPECT_FALSE(r.lines[0].contains("error")) << o[0];
    }
}

}  // namespace
