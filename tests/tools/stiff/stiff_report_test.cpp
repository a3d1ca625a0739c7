// The stiffness steps, factor table, final rows and report, against texts worked out by hand
// from the formulas (python3 on the closed forms; each golden checked line by line once).
#include "tools/stiff/stiff_report.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include "common/html_pdf.h"
#include "common/pdf_doc.h"
#include "common/print_settings.h"
#include "tests/support/test_support.h"
#include "tools/stiff/stiff_case.h"
#include "tools/stiff/stiff_std.h"

using namespace torvi;
using namespace torvi::stiff;

namespace {

// A bare 400 × 600 beam of Fc24 with Ec 25000 (n = 8.2), no walls, slab or bars:
// Io = 400·600³/12 = 7.2e9, Ano = 240000, Aso = 240000/1.2 = 200000.
ojson bare() {
    return ojson{{"title", "T"}, {"b", 400.0}, {"D", 600.0}, {"fc", "Fc24"}, {"Ec", 25000.0}, {"nu", 0.2}, {"kappa", 1.2}};
}

ojson bare_with(const char* patch) {
    ojson c = bare();
    c.update(ojson::parse(patch));
    return c;
}

ojson sample() {
    static test::TempSettings settings;  // the standard table at its defaults
    static const bool reset = (std_reset(), true);
    (void)reset;
    return sample_cases().front();
}

QStringList texts(const Steps& s) {
    QStringList out;
    for (const auto& st : s) out << st.text;
    return out;
}

QStringList tags(const Steps& s) {
    QStringList out;
    for (const auto& st : s) out << st.tag;
    return out;
}

// Compares line by line, so that a failure names the line.
void expect_lines(const QStringList& got, const QStringList& want) {
    for (qsizetype i = 0; i < std::min(got.size(), want.size()); ++i)
        EXPECT_EQ(got[i].toStdString(), want[i].toStdString()) << "line " << i;
    EXPECT_EQ(got.size(), want.size());
}

// The lines of `want` appear in `got` one after the other, from the line equal to want[0].
void expect_run(const QStringList& got, const QStringList& want) {
    const qsizetype at = got.indexOf(want.front());
    ASSERT_GE(at, 0) << want.front().toStdString();
    for (qsizetype i = 0; i < want.size(); ++i) {
        ASSERT_LT(at + i, got.size());
        EXPECT_EQ(got[at + i].toStdString(), want[i].toStdString()) << "line " << i << " of the run";
    }
}

// The sample (600 × 750 Fc33, Ec 25207.6, n = 205000/25207.6 = 8.132468; 5-D32 top and bottom at
// dt 140; a 180 × 650 spandrel wall, method 4; slab 421 + 421, ts 200, flush):
// as = 5·794.2 = 3971, y − yg = ±235, as(y−yg)² = 3971·235² = 219,298,475;
// Ir = Io + 7.132468·2·219298475 = 24,222,028,705; φrn = 1 + 7.132468·7942/450000 = 1.12588;
// Aw = 567000, ygw = (450000·375 + 117000·1075)/567000 = 519.44, φw = 1.26;
// ygs = (450000·375 + 168400·650)/618400 = 449.89, Is = 30,922,325,410, φs = 1.46595;
// φI = 1.14830 + 1.26 + 1.46595 − 2 = 1.87425, φQ = 1.26 + 1.37422 − 1, φn = 1.12588 + 1 + 1.37422 − 2.
const QStringList SAMPLE_BLOCKS_1_TO_3{
    "",
    "(1) φr 主筋による増大率",
    "  上端1段目：5-D32、as = 3,971.0 mm2、dt = 140.0、y = 610.0、as(y−yg)² = 219,298,475",
    "  下端1段目：5-D32、as = 3,971.0 mm2、dt = 140.0、y = 140.0、as(y−yg)² = 219,298,475",
    "  Σas = 7,942.0 mm2、図心 yg = 375.00 mm（梁下端から）、sI = 0 mm4",
    "  I = Io + (n−1)(sI + Σas(y−yg)²) = 24,222,028,705 mm4",
    "  φr = I/Io = 1.14830、φrn（軸）= 1 + (n−1)·Σas/Ano = 1.12588",
    "",
    "(2) φw 腰壁・垂壁による増大率（断面積と壁を含まないせいが等しい長方形に置換）",
    "  腰壁：t = 180、長さ = 650、A = 117,000 mm2、図心 y = 1075.0 mm（梁下端から）",
    "  Aw = 567,000 mm2、壁を含むせい Dw = 1400.0 mm、図心 = 519.44 mm、I（形状どおり）= 70,713,125,000 mm4",
    "  φw = Aw/Ano = 1.26000",
    "  φwQ（せん断）= Aw/Ano = 1.26000",
    "  φwn（軸）= 1 + 垂壁の断面積 0 mm2/Ano = 1.00000（腰壁は考慮しない）",
    "",
    "(3) φs 床スラブによる増大率（協力幅を考慮した T 形断面）",
    "  ba = 左 421 ＋ 右 421 = 842 mm、ts = 200 mm、スラブ天端＝梁天端として評価する",
    "  スラブ図心 y = D + h − ts/2 = 650.0 mm（梁下端から）",
    "  T 形断面の図心 yg = 449.89 mm（梁下端から）、xg = 0.0 mm（梁芯から、右を正）、Is = 30,922,325,410 mm4",
    "  φs = Is/Io = 1.46595、φsQ・φsn（せん断・軸）= 1 + ba·ts/Ano = 1.37422",
};
// Tags of blocks (1) to (3): each block opens with an empty heading, then its heading.
const QStringList SAMPLE_TAGS_1_TO_3{"h", "h", "", "", "", "", "", "h", "h", "", "", "", "", "",
                                     "h", "h", "", "", "", ""};

}  // namespace

// ---- formats ------------------------------------------------------------------------------

struct FormatCase {
    const char* name;
    QString (*fn)(double);
    double x;
    const char* want;
};
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class Formats : public ::testing::TestWithParam<FormatCase> {};

TEST_P(Formats, Write) {
    const FormatCase& p = GetParam();
    EXPECT_EQ(p.fn(p.x).toStdString(), p.want);
}

QString thousands0(double x) { return thousands(x, 0); }
QString thousands1(double x) { return thousands(x, 1); }

const FormatCase kFormats[] = {
    {"c3 exact 1.2", c3, 1.2, "1.200"},
    {"c3 1.2 plus noise", c3, 1.2000000000000002, "1.200"},
    {"c3 1.2001 rounds up", c3, 1.2001, "1.201"},
    {"c3 1.8742508 rounds up", c3, 1.8742508617, "1.875"},
    {"c3 whole", c3, 2.0, "2.000"},
    // 1e-9 of 3,953,497 is 0.00395: an excess of 0.01 raises, one of 0.001 is noise.
    {"c0 fraction raises", c0, 3953497.01, "3,953,498"},
    {"c0 excess below 1e-9 of the value", c0, 3953497.001, "3,953,497"},
    {"c0 whole", c0, 546750.0, "546,750"},
    {"c0 noise ignored", c0, 546750.0000000002, "546,750"},
    {"c0 small", c0, 12.2, "13"},
    {"c0 below a thousand", c0, 999.0, "999"},
    {"c0 a thousand", c0, 999.5, "1,000"},
    {",.0f nearest", thousands0, 21093749999.6, "21,093,750,000"},
    {",.0f negative", thousands0, -1234567.0, "-1,234,567"},
    {",.1f", thousands1, 25207.6, "25,207.6"},
    {",.1f small", thousands1, 0.04, "0.0"},
    {",.1f six digits", thousands1, 375000.0, "375,000.0"},
};
INSTANTIATE_TEST_SUITE_P(Stiff, Formats, ::testing::ValuesIn(kFormats));

// The fault mended: 200 × 540 with a 180 × 650 spandrel wall (method 4, no slab, no bars):
// φI = 1 + (108000 + 117000)/108000 + 1 − 2 = 2.083333, Io = 200·540³/12 = 2.6244e9,
// I = 5.4675e9 mm4 = 546,750 cm4 exactly; the product comes out 546750.0000000002.
TEST(StiffFinal, NoiseDoesNotAddOneToTheStiffness) {
    const ojson c{{"title", "N"}, {"b", 200.0}, {"D", 540.0}, {"fc", "Fc24"}, {"Ec", 25000.0},
                  {"koshi_t", 180.0}, {"koshi_h", 650.0}, {"wall", 4}};
    const Result R = calculate(c);
    ASSERT_GT(R.I / 10000, 546750.0);  // the noise the fixture is about
    const auto rows = final_rows(R);
    EXPECT_EQ(rows[0].stiffness.toStdString(), "546,750 cm4");
    EXPECT_EQ(rows[0].value.toStdString(), "= 2.084");  // 2.08333 rounded up
    EXPECT_EQ(final_lines(R)[0].stiffness.toStdString(), "546,750 cm4");
}

// ---- factor table and final rows -------------------------------------------------------------

TEST(StiffFinal, SampleRowsAndFactorValues) {
    const Result R = calculate(sample());
    // As = 1.634222·375000 = 612,833 mm2 → 6,128.33 cm2; An = 1.500102·450000 → 6,750.46 cm2.
    const auto rows = final_rows(R);
    const char* want[3][4] = {{"曲げ", "φI = φr + φw + φs − 2", "= 1.875", "3,953,498 cm4"},
                              {"せん断", "φQ = φwQ + φsQ − 1", "= 1.635", "6,129 cm2"},
                              {"軸", "φn = φrn + φwn + φsn − 2", "= 1.501", "6,751 cm2"}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rows[size_t(i)].item.toStdString(), want[i][0]);
        EXPECT_EQ(rows[size_t(i)].formula.toStdString(), want[i][1]);
        EXPECT_EQ(rows[size_t(i)].value.toStdString(), want[i][2]);
        EXPECT_EQ(rows[size_t(i)].stiffness.toStdString(), want[i][3]);
    }
    const auto lines = final_lines(R);
    EXPECT_EQ(lines[0].substitution.toStdString(), "= 1.14830 + 1.26000 + 1.46595 − 2");
    EXPECT_EQ(lines[1].substitution.toStdString(), "= 1.26000 + 1.37422 − 1");
    EXPECT_EQ(lines[2].substitution.toStdString(), "= 1.12588 + 1.00000 + 1.37422 − 2");
    EXPECT_EQ(lines[2].formula.toStdString(), "= φrn + φwn + φsn − 2");
    // φr, φw, φs, 1, φwQ, φsQ, φrn, φwn, φsn (= φsQ), each rounded up at three decimals.
    QStringList vals;
    for (double v : phi_vals(R)) vals << c3(v);
    EXPECT_EQ(vals.join(' ').toStdString(), "1.149 1.260 1.466 1.000 1.260 1.375 1.126 1.000 1.375");
    EXPECT_STREQ(PHI_HEADS[3].symbol, "−");
    EXPECT_STREQ(PHI_HEADS[8].symbol, "φsn");
}

// Formulas and substitutions by option, on a 200 × 400 hanging wall under the bare beam:
// Aw = 320000, φwQ = φwn = 4/3; exact I = I1 = 23,266,666,667 (centroid 175).
struct OptionCase {
    const char* name;
    const char* i_method;
    const char* aq;
    const char* an;
    const char* bending, *shear, *axial;  // phi_formulas
    const char* sub_bend, *sub_shear, *sub_axial;
};
void PrintTo(const OptionCase& c, std::ostream* os) { *os << c.name; }
class StiffOptions : public ::testing::TestWithParam<OptionCase> {};

TEST_P(StiffOptions, FormulasFollowTheOptions) {
    const OptionCase& p = GetParam();
    Result R = calculate(bare_with(R"({"tare_t":200,"tare_h":400})"));
    R.opts = Options{p.i_method, p.aq, p.an};
    const PhiFormulas f = phi_formulas(R);
    EXPECT_EQ(f.bending.toStdString(), p.bending);
    EXPECT_EQ(f.shear.toStdString(), p.shear);
    EXPECT_EQ(f.axial.toStdString(), p.axial);
    const auto lines = final_lines(R);
    EXPECT_EQ(lines[0].substitution.toStdString(), p.sub_bend);
    EXPECT_EQ(lines[1].substitution.toStdString(), p.sub_shear);
    EXPECT_EQ(lines[2].substitution.toStdString(), p.sub_axial);
    EXPECT_EQ(final_rows(R)[1].formula, f.shear);
}

const OptionCase kOptions[] = {
    {"defaults", "略算法", "床（直交壁）と腰壁・垂壁（袖壁）を考慮", "床（直交壁）と腰壁・垂壁（袖壁）を考慮",
     "φI = φr + φw + φs − 2", "φQ = φwQ + φsQ − 1", "φn = φrn + φwn + φsn − 2",
     "= 1.00000 + 1.33333 + 1.00000 − 2", "= 1.33333 + 1.00000 − 1", "= 1.00000 + 1.33333 + 1.00000 − 2"},
    {"exact, walls only, member only", "精算法", "腰壁・垂壁（袖壁）を考慮", "部材断面のみ", "φI = I（精算）/Io", "φQ = φwQ",
     "φn = φrn", "= 23,266,666,667/7,200,000,000", "= 1.33333", "= 1.00000"},
    {"member only for shear", "略算法", "部材断面のみ", "部材断面のみ", "φI = φr + φw + φs − 2", "φQ = 1", "φn = φrn",
     "= 1.00000 + 1.33333 + 1.00000 − 2", "", "= 1.00000"},
    {"names outside the lists fall back", "精算法", "何か", "別の", "φI = I（精算）/Io", "φQ = 1", "φn = φrn",
     "= 23,266,666,667/7,200,000,000", "", "= 1.00000"},
};
INSTANTIATE_TEST_SUITE_P(Stiff, StiffOptions, ::testing::ValuesIn(kOptions));

TEST(StiffOptions, ShortNames) {
    EXPECT_EQ(short_aq(std::string(AQ_METHODS[0])), "床と腰壁・垂壁を考慮");
    EXPECT_EQ(short_aq(std::string(AQ_METHODS[1])), "腰壁・垂壁を考慮");
    EXPECT_EQ(short_aq(std::string(AQ_METHODS[2])), "部材断面のみ");
    EXPECT_EQ(short_an(std::string(AN_METHODS[0])), "床と腰壁・垂壁を考慮");
    EXPECT_EQ(short_an(std::string(AN_METHODS[1])), "部材断面のみ");
}

// ---- steps --------------------------------------------------------------------------------

TEST(StiffSteps, SampleWindowForm) {
    const Result R = calculate(sample());
    const Steps s = steps(sample(), R, false);
    // G = 25207.6/2.4 = 10,503.2; Io = 600·750³/12 = 21,093,750,000 (2,109,375.0 cm4).
    QStringList want{
        "原断面　符号 RG1、断面 600×750（Fc33）",
        "  Ec = 25,207.6 N/mm2（標準性能 γc = 23 kN/m3：Ec = 3.35×10⁴·(γc/24)²·(Fc/60)^(1/3)）",
        "  G = Ec/{2(1+ν)} = 10,503.2 N/mm2（ν = 0.2）、n = Es/Ec = 205000/25,207.6 = 8.1325",
        "  Io = b·D³/12 = 21,093,750,000 mm4（2,109,375.0 cm4）",
        "  Ano = b·D = 450,000 mm2、Aso = Ano/κ = 450,000/1.2 = 375,000.0 mm2",
    };
    want << SAMPLE_BLOCKS_1_TO_3;
    want << QStringList{
        "",
        "(4) φ 剛度増大率",
        "  計算方法（共通条件）　I：略算法、せん断変形用 A：床と腰壁・垂壁を考慮、軸変形用 A：床と腰壁・垂壁を考慮",
        "  φI = φr + φw + φs − 2 = 1.14830 + 1.26000 + 1.46595 − 2 = 1.87425",
        "  φQ = φwQ + φsQ − 1 = 1.26000 + 1.37422 − 1 = 1.63422",
        "  φn = φrn + φwn + φsn − 2 = 1.12588 + 1.00000 + 1.37422 − 2 = 1.50010",
    };
    expect_lines(texts(s), want);
    QStringList want_tags{"h", "", "", "", ""};
    want_tags << SAMPLE_TAGS_1_TO_3 << QStringList{"h", "h", "", "", "", ""};
    EXPECT_EQ(tags(s), want_tags);
}

TEST(StiffSteps, SampleReportForm) {
    const Result R = calculate(sample());
    const Steps s = steps(sample(), R, true);
    QStringList want{"符号 RG1", "断面 600×750（Fc33）"};
    want << SAMPLE_BLOCKS_1_TO_3;
    expect_lines(texts(s), want);
    QStringList want_tags{"", ""};
    want_tags << SAMPLE_TAGS_1_TO_3;
    EXPECT_EQ(tags(s), want_tags);
    // No material lines and no block (4) in the report's form.
    for (const QString& l : texts(s)) {
        EXPECT_FALSE(l.contains("Ec =")) << l.toStdString();
        EXPECT_FALSE(l.contains("(4)")) << l.toStdString();
    }
}

// A bare beam in both forms: "  なし" twice, Σas 0.0, every factor 1.
TEST(StiffSteps, BareBeamBothForms) {
    const ojson c = bare();
    const Result R = calculate(c);
    const QStringList blocks{
        "",
        "(1) φr 主筋による増大率",
        "  なし",
        "  Σas = 0.0 mm2、図心 yg = 300.00 mm（梁下端から）、sI = 0 mm4",
        "  I = Io + (n−1)(sI + Σas(y−yg)²) = 7,200,000,000 mm4",
        "  φr = I/Io = 1.00000、φrn（軸）= 1 + (n−1)·Σas/Ano = 1.00000",
        "",
        "(2) φw 腰壁・垂壁による増大率（断面積と壁を含まないせいが等しい長方形に置換）",
        "  なし",
        "  Aw = 240,000 mm2、壁を含むせい Dw = 600.0 mm、図心 = 300.00 mm、I（形状どおり）= 7,200,000,000 mm4",
        "  φw = Aw/Ano = 1.00000",
        "  φwQ（せん断）= Aw/Ano = 1.00000",
        "  φwn（軸）= 1 + 垂壁の断面積 0 mm2/Ano = 1.00000（腰壁は考慮しない）",
        "",
        "(3) φs 床スラブによる増大率（協力幅を考慮した T 形断面）",
        "  ba = 左 0 ＋ 右 0 = 0 mm、ts = 0 mm、スラブ天端＝梁天端として評価する",
        "  スラブ図心 y = D + h − ts/2 = 600.0 mm（梁下端から）",
        "  T 形断面の図心 yg = 300.00 mm（梁下端から）、xg = 0.0 mm（梁芯から、右を正）、Is = 7,200,000,000 mm4",
        "  φs = Is/Io = 1.00000、φsQ・φsn（せん断・軸）= 1 + ba·ts/Ano = 1.00000",
    };
    // G = 25000/2.4 = 10,416.7, n = 205000/25000 = 8.2; γc defaults to 23.
    QStringList window{
        "原断面　符号 T、断面 400×600（Fc24）",
        "  Ec = 25,000.0 N/mm2（標準性能 γc = 23 kN/m3：Ec = 3.35×10⁴·(γc/24)²·(Fc/60)^(1/3)）",
        "  G = Ec/{2(1+ν)} = 10,416.7 N/mm2（ν = 0.2）、n = Es/Ec = 205000/25,000.0 = 8.2000",
        "  Io = b·D³/12 = 7,200,000,000 mm4（720,000.0 cm4）",
        "  Ano = b·D = 240,000 mm2、Aso = Ano/κ = 240,000/1.2 = 200,000.0 mm2",
    };
    window << blocks
           << QStringList{"",
                          "(4) φ 剛度増大率",
                          "  計算方法（共通条件）　I：略算法、せん断変形用 A：床と腰壁・垂壁を考慮、軸変形用 A：床と腰壁・垂壁を考慮",
                          "  φI = φr + φw + φs − 2 = 1.00000 + 1.00000 + 1.00000 − 2 = 1.00000",
                          "  φQ = φwQ + φsQ − 1 = 1.00000 + 1.00000 − 1 = 1.00000",
                          "  φn = φrn + φwn + φsn − 2 = 1.00000 + 1.00000 + 1.00000 − 2 = 1.00000"};
    expect_lines(texts(steps(c, R, false)), window);
    QStringList report{"符号 T", "断面 400×600（Fc24）"};
    report << blocks;
    expect_lines(texts(steps(c, R, true)), report);
}

// Runs of lines that each fixture changes, in the window's form.
struct RunCase {
    const char* name;
    const char* patch;  // over the bare 400 × 600 beam
    std::vector<const char*> run;
};
void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }
class StiffStepRuns : public ::testing::TestWithParam<RunCase> {};

TEST_P(StiffStepRuns, Lines) {
    const RunCase& p = GetParam();
    const ojson c = bare_with(p.patch);
    const QStringList got = texts(steps(c, calculate(c), false));
    QStringList want;
    for (const char* l : p.run) want << QString::fromUtf8(l);
    expect_run(got, want);
}

const RunCase kRuns[] = {
    // A = 80000 at y = −200; Aw = 320000, Dw = 1000, ygw = (72e6 − 16e6)/320000 = 175;
    // I1 = 7.2e9 + 240000·125² + 200·400³/12 + 80000·375² = 23,266,666,667.
    {"hanging wall alone",
     R"({"tare_t":200,"tare_h":400})",
     {"  垂壁：t = 200、長さ = 400、A = 80,000 mm2、図心 y = -200.0 mm（梁下端から）",
      "  Aw = 320,000 mm2、壁を含むせい Dw = 1000.0 mm、図心 = 175.00 mm、I（形状どおり）= 23,266,666,667 mm4",
      "  φw = Aw/Ano = 1.33333", "  φwQ（せん断）= Aw/Ano = 1.33333",
      "  φwn（軸）= 1 + 垂壁の断面積 80,000 mm2/Ano = 1.33333（腰壁は考慮しない）"}},
    // Wall method 1 names itself and its formula: φw = I1/Io = 3.23148.
    {"wall method 1",
     R"({"tare_t":200,"tare_h":400,"wall":1})",
     {"(2) φw 腰壁・垂壁による増大率（形状どおりに計算）",
      "  垂壁：t = 200、長さ = 400、A = 80,000 mm2、図心 y = -200.0 mm（梁下端から）"}},
    {"wall method 1 formula", R"({"tare_t":200,"tare_h":400,"wall":1})", {"  φw = I/Io（形状どおり） = 3.23148"}},
    // Slab 1000 × 150, 50 above the beam top: ys = 600 + 50 − 75 = 575,
    // yg = (72e6 + 150000·575)/390000 = 405.77, Is = 14,462,019,231, φs = 2.00861, φsQ = 1.625.
    {"slab 50 above the beam top",
     R"({"ba_l":500,"ba_r":500,"ts":150,"slab_flush":false,"drop":50})",
     {"  ba = 左 500 ＋ 右 500 = 1000 mm、ts = 150 mm、スラブ天端＝梁天端＋50mm",
      "  スラブ図心 y = D + h − ts/2 = 575.0 mm（梁下端から）",
      "  T 形断面の図心 yg = 405.77 mm（梁下端から）、xg = 0.0 mm（梁芯から、右を正）、Is = 14,462,019,231 mm4",
      "  φs = Is/Io = 2.00861、φsQ・φsn（せん断・軸）= 1 + ba·ts/Ano = 1.62500"}},
    // 30 below: ys = 495, yg = (72e6 + 74.25e6)/390000 = 375, Is = 10,991,250,000.
    {"slab 30 below the beam top",
     R"({"ba_l":500,"ba_r":500,"ts":150,"slab_flush":false,"drop":-30})",
     {"  ba = 左 500 ＋ 右 500 = 1000 mm、ts = 150 mm、スラブ天端＝梁天端＋-30mm",
      "  スラブ図心 y = D + h − ts/2 = 495.0 mm（梁下端から）",
      "  T 形断面の図心 yg = 375.00 mm（梁下端から）、xg = 0.0 mm（梁芯から、右を正）、Is = 10,991,250,000 mm4",
      "  φs = Is/Io = 1.52656、φsQ・φsn（せん断・軸）= 1 + ba·ts/Ano = 1.62500"}},
    // Right only: xg = 150000·(200 + 250)/390000 = 173.1.
    {"slab on the right only",
     R"({"ba_r":500,"ts":150})",
     {"  ba = 左 0 ＋ 右 500 = 500 mm、ts = 150 mm、スラブ天端＝梁天端として評価する"}},
    // The exact method on the hanging wall: I_exact = I1, φI = 3.23148, centroid 175.0.
    {"exact method",
     R"({"tare_t":200,"tare_h":400,"i_method":"精算法"})",
     {"  計算方法（共通条件）　I：精算法、せん断変形用 A：床と腰壁・垂壁を考慮、軸変形用 A：床と腰壁・垂壁を考慮",
      "  φI = I（精算：梁・腰壁・垂壁・床・主筋の合成断面）/Io = 23,266,666,667/7,200,000,000 = 3.23148（図心 175.0 mm）",
      "  φQ = φwQ + φsQ − 1 = 1.33333 + 1.00000 − 1 = 1.33333",
      "  φn = φrn + φwn + φsn − 2 = 1.00000 + 1.33333 + 1.00000 − 2 = 1.33333"}},
    {"walls only for shear, member only for axial",
     R"({"tare_t":200,"tare_h":400,"aq_method":"腰壁・垂壁（袖壁）を考慮","an_method":"部材断面のみ"})",
     {"  計算方法（共通条件）　I：略算法、せん断変形用 A：腰壁・垂壁を考慮、軸変形用 A：部材断面のみ",
      "  φI = φr + φw + φs − 2 = 1.00000 + 1.33333 + 1.00000 − 2 = 1.33333", "  φQ = φwQ = 1.33333",
      "  φn = φrn = 1.00000"}},
    {"member only for shear",
     R"({"tare_t":200,"tare_h":400,"aq_method":"部材断面のみ"})",
     {"  計算方法（共通条件）　I：略算法、せん断変形用 A：部材断面のみ、軸変形用 A：床と腰壁・垂壁を考慮",
      "  φI = φr + φw + φs − 2 = 1.00000 + 1.33333 + 1.00000 − 2 = 1.33333", "  φQ = 1 = 1.00000"}},
    // sI counted, 2-D25 at the bottom (dt 50): as = 1013.4, sI = 2·π·25.4⁴/64 = 40,863;
    // yg = (72e6 + 7.2·1013.4·50)/(240000 + 7.2·1013.4) = 292.62, as(y−yg)² = 59,655,094,
    // Ir = 7.2e9 + 7.2·(40863.4 + 59655093.6) = 7,629,810,890.
    {"sI counted",
     R"({"include_sI":true,"dia":"D25","bot":{"n1":2,"dt":50}})",
     {"(1) φr 主筋による増大率（鉄筋自身の sI を考慮）",
      "  下端1段目：2-D25、as = 1,013.4 mm2、dt = 50.0、y = 50.0、as(y−yg)² = 59,655,094",
      "  Σas = 1,013.4 mm2、図心 yg = 292.62 mm（梁下端から）、sI = 40,863 mm4",
      "  I = Io + (n−1)(sI + Σas(y−yg)²) = 7,629,810,890 mm4",
      "  φr = I/Io = 1.05970、φrn（軸）= 1 + (n−1)·Σas/Ano = 1.03040"}},
};
INSTANTIATE_TEST_SUITE_P(Stiff, StiffStepRuns, ::testing::ValuesIn(kRuns));

// An option name outside the lists (set on the result, as the engine never yields one from a
// case) shows the fallback formulas in block (4).
TEST(StiffSteps, FallbackFormulas) {
    const ojson c = bare_with(R"({"tare_t":200,"tare_h":400})");
    Result R = calculate(c);
    R.opts.aq_method = "旧式";
    R.opts.an_method = "旧式";
    R.phQ = 1.0;  // the engine's fallbacks for such names
    R.phn = R.phrn;
    const QStringList got = texts(steps(c, R, false));
    expect_run(got, {"  計算方法（共通条件）　I：略算法、せん断変形用 A：旧式、軸変形用 A：旧式",
                     "  φI = φr + φw + φs − 2 = 1.00000 + 1.33333 + 1.00000 − 2 = 1.33333",
                     "  φQ = 1 = 1.00000", "  φn = φrn = 1.00000"});
}

// ---- report -------------------------------------------------------------------------------

namespace {

std::vector<ojson> three_cases() {
    ojson a = sample();
    a["title"] = "第1 <&>";
    a["mark"] = "<&>";
    ojson bad = bare();
    bad["title"] = "幅なし";
    bad["b"] = 0.0;
    ojson c = bare();
    c["title"] = "三番";
    return {a, bad, c};
}

}  // namespace

TEST(StiffReport, ThreeCasesOneFailing) {
    const QString h = build_report(three_cases());
    const QRegularExpression h2(QStringLiteral("<h2>([^<]*)</h2>"));
    QStringList heads;
    for (auto it = h2.globalMatch(h); it.hasNext();) heads << it.next().captured(1);
    EXPECT_EQ(heads, (QStringList{"第1 &lt;&amp;&gt;", "幅なし", "三番"}));
    EXPECT_EQ(h.count("<div class=\"pg\"></div>"), 2);
    EXPECT_TRUE(h.contains("<h2>幅なし</h2><p class=ng>入力エラー：梁幅 b・梁せい D を入力してください</p>\n<div class=\"pg\"></div>\n<h2>三番</h2>"));
    // The blocks of the good cases: steps in report form, the factor table and the lines table.
    EXPECT_EQ(h.count("<pre>"), 2);
    EXPECT_EQ(h.count("<p class=hd>(4) 剛度増大率</p>"), 2);
    EXPECT_EQ(h.count("<table class=fin>"), 2);
    EXPECT_EQ(h.count("<p class=hd2>剛性後の割増率および断面性能値</p><table class=fl>"), 2);
    EXPECT_FALSE(h.contains("Ec ="));
    EXPECT_FALSE(h.contains("(4) φ 剛度増大率"));
    EXPECT_FALSE(h.contains("(5) 凡例図"));
    EXPECT_FALSE(h.contains("<svg"));
    // The mark is escaped in the steps; no raw "<&>" anywhere.
    EXPECT_TRUE(h.contains("<pre>符号 &lt;&amp;&gt;\n断面 600×750（Fc33）\n<b></b>\n<b>(1) φr 主筋による増大率</b>\n"));
    EXPECT_FALSE(h.contains("<&>"));
}

TEST(StiffReport, SampleBlockPieces) {
    const QString h = build_report({sample()});
    EXPECT_TRUE(h.contains("<p class=mt>計算方法（共通条件）　I：略算法、せん断変形用 A：床と腰壁・垂壁を考慮、軸変形用 A：床と腰壁・垂壁を考慮</p>"));
    EXPECT_TRUE(h.contains("<table class=fin><colgroup><col><col><col><col><col><col><col><col><col></colgroup>"
                           "<tr><th colspan=3>φI</th><th colspan=3>φQ</th><th colspan=3>φn</th></tr>"
                           "<tr><th>鉄筋鉄骨<br>（φr）</th><th>腰壁垂壁<br>（φw）</th><th>床スラブ<br>（φs）</th>"
                           "<th>鉄筋鉄骨<br>&nbsp;</th><th>腰壁垂壁<br>（φwQ）</th><th>床スラブ<br>（φsQ）</th>"
                           "<th>鉄筋鉄骨<br>（φrn）</th><th>腰壁垂壁<br>（φwn）</th><th>床スラブ<br>（φsn）</th></tr>"
                           "<tr><td>1.149</td><td>1.260</td><td>1.466</td><td>1.000</td><td>1.260</td><td>1.375</td>"
                           "<td>1.126</td><td>1.000</td><td>1.375</td></tr></table><p class=hd2>"));
    EXPECT_TRUE(h.contains("<tr><td>曲げ</td><td>φI</td><td>= φr + φw + φs − 2</td><td>= 1.14830 + 1.26000 + 1.46595 − 2</td>"
                           "<td>= 1.875</td><td class=p>（</td><td class=r>3,953,498 cm4</td><td class=p>）</td></tr>"));
    // The page: the frame's template without its h1 line, this report's rules before </style>.
    EXPECT_TRUE(h.contains("<title>RC梁 剛度増大率 計算書</title>"));
    EXPECT_FALSE(h.contains("<h1>"));
    EXPECT_TRUE(h.contains("<body>\n<h2>サンプル</h2>\n<pre>"));
    EXPECT_TRUE(h.contains("white-space:pre-wrap}\n pre{line-height:1.25} .hd{font-weight:bold;"));
    EXPECT_TRUE(h.contains(" .fig{margin:2px 0 0 1em;page-break-inside:avoid} body, pre, td, th, p, b, .hd, .hd2, h3{font-size:9pt} h2{font-size:10pt}</style>"));
    EXPECT_EQ(h.count("</style>"), 1);
}

TEST(StiffReport, FigureWhenAsked) {
    ojson c = sample();
    c["out_fig"] = true;
    const QString h = build_report({c});
    const qsizetype at = h.indexOf("<p class=hd>(5) 凡例図</p><div class=fig><svg xmlns=\"http://www.w3.org/2000/svg\" width=\"110mm\" height=\"88.8mm\" viewBox=\"0 0 520 420\"");
    ASSERT_GE(at, 0);
    EXPECT_GT(at, h.indexOf("<table class=fl>"));
    EXPECT_TRUE(h.mid(at).contains("</svg></div>\n</body>"));
    EXPECT_TRUE(h.contains("font-size=\"12.5\""));
}

// Values that are not records or of the wrong type become the case's error line; the report
// goes on with the next case.
TEST(StiffReport, BadCasesNeverAbortTheReport) {
    ojson wrong_side = bare();
    wrong_side["title"] = "壊れ";
    wrong_side["top"] = "5-D25";
    const std::vector<ojson> cases{ojson::array({1, 2}), wrong_side, ojson(nullptr), bare()};
    const QString h = build_report(cases);
    EXPECT_EQ(h.count("<div class=\"pg\"></div>"), 3);
    EXPECT_EQ(h.count("<p class=ng>入力エラー："), 3);
    EXPECT_TRUE(h.contains("<h2>壊れ</h2><p class=ng>入力エラー：主筋の入力（top・bot）の形式が正しくありません</p>"));
    EXPECT_EQ(h.count("<pre>"), 1);
}

// The sample with its figure and a failing case, through the print settings and headless
// Chromium into a PDF whose pages are saved as PNG for people to look at.
TEST(StiffReport, SampleWithFigureAsPdf) {
    if (QStandardPaths::findExecutable("chromium").isEmpty() && QStandardPaths::findExecutable("google-chrome").isEmpty())
        GTEST_SKIP() << "no Chromium on this machine";
    ojson s = sample();
    s["out_fig"] = true;
    ojson bad = bare();
    bad["title"] = "入力不足";
    bad["D"] = 0.0;
    test::TempSettings settings;
    const QString page = print_settings::apply(build_report({s, bad}));
    QTemporaryDir dir;
    auto doc = test::report_pdf(page, dir, "stiff");
    ASSERT_TRUE(doc);
    // One page for the sample with its figure, the failing case on the next.
    ASSERT_EQ(doc->page_count(), 2);
    for (int i = 0; i < doc->page_count(); ++i)
        EXPECT_TRUE(doc->render(i, 1.5).save(test::screenshot_path(QStringLiteral("stiff_report_p%1.png").arg(i + 1))));
}
