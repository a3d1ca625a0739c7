// The steel beam report: the page, and the case block checked structurally on small cases that
// each show one rule (what is left out, what stands side by side, what is escaped, which verdict
// a table prints).
#include <gtest/gtest.h>

#include <regex>

#include "common/conditions/judge.h"
#include "tests/support/test_core.h"
#include "tests/tools/sbeam/steel_kinds.h"
#include "tools/sbeam/sbeam_calc.h"
#include "tools/sbeam/sbeam_report.h"

using namespace torvi;
using namespace torvi::sbeam;

namespace {

ojson uni(double width, double w, bool weak = false, const std::string& desc = "") {
    ojson l{{"shape", "uni"}, {"prm", {{"A", width}, {"w", w}}}, {"both", false}, {"desc", desc}};
    if (weak) l["weak"] = true;
    return l;
}

// One simple span of H-300x150x6.5x9, 6 m, with 5 kN/m2 over 2 m, its own bolts.
ojson simple_beam(const std::string& title) {
    ojson c = new_case_multi(title);
    c["beam_type"] = BT_SIMPLE;
    c["bolt_std"] = false;
    ojson& s = c["spans"][0];
    s["L"] = 6.0;
    s["size"] = "H-300x150x6.5x9";
    s["loads"] = ojson::array({uni(2.0, 5.0)});
    return c;
}

ojson two_spans(const std::string& title) {
    ojson c = simple_beam(title);
    c["beam_type"] = BT_CONT;
    c["axes"] = ojson::array({"X1", "X2", "X3"});
    c["spans"].push_back(c["spans"][0]);
    return c;
}

std::string body_of(const std::vector<ojson>& cases) {
    return sbeam_report::build_report_html(cases).toStdString();
}
std::string block_of(const ojson& c) {
    const SteelResult r = calc_multi(c);
    return sbeam_report::report_case(c, r).toStdString();
}

bool has(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }
size_t count(const std::string& s, const std::string& part) {
    size_t n = 0;
    for (size_t p = s.find(part); p != std::string::npos; p = s.find(part, p + part.size())) ++n;
    return n;
}
// The text from `from` to the end of the table that follows it.
std::string table_after(const std::string& s, const std::string& from) {
    const size_t a = s.find(from);
    if (a == std::string::npos) return {};
    const size_t b = s.find("</table>", a);
    return s.substr(a, b == std::string::npos ? std::string::npos : b - a);
}
// How many div elements are open at position p.
int div_depth(const std::string& s, size_t p) {
    const std::string head = s.substr(0, p);
    return int(count(head, "<div")) - int(count(head, "</div>"));
}

struct LimitGuard {
    ~LimitGuard() { judge::reset(); }
};

}  // namespace

TEST(SbeamReport, PageTemplateWithTheSteelRulesLast) {
    const std::string page = body_of({simple_beam("B1")});
    EXPECT_TRUE(has(page, "<title>Zizの設計 計算書</title>"));
    EXPECT_TRUE(has(page, ".case{page-break-after:auto;}"));
    EXPECT_FALSE(has(page, "page-break-after:always"));
    const size_t template_rule = page.find(".ng{"), steel_rule = page.find("h4{font-size:10pt"), end = page.find("</style>");
    ASSERT_NE(steel_rule, std::string::npos);
    EXPECT_LT(template_rule, steel_rule);
    EXPECT_LT(steel_rule, end);
    EXPECT_EQ(count(page, "<div class=\"case\">"), 1u);
}

TEST(SbeamReport, MemberTableTakesTheCatalogueValues) {
    // H-300x150x6.5x9 (r = 13), published to three or four figures: A 46.78 cm2, Ix 7210 cm4,
    // Iy 508 cm4, Zx 481 cm3, Zy 67.7 cm3, iy 3.29 cm; L 6.00 m, lb — (0 entered).
    const std::string b = block_of(simple_beam("B1"));
    const std::string t = table_after(b, "部材・断面性能");
    std::vector<double> cells;
    const std::regex num("<td class=\"n\">([0-9.]+)</td>");
    for (auto it = std::sregex_iterator(t.begin(), t.end(), num); it != std::sregex_iterator(); ++it)
        cells.push_back(std::stod((*it)[1]));
    ASSERT_EQ(cells.size(), 7u) << t;  // L, A, Ix, Iy, Zx, Zy, iy (lb is "—")
    EXPECT_EQ(cells[0], 6.00);
    EXPECT_EQ(cells[1], 46.78);
    EXPECT_NEAR(cells[2], 7210, 5);
    EXPECT_NEAR(cells[3], 508, 0.5);
    EXPECT_NEAR(cells[4], 481, 0.5);
    EXPECT_EQ(cells[5], 67.7);
    EXPECT_EQ(cells[6], 3.29);
    EXPECT_TRUE(has(t, "<td class=\"n\">—</td>"));
    EXPECT_TRUE(has(t, "（2-M20）"));
    EXPECT_FALSE(has(t, "二面剪断"));
}

TEST(SbeamReport, StudWithCompressionOnly) {
    ojson c = new_case_multi("C1");
    c["member"] = MEMBER_STUD;
    c["spans"][0]["L"] = 3.0;
    c["spans"][0]["size"] = "H-200x100x5.5x8";
    c["spans"][0]["N"] = 100.0;
    const std::string b = block_of(c);
    EXPECT_TRUE(has(b, "部材種別：間柱")) << b;
    EXPECT_FALSE(has(b, "荷重項の計算"));
    EXPECT_FALSE(has(b, "応力と変位の計算"));
    EXPECT_TRUE(std::regex_search(b, std::regex("<h4>■ 柱（[^<]*λ＝[0-9]+≦250）</h4>"))) << b;
    // The member row's design stress is the axial label alone.
    EXPECT_TRUE(has(b, "<td colspan=\"2\"><span class=\"nw\">N＝100.0kN</span></td>")) << b;
    EXPECT_TRUE(has(b, ">σc/fc<"));
}

TEST(SbeamReport, OneSpanWindBeamFiguresSideBySide) {
    ojson c = simple_beam("W1");
    c["member"] = MEMBER_WIND;
    c["spans"][0]["L"] = 4.0;
    c["spans"][0]["n_sup"] = 1;
    c["spans"][0]["loads"] = ojson::array({uni(1.0, 1.0), uni(2.0, 1.0, true)});
    const std::string b = block_of(c);
    EXPECT_EQ(count(b, "<div class=\"half\">"), 2u) << b;
    EXPECT_EQ(count(b, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"330"), 2u);
    EXPECT_TRUE(std::regex_search(b, std::regex("梁自重 [0-9]+\\.[0-9]{2}kN/m，中間支点 n=1"))) << b;
    EXPECT_TRUE(has(b, "■ 強軸（梁自重は含まない）"));
    EXPECT_TRUE(has(b, "部材種別：耐風梁"));
    EXPECT_TRUE(has(b, "<h4>■ 耐風梁"));
}

TEST(SbeamReport, SpanLeftOutOfPrintKeepsTableRowsAndStillDecidesTheVerdict) {
    ojson c = two_spans("B2");
    c["beam_type"] = BT_SIMPLE;  // each span on its own: the heavy second span leaves the first OK
    c["spans"][1]["printout"] = false;
    c["spans"][1]["loads"] = ojson::array({uni(2.0, 60.0)});  // fails: 360 kN/m2·m on an H-300
    const SteelResult r = calc_multi(c);
    ASSERT_FALSE(r.spans[1].chk.ok);
    ASSERT_TRUE(r.spans[0].chk.ok);
    const std::string b = sbeam_report::report_case(c, r).toStdString();
    EXPECT_EQ(count(table_after(b, "部材・断面性能"), "X2-X3"), 1u);
    EXPECT_TRUE(has(b, "【X2-X3】")) << "the load terms list every span";
    const std::string check = b.substr(b.find("断面検定"));
    EXPECT_FALSE(has(check, "X2-X3"));
    EXPECT_TRUE(has(b, "＜総合判定：<span class=\"ng\">NG</span>＞"));
    EXPECT_FALSE(has(b, "X2-X3："));  // no values in the values line
    for (const auto& [span, frac, text] : sbeam_report::_report_marks(c, r, {0})) EXPECT_EQ(span, 0);
    EXPECT_FALSE(sbeam_report::_report_marks(c, r, {0}).empty());
}

TEST(SbeamReport, DoubleShearBoltsInTheMemberCell) {
    ojson c = simple_beam("B3");
    c["bolt_double"] = true;
    const std::string b = block_of(c);
    EXPECT_TRUE(has(b, "<wbr><span class=\"nw\">（2-M20 二面剪断）</span>")) << b;
    EXPECT_TRUE(has(b, "■ 端部ボルト"));
}

TEST(SbeamReport, ScallopRadiiAscending) {
    ojson c = two_spans("B4");
    c["spans"][0]["scallop"] = true;
    c["spans"][0]["scallop_r"] = 35.0;
    c["spans"][1]["scallop"] = true;
    c["spans"][1]["scallop_r"] = 25.0;
    const std::string b = block_of(c);
    EXPECT_TRUE(has(b, "* スカラップ（r=25・35mm、上下）によるウェブ欠損を控除")) << b;
    EXPECT_EQ(count(table_after(b, "部材・断面性能"), "*</td>"), 2u);
}

TEST(SbeamReport, TinyRatioPrintsAnEmptyCellAndOk) {
    // Self weight only on 0.5 m of H-400x200x8x13: M = 0.66·0.5²/8 ≈ 0.02 kN·m, far below 0.005 of
    // the allowable moment; the ratio cell stays empty and the verdict is OK.
    ojson c = simple_beam("B5");
    c["spans"][0]["L"] = 0.5;
    c["spans"][0]["size"] = "H-400x200x8x13";
    c["spans"][0]["loads"] = ojson::array();
    const std::string check = table_after(block_of(c), "断面検定");
    EXPECT_TRUE(has(check, "<td class=\"n\"></td><td class=\"c\">OK</td>")) << check;
    EXPECT_FALSE(has(check, "NG"));
}

TEST(SbeamReport, FailingCaseStandsOutsideAnyCaseBlock) {
    ojson bad = simple_beam("BAD");
    bad["spans"][0]["family"] = "BH";
    bad["spans"][0]["size"] = "";
    const std::string page = body_of({simple_beam("A"), bad, simple_beam("C")});
    const size_t e = page.find("<h2>BAD</h2><p>入力エラー：");
    ASSERT_NE(e, std::string::npos) << page;
    EXPECT_EQ(div_depth(page, e), 0);
    EXPECT_EQ(count(page, "<div class=\"case\">"), 2u);
    EXPECT_LT(page.find("<h2>A</h2>"), e);
    EXPECT_GT(page.find("<h2>C</h2>"), e);
}

TEST(SbeamReport, TextsFromTheCaseAreEscaped) {
    ojson c = simple_beam("<&>");
    c["spans"][0]["mark"] = "<&>";
    c["spans"][0]["loads"][0]["desc"] = "<&>";
    ojson grade = simple_beam("<b>");
    grade["steel"] = "<i>";
    const std::string page = body_of({c, grade});
    EXPECT_FALSE(has(page, "<&>"));
    EXPECT_FALSE(has(page, "<b>"));
    EXPECT_FALSE(has(page, "<i>"));
    EXPECT_GE(count(page, "&lt;&amp;&gt;"), 3u);
    EXPECT_TRUE(has(page, "<h2>&lt;b&gt;</h2><p>入力エラー：鋼材 &lt;i&gt; の基準強度がありません</p>")) << page;
}

TEST(SbeamReport, BoltVerdictUsesTheJudgementsTolerance) {
    LimitGuard restore;
    const ojson c = simple_beam("B6");
    const SteelResult r0 = calc_multi(c);
    const auto rb = r0.spans[0].chk.pos[0].r_bolt;
    ASSERT_TRUE(rb.has_value());
    struct Row {
        double below;
        const char* verdict;
    };
    // Within 1e-9 above the limit is still OK, as in the span check; beyond it NG.
    for (const Row& row : {Row{5e-10, ">OK<"}, Row{2e-9, ">NG<"}}) {
        ASSERT_TRUE(judge::set_limit(*rb - row.below));
        const std::string bolts = table_after(block_of(c), "■ 端部ボルト");
        EXPECT_TRUE(has(bolts, row.verdict)) << row.below << "\n" << bolts;
    }
}

TEST(SbeamReport, EveryKindOfTheSampleFileGetsItsBlock) {
    const QString html = sbeam_report::build_report_html(test::steel_sample_kinds());
    EXPECT_EQ(html.count(QStringLiteral("<div class=\"case\">")), 4);
    EXPECT_FALSE(html.contains(QStringLiteral("入力エラー")));
}
