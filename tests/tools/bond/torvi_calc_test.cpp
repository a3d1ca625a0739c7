// torvi-calc bond on .rcf files: the window's reader (upgrade, judgement limit of the file), one
// record per case, an error record for a failing case and for a file that cannot be read.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include "core/data_file.h"
#include "tests/support/calc_run.h"
#include "tools/bond/bond_calc.h"

using namespace torvi;

namespace {

struct CalcRun {
    int code = -1;
    std::vector<ojson> out;
};

CalcRun run_calc(const QStringList& args) {
    test::CalcRun r = test::run_torvi_calc(QStringLiteral(TORVI_CALC_EXE), args);
    return {r.code, std::move(r.lines)};
}

QString write_file(const QTemporaryDir& dir, const ojson& cases, const ojson& limit) {
    ojson d = ojson::object();
    d["app"] = "RCBond";
    d["version"] = 1;
    d["cases"] = cases;
    if (!limit.is_null()) d["judge_limit"] = limit;
    const QString path = dir.filePath("t.rcf");
    write_json_file(path, d, 1);
    return path;
}

// ln 3000 with four bars throughout: top ① at 1.055 (see the engine tests).
ojson short_span() {
    ojson c = bond::form_new_case("短スパン");
    c["L0"] = 3000.0;
    c["Dci"] = 0.0;
    c["Dcj"] = 0.0;
    return c;
}

}  // namespace

TEST(BondTorviCalc, OneRecordPerCaseThroughTheUpgrade) {
    QTemporaryDir dir;
    ojson bad = bond::form_new_case("壊れ");
    bad["st_n"] = 0;
    ojson old = {{"title", "旧"}, {"b", 800.0}};  // no cover, no round_unit, no bars
    const CalcRun r = run_calc({"bond", write_file(dir, ojson::array({bond::sample_case(), bad, old}), 1.0)});
    EXPECT_EQ(r.code, 0);
    ASSERT_EQ(r.out.size(), 3u);
    EXPECT_EQ(r.out[0]["summary"][0]["draw"], 4050);
    EXPECT_EQ(r.out[0]["all_ok"], false);
    EXPECT_EQ(r.out[1], (ojson{{"error", "断面・Fc・あばら筋を正の値で入力してください"}}));
    // The old case takes the new case's bars, cover (Cs = 50 + 7) and rounding.
    EXPECT_EQ(r.out[2]["Cs"], 57.0);
    EXPECT_EQ(r.out[2]["all_ok"], true);
    EXPECT_EQ(r.out[2]["rows"]["上端1"]["N"], (ojson{4, 4, 4}));
}

TEST(BondTorviCalc, TheFilesLimitGovernsDamageControl) {
    QTemporaryDir dir;
    const ojson cases = ojson::array({short_span()});
    const CalcRun strict = run_calc({"bond", write_file(dir, cases, ojson())});
    ASSERT_EQ(strict.out.size(), 1u);
    EXPECT_EQ(strict.out[0]["r1"][0]["ends"][0]["ok"], false);
    const CalcRun loose = run_calc({"bond", write_file(dir, cases, 1.1)});
    ASSERT_EQ(loose.out.size(), 1u);
    EXPECT_EQ(loose.out[0]["r1"][0]["ends"][0]["ok"], true);
    EXPECT_EQ(loose.out[0]["r2"][0]["ends"][0]["ok"], false);
}

TEST(BondTorviCalc, UnreadableFileGivesOneErrorRecord) {
    QTemporaryDir dir;
    const QString path = dir.filePath("x.rcf");
    write_json_file(path, ojson{{"app", "RCBond"}, {"cases", ojson::array()}}, 1);
    const CalcRun r = run_calc({"bond", path});
    EXPECT_EQ(r.code, 1);
    ASSERT_EQ(r.out.size(), 1u);
    EXPECT_NE(r.out[0]["error"].get<std::string>().find("ファイルを開けませんでした。"), std::string::npos);
}
