// HTML to PDF with headless Chromium (real and fake browsers), the PDF cache, the progress
// window and printing the PDF's pages.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QPrinter>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "common/html_pdf.h"
#include "common/pdf_doc.h"
#include "common/print_settings.h"
#include "platform/os.h"
#include "tests/common/report_fixtures.h"
#include "tests/support/test_support.h"

using namespace torvi;
namespace hp = torvi::html_pdf;

namespace {

// The markup holds two blocks of class "case" and no page break of its own. The break before the
// second block comes from the style that print_settings::apply adds, so a test that needs two
// pages must pass this text through apply first.
const char* kReport = R"(<!DOCTYPE html><html><head><meta charset="utf-8"><title>x</title></head><body>
<div class="case"><h2>1. 小梁 G1</h2><p>検定比 0.87 ≦ 1.00 OK</p>
<svg width="300" height="120" xmlns="http://www.w3.org/2000/svg"><rect x="10" y="10" width="200" height="80" fill="#fff" stroke="#000"/><text x="20" y="55" font-size="16">曲げモーメント図</text></svg></div>
<div class="case"><h2>2. 小梁 G2</h2><p>SECONDPAGE 二頁目の本文</p></div>
</body></html>)";

// Swaps in other conversion limits for one scope. `old` is filled from hp::limits() before the
// constructor body sets the new values, and the destructor puts them back, also when a failed
// ASSERT leaves the test early. The limits are shared by the whole process, so without the guard
// they would carry over into later tests.
struct LimitsGuard {
    explicit LimitsGuard(hp::Limits l) : old(hp::limits()) { hp::set_limits(l); }
    ~LimitsGuard() { hp::set_limits(old); }
    hp::Limits old;
};

// All values are milliseconds. They are kept small so that tests in which every attempt fails stay
// quick. A test that is about the time limit passes its own run_ms: 600 to see a hanging browser
// stopped, 20000 to keep the limit out of the way of a cancel.
hp::Limits short_limits(int run_ms = 2000) {
    hp::Limits l;
    l.run_ms = run_ms;
    l.wait_ok_ms = 300;
    l.wait_fail_ms = 200;
    l.poll_ms = 50;
    return l;
}

}  // namespace

TEST(HtmlPdfReal, TwoPageJapaneseReportWithSvg) {
    test::TempSettings home;
    QTemporaryDir dir;
    const QString html = print_settings::apply(QString::fromUtf8(kReport), print_settings::DEFAULT());
    // The name has a blank, a '#', a '%' and Japanese letters on purpose. In a URL an unescaped
    // '#' starts a fragment and '%' an escape, so the browser finds this file only if the path is
    // fully encoded on its way into the file URL.
    const QString hpath = dir.filePath("計算書 #1%.html"), pdf = dir.filePath("out.pdf");
    ASSERT_TRUE(save_bytes(hpath, html.toUtf8()));
    hp::Log log;
    const QString used = hp::html_to_pdf(hpath, pdf, &log);
    EXPECT_EQ(QFileInfo(used).fileName(), "chromium");
    // One line means that the first launch variant worked. A failed attempt would have left a line
    // of its own before the next variant was tried.
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines()[0].startsWith("chromium --headless=new")) << log.lines()[0].toStdString();
    EXPECT_TRUE(log.lines()[0].endsWith("：成功（終了コード 0）")) << log.lines()[0].toStdString();

    auto doc = PdfDoc::open(pdf);
    ASSERT_EQ(doc->page_count(), 2);  // case_break puts the second case on its own page
    for (int i = 0; i < 2; ++i) {
        // A4 in points: 210 mm / 25.4 * 72 = 595.28 and 297 mm / 25.4 * 72 = 841.89.
        EXPECT_NEAR(doc->page_size(i).width(), 595.28, 1.0);
        EXPECT_NEAR(doc->page_size(i).height(), 841.89, 1.0);
    }
    bool found = false;
    for (const auto& w : doc->words(1))
        if (w.text.contains("SECONDPAGE")) {
            found = true;
            // below the 20 mm top margin, at the left margin of 15 mm
            EXPECT_GT(w.box.top(), 20 / 25.4 * 72 - 1);
            // In points the 20 mm margin is 56.7 and the 15 mm margin is 42.5. The upper bound of
            // 200 shows that the text starts near the top of its page and does not merely follow
            // the first case.
            EXPECT_LT(w.box.top(), 200);
            EXPECT_NEAR(w.box.left(), 15 / 25.4 * 72, 12);
        }
    EXPECT_TRUE(found);
    bool japanese = false;
    QStringList texts;
    for (const auto& w : doc->words(0)) {
        texts << w.text;
        japanese = japanese || w.text.contains("小梁");
    }
    EXPECT_TRUE(japanese) << texts.join('|').toStdString();
    const QImage img = doc->render(0, 1.5);
    EXPECT_EQ(img.format(), QImage::Format_RGB888);
    EXPECT_TRUE(img.save(test::screenshot_path("report_pdf_page1.png")));
    // a quarter turn swaps the sides
    const QImage turned = doc->render(0, 0.5, 90);
    EXPECT_GT(turned.width(), turned.height());
}

// ---- Lock-down -----------------------------------------------------------------------------------

namespace {

// A web server on 127.0.0.1 that answers every request with an empty image and counts them.
class Listener {
public:
    Listener() {
        // Port 0 lets the system pick a free port, which port() reports afterwards. The handlers
        // run in this thread's event loop, so connections are accepted and counted only while the
        // test processes events.
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                // Counted when the connection is accepted, before any request is read, so a
                // browser that connects and sends nothing is noticed too.
                ++connections;
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    // Keeps the request line only, such as "GET /sheet.css HTTP/1.1". It serves
                    // the failure message; the checks rely on the connection count.
                    requests << QString::fromLatin1(s->readAll().split('\r').value(0));
                    s->write("HTTP/1.0 200 OK\r\nContent-Type: image/png\r\nContent-Length: 0\r\n\r\n");
                    s->disconnectFromHost();
                });
                // deleteLater puts the deletion off until control is back in the event loop,
                // because the signal is emitted from inside the socket's own code.
                QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    int port() const { return server_.serverPort(); }
    int connections = 0;
    QStringList requests;

private:
    // Declared last and so destroyed first: the server and the sockets it owns are gone before the
    // counter and the list that their handlers write to.
    QTcpServer server_;
};

// A page that tries every way out: images and a style sheet from the network (by address and by
// name), a script that fetches and writes, an event handler, a frame, an object and a script
// fetch of another local file. Its own inline SVG, data: image and Japanese text must print.
QString probe_page(int port, const QString& other_file) {
    const QString net = QStringLiteral("http://127.0.0.1:%1").arg(port);
    const QString host = QStringLiteral("http://localhost:%1").arg(port);
    const QString other = QUrl::fromLocalFile(other_file).toString(QUrl::FullyEncoded);
    // The three addresses go in with a single arg call, which replaces the markers in one pass.
    // With chained calls, a percent escape in the encoded file URL could be taken for a further
    // marker.
    return QStringLiteral(
               "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>probe</title>"
               "<link rel=\"stylesheet\" href=\"%1/sheet.css\"></head><body>\n"
               "<h2>1. 小梁 G1 PROBEBODY</h2>\n"
               "<img src=\"%1/remote.png\"><img src=\"%2/named.png\">\n"
               "<img src=\"data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==\" width=\"80\" height=\"80\">\n"
               "<svg width=\"300\" height=\"60\"><text x=\"5\" y=\"30\" font-size=\"16\">SVGTEXT 曲げ</text></svg>\n"
               "<iframe src=\"%3\"></iframe><object data=\"%3\"></object>\n"
               "<script>document.write('SCRIPTRAN'); fetch('%1/fetch'); fetch('%3').then(r => r.text()).then(t => document.body.append(t));</script>\n"
               "<img src=\"x\" onerror=\"document.body.append('HANDLERRAN'); fetch('%1/handler')\">\n"
               "</body></html>\n")
        .arg(net, host, other);
}

// Joins the words of all pages with blanks. A marker to search for should be one unbroken word,
// since a text with a blank in it depends on how the page was split into words.
QString pdf_text(const QString& pdf) {
    auto doc = PdfDoc::open(pdf);
    QStringList words;
    for (int i = 0; i < doc->page_count(); ++i)
        for (const auto& w : doc->words(i)) words << w.text;
    return words.join(' ');
}

}  // namespace

// The position matters because a policy in a meta element governs only what follows it in the
// document: a style sheet or script placed before it would still load. The expected text is built
// from REPORT_CSP, so a change of the policy's wording does not touch these cases.
TEST(LockPage, ThePolicyComesFirstInTheHead) {
    const QString meta = QStringLiteral("<meta http-equiv=\"Content-Security-Policy\" content=\"") +
                         QString::fromLatin1(hp::REPORT_CSP) + "\">";
    struct Case {
        const char* what;
        QString in, out;
    } cases[] = {
        {"after the head tag", "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>t</title></head>",
         "<!DOCTYPE html><html><head>" + meta + "<meta charset=\"utf-8\"><title>t</title></head>"},
        {"a head tag with attributes, in capitals", "<HTML><HEAD lang=ja><TITLE>t</TITLE>",
         "<HTML><HEAD lang=ja>" + meta + "<TITLE>t</TITLE>"},
        {"a header element is no head", "<!doctype html><body><header>x</header>",
         "<!doctype html>" + meta + "<body><header>x</header>"},
        {"without a head, after the document type", "\n<!DOCTYPE html>\n<p>x</p>", "\n<!DOCTYPE html>" + meta + "\n<p>x</p>"},
        {"neither: in front of everything", "<p>x</p>", meta + "<p>x</p>"},
    };
    for (const Case& c : cases) EXPECT_EQ(hp::lock_page(c.in), c.out) << c.what;
}

// The profile folder does not exist beforehand, so lock_profile has to create it together with
// Default/Preferences, the file Chromium reads its settings from. In that file the content setting
// 2 stands for "block".
TEST(LockProfile, JavaScriptIsBlockedInTheNewProfile) {
    QTemporaryDir dir;
    const QString profile = dir.filePath("p");
    ASSERT_TRUE(hp::lock_profile(profile));
    QFile f(profile + "/Default/Preferences");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const ojson prefs = ojson::parse(f.readAll().toStdString());
    EXPECT_EQ(prefs["profile"]["default_content_setting_values"]["javascript"], 2);
}

// The real conversion of a page that tries to run, fetch and read: nothing reaches the listener,
// no script runs and the other file stays unread, while the page's own content prints. The same
// page printed by the browser without the lock-down reaches the listener, so the probe is live.
TEST(HtmlPdfReal, ProbePageNeitherRunsNorFetchesNorReadsAnotherFile) {
    test::TempSettings home;
    // Without a browser the test is skipped, not failed. The check has to come before the control
    // run below, which takes front() of this list.
    if (hp::_browser_list().isEmpty()) GTEST_SKIP() << "no Chromium installed";
    QTemporaryDir dir;
    const QString other = dir.filePath("other.txt");
    ASSERT_TRUE(save_bytes(other, "OTHERFILECONTENT"));
    Listener listener;
    ASSERT_GT(listener.port(), 0);
    const QString page = probe_page(listener.port(), other);

    hp::Busy busy(nullptr, "出力中", "作成中");
    auto log = std::make_shared<hp::Log>();
    const QString pdf = dir.filePath("probe.pdf");
    ASSERT_TRUE(hp::_make_pdf(busy, page, dir.filePath("probe.html"), pdf, log)) << log->lines().join('\n').toStdString();
    busy.close_busy();
    // Runs the event loop a little longer so that a connection still waiting in the server's queue
    // is accepted and counted before the check for zero.
    QTest::qWait(300);
    EXPECT_EQ(listener.connections, 0) << listener.requests.join('\n').toStdString();
    const QString text = pdf_text(pdf);
    EXPECT_TRUE(text.contains("PROBEBODY")) << text.toStdString();
    EXPECT_TRUE(text.contains("小梁"));
    EXPECT_TRUE(text.contains("SVGTEXT"));
    for (const char* leak : {"SCRIPTRAN", "HANDLERRAN", "OTHERFILECONTENT"}) EXPECT_FALSE(text.contains(leak)) << leak;
    // the data: image prints: a green square on the first page
    const QImage img = PdfDoc::open(pdf)->render(0, 1.0).convertToFormat(QImage::Format_RGB32);
    // The image is 80 by 80 CSS pixels, that is 60 by 60 points, or about 3600 pixels at one pixel
    // per point. The limit of 1000 leaves room for scaling and blurred edges but not for a missing
    // image.
    int green = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            green += c.green() > 200 && c.red() < 180 && c.blue() < 180;
        }
    EXPECT_GT(green, 1000);

    // the control: the same page without the lock-down
    QProcess p;
    // The control uses the first launch variant but none of the lock-down switches, a fresh
    // profile without the JavaScript setting, and the page text without the policy. If this run
    // reached nothing, the zero count above would prove nothing.
    QStringList args = hp::launch_variants(platform::running_as_root()).front();
    QTemporaryDir profile;
    const QString open_pdf = dir.filePath("open.pdf");
    args << "--disable-gpu" << "--no-first-run" << "--user-data-dir=" + profile.path() << "--print-to-pdf=" + open_pdf
         << QUrl::fromLocalFile(dir.filePath("open.html")).toString(QUrl::FullyEncoded);
    ASSERT_TRUE(save_bytes(dir.filePath("open.html"), page.toUtf8()));
    p.start(hp::_browser_list().front(), args);
    ASSERT_TRUE(p.waitForStarted());
    // The wait goes through qWait and not waitForFinished, because the listener lives in this
    // thread: it must keep answering while the browser loads the page. After 60 seconds the
    // browser is killed so that the test cannot hang.
    QElapsedTimer t;
    t.start();
    while (p.state() != QProcess::NotRunning && t.elapsed() < 60000) QTest::qWait(50);
    if (p.state() != QProcess::NotRunning) p.kill(), p.waitForFinished();
    QTest::qWait(300);
    EXPECT_GT(listener.connections, 0);
    EXPECT_TRUE(pdf_text(open_pdf).contains("SCRIPTRAN"));
}

// Replaces the browser by a shell script. `bin` holds the script, a ready-made good.pdf and the
// record of the calls; `dir` holds the page and the output. A test gives install() the script's
// behaviour, runs a conversion and reads the received arguments back through calls().
class FakeBrowser : public ::testing::Test {
protected:
    void SetUp() override {
        src_pdf = bin.filePath("good.pdf");
        test::write_block_pdf(src_pdf, 1);
        html = dir.filePath("r.html");
        pdf = dir.filePath("r.pdf");
        save_bytes(html, "<html><body>x</body></html>");
    }
    // The fake browser, alone on PATH (with the system folders for the shell's tools).
    void install(const QString& body) {
        // Each start appends its arguments as one line to chromium.args next to the script, before
        // the body runs. The number of lines is therefore the number of starts, even if the body
        // hangs or fails.
        test::write_script(bin.path(), "chromium", "echo \"$@\" >> \"$0.args\"\n" + body);
        path_env.emplace("PATH", bin.path() + ":/bin");
    }
    // An empty list means that the script was never started, as the record is created by its first
    // run.
    QStringList calls() const {
        QFile f(bin.filePath("chromium.args"));
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    test::TempSettings home;
    QTemporaryDir bin, dir;
    QString src_pdf, html, pdf;
    std::optional<test::ScopedEnv> path_env;
};

// Looks through the arguments for --print-to-pdf=, strips that prefix to get the target path and
// copies good.pdf there. All other arguments are ignored, and the script then ends like a browser
// that has printed.
static const char* kCopyPdf =
    "for a in \"$@\"; do case \"$a\" in --print-to-pdf=*) cp \"$(dirname \"$0\")/good.pdf\" \"${a#--print-to-pdf=}\";; esac; done";

TEST_F(FakeBrowser, SuccessUsesAPrivateProfileEachTime) {
    install(kCopyPdf);
    LimitsGuard g(short_limits());
    hp::Log log;
    EXPECT_EQ(hp::html_to_pdf(html, pdf, &log), bin.filePath("chromium"));
    EXPECT_EQ(hp::html_to_pdf(html, pdf, &log), bin.filePath("chromium"));
    const QStringList c = calls();
    ASSERT_EQ(c.size(), 2);
    // Returns the whole --user-data-dir argument of a recorded call, or an empty string. The
    // separate check that it is not empty is needed, because a call without the switch would
    // otherwise also count as having a different profile.
    auto profile = [](const QString& line) {
        for (const QString& a : line.split(' '))
            if (a.startsWith("--user-data-dir=")) return a;
        return QString();
    };
    EXPECT_FALSE(profile(c[0]).isEmpty());
    EXPECT_NE(profile(c[0]), profile(c[1]));
    EXPECT_EQ(c[0].contains("--no-sandbox"), torvi::platform::running_as_root());
    EXPECT_TRUE(c[0].contains("--disable-background-networking"));
    for (const QString& sw : hp::lockdown_switches()) EXPECT_TRUE(c[0].contains(sw)) << sw.toStdString();
    EXPECT_TRUE(c[0].endsWith(QUrl::fromLocalFile(html).toString(QUrl::FullyEncoded)));
    const QString sw = torvi::platform::running_as_root() ? " --no-sandbox" : "";
    EXPECT_EQ(log.lines()[0], "chromium --headless=new" + sw + "：成功（終了コード 0）");
}

TEST_F(FakeBrowser, EveryAttemptStartsWithJavaScriptOffInItsProfile) {
    // The script copies the profile's Preferences while it runs, which proves that the file was
    // written before the browser started. Exit code 1 makes the conversion go on to the next
    // variant, so each attempt leaves its own line.
    install("for a in \"$@\"; do case \"$a\" in --user-data-dir=*) cat \"${a#--user-data-dir=}/Default/Preferences\" >> \"$0.prefs\"; echo >> \"$0.prefs\";; esac; done; exit 1");
    LimitsGuard g(short_limits());
    EXPECT_THROW(hp::html_to_pdf(html, pdf), std::runtime_error);
    QFile f(bin.filePath("chromium.prefs"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList prefs = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(prefs.size(), 2);  // one per launch variant
    for (const QString& p : prefs) EXPECT_TRUE(p.contains("\"javascript\":2")) << p.toStdString();
}

TEST_F(FakeBrowser, ErrorExitLogsEveryAttemptWithItsLastThreeErrorLines) {
    // Four error lines, one more than the log keeps: e1 must drop out. The Japanese text in e3
    // checks that the browser's output is decoded as UTF-8.
    install("echo e1 >&2; echo e2 >&2; echo 'e3 エラー' >&2; echo e4 >&2; exit 3");
    LimitsGuard g(short_limits());
    hp::Log log;
    try {
        hp::html_to_pdf(html, pdf, &log);
        FAIL() << "conversion should fail";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "計算書の PDF を作成できませんでした。");
    }
    const QString sw = torvi::platform::running_as_root() ? " --no-sandbox" : "";
    ASSERT_EQ(log.lines().size(), 2);
    EXPECT_EQ(log.lines()[0], "chromium --headless=new" + sw + "：失敗（終了コード 3）\n    e2\n    e3 エラー\n    e4");
    EXPECT_EQ(log.lines()[1], "chromium --headless" + sw + "：失敗（終了コード 3）\n    e2\n    e3 エラー\n    e4");
}

TEST_F(FakeBrowser, HangingBrowserIsKilledAndItsFileNotTaken) {
    // writes a good PDF, then hangs: killed at the limit, the file does not count
    install(QString(kCopyPdf) + "\nexec sleep 30");
    LimitsGuard g(short_limits(600));
    hp::Log log;
    EXPECT_THROW(hp::html_to_pdf(html, pdf, &log), std::runtime_error);
    ASSERT_EQ(log.lines().size(), 2);
    // The message gives the limit in whole seconds, and the 600 ms set above appear as 1.
    EXPECT_TRUE(log.lines()[0].endsWith("：失敗（起動できません：1 秒以内に終了しませんでした）")) << log.lines()[0].toStdString();
}

TEST_F(FakeBrowser, PartialPdfIsAFailure) {
    // The file starts with a proper PDF header but breaks off, and the script still exits with 0.
    // Neither the exit code nor the header may be enough for success. The doubled percent sign is
    // printf's way of writing one.
    install("for a in \"$@\"; do case \"$a\" in --print-to-pdf=*) printf '%%PDF-1.4 cut' > \"${a#--print-to-pdf=}\";; esac; done");
    LimitsGuard g(short_limits());
    hp::Log log;
    EXPECT_THROW(hp::html_to_pdf(html, pdf, &log), std::runtime_error);
    EXPECT_TRUE(log.lines()[0].contains("：失敗（終了コード 0）"));
}

TEST_F(FakeBrowser, BrowserFromTheSettingComesFirstAndEachPathOnce) {
    install(kCopyPdf);
    const QString other = test::write_script(dir.path(), "my-browser", "exit 0");
    ojson s = print_settings::DEFAULT();
    s["browser"] = other.toStdString();
    ASSERT_TRUE(print_settings::save(s));
    // The browser from the setting comes before the one found on PATH. In the second half the bare
    // name leads to the same path as the search, so the list has one entry and not two.
    EXPECT_EQ(hp::_browser_list(), (QStringList{other, bin.filePath("chromium")}));
    s["browser"] = "chromium";  // a name on PATH already listed
    ASSERT_TRUE(print_settings::save(s));
    EXPECT_EQ(hp::_browser_list(), QStringList{bin.filePath("chromium")});
}

TEST(LaunchVariants, SandboxOffOnlyWithRootRights) {
    for (const QStringList& v : hp::launch_variants(false)) EXPECT_FALSE(v.contains("--no-sandbox"));
    for (const QStringList& v : hp::launch_variants(true)) EXPECT_TRUE(v.contains("--no-sandbox"));
    EXPECT_EQ(hp::launch_variants(false).front().front(), "--headless=new");
}

TEST_F(FakeBrowser, NoBrowser) {
    // `dir` holds only the page, so the search finds no program. This case has its own message,
    // different from the one for a browser that ran and failed.
    path_env.emplace("PATH", dir.path());
    try {
        hp::html_to_pdf(html, pdf);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Microsoft Edge（または Google Chrome）が見つかりません。");
    }
}

TEST_F(FakeBrowser, MakePdfCachesUnderTheKeyPage) {
    install(kCopyPdf);
    LimitsGuard g(short_limits());
    hp::clear_cache();
    hp::Busy busy(nullptr, "出力中", "作成中");
    auto log = std::make_shared<hp::Log>();
    // The last argument is the page the cache entry is filed under, here different from the page
    // that is printed. A later lookup has to use that key page; the printed text finds nothing.
    ASSERT_TRUE(hp::_make_pdf(busy, "<p>marked</p>", dir.filePath("m.html"), pdf, log, QString("<p>plain</p>")));
    busy.close_busy();
    EXPECT_EQ(log->lines()[0], "HTML：" + dir.filePath("m.html"));
    EXPECT_EQ(hp::_cached_pdf("<p>plain</p>"), pdf);
    EXPECT_FALSE(hp::_cached_pdf("<p>marked</p>"));
    // The key is the SHA-1 of the page text in lower-case hex; this is the well-known digest of
    // "abc".
    EXPECT_EQ(hp::_pdf_key("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    QFile::remove(pdf);
    EXPECT_FALSE(hp::_cached_pdf("<p>plain</p>"));  // an entry counts only while its file exists
}

TEST_F(FakeBrowser, CancellingTheBusyWindowReturnsAtOnceAndCachesNothing) {
    // Both the script's 30 seconds and the limit of 20 seconds lie well above the 10 seconds
    // allowed below, so only the cancel can make the call return in time.
    install("exec sleep 30");
    LimitsGuard g(short_limits(20000));
    hp::clear_cache();
    hp::Busy busy(nullptr, "出力中", "作成中");
    // The click is fired by a timer because _make_pdf does not return until it is done or
    // cancelled. It must process events while it waits, or the click would never arrive.
    QTimer::singleShot(200, &busy, [&] { busy.button()->click(); });
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(hp::_make_pdf(busy, "<p>c</p>", dir.filePath("c.html"), pdf, nullptr));
    EXPECT_LT(t.elapsed(), 10000);
    EXPECT_EQ(busy.button()->text(), "中止しています…");
    EXPECT_FALSE(busy.button()->isEnabled());
    EXPECT_FALSE(hp::_cached_pdf("<p>c</p>"));
    QTest::qWait(500);  // the worker sees the flag and kills its browser
}

// ---- Printing ----------------------------------------------------------------------------------

class PrintPdf : public ::testing::Test {
protected:
    void SetUp() override {
        src = dir.filePath("src.pdf");
        // Four pages, of which the one with index 3 is landscape. The block sits at a different
        // height on each of the first three, which is how print() tells them apart.
        test::write_block_pdf(src, 4, {3});
    }
    // Prints to a PDF file through a QPrinter and returns, per output page, the source page
    // recognised by the block's position (-1 when unknown) and the output's page sizes.
    std::vector<int> print(const std::optional<std::vector<int>>& pages, int copies, bool collate, int* count = nullptr) {
        const QString out = dir.filePath(QString("out%1.pdf").arg(n_++));
        auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setPageSize(QPageSize(QPageSize::A4));
        printer->setPageOrientation(QPageLayout::Portrait);
        const int n = html_pdf::print_pdf(src, "", "計算書", html_pdf::make_qprinter_device(printer), pages, copies,
                                          collate, out, 50);
        if (count) *count = n;
        auto doc = PdfDoc::open(out);
        std::vector<int> seen;
        last_doc_pages.clear();
        for (int i = 0; i < doc->page_count(); ++i) {
            last_doc_pages.push_back(doc->page_size(i));
            const QPointF c = test::dark_centre(doc->render(i, 0.3));
            last_centres.push_back(c);
            int which = -1;
            // The expected block centres lie at 130, 280 and 430 of 842 points, or 0.154, 0.333
            // and 0.511 of the page height. They are 0.178 apart, so with a tolerance of 0.03 a
            // centre matches one page at most.
            for (int k = 0; k < 3; ++k)
                if (std::abs(c.y() - (130 + 150 * k) / 842.0) < 0.03) which = k;
            seen.push_back(which);
        }
        return seen;
    }
    QTemporaryDir dir;
    QString src;
    int n_ = 0;
    std::vector<QSizeF> last_doc_pages;
    std::vector<QPointF> last_centres;
};

TEST_F(PrintPdf, CopiesAndCollation) {
    int n = 0;
    EXPECT_EQ(print(std::vector<int>{0, 1}, 2, false, &n), (std::vector<int>{0, 0, 1, 1}));
    // The return value counts printed sheets, copies included: 2 pages times 2 copies.
    EXPECT_EQ(n, 4);
    EXPECT_EQ(print(std::vector<int>{0, 1}, 2, true), (std::vector<int>{0, 1, 0, 1}));
    // given order kept, pages outside the document dropped
    EXPECT_EQ(print(std::vector<int>{2, 9, 0, -1}, 1, true), (std::vector<int>{2, 0}));
    // A copy count of 0 still prints the pages once.
    EXPECT_EQ(print(std::vector<int>{0, 1, 2}, 0, true), (std::vector<int>{0, 1, 2}));
}

TEST_F(PrintPdf, LandscapePageIsTurnedClockwiseOntoPortraitPaper) {
    print(std::vector<int>{3}, 1, true);
    ASSERT_EQ(last_doc_pages.size(), 1u);
    EXPECT_LT(last_doc_pages[0].width(), last_doc_pages[0].height());
    // the block in the page's top-left corner comes to the sheet's top-right corner
    EXPECT_GT(last_centres[0].x(), 0.6);
    // A turn the other way would bring the block to the bottom-left corner, with a small x and a
    // large y, so the two bounds together fix the direction.
    EXPECT_LT(last_centres[0].y(), 0.4);
}

TEST_F(PrintPdf, ProgressCanStop) {
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    std::vector<std::pair<int, int>> calls;
    // Without a page list all four pages are due. The callback gets the page's number from 1 and
    // the total. Its false at 2 ends the job with -1, and it is not called for pages 3 and 4.
    const int r = html_pdf::print_pdf(src, "", "t", html_pdf::make_qprinter_device(printer), std::nullopt, 1, true,
                                      dir.filePath("stop.pdf"), 50, [&](int k, int n) {
                                          calls.push_back({k, n});
                                          return k < 2;
                                      });
    EXPECT_EQ(r, -1);
    EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{1, 4}, {2, 4}}));
}

TEST(PrintOrder, PageRangeInEitherOrder) {
    // Takes page numbers counted from 1, both ends included, and gives indexes counted from 0 in
    // rising order: 5 and 3 become 2, 3, 4.
    EXPECT_EQ(html_pdf::page_range(5, 3), (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(html_pdf::page_range(1, 1), (std::vector<int>{0}));
}

namespace {

// A printer device that records what is drawn on it.
struct RecordingDevice : html_pdf::PrinterDevice {
    int res;
    QSize sheet;
    QPoint offset;
    std::vector<std::pair<QRect, QSize>> drawn;
    QStringList calls;
    RecordingDevice(int r, QSize s, QPoint o) : res(r), sheet(s), offset(o) {}
    int resolution() const override { return res; }
    QSize sheet_size() const override { return sheet; }
    QPoint printable_offset() const override { return offset; }
    void begin(const QString& title, const QString& to_file) override { calls << "begin " + title + " " + to_file; }
    void start_page() override { calls << "start"; }
    // Drawing goes into its own list and not into `calls`, so an expected call sequence shows
    // "start" directly followed by "end_page".
    void draw(const QRect& r, const QImage& img) override { drawn.push_back({r, img.size()}); }
    void end_page() override { calls << "end_page"; }
    void end() override { calls << "end"; }
    void abort() override { calls << "abort"; }
};

}  // namespace

TEST_F(PrintPdf, ResolutionIsTheSmallestOfDeviceSettingAnd300AndThePageIsCentred) {
    // The cases cover each bound: the setting wins (200), the device is coarser than the setting
    // (150), and the cap of 300 holds against 1200 and 600. A setting of 0 falls back to 200.
    struct Case {
        int device, setting, expect;
    } cases[] = {{600, 200, 200}, {600, 300, 300}, {150, 300, 150}, {600, 0, 200}, {1200, 600, 300}};
    for (const Case& c : cases) {
        // The sheet is A4 in inches times the resolution, for example 4962 by 7014 pixels at 600
        // dpi.
        auto dev = std::make_shared<RecordingDevice>(c.device, QSize(c.device * 8.27, c.device * 11.69), QPoint(30, 40));
        ASSERT_EQ(html_pdf::print_pdf(src, "", "名前", dev, std::vector<int>{0}, 1, true, "f.prn", c.setting), 1);
        ASSERT_EQ(dev->drawn.size(), 1u);
        const QSize img = dev->drawn[0].second;
        // The page is 595 points wide, so at 200 dpi the image has about 1653 pixels. Only the
        // image is limited in this way; the target rectangle stays in device pixels.
        EXPECT_NEAR(img.width(), 595.0 * c.expect / 72, 2) << c.device << " " << c.setting;
        const QRect r = dev->drawn[0].first;
        // The page is centred on the whole sheet, but drawing coordinates start at the corner of
        // the printable area, so its offset of 30 and 40 is taken off.
        EXPECT_NEAR(r.left(), (dev->sheet.width() - r.width()) / 2 - 30, 1);
        EXPECT_NEAR(r.top(), (dev->sheet.height() - r.height()) / 2 - 40, 1);
        EXPECT_EQ(dev->calls, (QStringList{"begin 名前 f.prn", "start", "end_page", "end"}));
    }
}

TEST_F(PrintPdf, FailureAbortsTheDocument) {
    struct Failing : RecordingDevice {
        using RecordingDevice::RecordingDevice;
        // Fails after the document and a page have been started, the point where the printer would
        // be left with an open job if abort() were not called.
        void end_page() override { throw std::runtime_error("paper jam"); }
    };
    auto dev = std::make_shared<Failing>(300, QSize(2480, 3508), QPoint());
    EXPECT_THROW(html_pdf::print_pdf(src, "", "t", dev), std::runtime_error);
    EXPECT_EQ(dev->calls.last(), "abort");
    EXPECT_THROW(html_pdf::print_pdf(dir.filePath("missing.pdf"), "", "t", dev), std::runtime_error);
}

TEST(BusyWindow, ClosingByTheFrameCancels) {
    html_pdf::Busy busy(nullptr, "出力中", "名前\n計算書を作成中…");
    EXPECT_TRUE(busy.set("x"));
    // Closing only sets the cancel flag. The window stays visible until the code that opened it
    // calls close_busy(), and from now on set() returns false to tell that code to stop.
    busy.close();  // the window frame's close
    EXPECT_TRUE(busy.cancelled());
    EXPECT_TRUE(busy.isVisible());
    EXPECT_FALSE(busy.set("y"));
    busy.close_busy();
    EXPECT_FALSE(busy.isVisible());
}

TEST(PrintOrder, SheetOrder) {
    // Checks the order without a printer: uncollated repeats each page before the next one,
    // collated repeats the whole run.
    EXPECT_EQ(html_pdf::sheet_order({0, 1}, 2, false), (std::vector<int>{0, 0, 1, 1}));
    EXPECT_EQ(html_pdf::sheet_order({0, 1}, 2, true), (std::vector<int>{0, 1, 0, 1}));
}
