// The soil grid and the result tabs of the liquefaction window, offscreen.
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

#include "core/input_error.h"
#include "tests/support/test_support.h"
#include "tools/liq/cell_table.h"
#include "tools/liq/liq_canvas.h"
#include "tools/liq/liq_charts.h"
#include "tools/liq/liq_results.h"
#include "tools/liq/soil_grid.h"

using namespace torvi;
using namespace torvi::liq;
using torvi::test::RecordingPrompter;

// Lets GridRows be stored in a QVariant, which the data columns of pasteRange need. The macro has
// to stand outside any namespace, hence the full name.
Q_DECLARE_METATYPE(torvi::liq::GridRows)

namespace {

// The call's parentheses keep the commas of the braced list together. A bare braced list inside
// QCOMPARE would be split into several macro arguments.
GridRows rows_of(std::initializer_list<GridRow> rows) { return GridRows(rows); }

// Gives "#RRGGBB" in capitals, so the colour it is compared with must be written in capitals too.
QString color_of(const QLabel* l) { return l->palette().color(QPalette::WindowText).name(QColor::HexRgb).toUpper(); }

// Looks for the start of the text, so whatever follows the prefix does not matter. Returns null
// when nothing matches; check that before triggering the action.
QAction* menu_action(QMenu* m, const QString& prefix) {
    for (QAction* a : m->actions())
        if (a->text().startsWith(prefix)) return a;
    return nullptr;
}

}  // namespace

// Drives the real widgets with key, clipboard and wheel events and compares the grid's rows,
// signals and messages. QTest runs the private slots as tests, except init and cleanup, which wrap
// each run, and pasteRange_data, which supplies the rows for pasteRange. Since every run gets a
// new grid and prompter, no test depends on the rows or messages of another.
class LiqGridTest : public QObject {
    Q_OBJECT
    QFont bold_, small_;
    // Holds the messages the grid shows and the answers it is given, so no dialog waits for a
    // user. Declared before grid_, so it is also destroyed after it.
    std::unique_ptr<RecordingPrompter> prompter_;
    std::unique_ptr<SoilGrid> grid_;

private slots:
    void init() {
        bold_ = QApplication::font();
        bold_.setBold(true);
        small_ = QApplication::font();
        small_.setPointSize(9);
        prompter_ = std::make_unique<RecordingPrompter>();
        grid_ = std::make_unique<SoilGrid>(bold_, small_);
        // The size is fixed and the grid shown, because focus, key events and the scroll range
        // depend on a visible, laid-out widget.
        grid_->resize(900, 500);
        grid_->show();
    }
    void cleanup() {
        // The grid goes first, while the prompter it reports to still exists.
        grid_.reset();
        prompter_.reset();
    }

    void blankLastRowGrowsAndShrinksBackToOne() {
        QSignalSpy edited(grid_.get(), &SoilGrid::edited);
        QTest::keyClicks(grid_->entry(0, 0), QStringLiteral("1.3"));
        // The text made the blank row a filled one, so a new blank row was added under it.
        QCOMPARE(grid_->count(), 2);
        // The signal names the edited field, "lz0" for column 0 of row 0. last() is used because
        // typing three characters can send more than one signal.
        QCOMPARE(edited.last().at(0).toString(), QStringLiteral("lz0"));
        QTest::keyClicks(grid_->entry(1, 1), QStringLiteral("4"));
        QCOMPARE(grid_->count(), 3);
        // Clearing the last filled row, then the first: one blank row is left each time.
        grid_->entry(1, 1)->selectAll();
        QTest::keyClick(grid_->entry(1, 1), Qt::Key_Backspace);
        // Rows 1 and 2 were now both blank; the extra one is removed, leaving the filled row and
        // one blank row.
        QCOMPARE(grid_->count(), 2);
        grid_->entry(0, 0)->selectAll();
        QTest::keyClick(grid_->entry(0, 0), Qt::Key_Backspace);
        QCOMPARE(grid_->count(), 1);
        // Blanks only are no text: the row stays the blank last row.
        grid_->entry(0, 2)->insert(QStringLiteral("　 "));  // typed like an input method would
        QCOMPARE(grid_->count(), 1);
    }

    // Each row gives the grid before, the clipboard, the entry pasted into and the grid after. The
    // expected rows end in {} because the grid keeps a blank row at its end.
    void pasteRange_data() {
        QTest::addColumn<GridRows>("before");
        QTest::addColumn<QString>("clip");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("col");
        QTest::addColumn<GridRows>("after");
        QTest::newRow("heading skipped, ２．３ as 2.3, empty Fc")
            << GridRows{} << QStringLiteral("深度\tN値\tγ\tFc\r\n1.3\t3\t17.5\t10.6\r\n２．３\t4\t17.5\t\r\n") << 0 << 0
            << rows_of({{"1.3", "3", "17.5", "10.6"}, {"2.3", "4", "17.5", ""}, {}});
        // Row 2 is the blank last row here, so the values fill it and two more rows are added,
        // followed by a new blank one.
        QTest::newRow("three one-cell lines into N of row 3")
            << rows_of({{"1.3", "3", "17.5", "10.6"}, {"2.3", "4", "17.5", "10.6"}}) << QStringLiteral("3\n4\n5\n") << 2
            << 1
            << rows_of({{"1.3", "3", "17.5", "10.6"}, {"2.3", "4", "17.5", "10.6"}, {"", "3", "", ""}, {"", "4", "", ""},
                        {"", "5", "", ""}, {}});
        // The tab makes the clipboard two cells: 6 becomes 9, 7 is overwritten with an empty text
        // and 8 in the last column stays.
        QTest::newRow("over filled rows: pasted cells overwrite, fields to the right stay")
            << rows_of({{"1", "2", "3", "4"}, {"5", "6", "7", "8"}}) << QStringLiteral("9\t\n") << 1 << 1
            << rows_of({{"1", "2", "3", "4"}, {"5", "9", "", "8"}, {}});
    }
    void pasteRange() {
        QFETCH(GridRows, before);
        QFETCH(QString, clip);
        QFETCH(int, row);
        QFETCH(int, col);
        QFETCH(GridRows, after);
        grid_->rows_set(before);
        // Made after rows_set, so that only signals of the paste are counted.
        QSignalSpy replaced(grid_.get(), &SoilGrid::rows_replaced);
        QApplication::clipboard()->setText(clip);
        QTest::keySequence(grid_->entry(row, col), QKeySequence::Paste);
        QCOMPARE(grid_->rows_get(), after);
        // One signal for the whole paste, however many rows it changes, so a listener recalculates
        // once and not per row.
        QCOMPARE(replaced.count(), 1);
        QCOMPARE(grid_->cur_row(), std::optional<int>(row));
    }

    void oneCellPasteIsTheEntrysOwnFromTheMenuNothing() {
        grid_->rows_set(rows_of({{"1.3", "3", "17.5", "10.6"}}));
        QApplication::clipboard()->setText(QStringLiteral("2.5"));
        GridEntry* e = grid_->entry(0, 1);
        e->setFocus();
        // With the cursor after the "3", an ordinary paste of "2.5" gives "32.5". A grid paste
        // would have replaced the cell with "2.5".
        e->setCursorPosition(1);
        QTest::keySequence(e, QKeySequence::Paste);
        QCOMPARE(e->text(), QStringLiteral("32.5"));
        // From the row menu the same clipboard does nothing.
        const GridRows before = grid_->rows_get();
        grid_->row_popup(0, 2, QPoint(10, 10));
        QAction* paste = menu_action(grid_->row_menu(), QStringLiteral("貼り付け（Excel から）"));
        // menu_action may return null; stop here rather than trigger a null action.
        QVERIFY(paste);
        paste->trigger();
        // The popup would otherwise stay open and could take the input of later steps.
        grid_->row_menu()->hide();
        QCOMPARE(grid_->rows_get(), before);
    }

    void rowsOneAndThreeGiveTwoLayersAndTheErrorNamesNo3() {
        grid_->rows_set(rows_of({{"1.3", "3", "17.5", "10.6"}, {}, {"2.3", "", "17.5", ""}}));
        // Three rows were set; the fourth is the blank row the grid adds.
        QCOMPARE(grid_->count(), 4);
        const GridRows rows = grid_->rows_get();
        ojson c = new_case();
        c["layers"] = form_layers(rows);
        // The blank second row gives no layer, so grid row 3 is layer 2. Its empty N raises the
        // error below; its empty Fc is allowed.
        QCOMPARE(c["layers"].size(), size_t(2));
        try {
            numeric_copy(c, layer_grid_nos(rows));
            QFAIL("no error");
        } catch (const InputError& e) {
            QCOMPARE(e.message(), QStringLiteral("土質データ No.3：深度・N 値・γ・Fc を数値で入力してください（Fc は空欄も可）"));
        }
    }

    void insertAboveRow2KeepsTheTextsAndSelectsTheNewRow() {
        grid_->rows_set(rows_of({{"1.3", "3", "17.5", "10.6"}, {"2.3", "4", "17.5", "10.6"}, {"3.3", "5", "17.5", ""}}));
        QSignalSpy inserted(grid_.get(), &SoilGrid::row_inserted);
        // Selects row 1, which cur_row then returns. The insert command works above that row.
        grid_->focus_row(1);
        grid_->row_insert(grid_->cur_row());
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(grid_->rows_get(), rows_of({{"1.3", "3", "17.5", "10.6"}, {}, {"2.3", "4", "17.5", "10.6"},
                                             {"3.3", "5", "17.5", ""}, {}}));
        QCOMPARE(grid_->cur_row(), std::optional<int>(1));
        // The number label shows the selection: FG_OK for the selected row, GRAY for the others.
        QCOMPARE(color_of(grid_->no_label(1)), FG_OK);
        QCOMPARE(color_of(grid_->no_label(0)), GRAY);
        QCOMPARE(form_layers(grid_->rows_get()).size(), size_t(3));
        // Inserting above the blank last row adds no second blank row.
        grid_->row_insert(4);
        QCOMPARE(grid_->count(), 6);
        QCOMPARE(grid_->rows_get().back(), GridRow{});
    }

    void rowCommandsWithoutASelectedRow() {
        grid_->rows_set(rows_of({{"1.3", "3", "17.5", "10.6"}}));
        const GridRows before = grid_->rows_get();
        // No entry has been focused since the rows were set, so cur_row is empty. Both commands
        // must then explain what to click and leave the rows as they are.
        grid_->row_delete(grid_->cur_row());
        grid_->row_insert(grid_->cur_row());
        QCOMPARE(prompter_->messages.size(), size_t(2));
        QCOMPARE(prompter_->messages[0].text, QStringLiteral("削除する行の入力欄をクリックしてから、もう一度実行してください。"));
        QCOMPARE(prompter_->messages[1].text, QStringLiteral("挿入する位置の行の入力欄をクリックしてから、もう一度実行してください。"));
        QCOMPARE(prompter_->messages[0].title, QStringLiteral("液状化判定"));
        QCOMPARE(grid_->rows_get(), before);
    }

    void deleteMovesTheSelectionAndABlankRowIsKept() {
        grid_->rows_set(rows_of({{"1", "3", "17.5", ""}, {}, {"2", "4", "17.5", ""}}));
        grid_->focus_row(1);
        grid_->row_delete(1);  // a blank row: nothing
        // Three rows and the blank last one, all still there.
        QCOMPARE(grid_->count(), 4);
        grid_->focus_row(0);
        QSignalSpy replaced(grid_.get(), &SoilGrid::rows_replaced);
        grid_->row_delete(0);
        QCOMPARE(replaced.count(), 1);
        // The blank row moves up to the top and is kept, since only blank rows at the end are
        // trimmed.
        QCOMPARE(grid_->rows_get(), rows_of({{}, {"2", "4", "17.5", ""}, {}}));
        // The selection keeps its index, so it now stands on the row that followed the deleted
        // one.
        QCOMPARE(grid_->cur_row(), std::optional<int>(0));
    }

    void clearAllAsksAndLeavesOneBlankRow() {
        grid_->rows_set(rows_of({{"1", "3", "17.5", ""}, {"2", "4", "17.5", ""}}));
        grid_->focus_row(1);
        // The answer has to be queued before rows_clear, which asks while it runs.
        prompter_->answers.push_back(Prompter::Answer::No);
        grid_->rows_clear();
        // After No the two filled rows and the blank one remain.
        QCOMPARE(grid_->count(), 3);
        prompter_->answers.push_back(Prompter::Answer::Yes);
        grid_->rows_clear();
        QCOMPARE(prompter_->messages.back().text, QStringLiteral("土質データをすべてクリアします。よろしいですか？"));
        QCOMPARE(grid_->rows_get(), rows_of({{}}));
        QCOMPARE(grid_->cur_row(), std::nullopt);
    }

    void pasteBeyond500RowsIsRefused() {
        grid_->rows_set(rows_of({{"1", "3", "17.5", ""}}));
        QString clip;
        // 500 lines with depths from 2 to 501. Pasted from row 1 on, under the one filled row,
        // they would make 501 rows.
        for (int k = 0; k < MAX_SOIL_ROWS; ++k) clip += QStringLiteral("%1\t3\t17.5\t10\n").arg(2 + k);
        QApplication::clipboard()->setText(clip);
        const GridRows before = grid_->rows_get();
        // paste returns true for a refused range as well; the refusal shows in the message and in
        // the unchanged rows.
        QVERIFY(grid_->paste(1, 0));
        QCOMPARE(grid_->rows_get(), before);
        QCOMPARE(prompter_->messages.back().text, QStringLiteral("土質データは 500 行までです（501 行あります）"));
        // 500 in all is taken; the full grid then has no blank row to type a 501st layer into,
        // and no row can be put in above a filled one.
        QVERIFY(grid_->paste(0, 0));
        // Pasted from row 0 the first line overwrites the filled row, so the total is exactly 500
        // and no room is left for a blank row.
        QCOMPARE(grid_->count(), MAX_SOIL_ROWS);
        QVERIFY(row_filled(grid_->rows_get().back()));
        QTest::keyClicks(grid_->entry(MAX_SOIL_ROWS - 1, 3), QStringLiteral("5"));
        QCOMPARE(grid_->count(), MAX_SOIL_ROWS);
        const GridRows full = grid_->rows_get();
        grid_->row_insert(10);
        // Nothing is dropped from the end to make room for the new row.
        QCOMPARE(grid_->rows_get(), full);
        QCOMPARE(prompter_->messages.back().text, QStringLiteral("土質データは 500 行までです（501 行あります）"));
        // Deleting one row gives the blank row back.
        grid_->focus_row(0);
        grid_->row_delete(0);
        // 499 filled rows and the blank one that fits again.
        QCOMPARE(grid_->count(), MAX_SOIL_ROWS);
        QVERIFY(!row_filled(grid_->rows_get().back()));
    }

    // A clipboard of far more lines than the grid holds is refused after one line past the
    // grid; the lines after it are only counted for the message.
    void pasteFarBeyondTheGridIsRefusedWithoutBuildingIt() {
        grid_->rows_set(rows_of({{"1", "3", "17.5", ""}}));
        QString clip;
        for (int k = 0; k < 200000; ++k) clip += QStringLiteral("%1\t3\t17.5\t10\n").arg(2 + k);
        QApplication::clipboard()->setText(clip);
        const GridRows before = grid_->rows_get();
        QVERIFY(grid_->paste(1, 0));
        QCOMPARE(grid_->rows_get(), before);
        // 200000 pasted lines plus the row above them, which the paste leaves in place.
        QCOMPARE(prompter_->messages.back().text, QStringLiteral("土質データは 500 行までです（200001 行あります）"));
    }

    // The wheel over an entry scrolls the grid one unit per notch (at least one for a fine wheel)
    // and goes no further.
    void wheelOverAnEntryScrollsTheGrid() {
        GridRows rows;
        // Sixty rows are taller than the 500 px window, so there is something to scroll.
        for (int k = 0; k < 60; ++k) rows.push_back({QString::number(k + 1), "3", "17.5", ""});
        grid_->rows_set(rows);
        // The layout and the scroll range are brought up to date by the event loop; before that
        // the maximum could still be the old one.
        QApplication::processEvents();
        QScrollBar* bar = grid_->canvas()->verticalScrollBar();
        // More than three units of range, so the two-notch step below is not cut short at the end
        // of the bar.
        QVERIFY(bar->maximum() > 3 * SoilGrid::UNIT_PX);
        // Sends the event straight to an entry, as if the pointer were over it. dy is the angle
        // delta, 120 for one notch and negative for scrolling down.
        auto wheel = [&](int dy) {
            QWidget* e = grid_->entry(0, 1);
            QWheelEvent ev(QPointF(5, 5), e->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, dy), Qt::NoButton,
                           Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(e, &ev);
            return ev.isAccepted();
        };
        wheel(-240);
        QCOMPARE(bar->value(), 2 * SoilGrid::UNIT_PX);
        wheel(30);
        // 30 is a quarter of a notch but still moves one whole unit, from 2 back to 1. Rounding it
        // to zero would leave a fine wheel without effect.
        QCOMPARE(bar->value(), SoilGrid::UNIT_PX);
        wheel(120);
        QCOMPARE(bar->value(), 0);
    }

    void computedColumnsAndTheirColours() {
        grid_->rows_set(rows_of({{"2", "6", "18", "10"}}));
        ojson c = new_case();
        c["gwl"] = 1.0;
        // The grid's texts go into a copy of the case, and only the numeric layers are taken back
        // into c. {1} is the list of grid numbers for the one layer.
        c["layers"] = numeric_copy([&] {
            ojson x = c;
            x["layers"] = form_layers(grid_->rows_get());
            return x;
        }(), {1})["layers"];
        const LiqResult R = calculate(c);
        // Puts the computed columns of the first result row beside grid row 0; the FL column takes
        // its colour from the same data.
        grid_->set_computed(0, soil_columns(R.rows[0]));
        QCOMPARE(grid_->computed(0, 0)->text(), QStringLiteral("8.20"));
        QCOMPARE(grid_->computed(0, 3)->text(), QStringLiteral("200gal〜"));
        QCOMPARE(color_of(grid_->computed(0, 3)), QStringLiteral("#D9822B"));
        grid_->clear_computed();
        QVERIFY(grid_->computed(0, 3)->text().isEmpty());
    }

    void resultTabsFilledAndEmptiedWhite() {
        // Declared before the results, which put their tabs into it, so it is destroyed after
        // them.
        QTabWidget nb;
        LiqResults res(&nb, bold_, small_, QApplication::font());
        QCOMPARE(nb.count(), 6);
        QCOMPARE(nb.tabText(0), QStringLiteral("判定一覧"));
        QCOMPARE(nb.tabText(5), QStringLiteral("低減率β"));
        const ojson c = new_case();
        const LiqResult R = calculate(c);
        res.fill_judge(&R);
        res.fill_beta(&R);
        res.set_text(process_lines(c, R));
        res.draw_charts(c, &R);
        QCOMPARE(res.jd->cell_at(0, 0)->text(), QStringLiteral("判　定"));
        // The frame has the LINE colour while the table holds cells. An emptied table must turn
        // white again, or it would be left as a block of that colour.
        QCOMPARE(res.jd->frame_background().toUpper(), LINE);
        QVERIFY(res.txt->toPlainText().startsWith(QStringLiteral("■ 計算条件\n")));
        QVERIFY(!res.cvs.at(QStringLiteral("resist"))->spec()->points.empty());
        QCOMPARE(res.bt_coef->cell_at(3, 0)->text(), QStringLiteral("10 ≦ z < 20m"));
        // After an input error: both tables empty and white, the text empty, the fixed curves only.
        res.fill_judge(nullptr);
        res.fill_beta(nullptr);
        res.set_text({});
        // A case without layers together with a null result is what the charts get when the input
        // cannot be calculated.
        ojson none = new_case();
        none["layers"] = ojson::array();
        none["gwl"] = 0.0;
        res.draw_charts(none, nullptr);
        QVERIFY(res.jd->cells().empty());
        QVERIFY(res.bt->cells().empty());
        QCOMPARE(res.jd->frame_background(), QStringLiteral("#ffffff"));
        QCOMPARE(res.bt->frame_background(), QStringLiteral("#ffffff"));
        QVERIFY(res.txt->toPlainText().isEmpty());
        // No chart may keep points of the earlier result. Each must still have its fixed curves,
        // except "prof", which may be without any. The key in the message tells which chart
        // failed.
        for (const auto& [key, cv] : res.cvs) {
            QVERIFY2(cv->spec()->points.empty(), qPrintable(key));
            QVERIFY2(!cv->spec()->series.empty() || key == QLatin1String("prof"), qPrintable(key));
        }
    }
};

// Creates the QApplication that the fonts and widgets need and runs the slots. The .moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(LiqGridTest)
#include "liq_grid_test.moc"
