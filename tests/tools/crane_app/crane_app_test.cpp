// The crane window offscreen: when it calculates (counted through its engine hook), the cache,
// the case commands, the data file, the input form and the section window.
#include <memory>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QShortcut>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include "common/conditions/judge.h"
#include "common/screen.h"
#include "common/theme.h"
#include "core/data_file.h"
#include "launcher/tool_mode.h"
#include "tests/support/test_support.h"
#include "tests/tools/tool_window_test.h"
#include "tools/crane/crane_app.h"

using namespace torvi;
using namespace torvi::crane;

namespace {

// A result that the engine did not spend time on; its verdict follows the judgement limit, as a
// ratio of 0.95 would.
CraneResultPtr quick_result(const ojson&) {
    // With the limit at 1.0 this verdict is OK, and at 0.9 it is NG; the test of the judgement
    // limit relies on 0.95 lying between the two.
    auto r = std::make_shared<CraneResult>();
    r->all_ok = judge::ok(0.95);
    return r;
}

// Colours as the theme paints them.
QString painted(const char* c) { return theme::map_color(QColor(QString::fromUtf8(c))).name(); }

}  // namespace

// Each private slot is one test; the helpers above them are ordinary methods and are not run by Qt
// Test. The window `w`, the temporary folder `dir`, `file()` and the recorded messages `rp` come
// from the WindowState base, and `calls` counts engine runs over all windows made in a test.
class CraneAppTest : public QObject, test::WindowState<CraneApp> {
    Q_OBJECT

    int calls = 0;

    // A window whose engine calls are counted; `real` runs the crane engine, else a quick one.
    CraneApp& open(const QString& path = {}, bool real = false) {
        // The new window is built before the assignment destroys the old one, so a test may call
        // open() again to start over with another file.
        w = make(path, real);
        return *w;
    }
    // Builds a window that the caller owns, for tests that need a second one beside `w`. Both
    // windows add to the same `calls`.
    std::unique_ptr<CraneApp> make(const QString& path = {}, bool real = false) {
        auto app = std::make_unique<CraneApp>();
        // The hook is set before init(), so a calculation made during loading would be counted
        // too. It captures the fixture, which therefore has to outlive the window. The count rises
        // before the engine runs, so a call that ends in an engine error counts as well.
        app->engine = [this, real](const ojson& c) {
            ++calls;
            return real ? calculate(c) : quick_result(c);
        };
        app->init(path);
        app->show();
        return app;
    }
    QLineEdit* entry(const QString& key, CraneApp* app = nullptr) const {
        // Input widgets carry the object name "var:" plus their key. Without `app` the lookup uses
        // `w`, so open() must have been called; an unknown key gives null.
        return (app ? app : w.get())->findChild<QLineEdit*>("var:" + key);
    }
    QComboBox* combo(const QString& key) const { return w->findChild<QComboBox*>("var:" + key); }
    QCheckBox* box(const QString& key) const { return w->findChild<QCheckBox*>("var:" + key); }
    // Replaces the whole text in one step, as pasting over a selection would, so the window does
    // not see a partial value such as "2" on the way to "200". An empty text is reached by
    // deleting the selection with Backspace.
    void type(QLineEdit* e, const QString& text) {
        e->setFocus();
        e->selectAll();
        if (text.isEmpty()) QTest::keyClick(e, Qt::Key_Backspace);
        else e->insert(text);
    }
    void choose(QComboBox* b, const QString& text) {
        const int i = b->findText(text);
        // A failed check in a helper returns only from the helper: the test is marked failed, but
        // its following lines still run.
        QVERIFY2(i >= 0, qPrintable(text));
        b->setCurrentIndex(i);
        // setCurrentIndex() does not emit activated(), which Qt keeps for a choice by the user. It
        // is emitted by hand, also when the index was already current, so choosing the shown entry
        // again counts as a choice.
        emit b->activated(i);
    }
    void spin(QSpinBox* s, int n) { s->setValue(n); }
    QString status() const { return w->status_text(); }
    void press_f5() {
        // The shortcut's signal is emitted directly, so the test does not depend on the offscreen
        // window being active and receiving the key.
        for (QShortcut* sc : w->findChildren<QShortcut*>())
            if (sc->key() == QKeySequence(Qt::Key_F5)) emit sc->activated();
    }
    // Only the saving of the picture is checked; its content is not compared with anything.
    void grab(QWidget* win, const QString& name) { QVERIFY(win->grab().save(test::screenshot_path(name))); }

private slots:
    // Qt Test calls this before each test. The registered sections and the judgement limit are
    // shared by the whole process, so a value left by one test would otherwise reach the next.
    void init() {
        make_state();
        forget_custom();
        judge::reset();
        calls = 0;
    }
    void cleanup() {
        // The window is destroyed first, while the state it was made under still exists.
        w.reset();
        forget_custom();
        drop_state();
    }

    // ---- window and recalculation ----

    void opensOnTheSampleWaitingAndCalculatesOnceForTheResultTabs() {
        open({}, true);
        QCOMPARE(w->windowTitle(), QStringLiteral("無題 - クレーン走行荷重の応力計算"));
        QCOMPARE(w->size(), QSize(1180, 720));
        QCOMPARE(w->minimumSize(), QSize(1000, 640));
        const QStringList tabs = {"基本入力", "応力計算", "変位計算", "断面算定", "計算過程"};
        QCOMPARE(w->nb->count(), 5);
        for (int i = 0; i < 5; ++i) QCOMPARE(w->nb->tabText(i), tabs[i]);
        QCOMPARE(status(), QString::fromUtf8(MSG_WAITING));
        QCOMPARE(w->status_color(), painted("#888888"));
        // Opening on the input tab only announces that a calculation is waiting; the engine has
        // not run yet.
        QCOMPARE(calls, 0);
        QVERIFY(!w->dirty());
        grab(w.get(), "crane_app_sample.png");
        w->nb->setCurrentIndex(1);
        // Switching to a result tab calculates at once, without a timer, so the count can be
        // compared directly.
        QCOMPARE(calls, 1);
        QVERIFY(status().startsWith(QStringLiteral("総合判定 ")));
        QVERIFY(w->crane_result);
        w->nb->setCurrentIndex(3);
        // The case has not changed since the first result tab, so another result tab shows the
        // same result without a second call.
        QCOMPARE(calls, 1);
    }

    void theReportTakesItsResultsFromTheWindowsCache() {
        open({}, true);
        w->nb->setCurrentIndex(1);
        QCOMPARE(calls, 1);
        const QString html = w->build_report();
        QCOMPARE(calls, 1);  // the shown case's result came from the cache
        QVERIFY(html.contains(QStringLiteral("<div class=\"case\">")));
        // The real engine is used in this test so that the report is built from an actual result;
        // the error text would mean that the case was printed as refused.
        QVERIFY(!html.contains(QStringLiteral("入力エラー")));
    }

    void typingOnAResultTabCalculatesOnceAfterTheQuietTime() {
        open();
        w->nb->setCurrentIndex(3);
        // The first visit to a result tab calculates immediately; only the edits that follow are
        // delayed.
        QCOMPARE(calls, 1);
        ent_keys(QStringLiteral("abc"));
        // Three keys, one pending recalculation 500 ms after the last.
        QCOMPARE(calls, 1);
        QVERIFY(w->_after->isActive());
        QCOMPARE(w->_after->interval(), 500);
        // The title is part of the cache key, so a changed title alone needs a new engine call,
        // and the count goes from 1 to 2.
        QTRY_COMPARE(calls, 2);
        QVERIFY(!w->_after->isActive());
        QCOMPARE(w->case_title(0), QStringLiteral("サンプルabc"));
        QVERIFY(w->dirty());
    }
    void ent_keys(const QString& keys) {
        w->ent_title->setFocus();
        // Moves the cursor to the end without selecting, so the keys are appended. Unlike type(),
        // each key is a separate edit, which is what shows that repeated edits end in a single
        // calculation.
        w->ent_title->end(false);
        QTest::keyClicks(w->ent_title, keys);
    }

    void editsOnTheInputTabOnlyWaitAndF5CalculatesThere() {
        open();
        type(entry("L0"), QStringLiteral("7"));
        QCOMPARE(status(), QString::fromUtf8(MSG_WAITING));
        // On the input tab no timer is started: the edit leaves the result out of date until F5 or
        // a result tab asks for it.
        QVERIFY(!w->_after->isActive());
        QCOMPARE(calls, 0);
        press_f5();
        QCOMPARE(calls, 1);
        QCOMPARE(status(), QStringLiteral("総合判定 OK"));
        // Calculated: opening a result tab now calculates nothing.
        w->nb->setCurrentIndex(2);
        QCOMPARE(calls, 1);
    }

    void casesShareTheCacheUntilTwentyOthersWereCalculated() {
        open();
        w->nb->setCurrentIndex(1);
        QCOMPARE(calls, 1);
        // The title is changed for a moment so that the copy appended below differs from the first
        // case only in its title. That is enough for a separate cache entry.
        w->case_()["title"] = "second";
        w->cases.push_back(w->case_());
        w->case_()["title"] = "サンプル";
        // Showing a case asks for its calculation 10 ms later.
        w->goto_case(1);
        QTRY_COMPARE(calls, 2);
        w->goto_case(0);
        // Waits until the shown case has its result again. Both cases are in the cache by now, so
        // going back and forth leaves the count at 2.
        QTRY_VERIFY(!w->stale());
        w->goto_case(1);
        QTRY_VERIFY(!w->stale());
        QCOMPARE(calls, 2);
        QCOMPARE(status(), QStringLiteral("総合判定 OK"));
        // Key order does not matter: the same content read in another order hits the entry.
        ojson reordered = ojson::object();
        // ojson keeps its keys in insertion order, so walking the case backwards gives equal
        // content in the opposite order.
        const ojson& c = w->case_();
        for (auto it = c.rbegin(); it != c.rend(); ++it) reordered[it.key()] = it.value();
        QCOMPARE(CraneApp::cache_key(reordered), CraneApp::cache_key(c));
        // Twenty other cases push the first one out (a hit does not renew it).
        for (int k = 0; k < 20; ++k) {
            ojson other = w->cases[0];
            other["title"] = "other " + std::to_string(k);
            // Calls the cache directly without showing the case, so each new title costs exactly
            // one engine call.
            w->calc_cached(other);
        }
        // 2 calls from before plus 20 new titles make 22; returning to the first case then needs
        // the 23rd, because its entry is gone.
        QCOMPARE(calls, 22);
        w->goto_case(0);
        QTRY_COMPARE(calls, 23);
    }

    void theLimitRecalculatesAfter200msAndTheVerdictFollowsIt() {
        open();
        w->nb->setCurrentIndex(1);
        QCOMPARE(status(), QStringLiteral("総合判定 OK"));
        w->judge_win->show_panel();
        auto* row = w->judge_win->findChild<QGroupBox*>();
        QVERIFY(row);
        auto* e = row->findChild<QLineEdit*>();
        e->selectAll();
        QTest::keyClicks(e, QStringLiteral("0.9"));
        // The keys have arrived but the calculation is delayed, so the count is still that of the
        // tab change.
        QCOMPARE(calls, 1);
        // The limit is stored in the data file, so changing it leaves something to save.
        QVERIFY(w->dirty());
        // The case itself is unchanged, so this second call also shows that a result judged under
        // the old limit is not taken from the cache. Three keys again give one calculation.
        QTRY_COMPARE(calls, 2);
        // The quick engine's ratio of 0.95 passed at 1.0 and now exceeds 0.9.
        QCOMPARE(status(), QStringLiteral("総合判定 NG"));
        QCOMPARE(w->status_color(), painted("#d00000"));
        grab(w->judge_win, "crane_judge_win.png");
        QCOMPARE(w->judge_win->windowTitle(), QStringLiteral("共通条件 - クレーン走行荷重の応力計算"));
        QCOMPARE(w->judge_win->size(), QSize(520, 200));
    }

    // ---- cases and data file ----

    void newCaseIsBlankWithTheCommonSettingsAndCalculatesNothing() {
        open();
        // Modulus, division count and step are given values unlike the sample's, so the checks
        // below can tell values carried over from the previous case from defaults.
        type(entry("E"), QStringLiteral("200000"));
        type(entry("ndiv"), QStringLiteral("50"));
        w->case_()["step"] = 0.02;
        w->add_case();
        const ojson& c = w->case_();
        QCOMPARE(w->idx(), 1);
        QVERIFY(c.value("blank", false));
        QCOMPARE(QString::fromStdString(c["title"].get<std::string>()), QString());
        QCOMPARE(c["E"].get<double>(), 200000.0);
        QCOMPARE(c["ndiv"].get<int>(), 50);
        QCOMPARE(c["step"].get<double>(), 0.02);
        QCOMPARE(c["w_dead"].get<double>(), 1.5);
        for (const char* k : {"title", "mark", "L0", "P0", "a1", "ax0"}) QVERIFY2(entry(k)->text().isEmpty(), k);
        for (const char* k : {"sec", "steel", "fix_L", "fix_R"}) QVERIFY2(combo(k)->currentText().isEmpty(), k);
        QCOMPARE(entry("E")->text(), QStringLiteral("200000"));
        // The case stores the step in metres and the form shows millimetres: 0.02 becomes 20.
        QCOMPARE(entry("step_mm")->text(), QStringLiteral("20"));
        QVERIFY(w->lbl_train->text().isEmpty());
        grab(w.get(), "crane_app_blank.png");
        w->nb->setCurrentIndex(1);
        QCOMPARE(status(), QString::fromUtf8(MSG_CHECK_INPUT));
        // A blank case is stopped before the engine, so even opening a result tab leaves the count
        // at 0 and there is no result.
        QCOMPARE(calls, 0);
        QVERIFY(!w->crane_result);
    }

    void aBlankCaseIsSavedAndReopenedBlank() {
        open();
        w->add_case();
        const QString p = dir->filePath("blank.crn");
        // Writes straight to the given path, so no file dialog is involved.
        QVERIFY(w->_write(p));
        const ojson d = read_json_file(p);
        QCOMPARE(QString::fromStdString(d["app"].get<std::string>()), QStringLiteral("ZovivAviz"));
        QCOMPARE(d["version"].get<int>(), 2);
        QCOMPARE(d["judge_limit"].get<double>(), 1.0);
        // Index 1 is the added case; the sample, at index 0, is saved in front of it.
        QVERIFY(d["cases"][1]["blank"].get<bool>());
        // Clears the window first, so that the two cases found afterwards can only have come from
        // the file.
        w->new_file();
        w->open_file(p);
        QCOMPARE(w->case_count(), 2);
        w->goto_case(1);
        QVERIFY(w->case_().value("blank", false));
        QVERIFY(entry("L0")->text().isEmpty());
    }

    void anEmptyCaseListIsRefusedAndTheDataStays() {
        open();
        // An unsaved edit is made first, so the test can show that a refused file replaces neither
        // the data nor the changed mark.
        type(entry("mark"), QStringLiteral("G1"));
        w->open_file(file("empty.crn", R"({"app": "ZovivAviz", "version": 2, "cases": []})"));
        QCOMPARE(rp->messages.size(), size_t(1));
        QCOMPARE(rp->messages[0].title, QStringLiteral("クレーン走行荷重の応力計算"));
        QCOMPARE(rp->messages[0].text, QStringLiteral("ファイルを開けませんでした。\n検討データがありません"));
        QCOMPARE(w->case_title(0), QStringLiteral("サンプル"));
        QCOMPARE(entry("mark")->text(), QStringLiteral("G1"));
        QVERIFY(w->dirty());
    }

    void theLimitIsResetByNewDataAndReadFromFiles() {
        struct Row {
            const char* json;
            double limit;
        };
        // A missing limit, 0 and null all fall back to 1.0; only the usable 0.9 is taken over.
        const Row rows[] = {
            {R"({"cases": [{"title": "A"}], "judge_limit": 0.9})", 0.9},
            {R"({"cases": [{"title": "A"}]})", 1.0},
            {R"({"cases": [{"title": "A"}], "judge_limit": 0})", 1.0},
            {R"({"cases": [{"title": "A"}], "judge_limit": null})", 1.0},
        };
        open();
        for (const Row& r : rows) {
            // Set before each file to a value that none of the rows expects, so a limit that was
            // simply left alone would fail the comparison.
            judge::set_limit(0.8);
            w->open_file(file("lim.crn", r.json));
            QCOMPARE(judge::LIMIT, r.limit);
        }
        judge::set_limit(0.8);
        w->new_file();
        QCOMPARE(judge::text(), QStringLiteral("1.00"));
        // New data starts from a case titled CG1 with a 6 m span; it is neither the sample nor the
        // blank case that add_case() makes.
        QCOMPARE(w->case_title(0), QStringLiteral("CG1"));
        QVERIFY(!w->case_().value("blank", false));
        QCOMPARE(entry("L0")->text(), QStringLiteral("6"));
        QVERIFY(!w->dirty());
    }

    void toolModeOpensTheSampleAndAGivenFile() {
        const auto& reg = tool_mode::registry();
        QVERIFY(reg.count("crane"));
        // build_tool() hands over a window the test has to delete, hence the unique_ptr; the cast
        // shows that the registry entry really builds the crane window.
        std::unique_ptr<QMainWindow> plain(tool_mode::build_tool("crane", {}, reg.at("crane")));
        auto* app = qobject_cast<CraneApp*>(plain.get());
        QVERIFY(app);
        QCOMPARE(app->case_title(0), QStringLiteral("サンプル"));
        const QString p = file("given.crn", R"({"cases": [{"title": "given", "spans": [{"L": 8}]}], "judge_limit": 0.9})");
        std::unique_ptr<QMainWindow> given(tool_mode::build_tool("crane", p, reg.at("crane")));
        app = qobject_cast<CraneApp*>(given.get());
        QCOMPARE(app->case_title(0), QStringLiteral("given"));
        QCOMPARE(app->windowTitle(), QStringLiteral("given.crn - クレーン走行荷重の応力計算"));
        // open() is not called in this test, so there is no `w` and the window has to be passed to
        // entry().
        QCOMPARE(entry("L0", app)->text(), QStringLiteral("8"));
        QVERIFY(rp->messages.empty());
    }

    // Every file of the crane corpus opens in the window or is refused with a message; every
    // case of an opened file is shown and calculated (with the real engine) without an
    // exception escaping: a verdict, or the engine's message, or the blank case's notice.
    void corpusOpensOrIsRefused() {
        open({}, true);
        const QDir corpus(test::source_dir() + "/tests/fuzz/crane/crn");
        const QStringList files = corpus.entryList({"*.crn"}, QDir::Files);
        // An empty or misplaced corpus folder would let the loop pass without checking anything.
        QVERIFY(!files.isEmpty());
        int refused = 0;
        // The result tab stays in front for the whole loop, so opening a file or changing a case
        // also goes through the display of results.
        w->nb->setCurrentIndex(1);
        for (const QString& f : files) {
            rp->messages.clear();
            w->open_file(corpus.filePath(f));
            // The window takes over the path only when the file was opened, so comparing it tells
            // an accepted file from a refused one. A refused file must leave exactly one message,
            // an accepted one none.
            if (w->path() == corpus.filePath(f)) {
                QVERIFY2(rp->messages.empty(), qPrintable(f));
                for (int i = 0; i < w->case_count(); ++i) {
                    w->goto_case(i);
                    // Calculates now instead of waiting for the delayed calculation that
                    // goto_case() asks for, so the status read next belongs to this case.
                    w->recalc();
                    const QString st = status();
                    QVERIFY2(st.startsWith(QStringLiteral("総合判定 ")) || st.startsWith(QStringLiteral("入力エラー：")) ||
                                 st == QString::fromUtf8(MSG_CHECK_INPUT),
                             qPrintable(f + ": " + st));
                }
            } else {
                QCOMPARE(rp->messages.size(), size_t(1));
                QVERIFY2(rp->messages[0].text.startsWith(QStringLiteral("ファイルを開けませんでした。\n")), qPrintable(f));
                ++refused;
            }
        }
        // Makes sure that the corpus still reaches the refusal branch at least once.
        QVERIFY(refused > 0);
    }

    void anEngineErrorIsShownAndTheCorrectedCaseCalculatesOnTheNextResultTab() {
        open({}, true);
        // The form accepts a second span of 0 and the engine refuses it, which is the difference
        // between this error and an entry that the form itself rejects.
        type(entry("L1"), QStringLiteral("0"));
        w->nb->setCurrentIndex(1);
        QVERIFY(status().startsWith(QStringLiteral("入力エラー：")));
        QCOMPARE(w->status_color(), painted("#d00000"));
        // No earlier result may remain beside the error message.
        QVERIFY(!w->crane_result);
        w->nb->setCurrentIndex(0);
        type(entry("L1"), QStringLiteral("6"));
        QCOMPARE(status(), QString::fromUtf8(MSG_WAITING));
        w->nb->setCurrentIndex(4);
        // One call ended in the error and one calculated the corrected case; the edit on the input
        // tab in between cost nothing.
        QCOMPARE(calls, 2);
        QVERIFY(status().startsWith(QStringLiteral("総合判定 ")));
    }

    // The engine fixtures of absurd values (a wheel of 1e308 kN, a span of 1e-300 m, 10¹⁵
    // divisions): every result tab and every chart tab opens on each case, the window neither
    // dies nor hangs, and each case shows the engine's message or its verdict.
    void absurdValuesShowTheEnginesMessageOnEveryTab() {
        const QString f = test::source_dir() + "/tests/fuzz/crane/crn/good_absurd_values.crn";
        // For each case of the file the list holds either "ok" or a text that the engine's message
        // must contain.
        const ojson want = read_json_file(test::source_dir() + "/tests/fuzz/crane/crn/expect.json")["good_absurd_values.crn"];
        open(f, true);
        // The expectations are matched by position, so the counts must agree before they are
        // indexed.
        QCOMPARE(w->case_count(), int(want.size()));
        QList<QTabWidget*> inner = w->findChildren<QTabWidget*>();
        // Leaves only the tab widgets nested inside the result pages; the main one is stepped
        // separately, starting at 1 because 0 is the input tab.
        inner.removeAll(w->nb);
        for (int i = 0; i < w->case_count(); ++i) {
            w->goto_case(i);
            const std::string expected = want[size_t(i)].get<std::string>();
            for (int t = 1; t < w->nb->count(); ++t) {
                w->nb->setCurrentIndex(t);
                for (QTabWidget* tabs : inner)
                    for (int k = 0; k < tabs->count(); ++k) tabs->setCurrentIndex(k);
                // Lets pending paint events and due timers run, so a page that cannot cope with
                // the values fails here and not after the test.
                QApplication::processEvents();
                const QString st = status();
                if (expected == "ok") {
                    QVERIFY2(st.startsWith(QStringLiteral("総合判定 ")), qPrintable(st));
                } else {
                    QVERIFY2(st.startsWith(QStringLiteral("入力エラー：")) && st.contains(QString::fromStdString(expected)),
                             qPrintable(QString::number(i) + ": " + st));
                    QVERIFY(!w->crane_result);
                }
            }
            if (i == 5) grab(w.get(), QStringLiteral("crane_wheel_1e308.png"));
        }
    }

    // ---- input form ----

    void theSampleShowsItsFieldsAndTrainLabel() {
        open();
        QCOMPARE(entry("title")->text(), QStringLiteral("サンプル"));
        QCOMPARE(w->sp_spans->value(), 2);
        QCOMPARE(entry("L0")->text(), QStringLiteral("6"));
        QCOMPARE(entry("L1")->text(), QStringLiteral("6"));
        // The L2 entry exists although the case has two spans: rows beyond the count are hidden,
        // not removed. isVisibleTo() asks about the row itself, whether or not the window is on
        // screen.
        QVERIFY(entry("L1")->isVisibleTo(w.get()) && !entry("L2")->isVisibleTo(w.get()));
        QCOMPARE(entry("ax0")->text(), QStringLiteral("X1"));
        QCOMPARE(entry("ax2")->text(), QStringLiteral("X3"));
        QCOMPARE(combo("sec")->currentText(), QStringLiteral("H-588x300x12x20"));
        QCOMPARE(w->group_text(), QStringLiteral("H-中幅"));
        QCOMPARE(combo("steel")->currentText(), QStringLiteral("SS400"));
        QCOMPARE(w->sp_wheels->value(), 2);
        QCOMPARE(entry("P0")->text(), QStringLiteral("120"));
        QCOMPARE(entry("P1")->text(), QStringLiteral("120"));
        QCOMPARE(entry("a0")->text(), QStringLiteral("0"));
        QCOMPARE(entry("a1")->text(), QStringLiteral("3.2"));
        QCOMPARE(entry("Pw0")->text(), QStringLiteral("12"));
        QCOMPARE(entry("Pw1")->text(), QStringLiteral("12"));
        // With the 10 % box on, Pw is derived from P (120 gives 12) and cannot be typed. The first
        // wheel is the origin of the spacings, so its 0 is locked too.
        QVERIFY(!entry("Pw0")->isEnabled() && !entry("a0")->isEnabled() && entry("a1")->isEnabled());
        QCOMPARE(entry("step_mm")->text(), QStringLiteral("10"));
        QCOMPARE(entry("ndiv")->text(), QStringLiteral("100"));
        // The length is the second wheel's spacing, 3.2 m; the totals are 120 + 120 = 240 and 12 +
        // 12 = 24.
        QCOMPARE(w->lbl_train->text(), QStringLiteral("車輪列の長さ 3.20 m、総荷重 P 240.0 kN・Pw 24.0 kN"));
        // A = 2(300·20) + (588 − 40)·12 + (4 − π)·13² = 18 721.0 mm² → 18721e-6 · 77 = 1.44 kN/m.
        QCOMPARE(w->lbl_selfwt->text(), QStringLiteral("＝ 1.44 kN/m"));
    }

    void spanAndWheelCountsCopyTheLastRow() {
        open();
        spin(w->sp_spans, 3);
        QCOMPARE(w->case_()["spans"].size(), size_t(3));
        // The third span takes the 6 m of the second.
        QCOMPARE(w->case_()["spans"][2]["L"].get<double>(), 6.0);
        QCOMPARE(entry("ax3")->text(), QStringLiteral("X4"));
        // Axes stand at the ends of the spans, so there is one more than spans: 3 spans need 4,
        // hence the new X4.
        QCOMPARE(w->case_()["axes"].size(), size_t(4));
        QVERIFY(entry("L2")->isVisibleTo(w.get()));
        spin(w->sp_spans, 1);
        QCOMPARE(w->case_()["spans"].size(), size_t(1));
        QVERIFY(!entry("L1")->isVisibleTo(w.get()) && !entry("ax2")->isVisibleTo(w.get()));
        // A single span still has an axis at its far end, so ax1 stays while L1 and ax2 disappear.
        QVERIFY(entry("ax1")->isVisibleTo(w.get()));
        spin(w->sp_wheels, 3);
        const ojson& wh = w->case_()["wheels"];
        QCOMPARE(wh.size(), size_t(3));
        QCOMPARE(wh[2]["P"].get<double>(), 120.0);
        // Only the load follows the last wheel. Its spacing was 3.2 m, but the added wheel starts
        // at 3 m.
        QCOMPARE(wh[2]["a"].get<double>(), 3.0);
        QCOMPARE(entry("a2")->text(), QStringLiteral("3"));
        QVERIFY(w->dirty());
    }

    void spanEntriesAreReadAsTheFormSays() {
        struct Row {
            const char* key;
            const char* text;
            const char* field;
            double stored;
        };
        // The count n is cut to a whole number and held at 0 or above: 2.7 gives 2, and -1 or an
        // empty entry gives 0. An empty lb is also stored as 0, while 3.5 keeps its fraction.
        const Row rows[] = {
            {"n0", "2.7", "n", 2}, {"n0", "-1", "n", 0}, {"n0", "", "n", 0}, {"lb0", "", "lb", 0}, {"lb0", "3.5", "lb", 3.5},
        };
        open();
        for (const Row& r : rows) {
            type(entry(r.key), QString::fromUtf8(r.text));
            QCOMPARE(w->case_()["spans"][0][r.field].get<double>(), r.stored);
        }
        type(entry("lb0"), QString());
        // Refills the form from the stored case: the 0 that stands for no entry in lb is shown as
        // empty again, not as "0".
        w->load_case();
        QVERIFY(entry("lb0")->text().isEmpty());
    }

    // A condition out of its range keeps the last calculation; an entry that does not read
    // leaves no result of the value it no longer shows.
    void refusedConditionsKeepTheLastResult() {
        struct Row {
            const char* key;
            const char* text;
            bool reads;
        };
        // `reads` separates a number outside its range, such as a division count of 0, from a text
        // that gives no number, such as "x" or an empty length. The first keeps the old result,
        // the second drops it.
        const Row rows[] = {{"ndiv", "0", true},      {"E", "0", true}, {"w_dead", "-1", true},
                            {"defl_limit", "0", true}, {"L0", "", false}, {"P0", "x", false}};
        open();
        w->nb->setCurrentIndex(1);
        // Holding the shared pointer lets the loop check that the very same result object is still
        // shown, not just an equal one.
        const CraneResultPtr kept = w->crane_result;
        QVERIFY(kept);
        for (const Row& r : rows) {
            // Each row starts from a form and a result that match the stored case, so the previous
            // row's refusal does not carry over.
            w->load_case();
            w->recalc();
            w->set_dirty(false);
            type(entry(r.key), QString::fromUtf8(r.text));
            QCOMPARE(status(), QString::fromUtf8(MSG_CHECK_INPUT));
            QCOMPARE(w->status_color(), painted("#d00000"));
            QVERIFY2(!w->_after->isActive(), r.key);
            if (r.reads) QCOMPARE(w->crane_result, kept);
            else QVERIFY2(!w->crane_result, r.key);
            // Puts an accepted value back. For the four conditions the 6 is only a stopover: the
            // lines below replace it with the sample's own value before the 500 ms delay can
            // calculate it.
            type(entry(r.key), r.key == std::string("P0") ? QStringLiteral("120") : QStringLiteral("6"));
            if (r.key == std::string("ndiv")) type(entry(r.key), QStringLiteral("100"));
            if (r.key == std::string("E")) type(entry(r.key), QStringLiteral("205000"));
            if (r.key == std::string("w_dead")) type(entry(r.key), QStringLiteral("1.5"));
            if (r.key == std::string("defl_limit")) type(entry(r.key), QStringLiteral("1000"));
        }
        // Each repaired case equals the one calculated at the start, so the recalculations are
        // served from the cache and the refused values never reach the engine.
        QCOMPARE(calls, 1);
    }

    void aRejectedEditAfterWrittenStepsMarksTheWindowChanged() {
        open();
        QVERIFY(!w->dirty());
        // The mark is written before the bad fixed load is found.
        w->v[QStringLiteral("w_dead")].set(QStringLiteral("-1"));
        // The bad value was set only to prepare the test. Clearing the mark makes sure that the
        // edit of the mark below is what sets it again.
        w->set_dirty(false);
        w->update_title();
        type(entry("mark"), QStringLiteral("G9"));
        QCOMPARE(status(), QString::fromUtf8(MSG_CHECK_INPUT));
        // The steps are not rolled back when a later one is refused, so the case does differ from
        // the saved data and has to be marked as changed.
        QCOMPARE(QString::fromStdString(w->case_()["mark"].get<std::string>()), QStringLiteral("G9"));
        QVERIFY(w->dirty());
        QVERIFY(w->windowTitle().startsWith(u'*'));
        QVERIFY(!w->_after->isActive());
        QCOMPARE(calls, 0);
    }

    void theTenPercentBoxBothWays() {
        open();
        box("pw_auto")->setChecked(false);
        QTRY_VERIFY(entry("Pw0")->isEnabled());
        // Switching the box off keeps the derived values as a starting point and only unlocks the
        // entries.
        QCOMPARE(entry("Pw0")->text(), QStringLiteral("12"));
        QCOMPARE(w->case_()["wheels"][1]["Pw"].get<double>(), 12.0);
        QVERIFY(!w->case_()["pw_auto"].get<bool>());
        type(entry("Pw0"), QStringLiteral("30"));
        type(entry("P1"), QStringLiteral("200"));
        // With the box off, a changed P leaves the typed Pw alone.
        QCOMPARE(entry("Pw0")->text(), QStringLiteral("30"));
        box("pw_auto")->setChecked(true);
        QTRY_VERIFY(!entry("Pw0")->isEnabled());
        QTRY_COMPARE(entry("Pw1")->text(), QStringLiteral("20"));
        // Switching the box on again derives every Pw anew: 200 gives 20, and the typed 30 gives
        // way to 12, a tenth of 120. The totals become 320 and 32.
        QCOMPARE(entry("Pw0")->text(), QStringLiteral("12"));
        QCOMPARE(w->lbl_train->text(), QStringLiteral("車輪列の長さ 3.20 m、総荷重 P 320.0 kN・Pw 32.0 kN"));
    }

    void choosingIGroupTakesTheEleventhAndGivesItToEverySpan() {
        open();
        choose(w->cb_group, QStringLiteral("I形鋼"));
        QCOMPARE(combo("sec")->count(), 20);
        QCOMPARE(combo("sec")->currentText(), QStringLiteral("I-300×150×10×18.5×19"));
        // The label shows five dimensions; the sixth, 9.5, is stored but not part of the label.
        const ojson want = ojson{{"type", "I"}, {"dims", {300, 150, 10, 18.5, 19, 9.5}}};
        QCOMPARE(w->case_()["sec"], want);
        // The member is kept in the case and in each span as well, so a choice has to reach all of
        // them.
        for (const ojson& s : w->case_()["spans"]) QCOMPARE(s["sec"], want);
        QVERIFY(w->dirty());
    }

    void aBlankCaseNeedsMemberGradeSupportsAndEverySpanLength() {
        open();
        w->add_case();
        choose(w->cb_group, QStringLiteral("H-広幅"));
        // Choosing the group also picks a member, but steel grade, end supports and span length
        // are still open.
        QCOMPARE(status(), QString::fromUtf8(MSG_CHECK_INPUT));
        choose(combo("steel"), QStringLiteral("SN490B"));
        choose(combo("fix_L"), QStringLiteral("ピン"));
        choose(combo("fix_R"), QStringLiteral("固定"));
        QCOMPARE(status(), QString::fromUtf8(MSG_CHECK_INPUT));
        QVERIFY(w->case_().value("blank", false));
        type(entry("L0"), QStringLiteral("7.5"));
        // The length is the last required input. With it the case stops being blank, without
        // waiting for a result tab.
        QVERIFY(!w->case_().value("blank", false));
        QCOMPARE(QString::fromStdString(w->case_()["title"].get<std::string>()), QStringLiteral("無題"));
        // The stored title gets a substitute so that the case list has something to show, while
        // the entry stays empty for the user to fill. The list counts from 1, so index 1 reads
        // "2.".
        QVERIFY(entry("title")->text().isEmpty());
        QCOMPARE(w->cb_case()->itemText(1), QStringLiteral("2. 無題"));
        QCOMPARE(w->case_()["spans"][0]["sec"]["type"].get<std::string>(), std::string("H"));
        QCOMPARE(QString::fromStdString(w->case_()["steel"].get<std::string>()), QStringLiteral("SN490B"));
        QVERIFY(w->case_()["fix_R"].get<bool>());
        // Wheel entries left empty count as 0.
        QCOMPARE(w->case_()["wheels"][0]["P"].get<double>(), 0.0);
        w->nb->setCurrentIndex(1);
        QCOMPARE(calls, 1);
    }

    // A member with another fillet radius than the catalogue's entry of that label (a file from
    // another PC) stays through every edit; choosing it explicitly takes the catalogue's.
    void aStoredMemberIsKeptUntilTheUserChoosesOne() {
        const QString p = file("own.crn", R"({"cases": [{"title": "own", "sec": {"type": "H", "dims": [588, 300, 12, 20, 28]},
            "spans": [{"L": 6}, {"L": 6}]}, {"title": "far", "sec": {"type": "H", "dims": [777, 333, 14, 25, 18]}}]})");
        open(p);
        // An H label leaves out the fillet radius, so the stored member with 28 and the
        // catalogue's with 13 look the same here.
        QCOMPARE(combo("sec")->currentText(), QStringLiteral("H-588x300x12x20"));
        QCOMPARE(w->group_text(), QStringLiteral("H-中幅"));
        type(entry("mark"), QStringLiteral("G1"));
        type(entry("L0"), QStringLiteral("6.5"));
        // dims[4] is the fillet radius, the only value that tells whether an edit replaced the
        // stored member by the catalogue's.
        QCOMPARE(w->case_()["sec"]["dims"][4].get<double>(), 28.0);
        QCOMPARE(w->case_()["spans"][1]["sec"]["dims"][4].get<double>(), 28.0);
        // A member not in the catalogue: its label, group H-細幅, kept through edits.
        w->goto_case(1);
        QCOMPARE(combo("sec")->currentText(), QStringLiteral("H-777x333x14x25"));
        QCOMPARE(w->group_text(), QStringLiteral("H-細幅"));
        type(entry("mark"), QStringLiteral("G2"));
        QCOMPARE(w->case_()["sec"]["dims"][0].get<double>(), 777.0);
        w->goto_case(0);
        // The label is already the current one, so only the activated() signal that choose() emits
        // makes this an explicit choice. The radius then changes from 28 to 13 in the case and in
        // its spans.
        choose(combo("sec"), QStringLiteral("H-588x300x12x20"));
        QCOMPARE(w->case_()["sec"]["dims"][4].get<double>(), 13.0);
        QCOMPARE(w->case_()["spans"][1]["sec"]["dims"][4].get<double>(), 13.0);
    }

    // An older file whose spans hold different members: edits keep both members and the engine
    // asks for a member; choosing one gives it to every span.
    void differentSpanMembersStayUntilAMemberIsChosen() {
        const QString p = file("differ.crn", R"({"cases": [{"title": "old", "spans": [
            {"L": 6, "sec": {"type": "H", "dims": [400, 200, 8, 13, 13]}},
            {"L": 8, "sec": {"type": "H", "dims": [500, 200, 10, 16, 13]}}]}]})");
        open(p, true);
        // The case has no common member while its spans disagree; the box merely shows the first
        // span's.
        QVERIFY(w->case_()["sec"].is_null());
        QCOMPARE(combo("sec")->currentText(), QStringLiteral("H-400x200x8x13"));
        type(entry("mark"), QStringLiteral("G1"));
        type(entry("L1"), QStringLiteral("7"));
        QVERIFY(w->case_()["sec"].is_null());
        // Writing the form back must not spread the shown H-400 over the second span, which still
        // holds H-500.
        QCOMPARE(w->case_()["spans"][1]["sec"]["dims"][0].get<double>(), 500.0);
        w->nb->setCurrentIndex(1);
        QCOMPARE(status(), QStringLiteral("入力エラー：") + QString::fromUtf8(MSG_MEMBERS_DIFFER));
        w->nb->setCurrentIndex(0);
        // Choosing the member that is already shown settles the difference: the second span goes
        // from 500 to 400 and the case gets a common member.
        choose(combo("sec"), QStringLiteral("H-400x200x8x13"));
        QCOMPARE(w->case_()["spans"][1]["sec"]["dims"][0].get<double>(), 400.0);
        QCOMPARE(w->case_()["sec"]["dims"][0].get<double>(), 400.0);
    }

    // A hand-edited file with an empty span or wheel list opens, shows the engine's message and
    // grows the list from the rows when a count is raised.
    void emptySpanAndWheelListsOpenAndShowTheEnginesMessage() {
        struct Row {
            const char* json;
            const char* message;
        };
        const Row rows[] = {
            {R"({"cases": [{"title": "A", "spans": []}]})", "入力エラー：スパンを入力してください"},
            {R"({"cases": [{"title": "A", "wheels": []}]})", "入力エラー：車輪を入力してください"},
        };
        for (const Row& r : rows) {
            open(file("empty_list.crn", r.json), true);
            // Opening succeeds without a message box; the complaint about the empty list comes
            // from the engine and appears in the status only.
            QVERIFY(rp->messages.empty());
            w->nb->setCurrentIndex(1);
            QCOMPARE(status(), QString::fromUtf8(r.message));
            QVERIFY(!w->crane_result);
            w->nb->setCurrentIndex(0);
        }
        // The wheel list grows from the default wheel; the span list (first file) from a new span.
        spin(w->sp_wheels, 2);
        QCOMPARE(w->case_()["wheels"].size(), size_t(2));
        QCOMPARE(w->case_()["wheels"][0]["P"].get<double>(), 100.0);
        open(file("empty_list.crn", rows[0].json));
        // The form shows a 6 m row even though the stored list is empty; raising the count to 2
        // then creates both spans.
        QCOMPARE(entry("L0")->text(), QStringLiteral("6"));
        spin(w->sp_spans, 2);
        QCOMPARE(w->case_()["spans"].size(), size_t(2));
        QCOMPARE(w->case_()["spans"][1]["L"].get<double>(), 6.0);
    }

    // ---- section window ----

    void registeringRefusesListedLabelsAndBadDimensions() {
        struct Row {
            QStringList dims;
            const char* message;
        };
        // The second row differs from a listed section only in its radius and is still refused,
        // because sections are told apart by label. The third fails exactly on the border: H = 300
        // is not greater than 2·150. The last two have a negative web and an empty flange
        // thickness.
        const Row rows[] = {
            {{"500", "200", "10", "16", "13"}, "H-500x200x10x16 は一覧にあります。"},
            {{"500", "200", "10", "16", "20"}, "H-500x200x10x16 は一覧にあります。"},
            {{"300", "150", "6.5", "150", "13"}, "寸法を正しく入力してください（H＞2tf、B＞tw）。"},
            {{"300", "150", "-6", "9", "13"}, "寸法を正しく入力してください（H＞2tf、B＞tw）。"},
            {{"300", "150", "6.5", "", "13"}, "寸法を正しく入力してください（H＞2tf、B＞tw）。"},
        };
        open();
        w->sec_win->show_panel();
        for (const Row& r : rows) {
            rp->messages.clear();
            for (int k = 0; k < 5; ++k) w->sec_dim[k]->setText(r.dims[k]);
            w->_sec_add();
            QCOMPARE(rp->messages.size(), size_t(1));
            QCOMPARE(rp->messages[0].title, QStringLiteral("部材一覧"));
            QCOMPARE(rp->messages[0].text, QString::fromUtf8(r.message));
        }
        // None of the refused rows may have been registered in passing.
        QVERIFY(custom_list().empty());
        // A fillet radius of 0 is accepted.
        rp->messages.clear();
        for (int k = 0; k < 5; ++k) w->sec_dim[k]->setText(QStringList{"310", "150", "6.5", "9", "0"}[k]);
        w->_sec_add();
        QVERIFY(rp->messages.empty());
        QCOMPARE(custom_list().size(), size_t(1));
    }

    void aRegisteredSectionIsBlueAtTheEndAndOfferedInAnotherWindow() {
        open();
        w->sec_win->show_panel();
        QTreeWidget* h = w->sec_lists[0];
        // Counted before adding, the old number of rows is also the index of the new last row.
        const int before = h->topLevelItemCount();
        for (int k = 0; k < 5; ++k) w->sec_dim[k]->setText(QStringList{"600", "250", "12", "22", "13"}[k]);
        w->_sec_add();
        QCOMPARE(h->topLevelItemCount(), before + 1);
        QTreeWidgetItem* last = h->topLevelItem(before);
        QCOMPARE(last->text(0), QStringLiteral("登録（H形鋼）"));
        QCOMPARE(last->text(1), QStringLiteral("H-600x250x12x22"));
        QCOMPARE(last->foreground(1).color(), QColor(0x1a, 0x4f, 0xb4));
        QCOMPARE(w->cb_group->itemText(w->cb_group->count() - 1), QStringLiteral("登録（H形鋼）"));
        // The first built-in row: H-100x50x5x7, A = 2·50·7 + 86·5 + (4 − π)·8² = 1 184.9 mm² → 11.85 cm².
        QCOMPARE(h->topLevelItem(0)->text(1), QStringLiteral("H-100x50x5x7"));
        QCOMPARE(h->topLevelItem(0)->text(7), QStringLiteral("11.85"));
        grab(w->sec_win, "crane_section_win.png");
        // Another window of this PC, started with the process list forgotten, offers it too.
        forget_custom();
        std::unique_ptr<CraneApp> other = make();
        auto* groups = other->cb_group;
        // The group was registered through the first window, so the second can only have read it
        // back from the settings.
        QCOMPARE(groups->itemText(groups->count() - 1), QStringLiteral("登録（H形鋼）"));
    }

    void twoWindowsKeepEachOthersSections() {
        open();
        std::unique_ptr<CraneApp> other = make();
        for (int k = 0; k < 5; ++k) w->sec_dim[k]->setText(QStringList{"600", "250", "12", "22", "13"}[k]);
        w->_sec_add();
        // The second window's process list is that of a process started before the addition.
        forget_custom();
        (void)custom_list();
        for (int k = 0; k < 5; ++k) other->sec_dim[k]->setText(QStringList{"610", "260", "12", "22", "13"}[k]);
        other->_sec_add();
        forget_custom();
        // Reads the saved file itself instead of the process list, so both windows' additions must
        // really be on disk, in the order they were made.
        const auto labels = read_custom_file(custom_path());
        QCOMPARE(labels.size(), size_t(2));
        // Type and height are joined into one text to compare; the cast to int drops the decimals
        // that to_string() would print for a double.
        QCOMPARE(QString::fromStdString(labels[0].type + std::to_string(int(labels[0].dims[0]))), QStringLiteral("H600"));
        QCOMPARE(QString::fromStdString(labels[1].type + std::to_string(int(labels[1].dims[0]))), QStringLiteral("H610"));
    }

    void theTypeSwitchEnablesTheSixthEntry() {
        open();
        QVERIFY(!w->sec_dim[5]->isEnabled());
        QVERIFY(w->sec_dim_label[5]->text().isEmpty());
        w->sec_type_btn[1]->setChecked(true);
        QVERIFY(w->sec_dim[5]->isEnabled());
        QCOMPARE(w->sec_dim_label[5]->text(), QStringLiteral("r2"));
        QCOMPARE(w->sec_dim_label[4]->text(), QStringLiteral("r1"));
        w->sec_dim[5]->setText(QStringLiteral("9"));
        w->sec_type_btn[0]->setChecked(true);
        QVERIFY(!w->sec_dim[5]->isEnabled());
        // Going back to H clears the 9 typed as r2 instead of keeping it hidden in the disabled
        // entry.
        QVERIFY(w->sec_dim[5]->text().isEmpty());
        QCOMPARE(w->sec_dim_label[4]->text(), QStringLiteral("r"));
    }

    void deletingNeedsARegisteredRowAndKeepsTheCasesMember() {
        open();
        w->sec_win->show_panel();
        w->_sec_del();
        QCOMPARE(rp->messages.back().text, QStringLiteral("削除する登録した断面（青字）を選択してください。"));
        // A built-in row is selected now; it gets the same refusal as no selection at all, since
        // only registered sections can be deleted.
        w->sec_lists[0]->topLevelItem(0)->setSelected(true);
        w->_sec_del();
        QCOMPARE(rp->messages.size(), size_t(2));
        QCOMPARE(rp->messages.back().text, QStringLiteral("削除する登録した断面（青字）を選択してください。"));
        // Drops the built-in row from the selection, so that the later deletion sees only the
        // registered one.
        w->sec_lists[0]->clearSelection();
        for (int k = 0; k < 5; ++k) w->sec_dim[k]->setText(QStringList{"600", "250", "12", "22", "13"}[k]);
        w->_sec_add();
        choose(w->cb_group, QStringLiteral("登録（H形鋼）"));
        QCOMPARE(combo("sec")->currentText(), QStringLiteral("H-600x250x12x22"));
        QTreeWidget* h = w->sec_lists[0];
        h->topLevelItem(h->topLevelItemCount() - 1)->setSelected(true);
        rp->messages.clear();
        w->_sec_del();
        QVERIFY(rp->messages.empty());
        QVERIFY(custom_list().empty());
        // The case holds the dimensions themselves, not a reference to the list, so the deletion
        // does not change it.
        QCOMPARE(w->case_()["sec"]["dims"][0].get<double>(), 600.0);
        QCOMPARE(combo("sec")->currentText(), QStringLiteral("H-600x250x12x22"));
        // The group disappears with its last section, while the member box still shows the label
        // of the stored member.
        QCOMPARE(w->cb_group->findText(QStringLiteral("登録（H形鋼）")), -1);
    }

    void aDeletionThatCannotBeWrittenIsReported() {
        open();
        for (int k = 0; k < 5; ++k) w->sec_dim[k]->setText(QStringList{"600", "250", "12", "22", "13"}[k]);
        w->_sec_add();
        w->sec_win->show_panel();
        QTreeWidget* h = w->sec_lists[0];
        h->topLevelItem(h->topLevelItemCount() - 1)->setSelected(true);
        // The settings folder made unchangeable (read-only, or immutable for a superuser).
        const QString folder = QFileInfo(custom_path()).absolutePath();
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        // If the probe cannot be written, the permissions were enough. A superuser is not stopped
        // by them, so the probe is removed and the folder made immutable; the removal has to come
        // first, because nothing can be deleted from an immutable folder.
        const bool blocked = !test::write_bytes(folder + "/probe", "x") ||
                             (QFile::remove(folder + "/probe") && QProcess::execute("chattr", {"+i", folder}) == 0);
        if (!blocked) QSKIP("the settings folder cannot be made unwritable here");
        rp->messages.clear();
        w->_sec_del();
        // Both locks are lifted before any check, since a failing check leaves the test at once
        // and the temporary folder could not be removed. The immutable flag goes first because it
        // also blocks a change of permissions; if it was never set, the result of the call does
        // not matter.
        QProcess::execute("chattr", {"-i", folder});
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QCOMPARE(rp->messages.size(), size_t(1));
        // The failure is reported as a warning in the section window's name, and it must be the
        // only message.
        QCOMPARE(rp->messages[0].kind, QStringLiteral("warning"));
        QCOMPARE(rp->messages[0].title, QStringLiteral("部材一覧"));
        QCOMPARE(rp->messages[0].text, QStringLiteral("保存できませんでした（このPCの設定フォルダ）。"));
    }
};

// Creates the QApplication the widgets need and runs the private slots. The moc output is included
// below because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(CraneAppTest)
#include "crane_app_test.moc"
