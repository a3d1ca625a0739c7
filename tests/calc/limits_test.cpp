// torvi-calc holds the limits the windows hold: a file of one case more than a data file may
// hold is refused by every tool; and a tool that calculates the cases one at a time still
// refuses, with one error record and no results, a file whose later case the window refuses.
#include <gtest/gtest.h>

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include "core/data_file.h"
#include "tests/support/calc_run.h"

namespace {

using torvi::ojson;

struct Tool {
    const char* key;
    const char* app;
};

const Tool TOOLS[] = {{"beam", "ZIDoru"},  {"sbeam", "SBeam"},     {"settle", "Settle"},
                      {"stiff", "RCStiff"}, {"liq", "Liquefaction"}, {"bond", "RCBond"},
                      {"rcjoint", "RCJoint"}, {"crane", "ZovivAviz"}, {"slab", "ZIVuvi"}};

torvi::test::CalcRun run(const char* key, const QString& path) {
    return torvi::test::run_torvi_calc(QStringLiteral(TORVI_CALC_EXE), {QString::fromLatin1(key), path});
}

class CaseLimit : public ::testing::TestWithParam<Tool> {};

TEST_P(CaseLimit, OneCaseTooManyIsRefused) {
    QTemporaryDir dir;
    const QString path = dir.filePath("many.json");
    QByteArray text = QByteArray("{\"app\": \"") + GetParam().app + "\", \"cases\": [{}";
    for (size_t i = 1; i <= torvi::MAX_CASES; ++i) text += ",{}";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text + "]}");
    f.close();
    const torvi::test::CalcRun r = run(GetParam().key, path);
    EXPECT_EQ(r.code, 1);
    ASSERT_EQ(r.lines.size(), 1u);
    EXPECT_EQ(r.lines[0], (ojson{{"error", "ファイルを開けませんでした。\n検討データが多すぎます（10000 件まで）"}}));
}

INSTANTIATE_TEST_SUITE_P(Tools, CaseLimit, ::testing::ValuesIn(TOOLS),
                         [](const auto& info) { return std::string(info.param.key); });

// The sample file with a second case that is no record, which the window refuses for the whole
// file: the first case is not calculated either.
TEST(CasesOneAtATime, ALaterCaseTheWindowRefusesGivesOnlyTheError) {
    struct File {
        const char* key;
        const char* sample;  // in tests/calc/data, or none: an empty first case
        const char* app;
        const char* message;
    };
    const File files[] = {
        {"beam", "sample.rcb", "ZIDoru", "2番目の検討データの形式が正しくありません"},
        {"bond", nullptr, "RCBond", "2番目の検討データの形式が正しくありません"},
        {"rcjoint", "sample.rcj", "RCJoint", "検討データの形式が正しくありません"},
        {"crane", "sample.crn", "ZovivAviz", "2番目の検討データの形式が正しくありません"},
    };
    QTemporaryDir dir;
    for (const File& f : files) {
        SCOPED_TRACE(f.key);
        ojson data = ojson{{"app", f.app}, {"cases", ojson::array({ojson::object()})}};
        if (f.sample) data = torvi::read_json_file(QStringLiteral(TORVI_CALC_DATA "/") + f.sample);
        data["cases"] = ojson::array({data["cases"][0], 3});
        const QString path = dir.filePath(QString::fromLatin1(f.key) + ".json");
        torvi::write_json_file(path, data, 1);
        const torvi::test::CalcRun r = run(f.key, path);
        EXPECT_EQ(r.code, 1);
        ASSERT_EQ(r.lines.size(), 1u);
        EXPECT_EQ(r.lines[0], (ojson{{"error", std::string("ファイルを開けませんでした。\n") + f.message}}));
    }
}

// A case the window saved while an entry did not read (its record of unread entries) gives the
// error the window and its report give, not a result of the value the case still holds; the
// other cases are calculated.
TEST(CasesOneAtATime, ACaseSavedWithAnUnreadEntryGivesItsError) {
    const struct {
        const char* key;
        const char* sample;
    } files[] = {{"beam", "sample.rcb"}, {"sbeam", "sample.sbm"}, {"crane", "sample.crn"}};
    QTemporaryDir dir;
    for (const auto& f : files) {
        SCOPED_TRACE(f.key);
        ojson data = torvi::read_json_file(QStringLiteral(TORVI_CALC_DATA "/") + f.sample);
        ojson unread = data["cases"][0];
        unread["unread"] = ojson{{"s0.L", {{"label", "スパン1 L"}, {"text", "6,0"}}}};
        data["cases"] = ojson::array({unread, data["cases"][0]});
        const QString path = dir.filePath(QString::fromLatin1(f.key) + ".json");
        torvi::write_json_file(path, data, 1);
        const torvi::test::CalcRun r = run(f.key, path);
        EXPECT_EQ(r.code, 0);
        ASSERT_EQ(r.lines.size(), 2u);
        EXPECT_EQ(r.lines[0].value("error", std::string()), "スパン1 L を数値で入力してください");
        EXPECT_FALSE(r.lines[1].contains("error")) << r.lines[1].dump().substr(0, 200);
    }
}

}  // namespace
