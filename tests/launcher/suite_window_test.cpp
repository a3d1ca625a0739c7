// The launcher window offscreen: tabs and tiles, starting tools, closing, the delayed start of
// a data file, the news panel against a local server, and screenshots.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QSignalSpy>
#include <QTabWidget>
#include <QtTest>

#include "core/build_cfg.h"
#include "launcher/emblems.h"
#include "launcher/news.h"
#include "launcher/startup.h"
#include "launcher/suite.h"
#include "launcher/suite_window.h"
#include "tests/support/http_server.h"
#include "tests/support/test_support.h"

using namespace torvi;

namespace {

// One start request as the window passed it on, copied so that it can be checked after the call
// has returned.
struct Started {
    QString key, path;
    std::optional<tool_mode::Near> near;
};

// QLabel is a QFrame too and findChildren() searches all levels, so captions turn up as well; the
// object name prefix keeps only the tiles.
QList<QFrame*> tiles_of(QWidget* page) {
    QList<QFrame*> out;
    for (QFrame* f : page->findChildren<QFrame*>())
        if (f->objectName().startsWith("tile_")) out << f;
    return out;
}

// Drops the mnemonic marker, so "ファイル(&F)" compares as "ファイル(F)". The argument is a copy because
// remove() changes the string in place.
QString plain(QString s) { return s.remove('&'); }

// A file that is missing or only half written gives an empty object, so callers can poll until the
// other process has finished writing.
QJsonObject read_record(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

QString torvi_binary() { return QDir(test::binary_dir()).filePath("torvi"); }

}  // namespace

// Qt Test runs each private slot as a separate test, with init() before it and cleanup() after it.
// By default a tool start is only noted in started_; tests that need a process install their own
// starter. Messages, file choices and opened URLs are scripted or read back through prompter_.
class SuiteWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempSettings> settings_;
    // Holds the default for the whole test; a test that wants a site puts a local ScopedEnv for
    // the same variable on top.
    std::unique_ptr<test::ScopedEnv> site_;
    std::unique_ptr<test::RecordingPrompter> prompter_;
    std::vector<Started> started_;

    // A recording starter: notes the request and starts nothing.
    void record_starts() {
        // The starter is global and captures this object, so cleanup() has to remove it.
        set_tool_starter([this](const QString& key, const QString& path, const std::optional<tool_mode::Near>& near,
                                QObject*) -> QProcess* {
            started_.push_back({key, path, near});
            return nullptr;
        });
    }

    QString notice_text(Suite& s) {
        auto* n = s.findChild<QLabel*>("notice");
        // isHidden() asks about the label itself, whereas isVisible() would also be false whenever
        // its window is not shown. A missing label and a hidden one both give an empty text.
        return n && !n->isHidden() ? n->text() : QString();
    }

private slots:
    void init() {
        settings_ = std::make_unique<test::TempSettings>();
        // No site unless a test sets one: the news fails at once.
        site_ = std::make_unique<test::ScopedEnv>("TORVI_SITE_URL", QString());
        prompter_ = std::make_unique<test::RecordingPrompter>();
        started_.clear();
        record_starts();
        // The limit is shared by all windows and one test lowers it to 200 ms, so it is set again
        // for each test.
        Suite::set_news_time_limit(5000);
    }
    // Runs after a failed check as well, since QVERIFY and QCOMPARE return early from the test.
    // Global hooks and overrides therefore have to be undone here and not at the end of a test.
    // The starter goes first because it may capture this object or locals of a test that has
    // ended.
    void cleanup() {
        set_tool_starter({});
        build_cfg::reset_overrides();
        prompter_.reset();
        site_.reset();
        settings_.reset();
    }

    void threeTabsWithTheirTiles() {
        struct Case {
            QStringList hidden;
            QList<int> counts;
        };
        const Case cases[] = {{{}, {5, 2, 2}}, {{"beam"}, {4, 2, 2}}};
        for (const Case& c : cases) {
            // Has to come before the window is constructed, because the tiles are counted straight
            // afterwards and must already reflect the hidden list.
            build_cfg::override_for_tests(false, false, c.hidden);
            Suite s;
            auto* tabs = s.findChild<QTabWidget*>("tabs");
            QVERIFY(tabs);
            QCOMPARE(tabs->count(), 3);
            QCOMPARE(tabs->tabText(0), QString("RC関係"));
            QCOMPARE(tabs->tabText(1), QString("鉄骨関係"));
            QCOMPARE(tabs->tabText(2), QString("基礎関係"));
            QList<int> counts;
            for (int i = 0; i < 3; ++i) counts << tiles_of(tabs->widget(i)).size();
            QCOMPARE(counts, c.counts);
            // The cast gives both sides the type bool, which QCOMPARE needs; the tile must exist
            // exactly when nothing is hidden.
            QCOMPARE(bool(s.findChild<QFrame*>("tile_beam")), c.hidden.isEmpty());
            // Every tab has the room of 5 x 5 tiles, so all have one size.
            const QSize first = tabs->widget(0)->minimumSizeHint();
            for (int i = 1; i < 3; ++i) QCOMPARE(tabs->widget(i)->minimumSizeHint(), first);
            QCOMPARE(s.windowTitle(), QString("TORVI"));
            QCOMPARE(s.minimumSize(), s.maximumSize());  // fixed size
        }
        // The type list follows the table and leaves out hidden tools.
        build_cfg::override_for_tests(false, false, {});
        // The first entry joins all patterns, then each tool has its own entry in table order, and
        // the last one accepts every file.
        QCOMPARE(file_type_filter(),
                 QString("検討データ (*.rcs *.rcb *.sbm *.crn *.snk *.liq *.rcf *.rbs *.rcj);;RCスラブ (*.rcs);;"
                         "VAro (*.rcb);;Ziz (*.sbm);;クレーン (*.crn);;沈下量 (*.snk);;液状化（開発中） (*.liq);;"
                         "RC付着 (*.rcf);;RC剛度増大率 (*.rbs);;RC柱梁接合部（開発中） (*.rcj);;すべて (*.*)"));
        // The first flag selects the development title checked below. Hiding the tool must remove
        // it in two places, the joined pattern list and its own entry, so both the extension and
        // the label are searched for.
        build_cfg::override_for_tests(true, false, {"beam"});
        QVERIFY(!file_type_filter().contains(".rcb"));
        QVERIFY(!file_type_filter().contains("VAro"));
        Suite dev;
        QCOMPARE(dev.windowTitle(), QString("TORVI 開発用"));
    }

    void menusLabelsAndHover() {
        Suite s;
        QStringList menus;
        for (QAction* a : s.menuBar()->actions()) menus << plain(a->text());
        QCOMPARE(menus, (QStringList{"ファイル(F)", "利用規約(T)"}));
        QStringList items;
        // The first menu's entries are compared in order, with "-" standing for a separator.
        for (QAction* a : s.menuBar()->actions()[0]->menu()->actions())
            items << (a->isSeparator() ? "-" : a->text());
        QCOMPARE(items, (QStringList{"データファイルを開く...", "-", "終了"}));

        auto* liq = s.findChild<QFrame*>("tile_liq");
        // The tile breaks the label before the bracket, while the file type list shows the same
        // label on one line.
        QCOMPARE(liq->findChild<QLabel*>("caption")->text(), QString("液状化\n（開発中）"));
        QCOMPARE(s.findChild<QFrame*>("tile_slab")->findChild<QLabel*>("caption")->text(), QString("スラブ"));
        auto* label = liq->findChild<QLabel*>("caption");
        const QColor kinari("#EFEAE0"), ai_l("#E3EAF1");
        QCOMPARE(label->palette().color(QPalette::Window), kinari);
        // The event is sent straight to the tile, so the result does not depend on where the real
        // pointer is.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(liq, &enter);
        // Caption and tile have separate palettes; checking both catches a caption that keeps the
        // old colour.
        QCOMPARE(label->palette().color(QPalette::Window), ai_l);
        QCOMPARE(liq->palette().color(QPalette::Window), ai_l);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(liq, &leave);
        QCOMPARE(label->palette().color(QPalette::Window), kinari);
        QCOMPARE(liq->cursor().shape(), Qt::PointingHandCursor);
    }

    void tileClickStartsTheToolWithTheContract() {
        QTemporaryDir d;
        const QString record = d.filePath("rec.json");
        test::ScopedEnv to("TORVI_RECORD_TO", record);
        // A helper program that stands in for the tool. It writes its arguments, environment
        // values and working folder to the file named in TORVI_RECORD_TO. That variable is set
        // before the start so that the child process inherits it.
        const QString recorder = QDir(test::binary_dir()).filePath("tests/torvi_record_args");
        // Goes through the real launch function and replaces only the program, so the whole path
        // from click to child process is exercised.
        set_tool_starter([recorder](const QString& key, const QString& path,
                                    const std::optional<tool_mode::Near>& near, QObject* parent) {
            return tool_mode::launch(key, path, near, parent, recorder);
        });
        Suite s;
        // Moves the window to a chosen spot, so that the position handed to the tool is compared
        // with more than a default.
        s.move(120, 80);
        QVERIFY(QTest::qWaitForWindowExposed(&s));
        auto* tabs = s.findChild<QTabWidget*>("tabs");
        // The sbeam tile is not on the first tab, so its page is brought to the front before the
        // click.
        tabs->setCurrentIndex(1);
        auto* tile = s.findChild<QFrame*>("tile_sbeam");
        QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(10, 10));
        // The record is written by another process, so the check is repeated until the file can be
        // read as a filled object.
        QTRY_VERIFY_WITH_TIMEOUT(!read_record(record).isEmpty(), 10000);
        QJsonObject o = read_record(record);
        // A start without a file passes exactly two arguments, with no empty path at the end.
        QCOMPARE(o["args"].toArray(), (QJsonArray{"--tool", "sbeam"}));
        QCOMPARE(o["QX_NEAR"].toString(), QString("%1,%2,%3,%4").arg(s.x()).arg(s.y()).arg(s.width()).arg(s.height()));
        QCOMPARE(o["QX_NOTIFIED"].toString(), QString("1"));
        // The tool must run in its program's own folder. Both sides are made canonical so that
        // symbolic links cannot make equal folders differ.
        QCOMPARE(QDir(o["cwd"].toString()).canonicalPath(), QFileInfo(recorder).canonicalPath());

        // The file menu: an upper-case extension maps to its tool with the path as one argument.
        QFile::remove(record);
        // The path has a space, which would split it if the arguments were joined into one command
        // line. The file is never created, so the launcher must pass the path on without requiring
        // it to exist.
        const QString plan = d.filePath("計画 案/PLAN.RCS");
        prompter_->file_answers = {plan};
        s.open_file();
        // The earlier record was removed, so this wait cannot end on the data of the first start.
        QTRY_VERIFY_WITH_TIMEOUT(!read_record(record).isEmpty(), 10000);
        QCOMPARE(read_record(record)["args"].toArray(), (QJsonArray{"--tool", "slab", plan}));
        // Closing is refused while a tool runs, so the helper processes have to end first.
        QTRY_VERIFY_WITH_TIMEOUT(!s._tools_running(), 10000);
        QVERIFY(s.close());
    }

    void fileMenuRefusalsAndStartFailure() {
        Suite s;
        // Two answers for three calls: with the list used up, the third dialog counts as
        // cancelled.
        prompter_->file_answers = {"/tmp/plan.txt", "/tmp/noext"};
        s.open_file();
        s.open_file();
        s.open_file();  // cancelled: nothing
        // Each file dialog is logged as a message too. The sequence is dialog, error, dialog,
        // error, dialog, which makes 5 and puts the errors at 1 and 3.
        QCOMPARE(int(prompter_->messages.size()), 5);
        for (int i : {1, 3}) {
            QCOMPARE(prompter_->messages[size_t(i)].kind, QString("error"));
            QCOMPARE(prompter_->messages[size_t(i)].title, QString("TORVI"));
            QCOMPARE(prompter_->messages[size_t(i)].text, QString("対応していないファイルです。"));
        }
        QVERIFY(started_.empty());

        // A program path that does not exist makes the real launch fail.
        set_tool_starter([](const QString&, const QString&, const std::optional<tool_mode::Near>&, QObject* parent) {
            return tool_mode::launch("beam", {}, std::nullopt, parent, "/nonexistent/torvi");
        });
        prompter_->messages.clear();
        s._start("beam");
        QCOMPARE(int(prompter_->messages.size()), 1);
        QCOMPARE(prompter_->messages[0].title, QString("TORVI"));
        QVERIFY(prompter_->messages[0].text.startsWith("起動できませんでした。\n"));
        // Something must follow the fixed first line, so that the user also sees the reason for
        // the failure.
        QVERIFY(prompter_->messages[0].text.size() > QString("起動できませんでした。\n").size());
        // A failed start must not count as a running tool, or the window could no longer be
        // closed.
        QVERIFY(!s._tools_running());
        QVERIFY(s.close());
    }

    void realExecutableRunsAndEndsInToolMode() {
        set_tool_starter([](const QString& key, const QString& path, const std::optional<tool_mode::Near>& near,
                            QObject* parent) { return tool_mode::launch(key, path, near, parent, torvi_binary()); });
        Suite s;
        s._start("nosuch");
        // The process is found through the window because the starter receives the window as its
        // parent.
        auto procs = s.findChildren<QProcess*>();
        QCOMPARE(procs.size(), 1);
        QProcess* p = procs[0];
        QCOMPARE(p->program(), torvi_binary());
        QCOMPARE(p->arguments(), (QStringList{"--tool", "nosuch"}));
        // The program may end before this line is reached, so a process that has already finished
        // with code 1 is accepted as well.
        QVERIFY(p->state() != QProcess::NotRunning || p->exitCode() == 1);
        // The wait keeps the event loop running, which lets QProcess notice the end of the
        // program.
        QTRY_COMPARE_WITH_TIMEOUT(p->state(), QProcess::NotRunning, 20000);
        QCOMPARE(p->exitStatus(), QProcess::NormalExit);
        QCOMPARE(p->exitCode(), 1);  // no tool window is registered for the key
        QVERIFY(!s._tools_running());
    }

    void closingIsRefusedWhileAToolRuns() {
        // A process that keeps running until it is ended: the program in launcher mode.
        QPointer<QProcess> running;
        // Captures a local by reference, which is valid only because cleanup() removes the starter
        // before the next test.
        set_tool_starter([&running](const QString&, const QString&, const std::optional<tool_mode::Near>&,
                                    QObject* parent) {
            auto* p = new QProcess(parent);
            // Without arguments the program opens its own launcher window and stays, unlike a
            // start with an unknown key, which ends at once.
            p->start(torvi_binary(), {});
            if (!p->waitForStarted(10000)) throw std::runtime_error("no start");
            running = p;
            return p;
        });
        Suite s;
        s.show();
        s._start("slab");
        QVERIFY(running);
        // close() returns false when the window rejects the close event, and the window then stays
        // on screen.
        QVERIFY(!s.close());
        QVERIFY(s.isVisible());
        QCOMPARE(prompter_->messages.back().kind, QString("info"));
        QCOMPARE(prompter_->messages.back().title, QString("TORVI"));
        QCOMPARE(prompter_->messages.back().text,
                 QString("起動中のツールがあります。\nツールをすべて閉じてから終了してください。"));
        // The same through the menu's 終了.
        const size_t before = prompter_->messages.size();
        s.on_close();
        // Exactly one more message: the menu entry asks the same question as the window's close
        // button and must not report twice.
        QCOMPARE(prompter_->messages.size(), before + 1);
        QVERIFY(s.isVisible());

        running->kill();
        // kill() does not wait for the end. The event loop must run until the process state has
        // changed, or the next close() would still be refused.
        QTRY_COMPARE_WITH_TIMEOUT(running->state(), QProcess::NotRunning, 10000);
        QVERIFY(s.close());
        QVERIFY(!s.isVisible());
    }

    void dataFileArgumentStartsItsToolAfterTheWindow() {
        test::LocalHttpServer server;
        // Takes the place of the usage endpoint and answers 204 with an empty body.
        server.set_route("/mp/collect", {204, {}, "text/plain", 0});
        test::ScopedEnv mid("TORVI_GA_MEASUREMENT_ID", QString("G-1"));
        test::ScopedEnv secret("TORVI_GA_API_SECRET", QString("k"));
        test::ScopedEnv endpoint("TORVI_GA_ENDPOINT", server.url(""));
        // Configuration and environment must be complete before the launcher opens, because the
        // first usage event belongs to the launch itself.
        build_cfg::override_for_tests(false, true, {});

        QElapsedTimer clock;
        clock.start();
        // The window lives on the heap and is deleted by hand below; QPointer turns null if it is
        // destroyed earlier.
        QPointer<QWidget> w = startup::open_launcher({}, "/data/案 1.rcb");
        QVERIFY(qobject_cast<Suite*>(w.data()));
        QVERIFY(w->isVisible());
        QCoreApplication::processEvents();
        QVERIFY(started_.empty());  // not yet: the window comes first
        QTRY_COMPARE_WITH_TIMEOUT(int(started_.size()), 1, 5000);
        // Coarse Qt timers may fire slightly early, hence the allowance of 20 ms.
        QVERIFY(clock.elapsed() >= startup::DATA_FILE_DELAY_MS - 20);
        QCOMPARE(started_[0].key, QString("beam"));
        QCOMPARE(started_[0].path, QString("/data/案 1.rcb"));
        // The window's position goes along with a delayed start just as it does with a click.
        QVERIFY(started_[0].near.has_value());
        // Usage: "app_launch" then "tool_open" with the key.
        QTRY_COMPARE_WITH_TIMEOUT(server.requests().size(), 2, 10000);
        QVERIFY(server.requests()[0].body.contains("\"name\":\"app_launch\""));
        // The event is sent although the recording starter returned no process. Checking by index
        // also fixes the order of the two events.
        QVERIFY(server.requests()[1].body.contains("\"name\":\"tool_open\",\"params\":{\"tool\":\"beam\""));
        delete w.data();

        // The update notice is shown in an information box after the window.
        QPointer<QWidget> w2 = startup::open_launcher("新しい版を入れました", {});
        QTRY_VERIFY_WITH_TIMEOUT(!prompter_->messages.empty(), 3000);
        QCOMPARE(prompter_->messages.back().kind, QString("info"));
        QCOMPARE(prompter_->messages.back().title, QString("TORVI"));
        QCOMPARE(prompter_->messages.back().text, QString("新しい版を入れました"));
        // Leaves time for an unwanted tool start to be recorded. This window got no data file, so
        // the count stays at the 1 from the first window.
        QTest::qWait(600);
        QCOMPARE(int(started_.size()), 1);
        delete w2.data();
    }

    void newsItemsWithDatesAndLinks() {
        test::LocalHttpServer server;
        test::ScopedEnv site("TORVI_SITE_URL", server.url(""));
        // Each item stands for one rule: markup in the title, an id without a URL, no link at all,
        // a URL that is not a web address, and two items more than the panel shows.
        server.set_route("/news.json", {200,
            "{\"items\": ["
            "{\"date\": \"2026-01-05\", \"title\": \"<b>v2</b> を公開しました\", \"url\": \"https://torvi.example.org/n/1\"},"
            "{\"date\": \"2026-02-10\", \"title\": \"番号のお知らせ\", \"url\": \"\", \"id\": 12},"
            "{\"date\": \"2026-03-01\", \"title\": \"リンクのないお知らせ\"},"
            "{\"date\": \"2026-04-01\", \"title\": \"危険なリンク\", \"url\": \"javascript:alert(1)\"},"
            "{\"date\": \"2026-05-01\", \"title\": \"五つ目\", \"url\": \"https://x.example/5\"},"
            "{\"date\": \"2026-06-01\", \"title\": \"六つ目\"}]}", "application/json", 0});
        Suite s;
        QTRY_VERIFY_WITH_TIMEOUT(s.findChild<QLabel*>("news_title_0"), 5000);
        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(server.requests()[0].path, QByteArray("/news.json"));
        // The header names the program and its version, joined as UTF-8 bytes to match the type
        // the server stores.
        QCOMPARE(server.requests()[0].headers.value("user-agent"), "TORVI/" + build_cfg::version().toUtf8());
        // Once items are shown, the loading notice has to be gone.
        QCOMPARE(notice_text(s), QString());
        // Six items were sent and four are shown, with indexes 0 to 3, so index 4 must not exist.
        QVERIFY(!s.findChild<QLabel*>("news_title_4"));
        const QStringList dates{"2026/01/05", "2026/02/10", "2026/03/01", "2026/04/01"};
        for (int k = 0; k < 4; ++k) {
            auto* date = s.findChild<QLabel*>(QString("news_date_%1").arg(k));
            auto* title = s.findChild<QLabel*>(QString("news_title_%1").arg(k));
            QCOMPARE(date->text(), dates[k]);
            // As plain text the title appears letter by letter, so "<b>" stays visible and does
            // not turn the text bold.
            QCOMPARE(title->textFormat(), Qt::PlainText);
        }
        QCOMPARE(s.findChild<QLabel*>("news_title_0")->text(), QString("<b>v2</b> を公開しました"));
        // The underline marks a title that can be opened. Item 0 has a web URL and item 1 gets a
        // page built from its id; item 2 has neither, and the javascript URL of item 3 is not
        // accepted as a link.
        const bool underlined[] = {true, true, false, false};
        for (int k = 0; k < 4; ++k) {
            auto* title = s.findChild<QLabel*>(QString("news_title_%1").arg(k));
            QCOMPARE(title->font().underline(), underlined[k]);
            // All four titles are clicked, including the two without a link, which must add
            // nothing to opened_urls.
            QTest::mouseClick(title, Qt::LeftButton, {}, QPoint(3, 3));
        }
        // The date opens the same page as its title, which is why the id 12 address is expected
        // twice.
        QTest::mouseClick(s.findChild<QLabel*>("news_date_1"), Qt::LeftButton, {}, QPoint(3, 3));
        QCOMPARE(prompter_->opened_urls, (std::vector<QUrl>{QUrl("https://torvi.example.org/n/1"),
                                                            QUrl(server.url("/news-item.html?id=12")),
                                                            QUrl(server.url("/news-item.html?id=12"))}));
        prompter_->opened_urls.clear();
        QTest::mouseClick(s.findChild<QLabel*>("site_link"), Qt::LeftButton, {}, QPoint(3, 3));
        // The second menu holds no list of entries; triggering it opens the terms page directly.
        s.menuBar()->actions()[1]->trigger();
        QCOMPARE(prompter_->opened_urls, (std::vector<QUrl>{QUrl(server.url("")), QUrl(server.url("/terms.html"))}));

        // Screenshots of each tab with the news shown.
        auto* tabs = s.findChild<QTabWidget*>("tabs");
        for (int i = 0; i < tabs->count(); ++i) {
            // grab() paints the page in front, so the tab is switched before each picture.
            tabs->setCurrentIndex(i);
            QVERIFY(s.grab().save(test::screenshot_path(QString("launcher_tab_%1.png").arg(i + 1))));
        }
    }

    void newsNotices() {
        struct Case {
            const char* what;
            QByteArray body;
            int status;
            QString notice;
        };
        // A feed with an empty list is valid and has no news, while an object without a list
        // counts as failed. The status matters as well as the body: the rows "empty feed" and
        // "server error" send the same body but expect different notices. A latest version of "0"
        // is not newer, so it leaves the no-news line in place.
        const Case cases[] = {
            {"empty feed", R"({"items": []})", 200, news::NO_NEWS},
            {"empty object", "{}", 200, news::FAILED},
            {"not an object", "[1]", 200, news::FAILED},
            {"server error", R"({"items": []})", 500, news::FAILED},
            {"same version", R"({"items": [], "latest_version": "0"})", 200, news::NO_NEWS},
            {"newer version", R"({"items": [], "latest_version": "v9912312359", "download_url": "https://dl.example/"})",
             200, news::new_version_line("v9912312359")},
        };
        for (const Case& c : cases) {
            // Server, variable and window are made anew for each row. They are destroyed in
            // reverse order, so the window goes before the server it talks to.
            test::LocalHttpServer server;
            test::ScopedEnv site("TORVI_SITE_URL", server.url(""));
            server.set_route("/news.json", {c.status, c.body, "application/json", 0});
            Suite s;
            // The reply can only be handled once the event loop runs, so directly after
            // construction the loading text is still there.
            QCOMPARE(notice_text(s), news::LOADING);
            QTRY_VERIFY_WITH_TIMEOUT(notice_text(s) != news::LOADING, 5000);
            QCOMPARE(notice_text(s), c.notice);
        }
        // The new-version line opens the download page.
        test::LocalHttpServer server;
        test::ScopedEnv site("TORVI_SITE_URL", server.url(""));
        // There is no download_url here, so the click below is expected to open the site's start
        // page. The item shows that news and the version line can appear together.
        server.set_route("/news.json", {200, R"({"items": [{"date": "2026-01-05", "title": "t"}],
            "latest_version": "v9912312359"})", "application/json", 0});
        Suite s;
        QTRY_VERIFY_WITH_TIMEOUT(notice_text(s) == news::new_version_line("v9912312359"), 5000);
        QVERIFY(s.findChild<QLabel*>("news_title_0"));
        auto* notice = s.findChild<QLabel*>("notice");
        QCOMPARE(notice->palette().color(QPalette::WindowText), QColor("#C2462E"));
        QTest::mouseClick(notice, Qt::LeftButton, {}, QPoint(3, 3));
        QCOMPARE(prompter_->opened_urls, (std::vector<QUrl>{QUrl(server.url(""))}));
        QVERIFY(s.grab().save(test::screenshot_path("launcher_new_version.png")));
    }

    void newsFailsWithinTheLimit() {
        // Nothing listens on the port.
        {
            // A refused connection has to give the same notice as a bad answer. The block ends
            // this window and its variable before the second case sets its own.
            test::ScopedEnv site("TORVI_SITE_URL",
                                 QString("http://127.0.0.1:%1").arg(test::LocalHttpServer::closed_port()));
            Suite s;
            QTRY_COMPARE_WITH_TIMEOUT(notice_text(s), news::FAILED, 5000);
            // Tiles still start tools.
            QTest::mouseClick(s.findChild<QFrame*>("tile_slab"), Qt::LeftButton, {}, QPoint(5, 5));
            // The recording starter notes the click at once, so no waiting is needed.
            QCOMPARE(int(started_.size()), 1);
        }
        // A server that does not answer in time.
        test::LocalHttpServer server;
        test::ScopedEnv site("TORVI_SITE_URL", server.url(""));
        // The answer would come after 3000 ms, but the wait below gives up at 2500 ms. The failure
        // can therefore only come from the 200 ms limit, not from a late reply.
        server.set_route("/news.json", {200, R"({"items": []})", "application/json", 3000});
        // Set before the window is constructed, since its request starts from there.
        Suite::set_news_time_limit(200);
        Suite s;
        QTRY_COMPARE_WITH_TIMEOUT(notice_text(s), news::FAILED, 2500);
    }

    void longTitlesMakeTheWindowTallerNotWider() {
        test::LocalHttpServer server;
        test::ScopedEnv site("TORVI_SITE_URL", server.url(""));
        // 12 characters repeated 8 times give 96, too long for one line of the panel.
        const QString long_title = QString("長いお知らせの題名です。").repeated(8);
        QJsonArray items;
        // The fixed "0" before the day works because i + 1 stays below 10; the dates run from
        // 2026-01-01 to 2026-01-04.
        for (int i = 0; i < 4; ++i) items.append(QJsonObject{{"date", "2026-01-0" + QString::number(i + 1)}, {"title", long_title}});
        server.set_route("/news.json", {200, QJsonDocument(QJsonObject{{"items", items}}).toJson(), "application/json", 0});
        Suite s;
        // Taken before the event loop has delivered the news, so it is the size without any items.
        const QSize before = s.size();
        QTRY_VERIFY_WITH_TIMEOUT(s.findChild<QLabel*>("news_title_3"), 5000);
        QCOMPARE(s.width(), before.width());
        QVERIFY(s.height() > before.height());
        // The window must be fixed again at its new height; with the old limits it could not have
        // grown.
        QCOMPARE(s.minimumSize(), s.maximumSize());
        QVERIFY(s.grab().save(test::screenshot_path("launcher_long_news.png")));
    }

    void emblemsScreenshot() {
        // The nine tile emblems at their size and enlarged, with the pictograms on 48 units.
        const int n = 9, cell = 180;
        // Nine cells of 180 give a picture 1620 wide, one column per tool.
        QImage img(n * cell, 240, QImage::Format_ARGB32);
        img.fill(QColor("#EFEAE0"));
        QPainter p(&img);
        int i = 0;
        for (const auto& tab : suite::TABS())
            for (const QString& key : tab.keys) {
                // The pointer is used unchecked, so every key in the tabs must also be in the tool
                // table.
                const QString kind = suite::find_tool(key)->kind;
                // Each save and restore pair undoes the shifts, so column i always starts at i *
                // 180 + 10. Without it the offsets would add up from tool to tool.
                p.save();
                p.translate(i * cell + 10, 10);
                emblems::draw_kamon(p, kind, tab.color);
                // Moves from the emblem to the pictogram, whose 48 units then cover x = 60 to 108
                // within the cell.
                p.translate(50, 0);
                emblems::draw_icon(p, kind, tab.color);
                p.restore();
                p.save();
                p.translate(i * cell + 10, 70);
                // Scaling comes after the shift, so the offset itself is not enlarged by 4.
                p.scale(4, 4);
                emblems::draw_kamon(p, kind, tab.color);
                p.restore();
                // The key is written in a strip from y = 218 to 232, close to the lower edge of
                // the 240 high picture.
                p.drawText(QRect(i * cell, 232 - 14, cell, 14), Qt::AlignCenter, key);
                ++i;
            }
        // The painter must let go of the image before it is saved, and before the image is
        // destroyed.
        p.end();
        // Confirms that the tabs together hold all nine tools, so no column of the picture stays
        // empty.
        QCOMPARE(i, 9);
        QVERIFY(img.save(test::screenshot_path("launcher_emblems.png")));
    }
};

// Creates the application object and runs the slots. The class is declared in a .cpp file, so the
// moc output has to be included below; without it the members added by Q_OBJECT would have no
// definition.
QTEST_MAIN(SuiteWindowTest)
#include "suite_window_test.moc"
