// The crane report through the report road: the finished page (print settings applied) made
// into a PDF by headless Chromium, every page rendered to PNG for people to look at; and the
// report of every file of the seed corpus that reads.
#include <exception>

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
#include "tools/crane/crane_file.h"
#include "tools/crane/crane_report.h"

using namespace torvi;
using namespace torvi::crane;

namespace {

QString corpus(const QString& name) { return test::source_dir() + "/tests/fuzz/crane/crn/" + name; }

size_t count(const std::string& h, const std::string& s) {
    size_t n = 0;
    for (size_t at = h.find(s); at != std::string::npos; at = h.find(s, at + s.size())) ++n;
    return n;
}

// Converts the finished page and saves every page as <stem>_p<n>.png; the page count.
int to_pngs(const std::string& report, const QString& stem) {
    const QString page = print_settings::apply(QString::fromStdString(report));
    QTemporaryDir dir;
    auto doc = test::report_pdf(page, dir, stem);
    QFile::remove(test::screenshot_path(stem + ".pdf"));
    QFile::copy(dir.filePath(stem + ".pdf"), test::screenshot_path(stem + ".pdf"));
    if (!doc) return 0;
    for (int i = 0; i < doc->page_count(); ++i)
        EXPECT_TRUE(doc->render(i, 1.0).save(test::screenshot_path(QStringLiteral("%1_p%2.png").arg(stem).arg(i + 1))));
    return doc->page_count();
}

bool have_browser() {
    return !QStandardPaths::findExecutable("chromium").isEmpty() || !QStandardPaths::findExecutable("google-chrome").isEmpty();
}

}  // namespace

// Every file of the corpus that reads gives a document with one h2 per case: a case block or
// the case's error, never an exception.
TEST(CraneReportCorpus, EveryReadableFileReports) {
    judge::reset();
    int files = 0;
    for (const QString& name : QDir(test::source_dir() + "/tests/fuzz/crane/crn").entryList(QDir::Files)) {
        crane_file::CrnData d;
        try {
            d = crane_file::read_crn(corpus(name));
        } catch (const std::exception&) {
            continue;  // the reader's own test checks its messages
        }
        ++files;
        std::string h;
        ASSERT_NO_THROW(h = build_report(d.cases)) << name.toStdString();
        EXPECT_EQ(count(h, "<h2>"), d.cases.size()) << name.toStdString();
        EXPECT_EQ(count(h, "<div class=\"case\">") + count(h, "<p class=\"ng\">入力エラー："), d.cases.size())
            << name.toStdString();
    }
    EXPECT_GE(files, 5);
}

TEST(CraneReportPdf, SampleFile) {
    if (!have_browser()) GTEST_SKIP() << "no Chromium on this machine";
    test::TempSettings settings;
    judge::reset();
    const auto d = crane_file::read_crn(corpus("good_sample.crn"));
    EXPECT_GE(to_pngs(build_report(d.cases), "crane_report_sample"), 4);
}

// The sample; three spans with n = 1 and both ends fixed; a failing case.
TEST(CraneReportPdf, ThreeCases) {
    if (!have_browser()) GTEST_SKIP() << "no Chromium on this machine";
    test::TempSettings settings;
    judge::reset();
    ojson a = sample_case();
    a["title"] = "サンプル";
    ojson b = sample_case();
    b["title"] = "3スパン・両端固定・n＝1";
    b["mark"] = "CG2";
    b["spans"] = ojson::array({new_span(6.0), new_span(7.5), new_span(6.0)});
    for (auto& s : b["spans"]) s["n"] = 1;
    b["axes"] = ojson::array({"Y1", "Y2", "Y3", "Y4"});
    b["fix_L"] = true;
    b["fix_R"] = true;
    sync_sec(b);
    ojson bad = sample_case();
    bad["title"] = "入力不備";
    bad["spans"][0]["L"] = 0.0;
    bad["spans"][0]["sec"]["dims"] = ojson::array({588, 300, 12, 400, 13});
    bad["sec"] = bad["spans"][0]["sec"];
    const std::string h = build_report({a, b, bad});
    EXPECT_EQ(count(h, "<div class=\"case\">"), 2u);
    EXPECT_EQ(count(h, "入力エラー："), 1u);
    EXPECT_GE(to_pngs(h, "crane_report_three"), 8);
}
