// The slab report through the report road: a file of seven cases, the finished page (print
// settings applied) made into a PDF by headless Chromium and every page saved as PNG. Read from
// the PDF's words: each case's heading stands on the page of its verdict line (or of its error
// message), so no block is split over a page, and several cases share a page.
#include <algorithm>

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "common/conditions/judge.h"
#include "common/html_pdf.h"
#include "common/pdf_doc.h"
#include "common/print_settings.h"
#include "tests/support/test_support.h"
#include "tools/slab/slab_file.h"
#include "tools/slab/slab_report.h"

using namespace torvi;
using namespace torvi::slab;

namespace {

bool have_browser() {
    return !QStandardPaths::findExecutable("chromium").isEmpty() || !QStandardPaths::findExecutable("google-chrome").isEmpty();
}

// Seven cases: the sample, a marked one with a second layer and counts, an upward load, a
// cantilever, a one-way slab, a failing one and a case with a printed comment.
std::vector<SlabInput> seven() {
    std::vector<SlabInput> cs;
    auto add = [&](const std::string& title) -> SlabInput& {
        SlabInput c = sample_case();
        c.title = title;
        cs.push_back(c);
        return cs.back();
    };
    add("ケース1");
    SlabInput& two = add("ケース2");
    two.mark = "S2";
    two.use_multi = two.use_count = true;
    two.bars2["短辺端部"] = BarValue{"D10", 200, ojson(), false};
    two.bars["短辺中央"] = BarValue{"D10", 200, 2, true};
    add("ケース3").w = -4;
    SlabInput& four = add("ケース4");
    four.support = "片持ち版";
    four.Lx = 1.2;
    four.p = 1.5;
    add("ケース5").support = "一方向版(両端固定)";
    add("ケース6").Lx = 0;
    SlabInput& seven = add("ケース7");
    seven.comment = "床開口部まわりは別途補強筋を配置する。\n詳細は構造図による。";
    return cs;
}

struct Placed {
    QString text;
    int page;
    double y;
};

}  // namespace

TEST(SlabReportPdf, SevenCasesKeepTheirBlocksWhole) {
    if (!have_browser()) GTEST_SKIP() << "no Chromium on this machine";
    test::TempSettings settings;
    judge::reset();
    QTemporaryDir dir;
    const QString rcs = dir.filePath("seven.rcs");
    slab_file::write_rcs(rcs, seven(), default_rebar_table(), 1.0);
    const auto data = slab_file::read_rcs(rcs);
    ASSERT_EQ(data.cases.size(), 7u);
    const QString page = print_settings::apply(build_report(data.cases));
    auto doc = test::report_pdf(page, dir, "slab_report");
    QFile::remove(test::screenshot_path("slab_report_seven.pdf"));
    QFile::copy(dir.filePath("slab_report.pdf"), test::screenshot_path("slab_report_seven.pdf"));
    ASSERT_TRUE(doc);
    std::vector<Placed> marks;  // headings, verdict lines and error lines in reading order
    for (int p = 0; p < doc->page_count(); ++p) {
        EXPECT_TRUE(doc->render(p, 1.0).save(test::screenshot_path(QStringLiteral("slab_report_seven_p%1.png").arg(p + 1))));
        std::vector<Placed> on_page;
        for (const auto& w : doc->words(p))
            if (w.text.startsWith(QStringLiteral("ケース")) || w.text.startsWith(QStringLiteral("総合判定")) ||
                w.text.startsWith(QStringLiteral("入力エラー")))
                on_page.push_back({w.text, p, w.box.top()});
        std::stable_sort(on_page.begin(), on_page.end(), [](const Placed& a, const Placed& b) { return a.y < b.y; });
        marks.insert(marks.end(), on_page.begin(), on_page.end());
    }
    // Each heading is followed by its closing line on the same page, before the next heading.
    int headings = 0;
    std::vector<int> per_page(size_t(doc->page_count()), 0);
    for (size_t i = 0; i < marks.size(); ++i) {
        if (!marks[i].text.startsWith(QStringLiteral("ケース"))) continue;
        ++headings;
        ++per_page[size_t(marks[i].page)];
        ASSERT_LT(i + 1, marks.size()) << marks[i].text.toStdString();
        const Placed& close = marks[i + 1];
        EXPECT_FALSE(close.text.startsWith(QStringLiteral("ケース"))) << marks[i].text.toStdString();
        EXPECT_EQ(close.page, marks[i].page) << marks[i].text.toStdString() << " is split over a page";
        if (marks[i].text.startsWith(QStringLiteral("ケース6"))) {
            EXPECT_TRUE(close.text.startsWith(QStringLiteral("入力エラー")));
        }
    }
    EXPECT_EQ(headings, 7);
    EXPECT_LT(doc->page_count(), 7);
    EXPECT_GE(*std::max_element(per_page.begin(), per_page.end()), 2);
}

// A panel entered with Ly < Lx prints the spans it was calculated with and the warning, on paper.
TEST(SlabReportPdf, TurnedPanel) {
    if (!have_browser()) GTEST_SKIP() << "no Chromium on this machine";
    test::TempSettings settings;
    judge::reset();
    SlabInput c = sample_case();
    c.title = "S1 turned";
    c.Lx = 6;
    c.Ly = 4;
    QTemporaryDir dir;
    auto doc = test::report_pdf(print_settings::apply(build_report(std::vector<ojson>{c.to_dict()})), dir, "slab_turned");
    ASSERT_TRUE(doc);
    EXPECT_TRUE(doc->render(0, 1.5).save(test::screenshot_path(QStringLiteral("slab_report_turned.png"))));
    QStringList words;
    for (const auto& w : doc->words(0)) words << w.text;
    const QString text = words.join(' ');
    EXPECT_TRUE(text.contains(QStringLiteral("4.00m"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("入力を確認してください")));
    EXPECT_TRUE(text.contains(QStringLiteral("lx"))) << text.toStdString();
}
