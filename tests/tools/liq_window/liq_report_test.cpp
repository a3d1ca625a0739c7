#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include "core/numbers.h"
#include "tools/liq/liq_report.h"

using namespace torvi;
using namespace torvi::liq;

namespace {

ojson layer(ojson z, ojson N, ojson g, ojson Fc) { return {{"z", z}, {"N", N}, {"g", g}, {"Fc", Fc}}; }

// The layer of the form test: z 2 m, N 6, gamma 18, Fc 10, water at 1 m: FL 1.180 at 150 gal
// and 0.885 at 200 gal (liquefied at 200 only), gamma cy 0.60 %, Dcy 0.597 x 2 = 1.19 cm, PL 2.07.
ojson case_200_only() {
    ojson c = new_case("A");
    c["gwl"] = 1.0;
    c["layers"] = ojson::array({layer(2.0, 6.0, 18.0, 10.0)});
    return c;
}

ojson case_150_300() {
    ojson c = new_case("150と300");
    c["gwl"] = 2.0;
    c["accels"] = ojson::array({150.0, 300.0});
    return c;
}

ojson case_all_deep() {
    ojson c = new_case("深い");
    c["layers"] = ojson::array({layer(21.0, 3, 17.5, 10.6), layer(22.5, 4, 17.5, 10.6)});
    return c;
}

ojson case_failing() {
    ojson c = new_case("N<abc>");
    c["layers"][0]["N"] = "abc";
    return c;
}

ojson case_comment() {
    ojson c = new_case("<&>題");
    c["comment"] = "一行目 <&>\n二行目";
    c["comment_print"] = true;
    return c;
}

int count(const QString& text, const QString& what) { return int(text.count(what)); }

// The SVG elements of a block, each parsed as XML.
int parsed_svgs(const QString& block) {
    static const QRegularExpression re(QStringLiteral("<svg[\\s\\S]*?</svg>"));
    int n = 0;
    for (auto it = re.globalMatch(block); it.hasNext();) {
        QXmlStreamReader xml(it.next().captured(0));
        while (!xml.atEnd()) xml.readNext();
        EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
        ++n;
    }
    return n;
}

// The text of a block from the h3 that starts with `from` up to the next h3 (or the end).
QString section(const QString& block, const QString& from) {
    const qsizetype b = block.indexOf(from);
    if (b < 0) return {};
    const qsizetype e = block.indexOf(QStringLiteral("<h3"), b + from.size());
    return block.mid(b, e < 0 ? -1 : e - b);
}

}  // namespace

TEST(LiqReport, SampleBlockHasEverySectionAndFiveCharts) {
    const QString b = report_block(new_case("サンプル"));
    EXPECT_TRUE(b.startsWith(QStringLiteral("<h2>液状化判定　サンプル</h2>")));
    for (const char* h : {"(1) 計算条件", "(2) 判定結果", "(3) 土質データと FL", "(4) 水平加速度ごとの Dcy・PL",
                          "(5) 式", "(6) 液状化による水平地盤反力係数の低減率 β"})
        EXPECT_TRUE(b.contains(QString::fromUtf8(h))) << h;
    EXPECT_EQ(parsed_svgs(b), 5);
    EXPECT_TRUE(b.contains(QStringLiteral("width=\"215\" height=\"360\"")));
    EXPECT_EQ(count(b, QStringLiteral("width=\"300\" height=\"260\"")), 3);
    EXPECT_TRUE(b.contains(QStringLiteral("M ＝ 7.5")));
    EXPECT_TRUE(b.contains(QStringLiteral("rn ＝ 0.1×(M − 1) ＝ 0.650")));
    EXPECT_TRUE(b.contains(QStringLiteral("GL−0.3 m")));
    EXPECT_TRUE(b.contains(QStringLiteral("<h3 class=\"pg\">(4)")));
    EXPECT_TRUE(b.contains(QStringLiteral("<h3 class=\"pg\">(6)")));
    EXPECT_FALSE(b.contains(QStringLiteral("注意")));
    EXPECT_FALSE(b.contains(QStringLiteral("【コメント】")));
}

TEST(LiqReport, NumbersOfALayerLiquefiedAt200) {
    const QString b = report_block(case_200_only());
    const QString t2 = section(b, QStringLiteral("(2) 判定結果"));
    EXPECT_TRUE(t2.contains(QStringLiteral("<tr><td class=\"c\">150 gal</td><td class=\"c\">0 層（0.00 m）</td><td>1.180（2m）</td>"
                                           "<td>0.00</td><td class=\"c\">なし</td><td>0.00</td><td class=\"c\">かなり低い（ランクⅣ）</td></tr>")));
    EXPECT_TRUE(t2.contains(QStringLiteral("<tr><td class=\"c\">200 gal</td><td class=\"c\">1 層（2.00 m）</td><td>0.885（2m）</td>"
                                           "<td>1.19</td><td class=\"c\">軽微</td><td>2.07</td><td class=\"c\">低い（ランクⅢ）</td></tr>")));
    // Row (3): z, H, N, gamma, Fc, sz = 36, s'z = 16.4, Na 20.82, tL 0.250, the two FL; first FL <= 1 at 200.
    EXPECT_TRUE(b.contains(QStringLiteral("<tr class=\"l200\"><td>2</td><td>2.00</td><td>6</td><td>18</td><td>10</td><td>36.00</td>"
                                          "<td>16.40</td><td>20.82</td><td>0.250</td><td>1.180</td><td>0.885</td></tr>")));
    // Row (4): W = 10 - 0.5 x 2 = 9.
    EXPECT_TRUE(b.contains(QStringLiteral("<tr><td>2</td><td>2.00</td><td>9.00</td><td>0.212</td><td>1.180</td><td>&lt;0.5</td>"
                                          "<td>－</td><td>0.282</td><td class=\"ng\">0.885</td><td>0.60</td><td>1.19</td></tr>")));
    // Beta table: 0.389, E0 = 700 x 6 x 0.3892 = 1634.7.
    EXPECT_TRUE(b.contains(QStringLiteral("<tr><td>2</td><td>20.82</td><td>0.389</td><td>6</td><td>1634.7</td><td class=\"c\">200 gal</td></tr>")));
}

TEST(LiqReport, OnlyTheSelectedAccelerations) {
    const QString b = report_block(case_150_300());
    EXPECT_TRUE(b.contains(QStringLiteral("<th>FL<br>150gal</th><th>FL<br>300gal</th>")));
    EXPECT_FALSE(b.contains(QStringLiteral("FL<br>200gal")));
    EXPECT_FALSE(b.contains(QStringLiteral("200 gal")));
    EXPECT_EQ(count(section(b, QStringLiteral("(4)")), QStringLiteral("<th colspan=\"4\">")), 2);
    // The layer at 1.3 m lies above the water level of 2 m: its cell spans Na, tL and two FL.
    EXPECT_TRUE(b.contains(QStringLiteral("<td class=\"c\" colspan=\"4\">対象外（地下水位より浅い）</td></tr>")));
    EXPECT_TRUE(b.contains(QStringLiteral("水平加速度 150・300 gal")));
}

TEST(LiqReport, EveryLayerDeeperThan20m) {
    const QString b = report_block(case_all_deep());
    EXPECT_TRUE(b.contains(QStringLiteral("<h3>注意</h3>\n<div class=\"ng\">※判定の対象の層がありません")));
    // Nothing judged: the count, smallest FL, Dcy, PL and ranks read "－", none "なし" or "かなり低い".
    const QString t2 = section(b, QStringLiteral("(2) 判定結果"));
    EXPECT_TRUE(t2.contains(QStringLiteral("<tr><td class=\"c\">150 gal</td><td class=\"c\">－</td><td>－</td><td>－</td>"
                                           "<td class=\"c\">－</td><td>－</td><td class=\"c\">－</td></tr>")));
    EXPECT_FALSE(t2.section(QStringLiteral("</table>"), 0, 0).contains(QStringLiteral("かなり低い")));
    // Table (4): two header rows and the two sum rows only.
    const QString t4 = section(b, QStringLiteral("(4)"));
    EXPECT_EQ(count(t4, QStringLiteral("<tr")), 4);
    EXPECT_TRUE(t4.contains(QStringLiteral("<td class=\"c\" colspan=\"3\">Dcy ＝ Σγcy×H</td><td>0.00</td>")));
    EXPECT_TRUE(t4.contains(QStringLiteral("<td class=\"c\" colspan=\"4\">0.00</td>")));
    // The beta table: its header only.
    const QString t6 = section(b, QStringLiteral("(6)"));
    const QString beta = t6.mid(t6.indexOf(QStringLiteral("<div class=\"figs\">")));
    EXPECT_EQ(count(beta.left(beta.indexOf(QStringLiteral("</table>"))), QStringLiteral("<tr")), 1);
    EXPECT_EQ(parsed_svgs(b), 5);
}

TEST(LiqReport, FailingCaseGivesItsErrorBlockAndThePageBreak) {
    const QString page = build_report({case_failing(), new_case("二つ目")});
    EXPECT_TRUE(page.contains(QStringLiteral(
        "<h2>N&lt;abc&gt;</h2><p>入力エラー：土質データ 1 行目：N 値を数値で入力してください</p>\n<div class=\"pg\"></div>\n"
        "<h2>液状化判定　二つ目</h2>")));
    EXPECT_EQ(count(page, QStringLiteral("<div class=\"pg\"></div>")), 1);
    EXPECT_TRUE(page.startsWith(QStringLiteral("<!DOCTYPE html>")));
    EXPECT_TRUE(page.contains(QStringLiteral("<title>液状化判定 計算書</title>")));
    EXPECT_FALSE(page.contains(QStringLiteral("{{BODY}}")));
}

TEST(LiqReport, TitleAndCommentEscapedCommentOnlyWhenPrinted) {
    ojson c = case_comment();
    QString b = report_block(c);
    EXPECT_TRUE(b.startsWith(QStringLiteral("<h2>液状化判定　&lt;&amp;&gt;題</h2>")));
    EXPECT_TRUE(b.endsWith(QStringLiteral("【コメント】</div><div style=\"white-space:pre-wrap;margin-left:1em\">一行目 &lt;&amp;&gt;\n二行目</div></div>")));
    EXPECT_FALSE(b.contains(QStringLiteral("<&>")));
    c["comment_print"] = false;
    EXPECT_FALSE(report_block(c).contains(QStringLiteral("【コメント】")));
}

// With LIQ_REPORT_OUT set, the report of the cases above is written there to be looked at as PDF.
TEST(LiqReport, WritesTheLookedAtReportOnRequest) {
    const QString out = qEnvironmentVariable("LIQ_REPORT_OUT");
    if (out.isEmpty()) GTEST_SKIP() << "LIQ_REPORT_OUT not set";
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(build_report({new_case("サンプル"), case_150_300(), case_all_deep(), case_failing(), case_comment()}).toUtf8());
}
