#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include "core/data_file.h"
#include "tools/beam/beam_calc.h"

using namespace torvi;

namespace {

std::vector<ojson> run_calc(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral(TORVI_CALC_EXE), args);
    EXPECT_TRUE(p.waitForFinished(60000));
    std::vector<ojson> out;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n'))
        if (!line.trimmed().isEmpty()) out.push_back(ojson::parse(line.toStdString()));
    return out;
}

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
        EXPECT_DOUBLE_EQ(s["ML"].get<double>(), expected[i].ML);
        EXPECT_DOUBLE_EQ(s["MR"].get<double>(), expected[i].MR);
        EXPECT_DOUBLE_EQ(s["delta"].get<double>(), expected[i].delta);
        EXPECT_FALSE(s.contains("curve"));
    }
    EXPECT_EQ(out[1], (ojson{{"error", "ヤング係数を入力してください"}}));

    const auto full = run_calc({"beam", path, "--full"});
    ASSERT_EQ(full.size(), 2u);
    EXPECT_EQ(full[0]["spans"][0]["curve"].size(), 721u);
}

TEST(TorviCalc, UnreadableFileAndUnknownTool) {
    QTemporaryDir dir;
    const auto missing = run_calc({"beam", dir.filePath("none.rcb")});
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing[0]["error"].get<std::string>().rfind("ファイルを開けませんでした。\n", 0), 0u);
    const auto empty = run_calc({"beam", write_file(dir, ojson::array())});
    EXPECT_EQ(empty[0]["error"], "ファイルを開けませんでした。\n検討データがありません");
    const auto unknown = run_calc({"nosuch", write_file(dir, ojson::array({beam::sample_case()}))});
    EXPECT_EQ(unknown[0]["error"], "不明なツール: nosuch");
}
