// The bond window offscreen: start-up through the launcher's table (with the sample case, and an
// unreadable file that keeps it), the new case, a case with through bars, an old file without
// cover and rounding unit, a cleared count, and pictures of the form and every result tab.
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTreeWidget>
#include <QtTest>

#include "core/data_file.h"
#include "common/theme.h"
#include "launcher/suite_window.h"
#include "launcher/tool_mode.h"
#include "tests/support/test_support.h"
#include "tests/tools/tool_window_test.h"
#include "tools/bond/bond_app.h"

using namespace torvi;
using namespace torvi::bond;

// The tests that open a window build their own BondApp, so no edit carries over from one to the
// next. In those tests the prompter is declared before the window and is therefore destroyed after
// it.
class BondAppTest : public QObject {
    Q_OBJECT

    std::unique_ptr<BondApp> open(const QString& path = {}) {
        auto w = std::make_unique<BondApp>();
        // The file is loaded before the window is shown. With the default empty path the window
        // keeps the sample case, which the tests without a file rely on.
        w->init(path);
        w->show();
        return w;
    }
    // Widgets are found by object name, "var:" plus the key. Bar counts use "bars.<layer>.<n>",
    // with n = 0 for the left end, 1 for the middle and 2 for the right end. An unknown key gives
    // null, which most callers dereference unchecked.
    static QLineEdit* entry(BondApp& w, const QString& key) { return w.findChild<QLineEdit*>("var:" + key); }
    // The cast gives null for a page that is not a tree widget, so this suits the result tables
    // and not the text of the steps.
    static QTreeWidget* table(BondApp& w, const QString& name) { return qobject_cast<QTreeWidget*>(w.tabs.at(name)); }
    // Types a new content into an entry as the user does, then recalculates at once (F5).
    static void type(BondApp& w, const QString& key, const QString& text) {
        QLineEdit* e = entry(w, key);
        // QVERIFY2 returns from this helper only. After a wrong key the test is marked failed, but
        // the calling slot goes on with its next line.
        QVERIFY2(e, qPrintable(key));
        // Key events are used instead of setText so that the entry reports an edit by the user. An
        // empty text stops after the Backspace and leaves the entry cleared.
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        if (!text.isEmpty()) QTest::keyClicks(e, text);
        // The direct call makes results and labels current on return, so callers can compare at
        // once without running the event loop.
        w.recalc();
    }
    // The label is drawn in the colour, as the theme maps it.
    static bool shows(QLabel* l, const char* colour) {
        // Both the plain and the theme's colour are accepted, in any letter case, so the check
        // holds whichever of the two the style sheet carries.
        const QString ss = l->styleSheet().toLower();
        return ss.contains(QString(colour).toLower()) || ss.contains(theme::map_color(QString(colour)).toLower());
    }
    // The name is fixed, so a second call with the same directory overwrites the first file. The
    // caller's directory object has to live as long as the file is needed.
    static QString rcf(const QTemporaryDir& d, const ojson& cases) {
        const QString p = d.filePath("t.rcf");
        write_json_file(p, ojson{{"app", "RCBond"}, {"version", 1}, {"cases", cases}, {"judge_limit", 1.0}}, 1);
        return p;
    }

private slots:
    void toolModeOpensWithTheSampleCase() {
        test::RecordingPrompter rp;
        std::unique_ptr<BondApp> w;
        test::build_from_registry<BondApp>("bond", {}, w);
        // A failed check inside the helper returns from the helper alone and may leave w null, so
        // the test has to stop here before using it.
        if (QTest::currentTestFailed()) return;
        QCOMPARE(w->case_count(), 1);
        QCOMPARE(w->case_title(0), QString("サンプル"));
        QCOMPARE(w->windowTitle(), QString("無題 - RC梁 付着の検討"));
        QCOMPARE(w->lbl_sum->text(),
                 QString("NG あり → 構造図のカットオフ長さ：上端左端 4050、上端右端 4050、下端左端 -、下端右端 -"));
        QCOMPARE(w->settings.GEOMETRY, QSize(1300, 800));
        QVERIFY(rp.messages.empty());
    }

    // The tile and an .rcf file of the launcher start the bond tool (whose window the test above
    // builds as tool mode does).
    void launcherTileAndFileStartTheBondTool() {
        test::TempSettings settings;
        test::check_launcher_starts("bond", "梁 付着.rcf");
    }

    void unreadableFileKeepsTheSample() {
        test::RecordingPrompter rp;
        std::unique_ptr<BondApp> w;
        // The braces hold what must still be there after the failed load: the sample's title, its
        // single case and the tool's title.
        test::check_unreadable_file_keeps_the_sample<BondApp>(
            "bond", "rcf", rp, {QString("サンプル"), 1, QString("RC梁 付着の検討")}, w);
    }

    // The engine fixtures of absurd values (a grade of SD99999999999, Dci of −1e308, Fc 10000):
    // each case shows the engine's message after "入力エラー：" in the NG colour, the first
    // (unchanged) case its verdict.
    void absurdValuesShowTheEnginesMessage() {
        test::RecordingPrompter rp;
        const QString dir = test::source_dir() + "/tests/fuzz/bond/";
        // The expectations are listed per file name, one text per case in file order: "ok" or the
        // message the engine gives.
        const ojson want = read_json_file(dir + "expect.json")["case_absurd_values.rcf"];
        auto w = open(dir + "case_absurd_values.rcf");
        QVERIFY(rp.messages.empty());
        // Equal counts keep want[i] within range below and show that loading dropped none of the
        // absurd cases.
        QCOMPARE(w->case_count(), int(want.size()));
        for (int i = 0; i < w->case_count(); ++i) {
            w->goto_case(i);
            w->recalc();
            const QString sum = w->lbl_sum->text();
            const std::string expected = want[size_t(i)].get<std::string>();
            // "ok" only means that the input was accepted. The verdict itself may still be NG, so
            // just the error prefix is excluded.
            if (expected == "ok") {
                QVERIFY2(!sum.startsWith(QStringLiteral("入力エラー：")), qPrintable(sum));
                continue;
            }
            QVERIFY2(sum.startsWith(QStringLiteral("入力エラー：")) && sum.contains(QString::fromStdString(expected)),
                     qPrintable(QString::number(i) + ": " + sum));
            QVERIFY(shows(w->lbl_sum, FormApp::FG_NG));
            if (i == 1) w->grab().save(test::screenshot_path("bond_grade_overflow.png"));
        }
    }

    void newCaseIsAllOkInGreenWithoutLengths() {
        test::RecordingPrompter rp;
        auto w = open();
        // The sample stays as case 0, so the added case has index 1 and the number 2 in its title.
        w->add_case();
        QCOMPARE(w->case_title(1), QString("検討2"));
        QCOMPARE(w->lbl_sum->text(), QString("すべて OK（カットオフ不要）"));
        QVERIFY(shows(w->lbl_sum, FormApp::FG_OK));
        QStringList tabs;
        for (int i = 0; i < w->nb->count(); ++i) tabs << w->nb->tabText(i);
        QCOMPARE(tabs, (QStringList{"カットオフ集計", "①損傷制御", "②安全制御", "③付着割裂", "計算過程"}));
        QTreeWidget* cut = table(*w, "カットオフ集計");
        QCOMPARE(cut->topLevelItemCount(), 4);
        // Rows run top left, top right, bottom left, bottom right. Columns 1 to 3 hold the lengths
        // required by checks ① to ③, column 4 the largest, column 5 the length for the drawing and
        // column 6 the remark. With nothing required, column 1 reads 0 and column 5 a dash.
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(cut->topLevelItem(i)->text(5), QString("-"));
            QCOMPARE(cut->topLevelItem(i)->text(1), QString("0"));
        }
        QCOMPARE(cut->topLevelItem(0)->text(0), QString("上端 左端"));
        // ③ at 上端1: τf = 29·970/(4·(8925 − 1635)) = 0.96, τbu 3.55 with kst from ①.
        QTreeWidget* t3 = table(*w, "③付着割裂");
        QCOMPARE(t3->topLevelItemCount(), 4);
        QCOMPARE(t3->topLevelItem(0)->text(6), QString("0.96"));
        QCOMPARE(t3->topLevelItem(0)->text(10), QString("3.55"));
        QVERIFY(t3->topLevelItem(0)->text(9).endsWith("(①)"));
        for (int i = 0; i < w->nb->count(); ++i) {
            w->nb->setCurrentIndex(i);
            w->grab().save(test::screenshot_path(QString("bond_new_tab%1.png").arg(i + 1)));
        }
    }

    void throughBarsAreMarkedInTheTableAndSteps() {
        test::RecordingPrompter rp;
        auto w = open();
        w->add_case();
        // ln 3000 with four bars throughout: every failing end must run through.
        type(*w, "L0", "3000");
        // Half of each column depth is taken off the span, so both must be zero for ln = 3000 -
        // 0/2 - 0/2 = 3000.
        type(*w, "Dci", "0");
        type(*w, "Dcj", "0");
        QCOMPARE(w->current()["L0"], ojson(3000.0));
        QVERIFY(w->lbl_sum->text().startsWith("NG あり → 構造図のカットオフ長さ：上端左端 -（※通し筋）"));
        QVERIFY(shows(w->lbl_sum, FormApp::FG_NG));
        QTreeWidget* cut = table(*w, "カットオフ集計");
        QTreeWidgetItem* top = cut->topLevelItem(0);
        QCOMPARE(top->text(1), QString("※0"));  // ① fails at ratio 1.06 with ld = ln
        QCOMPARE(top->text(2), QString("※0"));
        QCOMPARE(top->text(6), QString("通し筋要"));
        // Both sides go through the theme's mapping, so the comparison holds whether the item
        // stores the plain or the mapped colour.
        QCOMPARE(theme::map_color(top->foreground(0).color()), theme::map_color(QColor(FormApp::FG_NG)));
        QTreeWidget* t1 = table(*w, "①損傷制御");
        QCOMPARE(t1->topLevelItem(0)->text(9), QString("NG"));
        QCOMPARE(t1->topLevelItem(0)->text(10), QString("※"));
        QCOMPARE(t1->topLevelItem(2)->text(9), QString("OK"));  // 下端1: 2705/3000
        const QString steps = w->txt_steps->toPlainText();
        QVERIFY(steps.contains("  上端 左端：最大 0.0 → -  ※主筋を通し筋とする必要あり"));
        // One ratio above the limit is enough: 1.06 fails the end although 0.55 passes. No length
        // can be given, so the mark ※ stands in its place.
        QVERIFY(steps.contains("  上端1 左端（4本）ld = 3000.0  Le1/ld = 1.06, Le2/ld = 0.55 → NG  必要Ld = ※"));
        w->nb->setCurrentIndex(0);
        w->grab().save(test::screenshot_path("bond_through_cut.png"));
        w->nb->setCurrentIndex(w->nb->count() - 1);
        w->grab().save(test::screenshot_path("bond_through_steps.png"));
    }

    void splittingWithinTheDepthShowsNoStress() {
        test::RecordingPrompter rp;
        auto w = open();
        w->add_case();
        type(*w, "L0", "3000");
        type(*w, "Dci", "0");
        type(*w, "Dcj", "0");
        type(*w, "Fc", "21");
        type(*w, "st_n", "2");
        // Eight bars at each end and three in the middle, so five bars are cut off at either side
        // and the top layer gets a short L.
        type(*w, "bars.上端1.0", "8");
        type(*w, "bars.上端1.1", "3");
        type(*w, "bars.上端1.2", "8");
        QVERIFY(w->lbl_sum->text().contains("上端左端 4150"));
        QTreeWidgetItem* row = table(*w, "③付着割裂")->topLevelItem(0);
        // The stress divides by L less the effective depth. With the depth of 1635 from the new
        // case, 1185 - 1635 = -450, so there is no stress to show and the cell stays empty. The
        // row is still judged NG and gives a required length of 4113.
        QCOMPARE(row->text(6), QString());
        QCOMPARE(row->text(11), QString("NG"));
        QCOMPARE(row->text(12), QString("4113"));
        QVERIFY(w->txt_steps->toPlainText().contains("L = 1185.0, τf = -, bsi = 2.448"));
    }

    void openedCaseWithoutCoverOrUnitTakesFifty() {
        test::RecordingPrompter rp;
        QTemporaryDir d;
        ojson old = bond::new_case("旧");
        // Erasing the keys from a current case imitates an older file. Loading has to fill them
        // in, both in the entries and in the stored case, without a message.
        old.erase("cover");
        old.erase("round_unit");
        auto w = open(rcf(d, ojson::array({old})));
        QCOMPARE(w->case_title(0), QString("旧"));
        QCOMPARE(entry(*w, "cover")->text(), QString("50"));
        QCOMPARE(entry(*w, "round_unit")->text(), QString("50"));
        QCOMPARE(w->current()["cover"], ojson(50.0));
        QCOMPARE(w->current()["round_unit"], ojson(50));
        QVERIFY(rp.messages.empty());
    }

    // An older file whose counts lack a layer: a count typed there is calculated, not refused.
    void countTypedIntoALayerTheFileLacked() {
        test::RecordingPrompter rp;
        QTemporaryDir d;
        ojson old = bond::new_case("旧");
        // The whole object is replaced, so the second layers are absent altogether, not merely
        // empty.
        old["bars"] = {{"上端1", {4, 4, 4}}, {"下端1", {4, 4, 4}}};
        auto w = open(rcf(d, ojson::array({old})));
        QCOMPARE(entry(*w, "bars.下端2.1")->text(), QString());
        type(*w, "bars.下端2.1", "2");
        // Typing one count creates the layer with all three places. The two untouched ones hold
        // empty texts, not zeros.
        QCOMPARE(w->current()["bars"]["下端2"], (ojson{"", 2, ""}));
        QCOMPARE(w->lbl_sum->text(), QString("すべて OK（カットオフ不要）"));
    }

    // The data file keeps the kinds the form stores: reals, whole numbers, texts and empty counts.
    void savedFileHoldsTheFormsValues() {
        test::RecordingPrompter rp;
        QTemporaryDir d;
        auto w = open();
        type(*w, "b", "750.5");
        type(*w, "st_n", "4");
        type(*w, "round_unit", "100");
        type(*w, "bars.上端1.1", "");
        const QString p = d.filePath("付着.rcf");
        // The answer must be queued before save_as, which asks for a file name and takes this path
        // instead of opening a dialog.
        rp.file_answers = {p};
        QVERIFY(w->save_as());
        // The raw bytes are read because indentation and unescaped Japanese text can no longer be
        // told once the file is parsed.
        const QByteArray bytes = test::read_bytes(p);
        QVERIFY(bytes.contains("\n \"app\": \"RCBond\""));  // indent 1
        QVERIFY(bytes.contains("\"上端1\""));                 // non-ASCII kept
        const ojson data = ojson::parse(bytes.toStdString());
        QCOMPARE(data["version"], ojson(1));
        QCOMPARE(data["judge_limit"], ojson(1.0));
        const ojson& c = data["cases"][0];
        // The kind is tested apart from the value because the JSON library treats 750 and 750.0 as
        // equal, so a comparison alone would miss a real stored as a whole number.
        QVERIFY(c["b"].is_number_float());
        QCOMPARE(c["b"], ojson(750.5));
        QVERIFY(c["st_n"].is_number_integer());
        QCOMPARE(c["round_unit"], ojson(100));
        QVERIFY(c["round_unit"].is_number_integer());
        QCOMPARE(c["main"], ojson("D29"));
        QCOMPARE(c["bars"]["上端1"], (ojson{6, "", 6}));
        // A second window reads the file back. Its case must equal the saved one and lead to the
        // same verdict text.
        auto again = open(p);
        QCOMPARE(again->current(), c);
        QCOMPARE(again->lbl_sum->text(), w->lbl_sum->text());
    }

    void clearedCountStoresAnEmptyValueAndEmptyNumbersZero() {
        test::RecordingPrompter rp;
        auto w = open();
        type(*w, "bars.上端1.0", "");
        // An empty count stays an empty text, meaning no entry, while an empty dimension or
        // rounding unit below becomes the number 0.
        QCOMPARE(w->current()["bars"]["上端1"], (ojson{"", 6, 6}));
        type(*w, "bars.上端1.0", "7");
        QCOMPARE(w->current()["bars"]["上端1"][0], ojson(7));
        type(*w, "Dci", "");
        QCOMPARE(w->current()["Dci"], ojson(0.0));
        type(*w, "round_unit", "");
        QCOMPARE(w->current()["round_unit"], ojson(0));
        QVERIFY(w->lbl_sum->text().contains("上端左端 4050"));  // 0 rounds to 50
        // A negative count is refused with its layer and end; the tables keep their content.
        type(*w, "bars.下端1.2", "-5");
        QCOMPARE(w->lbl_sum->text(), QString("入力エラー：本数 下端1 右端 は 0 以上で入力してください"));
        // Refused input clears both the JSON result and the typed one, so nothing can go on using
        // the figures of the last valid calculation.
        QVERIFY(w->result.is_null());
        QVERIFY(!w->typed_result());
    }

    void formPicture() {
        test::RecordingPrompter rp;
        auto w = open();
        // This check has to come first, since the next line dereferences the entry. In the sample
        // this layer has four bars in the middle and none at the left end, shown as an empty entry
        // rather than 0.
        QVERIFY(entry(*w, "bars.下端2.1"));
        QCOMPARE(entry(*w, "bars.下端2.1")->text(), QString("4"));
        QCOMPARE(entry(*w, "bars.下端2.0")->text(), QString());
        auto* main = w->findChild<QComboBox*>("var:main");
        QCOMPARE(main->count(), 9);
        QCOMPARE(main->currentText(), QString("D29"));
        for (int i = 0; i < w->nb->count(); ++i) {
            w->nb->setCurrentIndex(i);
            w->grab().save(test::screenshot_path(QString("bond_sample_tab%1.png").arg(i + 1)));
        }
        // The form is longer than its view, so it is scrolled to the end to get its last entries
        // into a picture. The scroll range is known because the window is already shown.
        w->form_scroll->verticalScrollBar()->setValue(w->form_scroll->verticalScrollBar()->maximum());
        w->grab().save(test::screenshot_path("bond_sample_form_end.png"));
    }
};

// The macro supplies main with a QApplication and runs the private slots in order. The class is
// declared in a .cpp file, so its generated moc code has to be included after it.
QTEST_MAIN(BondAppTest)
#include "bond_app_test.moc"
