// The steel beam report through the browser: the finished page (print settings applied) is
// converted to PDF by headless Chromium and every page is rendered to PNG to be looked at.
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "common/html_pdf.h"
#include "common/pdf_doc.h"
#include "common/print_settings.h"
#include "tests/support/test_support.h"
#include "tests/tools/sbeam/steel_kinds.h"
#include "tools/sbeam/bolts.h"
#include "tools/sbeam/sbeam_report.h"

using namespace torvi;

TEST(SbeamReportPdf, SampleKindsAsPdfPages) {
    if (QStandardPaths::findExecutable("chromium").isEmpty() && QStandardPaths::findExecutable("google-chrome").isEmpty())
        GTEST_SKIP() << "no Chromium on this machine";
    test::TempSettings settings;
    sbeam::forget_std_table();
    const QString page = print_settings::apply(sbeam_report::build_report_html(test::steel_sample_kinds()));
    QTemporaryDir dir;
    auto doc = test::report_pdf(page, dir, "sbeam");
    ASSERT_TRUE(doc);
    ASSERT_GE(doc->page_count(), 2);
    for (int i = 0; i < doc->page_count(); ++i)
        EXPECT_TRUE(doc->render(i, 1.0).save(test::screenshot_path(QStringLiteral("sbeam_report_p%1.png").arg(i + 1))));
    sbeam::forget_std_table();
}
