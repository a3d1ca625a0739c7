// The RC beam report: its structure and escaping, one failing case that does not stop the
// others, and the sample report made into a PDF by the headless browser (pages saved as PNG).
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "common/conditions/judge.h"
#include "common/html_pdf.h"
#include "common/pdf_doc.h"
#include "common/print_settings.h"
#include "tests/support/test_support.h"
#include "tools/beam/beam_app.h"
#include "tools/beam/beam_calc.h"
#include "tools/beam/beam_report.h"

using namespace torvi;
using namespace torvi::beam_app;

namespace {

std::vector<ojson> report_cases() {
    ojson a = beam::sample_case();
    a["title"] = "<&>";
    a["spans"][1]["printout"] = false;  // three printed spans of five... four printed: two tables
    a["spans"][3]["printout"] = false;
    a["spans"][4]["printout"] = false;
    a["comment"] = "注記 <b>";
    ojson bad = beam::sample_case();
    bad["title"] = "壊れ";
    bad["spans"][0]["B"] = 0.0;
    ojson c = beam::sample_case();
    c["title"] = "C3";
    c["spans"][0]["loads"][0]["desc"] = "";
    return {a, bad, c};
}

int count(const QString& h, const QString& s) { return h.count(s); }

}  // namespace

TEST(BeamReport, StructureAndEscaping) {
    judge::reset();
    const QString h = build_report_html(report_cases());
    EXPECT_TRUE(h.contains("<title>小梁の設計 計算書</title>"));
    EXPECT_EQ(count(h, "<div class=\"case\">"), 2);
    // The failing case is written outside any case block, with its message.
    const int bad = h.indexOf("<h2>壊れ</h2>");
    ASSERT_GE(bad, 0);
    EXPECT_TRUE(h.mid(bad, 200).contains("入力エラー："));
    const int first_case_end = h.indexOf("<div class=\"case\">", 0);
    const int second_case = h.indexOf("<div class=\"case\">", first_case_end + 1);
    EXPECT_GT(second_case, bad);
    // Titles and comments are escaped; no raw "<&>" or "<b>" from the case.
    EXPECT_TRUE(h.contains("<h2>&lt;&amp;&gt;</h2>"));
    EXPECT_FALSE(h.contains("<h2><&></h2>"));
    EXPECT_TRUE(h.contains("注記 &lt;b&gt;"));
    // Case 1 prints spans 1 and 3: one table of two spans. Case 3 prints five: three tables,
    // the last with one span and empty cells.
    EXPECT_EQ(count(h, "<table class=\"s\""), 1 + 3);
    EXPECT_TRUE(h.contains("（前スパンと同じ荷重）"));
    EXPECT_TRUE(h.contains("A:1.8m, w:20.5kN/m2"));
    // The RC additions come after the template's rules.
    EXPECT_LT(h.indexOf(".case{page-break-after:always;}"), h.indexOf(".case{page-break-after:auto;"));
}

TEST(BeamReport, LimitMarksRatiosAboveIt) {
    judge::set_limit(0.80);
    std::vector<ojson> cs{beam::sample_case()};
    const QString h = build_report_html(cs);
    EXPECT_TRUE(h.contains("class=\"ng\">457(0.88)"));
    ojson c = beam::sample_case();
    beam::BeamCalcResult R = beam::calculate(c);
    bool ng_line = false;
    for (const auto& [t, st] : rc_process_lines(c, 0, R.spans[0]))
        if (st == "ng" && t.contains("M/Ma = 0.883")) ng_line = true;
    EXPECT_TRUE(ng_line);
    judge::reset();
}

TEST(BeamReport, ParameterTexts) {
    const ojson p = ojson::object({{"A", 1.0}, {"P1", 20.0}, {"C", 3.0}, {"P3", 5.0}});
    EXPECT_EQ(prm_text("P1P2", p), QStringLiteral("A:1.0m, P1:20.0kN<br>C:3.0m, P3:5.0kN"));
    EXPECT_EQ(slot_prm_text("P1P2", p), QStringLiteral("A 1  P1 20\nC 3  P3 5"));
    EXPECT_EQ(add_text(ojson::object({{"add_top", 150.0}, {"add_bot", 150.0}})), QStringLiteral("（上下打増150mm考慮）"));
    EXPECT_EQ(add_text(ojson::object({{"add_bot", 50.0}})), QStringLiteral("（下打増50mm考慮）"));
    EXPECT_EQ(add_text(ojson::object({{"add_top", 150.0}, {"self_auto", false}})), QString());
}

TEST(BeamReport, NoSectionCheck) {
    ojson c = beam::sample_case();
    c["do_section"] = false;
    beam::BeamCalcResult R = beam::calculate(c);
    const auto lines = rc_process_lines(c, 0, R.spans[0]);
    EXPECT_EQ(lines.back().first.trimmed(), QStringLiteral("断面計算を行なわない設定です。"));
    EXPECT_EQ(lines.back().second, QStringLiteral("note"));
    const QString h = report_case(c, R);
    EXPECT_TRUE(h.contains("<p>総合判定："));
    EXPECT_FALSE(h.contains("<table class=\"s\""));
}

// The sample file's report through the browser: the finished page (print settings applied) is
// converted to PDF by headless Chromium and its pages are rendered to PNG.
TEST(BeamReport, SampleReportAsPdf) {
    if (QStandardPaths::findExecutable("chromium").isEmpty() && QStandardPaths::findExecutable("google-chrome").isEmpty())
        GTEST_SKIP() << "no Chromium on this machine";
    test::TempSettings settings;
    ojson s = beam::sample_case();
    s["title"] = "サンプル";
    std::vector<ojson> cs{s};
    const QString page = print_settings::apply(build_report_html(cs));
    QTemporaryDir dir;
    auto doc = test::report_pdf(page, dir, "beam");
    ASSERT_TRUE(doc);
    ASSERT_GE(doc->page_count(), 1);
    for (int i = 0; i < doc->page_count() && i < 4; ++i)
        EXPECT_TRUE(doc->render(i, 1.0).save(test::screenshot_path(QStringLiteral("beam_report_p%1.png").arg(i + 1))));
}
