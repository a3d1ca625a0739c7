// The bond report: the sample with a new case and a failing case, its structure and escaping,
// the views of the worked example, and the pages made by the headless browser (saved as PNG).
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "common/conditions/judge.h"
#include "common/html_pdf.h"
#include "common/pdf_doc.h"
#include "common/print_settings.h"
#include "tests/support/test_support.h"
#include "tools/bond/bond_app.h"
#include "tools/bond/bond_views.h"

using namespace torvi;
using namespace torvi::bond;

namespace {

// Three cases: the sample titled "<&>", a new case and one with no stirrup sets.
QString report_html(BondApp& w) {
    ojson s = sample_case();
    s["title"] = "<&>";
    ojson bad = form_new_case("壊れ");
    bad["st_n"] = 0;
    w.cases = {s, form_new_case("検討2"), bad};
    return w.build_report();
}

QString report_html() {
    test::RecordingPrompter rp;
    BondApp w;
    w.init({});
    return report_html(w);
}

std::vector<QString> texts(const std::vector<form::Step>& steps) {
    std::vector<QString> out;
    for (const auto& s : steps) out.push_back(s.text);
    return out;
}

}  // namespace

TEST(BondReport, ThreeCasesTwoBreaksTheErrorLineAndEscapedTitles) {
    judge::reset();
    const QString h = report_html();
    EXPECT_TRUE(h.contains("<title>RC梁 付着の検討 計算書</title>"));
    EXPECT_TRUE(h.contains("<h1>RC梁 付着の検討 計算書</h1>"));
    EXPECT_EQ(h.count("<h2>"), 3);
    EXPECT_EQ(h.count("<div class=\"pg\"></div>"), 2);
    EXPECT_TRUE(h.contains("<h2>&lt;&amp;&gt;</h2>"));
    EXPECT_FALSE(h.contains("<h2><&></h2>"));
    EXPECT_TRUE(h.contains("<h2>壊れ</h2><p class=\"ng\">入力エラー：断面・Fc・あばら筋を正の値で入力してください</p>"));
    EXPECT_TRUE(h.contains("<p>判定：<b class=\"ng\">NG あり → 構造図のカットオフ長さ："));
    EXPECT_TRUE(h.contains("<p>判定：<b>すべて OK（カットオフ不要）</b></p>"));
    for (const char* name : {"カットオフ集計", "①損傷制御", "②安全制御", "③付着割裂", "計算過程"}) {
        EXPECT_EQ(h.count(QString("<h3>%1</h3>").arg(name)), 2) << name;
    }
    // The failing ends of the sample: 上端2 both ends in every criterion, rows marked.
    EXPECT_TRUE(h.contains("<tr class=\"ng\"><td>上端2</td><td>左端</td><td>242</td><td>6</td><td>2666</td>"));
}

// The report calculates every case; the shown case's result stays its own.
TEST(BondReport, TheShownCaseKeepsItsResultAfterTheReport) {
    test::RecordingPrompter rp;
    BondApp w;
    w.init({});
    w.cases.push_back(form_new_case("検討2"));  // all OK, calculated last by the report
    ASSERT_TRUE(w.typed_result());
    EXPECT_FALSE(w.typed_result()->all_ok);
    w.build_report();
    ASSERT_TRUE(w.typed_result());
    EXPECT_FALSE(w.typed_result()->all_ok);
    EXPECT_EQ(w.typed_result()->summary[0].draw_mm, 4050);
}

TEST(BondViews, SampleStepsAndTableCells) {
    judge::reset();
    const Result R = calculate(sample_case());
    const auto lines = texts(steps(R));
    auto has = [&](const QString& t) { return std::find(lines.begin(), lines.end(), t) != lines.end(); };
    EXPECT_EQ(lines[0], "(1) 設計条件");
    EXPECT_TRUE(has("  b = 800 mm, D = 1800 mm, Fc = 24 N/mm2, 主筋 D29（SD390）, あばら筋 3-D13@200"));
    EXPECT_TRUE(has("  db = 29 mm, Db = 33 mm, ab = 642.42 mm2, aw = 126.7 mm2, dw = 14 mm, 段差 P = 77 mm"));
    EXPECT_TRUE(has("  ln = L0-Dci/2-Dcj/2 = 9900-1050/2-900/2 = 8925 mm, pw = n·aw/(b·s) = 0.00238"));
    EXPECT_TRUE(has("  σt = 390 N/mm2（規格値）"));
    EXPECT_TRUE(has("      左端: dt = 203.5, de = 1596.5, ΣA = 7709, Acut = 3855, l' = Acut/ΣA×ln/2 = 2231.2 mm, Le2 = l'＋de = 3827.8"));
    EXPECT_TRUE(has("  上端2 左端（6本）ld = 2666.2  Le1/ld = 1.19, Le2/ld = 1.44 → NG  必要Ld = 3827.8"));
    EXPECT_TRUE(has("  σy = 429 N/mm2（規格値×1.1）, Cs = 57 mm, fb(上) = 1.200, fb(下) = 1.500 N/mm2"));
    EXPECT_TRUE(has("  上端2 左端（6本）Cb = 96.6, W = 25.34, K = 1.661, α = 0.75, L = 2666.2, ldb = 1950.0, "
                    "Le1 = 3508.0, Le2 = 3827.8 → 1.32/1.44 NG  必要Ld = 3827.8"));
    EXPECT_TRUE(has("  上端2 左端（6本）α = 1, Δσ = 485, L = 2666.2, τf = 3.173, bsi = 3.598, bci = -, "
                    "kst = 1.081(③), τbu = 1.492 → NG  必要Ld = 3993"));
    EXPECT_TRUE(has("  上端 左端：最大 3993.0 → 4050"));
    EXPECT_TRUE(has("  下端 右端：最大 0.0 → -"));
    // Headings after the first are preceded by an empty heading line.
    for (size_t i = 1; i < lines.size(); ++i) {
        if (lines[i].startsWith("(")) {
            EXPECT_EQ(lines[i - 1], QString()) << lines[i].toStdString();
        }
    }
    const auto tables = result_tables(R);
    ASSERT_EQ(tables.size(), 4u);
    const auto& cut = tables[0];
    EXPECT_EQ(cut.rows[0][1], "3827.8");
    EXPECT_EQ(cut.rows[0][3], "3993.0");
    EXPECT_EQ(cut.rows[0][4], "3993.0");
    EXPECT_EQ(cut.rows[0][5], "4050");
    EXPECT_EQ(cut.rows[0][6], "");
    EXPECT_TRUE(cut.ng_rows.empty());  // no side needs through bars
    const auto& t2 = tables[2];
    EXPECT_EQ(t2.rows[2], (std::vector<ojson>{"上端2", "左端", "242", 6, "96.6", "0.75", "1.66", "2666", "1950", "3508",
                                               "3828", "1.32", "1.44", "NG", "3827.8"}));
    EXPECT_EQ(t2.ng_rows, (std::vector<int>{2, 3}));
}

// The report of the sample, a new case and a failing case through the browser.
TEST(BondReport, PagesThroughTheBrowser) {
    if (QStandardPaths::findExecutable("chromium").isEmpty() && QStandardPaths::findExecutable("google-chrome").isEmpty())
        GTEST_SKIP() << "no Chromium on this machine";
    test::TempSettings settings;
    judge::reset();
    const QString page = print_settings::apply(report_html());
    QTemporaryDir dir;
    auto doc = test::report_pdf(page, dir, "bond");
    ASSERT_TRUE(doc);
    ASSERT_GE(doc->page_count(), 3);  // a page break before each later case
    for (int i = 0; i < doc->page_count() && i < 8; ++i)
        EXPECT_TRUE(doc->render(i, 1.5).save(test::screenshot_path(QStringLiteral("bond_report_p%1.png").arg(i + 1))));
}
