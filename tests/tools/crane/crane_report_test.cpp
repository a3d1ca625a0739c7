// The crane report document: its blocks and tables on the edge cases of the girder, the ratio
// texts, the figures as well-formed SVG that renders, the escape of every text of the case, and
// the failing case that keeps its place without stopping the others.
#include <stdexcept>

#include <QByteArray>
#include <QString>
#include <QSvgRenderer>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include "common/conditions/judge.h"
#include "core/numbers.h"
#include "tools/crane/crane_report.h"

using namespace torvi;
using namespace torvi::crane;

namespace {

size_t count(const std::string& h, const std::string& s) {
    size_t n = 0;
    for (size_t at = h.find(s); at != std::string::npos; at = h.find(s, at + s.size())) ++n;
    return n;
}
bool contains(const std::string& h, const std::string& s) { return h.find(s) != std::string::npos; }

std::vector<std::string> svgs_of(const std::string& h) {
    std::vector<std::string> out;
    for (size_t a = h.find("<svg"); a != std::string::npos; a = h.find("<svg", a + 1)) {
        const size_t b = h.find("</svg>", a);
        out.push_back(h.substr(a, b + 6 - a));
    }
    return out;
}

// Every figure parses as XML and renders.
void expect_figures_sound(const std::string& h) {
    const auto figs = svgs_of(h);
    ASSERT_FALSE(figs.empty());
    for (const std::string& s : figs) {
        const QByteArray bytes = QByteArray::fromStdString(s);
        QXmlStreamReader xml(bytes);
        while (!xml.atEnd()) xml.readNext();
        EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString() << "\n" << s.substr(0, 300);
        QSvgRenderer r(bytes);
        EXPECT_TRUE(r.isValid()) << s.substr(0, 300);
    }
}

std::string report_of(const ojson& c) { return build_report({c}); }

// The table whose header row begins with `first_head`.
std::string table_with(const std::string& h, const std::string& first_head) {
    const size_t at = h.find("<tr><th>" + first_head + "</th>");
    if (at == std::string::npos) return "";
    const size_t a = h.rfind("<table", at);
    return h.substr(a, h.find("</table>", at) + 8 - a);
}

}  // namespace

struct RatioCase {
    double x;
    const char* text;
};
// 1/0.004 = 250; 1/0.0016 = 625; 1/1e-25 is the double 9.999999999999999e24, written in full.
const RatioCase RATIO_CASES[] = {
    {0.0, "—"}, {-0.002, "—"}, {0.004, "1/250"}, {0.0016, "1/625"}, {1.0 / 1053.5, "1/1054"},
    {1.0 / 1052.5, "1/1052"}, {1e-25, "1/9999999999999998758486016"},
};
class CraneRatioText : public ::testing::TestWithParam<RatioCase> {};
TEST_P(CraneRatioText, Text) { EXPECT_EQ(ratio_str(GetParam().x), GetParam().text); }
INSTANTIATE_TEST_SUITE_P(Values, CraneRatioText, ::testing::ValuesIn(RATIO_CASES));

TEST(CraneReport, WordsAndJumpItems) {
    EXPECT_EQ(crane::judge(true), "OK");
    EXPECT_EQ(crane::judge(false), "NG");
    EXPECT_EQ(OPT_NAME.at("full"), "全断面");
    EXPECT_EQ(OPT_NAME.at("flange"), "フランジのみ");
    EXPECT_EQ(direction(0), "正方向");
    EXPECT_EQ(direction(1), "逆方向");
    const auto R = calculate(sample_case());
    const auto strong = jump_items(*R, "strong");
    ASSERT_EQ(strong.size(), 4u);
    EXPECT_EQ(strong[0].first, "スパン1 M+");
    EXPECT_EQ(strong[1].first, "スパン1 M−");
    EXPECT_EQ(strong[3].first, "スパン2 M−");
    EXPECT_EQ(strong[0].second, R->spans[0].Mmax_pos);
    EXPECT_EQ(jump_items(*R, "weak").size(), 4u);
}

TEST(CraneReport, SampleBlockAndFigures) {
    judge::reset();
    const std::string h = report_of(sample_case());
    EXPECT_TRUE(contains(h, "<title>クレーン走行荷重の応力計算 計算書</title>"));
    EXPECT_EQ(count(h, "<div class=\"case\">"), 1u);
    EXPECT_TRUE(contains(h, "<h3>1. 基本条件</h3>"));
    EXPECT_TRUE(contains(h, "<caption>荷重設定（梁自重：1.44kN/m＋固定荷重1.50kN/m）</caption>"));
    // Wheels: P 120, Pw = 0.1·120 = 12, a "—" then 3.2.
    EXPECT_TRUE(contains(h, "<tr><td class=\"c\">2</td><td class=\"n\">120</td><td class=\"n\">12</td><td class=\"n\">3.2</td></tr>"));
    // Strong and weak M+ and M− of both spans, then the governing position twice.
    EXPECT_EQ(count(h, "<h4>■ スパン"), 8u);
    EXPECT_TRUE(contains(h, "<h4>■ スパン1 M+　（正方向，最後尾車輪の位置 2.10 m）</h4>"));
    EXPECT_TRUE(contains(h, "<h4>■ 最大検定位置の曲げモーメント図（X1-X2  x＝2.10 m，正方向，最後尾車輪の位置 2.10 m）</h4>"));
    // Envelopes 2, diagrams 8 + 2, deflections 2.
    EXPECT_EQ(svgs_of(h).size(), 14u);
    // 6000/5.70 → 1/1053 against 1/1000: OK.
    EXPECT_TRUE(contains(h, "<td class=\"n\">1/1053</td><td class=\"c\"><span class=\"\">OK</span></td>"));
    expect_figures_sound(h);
}

// All n = 0: no table of weak intermediate supports; n = 1 in span 1: one "中間" row at 3.00 m.
TEST(CraneReport, WeakIntermediateSupportTable) {
    const std::string none = report_of(sample_case());
    EXPECT_FALSE(contains(none, "弱軸の<br>中間支点"));
    ojson c = sample_case();
    c["spans"][0]["n"] = 1;
    const std::string one = report_of(c);
    const std::string t = table_with(one, "弱軸の<br>中間支点");
    ASSERT_FALSE(t.empty());
    EXPECT_EQ(count(t, "中間</td>"), 1u);
    EXPECT_TRUE(contains(t, "<td class=\"c\">中間</td><td class=\"n\">3.00</td>"));
    expect_figures_sound(one);
}

// One option: no prefix, an 18 mm first shear column; two options: "[全断面]" and 26 mm.
TEST(CraneReport, OptionsInTheCheckTables) {
    const std::string one = report_of(sample_case());
    EXPECT_FALSE(contains(table_with(one, "検定位置"), "[フランジのみ]"));
    EXPECT_TRUE(contains(table_with(one, "検討"), "<colgroup><col style=\"width:18mm\">"));
    EXPECT_TRUE(contains(one, "<h3>5. 断面算定（弱軸はフランジ処理）</h3>"));
    ojson c = sample_case();
    c["weak_full"] = true;
    c["weak_flange"] = true;
    const std::string two = report_of(c);
    const std::string bend = table_with(two, "検定位置");
    EXPECT_TRUE(contains(bend, "[全断面]<br>"));
    EXPECT_TRUE(contains(bend, "[フランジのみ]<br>"));
    EXPECT_TRUE(contains(table_with(two, "検討"), "<colgroup><col style=\"width:26mm\">"));
    EXPECT_TRUE(contains(two, "弱軸（全断面）"));
    EXPECT_TRUE(contains(two, "<h3>5. 断面算定（弱軸は全断面・フランジ処理）</h3>"));
    expect_figures_sound(two);
}

// The deflection table's ratio texts on a result edited to the edge values: δ/L of 0 gives "—",
// 0.004 "1/250", 0.0016 "1/625", and 1e-25 is written in full without failing.
TEST(CraneReport, DeflectionRatioTexts) {
    const ojson c = sample_case();
    CraneResult R = *calculate(c);
    R.spans[0].dLc = 1e-25;
    R.spans[1].dLc = 0;
    R.spans[0].dL = 0.004;
    R.spans[1].dL = 0;
    R.spans[0].dLy = 0;
    R.spans[1].dLy = 0.0016;
    std::string h;
    ASSERT_NO_THROW(h = report_case(c, R));
    const std::string t = table_with(h, "検定位置</th><th>検討");
    EXPECT_TRUE(contains(t, "<td class=\"n\">1/9999999999999998758486016</td>"));
    EXPECT_TRUE(contains(t, "<td class=\"n\">1/250</td>"));
    EXPECT_TRUE(contains(t, "<td class=\"n\">1/625</td>"));
    R.spans[0].dLc = 0;
    R.spans[0].Dc = 0;
    EXPECT_TRUE(contains(table_with(report_case(c, R), "検定位置</th><th>検討"), "<td class=\"n\">—</td>"));
}

// A single simple span has no hogging: no "M−" figure. Weak loads of 0: no weak figure, the
// heading and the note stay.
TEST(CraneReport, FiguresLeftOut) {
    ojson c = new_case("単純");
    const std::string simple = report_of(c);
    EXPECT_TRUE(contains(simple, "スパン1 M+"));
    EXPECT_FALSE(contains(simple, "スパン1 M−"));
    c["pw_auto"] = false;
    for (auto& w : c["wheels"]) w["Pw"] = 0.0;
    const std::string noweak = report_of(c);
    EXPECT_FALSE(contains(noweak, "My+"));
    EXPECT_FALSE(contains(noweak, "My−"));
    const size_t at = noweak.find("<h3>4. 最大となる位置の曲げモーメント図（弱軸）</h3>");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(noweak.find("<p class=\"note\">▼：検定位置，実線", at), noweak.find("</h3>", at) + 6);
    expect_figures_sound(noweak);
}

// The mark's value is written unless an equal label (to 1 decimal, within 0.3 m) stands there.
TEST(CraneReport, MarkLabelNotRepeated) {
    const ojson c = sample_case();
    const auto R = calculate(c);
    const auto& x0 = R->strong.beam->x0;
    const double Mx = R->spans[0].Mmax, X = x0[0] + R->spans[0].Mmax_x;
    EXPECT_FALSE(contains(env_svg(c, R->strong, "強軸", x0, X, Mx), "（M＝"));
    EXPECT_FALSE(contains(env_svg(c, R->strong, "強軸", x0, X + 0.25, round_half_even(Mx, 1) + 0.04), "（M＝"));
    EXPECT_TRUE(contains(env_svg(c, R->strong, "強軸", x0, X + 0.5, Mx), "検定位置（M＝" + fmt_fixed(Mx, 1) + "）"));
    EXPECT_TRUE(contains(env_svg(c, R->strong, "強軸", x0, X, 100.0), "検定位置（M＝100.0）"));
    EXPECT_TRUE(contains(env_svg(c, R->strong, "強軸", x0, X, 0.04), ">検定位置</text>"));
}

// A title, a mark and an axis name full of markup are escaped in headings, cells and figures;
// the document and its figures stay well formed.
TEST(CraneReport, CaseTextsEscapedEverywhere) {
    ojson c = sample_case();
    c["title"] = "<&>";
    c["mark"] = "<&>";
    c["axes"] = ojson::array({"<X1>&'", "A<B", "B&C"});
    ojson bad = c;
    bad["spans"][0]["L"] = -1.0;
    const std::string h = build_report({c, bad});
    EXPECT_TRUE(contains(h, "<h2>&lt;&amp;&gt;　【符号：&lt;&amp;&gt;】</h2>"));
    EXPECT_TRUE(contains(h, "<h2>&lt;&amp;&gt;</h2>\n<p class=\"ng\">入力エラー："));
    EXPECT_FALSE(contains(h, "<&>"));
    EXPECT_FALSE(contains(h, "<X1>"));
    EXPECT_FALSE(contains(h, "A<B"));
    EXPECT_FALSE(contains(h, "B&C"));
    EXPECT_TRUE(contains(h, "<td class=\"c\">&lt;X1&gt;&amp;&#x27;-A&lt;B</td>"));
    EXPECT_TRUE(contains(h, "（&lt;X1&gt;&amp;&#x27;-A&lt;B  x＝"));
    EXPECT_TRUE(contains(h, ">&lt;X1&gt;&amp;&#x27;</text>"));
    EXPECT_TRUE(contains(h, ">B&amp;C</text>"));
    expect_figures_sound(h);
}

// A failing case between two good ones: its h2 and message outside any case block, the others
// whole. Any failure of one case (an input error or another exception) is kept to it.
TEST(CraneReport, FailingCaseKeepsItsPlace) {
    ojson a = sample_case(), bad = sample_case(), c = sample_case();
    a["title"] = "A";
    bad["title"] = "壊れ<1>";
    bad["spans"] = ojson::array();
    c["title"] = "C";
    const std::string h = build_report({a, bad, c});
    EXPECT_EQ(count(h, "<div class=\"case\">"), 2u);
    const size_t err = h.find("<h2>壊れ&lt;1&gt;</h2>\n<p class=\"ng\">入力エラー：スパンを入力してください</p>");
    ASSERT_NE(err, std::string::npos);
    const size_t first = h.find("<div class=\"case\">"), second = h.find("<div class=\"case\">", first + 1);
    EXPECT_LT(first, err);
    EXPECT_GT(second, err);
    EXPECT_TRUE(contains(h, "<div class=\"case\">\n<h2>A</h2>"));
    // The first block is closed before the error: the text between holds no open block.
    EXPECT_EQ(count(h.substr(first, err - first), "<div"), count(h.substr(first, err - first), "</div>"));

    const ResultFn thrower = [](size_t i, const ojson& k) -> CraneResultPtr {
        if (i == 0) throw std::out_of_range("key 'spans' not found");
        if (i == 1) return nullptr;
        return calculate(k);
    };
    const std::string h2 = build_report({a, bad, c}, thrower);
    EXPECT_TRUE(contains(h2, "<h2>A</h2>\n<p class=\"ng\">入力エラー：key &#x27;spans&#x27; not found</p>"));
    EXPECT_TRUE(contains(h2, "<h2>壊れ&lt;1&gt;</h2>\n<p class=\"ng\">入力エラー："));
    EXPECT_EQ(count(h2, "<div class=\"case\">"), 1u);
    EXPECT_TRUE(contains(h2, "<div class=\"case\">\n<h2>C</h2>"));
}

// A case just added and not yet filled in is a full calculation of the default girder, headed
// "（無題）" as a blank title is in every report; a blank title that fails is headed alike.
TEST(CraneReport, BlankCaseIsReportedWithItsDefaults) {
    const std::string h = report_of(new_case(""));
    EXPECT_TRUE(contains(h, "<div class=\"case\">\n<h2>（無題）</h2>"));
    EXPECT_FALSE(contains(h, "<h2></h2>"));
    ojson bad = new_case("\u3000 ");
    bad["spans"] = ojson::array();
    EXPECT_TRUE(contains(build_report({bad}), "<h2>（無題）</h2>\n<p class=\"ng\">入力エラー："));
    EXPECT_TRUE(contains(h, "H-500x200x10x16"));
    EXPECT_FALSE(contains(h, "入力エラー"));
    expect_figures_sound(h);
}
