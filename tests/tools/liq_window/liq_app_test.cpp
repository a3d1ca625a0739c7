// The liquefaction window offscreen: the soil grid on the form, the results, the data file.
#include <memory>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include "common/theme.h"
#include "core/data_file.h"
#include "launcher/tool_mode.h"
#include "tests/support/test_support.h"
#include "tests/tools/tool_window_test.h"
#include "tools/liq/cell_table.h"
#include "tools/liq/liq_app.h"
#include "tools/liq/liq_canvas.h"
#include "tools/liq/liq_charts.h"
#include "tools/liq/liq_results.h"
#include "tools/liq/soil_grid.h"

using namespace torvi;
using namespace torvi::liq;

namespace {

// QColor::name() gives lower case hex digits, so the result is raised to upper case for comparing
// with the colour constants.
QString color_of(const QLabel* l) { return l->palette().color(QPalette::WindowText).name().toUpper(); }

// The message for a bad third grid row, shared by the tests that type and that paste into that
// row.
QString no3_error() {
    return QStringLiteral("入力エラー：土質データ No.3：深度・N 値・γ・Fc を数値で入力してください（Fc は空欄も可）");
}

}  // namespace

// Drives a real window through its widgets, then compares the labels, the case in memory and the
// written file. Qt Test runs init and cleanup around each test function, so every test starts from
// fresh state and none depends on what an earlier one typed.
class LiqAppTest : public QObject, test::WindowState<LiqApp> {
    Q_OBJECT

    QLineEdit* entry(const QString& key) const { return w->findChild<QLineEdit*>("var:" + key); }
    QCheckBox* box(const QString& key) const { return w->findChild<QCheckBox*>("var:" + key); }
    // Types over the whole entry as a user does (non-ASCII text is put in whole).
    void type(QLineEdit* e, const QString& text) {
        // Focus and selection come first, so that what follows replaces the old text instead of
        // being added to it. With empty text the single Backspace deletes the selection.
        e->setFocus();
        e->selectAll();
        bool ascii = true;
        for (QChar ch : text) ascii = ascii && ch.unicode() < 0x7f;
        if (ascii && !text.isEmpty()) QTest::keyClicks(e, text);
        else if (text.isEmpty()) QTest::keyClick(e, Qt::Key_Backspace);
        else e->insert(text);
    }
    // Blank cells are skipped, so this cannot clear a cell; use type() with an empty text for
    // that. Row k must already exist, which holds when rows are typed in order, because the grid
    // keeps a blank row at its end.
    void type_row(int k, const GridRow& row) {
        for (int j = 0; j < 4; ++j)
            if (!row[size_t(j)].isEmpty()) type(w->grid->entry(k, j), row[size_t(j)]);
    }
    QString err() const { return w->lbl_err->text(); }
    // Copies the texts of the four calculated columns, so they can be compared after the labels
    // have changed.
    std::vector<QString> computed_row(int k) const {
        std::vector<QString> out;
        for (int c = 0; c < 4; ++c) out.push_back(w->grid->computed(k, c)->text());
        return out;
    }

private slots:
    void init() {
        make_state();
    }
    void cleanup() {
        drop_state();
    }

    void opensWithTheNineteenSampleLayers() {
        open();
        QCOMPARE(w->windowTitle(), QStringLiteral("無題 - 液状化判定"));
        QCOMPARE(w->size(), QSize(1320, 800));
        QCOMPARE(w->minimumSize(), QSize(1180, 700));
        // 19 layers and one blank row to type the next one into.
        QCOMPARE(w->grid->count(), 20);
        // Row indices count from 0, so 18 is the last layer, No.19.
        QCOMPARE(w->grid->entry(18, 0)->text(), QStringLiteral("19.3"));
        QCOMPARE(w->grid->entry(0, 3)->text(), QStringLiteral("10.6"));
        QCOMPARE(entry("title")->text(), QStringLiteral("サンプル"));
        QCOMPARE(entry("M")->text(), QStringLiteral("7.5"));
        QCOMPARE(entry("gwl")->text(), QStringLiteral("0.3"));
        QVERIFY(box("acc150")->isChecked() && box("acc200")->isChecked() && !box("acc300")->isChecked());
        const QStringList tabs = {"土質データ", "計算条件", "判定一覧", "計算過程", "液状化抵抗比", "γcy", "ΔNf", "低減率β"};
        QCOMPARE(w->nb->count(), 8);
        for (int i = 0; i < 8; ++i) QCOMPARE(w->nb->tabText(i), tabs[i]);
        QVERIFY(err().isEmpty());
        QVERIFY(w->liq_result.has_value());
        QCOMPARE(w->res->jd->cell_at(0, 0)->text(), QStringLiteral("判　定"));
        QVERIFY(w->grid->computed(0, 3)->text().endsWith(QStringLiteral("gal〜")));
        QVERIFY(!w->dirty());
    }

    void toolModeOpensTheSampleAndKeepsItForABadFile() {
        std::unique_ptr<LiqApp> app;
        test::check_unreadable_file_keeps_the_sample<LiqApp>(
            "liq", "liq", *rp, {QStringLiteral("サンプル"), std::nullopt, QStringLiteral("液状化判定")}, app);
        // A failed check inside the helper leaves only the helper, not this function. Going on
        // could then use an app that was never set.
        if (QTest::currentTestFailed()) return;
        QCOMPARE(app->grid->count(), 20);
    }

    // Every file of the liquefaction corpus opens in the window or is refused with a message,
    // and an opened one shows its cases without an exception escaping.
    void corpusOpensOrIsRefused() {
        open();
        const QDir corpus(QString::fromUtf8(qgetenv("TORVI_SOURCE_DIR")) + "/tests/fuzz/liq");
        const QStringList files = corpus.entryList({"*.liq"}, QDir::Files);
        // A wrong source directory gives an empty list, and the loop would then pass without
        // having tried a single file.
        QVERIFY(!files.isEmpty());
        int refused = 0;
        for (const QString& f : files) {
            // Leftover messages of the previous file would otherwise be counted against this one.
            rp->messages.clear();
            w->open_file(corpus.filePath(f));
            // A refused file leaves the window's path as it was, so the path tells the two
            // outcomes apart. An opened file must come without a message, a refused one with
            // exactly one.
            if (w->path() == corpus.filePath(f)) {
                QVERIFY2(rp->messages.empty(), qPrintable(f));
                // Visiting each case loads it into the form, so that a case beyond the first
                // cannot hide an exception.
                for (int i = 0; i < w->case_count(); ++i) w->goto_case(i);
                QVERIFY2(w->grid->count() >= 1, qPrintable(f));
            } else {
                QCOMPARE(rp->messages.size(), size_t(1));
                QVERIFY2(rp->messages[0].text.startsWith(QStringLiteral("ファイルを開けませんでした。\n")), qPrintable(f));
                ++refused;
            }
        }
        // Guards the refusal branch: if every file opened, that half of the test would never have
        // run.
        QVERIFY(refused > 0);
    }

    void typingGrowsTheGridAndRowsOneAndThreeGiveTwoLayers() {
        open();
        w->grid->rows_set({});
        w->recalc();
        QCOMPARE(err(), QStringLiteral("入力エラー：土質データ（深度・N値・γ・Fc）を入力してください"));
        type_row(0, {"1.3", "3", "17.5", "10.6"});
        // Filling the last row adds a new blank one below it.
        QCOMPARE(w->grid->count(), 2);
        type_row(1, {"2.3", "", "", ""});
        type_row(2, {"3.3", "4", "17.5", ""});
        QCOMPARE(w->grid->count(), 4);
        type(w->grid->entry(1, 0), QString());  // row 2 blank again
        // Row 3 is still filled, so clearing row 2 leaves a gap and does not shrink the grid.
        QCOMPARE(w->grid->count(), 4);
        // Blank rows are not stored, so grid rows 1 and 3 become layers 1 and 2. The messages must
        // therefore turn a layer's index back into its grid number.
        QCOMPARE(w->case_()["layers"].size(), size_t(2));
        QVERIFY(w->windowTitle().startsWith(u'*'));
        w->recalc();
        QVERIFY(err().isEmpty());
        // The second layer (grid No.3) made bad: the message names No.3.
        type(w->grid->entry(2, 1), QStringLiteral("x"));
        w->recalc();
        QCOMPARE(err(), no3_error());
        // An engine error names the grid No. too: layer 2 (No.3) above layer 1.
        type(w->grid->entry(2, 1), QStringLiteral("4"));
        // Depth 1 in No.3 is less than the 1.3 in No.1. The blank row between them plays no part
        // in the comparison.
        type(w->grid->entry(2, 0), QStringLiteral("1"));
        w->recalc();
        QCOMPARE(err(), QStringLiteral("入力エラー：土質データ No.3：深度は上の行より深くしてください"));
    }

    void threeOneCellLinesIntoNOfRow3() {
        open();
        // Two filled rows and the blank third one, which is where the paste begins.
        w->grid->rows_set({{"1.3", "3", "17.5", "10.6"}, {"2.3", "4", "17.5", "10.6"}});
        w->recalc();
        QApplication::clipboard()->setText(QStringLiteral("3\n4\n5\n"));
        QTest::keySequence(w->grid->entry(2, 1), QKeySequence::Paste);
        // The three values fill rows 3 to 5 and a blank sixth follows. The line break at the end
        // of the clipboard text does not count as a further value.
        QCOMPARE(w->grid->count(), 6);
        QCOMPARE(w->grid->entry(4, 1)->text(), QStringLiteral("5"));
        w->recalc();
        // Rows 3 to 5 now have N but no depth or unit weight. The first of them is the one named.
        QCOMPARE(err(), no3_error());
        // An input error: both tables empty and white, no text, the charts' fixed curves only.
        QVERIFY(w->res->jd->cells().empty() && w->res->bt->cells().empty());
        // White as the theme paints it.
        QCOMPARE(w->res->jd->frame_background(), theme::map_color(QColor(Qt::white)).name());
        QCOMPARE(w->res->bt->frame_background(), theme::map_color(QColor(Qt::white)).name());
        QVERIFY(w->res->txt->toPlainText().isEmpty());
        for (const auto& [key, cv] : w->res->cvs) QVERIFY2(cv->spec()->points.empty(), qPrintable(key));
        QVERIFY(w->grid->computed(0, 0)->text().isEmpty());
    }

    void insertingAboveRow2KeepsLayersAndComputedColumns() {
        open();
        // Taken before the insertion, since the same labels will show other rows afterwards.
        const std::vector<QString> row1 = computed_row(0), row2 = computed_row(1), row19 = computed_row(18);
        const ojson layers = w->case_()["layers"];
        const int before = w->recalc_count;
        // The insertion takes its place from the current row, which follows the focus, so the
        // focus has to be set first.
        w->grid->focus_row(1);
        w->grid->row_insert(w->grid->cur_row());
        // Inserting a row must recalculate once, not once for each row that is moved.
        QCOMPARE(w->recalc_count, before + 1);
        QCOMPARE(w->case_()["layers"].size(), layers.size());
        QCOMPARE(w->grid->count(), 21);
        QCOMPARE(computed_row(0), row1);
        // The new row holds no layer, so its calculated columns are blank. The results below move
        // down with their rows: those of row 2 are now at index 2 and those of No.19 at index 19.
        QCOMPARE(computed_row(1), (std::vector<QString>(4)));
        QCOMPARE(computed_row(2), row2);
        QCOMPARE(computed_row(19), row19);
        // The inserted row becomes the current one, as it took over index 1.
        QCOMPARE(w->grid->cur_row(), std::optional<int>(1));
        QVERIFY(w->dirty());
        QVERIFY(err().isEmpty());
    }

    void clearingAllAndUncheckingAccelerations() {
        open();
        // Clearing asks for confirmation, so the answer has to be queued before the call.
        rp->answers.push_back(test::RecordingPrompter::Answer::Yes);
        w->grid->rows_clear();
        // An empty grid still has one blank row to type into.
        QCOMPARE(w->grid->count(), 1);
        w->recalc();
        QCOMPARE(err(), QStringLiteral("入力エラー：土質データ（深度・N値・γ・Fc）を入力してください"));
        w->load_case();
        open();
        box("acc150")->click();
        box("acc200")->click();
        w->recalc();
        QCOMPARE(err(), QStringLiteral("入力エラー：検討する水平加速度（150・200・300gal）を1つ以上チェックしてください"));
        // Having nothing checked is stored as an empty list, not as a missing key.
        QCOMPARE(w->case_()["accels"], ojson::array());
    }

    void blankTitleIsStoredAsUntitled() {
        open();
        // A full-width space counts as blank. The stored title and the case list get the
        // replacement, but the entry keeps what was typed so that the text does not change under
        // the user's cursor.
        type(entry("title"), QStringLiteral("　"));
        QCOMPARE(w->case_()["title"], ojson("無題"));
        QCOMPARE(w->cb_case()->currentText(), QStringLiteral("1. 無題"));
        QCOMPARE(entry("title")->text(), QStringLiteral("　"));
    }

    void noJudgedLayerWarnsAndReadsDash() {
        open();
        // A single layer at 21 m lies below the 20 m limit, so the input is valid but nothing is
        // judged. The window must then warn and show dashes, unlike an input error, which empties
        // the tables.
        w->grid->rows_set({{"21", "3", "17.5", "10"}});
        w->recalc();
        QVERIFY(err().startsWith(QStringLiteral("※判定の対象の層がありません")));
        QLabel* cell = w->res->jd->cell_at(3, 5);
        QCOMPARE(cell->text(), QStringLiteral("－"));
        QCOMPARE(color_of(cell), GRAY);
        QCOMPARE(w->grid->computed(0, 3)->text(), QStringLiteral("20m を超える"));
    }

    // ---- data file ----

    void typedTextsWrittenAsNumbersKeptInMemory() {
        open();
        type(entry("M"), QStringLiteral("7.5"));
        type(entry("gwl"), QStringLiteral("abc"));
        w->grid->rows_set({{"1.3", "3", "17.5", ""}});
        const QString p = dir->filePath("t.liq");
        // Numbers are converted for the file alone: "7.5" is written as 7.5 while the case in
        // memory keeps the text. What does not read as a number, such as "abc", is written as it
        // stands.
        QVERIFY(w->_write(p));
        const ojson d = read_json_file(p);
        const ojson& c = d["cases"][0];
        QCOMPARE(c["M"], ojson(7.5));
        QCOMPARE(c["gwl"], ojson("abc"));
        QCOMPARE(c["layers"], ojson::array({{{"z", 1.3}, {"N", 3.0}, {"g", 17.5}, {"Fc", ""}}}));
        QCOMPARE(w->case_()["M"], ojson("7.5"));
        QCOMPARE(w->case_()["layers"][0]["N"], ojson("3"));
        // No asterisk in front: a successful write counts as saved.
        QCOMPARE(w->windowTitle(), QStringLiteral("t.liq - 液状化判定"));
    }

    void badValuesReopenAsTheyStandNamingTheRow() {
        open();
        // Each row is unusable in its own way: N is not a number, the depth is blank, the unit
        // weight is blank. None of them may be dropped on writing, or the typed data would be
        // lost.
        w->grid->rows_set({{"1.3", "abc", "17.5", "10"}, {"", "4", "17.5", ""}, {"3.3", "5", "", ""}});
        const QString p = dir->filePath("bad.liq");
        QVERIFY(w->_write(p));
        open(p);
        QVERIFY(rp->messages.empty());
        // The empty entry at the end is the blank row that the grid adds.
        QCOMPARE(w->grid->rows_get(), (GridRows{{"1.3", "abc", "17.5", "10"}, {"", "4", "17.5", ""}, {"3.3", "5", "", ""}, {}}));
        QCOMPARE(err(), QStringLiteral("入力エラー：土質データ No.1：深度・N 値・γ・Fc を数値で入力してください（Fc は空欄も可）"));
        // Only the first bad row is reported, so correcting it brings up the next one.
        type(w->grid->entry(0, 1), QStringLiteral("3"));
        w->recalc();
        QCOMPARE(err(), QStringLiteral("入力エラー：土質データ No.2：深度・N 値・γ・Fc を数値で入力してください（Fc は空欄も可）"));
    }

    void storedValuesShownInFullAndOthersUntouched() {
        const QString p = file("full.liq", R"({"app":"Liquefaction","version":2,"cases":[{"title":"F","M":"abc","gwl":0.123456789,
            "layers":[{"z":1.23456789,"N":3,"g":17.5,"Fc":10.6}]}]})");
        open(p);
        QCOMPARE(entry("M")->text(), QStringLiteral("abc"));
        QCOMPARE(entry("gwl")->text(), QStringLiteral("0.123456789"));
        QCOMPARE(w->grid->entry(0, 0)->text(), QStringLiteral("1.23456789"));
        QCOMPARE(err(), QStringLiteral("入力エラー：マグニチュード M を数値で入力してください"));
        // Only M is edited. The other values must return to the file with all their digits, so the
        // form may not round what it displays.
        type(entry("M"), QStringLiteral("7.5"));
        QVERIFY(w->_write(p));
        const ojson c = read_json_file(p)["cases"][0];
        QCOMPARE(c["gwl"], ojson(0.123456789));
        QCOMPARE(c["layers"][0]["z"], ojson(1.23456789));
    }

    void olderCaseWideFcDroppedOnWriting() {
        const QString p = file("old.liq", R"({"cases":[{"title":"old","Fc":10.6,"layers":[{"z":1.3,"N":3,"g":17.5},{"z":2.3,"N":4,"g":17.5}]}]})");
        open(p);
        // The one Fc of the whole case is handed to the layers that have none, and the file
        // written next holds it per layer.
        QCOMPARE(w->grid->entry(1, 3)->text(), QStringLiteral("10.6"));
        QVERIFY(w->_write(p));
        const ojson c = read_json_file(p)["cases"][0];
        QVERIFY(!c.contains("Fc"));
        QCOMPARE(c["layers"][1]["Fc"], ojson(10.6));
    }

    void commentSurvivesOpenCopyAndSave() {
        const QString p = file("cm.liq", R"({"app":"Liquefaction","version":2,"cases":[{"title":"C","comment":"注記 <&>","comment_print":false}]})");
        open(p);
        // Duplicating asks the user to choose, so the choice has to be queued beforehand.
        rp->choice_answers.push_back(0);
        w->dup_case();
        QCOMPARE(w->case_count(), 2);
        QVERIFY(w->_write(p));
        const ojson d = read_json_file(p);
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(d["cases"][i]["comment"], ojson("注記 <&>"));
            QCOMPARE(d["cases"][i]["comment_print"], ojson(false));
        }
        QCOMPARE(d["cases"][1]["title"], ojson("C(複製)"));
        // With comment_print false the comment is kept in the file but left out of the report.
        QVERIFY(!w->build_report().contains(QStringLiteral("【コメント】")));
    }

    void fileWithMoreThan500LayersIsRefused() {
        QByteArray layers;
        // Depths run from 1 to 501, each below the one before, so it is the number of layers that
        // gets the file refused. The comma goes before every object except the first.
        for (int k = 0; k < 501; ++k) layers += (k ? "," : "") + QByteArray("{\"z\":") + QByteArray::number(k + 1) + ",\"N\":3,\"g\":17.5}";
        const QString p = file("long.liq", "{\"cases\":[{\"title\":\"L\",\"layers\":[" + layers + "]}]}");
        open(p);
        QCOMPARE(rp->messages.size(), size_t(1));
        QCOMPARE(rp->messages[0].text, QStringLiteral("ファイルを開けませんでした。\n土質データは 500 行までです（501 行あります）"));
        // A refused file must leave the open case and its grid untouched.
        QCOMPARE(w->case_()["title"], ojson("サンプル"));
        QCOMPARE(w->grid->count(), 20);
        // 500 layers open and fill the grid, without a blank row for a 501st.
        const int cut = int(layers.lastIndexOf(",{"));
        const QString p500 = file("full.liq", "{\"cases\":[{\"title\":\"F\",\"layers\":[" + layers.left(cut) + "]}]}");
        w->open_file(p500);
        QCOMPARE(w->path(), p500);
        // At the limit the usual blank row is missing, because there is no room for another layer.
        QCOMPARE(w->grid->count(), 500);
        QCOMPARE(w->case_()["layers"].size(), size_t(500));
        QVERIFY(w->liq_result.has_value());  // no Fc given: judged with the warning only
    }

    void goldenFile() {
        open();
        w->add_case();
        type(entry("M"), QStringLiteral("7.5"));
        type(entry("gwl"), QStringLiteral("1"));
        box("acc300")->click();
        // A blank Fc and an N that is no number are included so that the stored file also covers
        // texts in numeric places.
        w->grid->rows_set({{"1.3", "3", "17.5", ""}, {"2.3", "abc", "18", "10.6"}});
        const QString p = dir->filePath("golden.liq");
        QVERIFY(w->_write(p));
        // Writes the new output before the comparison, so it is available even when the comparison
        // fails.
        if (!qEnvironmentVariableIsEmpty("LIQ_GOLDEN_OUT")) test::write_bytes(qEnvironmentVariable("LIQ_GOLDEN_OUT"), test::read_bytes(p));
        const QString golden = QString::fromUtf8(qgetenv("TORVI_SOURCE_DIR")) + "/tests/tools/liq_window/data/golden.liq";
        // Compared byte by byte, so key order, number format and line ends count as well as the
        // values.
        QCOMPARE(test::read_bytes(p), test::read_bytes(golden));
    }

    void reportOfTheWindow() {
        open();
        // The added case has no layers, so the report must show its input error in place of
        // results and still print the first case.
        w->add_case();
        type(entry("title"), QStringLiteral("<&>"));
        const QString html = w->build_report();
        QVERIFY(html.contains(QStringLiteral("<h2>液状化判定　サンプル</h2>")));
        QVERIFY(html.contains(QStringLiteral("<h2>&lt;&amp;&gt;</h2><p>入力エラー：土質データ（深度・N値・γ・Fc）を入力してください</p>")));
        // Two cases need one page break: it stands between them, not after the last.
        QCOMPARE(html.count(QStringLiteral("<div class=\"pg\"></div>")), 1);
    }

    // With LIQ_PNG_DIR set, every tab of the sample is grabbed there to be looked at.
    void grabsTheTabsOnRequest() {
        const QString out = qEnvironmentVariable("LIQ_PNG_DIR");
        if (out.isEmpty()) QSKIP("LIQ_PNG_DIR not set");
        open();
        for (int i = 0; i < w->nb->count(); ++i) {
            w->nb->setCurrentIndex(i);
            // The second pass handles events that were posted while the first was running, so the
            // tab is laid out before it is grabbed.
            QApplication::processEvents();
            QApplication::processEvents();
            QVERIFY(w->grab().save(QDir(out).filePath(QStringLiteral("liq_tab%1.png").arg(i + 1))));
        }
        // The judgement after an input error, and the grid with blank rows and a pasted N column.
        w->grid->rows_set({{"1.3", "3", "17.5", "10.6"}, {}, {"2.3", "x", "17.5", ""}});
        w->recalc();
        w->nb->setCurrentIndex(2);
        QApplication::processEvents();
        QVERIFY(w->grab().save(QDir(out).filePath(QStringLiteral("liq_error_judge.png"))));
        w->nb->setCurrentIndex(0);
        QApplication::processEvents();
        QVERIFY(w->grab().save(QDir(out).filePath(QStringLiteral("liq_error_grid.png"))));
    }
};

QTEST_MAIN(LiqAppTest)
#include "liq_app_test.moc"
