// The steel beam window's result views offscreen: the info line after an input error, the
// results list, fixing the automatic sizes, the notices and the info dialog, both moment
// canvases and their clicks, the all-sizes list, the 計算過程 text and the mark consistency
// window, with the screenshots of the result tab, the process tab and the mark window.
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTreeWidget>

#include <memory>

#include "common/screen.h"
#include "common/theme.h"
#include "core/input_error.h"
#include "core/numbers.h"
#include "tests/support/test_support.h"
#include "tests/tools/tool_window_test.h"
#include "tests/tools/sbeam/steel_test_cases.h"
#include "tools/sbeam/sbeam_app.h"
#include "tools/sbeam/sbeam_calc.h"
#include "tools/sbeam/sbeam_view.h"

using namespace torvi;
using namespace torvi::sbeam;
using namespace torvi::sbeam_app;

namespace {

// Taking prm by value lets a caller pass a braced list, which is then moved on without a copy.
ojson load(const char* shape, ojson prm, bool weak = false) { return test::steel_load(shape, std::move(prm), weak); }

// n continuous spans of L m with the given sizes and marks, uniform strong-axis load.
ojson spans_case(const std::string& title, const std::vector<std::string>& sizes,
                 const std::vector<std::string>& marks, double L = 5.0) {
    ojson c = new_case_multi(title);
    c["bolt_std"] = false;
    // Both arrays are emptied first, so the case holds just the spans and axes pushed below,
    // whatever new_case_multi put there.
    c["spans"] = ojson::array();
    c["axes"] = ojson::array();
    // sizes and marks run in parallel. marks[i] is read without a range check, so marks needs at
    // least as many entries as sizes; an unmarked span takes an empty string.
    for (size_t i = 0; i < sizes.size(); ++i) {
        ojson s = new_span(L);
        s["size"] = sizes[i];
        // lb is half the span, 2.5 m for the default 5 m. Tests that need a longer lb overwrite it
        // afterwards.
        s["lb"] = L / 2;
        s["mark"] = marks[i];
        s["loads"] = ojson::array({load("uni", {{"A", 2.0}, {"w", 3.0}})});
        c["spans"].push_back(s);
    }
    // One axis more than spans: three sizes give X1 to X4. Span i runs from axis i to axis i + 1,
    // which is why the tests below call the second span X2-X3.
    for (size_t j = 0; j <= sizes.size(); ++j) c["axes"].push_back(QStringLiteral("X%1").arg(j + 1).toStdString());
    return c;
}

// The engine's own message for a case that fails.
QString engine_error(const ojson& c) {
    // Only InputError is caught; any other exception leaves the function. A case that calculates
    // gives an empty string, so callers check that the message is not empty before they compare
    // the window's text with it.
    try {
        (void)calc_multi(c);
    } catch (const InputError& e) {
        return e.message();
    }
    return {};
}

// Reads the top-level rows in their present order, so comparing the whole list checks the sorting
// as well as the contents.
QStringList column(QTreeWidget* tv, int c) {
    QStringList out;
    for (int r = 0; r < tv->topLevelItemCount(); ++r) out << tv->topLevelItem(r)->text(c);
    return out;
}

// The id is kept in column 0 under Qt::UserRole: the span index in the results list, "case:span"
// in the mark list, both counted from 0. The result is null when no row has the id. The item
// belongs to the tree, so the pointer must not be used once the rows are rebuilt.
QTreeWidgetItem* row_with_id(QTreeWidget* tv, const QString& id) {
    for (int r = 0; r < tv->topLevelItemCount(); ++r)
        if (tv->topLevelItem(r)->data(0, Qt::UserRole).toString() == id) return tv->topLevelItem(r);
    return nullptr;
}

QString shots_dir() {
    const QString d = QString::fromLocal8Bit(qgetenv("TORVI_BINARY_DIR")) + "/screenshots/sbeam_results";
    // mkpath also creates missing parent directories and succeeds when the path exists, so it can
    // run for every picture.
    QDir().mkpath(d);
    return d;
}

void shoot(QWidget* w, const QString& name) {
    // Pending layout and paint events are handled first; otherwise a tab or size changed just
    // before could be missing from the picture.
    QApplication::processEvents();
    w->grab().save(shots_dir() + "/" + name + ".png");
}

}  // namespace

// Each slot works on a fresh window that init builds, so no slot depends on what an earlier one
// left behind. QObject has to stay the first base class, as moc requires. Slots either use the
// case the window starts with or put their own in through show, then read the widgets and the
// messages recorded in rp.
class SBeamResultsTest : public QObject, test::WindowState<SBeamApp> {
    Q_OBJECT

    void show(std::vector<ojson> cases, int idx = 0) {
        // Replaces the whole case list directly, without going through the window's editing
        // functions. The case and span indices are set before load_case, and cur goes back to 0
        // because a span selected earlier may not exist in the new case.
        w->cases = std::move(cases);
        w->set_idx(idx);
        w->cur = 0;
        w->load_case();
        QApplication::processEvents();
    }
    // Returns the newest recorded message and does not remove it. If an action shows nothing, an
    // older text comes back, so a test has to expect a text that the previous action did not give.
    QString last_info() const { return rp->messages.empty() ? QString() : rp->messages.back().text; }

private slots:
    // QTest calls this before each test slot and again for each row of a data-driven one. The
    // state and the table are reset before the window is constructed, so that it starts from them.
    void init() {
        make_state();
        forget_std_table();
        w = std::make_unique<SBeamApp>();
        w->init(QString());
        w->resize(1180, 760);
        w->show();
        QApplication::processEvents();
    }
    // QTest calls this after each slot, also when a check in it has failed, so the state does not
    // leak into the next one.
    void cleanup() { drop_state(); }

    // Does not call show: it checks the case the window itself starts with. That case has
    // weak-axis loads, so the weak canvas must carry marks and no message.
    void sample_case_result_tab() {
        QVERIFY(w->sresult.has_value());
        QCOMPARE(w->tv_res->topLevelItemCount(), 1);
        QCOMPARE(w->tv_res->topLevelItem(0)->text(2), QStringLiteral("H-248x124x5x8"));
        QCOMPARE(w->lbl_info->text(), sbeam_view::info_line(*w->sresult).text);
        QVERIFY(!w->rs.at("A")->text().isEmpty());
        QVERIFY(!w->cv_ms.at('s')->diagram().items.empty());
        QVERIFY(w->cv_ms.at('w')->diagram().message.isEmpty());
        QVERIFY(!w->cv_ms.at('w')->diagram().marks.empty());
        w->nb->setCurrentIndex(1);
        w->nb_moment->setCurrentIndex(0);
        shoot(w.get(), "result_sample_strong");
        w->nb_moment->setCurrentIndex(1);
        shoot(w.get(), "result_sample_weak");
    }

    // An input error: the engine's message after 入力エラー：, nothing listed or drawn, the
    // self-weight entry keeps its value, the process tab says why in red.
    void input_error_empties_the_views() {
        // Read before the error is made, to be compared with the entry afterwards.
        const QString self_w = w->e_self_w->text();
        ojson bad = w->cases[0];
        bad["spans"][0]["size"] = "H-999x1x1x1";
        // The expected message comes from running the engine directly on the same case, so the
        // test does not repeat its wording.
        const QString msg = engine_error(bad);
        QVERIFY(!msg.isEmpty());
        // case_() gives a reference to the shown case. Assigning to it changes only the data;
        // recalc then has to bring the views up to date.
        w->case_() = bad;
        w->recalc();
        QCOMPARE(w->lbl_info->text(), QStringLiteral("入力エラー：") + msg);
        QCOMPARE(w->tv_res->topLevelItemCount(), 0);
        QVERIFY(w->cv_ms.at('s')->diagram().items.empty());
        QVERIFY(w->cv_ms.at('w')->diagram().items.empty());
        // After an error the weak canvas stays blank. The text for missing weak-axis loads belongs
        // to a case that calculates.
        QVERIFY(w->cv_ms.at('w')->diagram().message.isEmpty());
        QCOMPARE(w->e_self_w->text(), self_w);
        QCOMPARE(w->rs.at("A")->text(), QString());
        QCOMPARE(w->txt_proc->toPlainText(), QStringLiteral("入力エラーのため計算できません。"));
        // The colour belongs to the characters, so it is read from the first text fragment and not
        // from the block. The expected colour goes through theme::map_color, so the comparison
        // does not assume one theme.
        const QTextCharFormat f = w->txt_proc->document()->firstBlock().begin().fragment().charFormat();
        QCOMPARE(f.foreground().color(), theme::map_color(QColor(FG_NG)));
    }

    void automatic_sizes_starred_then_fixed() {
        show({spans_case("自動", {AUTO, "H-300x150x6.5x9", AUTO}, {"SB1", "SB1", "SB2"})});
        const QStringList sizes = column(w->tv_res, 2);
        QVERIFY(sizes[0].endsWith('*'));
        QVERIFY(!sizes[1].endsWith('*'));
        QVERIFY(sizes[2].endsWith('*'));
        // Cleared so that the later check proves predict_all itself marks the data as changed.
        w->set_dirty(false);
        w->predict_all();
        // Two, because the first and third spans are automatic and the middle one already has a
        // fixed size.
        QCOMPARE(last_info(), QStringLiteral("2 スパンの断面を確定しました。"));
        QCOMPARE(rp->messages.back().title, APP_NAME);
        QVERIFY(w->dirty());
        QVERIFY(w->windowTitle().startsWith('*'));
        // The size written into the case must be the one the list showed before, without its star:
        // chopped(1) takes off that last character.
        QCOMPARE(QString::fromStdString(w->cases[0]["spans"][0]["size"].get<std::string>()), sizes[0].chopped(1));
        for (const QString& s : column(w->tv_res, 2)) QVERIFY(!s.endsWith('*'));
        // The sizes are now fixed, so a second run finds nothing to do and says so.
        w->predict_all();
        QCOMPARE(last_info(), QStringLiteral("自動設定のスパンはありません。"));
    }

    void bolt_column_data() {
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("dash");
        QTest::newRow("checked") << "" << false;
        QTest::newRow("skipped") << "skip" << true;
        // Zero bolts are accepted here only together with bolt_skip; without it the same case is
        // an input error, as the next test shows.
        QTest::newRow("skipped, 0 bolts") << "zero" << true;
        QTest::newRow("cantilever") << "cant" << true;
        QTest::newRow("end moments") << "fixed" << true;
    }
    void bolt_column() {
        QFETCH(QString, what);
        QFETCH(bool, dash);
        ojson c = spans_case("B", {"H-300x150x6.5x9"}, {""});
        c["beam_type"] = BT_SIMPLE;
        if (what == "skip") c["bolt_skip"] = true;
        if (what == "zero") {
            c["bolt_skip"] = true;
            c["spans"][0]["bolt_n"] = 0;
        }
        if (what == "cant") c["beam_type"] = BT_CANT;
        // A single span fixed at both ends carries end moments, and its bolt column then shows a
        // dash as for a cantilever.
        if (what == "fixed") {
            c["beam_type"] = BT_CONT;
            c["sup_L"] = SUP_FIX;
            c["sup_R"] = SUP_FIX;
        }
        show({c});
        QVERIFY(w->sresult.has_value());
        // Compares two truth values, so a dash where a ratio belongs fails as well as a ratio
        // where a dash belongs.
        QCOMPARE(w->tv_res->topLevelItem(0)->text(4) == QStringLiteral("—"), dash);
    }

    // No bolts at an end whose joint is checked is the engine's input error, not a "—".
    void no_bolts_where_checked_is_an_input_error() {
        ojson c = spans_case("B", {"H-300x150x6.5x9"}, {""});
        c["beam_type"] = BT_SIMPLE;
        c["spans"][0]["bolt_n"] = 0;
        const QString msg = engine_error(c);
        QVERIFY(!msg.isEmpty());
        show({c});
        QCOMPARE(w->lbl_info->text(), QStringLiteral("入力エラー：") + msg);
        QCOMPARE(w->tv_res->topLevelItemCount(), 0);
    }

    void weak_canvas_without_weak_loads() {
        // spans_case gives strong-axis loads only, so the weak canvas must show its message and
        // offer no area to click.
        show({spans_case("B", {"H-300x150x6.5x9"}, {""})});
        QCOMPARE(w->cv_ms.at('w')->diagram().message, sbeam_view::NO_WEAK_TEXT);
        QVERIFY(w->cv_ms.at('w')->diagram().hits.empty());
    }

    void in_span_mark_carries_its_x() {
        // 6.0 m simple span, 10 kN at 2.3 m, no self weight: M = 10·2.3·3.7/6 = 14.18 kN·m.
        ojson c = spans_case("P", {"H-300x150x6.5x9"}, {""}, 6.0);
        c["beam_type"] = BT_SIMPLE;
        // The automatic self weight is switched off and the entered one set to 0, so the point
        // load alone makes the moment and the hand calculation above holds. P2 is 0 and adds
        // nothing.
        c["spans"][0]["self_auto"] = false;
        c["spans"][0]["self_w"] = 0.0;
        c["spans"][0]["loads"] = ojson::array({load("P1P2", {{"A", 2.3}, {"B", 0.0}, {"P1", 10.0}, {"P2", 0.0}})});
        show({c});
        QStringList texts;
        for (const auto& m : w->cv_ms.at('s')->diagram().marks) texts << m.text;
        QVERIFY2(texts.contains(QStringLiteral("M=14.2（x=2.30m）")), qPrintable(texts.join('|')));
    }

    // The stud notice beside the info line and in the info dialog: tension left out.
    void stud_notice_and_info_dialog() {
        ojson c = spans_case("柱", {"H-100x50x5x7", "H-100x50x5x7"}, {"C1", ""}, 9.0);
        c["member"] = MEMBER_STUD;
        // λ is the buckling length over the radius of gyration. With 900 cm and a limit of 250 the
        // radius would have to reach 3.6 cm, which a section 5 cm wide cannot have about its weak
        // axis, so both spans are too slender.
        for (auto& s : c["spans"]) s["lb"] = 9.0;
        // Negative N is tension. This span has a mark and must stay out of the slenderness notice;
        // the other, with N = 0 and no mark, must appear in both notices.
        c["spans"][0]["N"] = -10.0;
        c["spans"][1]["N"] = 0.0;
        show({c});
        QVERIFY(w->sresult.has_value());
        const QString lam = qfmt_fixed(w->sresult->spans[1].chk.lam, 0);
        QVERIFY2(w->lbl_markwarn->text().startsWith(QStringLiteral("細長比 λ＞250（X2-X3 λ＝%1）").arg(lam)),
                 qPrintable(w->lbl_markwarn->text()));
        QVERIFY(w->lbl_markwarn->text().contains(QStringLiteral("符号の入力が無い梁 1本（X2-X3）")));
        w->show_info();
        const QString t = last_info();
        QCOMPARE(rp->messages.back().title, APP_NAME);
        QVERIFY(t.contains(QStringLiteral("柱の細長比が 250 を超えています：X2-X3 λ＝%1").arg(lam)));
        QVERIFY(!t.contains(QStringLiteral("X1-X2 λ")));
        QVERIFY(t.endsWith(QStringLiteral("符号の入力が無い梁：X2-X3")));
        // The dialog must also carry each information line the engine returned.
        for (const std::string& l : w->sresult->info) QVERIFY(t.contains(QString::fromStdString(l)));
    }

    // A click on either canvas selects the span under it, also in the second row after scrolling.
    void canvas_click_selects_span_data() {
        QTest::addColumn<char>("axis");
        QTest::newRow("strong") << 's';
        QTest::newRow("weak") << 'w';
    }
    void canvas_click_selects_span() {
        QFETCH(char, axis);
        ojson c = spans_case("五連", {"H-300x150x6.5x9", "H-300x150x6.5x9", "H-300x150x6.5x9", "H-300x150x6.5x9",
                                      "H-300x150x6.5x9"},
                             {"", "", "", "", ""});
        // Without a weak-axis load the weak canvas would show only its message and have no span to
        // click.
        for (auto& s : c["spans"]) s["loads"].push_back(load("uni", {{"A", 1.0}, {"w", 0.5}}, true));
        show({c});
        w->nb->setCurrentIndex(1);
        w->nb_moment->setCurrentIndex(axis == 's' ? 0 : 1);
        QApplication::processEvents();
        SteelMomentCanvas* cv = w->cv_ms.at(axis);
        // A QScrollArea puts its widget inside a viewport, so the area is the canvas's
        // grandparent. The cast gives null if the nesting changes, which the next check reports.
        auto* area = qobject_cast<QScrollArea*>(cv->parentWidget()->parentWidget());
        QVERIFY(area);
        // A low view, so that the second row lies below it until scrolled.
        area->setFixedHeight(screen::px(160));
        QApplication::processEvents();
        // Drawn again for the new view height before the scroll range and the click areas are
        // read.
        w->_draw_moment();
        QVERIFY(area->verticalScrollBar()->maximum() > 0);
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        QApplication::processEvents();
        const auto& hits = cv->diagram().hits;
        QCOMPARE(int(hits.size()), 5);
        // A hit holds left, top, right and bottom in canvas coordinates, so the means of 0 and 2
        // and of 1 and 3 give its centre. h refers into the canvas's diagram and is not used after
        // the click, which may redraw it.
        const auto& h = hits[4];  // second row
        // Mapped through global coordinates into the viewport, to prove that the point is really
        // visible after scrolling. The click itself uses canvas coordinates, which scrolling does
        // not change.
        const QPoint in_view = area->viewport()->mapFromGlobal(cv->mapToGlobal(QPoint(int((h[0] + h[2]) / 2), int((h[1] + h[3]) / 2))));
        QVERIFY(area->viewport()->rect().contains(in_view));
        QTest::mouseClick(cv, Qt::LeftButton, {}, QPoint(int((h[0] + h[2]) / 2), int((h[1] + h[3]) / 2)));
        // The selection has to arrive in three places: the window's current span, the current row
        // of the results list and the span the canvas shows.
        QCOMPARE(w->cur, 4);
        QCOMPARE(w->tv_res->currentItem()->data(0, Qt::UserRole).toString(), QStringLiteral("4"));
        QCOMPARE(cv->shown, 4);
        // Outside every span: nothing changes.
        QTest::mouseClick(cv, Qt::LeftButton, {}, QPoint(2, 2));
        QCOMPARE(w->cur, 4);
    }

    void all_sizes_list() {
        ojson c = spans_case("B", {"H-300x150x6.5x9"}, {""}, 6.0);
        // A section entered by its dimensions has no list of sizes, so the call must give a
        // message and open no window.
        c["spans"][0]["family"] = "BH";
        c["spans"][0]["dims"] = ojson::array({"300", "150", "6", "9"});
        show({c});
        w->show_all_sizes();
        QCOMPARE(last_info(), QStringLiteral("一覧表示は H-細幅・中幅・広幅 で使用できます。"));
        QVERIFY(!w->_sizes_win);

        show({spans_case("B", {"H-300x150x6.5x9"}, {""}, 6.0)});
        w->show_all_sizes();
        QVERIFY(w->_sizes_win);
        QCOMPARE(w->_sizes_win->windowTitle(), QStringLiteral("全形鋼の計算結果（X1-X2  H-細幅）"));
        QCOMPARE(w->tv_sizes->topLevelItemCount(), 23);
        shoot(w->_sizes_win, "all_sizes");
        QTreeWidgetItem* it = w->tv_sizes->topLevelItem(5);
        // Copied before the double-click, because the list window closes on it and the item may go
        // with it.
        const QString label = it->text(0);
        w->set_dirty(false);
        const int before = w->recalc_count;
        // The signal is emitted directly in place of a mouse double-click. The size must reach the
        // span, the data must count as changed, and a new calculation must bring the size into the
        // results list.
        emit w->tv_sizes->itemDoubleClicked(it, 0);
        QApplication::processEvents();
        QVERIFY(!w->_sizes_win);
        QCOMPARE(QString::fromStdString(w->case_()["spans"][0]["size"].get<std::string>()), label);
        QVERIFY(w->dirty());
        QVERIFY(w->recalc_count > before);
        QCOMPARE(w->tv_res->topLevelItem(0)->text(2), label);
    }

    // The list stays open beside the window: once another case is shown (or the case list or
    // its spans change), a double-click must not write its size into a span of that case.
    void all_sizes_list_does_not_outlive_its_case() {
        const std::string first = "H-300x150x6.5x9", other = "H-250x125x6x9";
        // Both cases have two spans, so span 1 exists in each. A late double-click that wrote by
        // index alone would hit a valid span of the wrong case and be seen below.
        show({spans_case("A", {first, first}, {"", ""}, 6.0), spans_case("B", {other, other}, {"", ""}, 6.0)});
        w->select_span(1);
        w->show_all_sizes();
        QVERIFY(w->_sizes_win);
        // QPointer turns null if the tree is deleted with its window. If the tree lives on, the
        // late double-click is still sent to it.
        QPointer<QTreeWidget> list = w->tv_sizes;
        QTreeWidgetItem* it = list->topLevelItem(5);
        // If the chosen size were the one the second case already has, a wrong write would go
        // unnoticed.
        QVERIFY(it->text(0).toStdString() != other);
        w->goto_case(1);
        QApplication::processEvents();
        QVERIFY(!w->_sizes_win);
        if (list) emit list->itemDoubleClicked(it, 0);
        QApplication::processEvents();
        // The late double-click must write nowhere: neither into the case now shown nor into the
        // one the list was opened for.
        QCOMPARE(w->cases[1]["spans"][1]["size"], ojson(other));
        QCOMPARE(w->cases[0]["spans"][1]["size"], ojson(first));
    }

    void process_text_of_one_and_all_spans() {
        ojson c = spans_case("三連", {"H-300x150x6.5x9", "H-250x125x6x9", "H-300x150x6.5x9"}, {"SB1", "", ""});
        show({c});
        w->select_span(1);
        // Builds the expected text from process_lines with the window's present case and result. A
        // list of indices picks single spans; nullopt means all of them.
        auto expect = [&](std::optional<std::vector<size_t>> idx) {
            QStringList t;
            for (const auto& l : process_lines(w->case_(), *w->sresult, idx)) t << QString::fromStdString(l.text);
            return t.join('\n');
        };
        QCOMPARE(w->txt_proc->toPlainText(), expect(std::vector<size_t>{1}));
        // Makes sure that the text belongs to the selected second span, since the comparison above
        // uses the same source as the window.
        QVERIFY(w->txt_proc->toPlainText().contains(QStringLiteral("■ X2-X3  H-250x125x6x9")));
        w->v_proc_all->setChecked(true);
        QCOMPARE(w->txt_proc->toPlainText(), expect(std::nullopt));
        const QTextBlock h1 = w->txt_proc->document()->firstBlock();
        QCOMPARE(h1.text(), QStringLiteral("■ 計算条件"));
        QCOMPARE(h1.begin().fragment().charFormat().foreground().color(), theme::map_color(QColor(FG_LINK)));
        QCOMPARE(h1.begin().fragment().charFormat().fontWeight(), int(QFont::Bold));
        QCOMPARE(h1.next().begin().fragment().charFormat().foreground().color(), theme::map_color(QColor("#555")));
        w->nb->setCurrentIndex(2);
        QCOMPARE(w->nb->tabText(2), QStringLiteral("計算過程"));
        shoot(w.get(), "process_all_spans");
    }

    // The mark window: groups, counts, the unmarked group last, a failing case with its
    // entries, the target check and a double-click into another case.
    void mark_window() {
        ojson a = spans_case("A棟", {"H-300x150x6.5x9", "H-300x150x6.5x9", "H-350x175x7x11"}, {"SB1", "SB1", "SB1"});
        ojson b = spans_case("B棟", {"H-300x150x6.5x9", "H-250x125x6x9"}, {"SB2", ""});
        // Makes the last span of this case a cantilever, whose bolt column shows a dash in the
        // mark list too.
        b["cantilever"] = "右端";
        ojson bad = spans_case("壊れ", {AUTO, "H-999x1x1x1"}, {"SB2", "SB10"});
        show({a, b, bad});
        w->_mark_win->show_panel();
        QApplication::processEvents();
        QTreeWidget* tv = w->tv_mark;
        // Headings and entries are rows of one flat list, an entry having an empty first column.
        // SB10 comes after SB2, so the number in a mark is compared as a number; plain text order
        // would put it before SB2. The headings are at rows 0, 4, 7 and 9.
        QCOMPARE(column(tv, 0), (QStringList{"SB1", "", "", "", "SB2", "", "", "SB10", "", "（符号なし）", ""}));
        QCOMPARE(tv->topLevelItem(0)->text(1), QStringLiteral("3本"));
        QCOMPARE(tv->topLevelItem(0)->text(5), QStringLiteral("不一致あり"));
        // Row 3 is the third SB1 entry, H-350x175x7x11, which differs from the two H-300 ones.
        QCOMPARE(tv->topLevelItem(3)->text(5), QStringLiteral("断面"));
        QCOMPARE(tv->topLevelItem(3)->foreground(0).color(), theme::map_color(QColor(FG_NG)));
        QCOMPARE(tv->topLevelItem(0)->background(0).color(), theme::map_color(QColor("#f0f3f8")));
        QCOMPARE(row_with_id(tv, "2:0")->text(3), QStringLiteral("自動設定"));  // the failing case's entry
        QCOMPARE(row_with_id(tv, "2:1")->text(3), QStringLiteral("H-999x1x1x1"));
        QCOMPARE(row_with_id(tv, "1:1")->text(4), QStringLiteral("—"));  // the cantilever
        QCOMPARE(tv->topLevelItem(9)->text(1), QStringLiteral("1本"));
        QCOMPARE(tv->topLevelItem(9)->text(5), QString());
        // Two marks disagree: SB1 with two different sizes, and SB2 with a fixed size in one case
        // and an automatic one in the failing case. SB10 has a single entry, and the unmarked
        // spans are not compared.
        QCOMPARE(w->lbl_mark_sum->text(), QStringLiteral("不一致 2 本"));
        shoot(w->_mark_win, "mark_window");

        // A heading click sorts through refresh_marks: the marks descending, the unmarked last.
        screen::click_heading(tv, 0);
        // The second click on the same heading turns the order round.
        screen::click_heading(tv, 0);
        QCOMPARE(column(tv, 0), (QStringList{"SB10", "", "SB2", "", "", "SB1", "", "", "", "（符号なし）", ""}));
        QVERIFY(tv->headerItem()->text(0).endsWith(screen::SORT_MARK_DESC));

        // Unchecked, only the shown case counts, here the first, so SB1 with its three spans is
        // all that is left.
        w->cb_mark_all->setChecked(false);
        QCOMPARE(column(tv, 0), (QStringList{"SB1", "", "", ""}));
        QCOMPARE(w->lbl_mark_sum->text(), QStringLiteral("不一致 1 本"));
        w->cb_mark_all->setChecked(true);

        // The id names case 1 and span 1 while case 0 is shown, so the double-click has to change
        // the case, the span and the tab.
        emit tv->itemDoubleClicked(row_with_id(tv, "1:1"), 0);
        QCOMPARE(w->idx(), 1);
        QCOMPARE(w->cur, 1);
        QCOMPARE(w->nb->tabText(w->nb->currentIndex()), QStringLiteral("計算結果"));
        // A heading names no span, so a double-click on it must leave the shown case alone.
        emit tv->itemDoubleClicked(tv->topLevelItem(0), 0);  // a header row
        QCOMPARE(w->idx(), 1);
    }

    // Mended: the list is refreshed after a failed calculation too, so after a deletion while the
    // shown case has an input error its rows name the new positions; a row naming a case or
    // span that no longer exists does nothing.
    void mark_rows_follow_a_deletion_while_the_shown_case_fails() {
        ojson a = spans_case("A", {"H-300x150x6.5x9"}, {"SB1"});
        ojson b = spans_case("B", {"H-300x150x6.5x9"}, {"SB1"});
        ojson c = spans_case("C", {"H-999x1x1x1", "H-300x150x6.5x9"}, {"SB1", "SB1"});
        show({a, b, c}, 2);
        QVERIFY(!w->sresult.has_value());
        w->_mark_win->show_panel();
        QApplication::processEvents();
        QVERIFY(row_with_id(w->tv_mark, "2:1"));
        QTreeWidgetItem* stale = row_with_id(w->tv_mark, "2:1");
        // The id is copied as text now, because refreshing the list deletes the item.
        const QString stale_id = stale->data(0, Qt::UserRole).toString();
        // The answers are queued before del_case, which asks its questions while it runs. The
        // deletion takes out a case before C, so C moves from index 2 to 1.
        rp->choice_answers.push_back(0);
        rp->answers.push_back(Prompter::Answer::Yes);
        w->del_case();
        // Lets the event loop run for a moment, so that a refresh left to a timer or a posted
        // event is done before the rows are read.
        QTest::qWait(20);
        QCOMPARE(w->idx(), 1);
        QVERIFY(!w->sresult.has_value());
        QVERIFY(!row_with_id(w->tv_mark, "2:1"));
        QTreeWidgetItem* now = row_with_id(w->tv_mark, "1:1");
        QVERIFY(now);
        QCOMPARE(now->text(1), QStringLiteral("C"));
        emit w->tv_mark->itemDoubleClicked(now, 0);
        QCOMPARE(w->idx(), 1);
        QCOMPARE(w->cur, 1);
        // A row of a case that is gone.
        auto* ghost = new QTreeWidgetItem(w->tv_mark, QStringList{"", "?", "?"});
        ghost->setData(0, Qt::UserRole, stale_id);
        // Span 0 is selected because the old id names span 1: a wrong jump would show in cur.
        w->select_span(0);
        emit w->tv_mark->itemDoubleClicked(ghost, 0);
        QCOMPARE(w->idx(), 1);
        QCOMPARE(w->cur, 0);
        // Case 0 exists but has a single span. idx must stay 1, so the span has to be checked
        // before the window changes to the case.
        ghost->setData(0, Qt::UserRole, QStringLiteral("0:7"));  // a span that is gone
        emit w->tv_mark->itemDoubleClicked(ghost, 0);
        QCOMPARE(w->idx(), 1);
        QCOMPARE(w->cur, 0);
    }

    // A three-span wind beam with weak-axis supports and one NG span, for the screenshot.
    void wind_beam_screenshot() {
        ojson c = spans_case("耐風梁", {"H-200x100x5.5x8", "H-150x75x5x7", "H-200x100x5.5x8"}, {"WB1", "WB1", "WB1"}, 6.0);
        c["member"] = MEMBER_WIND;
        for (auto& s : c["spans"]) {
            s["n_sup"] = 1;
            s["loads"] = ojson::array({load("uni", {{"A", 2.0}, {"w", 1.0}}), load("uni", {{"A", 1.0}, {"w", 0.6}}, true)});
        }
        show({c});
        QVERIFY(w->sresult.has_value());
        int ng = 0;
        // Counts the failing spans from the result itself, so the number in the info line is
        // checked against the calculation.
        for (const auto& s : w->sresult->spans) ng += s.chk.ok ? 0 : 1;
        QCOMPARE(ng, 1);
        QCOMPARE(w->lbl_info->text(), QStringLiteral("NG 1件（クリックで一覧）"));
        w->nb->setCurrentIndex(1);
        w->nb_moment->setCurrentIndex(1);
        shoot(w.get(), "result_wind_weak");
        w->nb_moment->setCurrentIndex(0);
        shoot(w.get(), "result_wind_strong");
    }
};

// Supplies main with a QApplication and runs the private slots. The moc file is included after it
// because a class with Q_OBJECT defined in a .cpp file needs its generated code in the same file.
QTEST_MAIN(SBeamResultsTest)
#include "sbeam_results_test.moc"
