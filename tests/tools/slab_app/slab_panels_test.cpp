// The slab window's views over every case, offscreen: the ratio list, the bar prediction, the
// mark consistency and bar adjustment panels (grouping, bases, bulk edit, undo and what a change
// of the case list does to it), the report road from the window, and the new user's way from the
// launcher tile to a PDF.
#include <memory>

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include "common/conditions/judge.h"
#include "common/pdf_viewer.h"
#include "common/materials/conc_std.h"
#include "common/pdf_doc.h"
#include "common/screen.h"
#include "common/theme.h"
#include "core/numbers.h"
#include "launcher/tool_mode.h"
#include "tests/support/test_support.h"
#include "tests/tools/slab_app/slab_window_test.h"
#include "tests/tools/tool_window_test.h"
#include "tools/slab/slab_app.h"
#include "tools/slab/slab_file.h"
#include "tools/slab/slab_report.h"

using namespace torvi;
using namespace torvi::slab;

namespace {

BarValue bar(const std::string& b, const ojson& spacing) { return BarValue{b, spacing, ojson(), false}; }

SlabInput mk(const std::string& title, const std::string& mark, double t = 180) {
    SlabInput c = sample_case();
    c.title = title;
    c.mark = mark;
    c.t = t;
    return c;
}

QStringList row_texts(const QTreeWidgetItem* it) {
    QStringList out;
    for (int c = 0; c < it->columnCount(); ++c) out << it->text(c);
    return out;
}

bool have_browser() {
    return !QStandardPaths::findExecutable("chromium").isEmpty() || !QStandardPaths::findExecutable("google-chrome").isEmpty();
}

// Colours as the theme shows them.
QColor shown_colour(const QString& hex) { return theme::map_color(QColor(hex)); }
bool red(const QTreeWidgetItem* it) { return it->foreground(1).color() == shown_colour(SlabApp::FG_NG); }
bool has_colour(const QLabel* l, const QString& hex) {
    return l->styleSheet().contains(hex, Qt::CaseInsensitive) || l->styleSheet().contains(shown_colour(hex).name(), Qt::CaseInsensitive);
}
// A layer as bar and spacing.
QString layer(const BarValue& b) {
    return QString::fromStdString(b.bar) + QLatin1Char('@') +
           (b.spacing.is_string() ? QString::fromStdString(b.spacing.get<std::string>()) : QString::number(b.spacing.get<double>()));
}

}  // namespace

class SlabPanelsTest : public QObject, test::SlabWindowState {
    Q_OBJECT

    // The window on the sample case, or on the given cases.
    SlabApp& open(const std::vector<SlabInput>& cs = {}) {
        WindowState::open();
        if (!cs.empty()) {
            w->cases.clear();
            for (const SlabInput& c : cs) w->cases.push_back(c.to_dict());
            w->set_idx(0);
            w->load_case();
        }
        return *w;
    }
    QTreeWidgetItem* mark_row(int i) const { return w->tv_mark->topLevelItem(i); }
    QTreeWidgetItem* adj_row(int i) const { return w->tv_adj->topLevelItem(i); }
    void show_marks() {
        w->_mark_win->show_panel();
        QCoreApplication::processEvents();
    }
    void show_adjust() {
        w->_adj_win->show_panel();
        QCoreApplication::processEvents();
    }
    void select_adj(const QStringList& keys) {
        w->tv_adj->clearSelection();
        for (int i = 0; i < w->tv_adj->topLevelItemCount(); ++i)
            if (keys.contains(adj_row(i)->text(0))) adj_row(i)->setSelected(true);
    }
    QString last_info() const { return rp->messages.empty() ? QString() : rp->messages.back().text; }
    SlabInput stored(int i) const { return SlabInput::from_dict(w->cases[size_t(i)]); }

private slots:
    void init() { make_slab_state(); }
    void cleanup() { drop_slab_state(); }

    // ---- the ratio list ----

    // The sample; a slab whose short-direction end finds no spacing (no steel: 99.00); a failing
    // case ("—" and エラー). Built once: a case added later is not in it.
    void ratioList() {
        SlabInput none = mk("鉄筋なし", "");
        none.bars["短辺端部"].spacing = std::string(AUTO);
        none.w = 400;
        SlabInput bad = mk("入力不備", "");
        bad.Lx = 0;
        open({mk("S", ""), none, bad});
        w->lnk_ratio->click();
        QVERIFY(w->ratio_win);
        QCOMPARE(w->ratio_win->windowTitle(), QStringLiteral("検定比一覧"));
        auto* tv = w->ratio_win->findChild<QTreeWidget*>(QStringLiteral("ratio_list"));
        QVERIFY(tv);
        QCOMPARE(tv->headerItem()->text(5), QStringLiteral("τ/fs"));
        QCOMPARE(tv->topLevelItemCount(), 3);
        QCOMPARE(tv->topLevelItem(0)->text(7), QStringLiteral("OK"));
        QCOMPARE(tv->topLevelItem(1)->text(1), QStringLiteral("99.00"));
        QCOMPARE(tv->topLevelItem(1)->text(7), QStringLiteral("NG"));
        QCOMPARE(row_texts(tv->topLevelItem(2)), (QStringList{QStringLiteral("入力不備"), "—", "—", "—", "—", "—", "—", QStringLiteral("エラー")}));
        w->add_case();
        QCOMPARE(tv->topLevelItemCount(), 3);
        shot(w->ratio_win, QStringLiteral("slab_ratio_list.png"));
    }

    // ---- the bar prediction ----

    // The sample: every first-layer spacing becomes the upper limit (short 200, long 300), the
    // data is changed and the next recalculation stores the numbers.
    void predictSample() {
        open();
        w->lnk_predict->click();
        QVERIFY(rp->messages.empty());
        for (const char* p : {"短辺端部", "短辺中央"})
            QCOMPARE(w->var_text(QStringLiteral("sp_") + QString::fromUtf8(p)), QStringLiteral("@200"));
        for (const char* p : {"長辺端部", "長辺中央"})
            QCOMPARE(w->var_text(QStringLiteral("sp_") + QString::fromUtf8(p)), QStringLiteral("@300"));
        QVERIFY(w->dirty());
        QTRY_COMPARE(stored(0).bars["長辺中央"].spacing.get<int>(), 300);
    }

    // A position that even @50 cannot carry is named, and its choice stays; the others are set.
    void predictShortOfSteel() {
        SlabInput c = mk("重荷重", "");
        c.w = 400;
        c.bars["短辺端部"].spacing = 150;
        open({c});
        w->predict_bars();
        QCOMPARE(int(rp->messages.size()), 1);
        QCOMPARE(rp->messages[0].kind, QStringLiteral("warning"));
        QCOMPARE(rp->messages[0].title, QStringLiteral("スラブの設計"));
        QVERIFY(rp->messages[0].text.startsWith(QStringLiteral("間隔50でも不足する部位があります：\n")));
        QVERIFY(rp->messages[0].text.contains(QStringLiteral("短辺端部")));
        QVERIFY(rp->messages[0].text.endsWith(QStringLiteral("\n鉄筋径を大きくしてください。")));
        QCOMPARE(w->var_text(QStringLiteral("sp_短辺端部")), QStringLiteral("@150"));
    }

    // A form that does not read: the error box, nothing changed, no edit counted.
    void predictFailing() {
        open();
        w->show_var(QStringLiteral("t"), QStringLiteral("x"));
        w->predict_bars();
        QCOMPARE(int(rp->messages.size()), 1);
        QCOMPARE(rp->messages[0].kind, QStringLiteral("error"));
        QCOMPARE(rp->messages[0].text, QStringLiteral("t の値が不正です：x"));
        QCOMPARE(w->var_text(QStringLiteral("sp_長辺中央")), QStringLiteral("@200"));
        QVERIFY(!w->dirty());
    }

    // ---- the consistency panel ----

    // The menus 整合確認(K) and 配筋調整(H) show their panels, titled after the tool; closing one
    // only hides it and keeps its settings.
    void menusShowThePanels() {
        open();
        QAction* marks = nullptr;
        QAction* adjust = nullptr;
        for (QAction* a : w->menuBar()->actions()) {
            if (a->text() == QStringLiteral("整合確認(&K)")) marks = a;
            if (a->text() == QStringLiteral("配筋調整(&H)")) adjust = a;
        }
        QVERIFY(marks && adjust);
        marks->trigger();
        QVERIFY(w->_mark_win->isVisible());
        QCOMPARE(w->_mark_win->windowTitle(), QStringLiteral("整合確認 - スラブの設計"));
        adjust->trigger();
        QVERIFY(w->_adj_win->isVisible());
        QCOMPARE(w->_adj_win->windowTitle(), QStringLiteral("配筋調整 - スラブの設計"));
        QCOMPARE(w->tv_adj->topLevelItemCount(), 1);
        w->rb_by_t->setChecked(true);
        w->_adj_win->close();
        QVERIFY(!w->_adj_win->isVisible());
        adjust->trigger();
        QVERIFY(w->rb_by_t->isChecked());
        QCOMPARE(w->tv_adj->topLevelItem(0)->text(0), QStringLiteral("t=180"));
    }

    // Three S1 slabs, the third thinner: it is red and names スラブ厚, the group differs, the
    // count label reads one slab in red. A second mark whose two slabs agree reads 一致.
    void marksThreeOfOneMark() {
        open({mk("A", "S1"), mk("B", "S1"), mk("C", "S1", 150), mk("D", "S2"), mk("E", "S2")});
        show_marks();
        QCOMPARE(w->tv_mark->topLevelItemCount(), 7);
        QCOMPARE(row_texts(mark_row(0)).mid(0, 2), (QStringList{"S1", QStringLiteral("3枚")}));
        QCOMPARE(mark_row(0)->text(7), QStringLiteral("不一致あり"));
        QVERIFY(red(mark_row(0)));
        QVERIFY(!red(mark_row(1)));
        QCOMPARE(mark_row(3)->text(1), QStringLiteral("C"));
        QCOMPARE(mark_row(3)->text(2), QStringLiteral("150"));
        QCOMPARE(mark_row(3)->text(7), QStringLiteral("スラブ厚"));
        QVERIFY(red(mark_row(3)));
        QCOMPARE(mark_row(4)->text(7), QStringLiteral("一致"));
        QCOMPARE(w->lbl_mark_count->text(), QStringLiteral("不一致 1 枚"));
        QVERIFY(has_colour(w->lbl_mark_count, SlabApp::FG_NG));
        shot(w->_mark_win, QStringLiteral("slab_marks_panel.png"));
    }

    // Items that tie take the first case as the base; an automatic spacing compares by the
    // spacing it gives, and one that finds none reads "D10@不足".
    void marksBases_data() {
        QTest::addColumn<int>("variant");
        QTest::addColumn<QString>("second_text");
        QTest::addColumn<QString>("second_diff");
        QTest::newRow("tie: the first case is the base") << 0 << QStringLiteral("D10D13@200") << QStringLiteral("スラブ厚");
        QTest::newRow("自動 equals a manual @200") << 1 << QStringLiteral("D10D13@200") << QString();
        QTest::newRow("自動 finding none") << 2 << QStringLiteral("D10@不足") << QStringLiteral("短辺端部");
    }
    void marksBases() {
        QFETCH(int, variant);
        QFETCH(QString, second_text);
        QFETCH(QString, second_diff);
        SlabInput a = mk("A", "S1"), b = mk("B", "S1", variant == 0 ? 150 : 180);
        if (variant == 1) b.bars["短辺端部"].spacing = std::string(AUTO);
        if (variant == 2) {
            a.w = b.w = 400;
            a.bars["短辺端部"] = bar("D10", 200);
            b.bars["短辺端部"] = bar("D10", std::string(AUTO));
        }
        open({a, b});
        show_marks();
        QCOMPARE(mark_row(2)->text(1), QStringLiteral("B"));
        QCOMPARE(mark_row(2)->text(3), second_text);
        QCOMPARE(mark_row(2)->text(7), second_diff);
        QCOMPARE(mark_row(1)->text(7), QString());
        QCOMPARE(mark_row(0)->text(7), second_diff.isEmpty() ? QStringLiteral("一致") : QStringLiteral("不一致あり"));
    }

    // Cases without mark stand last under （符号なし） and are never red; a marked group of one
    // case has an empty state; the count label says 不一致なし in green.
    void marksWithoutMark() {
        open({mk("A", ""), mk("B", "S10"), mk("C", "", 150), mk("D", "S9")});
        show_marks();
        QCOMPARE(mark_row(0)->text(0), QStringLiteral("S9"));
        QCOMPARE(mark_row(2)->text(0), QStringLiteral("S10"));
        QCOMPARE(mark_row(0)->text(7), QString());
        QCOMPARE(mark_row(4)->text(0), QStringLiteral("（符号なし）"));
        QCOMPARE(mark_row(4)->text(7), QString());
        for (int i = 4; i < 7; ++i) QVERIFY(!red(mark_row(i)));
        QCOMPARE(w->lbl_mark_count->text(), QStringLiteral("不一致なし"));
        QVERIFY(has_colour(w->lbl_mark_count, QStringLiteral("#0a7a2a")));
    }

    // A click on the head t sorts the rows of each group by t, a second click reverses them; a
    // click on 符号 orders the groups and a second one reverses them, the unmarked group last.
    void marksSorting() {
        open({mk("A", "S1", 200), mk("B", "S1", 150), mk("C", "S2"), mk("D", "")});
        show_marks();
        screen::click_heading(w->tv_mark, 2);
        QCOMPARE(mark_row(1)->text(1), QStringLiteral("B"));
        QVERIFY(w->tv_mark->headerItem()->text(2).endsWith(screen::SORT_MARK_ASC));
        screen::click_heading(w->tv_mark, 2);
        QCOMPARE(mark_row(1)->text(1), QStringLiteral("A"));
        screen::click_heading(w->tv_mark, 0);
        QCOMPARE(mark_row(0)->text(0), QStringLiteral("S1"));
        screen::click_heading(w->tv_mark, 0);
        QCOMPARE(mark_row(0)->text(0), QStringLiteral("S2"));
        QCOMPARE(mark_row(w->tv_mark->topLevelItemCount() - 2)->text(0), QStringLiteral("（符号なし）"));
    }

    // A double click on a case row shows that case on 基本入力; one on a group row does nothing.
    void marksDoubleClick() {
        open({mk("A", "S1"), mk("B", "S1")});
        show_marks();
        w->nb->setCurrentIndex(1);
        emit w->tv_mark->itemDoubleClicked(mark_row(0), 0);
        QCOMPARE(w->idx(), 0);
        QCOMPARE(w->nb->currentIndex(), 1);
        emit w->tv_mark->itemDoubleClicked(mark_row(2), 0);
        QCOMPARE(w->idx(), 1);
        QCOMPARE(w->nb->currentIndex(), 0);
        QCOMPARE(w->var_text(QStringLiteral("title")), QStringLiteral("B"));
    }

    // ---- the adjustment panel ----

    // Grouping by thickness orders t=90 before t=180; a group with a case that does not calculate
    // reads エラー and counts as NG; the status names the NG groups in red; mixed columns read 混在.
    void adjustGroups() {
        SlabInput bad = mk("不備", "S2", 180);
        bad.Lx = 0;
        SlabInput other = mk("B", "S1");
        other.bars["長辺中央"] = bar("D13", 200);
        open({mk("A", "S1"), other, bad, mk("C", "S3", 90)});
        show_adjust();
        QCOMPARE(adj_row(0)->text(0), QStringLiteral("S1"));
        QCOMPARE(adj_row(0)->text(6), QStringLiteral("混在"));
        QCOMPARE(adj_row(0)->text(3), QStringLiteral("D10D13@200"));
        QCOMPARE(adj_row(0)->background(0).color(), shown_colour(QStringLiteral("#fff4dc")));
        QCOMPARE(adj_row(0)->text(8), QStringLiteral("OK"));
        QCOMPARE(adj_row(1)->text(7), QStringLiteral("—"));
        QCOMPARE(adj_row(1)->text(8), QStringLiteral("エラー"));
        QCOMPARE(adj_row(1)->foreground(0).color(), shown_colour(SlabApp::FG_NG));
        QCOMPARE(w->lbl_adj_status->text(), QStringLiteral("3 グループ　NG 1"));
        QVERIFY(has_colour(w->lbl_adj_status, SlabApp::FG_NG));
        w->rb_by_t->setChecked(true);
        QCOMPARE(w->tv_adj->headerItem()->text(0), QStringLiteral("t"));
        QCOMPARE(adj_row(0)->text(0), QStringLiteral("t=90"));
        QCOMPARE(adj_row(1)->text(0), QStringLiteral("t=180"));
        QCOMPARE(adj_row(1)->text(1), QStringLiteral("3"));
        shot(w->_adj_win, QStringLiteral("slab_adjust_panel.png"));
    }

    // 2段 only, D10 @200, on one group: the second layers are set and 多段筋の指定 turned on in its
    // cases; their first layers and counts stay; the other group is untouched.
    void adjustSecondLayerOnly() {
        SlabInput a = mk("A", "S1");
        a.bars["短辺端部"] = BarValue{"D10D13", 150, 2, true};
        open({a, mk("B", "S1"), mk("C", "S2")});
        show_adjust();
        w->adj_l1->setChecked(false);
        w->adj_l2->setChecked(true);
        w->adj_bar2->setCurrentText(QStringLiteral("D10"));
        select_adj({QStringLiteral("S1")});
        w->btn_adj_grp->click();
        QCOMPARE(w->lbl_adj_status->text(), QStringLiteral("8 箇所の配筋を変更しました"));
        QVERIFY(has_colour(w->lbl_adj_status, SlabApp::FG_LINK));
        const SlabInput s = stored(0);
        QVERIFY(s.use_multi);
        QCOMPARE(s.bars2.at("長辺中央").bar, std::string("D10"));
        QCOMPARE(s.bars.at("短辺端部"), (BarValue{"D10D13", 150, 2, true}));
        QVERIFY(stored(1).use_multi);
        QVERIFY(!stored(2).use_multi);
        QCOMPARE(stored(2).bars2.at("短辺端部").bar, std::string(NONE));
        QVERIFY(w->dirty());
        // Count off: A's 2-D10D13@150 reads D10D13@150 and differs from B's; the mid-spans agree.
        QCOMPARE(adj_row(0)->text(3), QStringLiteral("混在"));
        QCOMPARE(adj_row(0)->text(4), QStringLiteral("D10@200+D10@200"));
        QVERIFY(w->tv_adj->topLevelItem(0)->isSelected());
    }

    // Applying what the targets already have: 変更はありません。 and the earlier change can still
    // be undone; undo twice: the second has nothing to undo.
    void adjustUnchangedThenUndoTwice() {
        open({mk("A", "S1"), mk("B", "S2")});
        show_adjust();
        w->adj_sp1->setCurrentText(QStringLiteral("@150"));
        for (const char* p : {"短辺中央", "長辺端部", "長辺中央"}) w->adj_pos[p]->setChecked(false);
        w->btn_adj_all->click();
        QCOMPARE(layer(stored(0).bars.at("短辺端部")), QStringLiteral("D10@150"));
        QCOMPARE(layer(stored(1).bars.at("短辺端部")), QStringLiteral("D10@150"));
        w->btn_adj_all->click();
        QCOMPARE(last_info(), QStringLiteral("変更はありません。"));
        QCOMPARE(rp->messages.back().title, QStringLiteral("配筋調整"));
        w->btn_adj_undo->click();
        QCOMPARE(layer(stored(0).bars.at("短辺端部")), QStringLiteral("D10D13@200"));
        QCOMPARE(w->lbl_adj_status->text(), QStringLiteral("直前の一括編集を元に戻しました"));
        w->btn_adj_undo->click();
        QCOMPARE(last_info(), QStringLiteral("元に戻す変更はありません。"));
        QCOMPARE(layer(stored(1).bars.at("短辺端部")), QStringLiteral("D10D13@200"));
    }

    // The refusals of the bulk edit, each in its own box titled 配筋調整.
    void adjustRefusals_data() {
        QTest::addColumn<int>("variant");
        QTest::addColumn<QString>("message");
        QTest::newRow("no layer") << 0 << QStringLiteral("「1段」「2段」の少なくとも一方にチェックしてください。");
        QTest::newRow("no position") << 1 << QStringLiteral("変更する部位にチェックしてください。");
        QTest::newRow("no group selected") << 2 << QStringLiteral("上の表でグループを選択してください（複数選択可）。");
    }
    void adjustRefusals() {
        QFETCH(int, variant);
        QFETCH(QString, message);
        open();
        show_adjust();
        if (variant == 0) w->adj_l1->setChecked(false);
        if (variant == 1)
            for (auto& [p, b] : w->adj_pos) b->setChecked(false);
        w->tv_adj->clearSelection();
        w->apply_adjust(QStringLiteral("grp"));
        QCOMPARE(last_info(), message);
        QVERIFY(!w->dirty());
    }

    // The bulk edit stores the form first: a value typed a moment before stays.
    void adjustKeepsTheLastEdit() {
        open();
        show_adjust();
        w->v[QStringLiteral("t")].set(QStringLiteral("200"));
        w->btn_adj_all->click();
        QCOMPARE(stored(0).t, 200.0);
        QCOMPARE(w->var_text(QStringLiteral("t")), QStringLiteral("200"));
        QCOMPARE(layer(stored(0).bars.at("長辺中央")), QStringLiteral("D10@200"));
        QCOMPARE(layer(stored(0).bars.at("短辺端部")), QStringLiteral("D10@200"));
    }

    // A change of the case list drops the undo record, so that undo never writes old bars into
    // other cases.
    void undoDroppedByListChanges_data() {
        QTest::addColumn<int>("command");
        QTest::newRow("新規") << 0;
        QTest::newRow("複製") << 1;
        QTest::newRow("削除") << 2;
        QTest::newRow("データ管理") << 3;
        QTest::newRow("新規作成") << 4;
        QTest::newRow("開く") << 5;
    }
    void undoDroppedByListChanges() {
        QFETCH(int, command);
        open({mk("A", "S1"), mk("B", "S2")});
        show_adjust();
        w->btn_adj_all->click();
        QVERIFY(w->_adj_undo);
        switch (command) {
        case 0: w->add_case(); break;
        case 1:
            rp->choice_answers.push_back(0);
            w->dup_case();
            break;
        case 2:
            rp->choice_answers.push_back(0);
            rp->answers.push_back(Prompter::Answer::Yes);
            w->del_case();
            break;
        case 3:
            w->reorder_cases({1, 0});
            w->load_case();
            break;
        case 4:
            rp->answers.push_back(Prompter::Answer::No);
            w->new_file();
            break;
        case 5: {
            const QString path = dir->filePath(QStringLiteral("other.rcs"));
            slab_file::write_rcs(path, {mk("X", "S1"), mk("Y", "S2")}, default_rebar_table(), 1.0);
            w->open_file(path);
            QCOMPARE(w->case_count(), 2);
            break;
        }
        }
        QVERIFY(!w->_adj_undo);
        const SlabInput first = stored(0);
        w->btn_adj_undo->click();
        QCOMPARE(last_info(), QStringLiteral("元に戻す変更はありません。"));
        QCOMPARE(layer(stored(0).bars.at("短辺端部")), layer(first.bars.at("短辺端部")));
    }

    // Moving between cases keeps the undo record.
    void undoKeptByGoto() {
        open({mk("A", "S1"), mk("B", "S2")});
        show_adjust();
        w->btn_adj_all->click();
        w->goto_case(1);
        QVERIFY(w->_adj_undo);
    }

    // Both lists follow every calculation, a failed one too, and every change of the case list:
    // after deleting a case while the shown one fails, the rows name the cases that are left.
    void panelsFollowFailuresAndDeletions() {
        SlabInput bad = mk("不備", "S3");
        bad.Lx = 0;
        open({mk("A", "S1"), mk("B", "S2"), bad});
        show_marks();
        show_adjust();
        w->goto_case(2);
        QCoreApplication::processEvents();
        rp->choice_answers.push_back(0);
        rp->answers.push_back(Prompter::Answer::Yes);
        w->del_case();
        QCoreApplication::processEvents();
        QCOMPARE(w->case_count(), 2);
        QCOMPARE(int(w->_adj_rows.size()), 2);
        QCOMPARE(w->_adj_rows[0].first, QStringLiteral("S2"));
        QCOMPARE(w->_adj_rows[0].second[0].index, 0);
        QCOMPARE(w->tv_mark->topLevelItemCount(), 4);
        QCOMPARE(mark_row(1)->data(0, Qt::UserRole).toString(), QStringLiteral("m:0"));
        QCOMPARE(mark_row(3)->data(0, Qt::UserRole).toString(), QStringLiteral("m:1"));
        // A failed recalculation refreshes the lists as well.
        const int before = w->panel_refreshes;
        w->show_var(QStringLiteral("Lx"), QStringLiteral("0"));
        w->recalc();
        QCoreApplication::processEvents();
        QCOMPARE(w->panel_refreshes, before + 2);
        QCOMPARE(adj_row(1)->text(8), QStringLiteral("エラー"));
    }

    // Hidden panels cost nothing: no refresh while neither is shown.
    void hiddenPanelsDoNothing() {
        open();
        w->recalc();
        QCoreApplication::processEvents();
        QCOMPARE(w->panel_refreshes, 0);
    }

    // ---- the report from the window ----

    // The report stores the form first and has one block per case, a failing case in its place.
    void reportFromTheWindow() {
        SlabInput bad = mk("不備", "");
        bad.Lx = 0;
        open({mk("A", "S1"), bad, mk("C", "")});
        w->v[QStringLiteral("t")].set(QStringLiteral("210"));
        const QString h = w->build_report();
        QVERIFY(h.contains(QStringLiteral("t = 210mm")));
        QCOMPARE(h.count(QStringLiteral("<div class=\"blk\">")), 3);
        QVERIFY(h.indexOf(QStringLiteral("<h3>A　【符号：S1】</h3>")) < h.indexOf(QStringLiteral("<h3>不備</h3>")));
        QVERIFY(h.indexOf(QStringLiteral("<h3>不備</h3>")) < h.indexOf(QStringLiteral("<h3>C</h3>")));
        QVERIFY(h.contains(QStringLiteral("入力エラー：Lx は正の値を入力してください")));
    }

    // ---- end to end ----

    // From the launcher's tile: edit the sample, add a second case with a mark, save, reopen,
    // save again with the same bytes, preview and jump to the second case (the preview's PDF is
    // made by Chromium), and 出力 without a printer: the finished page in the browser.
    void endToEnd() {
        if (!have_browser()) QSKIP("no Chromium on this machine");
        test::ScopedEnv tmpdir("TMPDIR", dir->path());
        QMainWindow* built = tool_mode::build_tool("slab", {}, tool_mode::registry().at("slab"));
        QVERIFY(built);
        w.reset(qobject_cast<SlabApp*>(built));
        QVERIFY(w);
        w->show();
        auto* t = w->findChild<QLineEdit*>(QStringLiteral("var:t"));
        t->setFocus();
        t->selectAll();
        QTest::keyClicks(t, "200");
        w->add_case();
        w->findChild<QLineEdit*>(QStringLiteral("var:title"))->setText(QStringLiteral("二枚目"));
        w->findChild<QLineEdit*>(QStringLiteral("var:mark"))->setText(QStringLiteral("S2"));
        for (auto [k, text] : {std::pair{"Lx", "3"}, std::pair{"Ly", "4"}, std::pair{"t", "150"}, std::pair{"w", "5"}})
            w->findChild<QLineEdit*>(QStringLiteral("var:") + QString::fromLatin1(k))->setText(QString::fromLatin1(text));
        const QString path = dir->filePath(QStringLiteral("e2e.rcs"));
        rp->file_answers.push_back(path);
        QVERIFY(w->save());
        QVERIFY(!w->dirty());
        const QByteArray first = test::read_bytes(path);
        w->open_file(path);
        QCOMPARE(w->case_count(), 2);
        QCOMPARE(stored(0).t, 200.0);
        QCOMPARE(stored(1).mark, std::string("S2"));
        QCOMPARE(stored(1).w, 5.0);
        QVERIFY(w->save());
        QCOMPARE(test::read_bytes(path), first);
        for (const auto& m : rp->messages) QVERIFY2(m.kind != QLatin1String("error"), qPrintable(m.text));

        w->preview_report();
        PdfViewer* viewer = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT([&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* pv = qobject_cast<PdfViewer*>(top)) viewer = pv;
            return viewer != nullptr;
        }(), 60000);
        std::unique_ptr<PdfViewer> hold(viewer);
        QCOMPARE(viewer->case_box()->count(), 2);
        viewer->case_box()->setCurrentIndex(1);
        const auto at = viewer->case_position(1);
        QVERIFY(at);
        // Both cases share the first page, the second below the first.
        const auto first_at = viewer->case_position(0);
        QVERIFY(first_at);
        QCOMPARE(at->first, first_at->first);
        QVERIFY(at->second > first_at->second + 100);
        QTRY_COMPARE(viewer->cur_page(), at->first + 1);
        viewer->grab().save(test::screenshot_path(QStringLiteral("slab_e2e_preview.png")));
        QString pdf;
        for (QDirIterator it(dir->path(), QDirIterator::Subdirectories); it.hasNext();) {
            const QString f = it.next();
            if (QFileInfo(f).dir().dirName().startsWith(QStringLiteral("slab_")) && f.endsWith(QStringLiteral(".pdf"))) pdf = f;
        }
        QVERIFY(!pdf.isEmpty());
        auto doc = PdfDoc::open(pdf);
        QVERIFY(doc);
        QString words;
        for (int p = 0; p < doc->page_count(); ++p)
            for (const auto& wd : doc->words(p)) words += wd.text;
        QVERIFY(words.contains(QStringLiteral("二枚目")));
        QVERIFY(words.contains(QStringLiteral("【符号：S2】")));
        QVERIFY(doc->render(0, 1.0).save(test::screenshot_path(QStringLiteral("slab_e2e_p1.png"))));

        w->show_report();
        QCOMPARE(int(rp->opened_urls.size()), 1);
        QVERIFY(QFileInfo(rp->opened_urls[0].toLocalFile()).dir().dirName().startsWith(QStringLiteral("slab_")));
    }
};

QTEST_MAIN(SlabPanelsTest)
#include "slab_panels_test.moc"
