// The joint report: worked examples and the result list checked as HTML, every case text
// escaped, a failing case as an error row, and the pages made by the headless browser.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "common/html_pdf.h"
#include "common/pdf_doc.h"
#include "common/print_settings.h"
#include "common/report_output.h"
#include "core/input_error.h"
#include "tests/support/test_support.h"
#include "tests/tools/rcjoint/joint_views_support.h"
#include "tests/tools/rcjoint/ss7_fixture.h"
#include "tools/rcjoint/joint_report.h"
#include "tools/rcjoint/ss7_import.h"

using namespace torvi;
using namespace torvi::rcjoint;

namespace {

const std::string APP = "RC柱梁接合部の検討";
const std::string NASTY = "<&>'";
const std::string NASTY_ESC = "&lt;&amp;&gt;&#x27;";

std::string report(const std::vector<ojson>& cases, double limit = 1.0) {
    return build_report(APP, cases, [](const ojson& c) { return calculate(c); }, limit);
}

size_t count(const std::string& h, const std::string& what) {
    size_t n = 0;
    for (size_t p = h.find(what); p != std::string::npos; p = h.find(what, p + what.size())) ++n;
    return n;
}

// An imported case: level and axes in the title, a column mark, SS7 values, all with the
// characters that must be escaped.
ojson imported_case() {
    ojson c = test_cases::sample(0);
    c["title"] = "8FL " + NASTY + " X2-Y1";
    c["col_name"] = "C" + NASTY;
    c["L"]["name"] = "8G" + NASTY;
    c["ss7"] = {{"gua", {{"X", {{"neg", {{"mode", "梁"}, {"Tu", -250}, {"jd", NASTY}}}}}}}};
    return c;
}

// The sample cases, the imported case and a case whose standard is unknown (an input error
// quoting the key); three of them marked as examples, the failing one among them.
std::vector<ojson> report_cases() {
    std::vector<ojson> cases = sample_cases();
    cases[0]["is_example"] = true;
    ojson bad = test_cases::sample(0);
    bad["title"] = "壊れ" + NASTY;
    bad["std"] = NASTY;
    bad["is_example"] = true;
    cases.insert(cases.begin() + 2, bad);
    ojson imp = imported_case();
    imp["is_example"] = true;
    cases.push_back(imp);
    return cases;
}

TEST(JointReport, DocumentExamplesAndTheFailingCase) {
    const std::string h = report(report_cases());
    EXPECT_EQ(h.rfind("<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n<meta charset=\"utf-8\">\n<title>" + APP + " 計算書</title>", 0),
              0u);
    EXPECT_NE(h.find("</style>\n</head>\n<body>\n<div class=\"ex\">"), std::string::npos);
    // The failing example is left out of the numbering: two examples in case-list order.
    EXPECT_EQ(count(h, "<div class=\"ex\">"), 2u);
    const size_t e1 = h.find("<h2>計算例1\u30008FL X2-Y1（十字形）</h2>");
    const size_t e2 = h.find("<h2>計算例2\u30008FL " + NASTY_ESC + " X2-Y1</h2>");
    ASSERT_NE(e1, std::string::npos);
    ASSERT_NE(e2, std::string::npos);
    EXPECT_LT(e1, e2);
    EXPECT_EQ(h.find("計算例3"), std::string::npos);
    // The closing sentence once, on the last example, before the list.
    const std::string cmt = "<p class=\"cmt\">上記内容に準拠し、次頁以降に検討結果を添付する。</p>\n</div>";
    EXPECT_EQ(count(h, cmt), 1u);
    EXPECT_GT(h.find(cmt), e2);
    EXPECT_LT(h.find(cmt), h.find("<div class=\"land\">"));
    // The error row: the title and the message, spanning the other 25 columns (6 + 4 + 7 + 3 + 4 + 2).
    EXPECT_NE(h.find("<tr class=\"top\"><td class=\"l\">壊れ" + NASTY_ESC + "</td><td class=\"l\" colspan=\"25\">入力エラー：規準「" +
                     NASTY_ESC + "」が不明です</td></tr>"),
              std::string::npos);
    // One body per case: 6 samples, the bad one and the imported one.
    EXPECT_EQ(count(h, "<tbody class=\"jt\">"), 8u);
    // Every case text is escaped: the column mark in the steps, nothing raw anywhere.
    EXPECT_NE(h.find("、符号 C" + NASTY_ESC + "</div>"), std::string::npos);
    EXPECT_NE(h.find("[左梁（左側）] 8G" + NASTY_ESC + "  bb×Db"), std::string::npos);
    EXPECT_EQ(h.find(NASTY), std::string::npos);
    // Summary line and step classes.
    EXPECT_NE(h.find("<p class=\"sum\">判定：OK（基準解説書2020年）\u3000X：短期 0.47 Vju/QDu 1.72\u3000／\u3000Y：梁なし</p>"),
              std::string::npos);
    EXPECT_NE(h.find("<div class=\"h\">【X方向】 十字形</div>"), std::string::npos);
    EXPECT_NE(h.find("<div class=\"\">  適用規準：技術基準解説書2020年版・RC規準2018</div>"), std::string::npos);
    EXPECT_NE(h.find("<div class=\"\">&nbsp;</div>"), std::string::npos);
}

// The name of an inclined orthogonal beam appears in the node-moment line of an example.
TEST(JointReport, ComponentNameEscaped) {
    ojson te = test_cases::te_ldh();
    te["U"]["name"] = "2G" + NASTY;
    const std::string h = report_example(te, calculate(te), 1, true);
    EXPECT_NE(h.find("        Mb = 0 + 236.1×0.6（2G" + NASTY_ESC + "） = 141.7 kNm"), std::string::npos);
    EXPECT_EQ(h.find(NASTY), std::string::npos);
}

TEST(JointReport, NoExampleGivesTheListAlone) {
    const std::string h = report(sample_cases());
    EXPECT_EQ(h.find("<div class=\"ex\">"), std::string::npos);
    EXPECT_NE(h.find("<body>\n<div class=\"land\">\n<h2>検討結果</h2>\n<p class=\"note\">"), std::string::npos);
}

// Any exception of one case, of whatever kind, becomes that case's error row and
// never stops the report.
TEST(JointReport, AnyFailureOfOneCaseIsItsErrorRow) {
    std::vector<ojson> cases = {test_cases::sample(0), test_cases::sample(1), test_cases::sample(2)};
    for (auto& c : cases) c["is_example"] = true;
    int n = 0;
    const std::string h = build_report(
        APP, cases,
        [&](const ojson& c) -> CalcResult {
            ++n;
            if (n == 2) throw std::out_of_range("index <2>");
            if (n == 3) throw 7;
            return calculate(c);
        },
        1.0);
    EXPECT_EQ(count(h, "<div class=\"ex\">"), 1u);
    EXPECT_NE(h.find("<h2>計算例1\u30008FL X2-Y1（十字形）</h2>"), std::string::npos);
    EXPECT_NE(h.find("入力エラー：index &lt;2&gt;</td>"), std::string::npos);
    EXPECT_NE(h.find("入力エラー：計算できませんでした</td>"), std::string::npos);
    EXPECT_EQ(count(h, "<p class=\"cmt\">"), 1u);
}

struct GroupCase {
    const char* name;
    std::vector<ojson> (*make)();
    bool first, gua, v2020, v2025;
};

std::vector<ojson> all_skip_first() {
    std::vector<ojson> cs = sample_cases();
    for (auto& c : cs) c["skip_short"] = true;
    return cs;
}
std::vector<ojson> old_only() { return {test_cases::sample(0), test_cases::sample(1)}; }
std::vector<ojson> old_and_new() { return {test_cases::sample(0), sample_cases().at(4)}; }
std::vector<ojson> new_qaj_only() {
    ojson c = test_cases::sample(0);
    c["std"] = "新規準";
    c["ustr"] = "QAj";
    return {c};
}
std::vector<ojson> all_skip_gua() {
    std::vector<ojson> cs = old_and_new();
    for (auto& c : cs) c["skip_gua"] = true;
    return cs;
}

const GroupCase kGroups[] = {
    {"all_skip_first", all_skip_first, false, true, true, true},
    {"old_only", old_only, true, true, true, false},
    {"old_and_new", old_and_new, true, true, true, true},
    {"new_qaj_only", new_qaj_only, true, true, false, true},
    {"all_skip_gua", all_skip_gua, true, false, false, false},
};

class GroupTest : public testing::TestWithParam<GroupCase> {};

TEST_P(GroupTest, HeadingsAndNoteLines) {
    const GroupCase& p = GetParam();
    const std::string h = report(p.make());
    EXPECT_EQ(h.find("<th colspan=\"4\">一次設計（短期）</th>") != std::string::npos, p.first);
    EXPECT_EQ(h.find("一次設計（短期）：RC規準 15条\u3000QDj/QAj ≦ 1.00") != std::string::npos, p.first);
    EXPECT_EQ(h.find("<th colspan=\"7\">保証設計（終局）：設計用せん断力</th>") != std::string::npos, p.gua);
    EXPECT_EQ(h.find("<th colspan=\"3\">基準解説書2020年</th>") != std::string::npos, p.v2020);
    EXPECT_EQ(h.find("保証設計：技術基準解説書2020年版 図6.4-16\u3000Vju/QDu ≧ α＝1.1（小数点以下2桁切捨）") != std::string::npos,
              p.v2020);
    EXPECT_EQ(h.find("<th colspan=\"4\">基準解説書2025年</th>") != std::string::npos, p.v2025);
    EXPECT_EQ(h.find("保証設計：技術基準解説書2025年版・質疑 No.23\u3000QAj ≧ QDjU＝α·QDu（QAj：RC規準2024 15条）") !=
                  std::string::npos,
              p.v2025);
    EXPECT_NE(h.find("<th colspan=\"2\">仕口部の帯筋</th>"), std::string::npos);
    const int cols = 6 + (p.first ? 4 : 0) + (p.gua ? 7 : 0) + (p.v2020 ? 3 : 0) + (p.v2025 ? 4 : 0) + 2;
    EXPECT_EQ(count(h, "<col style="), size_t(cols));
    EXPECT_NE(h.find("<br>負加力の値は絶対値。崩壊形が柱の場合、Tu・Tu'・Mb・Mb' は柱の値</p>"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Cases, GroupTest, testing::ValuesIn(kGroups),
                         [](const testing::TestParamInfo<GroupCase>& i) { return std::string(i.param.name); });

TEST(JointReportList, RowsOfOneCase) {
    // Sample 1 (旧規準) beside its 新規準 copy: the 旧規準 rows leave the 2025 group blank.
    const std::string h = report(old_and_new());
    // X 正 of sample 1: κ 1.0, φ 0.85; QAj 3544.875 → 3545, QDj 1666, ratio 0.47; Tu 1586, Tu' 1378,
    // Mb 1131, Mb' 1038, Qcu 752, QDu 2211; Vju 3805, margin 1.72.
    const std::string row1 =
        "<tr class=\"top\"><td class=\"l\" rowspan=\"2\">8FL X2-Y1（十字形）</td><td rowspan=\"2\">X</td>"
        "<td rowspan=\"2\">十字形</td><td rowspan=\"2\">1.0</td><td rowspan=\"2\">0.85</td><td>正</td>"
        "<td>3545</td><td>1666</td><td>0.47</td><td>OK</td><td>梁</td><td>1586</td><td>1378</td><td>1131</td>"
        "<td>1038</td><td>752</td><td>2211</td><td>3805</td><td>1.72</td><td>OK</td><td></td><td></td><td></td><td></td>"
        "<td rowspan=\"2\">0.34</td><td rowspan=\"2\">OK</td></tr>";
    EXPECT_NE(h.find(row1), std::string::npos) << h;
    // The 新規準 copy fills the 2025 group: QDjU = 1.1 × 2211.43 = 2432.6, / 3544.875 = 0.686.
    EXPECT_NE(h.find("<td>3805</td><td>1.72</td><td>OK</td><td>3545</td><td>2433</td><td>0.686</td><td>OK</td><td rowspan=\"2\">"),
              std::string::npos);
}

TEST(JointReportList, AbsoluteValuesVerdictsAndTheLimitNote) {
    // The ト joint's negative loading has Mb' = −141.66 (the left component reversed).
    ojson te = test_cases::te_ldh();
    ojson undecided = test_cases::sample(0);
    undecided["title"] = "未判定";
    undecided["hu"] = 400.0;
    undecided["hl"] = 400.0;
    ojson skip = test_cases::sample(0);
    skip["title"] = "省略";
    skip["skip_short"] = true;
    const std::string h = report({te, undecided, skip}, 0.90);
    EXPECT_NE(h.find("<td>梁</td><td>1095</td><td>0</td><td>819</td><td>142</td><td>199</td><td>896</td>"), std::string::npos);
    EXPECT_EQ(h.find("<td>-"), std::string::npos);
    // ξ out of range: no QDj nor ratio, the verdict not reached shown in bold.
    EXPECT_NE(h.find("<td>" + std::string("\u2212") + "</td><td>\u2212</td><td><span class=\"b\">未判定</span></td>"),
              std::string::npos);
    EXPECT_NE(h.find("<td colspan=\"4\">検討省略</td>"), std::string::npos);
    EXPECT_NE(h.find("<p class=\"note\">一次設計（短期）：RC規準 15条\u3000QDj/QAj ≦ 0.90<br>"), std::string::npos);
}

// The list says what the window's summary says: a hoop verdict per direction, spanning both
// signs, with hoops not entered as 未判定 in bold.
struct HoopCase {
    const char* what;
    void (*spoil)(ojson&);
    const char* cells;  // the hoop cells of the X 正 row
    const char* summary_head;
};

const HoopCase kHoops[] = {
    {"2-D13@100: OK", [](ojson&) {}, "<td rowspan=\"2\">0.34</td><td rowspan=\"2\">OK</td></tr>", "OK"},
    {"spacing 200: NG", [](ojson& c) { c["hs"] = 200.0; },
     "<td rowspan=\"2\">0.17</td><td rowspan=\"2\"><span class=\"b\">NG</span></td></tr>", "NG あり"},
    {"no legs: not judged", [](ojson& c) { c["hnx"] = 0; },
     "<td rowspan=\"2\">未入力</td><td rowspan=\"2\"><span class=\"b\">未判定</span></td></tr>", "未判定あり"},
};

class HoopColumn : public testing::TestWithParam<HoopCase> {};

TEST_P(HoopColumn, ShowsTheWindowsVerdict) {
    const HoopCase& p = GetParam();
    ojson c = test_cases::sample(0);
    p.spoil(c);
    const CalcResult r = calculate(c);
    EXPECT_TRUE(summary(c, r).first.startsWith(QString::fromUtf8(p.summary_head))) << summary(c, r).first.toStdString();
    const std::string h = report({c});
    const size_t x_pos = h.find("<td rowspan=\"2\">X</td>");
    ASSERT_NE(x_pos, std::string::npos);
    const size_t row_end = h.find("</tr>", x_pos);
    const std::string row = h.substr(x_pos, row_end + 5 - x_pos);
    EXPECT_TRUE(row.ends_with(p.cells)) << p.what << "\n" << row;
    // the negative row has no hoop cells of its own
    const std::string neg = h.substr(row_end + 5, h.find("</tr>", row_end + 5) - row_end - 5);
    EXPECT_EQ(neg.find("rowspan"), std::string::npos) << neg;
}

INSTANTIATE_TEST_SUITE_P(Cases, HoopColumn, testing::ValuesIn(kHoops));

TEST(JointReportList, CollapseModeIsEscaped) {
    ojson c = test_cases::sample(0);
    CalcResult r = calculate(c);
    r.X->gua_pos.mode = "</style><script>alert(1)</script>";
    r.X->gua_neg.mode = "<img src=x onerror=alert(1)>";
    ReportItem it;
    it.c = &c;
    it.result = r;
    const std::string h = report_list({it}, 1.0);
    EXPECT_EQ(h.find("<script>"), std::string::npos);
    EXPECT_EQ(h.find("<img"), std::string::npos);
    EXPECT_NE(h.find("<td>&lt;/style&gt;&lt;script&gt;alert(1)&lt;/script&gt;</td>"), std::string::npos);
    EXPECT_NE(h.find("<td>&lt;img src=x onerror=alert(1)&gt;</td>"), std::string::npos);
    // as the data file gives it, the mode is an input error, escaped in its error row
    c["modeX"] = "<img src=x onerror=alert(1)>";
    const std::string page = report({c});
    EXPECT_EQ(page.find("<img"), std::string::npos);
    EXPECT_NE(page.find("入力エラー：保証設計の崩壊形（X方向 正加力）「&lt;img src=x onerror=alert(1)&gt;」が不明です"),
              std::string::npos);
}

TEST(JointReportList, QajZeroIsNgInBold) {
    ojson c = test_cases::sample(1);
    c["phiAX"] = 0.0;
    c["std"] = "新規準";
    c["ustr"] = "QAj";
    const std::string h = report({c});
    // First stage: QAj 0, no ratio, NG; 2025 group: QAj 0, ratio −, NG.
    EXPECT_NE(h.find("<td>0</td><td>59</td><td>\u2212</td><td><span class=\"b\">NG</span></td>"), std::string::npos) << h;
    EXPECT_NE(h.find("<td>0</td><td>462</td><td>\u2212</td><td><span class=\"b\">NG</span></td><td rowspan=\"2\">"), std::string::npos);
}

// The preview places each case's marker before the text of its example heading.
TEST(JointReport, PreviewMarkersOnTheExampleHeadings) {
    std::vector<ojson> cases = report_cases();
    QStringList titles;
    for (const auto& c : cases) titles << QString::fromStdString(c["title"].get<std::string>());
    const QString marked = report_output::_mark_data(QString::fromStdString(report(cases)), titles);
    EXPECT_TRUE(marked.contains("<h2>" + report_output::marker_span(0) + "計算例1\u30008FL X2-Y1（十字形）</h2>"));
    EXPECT_TRUE(marked.contains("<h2>" + report_output::marker_span(int(cases.size()) - 1) + "計算例2\u3000"));
}

// The sample file followed by the joints of the SS7 fixture building, as the import makes them
// (the lists merged into the shown case); two examples that calculate and one that fails.
std::vector<ojson> sample_and_fixture() {
    std::vector<ojson> cases = sample_cases();
    const Ss7Parsed P = parse_texts({{"b.csv", ss7fix::building()}});
    const Ss7Lists lists = make_lists(P);
    ojson base = new_case("SS7");
    base["rebar_table"] = SS7_TABLE();
    base["col_list"] = lists.cols;
    base["beam_list"] = lists.beams;
    for (auto& c : make_cases(P, base)) cases.push_back(std::move(c));
    cases[0]["is_example"] = true;
    ojson bad = test_cases::sample(0);
    bad["title"] = "壊れ" + NASTY;
    bad["std"] = NASTY;
    bad["is_example"] = true;
    cases.insert(cases.begin() + 1, bad);
    for (auto& c : cases)
        if (c.contains("ss7") && !c["ss7"].empty()) {
            c["is_example"] = true;
            break;
        }
    return cases;
}

TEST(JointReport, SampleFileAndImportedFixture) {
    const std::vector<ojson> cases = sample_and_fixture();
    ASSERT_GT(cases.size(), 10u);
    const std::string h = report(cases);
    EXPECT_EQ(count(h, "<div class=\"ex\">"), 2u);
    EXPECT_NE(h.find("<h2>計算例2\u3000"), std::string::npos);
    EXPECT_EQ(h.find("計算例3"), std::string::npos);
    EXPECT_EQ(count(h, "<tbody class=\"jt\">"), cases.size());
    EXPECT_EQ(count(h, "入力エラー："), 1u);
    EXPECT_EQ(h.find(NASTY), std::string::npos);
}

// The same report through the browser; the pages saved as PNG, the list's pages landscape.
TEST(JointReport, PagesThroughTheBrowser) {
    if (QStandardPaths::findExecutable("chromium").isEmpty() && QStandardPaths::findExecutable("google-chrome").isEmpty())
        GTEST_SKIP() << "no Chromium on this machine";
    test::TempSettings settings;
    const QString page = print_settings::apply(QString::fromStdString(report(sample_and_fixture())));
    QTemporaryDir dir;
    const QString hp = dir.filePath("rcjoint.html"), pp = test::screenshot_path("rcjoint_report.pdf");
    QFile f(hp);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(page.toUtf8());
    f.close();
    QFile::remove(pp);
    html_pdf::html_to_pdf(hp, pp);
    auto doc = PdfDoc::open(pp);
    ASSERT_GE(doc->page_count(), 3);  // two examples of at least a page each, then the list
    const QSizeF first = doc->page_size(0), last = doc->page_size(doc->page_count() - 1);
    EXPECT_LT(first.width(), first.height());
    EXPECT_GT(last.width(), last.height());
    for (int i = 0; i < doc->page_count() && i < 12; ++i)
        EXPECT_TRUE(doc->render(i, 1.5).save(test::screenshot_path(QStringLiteral("rcjoint_report_p%1.png").arg(i + 1))));
}

// The pages an engineer signs: the worked example of an L-shaped joint without its absent
// beam's Tu lines, and the list where a hoop spacing of 200 reads NG in the hoop column.
TEST(JointReport, LJointExampleAndHoopNgThroughTheBrowser) {
    if (QStandardPaths::findExecutable("chromium").isEmpty() && QStandardPaths::findExecutable("google-chrome").isEmpty())
        GTEST_SKIP() << "no Chromium on this machine";
    test::TempSettings settings;
    std::vector<ojson> cases;
    for (const ojson& c : sample_cases())
        if (c["title"] == "RFL X1-Y1（L形）") cases.push_back(c);
    ASSERT_EQ(cases.size(), 1u);
    cases[0]["is_example"] = true;
    ojson hoop = test_cases::sample(0);
    hoop["title"] = "帯筋@200";
    hoop["hs"] = 200.0;
    cases.push_back(hoop);
    QTemporaryDir dir;
    auto doc = test::report_pdf(print_settings::apply(QString::fromStdString(report(cases))), dir, "rcjoint_l_hoop");
    ASSERT_TRUE(doc);
    QStringList steps, list;
    for (int i = 0; i < doc->page_count(); ++i) {
        EXPECT_TRUE(doc->render(i, 1.5).save(test::screenshot_path(QStringLiteral("rcjoint_l_hoop_p%1.png").arg(i + 1))));
        QStringList& words = doc->page_size(i).width() > doc->page_size(i).height() ? list : steps;
        for (const auto& w : doc->words(i)) words << w.text;
    }
    ASSERT_FALSE(steps.isEmpty());
    ASSERT_FALSE(list.isEmpty());
    const QString st = steps.join(' ');
    EXPECT_TRUE(st.contains(QStringLiteral("計算例1")));
    EXPECT_FALSE(st.contains(QStringLiteral("0.0×0"))) << st.toStdString();
    const QString ls = list.join(' ');
    EXPECT_TRUE(ls.contains(QStringLiteral("仕口部の帯筋")));
    EXPECT_TRUE(list.contains(QStringLiteral("0.17"))) << ls.toStdString();
    EXPECT_TRUE(list.contains(QStringLiteral("NG")));
}

}  // namespace
