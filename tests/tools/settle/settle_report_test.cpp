// The settlement report of one case: headings and their preview markers, the worked example of
// the first passes, the history with its spanned pass cells and key rows, the converged values,
// the non-converged note and the escaping of titles and soil names.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "common/report_output.h"
#include "core/input_error.h"
#include "tests/support/test_support.h"
#include "tools/settle/settle_calc.h"
#include "tools/settle/settle_report.h"

using namespace torvi;
using namespace torvi::settle;

namespace {

// The sample with a load so small that no layer's strain reduces its modulus: the first
// reduction pass repeats the initial one and the case converges at pass 1.
ojson light_case() {
    ojson c = new_case("軽荷重");
    c["N"] = 100.0;
    return c;
}

int count(const QString& text, const QString& what) { return int(text.count(what)); }

}  // namespace

TEST(SettleReport, HeadingEndsWithTheTitleAndGetsItsMarker) {
    const ojson a = new_case("サンプル"), b = light_case();
    const QString html = report_case(a) + "\n<div class=\"pg\"></div>\n" + report_case(b);
    EXPECT_EQ(count(html, "<h2>"), 2);
    EXPECT_TRUE(html.contains("<h2>沈下量算定（算定条件）　サンプル</h2>"));
    EXPECT_TRUE(html.contains("<h2>沈下量算定（算定条件）　軽荷重</h2>"));
    const QString marked = report_output::_mark_data("<body>" + html, {"サンプル", "軽荷重"});
    EXPECT_TRUE(marked.contains("<h2>" + report_output::marker_span(0) + "沈下量算定（算定条件）　サンプル</h2>"));
    EXPECT_TRUE(marked.contains("<h2>" + report_output::marker_span(1) + "沈下量算定（算定条件）　軽荷重</h2>"));
}

// The example covers passes 0 … min(n_iter, 2).
TEST(SettleReport, WorkedExampleHeading) {
    const SettleResult sample = calculate(new_case());
    ASSERT_GE(sample.n_iter, 2);
    const QString s = report_case(new_case(), sample);
    EXPECT_TRUE(s.contains("<h3>計算例（初回～2回目）</h3>"));
    EXPECT_TRUE(s.contains("[2回目]　1回目の沈下量から剛性低下を考慮"));
    EXPECT_FALSE(s.contains("[3回目]"));

    const SettleResult light = calculate(light_case());
    ASSERT_EQ(light.n_iter, 1);
    ASSERT_TRUE(light.converged);
    const QString l = report_case(light_case(), light);
    EXPECT_TRUE(l.contains("<h3>計算例（初回～1回目）</h3>"));
    EXPECT_TRUE(l.contains("[1回目]　初回の沈下量から剛性低下を考慮"));
    EXPECT_FALSE(l.contains("[2回目]"));
    EXPECT_TRUE(l.contains("※収束回数 1 回（最大差分 0.000000 mm &lt; 0.0001 mm）"));
}

// The common values of the sample, worked by hand: q = 227584 / 722.49 = 314.9995 → 315.0;
// B' = 29.20 / 2 = 14.60.
TEST(SettleReport, CommonValues) {
    const QString s = report_case(new_case());
    const QString eq = "<td class=\"eq\">＝</td>";
    EXPECT_TRUE(s.contains("<tr><td class=\"l\">q</td>" + eq + "<td class=\"l\">ΣN / A</td>" + eq +
                           "<td class=\"l\">227584 / 722.49</td>" + eq + "<td>315.0</td><td class=\"l\">kN/m2</td></tr>"));
    EXPECT_TRUE(s.contains("<td class=\"l\">29.20 / 2</td>" + eq + "<td>14.60</td>"));
    // The first layer's bar prints Is(k-1) as 0.00000; H of the sample's first layer 23.7 − 20.55.
    EXPECT_TRUE(s.contains("<div class=\"lh\">■ 地層 k=2　H = 3.150 m　Es1 = "));
    EXPECT_TRUE(s.contains("Is(k-1) = 0.00000</div>"));
}

// The pass cell spans the rows of all layers of its pass; the last pass rows are key rows.
TEST(SettleReport, HistoryTable) {
    const SettleResult r = calculate(new_case());
    const QString s = report_case(new_case(), r);
    const int nl = int(r.layers.size());
    const int passes = int(r.iters.size());
    EXPECT_EQ(count(s, QStringLiteral("<td class=\"c\" rowspan=\"%1\">").arg(nl)), passes);
    EXPECT_TRUE(s.contains(QStringLiteral("<td class=\"c\" rowspan=\"%1\">初回</td><td class=\"c\">2</td><td>-</td><td>-</td>").arg(nl)));
    EXPECT_TRUE(s.contains(QStringLiteral("<tr class=\"key\"><td class=\"c\" rowspan=\"%1\">%2</td>").arg(nl).arg(r.n_iter)));
    // Layers of the last pass, then the two rows of the converged values.
    EXPECT_EQ(count(s, "<tr class=\"key\">"), nl + 2);
}

// A single layer needs no span.
TEST(SettleReport, OneLayerPassCell) {
    ojson c = new_case();
    c["layers"] = ojson::array({c["layers"][0]});
    const QString s = report_case(c);
    EXPECT_FALSE(s.contains("rowspan"));
    EXPECT_TRUE(s.contains("<tr><td class=\"c\">初回</td><td class=\"c\">2</td>"));
}

// From a fabricated result record: a settlement that is not positive prints empty kv cells, and
// a case that did not converge gets the red note.
TEST(SettleReport, EmptyKvAndNotConverged) {
    SettleResult r = calculate(new_case());
    r.result.kv_c_kN_m3.reset();
    r.result.kv_m_kN_m3.reset();
    r.result.kv_avg_kN_m3.reset();
    r.converged = false;
    r.n_iter = 100;
    r.maxdiff = 0.00123456;
    const QString s = report_case(new_case(), r);
    EXPECT_TRUE(s.contains("<tr class=\"key\"><td class=\"l\">地盤ばね kv (kN/m3)</td><td></td><td></td><td></td></tr>"));
    EXPECT_TRUE(s.contains("<p class=\"note\" style=\"color:#c00\">※未収束：最大回数 100 回に到達（最大差分 0.001235 mm）</p>"));
    EXPECT_FALSE(s.contains("※収束回数"));
}

TEST(SettleReport, TitleAndSoilNamesEscaped) {
    ojson c = new_case("<&>");
    c["soils"][8][0] = "<&>";
    c["layers"][0]["soil"] = "<&>";
    const QString s = report_case(c);
    EXPECT_TRUE(s.contains("<h2>沈下量算定（算定条件）　&lt;&amp;&gt;</h2>"));
    EXPECT_TRUE(s.contains("<td class=\"c\">&lt;&amp;&gt;</td>"));
    EXPECT_FALSE(s.contains("<&>"));
}

TEST(SettleReport, PageTemplate) {
    EXPECT_EQ(count(REPORT_HTML, "{{BODY}}"), 1);
    EXPECT_TRUE(REPORT_HTML.contains("<title>沈下量算定 計算書</title>"));
    EXPECT_TRUE(REPORT_HTML.contains(".pg{page-break-before:always;}"));
    EXPECT_TRUE(REPORT_HTML.contains("tr.key td{background:#fff5cc;}"));
    // Two page breaks inside a case: before the worked example and before the history.
    EXPECT_EQ(count(report_case(new_case()), "<div class=\"pg\"></div>"), 2);
}

TEST(SettleReport, FailingCaseThrows) {
    ojson c = new_case();
    c["Df"] = 0;
    try {
        report_case(c);
        FAIL() << "written";
    } catch (const InputError& e) {
        EXPECT_STREQ(e.what(), "基礎下端深度 Df は正の数値で入力してください");
    }
}
