#include <functional>
#include <vector>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

#include "common/data_sort_dialog.h"
#include "common/fb_row.h"
#include "common/judge_row.h"
#include "common/tool_window.h"
#include "core/input_error.h"
#include "tests/support/test_support.h"

using namespace torvi;

namespace {

// A typed case record, as the slab tool keeps them.
struct TypedCase {
    QString title;
    // Differs from case to case, so a test can tell that whole records moved and not just their
    // titles.
    double thickness = 0.0;
};
QString title_of(const TypedCase& c) { return c.title; }
// A record without a title, or with one that is not text, gives an empty title and does not throw.
QString title_of(const ojson& c) {
    return c.is_object() && c.contains("title") && c["title"].is_string() ? QString::fromStdString(c["title"].get<std::string>())
                                                                         : QString();
}

// A tool window that counts what the services do to it.
template <class Case>
class StandIn : public QMainWindow, public ToolWindow {
public:
    std::vector<Case> cases;
    int idx_ = 0;
    std::optional<int> cur_;  // set when the window has a shown span
    bool dirty_ = false;
    // Counts of the calls made by the services under test; the tests compare them to show that a
    // refused or cancelled action did nothing.
    int recalcs = 0, loads = 0, titles = 0, form_stores = 0;
    // Makes form_to_case throw, like a form with an entry that does not read as a number.
    bool form_fails = false;

    void init(const QString&) override {}
    QMainWindow* main_window() override { return this; }
    QString app_name() const override { return QStringLiteral("テストの設計"); }
    int case_count() const override { return static_cast<int>(cases.size()); }
    QString case_title(int i) const override { return title_of(cases[static_cast<size_t>(i)]); }
    // order holds old indices and may be shorter than cases, which is how cases are deleted. The
    // indices are not checked here: apply_case_order refuses a bad order before it gets this far.
    void reorder_cases(const std::vector<int>& order) override {
        std::vector<Case> next;
        for (int i : order) next.push_back(cases[static_cast<size_t>(i)]);
        cases.swap(next);  // same vector object, new contents
    }
    int idx() const override { return idx_; }
    void set_idx(int i) override { idx_ = i; }
    bool has_cur() const override { return cur_.has_value(); }
    void set_cur(int c) override { cur_ = c; }
    bool dirty() const override { return dirty_; }
    void set_dirty(bool d) override { dirty_ = d; }
    QString path() const override { return {}; }
    QComboBox* cb_case() const override { return nullptr; }
    void load_case() override { ++loads; }
    void form_to_case() override {
        // Counted before the throw, so a failed attempt counts too.
        ++form_stores;
        if (form_fails) throw InputError(QStringLiteral("数値を入力してください"));
    }
    // The title carries the leading * while the data is changed, so it has to be set again after
    // each change of dirty_.
    void update_title() override {
        ++titles;
        setWindowTitle(window_title(dirty_, path(), app_name()));
    }
    void recalc() override { ++recalcs; }

    QStringList titles_now() const {
        QStringList out;
        for (const Case& c : cases) out << title_of(c);
        return out;
    }
};

using TypedWindow = StandIn<TypedCase>;
using RecordWindow = StandIn<ojson>;

// Thickness rises by 10 from 160, so the fourth case has 190.
std::vector<TypedCase> typed_cases(const QStringList& titles) {
    std::vector<TypedCase> out;
    double t = 150;
    for (const QString& s : titles) out.push_back({s, t += 10});
    return out;
}

// Runs `body` on the modal ordering dialog once case_dialog has opened it.
void with_dialog(ToolWindow& app, const std::function<void(data_sort::SortDialog&)>& body) {
    // case_dialog blocks in the dialog's own event loop, so the timer has to be running before the
    // call; its ticks are served inside that loop and find the dialog as the active modal widget.
    bool ran = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dlg = qobject_cast<data_sort::SortDialog*>(QApplication::activeModalWidget());
        if (!dlg || ran) return;
        // Set before body runs, so that a tick arriving while body handles events cannot start it
        // again.
        ran = true;
        body(*dlg);
        // Closes a dialog that body left open, also when a failed check ended body early;
        // otherwise case_dialog would never return and the test would hang.
        if (dlg->isVisible()) dlg->reject();
    });
    poll.start();
    data_sort::case_dialog(app);
    QVERIFY(ran);
}

// Finds a button by its exact label and returns null if there is none, so a changed label breaks
// the callers.
QPushButton* button(QWidget& w, const QString& text) {
    for (auto* b : w.findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

QLineEdit* limit_entry(QWidget* panel) { return panel ? panel->findChild<QLineEdit*>() : nullptr; }

// Recognised by its wording: the normal hint starts with a full-width bracket and the error hints
// end in してください. The label found stays the same object while its text changes, so a test can look
// it up once.
QLabel* limit_hint(QWidget* panel) {
    for (auto* l : panel->findChildren<QLabel*>())
        if (l->text().startsWith(QStringLiteral("（")) || l->text().endsWith(QStringLiteral("してください"))) return l;
    return nullptr;
}

}  // namespace

class ConditionsWindowTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function, so no limit or mode carries over from the one
    // before.
    void init() {
        judge::reset();
        fb_c::reset();
    }

    // Follows one limit row through typing, bad text, an unchanged value, a value from a file and
    // its destruction.
    void limitRowMarksChangedAndRecalculatesOnce() {
        TypedWindow win;
        win.cases = typed_cases({"A"});
        QWidget* panel = judge::add_menu(win, win.menuBar(), [&] { win.recalc(); });
        QCOMPARE(judge::judge_win(win), panel);
        QCOMPARE(panel->windowTitle(), QStringLiteral("共通条件 - テストの設計"));
        QVERIFY(panel->isHidden());
        QAction* command = win.menuBar()->actions().value(0);
        QVERIFY(command);
        QCOMPARE(command->text(), QStringLiteral("共通条件"));
        command->trigger();
        QVERIFY(panel->isVisible());

        QLineEdit* entry = limit_entry(panel);
        QVERIFY(entry);
        panel->grab().save(test::screenshot_path(QStringLiteral("common_conditions.png")));
        QCOMPARE(entry->text(), QStringLiteral("1.00"));
        // Both rows show the one shared limit, so typing in the first must also change the text of
        // this one.
        QGroupBox* other = judge::build_row(&win, win);  // a second row, as a tool's own window has
        entry->selectAll();
        // Sent key by key, so the entry passes through 0, 0. and 0.9 before 0.95. The
        // recalculation still has to run only once, after the last key.
        QTest::keyClicks(entry, QStringLiteral("0.95"));
        QCOMPARE(judge::LIMIT, 0.95);
        QCOMPARE(entry->text(), QStringLiteral("0.95"));
        QCOMPARE(other->findChild<QLineEdit*>()->text(), QStringLiteral("0.95"));
        QVERIFY(win.dirty_);
        QVERIFY(win.windowTitle().startsWith(QLatin1Char('*')));
        QCOMPARE(win.recalcs, 0);  // not before the quiet time
        QTRY_COMPARE(win.recalcs, 1);
        // Waits past a further full delay to show that no second recalculation was still pending.
        QTest::qWait(judge::CHANGE_DELAY_MS + 100);
        QCOMPARE(win.recalcs, 1);

        // Text that is no number, or not positive, leaves the limit and says why.
        QLabel* hint = limit_hint(panel);
        QVERIFY(hint);
        // Emptying the entry and typing a negative number give different messages, and neither
        // touches the limit of 0.95.
        entry->selectAll();
        QTest::keyClick(entry, Qt::Key_Delete);
        QCOMPARE(hint->text(), QStringLiteral("数値を入力してください"));
        QTest::keyClicks(entry, QStringLiteral("-2"));
        QCOMPARE(hint->text(), QStringLiteral("正の値を入力してください"));
        QCOMPARE(judge::LIMIT, 0.95);

        // The same value again changes nothing.
        entry->setText(QStringLiteral("0.95"));
        // Cleared after setText, so that only the key press below can mark the data changed.
        win.dirty_ = false;
        // A 0 typed at the end makes 0.950, a different text for the same number: the error hint
        // goes away, but nothing is marked or recalculated.
        entry->end(false);
        QTest::keyClick(entry, Qt::Key_0);
        QCOMPARE(hint->text(), QStringLiteral("（超える場合は判定 NG。初期値 1.00）"));
        QVERIFY(!win.dirty_);
        QTest::qWait(judge::CHANGE_DELAY_MS + 100);
        QCOMPARE(win.recalcs, 1);

        // A limit from a file shows in the open row without marking the data changed.
        judge::from_data(ojson::parse(R"({"judge_limit": 0.9})"));
        QCOMPARE(entry->text(), QStringLiteral("0.90"));
        QVERIFY(!win.dirty_);
        const int rows = judge::open_rows();
        delete panel;
        // Only the panel's row has gone; the second row still belongs to the window and goes on
        // following the limit.
        QCOMPARE(judge::open_rows(), rows - 1);
        QVERIFY(win.menuBar()->actions().isEmpty());  // the command went with its window
        QVERIFY(judge::set_limit(0.8));  // no destroyed row is touched
        QCOMPARE(judge::judge_win(win), nullptr);
    }

    // The buttons are found in the order one, simple, auto, so index 1 is the default and index 2
    // the automatic mode.
    void fbRowSetsModeAndRecalculates() {
        TypedWindow win;
        win.cases = typed_cases({"A"});
        QWidget* row = fb_c::build_row(&win, win, [&] { win.recalc(); });
        QList<QRadioButton*> radios = row->findChildren<QRadioButton*>();
        QCOMPARE(radios.size(), 3);
        QVERIFY(radios[1]->isChecked());
        QVERIFY(radios[1]->text().endsWith(QStringLiteral("　※初期値")));
        radios[2]->click();
        QCOMPARE(fb_c::MODE, fb_c::Mode::auto_);
        QVERIFY(win.dirty_);
        QTRY_COMPARE(win.recalcs, 1);
        win.dirty_ = false;
        // Loading a file moves the checked button without going through the path of a click, so
        // the count of recalculations stays at 1.
        fb_c::from_data(ojson::object());  // a file without the key: simple, shown, not a change
        QVERIFY(radios[1]->isChecked());
        QVERIFY(!win.dirty_);
        QTest::qWait(judge::CHANGE_DELAY_MS + 100);
        QCOMPARE(win.recalcs, 1);
    }

    // The shown case, index 1, starts selected. Alt+Up gives 1, 0, 2, 3; Alt+Home on position 3
    // then gives 3, 1, 0, 2. Old case 1 is now at position 1, so idx_ is again 1.
    void okReordersTypedCasesInPlace() {
        TypedWindow win;
        win.cases = typed_cases({"検討1", "検討2", "検討3", "検討4"});
        win.idx_ = 1;
        // The address of the vector is kept, because the reordering must change its contents and
        // not replace the object.
        const auto* list = &win.cases;
        with_dialog(win, [](data_sort::SortDialog& dlg) {
            QCOMPARE(dlg.windowTitle(), QStringLiteral("検討データの並び替え"));
            QCOMPARE(dlg.selected_positions(), std::vector<int>{1});  // the shown case
            QTest::keyClick(dlg.table(), Qt::Key_Up, Qt::AltModifier);
            QCOMPARE(dlg.order(), (std::vector<int>{1, 0, 2, 3}));
            dlg.select_positions({3});
            QTest::keyClick(dlg.table(), Qt::Key_Home, Qt::AltModifier);
            QCOMPARE(dlg.order(), (std::vector<int>{3, 1, 0, 2}));
            button(dlg, QStringLiteral("OK"))->click();
        });
        QCOMPARE(&win.cases, list);
        QCOMPARE(win.titles_now(), (QStringList{"検討4", "検討2", "検討1", "検討3"}));
        QCOMPARE(win.cases[0].thickness, 190.0);  // whole records moved, not titles
        QCOMPARE(win.idx_, 1);                   // 検討2 stays shown
        QVERIFY(win.dirty_);
        QCOMPARE(win.loads, 1);
        // The form is stored once, so that edits in the shown case are part of the record that
        // moves.
        QCOMPARE(win.form_stores, 1);
        QVERIFY(win.windowTitle().startsWith(QLatin1Char('*')));
    }

    // The reversed order lives only in the dialog, so cancelling leaves the window's cases, shown
    // index and changed mark as they were.
    void cancelChangesNothing() {
        TypedWindow win;
        win.cases = typed_cases({"A", "B", "C"});
        win.form_fails = true;  // an entry that does not parse does not stop the dialog
        with_dialog(win, [](data_sort::SortDialog& dlg) {
            button(dlg, QStringLiteral("逆順"))->click();
            QCOMPARE(dlg.order(), (std::vector<int>{2, 1, 0}));
            button(dlg, QStringLiteral("キャンセル"))->click();
            QVERIFY(!dlg.result());
        });
        QCOMPARE(win.titles_now(), (QStringList{"A", "B", "C"}));
        QCOMPARE(win.idx_, 0);
        QVERIFY(!win.dirty_);
        QCOMPARE(win.loads, 0);
    }

    // At least one case has to remain. The refusal leaves the order at 0, 1, 2, and OK on an
    // unchanged order neither reloads nor marks the window.
    void deletingEveryRowIsRefused() {
        test::RecordingPrompter prompter;
        TypedWindow win;
        win.cases = typed_cases({"A", "B", "C"});
        with_dialog(win, [](data_sort::SortDialog& dlg) {
            dlg.table()->selectAll();
            button(dlg, QStringLiteral("削除"))->click();
            QCOMPARE(dlg.order(), (std::vector<int>{0, 1, 2}));
            button(dlg, QStringLiteral("OK"))->click();  // an unchanged order is not applied
        });
        QCOMPARE(prompter.messages.size(), size_t(1));
        QCOMPARE(prompter.messages[0].title, QStringLiteral("検討データの並び替え"));
        QCOMPARE(prompter.messages[0].text, QStringLiteral("すべてのデータは削除できません（1件以上残してください）。"));
        QCOMPARE(win.titles_now(), (QStringList{"A", "B", "C"}));
        QVERIFY(!win.dirty_);
        QCOMPARE(win.loads, 0);
    }

    void deletingTheShownCaseShowsTheOneBefore() {
        test::RecordingPrompter prompter;
        RecordWindow win;
        for (const char* t : {"1", "2", "3", "4", "5"}) win.cases.push_back(ojson{{"title", std::string("検討") + t}});
        // An empty title is listed in the question by a placeholder, so the user still sees that a
        // case is meant.
        win.cases[3]["title"] = "";
        win.idx_ = 2;
        win.cur_ = 3;
        with_dialog(win, [](data_sort::SortDialog& dlg) {
            dlg.select_positions({2, 3});
            button(dlg, QStringLiteral("削除"))->click();
            QCOMPARE(dlg.order(), (std::vector<int>{0, 1, 4}));
            // After old cases 2 and 3 go, the selection rests on position 2, which now holds old
            // case 4.
            QCOMPARE(dlg.selected_positions(), std::vector<int>{2});
            button(dlg, QStringLiteral("OK"))->click();
        });
        QCOMPARE(prompter.messages.size(), size_t(1));
        QCOMPARE(prompter.messages[0].text,
                 QStringLiteral("次の 2 件を削除しますか？（OK で確定）\n\n検討3\n（表題なし）"));
        QCOMPARE(win.titles_now(), (QStringList{"検討1", "検討2", "検討5"}));
        // Old case 2 was shown and is gone, so case 1 before it is shown.
        QCOMPARE(win.idx_, 1);
        // The shown span, 3, belonged to the deleted case, so it goes back to the first.
        QCOMPARE(win.cur_, 0);
        QCOMPARE(win.loads, 1);
    }

    // 20 of 21 cases are selected, since selecting all would give the refusal and not the
    // question.
    void deletionQuestionListsFifteenTitles() {
        test::RecordingPrompter prompter;
        prompter.answers.push_back(Prompter::Answer::No);
        TypedWindow win;
        QStringList titles;
        for (int i = 1; i <= 21; ++i) titles << QStringLiteral("検討%1").arg(i);
        win.cases = typed_cases(titles);
        with_dialog(win, [](data_sort::SortDialog& dlg) {
            std::vector<int> twenty;
            for (int p = 0; p < 20; ++p) twenty.push_back(p);
            dlg.select_positions(twenty);
            button(dlg, QStringLiteral("削除"))->click();
            QCOMPARE(dlg.order().size(), size_t(21));  // answered no
        });
        QCOMPARE(prompter.messages.size(), size_t(1));
        const QStringList lines = prompter.messages[0].text.split(QLatin1Char('\n'));
        QCOMPARE(lines.first(), QStringLiteral("次の 20 件を削除しますか？（OK で確定）"));
        // The question line, an empty line, 15 titles and the closing ellipsis make 18 lines,
        // however many more are to be deleted.
        QCOMPARE(lines.size(), 1 + 1 + 15 + 1);
        QCOMPARE(lines[2], QStringLiteral("検討1"));
        QCOMPARE(lines.last(), QStringLiteral("…"));
    }

    // The selection follows the case and not the row: A1, old index 3, lands at position 2 in the
    // descending sort and stays selected there.
    void sortingByKeysKeepsTheSelection() {
        TypedWindow win;
        win.cases = typed_cases({"検討10", "検討2", "", "A1"});
        win.idx_ = 3;
        with_dialog(win, [](data_sort::SortDialog& dlg) {
            dlg.dir1()->setCurrentIndex(1);  // 名前（表題） descending
            button(dlg, QStringLiteral("並び替え"))->click();
            QCOMPARE(dlg.order(), (std::vector<int>{0, 1, 3, 2}));
            QCOMPARE(dlg.selected_positions(), std::vector<int>{2});  // A1 still selected
            dlg.dir1()->setCurrentIndex(0);
            button(dlg, QStringLiteral("並び替え"))->click();
            QCOMPARE(dlg.order(), (std::vector<int>{3, 1, 0, 2}));
            // The first column shows the original number counted from 1, so old index 2 in the
            // last row reads 3.
            QCOMPARE(dlg.table()->item(3, 0)->text(), QStringLiteral("3"));  // 元No
            dlg.key1()->setCurrentIndex(1);  // 作成順（元の順）
            button(dlg, QStringLiteral("並び替え"))->click();
            QCOMPARE(dlg.order(), (std::vector<int>{0, 1, 2, 3}));
            QImage shot = dlg.grab().toImage();
            shot.save(test::screenshot_path(QStringLiteral("case_order_dialog.png")));
        });
    }

    // The orders are, in turn, empty, with a duplicate, out of range, unchanged and too long. Each
    // is refused before the window is touched, so neither a reload nor a title update is counted.
    void refusedOrdersLeaveTheWindowAlone() {
        TypedWindow win;
        win.cases = typed_cases({"A", "B", "C"});
        win.idx_ = 1;
        for (const std::vector<int>& order : std::vector<std::vector<int>>{{}, {1, 1}, {0, 1, 3}, {0, 1, 2}, {2, 1, 0, 0}}) {
            QVERIFY(!data_sort::apply_case_order(win, order));
        }
        QCOMPARE(win.titles_now(), (QStringList{"A", "B", "C"}));
        QCOMPARE(win.idx_, 1);
        QVERIFY(!win.dirty_);
        QCOMPARE(win.loads + win.titles, 0);
        // A short order deletes: the shown case B goes, A before it is shown.
        QVERIFY(data_sort::apply_case_order(win, {2, 0}));
        QCOMPARE(win.titles_now(), (QStringList{"C", "A"}));
        // Case A, old index 0, stands at position 1 of the new order.
        QCOMPARE(win.idx_, 1);
        QCOMPARE(win.loads, 1);
    }

    // The ampersand makes S the access key, and actions keep it in their text, so it is part of
    // the comparison.
    void menuCommandUnderlinesS() {
        TypedWindow win;
        win.cases = typed_cases({"A"});
        data_sort::add_menu(win, win.menuBar());
        QAction* act = win.menuBar()->actions().value(0);
        QVERIFY(act);
        QCOMPARE(act->text(), QStringLiteral("データ管理(&S)"));
    }
};

// The test class has Q_OBJECT and is defined in a source and not a header, so its moc output has
// to be included after it.
QTEST_MAIN(ConditionsWindowTest)
#include "conditions_window_test.moc"
