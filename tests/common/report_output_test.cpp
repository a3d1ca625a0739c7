// Report output: case markers, the browser view, output after preview, failures.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPrinter>
#include <QPushButton>
#include <QTest>

#include "common/html_pdf.h"
#include "common/pdf_doc.h"
#include "common/pdf_viewer.h"
#include "common/print_settings.h"
#include "common/report_output.h"
#include "platform/os.h"
#include "core/settings_dir.h"
#include "core/text.h"
#include "tests/support/fake_tool.h"
#include "tests/common/report_fixtures.h"
#include "tests/support/test_support.h"

using namespace torvi;
namespace ro = torvi::report_output;
namespace ps = torvi::print_settings;

// ---- Markers -----------------------------------------------------------------------------------

struct MarkCase {
    // Printed when the comparison fails, to tell which row it was.
    const char* what;
    const char* html;
    // The position in this list is the marker number, including for titles that are blank or not
    // found.
    std::vector<const char*> titles;
    const char* expect;  // with "{i}" standing for the span of marker i
};

class MarkData : public ::testing::TestWithParam<MarkCase> {};

TEST_P(MarkData, PlacesMarkers) {
    const MarkCase& c = GetParam();
    QStringList titles;
    for (const char* t : c.titles) titles << QString::fromUtf8(t);
    QString expect = QString::fromUtf8(c.expect);
    // Turns {0} to {9} into real marker spans, so the rows stay readable. A row can therefore use
    // at most ten markers.
    for (int i = 0; i < 10; ++i) expect.replace(QStringLiteral("{%1}").arg(i), ro::marker_span(i));
    EXPECT_EQ(ro::_mark_data(QString::fromUtf8(c.html), titles), expect) << c.what;
}

// Each search starts after the last heading that was marked. In the first row the first A takes
// the h1, so the second A goes on to "A 続き". In the third row A takes the second heading, B is
// then not found behind it, and C is still found in the third. The last row shows that a heading
// whose text begins with an inner tag is passed over and the next match is taken.
INSTANTIATE_TEST_SUITE_P(
    Table, MarkData,
    ::testing::Values(
        MarkCase{"headings h1 to h4, text equal, beginning or ending with the title",
                 "<body><h1>A</h1><h2>A 続き</h2><H3>第2 B</H3><h4 class=x> C </h4></body>",
                 {"A", "A", "B", "C"},
                 "<body><h1>{0}A</h1><h2>{1}A 続き</h2><H3>{2}第2 B</H3><h4 class=x>{3} C </h4></body>"},
        MarkCase{"a div counts only with ttl in its attributes",
                 "<body><div>A</div><div class=\"ttl\">A</div><div class=\"TTL\">B</div><div id=ttl2>B</div>",
                 {"A", "B"},
                 "<body><div>A</div><div class=\"ttl\">{0}A</div><div class=\"TTL\">B</div><div id=ttl2>{1}B</div>"},
        MarkCase{"the search goes forward only; a title not found leaves the position",
                 "<body><h2>B</h2><h2>A</h2><h2>C</h2>", {"A", "B", "C"},
                 "<body><h2>B</h2><h2>{0}A</h2><h2>{2}C</h2>"},
        MarkCase{"the title in the middle of the text does not count",
                 "<body><h2>xAx</h2><h2>A</h2>", {"A"}, "<body><h2>xAx</h2><h2>{0}A</h2>"},
        MarkCase{"empty titles are skipped and their index not reused",
                 "<body><h2>B</h2>", {" ", "B"}, "<body><h2>{1}B</h2>"},
        MarkCase{"two alike titles mark two successive headings",
                 "<body><h2>G1</h2><p>x</p><h2>G1</h2>", {"G1", "G1"}, "<body><h2>{0}G1</h2><p>x</p><h2>{1}G1</h2>"},
        MarkCase{"escaped titles match escaped headings, quotes included",
                 "<body><h2>A&amp;B &lt;1&gt;</h2><h2>&quot;梁&quot; &#x27;2&#x27;</h2>", {"A&B <1>", "\"梁\" '2'"},
                 "<body><h2>{0}A&amp;B &lt;1&gt;</h2><h2>{1}&quot;梁&quot; &#x27;2&#x27;</h2>"},
        MarkCase{"a heading with bare quotes is still found",
                 "<body><h2>\"梁\"</h2>", {"\"梁\""}, "<body><h2>{0}\"梁\"</h2>"},
        MarkCase{"the search starts at the body; headings in the head are not marked",
                 "<head><title>A</title><h1>A</h1></head><BODY><h1>A</h1>", {"A"},
                 "<head><title>A</title><h1>A</h1></head><BODY><h1>{0}A</h1>"},
        MarkCase{"an empty heading text is no candidate; an h5 or header element neither",
                 "<body><h2></h2><h5>A</h5><header>A</header><h2><b>A</b></h2><h3>A</h3>", {"A"},
                 "<body><h2></h2><h5>A</h5><header>A</header><h2><b>A</b></h2><h3>{0}A</h3>"}));

// The title is passed unescaped while the heading holds it escaped and with "1. " in front. It is
// found if both sides escape quotes, ampersands and angle brackets alike and a heading may end
// with the title.
TEST(MarkData, SameEscapeAsTheReportWriters) {
    // a writer's heading made with the one report escape
    const QString title = "梁 \"G1\" & <2>";
    const QString html = "<body><h2>1. " + html_escape(title) + "</h2>";
    EXPECT_TRUE(ro::_mark_data(html, {title}).contains(ro::marker_span(0)));
}

// ---- Output and preview with fakes ---------------------------------------------------------------

namespace {

// Runs output and preview without a browser or printer. The converter and the print dialog are
// replaced by fakes that record their calls, questions and opened addresses are collected in
// `rec`, and PATH and TMPDIR point into a temporary folder. A test sets the stored printer and the
// flags first, calls output() or preview(), and then checks what was recorded.
class OutputFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Converted PDFs are kept between calls, so one left by an earlier test could make the
        // conversion count too low.
        html_pdf::clear_cache();
        good = dir.filePath("good.pdf");
        test::write_block_pdf(good, 3);
        // Behaves as a converter is expected to: it logs a line for each attempt, returns the name
        // of the browser used, and throws when no attempt worked.
        html_pdf::set_converter([this](const QString& h, const QString& p, html_pdf::Log* log,
                                       std::shared_ptr<std::atomic_bool>) -> QString {
            ++conversions;
            // Records the path of the page, not its text, so the tests open the file themselves.
            converted_html << h;
            if (fail) {
                if (log) {
                    log->append("chromium --headless=new：失敗（終了コード 1）\n    oops");
                    log->append("chromium --headless：失敗（終了コード 1）");
                }
                throw std::runtime_error("計算書の PDF を作成できませんでした。");
            }
            // QFile::copy does not overwrite, so an existing target has to go first.
            QFile::remove(p);
            QFile::copy(good, p);
            if (log) log->append("fake：成功（終了コード 0）");
            return "fake";
        });
        ro::set_print_dialog([this](QWidget*, const QString& printer, int n) -> std::optional<html_pdf::PrintRequest> {
            // Recorded before anything else, so cancelled and failing calls count too. printed()
            // uses this count, which makes the first call write printed1.pdf and the second
            // printed2.pdf.
            dialog_calls.push_back({printer, n});
            // An empty result means that the user cancelled, unlike an exception, which means that
            // the dialog could not be shown.
            if (cancel_dialog) return std::nullopt;
            auto qp = std::make_shared<QPrinter>(QPrinter::HighResolution);
            qp->setOutputFormat(QPrinter::PdfFormat);
            qp->setOutputFileName(printed());
            html_pdf::PrintRequest r;
            // A PDF printer stands in for the real device, so what was printed can be opened and
            // its pages counted.
            r.hdc = html_pdf::make_qprinter_device(qp);
            r.printer = dialog_printer;
            r.to_file = dialog_to_file;
            if (dialog_throws) throw std::runtime_error("no dialog");
            return r;
        });
        path_env.emplace("PATH", dir.path());  // no real browser for the fallback
        QDir(dir.path()).mkpath("tmp");
        tmp_env.emplace("TMPDIR", dir.filePath("tmp"));  // report folders and the print log stay here
    }
    void TearDown() override {
        // Both fakes hold a pointer to this fixture and must not stay installed once it is gone.
        html_pdf::set_converter(nullptr);
        ro::set_print_dialog(nullptr);
        // Preview windows are top-level and outlive the call that opened them. One left here would
        // be found by viewer() in the next test.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<PdfViewer*>(w)) delete w;
    }
    // Writes a full record of defaults with these two values, so nothing from an earlier call in
    // the same test remains. An empty printer selects the browser and "*" the default printer.
    void set_printer(const QString& p, const QString& header = {}) {
        ojson s = ps::DEFAULT();
        s["printer"] = p.toStdString();
        s["header"] = header.toStdString();
        ASSERT_TRUE(ps::save(s));
    }
    // The file of the latest dialog call, as the number is the count of calls so far.
    QString printed() const { return dir.filePath(QString("printed%1.pdf").arg(dialog_calls.size())); }
    // Returns the first preview window found, or null if none is open.
    PdfViewer* viewer() const {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* v = qobject_cast<PdfViewer*>(w)) return v;
        return nullptr;
    }

    test::TempSettings home;
    test::RecordingPrompter rec;
    QTemporaryDir dir;
    QString good;
    int conversions = 0;
    // Paths of the pages handed to the converter, in the order of the calls.
    QStringList converted_html;
    bool fail = false, cancel_dialog = false, dialog_to_file = false, dialog_throws = false;
    QString dialog_printer = "PR-1";
    std::vector<std::pair<QString, int>> dialog_calls;
    // Optional, because the values depend on the temporary folder and are set in SetUp.
    std::optional<test::ScopedEnv> path_env, tmp_env;
    // The headings end with 梁A and 梁B, the titles that tests give the tool when they expect
    // markers.
    const QString report = "<html><head><title>t</title></head><body><h2>1. 梁A</h2><h2>2. 梁B</h2></body></html>";
};

}  // namespace

TEST_F(OutputFixture, EmptyPrinterOpensTheBrowserWithAnEncodedFileUrlAndTheDocumentTitle) {
    set_printer("");
    test::FakeTool w;
    // The space, # and % in this name all matter in a URL. Left unencoded, the # would start a
    // fragment and cut the path short, which the two URL checks below would show.
    w.set_path("/data/G #1 100%.rcb");
    ro::output(&w, report, "beam_");
    EXPECT_EQ(conversions, 0);
    ASSERT_EQ(rec.opened_urls.size(), 1u);
    const QUrl url = rec.opened_urls[0];
    EXPECT_TRUE(url.isLocalFile());
    EXPECT_FALSE(url.hasFragment());
    const QString file = url.toLocalFile();
    EXPECT_EQ(QFileInfo(file).fileName(), "G #1 100%.html");
    // The page lies in a folder of its own, named after the prefix, and the file itself carries
    // the document name.
    EXPECT_TRUE(QFileInfo(file).dir().dirName().startsWith("beam_"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.contains("<title>G #1 100%</title>"));
    EXPECT_TRUE(text.contains("/* 出力設定 */"));
}

// Off Windows there is no Windows print dialog: with a printer set, the output still opens the
// finished page in the browser, and never converts or asks for a print file.
TEST_F(OutputFixture, OffWindowsAPrinterSettingOpensTheBrowser) {
    if (platform::is_windows()) GTEST_SKIP() << "the Windows build prints";
    // Removes the fake, so the real handling of a missing print dialog is tested.
    ro::set_print_dialog(nullptr);
    for (const QString& p : {QStringLiteral("*"), QStringLiteral("PR-1")}) {
        set_printer(p);
        rec.opened_urls.clear();
        test::FakeTool w;
        ro::output(&w, report, "beam_");
        EXPECT_EQ(conversions, 0) << p.toStdString();
        EXPECT_TRUE(dialog_calls.empty());
        ASSERT_EQ(rec.opened_urls.size(), 1u) << p.toStdString();
        EXPECT_TRUE(rec.opened_urls[0].isLocalFile());
    }
}

TEST_F(OutputFixture, PreviewThenOutputPrintsThePreviewPdfWithoutConvertingAgain) {
    set_printer("PR-1");
    test::FakeTool w;
    w.set_titles({"梁A", "梁B"});
    ro::preview(&w, report, "beam_");
    // Stops here on failure, since the checks below read the first recorded path.
    ASSERT_EQ(conversions, 1);
    // the converted page carries the markers, in a folder named after the prefix
    QFile conv(converted_html[0]);
    ASSERT_TRUE(conv.open(QIODevice::ReadOnly));
    const QString marked = QString::fromUtf8(conv.readAll());
    EXPECT_TRUE(marked.contains("<h2>" + ro::marker_span(0) + "1. 梁A</h2>"));
    EXPECT_TRUE(marked.contains("<h2>" + ro::marker_span(1) + "2. 梁B</h2>"));
    EXPECT_TRUE(QFileInfo(converted_html[0]).dir().dirName().startsWith("beam_preview_"));
    EXPECT_TRUE(converted_html[0].startsWith(dir.filePath("tmp/beam_preview_")));

    PdfViewer* v = viewer();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->windowTitle(), "プレビュー - 小梁の設計");
    ASSERT_NE(v->case_box(), nullptr);
    EXPECT_EQ(v->case_box()->count(), 2);
    QPushButton* out = nullptr;
    for (auto* b : v->findChildren<QPushButton*>())
        if (b->text() == "出力") out = b;
    ASSERT_NE(out, nullptr);
    out->click();
    EXPECT_EQ(conversions, 1);
    ASSERT_FALSE(ro::last_output_log().isEmpty());
    // The button prints the PDF made for the preview, so the count stays at 1 and the log says
    // that an existing file was used.
    EXPECT_TRUE(ro::last_output_log()[0].startsWith("PDF（作成済みを使用）：")) << ro::last_output_log()[0].toStdString();
    ASSERT_EQ(dialog_calls.size(), 1u);
    // The dialog gets the stored printer and the page count of the PDF, which is 3 as in good.pdf.
    EXPECT_EQ(dialog_calls[0], (std::pair<QString, int>{"PR-1", 3}));
    EXPECT_EQ(PdfDoc::open(dir.filePath("printed1.pdf"))->page_count(), 3);

    // a changed header finishes the page differently: a new conversion
    set_printer("PR-1", "物件X");
    out->click();
    EXPECT_EQ(conversions, 2);
    // The new conversion belongs to the output and not to the preview, so its folder has the print
    // prefix and its page is named after the tool.
    EXPECT_TRUE(QFileInfo(converted_html[1]).dir().dirName().startsWith("torvi_print_"));
    EXPECT_EQ(QFileInfo(converted_html[1]).fileName(), "小梁の設計.html");
    EXPECT_FALSE(ro::last_output_log()[0].startsWith("PDF（作成済みを使用）："));
}

// Every road that hands a report to a browser hands it the page with its policy in front:
// printing and preview through the one conversion, the browser view, the preview's fallback.
TEST_F(OutputFixture, EveryRoadHandsTheBrowserTheLockedPage) {
    // Locking a bare head tag gives that tag followed by the policy. mid(6) drops the six
    // characters of "<head>", and what is left must come directly after the page's own head tag,
    // before any other content.
    auto locked = [](const QString& file) {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) return false;
        return QString::fromUtf8(f.readAll()).startsWith("<html><head>" + html_pdf::lock_page("<head>").mid(6));
    };
    test::FakeTool w;
    w.set_titles({"梁A", "梁B"});
    set_printer("PR-1");
    ro::output(&w, report);
    ro::preview(&w, report, "beam_");
    // Output and preview convert separately here, because the preview's page carries markers and
    // so differs from the printed one.
    ASSERT_EQ(converted_html.size(), 2);
    EXPECT_TRUE(locked(converted_html[0])) << "output";
    EXPECT_TRUE(locked(converted_html[1])) << "preview";
    set_printer("");
    ro::output(&w, report);
    // From here the converter fails, so the preview has to take its fallback.
    fail = true;
    ro::preview(&w, report, "beam_");
    ASSERT_EQ(rec.opened_urls.size(), 2u);
    EXPECT_TRUE(locked(rec.opened_urls[0].toLocalFile())) << "browser view";
    EXPECT_TRUE(locked(rec.opened_urls[1].toLocalFile())) << "preview fallback";
    // the fallback's own browser window starts locked down as the conversion does
    test::write_script(dir.path(), "chromium", "echo \"$@\" > \"$0.args\"");
    ro::preview(&w, report, "beam_");
    QFile args(dir.filePath("chromium.args"));
    // The browser is a separate process, so the test waits up to 100 times 20 ms for the file, and
    // another 50 ms for its content.
    for (int i = 0; i < 100 && !args.exists(); ++i) QTest::qWait(20);
    QTest::qWait(50);
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    const QString line = QString::fromUtf8(args.readAll());
    EXPECT_TRUE(line.startsWith("--app=")) << line.toStdString();
    for (const QString& sw : html_pdf::lockdown_switches()) EXPECT_TRUE(line.contains(sw)) << sw.toStdString();
    // Still two: with a browser on the path the fallback opens its own window and no longer asks
    // the system to open the address.
    EXPECT_EQ(rec.opened_urls.size(), 2u);
}

TEST_F(OutputFixture, ChosenPrinterIsRememberedBeforePrinting) {
    set_printer("*");
    dialog_printer = "PR-2";
    test::FakeTool w;
    ro::output(&w, report);
    // The printer chosen in the dialog replaces the stored "*", though the dialog itself was still
    // offered "*".
    EXPECT_EQ(ps::load().at("printer"), "PR-2");
    EXPECT_EQ(dialog_calls[0].first, "*");
    cancel_dialog = true;
    ro::output(&w, report);
    EXPECT_TRUE(rec.messages.empty());  // a cancelled print dialog ends silently
}

TEST_F(OutputFixture, CancelledFileChoicePrintsNothingAndKeepsTheStoredPrinter) {
    set_printer("*");
    dialog_printer = "PR-3";
    dialog_to_file = true;
    test::FakeTool w;
    // No file answer is queued, which counts as cancelling the question for the file name.
    ro::output(&w, report);
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(rec.messages[0].kind, "save_file");
    EXPECT_EQ(rec.messages[0].title, "ファイルへ出力");
    // PR-3 was chosen in the dialog but must not be stored, since nothing was printed.
    EXPECT_EQ(ps::load().at("printer"), "*");
    EXPECT_FALSE(QFileInfo::exists(printed()));
}

TEST_F(OutputFixture, PrintToFileWritesTheChosenFile) {
    set_printer("*");
    dialog_to_file = true;
    test::FakeTool w;
    // Queued before output(), which asks for the path while it runs.
    rec.file_answers.push_back(dir.filePath("out.prn"));
    ro::output(&w, report);
    EXPECT_GT(QFileInfo(dir.filePath("out.prn")).size(), 0);
}

TEST_F(OutputFixture, FailedPrintDialogAsksWhetherToPrint) {
    set_printer("*");
    dialog_throws = true;
    // Without a dialog, printing needs a plain question first, and No ends it there. The stored
    // "*" appears in the question as the default printer's display name.
    rec.answers.push_back(Prompter::Answer::No);
    test::FakeTool w;
    ro::output(&w, report);
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(rec.messages[0].title, "出力");
    EXPECT_EQ(rec.messages[0].text, "印刷しますか？（" + ps::DEFAULT_PRN + "）");
    EXPECT_EQ(ro::last_output_log().last(), "印刷ダイアログ：no dialog");
}

TEST_F(OutputFixture, FailureWritesThePrintLogAndOffersTheBrowser) {
    set_printer("*");
    fail = true;
    // Removes an older log, so the text read below comes from this run.
    QFile::remove(ro::print_log_path());
    test::FakeTool w;
    w.set_path("/d/603_Ziz.sbm");
    ro::output(&w, report);
    ASSERT_EQ(rec.messages.size(), 1u);
    const auto& m = rec.messages[0];
    EXPECT_EQ(m.kind, "yes_no");
    EXPECT_EQ(m.title, "出力");
    EXPECT_TRUE(m.text.startsWith("プリンターに出力できませんでした。\n計算書の PDF を作成できませんでした。\n\nHTML："));
    // The message shows the end of the attempts and the path of the log; the log file holds both
    // attempts in full.
    EXPECT_TRUE(m.text.contains("chromium --headless：失敗（終了コード 1）\n\n詳細：" + ro::print_log_path() + "\n\n"));
    EXPECT_TRUE(m.text.endsWith("ブラウザで表示しますか？"));
    QFile f(ro::print_log_path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString logtext = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(logtext.startsWith("プリンター：" + ps::DEFAULT_PRN + "\nエラー：計算書の PDF を作成できませんでした。\n\nHTML："));
    EXPECT_TRUE(logtext.contains("chromium --headless=new：失敗（終了コード 1）\n    oops\nchromium --headless：失敗（終了コード 1）"));
    // "yes" shows the page in the browser
    ASSERT_EQ(rec.opened_urls.size(), 1u);
    EXPECT_EQ(QFileInfo(rec.opened_urls[0].toLocalFile()).fileName(), "603_Ziz.html");
}

TEST_F(OutputFixture, LongLogShowsOnlyItsLast700Characters) {
    set_printer("*");
    html_pdf::set_converter([](const QString&, const QString&, html_pdf::Log* log, std::shared_ptr<std::atomic_bool>) -> QString {
        // The entry has 1003 characters. Its last 700 are 697 times x and END, and the blank line
        // expected before them shows that the cut is exact.
        log->append(QString(1000, 'x') + "END");
        throw std::runtime_error("失敗");
    });
    rec.answers.push_back(Prompter::Answer::No);
    test::FakeTool w;
    ro::output(&w, report);
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_TRUE(rec.messages[0].text.contains("\n\n" + QString(697, 'x') + "END\n\n"));
    EXPECT_TRUE(rec.opened_urls.empty());
}

TEST_F(OutputFixture, FailedPreviewFallsBackToTheBrowserSilently) {
    fail = true;
    test::FakeTool w;
    w.set_titles({"梁A"});
    ro::preview(&w, report, "slab_");
    // Unlike a failed output, a failed preview asks nothing and opens no window of its own. The
    // browser gets the page already prepared for the preview, with its markers.
    EXPECT_TRUE(rec.messages.empty());
    EXPECT_EQ(viewer(), nullptr);
    ASSERT_EQ(rec.opened_urls.size(), 1u);
    const QString file = rec.opened_urls[0].toLocalFile();
    EXPECT_TRUE(QFileInfo(file).dir().dirName().startsWith("slab_preview_"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(f.readAll()).contains(ro::marker_span(0)));
}

TEST_F(OutputFixture, DataNamesComeFromTheCaseSelector) {
    test::FakeTool w;
    w.set_titles({"A", "B"});
    // Any widget inside the window will do, as the names are taken from the window that holds it.
    // A window without a case selector gives an empty list.
    EXPECT_EQ(ro::_data_names(w.cb_case()), (QStringList{"1. A", "2. B"}));
    w.with_selector = false;
    EXPECT_TRUE(ro::_data_names(&w).isEmpty());
    QWidget plain;
    EXPECT_TRUE(ro::_data_names(&plain).isEmpty());
}

TEST_F(OutputFixture, SavingTheReportHtmlReportsAFailedWrite) {
    test::FakeTool w;
    w.set_path("/d/603_Ziz.sbm");
    // The folder does not exist, so the write must fail.
    rec.file_answers.push_back(dir.filePath("no/such/folder/r.html"));
    EXPECT_FALSE(ro::save_report_html(&w, report, "小梁の設計"));
    // The first message is the question for the file name, the second the error.
    ASSERT_EQ(rec.messages.size(), 2u);
    EXPECT_EQ(rec.messages[1].kind, "error");
    EXPECT_TRUE(rec.messages[1].text.startsWith("保存できませんでした。\n"));
    rec.file_answers.push_back(dir.filePath("ok"));
    EXPECT_TRUE(ro::save_report_html(&w, report, "小梁の設計"));
    // The chosen name had no extension, so .html was added to it.
    EXPECT_TRUE(QFileInfo(dir.filePath("ok.html")).size() > 0);
}
