// torvi-calc slab on .rcs files: the window's reader, one record per case (the result, or an
// error record for a failing case), an error record for a file that cannot be read.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include "core/data_file.h"
#include "tests/support/test_support.h"
#include "tools/slab/slab_file.h"

using namespace torvi;

namespace {

struct CalcRun {
    int code = -1;
    std::vector<ojson> out;
};

// Runs the calculator as a child process and parses each non-blank line of its standard output as
// one JSON record. A line that is not JSON makes the parse throw, which fails the test.
CalcRun run_calc(const QString& file) {
    QTemporaryDir home;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // HOME and APPDATA point at an empty temporary folder, so settings stored under the user's own
    // cannot change the expected numbers.
    env.insert("HOME", home.path());
    env.insert("APPDATA", home.path());
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TORVI_CALC_EXE), {"slab", file});
    EXPECT_TRUE(p.waitForFinished(60000));
    CalcRun r;
    r.code = p.exitCode();
    for (const QByteArray& line : p.readAllStandardOutput().split('\n'))
        if (!line.trimmed().isEmpty()) r.out.push_back(ojson::parse(line.toStdString()));
    return r;
}

QString sample_path() { return QDir(test::source_dir()).filePath("tests/calc/data/sample.rcs"); }

}  // namespace

TEST(SlabTorviCalc, Sample) {
    const CalcRun r = run_calc(sample_path());
    EXPECT_EQ(r.code, 0);
    // An assertion that stops the test, since indexing an empty vector below would be undefined.
    ASSERT_EQ(r.out.size(), 1u);
    const ojson& s = r.out[0];
    // λ 3.5/3; wx = 3.5⁴/(3⁴+3.5⁴)·4 = 2.5977819854, M = wx·9/12; at = M·10⁶/(195·7/8·140);
    // as = 99.02·1000/200 = 495.1; E 2.17 of the slab table for Fc21.
    EXPECT_NEAR(s["lam"].get<double>(), 3.5 / 3, 1e-12);
    EXPECT_NEAR(s["pos"]["短辺端部"]["M"].get<double>(), 1.94833648905, 1e-9);
    // The ratio is at/as: 1.948336·10⁶/(195·122.5) = 81.56 mm², over 495.1 gives 0.16474.
    EXPECT_NEAR(s["pos"]["短辺端部"]["ratio"].get<double>(), 0.164740484084, 1e-9);
    EXPECT_EQ(s["Ec"], 21700.0);
    EXPECT_EQ(s["coef"].size(), 7u);
    EXPECT_EQ(s["checks"].size(), 11u);
    EXPECT_EQ(s["all_ok"], true);
    EXPECT_EQ(s["info"], ojson::array());
}

TEST(SlabTorviCalc, SampleFileIsWhatTheWriterWrites) {
    QFile f(sample_path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const std::string stored = f.readAll().toStdString();
    // Compared as text, so key order, the indent of 2 and the end of the file count too. A change
    // to the sample case or the default bar table needs the stored file written again.
    EXPECT_EQ(dump_json(slab_file::rcs_envelope({slab::sample_case()}, slab::default_rebar_table(), 1.0), 2), stored);
}

TEST(SlabTorviCalc, TwoLayersCantileverFailingAndErrorCases) {
    QTemporaryDir dir;
    slab::SlabInput two = slab::sample_case();
    two.title = "二段";
    two.prop_auto = false;
    two.w = 12;
    // The second layer counts only with this flag on; bars2 alone is just stored data.
    two.use_multi = true;
    two.bars2["短辺端部"] = {"D10", 200, {}, false};
    slab::SlabInput cant = slab::sample_case();
    cant.title = "片持ち";
    cant.support = "片持ち版";
    cant.Lx = 1.0;
    cant.p = 1.0;
    slab::SlabInput fail = slab::sample_case();
    fail.title = "NG";
    // 15 times the sample's load of 4: the checks fail, yet the case still gives a full result
    // record.
    fail.w = 60;
    slab::SlabInput bad = slab::sample_case();
    bad.title = "誤";
    // Just past the upper bound of 2.0, so the calculation refuses this case.
    bad.alpha_s = 2.01;
    const QString path = QDir(dir.path()).filePath("t.rcs");
    slab_file::write_rcs(path, {two, cant, fail, bad}, slab::default_rebar_table(), 1.0);
    const CalcRun r = run_calc(path);
    // Neither the failing case nor the refused one changes the exit code, and records keep the
    // order of the cases.
    EXPECT_EQ(r.code, 0);
    ASSERT_EQ(r.out.size(), 4u);
    // Two layers at 短辺端部: D10D13@200 (495.1) at 40 and D10@200 (356.65) at 40 + 14 (the larger
    // pitch of D10D13): centroid (495.1·40 + 356.65·54)/851.75 = 45.8621661286.
    const ojson& p0 = r.out[0]["pos"]["短辺端部"];
    EXPECT_EQ(p0["label"], "D10D13@200+D10@200");
    EXPECT_NEAR(p0["dt"].get<double>(), 45.8621661286, 1e-9);
    EXPECT_EQ(p0["dt2"], 54.0);
    // Cantilever 1 m: M = 4·1/2 + 1·1 = 3; Q = 4 + 1; t_req = max(80, 1000/10).
    EXPECT_NEAR(r.out[1]["pos"]["短辺端部"]["M"].get<double>(), 3.0, 1e-12);
    EXPECT_NEAR(r.out[1]["Qx"].get<double>(), 5.0, 1e-12);
    EXPECT_EQ(r.out[1]["t_req"], 100.0);
    EXPECT_EQ(r.out[2]["all_ok"], false);
    // rfind from position 0 can match only at the start, so this is a prefix test on the last info
    // line.
    EXPECT_EQ(r.out[2]["info"].back().get<std::string>().rfind("NG項目：", 0), 0u);
    // Comparing the whole object also proves that the error record holds no other key.
    EXPECT_EQ(r.out[3], (ojson{{"error", "せん断スパン比による割増 α は 1.0～2.0 で入力してください"}}));
}

TEST(SlabTorviCalc, UnreadableFile) {
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("e.rcs");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Well-formed JSON with no cases, so the refusal comes from the reader's own check and not
    // from the parser.
    f.write(R"({"cases": []})");
    // Closing flushes the buffered bytes before the child process opens the file.
    f.close();
    const CalcRun r = run_calc(path);
    // Unlike a refused case, a refused file ends with code 1.
    EXPECT_EQ(r.code, 1);
    ASSERT_EQ(r.out.size(), 1u);
    EXPECT_EQ(r.out[0]["error"], "ファイルを開けませんでした。\n検討データがありません");
}
