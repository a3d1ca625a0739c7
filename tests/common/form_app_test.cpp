/*
 * Drives a real window of the demo tool through typing, case commands, saving, opening and
 * discarding, and checks what the user would see and what the case holds. Each test sets up its
 * own recording prompter before opening a window, so questions and messages go to lists instead of
 * dialogs. Answers must be queued before the command that asks for them. Typed values reach the
 * case at once but the results only after a delay, so tests either wait for the recalculation or
 * call it themselves.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTreeWidget>
#include <QtTest>

#include "core/data_file.h"
#include "core/settings_dir.h"
#include "tests/common/demo_form_tool.h"
#include "tests/support/test_support.h"

using namespace torvi;

class FormAppTest : public QObject {
    Q_OBJECT

    std::unique_ptr<DemoFormTool> open() {
        auto w = std::make_unique<DemoFormTool>();
        w->init({});
        w->show();
        return w;
    }
    // Inputs are found by object name, "var:" plus the case key. The result is null for a key
    // shown by a combo or check box, since the type must match too.
    static QLineEdit* entry(DemoFormTool& w, const QString& key) {
        return w.findChild<QLineEdit*>("var:" + key);
    }
    static QByteArray read(const QString& p) {
        QFile f(p);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

private slots:
    void opensWithTheFirstCaseCalculated() {
        test::RecordingPrompter rp;
        auto w = open();
        QCOMPARE(w->windowTitle(), QString("無題 - デモ検討"));
        // The starting values give 10 / 4 = 2.5, which is over the limit of 1.0.
        QCOMPARE(w->lbl_sum->text(), QString("検定比 2.50 NG"));
        QCOMPARE(w->nb->count(), 2);
        QCOMPARE(w->nb->tabText(0), QString("検定"));
        QCOMPARE(w->nb->tabText(1), QString("計算過程"));
        QCOMPARE(entry(*w, "a")->text(), QString("10"));
        QCOMPARE(w->cb_case()->itemText(0), QString("1. 検討1"));
        w->grab().save(test::screenshot_path("form_demo.png"));
    }

    void typingStoresAndRecalculatesOnceAfterTheQuietTime() {
        test::RecordingPrompter rp;
        auto w = open();
        QLineEdit* a = entry(*w, "a");
        // With the old "10" selected, the first key replaces it instead of adding to it.
        a->selectAll();
        const int before = w->recalc_count;
        QTest::keyClicks(a, "12.5");
        // The case already holds the number while the results are still the old ones.
        QCOMPARE(w->current()["a"], ojson(12.5));
        QVERIFY(w->dirty());
        QVERIFY(w->windowTitle().startsWith("*"));
        QCOMPARE(w->recalc_count, before);  // nothing yet
        QTRY_COMPARE_WITH_TIMEOUT(w->recalc_count, before + 1, 2000);
        // Waits through one more full delay, so that a late second recalculation would be counted.
        QTest::qWait(FormApp::RECALC_DELAY_MS + 100);
        QCOMPARE(w->recalc_count, before + 1);  // one recalculation for the burst of keystrokes

        // "12a" is kept as typed: the case never holds the "12" read before the "a" came.
        a->selectAll();
        QTest::keyClicks(a, "12a");
        QCOMPARE(w->current()["a"], ojson("12a"));
        QCOMPARE(a->text(), QString("12a"));
        QTRY_VERIFY_WITH_TIMEOUT(w->lbl_sum->text().startsWith("入力エラー："), 2000);
    }

    void inputKindsFromTheForm() {
        test::RecordingPrompter rp;
        auto w = open();
        QLineEdit* n = entry(*w, "n");
        n->selectAll();
        QTest::keyClicks(n, "1e3");
        // The integer entry takes the exponent form and stores a whole 1000.
        QCOMPARE(w->current()["n"], ojson(1000));
        n->selectAll();
        QTest::keyClick(n, Qt::Key_Delete);
        // An emptied integer entry counts as 0, not as an empty text.
        QCOMPARE(w->current()["n"], ojson(0));
        auto* bar = w->findChild<QComboBox*>("var:bar");
        bar->setCurrentIndex(2);
        // Qt sends activated only for a user's choice, not for setCurrentIndex, so it is sent by
        // hand.
        emit bar->activated(2);
        QCOMPARE(w->current()["bar"], ojson("D16"));
        auto* on = w->findChild<QCheckBox*>("var:on");
        // The click goes near the left edge because a check box ignores clicks beyond its box and
        // label.
        QTest::mouseClick(on, Qt::LeftButton, {}, QPoint(5, on->height() / 2));
        QCOMPARE(w->current()["on"], ojson(false));
        // The title renames its selector entry at once, trimmed.
        QLineEdit* t = entry(*w, "title");
        t->setText(" 新しい題 ");
        // setText does not send textEdited, so the signal of a typing user is sent here.
        emit t->textEdited(t->text());
        QCOMPARE(w->current()["title"], ojson("新しい題"));
        QCOMPARE(w->cb_case()->itemText(0), QString("1. 新しい題"));
    }

    // The tables and steps of a value the entries no longer hold are not left on screen.
    void anInputErrorClearsTheOldTables() {
        test::RecordingPrompter rp;
        auto w = open();
        auto* tree = qobject_cast<QTreeWidget*>(w->tabs["検定"]);
        QVERIFY(tree);
        QCOMPARE(tree->topLevelItem(0)->text(3), QString("2.50"));
        QLineEdit* b = entry(*w, "b");
        b->selectAll();
        QTest::keyClicks(b, "0");
        // Recalculates directly instead of waiting for the delay after the keystroke.
        w->recalc();
        QCOMPARE(w->lbl_sum->text(), QString("入力エラー：分母が0です"));
        QVERIFY(w->result.is_null());
        // The tree is looked up again, as the pointer taken earlier need not be the one now in the
        // tab.
        QCOMPARE(qobject_cast<QTreeWidget*>(w->tabs["検定"])->topLevelItemCount(), 0);
        QVERIFY(w->txt_steps->toPlainText().isEmpty());
    }

    void caseCommands() {
        test::RecordingPrompter rp;
        auto w = open();
        w->add_case();
        QCOMPARE(w->case_count(), 2);
        // The new case goes to the end and becomes the shown one.
        QCOMPARE(w->case_title(1), QString("検討2"));
        QCOMPARE(w->idx(), 1);
        // Delete the first case: chosen in the choice dialog, then confirmed.
        rp.choice_answers.push_back(0);
        rp.answers.push_back(Prompter::Answer::Yes);
        w->del_case();
        QCOMPARE(w->case_count(), 1);
        QCOMPARE(w->case_title(0), QString("検討2"));
        QCOMPARE(rp.messages.back().text, QString("「検討1」を削除しますか？"));
        w->add_case();
        // The number follows the count of cases, not the titles in use: one case is left, so the
        // new one is "検討2" although the remaining case has that title too.
        QCOMPARE(w->case_title(1), QString("検討2"));
        rp.choice_answers.push_back(1);
        w->dup_case();
        QCOMPARE(w->case_title(2), QString("検討2(複製)"));
        // Copying index 1 puts the copy at index 2 and shows it.
        QCOMPARE(w->idx(), 2);
        QCOMPARE(rp.choices.back().current, 1);  // the shown case was preselected
        // A cancelled choice copies nothing.
        w->dup_case();
        // No choice answer is queued any more, which stands for the cancel.
        QCOMPARE(w->case_count(), 3);
        w->goto_case(99);  // outside: nothing happens
        QCOMPARE(w->idx(), 2);
        QCOMPARE(w->findChild<QLabel*>() != nullptr, true);
        // The last case cannot be deleted.
        auto single = open();
        single->del_case();
        QCOMPARE(rp.messages.back().text, QString("最後の1件は削除できません。"));
        QCOMPARE(single->case_count(), 1);
    }

    void savedBytesEqualTheGoldenFile() {
        test::RecordingPrompter rp;
        QTemporaryDir d;
        auto w = open();
        const QString p = d.filePath("one.dmo");
        // A successful write also takes over the path: the title shows the bare file name and no
        // "*".
        QVERIFY(w->_write(p));
        QCOMPARE(w->windowTitle(), QString("one.dmo - デモ検討"));
        const QByteArray golden = read(test::source_dir() + "/tests/common/data/form_demo_golden.dmo");
        QCOMPARE(read(p), golden);
        // Save, open, save again: the same bytes.
        auto again = open();
        again->open_file(p);
        // Catches a load that alters the data, such as 10.0 coming back as 10 or keys changing
        // order.
        QVERIFY(again->_write(d.filePath("two.dmo")));
        QCOMPARE(read(d.filePath("two.dmo")), golden);
    }

    void badFilesAreRefusedAndTheOpenDataKept() {
        test::RecordingPrompter rp;
        QTemporaryDir d;
        auto w = open();
        // Two cases tell the kept data apart from a fresh start, which has only one.
        w->add_case();
        // In order: an empty list, a record in place of the list, an element that is no record,
        // and text that is not JSON.
        const char* bad[] = {"{\"cases\": []}", "{\"cases\": {}}", "{\"cases\": [1]}", "not json"};
        for (const char* text : bad) {
            const QString p = d.filePath("bad.dmo");
            QVERIFY(save_bytes(p, text));
            w->open_file(p);
            QCOMPARE(rp.messages.back().kind, QString("error"));
            QVERIFY(rp.messages.back().text.startsWith("ファイルを開けませんでした。\n"));
            QCOMPARE(w->case_count(), 2);
            // A refused file must not become the target of the next save.
            QVERIFY(w->path().isEmpty());
        }
        // One message per file, so the fourth from the end belongs to the empty list.
        QVERIFY(rp.messages[size_t(rp.messages.size() - 4)].text.endsWith("検討データがありません"));
    }

    void aFailedSaveShowsTheErrorAndKeepsTheMark() {
        test::RecordingPrompter rp;
        QTemporaryDir d;
        auto w = open();
        // Adding a case sets the changed mark that the failed save must leave in place.
        w->add_case();
        // A folder that cannot be written for any user: its parent is a plain file.
        QVERIFY(save_bytes(d.filePath("plain"), "x"));
        QVERIFY(!w->_write(d.filePath("plain/sub.dmo")));
        QVERIFY(rp.messages.back().text.startsWith("保存できませんでした。\n"));
        QVERIFY(w->dirty());
        QVERIFY(w->windowTitle().startsWith("*"));
    }

    void discardQuestionOnNewData() {
        test::RecordingPrompter rp;
        auto w = open();
        w->add_case();
        rp.answers.push_back(Prompter::Answer::Cancel);
        w->new_file();
        QCOMPARE(w->case_count(), 2);  // cancelled
        // No drops the two cases without saving and starts again with one unchanged case.
        rp.answers.push_back(Prompter::Answer::No);
        w->new_file();
        QCOMPARE(w->case_count(), 1);
        QCOMPARE(w->case_title(0), QString("検討1"));
        QVERIFY(!w->dirty());
        QCOMPARE(rp.messages.back().text, QString("変更を保存しますか？"));
    }
};

// Runs each private slot as a test under a QApplication. The moc file is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_MAIN(FormAppTest)
#include "form_app_test.moc"
