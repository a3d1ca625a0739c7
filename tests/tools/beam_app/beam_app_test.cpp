// The RC beam window offscreen: construction, the change rule, span count and beam type,
// properties, span buttons, load slots, the load table and the mark consistency panel.
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>

#include <memory>

#include "common/materials/conc_std.h"
#include "common/screen.h"
#include "common/theme.h"
#include "tests/support/test_support.h"
#include "tools/beam/beam_app.h"
#include "tools/beam/beam_calc.h"

using namespace torvi;
using namespace torvi::beam_app;

namespace {

// qobject_cast gives null when the field's widget is of another class, and callers use the pointer
// at once, so the key must name a choice field here and an entry field in line().
QComboBox* combo(BeamApp& w, const QString& key) { return qobject_cast<QComboBox*>(w.bvar(key)->widget); }
QLineEdit* line(BeamApp& w, const QString& key) { return qobject_cast<QLineEdit*>(w.bvar(key)->widget); }

// Types into an entry as the user does (textEdited fires per key).
void type(QLineEdit* e, const QString& text) {
    // The keys go through the widget because setText() would not emit textEdited. Typing "0.5"
    // over an old value gives four edits: empty after the Backspace, then "0", "0." and "0.5".
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Backspace);
    QTest::keyClicks(e, text);
}
// Chooses a text in a read-only choice as the user does (activated fires).
void choose(QComboBox* c, const QString& text) {
    // findText() gives -1 for a text not in the list. QVERIFY2 then returns from this helper only;
    // the calling test is marked failed but runs on.
    const int i = c->findText(text);
    QVERIFY2(i >= 0, qPrintable(text));
    // setCurrentIndex() changes the shown choice without emitting activated, which Qt keeps for
    // user actions, so the signal is sent by hand afterwards, when the new text is already
    // current.
    c->setCurrentIndex(i);
    emit c->activated(i);
}

// The ltab key is written only when a code is given. A load without the key is not tied to the
// load table, which is what the delete test looks for.
ojson load(const std::string& shape, double A, double w, const std::string& desc = "", const std::string& ltab = "") {
    ojson l = ojson::object();
    l["shape"] = shape;
    l["prm"] = ojson::object({{"A", A}, {"w", w}});
    l["both"] = false;
    l["desc"] = desc;
    if (!ltab.empty()) l["ltab"] = ltab;
    return l;
}

// Reads the row back from the layout, not from pixel positions, so it works on a window that was
// never shown. The button's parent must be laid out by a QGridLayout.
int grid_row_of(QWidget* button) {
    auto* grid = qobject_cast<QGridLayout*>(button->parentWidget()->layout());
    int r, c, rs, cs;
    grid->getItemPosition(grid->indexOf(button), &r, &c, &rs, &cs);
    return r;
}

}  // namespace

// Each test slot runs on its own window: init() builds the settings, prompter and window, and
// cleanup() takes them down. The tests drive real widgets where the signal path matters, and write
// to the case data directly where only the outcome counts.
class BeamAppTest : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TempSettings> settings;
    // Stands in for the message and file dialogs: it records what was asked in messages and
    // replies from the queued answers, so no test stops at a dialog.
    std::unique_ptr<test::RecordingPrompter> prompter;
    std::unique_ptr<BeamApp> w;

    void make() {
        w.reset(new BeamApp());
        w->init(QString());
    }

private slots:
    // The settings and the prompter are in place before make() builds the window. set_prompter()
    // gets a raw pointer; ownership stays with this class, so the object has to outlive its
    // registration.
    void init() {
        settings = std::make_unique<test::TempSettings>();
        conc_std::reset_caches();
        prompter = std::make_unique<test::RecordingPrompter>();
        set_prompter(prompter.get());
        make();
    }
    void cleanup() {
        // Takes things down in reverse: the window goes while its prompter and settings still
        // exist, and the registered pointer is cleared before the prompter is deleted, so it never
        // dangles.
        w.reset();
        set_prompter(nullptr);
        prompter.reset();
        settings.reset();
    }

    void formats() {
        // A small negative rounds to a plain "0", not "-0", and a missing value gives an empty
        // text.
        QCOMPARE(f0(-0.3), QStringLiteral("0"));
        QCOMPARE(f0(std::nullopt), QString());
        QCOMPARE(f0(12.6), QStringLiteral("13"));
        QCOMPARE(f1(2.25), QStringLiteral("2.2"));  // binary 2.25 exactly: ties to even
        QCOMPARE(f2(std::nullopt), QString());
        // The ratio is written as one over the inverse: 1 / 0.004 = 250. Zero has no inverse, so
        // it gets a dash, as do negative and missing values.
        QCOMPARE(ratio_str(0.004), QStringLiteral("1/250"));
        QCOMPARE(ratio_str(0.0), QStringLiteral("—"));
        QCOMPARE(ratio_str(-0.01), QStringLiteral("—"));
        QCOMPARE(ratio_str(std::nullopt), QStringLiteral("—"));
    }

    void opens_with_the_sample_case() {
        QCOMPARE(w->cases.size(), size_t(1));
        QCOMPARE(w->case_title(0), QStringLiteral("サンプル"));
        QCOMPARE(w->nspans(), 5);
        QCOMPARE(w->windowTitle(), QStringLiteral("無題 - 小梁の設計"));
        QVERIFY(w->result.is_object());
        // One result row per span, named after the axes at its two ends.
        QCOMPARE(w->tv_res->topLevelItemCount(), 5);
        QCOMPARE(w->tv_res->topLevelItem(0)->text(0), QStringLiteral("X8-X9"));
        QCOMPARE(w->cb_case_->itemText(0), QStringLiteral("1. サンプル"));
        QCOMPARE(w->nb->tabText(4), QStringLiteral("コメント"));
        QStringList tabs;
        for (int i = 0; i < w->nb->count(); ++i) tabs << w->nb->tabText(i);
        QCOMPARE(tabs, (QStringList{"基本入力", "荷重入力", "計算結果", "計算過程", "コメント"}));
        // Menus of the window with its bar table.
        QStringList menus;
        for (QAction* a : w->menuBar()->actions()) menus << a->text();
        for (const char* m : {"自動配筋", "共通条件", "標準性能", "荷重表", "鉄筋材料", "プレビュー"})
            QVERIFY2(menus.contains(QString::fromUtf8(m)), m);
        // Layer dt labels: first layer at dt, the second one pitch further, an empty layer blank.
        const QString pitch = g(108 + beam::layer_pitch("D25", &w->cases[0]));
        // The labels are keyed by a pair whose second number is the layer. The expected second
        // value is 108 plus the pitch for D25 bars, taken from the calculation code so the test
        // does not fix the pitch itself.
        QCOMPARE(w->dt_lbls[std::make_pair(0, 0)]->text(), QStringLiteral("108"));
        QCOMPARE(w->dt_lbls[std::make_pair(0, 1)]->text(), pitch);
        QCOMPARE(w->dt_lbls[std::make_pair(0, 2)]->text(), QString());
        // Every case carries the window's bar table and arrangement setting.
        QVERIFY(w->cases[0].contains("rebar_table"));
        QVERIFY(w->cases[0].contains("auto_rebar"));
    }

    // A bad value stops the apply step there: fields after it are not written, those before are;
    // nothing is recalculated. The case notes the typed text (a change to save), not its old value.
    void bad_value_stops_later_fields() {
        // Runs the event loop first, so that work queued while the window was built is done before
        // the recalculation count is taken as the base.
        QTest::qWait(20);
        const int before = w->recalc_count;
        QLineEdit* fix = line(*w, "fix_L");
        // clear() does not emit textEdited, so only the three keys that follow count as edits.
        fix->clear();
        QTest::keyClicks(fix, "abc");
        // The text that does not parse is kept in the case under the field's record key "bv:fix_L"
        // and is read back through entry_rule.
        QCOMPARE(entry_rule::text_of(w->case_(), "bv:fix_L"), std::optional<QString>("abc"));
        QVERIFY(w->dirty());
        QVERIFY(!w->_after->isActive());
        line(*w, "mapp_R")->clear();
        QTest::keyClicks(line(*w, "mapp_R"), "12");
        // 12 is a good value, but mapp_R is applied after fix_L, where the step stops on "abc", so
        // the case still holds 0.
        QCOMPARE(w->case_()["mapp_R"].get<double>(), 0.0);
        choose(combo(*w, "method"), QStringLiteral("精算（収束計算）"));
        // The method is applied ahead of fix_L, so it reaches the case although the step stops
        // later. The timer stays idle all the same: a half-applied case is not calculated.
        QCOMPARE(QString::fromStdString(w->case_()["method"].get<std::string>()), QStringLiteral("精算（収束計算）"));
        QCOMPARE(w->case_()["mapp_R"].get<double>(), 0.0);
        QVERIFY(!w->_after->isActive());
        QCOMPARE(w->recalc_count, before);
        QVERIFY(w->dirty());
        QVERIFY(w->windowTitle().startsWith('*'));
        // Correcting the value applies everything and recalculates once.
        type(line(*w, "fix_L"), "0.5");
        QVERIFY(w->_after->isActive());
        // The waiting edits of fix_L, mapp_R and the method all end in a single run.
        QTRY_COMPARE(w->recalc_count, before + 1);
        QCOMPARE(w->case_()["fix_L"].get<double>(), 0.5);
        QCOMPARE(w->case_()["mapp_R"].get<double>(), 12.0);
        // Once every entry parses, the record of typed texts is removed whole, so it is not left
        // behind in the case data.
        QVERIFY(!w->case_().contains(entry_rule::RECORD_KEY));
    }

    // Every edit restarts the one timer. The three keys here (Backspace, 5, 0) pass through an
    // empty field and "5" before "50", and only the last state is calculated.
    void burst_of_edits_recalculates_once() {
        const int before = w->recalc_count;
        QLineEdit* L = w->span_entries[0][0];
        L->setFocus();
        L->selectAll();
        QTest::keyClick(L, Qt::Key_Backspace);
        QTest::keyClick(L, Qt::Key_5);
        QTest::keyClick(L, Qt::Key_0);
        QCOMPARE(w->_after->interval(), RECALC_DELAY_MS);
        QVERIFY(w->_after->isActive());
        QCOMPARE(w->recalc_count, before);
        QTRY_COMPARE(w->recalc_count, before + 1);
        // Waits longer than one full delay, since a second run still pending would otherwise go
        // unseen.
        QTest::qWait(RECALC_DELAY_MS + 100);
        QCOMPARE(w->recalc_count, before + 1);
        QCOMPARE(w->case_()["spans"][0]["L"].get<double>(), 50.0);
        QCOMPARE(w->result["spans"][0]["L"].get<double>(), 50.0);
    }

    void beam_type_cantilever_and_back() {
        w->_resize_spans(3);
        QCOMPARE(w->nspans(), 3);
        // Puts the selection on the last of three spans, which the change of beam type is about to
        // remove; the selection must then fall back to span 0.
        w->cur = 2;
        choose(combo(*w, "beam_type"), QStringLiteral("片持梁"));
        // The new type is applied after choose() has returned, so the first check polls. Once it
        // holds, the remaining state can be read directly.
        QTRY_VERIFY(!w->sp_nspan->isEnabled());
        QCOMPARE(w->nspans(), 1);
        QCOMPARE(QString::fromStdString(w->case_()["cantilever"].get<std::string>()), QStringLiteral("右端"));
        // Axes always number one more than spans: the single cantilever span keeps two.
        QCOMPARE(w->case_()["axes"].size(), size_t(2));
        QCOMPARE(w->cur, 0);
        QVERIFY(!w->sp_nspan->isEnabled());
        QVERIFY(!combo(*w, "cantilever")->isEnabled());
        choose(combo(*w, "beam_type"), QStringLiteral("連続梁(片持梁を含む)"));
        QTRY_VERIFY(w->sp_nspan->isEnabled());
        // Going back frees the span count and clears the cantilever end in both the case and its
        // choice field; leaving the right end set would keep the last span a cantilever.
        QCOMPARE(QString::fromStdString(w->case_()["cantilever"].get<std::string>()), QStringLiteral("なし"));
        QCOMPARE(combo(*w, "cantilever")->currentText(), QStringLiteral("なし"));
    }

    void span_count_growth_copies_and_caps() {
        w->_resize_spans(2);
        // Clears the change mark and redraws the title, so the asterisk checked further down can
        // only come from the new span count.
        w->set_dirty(false);
        w->_update_title();
        ojson& s1 = w->case_()["spans"][1];
        s1["L"] = 6.3;
        s1["add_top"] = 150.0;
        s1["top"] = ojson::array({ojson::array({4, 2, 0}), ojson::array({3, 0, 0}), ojson::array({4, 2, 0})});
        s1["mark"] = "G1";
        s1["loads"] = ojson::array({load("uni", 1.0, 3.0)});
        s1["load_mode"] = "new";
        // Going from 2 to 4 spans adds indices 2 and 3. Each takes its dimensions and bars from
        // the last existing span, but not its loads or mark: the load mode is "same" with an empty
        // list, and the mark is blank.
        w->sp_nspan->setValue(4);
        QCOMPARE(w->nspans(), 4);
        for (int i : {2, 3}) {
            const ojson& s = w->case_()["spans"][size_t(i)];
            QCOMPARE(s["L"].get<double>(), 6.3);
            QCOMPARE(s["add_top"].get<double>(), 150.0);
            QVERIFY(s["top"] == s1["top"]);
            QCOMPARE(s["load_mode"].get<std::string>(), std::string("same"));
            QVERIFY(s["loads"].empty());
            QCOMPARE(s["mark"].get<std::string>(), std::string());
        }
        QVERIFY(w->windowTitle().startsWith('*'));
        // Typing a count beyond the limit gives the limit.
        QLineEdit* le = w->sp_nspan->findChild<QLineEdit*>();
        le->setFocus();
        // The old number is selected so that the typed digits replace it; Return then commits the
        // entry. Both the case and the box must end at the limit.
        le->selectAll();
        QTest::keyClicks(le, "20");
        QTest::keyClick(le, Qt::Key_Return);
        QCOMPARE(w->nspans(), MAX_SPANS);
        QCOMPARE(w->sp_nspan->value(), MAX_SPANS);
    }

    void axis_names_filled() {
        // Only the trailing number is counted up. Its zero padding is kept (09 to 10) and it
        // widens when needed (99 to 100); a name without a number has no successor and gives an
        // empty text.
        QCOMPARE(next_axis("X13"), QStringLiteral("X14"));
        QCOMPARE(next_axis("Y09"), QStringLiteral("Y10"));
        QCOMPARE(next_axis("Y99"), QStringLiteral("Y100"));
        QCOMPARE(next_axis("通り"), QString());
        QCOMPARE(next_axis(""), QString());
        ojson& c = w->case_();
        // Three spans need four axis names but the case holds two, so the missing ones count on
        // from the last: X9 gives X10, then X11. The fifth entry lies beyond them and is locked.
        c["axes"] = ojson::array({"X8", "X9"});
        w->_resize_spans(3);
        QCOMPARE(w->axis_entries[2]->text(), QStringLiteral("X10"));
        QCOMPARE(w->axis_entries[3]->text(), QStringLiteral("X11"));
        QVERIFY(!w->axis_entries[4]->isEnabled());
        QCOMPARE(filled_axes(c, 3), (QStringList{"X8", "X9", "X10", "X11"}));
        // Axis edits mark the data changed and rename the span buttons without recalculating.
        const int before = w->recalc_count;
        type(w->axis_entries[0], "Y1");
        QVERIFY(w->dirty());
        QVERIFY(!w->_after->isActive());
        QCOMPARE(w->recalc_count, before);
        QCOMPARE(w->span_btn_groups[0]->button(0)->text(), QStringLiteral("Y1-X9"));
    }

    void fc_properties_locked_and_unlocked() {
        choose(w->v_fc, QStringLiteral("Fc30"));
        QTest::qWait(10);  // the property inputs refresh when idle
        // The expected values come from the same table the window uses, so the test checks the
        // transfer and not the figures.
        auto row = conc_std::BEAM.lookup(30, false);
        QVERIFY(row.has_value());
        QCOMPARE(w->case_()["gamma"].get<double>(), row->gamma);
        QCOMPARE(line(*w, "gamma")->text(), g(row->gamma));
        QCOMPARE(line(*w, "E")->text(), g(row->E));
        QCOMPARE(line(*w, "kdef")->text(), g(row->kdef));
        for (const char* k : {"gamma", "E", "kdef"}) QVERIFY(!line(*w, k)->isEnabled());
        auto* box = qobject_cast<QCheckBox*>(w->bvar("prop_auto")->widget);
        // click() toggles the box and emits its signals as a user's press does. Unlocking leaves
        // the table's values in the entries as a starting point.
        box->click();
        QTest::qWait(10);
        QVERIFY(!w->case_()["prop_auto"].get<bool>());
        for (const char* k : {"gamma", "E", "kdef"}) QVERIFY(line(*w, k)->isEnabled());
        QCOMPARE(line(*w, "E")->text(), g(row->E));
        // A concrete the table lacks keeps the case's own values.
        ojson c = w->case_();
        // This works on a copy, so the window's own case is untouched. With prop_auto on, a row
        // for 25 would overwrite gamma; no row is found, and 23.5 stays.
        c["prop_auto"] = true;
        c["Fc"] = 25.0;
        c["gamma"] = 23.5;
        w->_resolve_props(c);
        QCOMPARE(c["gamma"].get<double>(), 23.5);
    }

    void span_buttons_in_rows_of_ten() {
        // Eleven spans is the smallest count that needs a second row. Button ids are span indices,
        // so ids 0 to 9 sit in row 0 and id 10 in row 1.
        w->_resize_spans(11);
        QCOMPARE(w->span_btn_groups.size(), size_t(3));
        for (QButtonGroup* grp : w->span_btn_groups) {
            QCOMPARE(grp->buttons().size(), 11);
            QCOMPARE(grid_row_of(grp->button(9)), 0);
            QCOMPARE(grid_row_of(grp->button(10)), 1);
        }
        // Pressing a button shows its span on every tab.
        w->span_btn_groups[1]->button(10)->click();
        QCOMPARE(w->cur, 10);
        QVERIFY(w->span_btn_groups[0]->button(10)->isChecked());
        // Out of range: the selector goes back to the shown span.
        w->select_span(11);
        QCOMPARE(w->cur, 10);
    }

    void an_ampersand_in_an_axis_name_shows_on_the_span_buttons() {
        w->_resize_spans(2);
        // The names are written straight into the case, past the axis entries, so the buttons have
        // to be rebuilt by hand.
        w->case_()["axes"] = ojson::array({"X1", "A&B", "X3"});
        w->_rebuild_span_buttons();
        for (QButtonGroup* grp : w->span_btn_groups) {
            for (int i : {0, 1}) {
                QAbstractButton* b = grp->button(i);
                // Qt takes a single & in a button text as the mark of a shortcut key and hides it.
                // An empty shortcut shows that the name was written with && instead, which the
                // next check turns back.
                QVERIFY(b->shortcut().isEmpty());
                QCOMPARE(b->text().replace(QStringLiteral("&&"), QStringLiteral("&")),
                         i == 0 ? QStringLiteral("X1-A&B") : QStringLiteral("A&B-X3"));
            }
        }
    }

    void load_slots_edit_and_delete() {
        // A right cantilever after an inner span: "same" does not apply across kinds.
        ojson& c = w->case_();
        c["cantilever"] = "右端";
        c["spans"][4]["loads"] = ojson::array({load("uni", 1.0, 2.0)});
        c["spans"][4]["load_mode"] = "same";
        // The case was changed behind the widgets, so it is loaded into them again before a span
        // is selected.
        w->load_case();
        w->select_span(4);
        QVERIFY(!w->rb_same->isEnabled());
        QVERIFY(w->load_slots[0].prm->text().contains("w 2"));
        int asked = 0;
        LoadEditRequest seen;
        // Replaces the load dialog: it counts the calls, keeps the last request for checking and
        // returns a load with w = 9.
        w->load_editor = [&](QWidget*, const LoadEditRequest& r) -> std::optional<ojson> {
            ++asked;
            seen = r;
            return load("uni", 1.0, 9.0);
        };
        w->edit_load(0);
        QCOMPARE(asked, 1);
        QVERIFY(seen.cant);
        // A cantilever at the right end of the beam is held at its left end, and the editor is
        // told so.
        QCOMPARE(seen.fixed, 'L');
        QCOMPARE(w->case_()["spans"][4]["loads"][0]["prm"]["w"].get<double>(), 9.0);
        // Span 2 follows span 1: its slots cannot be edited.
        w->select_span(1);
        w->edit_load(0);
        // The count is still 1: for a span that follows another, the editor is not even opened.
        QCOMPARE(asked, 1);
        QVERIFY(w->load_slots[0].edit->styleSheet().contains("#999") ||
                w->load_slots[0].edit->styleSheet().contains(theme::map_color(QStringLiteral("#999")), Qt::CaseInsensitive));
        // Editing slot 7 of a span with two loads appends the third.
        w->select_span(0);
        const int before = w->recalc_count;
        w->edit_load(6);
        // Slot index 6 is past the end of a two-load list, so the new load lands at index 2 and no
        // empty loads are put in between. The request carried no load, since the slot was empty.
        QCOMPARE(w->case_()["spans"][0]["loads"].size(), size_t(3));
        QCOMPARE(w->case_()["spans"][0]["loads"][2]["prm"]["w"].get<double>(), 9.0);
        // Read without waiting: a load edit recalculates at once and does not go through the delay
        // timer.
        QCOMPARE(w->recalc_count, before + 1);
        QVERIFY(!seen.load.has_value());
        QVERIFY(w->dirty());
        // Deleting asks; "no" keeps the load, "yes" removes it.
        prompter->answers = {Prompter::Answer::No, Prompter::Answer::Yes};
        w->del_load(2);
        QCOMPARE(w->case_()["spans"][0]["loads"].size(), size_t(3));
        // The question counts from 1, so index 2 is asked about as load 3.
        QCOMPARE(prompter->messages.back().text, QStringLiteral("荷重形3 を削除しますか？"));
        w->del_load(2);
        QCOMPARE(w->case_()["spans"][0]["loads"].size(), size_t(2));
        w->del_load(5);  // an empty slot: nothing to ask
        QCOMPARE(prompter->messages.size(), size_t(2));
    }

    void load_table_rename_and_delete_retie() {
        // Two table rows, and one load tied to each by its code. Both loads also carry the code as
        // their description, which lets the rename check both places.
        w->floor_loads = ojson::array({ojson::object({{"code", "A"}, {"w", 5.0}}), ojson::object({{"code", "C"}, {"w", 1.0}})});
        w->case_()["spans"][0]["loads"] = ojson::array({load("uni", 1.0, 5.0, "A", "A"), load("uni", 1.0, 1.0, "C", "C")});
        w->_floor_win->show_panel();
        w->refresh_floor(0);
        QCOMPARE(w->v_floor_code->text(), QStringLiteral("A"));
        w->v_floor_code->setText("B");
        w->v_floor_w->setText("7.5");
        // Setting row 0 changes its code from A to B and its load to 7.5, and the tied load
        // follows in code, description and w.
        w->edit_floor("set");
        const ojson& l0 = w->case_()["spans"][0]["loads"][0];
        QCOMPARE(l0["ltab"].get<std::string>(), std::string("B"));
        QCOMPARE(l0["desc"].get<std::string>(), std::string("B"));
        QCOMPARE(l0["prm"]["w"].get<double>(), 7.5);
        QCOMPARE(w->tv_floor->topLevelItem(0)->text(1), QStringLiteral("7.50  "));
        // Deleting C unties its load, which keeps its last load and description.
        w->refresh_floor(1);
        w->edit_floor("del");
        const ojson& l1 = w->case_()["spans"][0]["loads"][1];
        // The key is removed, not emptied, so the load counts as a free one from here on.
        QVERIFY(!l1.contains("ltab"));
        QCOMPARE(l1["prm"]["w"].get<double>(), 1.0);
        QCOMPARE(l1["desc"].get<std::string>(), std::string("C"));
        QCOMPARE(w->floor_loads.size(), size_t(1));
        // Refusals change nothing.
        w->v_floor_code->setText("B");
        w->v_floor_w->setText("x");
        // Code B is already taken and "x" is no number, yet the number message comes: that check
        // runs before the one for a duplicate code.
        w->edit_floor("add");
        QCOMPARE(prompter->messages.back().text, QStringLiteral("荷重は数値で入力してください。"));
        w->v_floor_w->setText("2");
        w->edit_floor("add");
        QCOMPARE(prompter->messages.back().text, QStringLiteral("符号「B」は登録済みです。"));
        QCOMPARE(prompter->messages.back().title, QStringLiteral("荷重表"));
        QCOMPARE(w->floor_loads.size(), size_t(1));
        // Up on the first row does nothing and leaves no change mark.
        w->set_dirty(false);
        w->refresh_floor(0);
        w->edit_floor("up");
        QVERIFY(!w->dirty());
    }

    void mark_consistency_list() {
        // Builds the nested bar arrays from plain braces; each inner list holds the layers at one
        // position, in the order left end, centre, right end.
        auto bars = [](std::initializer_list<std::initializer_list<int>> v) {
            ojson a = ojson::array();
            for (auto p : v) a.push_back(ojson(std::vector<int>(p)));
            return a;
        };
        ojson c = beam::new_case("K1");
        c["axes"] = ojson::array({"X1", "X2", "X3", "X4", "X5", "X6", "X7"});
        ojson spans = ojson::array();
        for (int i = 0; i < 6; ++i) spans.push_back(beam::new_span());
        spans[0]["mark"] = "FB1";
        spans[0]["top"] = bars({{5, 2, 0}, {3, 0, 0}, {3, 0, 0}});
        // The blanks around the mark are trimmed before grouping. The top bars are those of span 0
        // with the ends exchanged, and such a mirrored pair counts as the same beam.
        spans[1]["mark"] = " FB1 ";
        spans[1]["top"] = bars({{3, 0, 0}, {3, 0, 0}, {5, 2, 0}});
        for (int i : {2, 3, 4}) spans[size_t(i)]["mark"] = "FB2";
        // Only the centre entry differs from the other two FB2 spans, so the report has to name
        // exactly that position and flag only this member.
        spans[4]["st"] = ojson::array({ojson::array({2, 200}), ojson::array({2, 150}), ojson::array({2, 200})});
        spans[5]["mark"] = "";
        spans[5]["B"] = 300;
        c["spans"] = spans;
        const MarkReport rep = mark_report({c}, {0});
        QCOMPARE(rep.groups.size(), size_t(3));
        QCOMPARE(rep.groups[0].mark, QStringLiteral("FB1"));
        QCOMPARE(rep.groups[0].header.values[8], QStringLiteral("一致"));
        QVERIFY(!rep.groups[0].header.ng);
        QCOMPARE(rep.groups[0].members[0].values[5], QStringLiteral("5/2-D25 ／ 3-D25 ／ 3-D25"));
        QCOMPARE(rep.groups[1].header.values[8], QStringLiteral("不一致あり"));
        QVERIFY(rep.groups[1].members[2].ng);
        QCOMPARE(rep.groups[1].members[2].values[8], QStringLiteral("ST 中央"));
        QVERIFY(!rep.groups[1].members[0].ng);
        QCOMPARE(rep.groups[2].mark, QStringLiteral("（符号なし）"));
        QCOMPARE(rep.groups[2].header.values[8], QString());
        QVERIFY(!rep.groups[2].members[0].ng);
        QCOMPARE(rep.nbad, 1);
        // Ids are "case:span", both counted from 0; the panel uses them to find its way back to a
        // span.
        QCOMPARE(rep.groups[1].members[2].id, QStringLiteral("0:4"));
        // The mirror exchanges the ends only.
        const Signature s = mark_signature(c, 0);
        const Signature m = mirror(s);
        QCOMPARE(m.at("上端筋 左端"), s.at("上端筋 右端"));
        QCOMPARE(m.at("断面"), QStringLiteral("550x900"));
        QCOMPARE(m.at("dt"), QStringLiteral("108／108"));
    }

    void mark_panel_double_click_navigates() {
        ojson c2 = beam::sample_case();
        c2["title"] = "B2";
        // Adds a second case with the same content, so its spans agree with those of the first and
        // the panel has nothing to report.
        w->cases.push_back(c2);
        w->_mark_win->show_panel();
        QVERIFY(screen::shown(w->_mark_win.data()));
        QVERIFY(w->tv_mark->topLevelItemCount() > 0);
        QCOMPARE(w->lbl_mark_sum->text(), QStringLiteral("不一致なし"));
        QTreeWidgetItem* target = nullptr;
        QTreeWidgetItem* last = w->tv_mark->topLevelItem(w->tv_mark->topLevelItemCount() - 1);
        for (int r = 0; r < w->tv_mark->topLevelItemCount(); ++r) {
            QTreeWidgetItem* it = w->tv_mark->topLevelItem(r);
            // Looks for case index 1, span index 3. The rows are searched by id because group
            // headers stand among them and shift the row numbers.
            if (it->data(0, Qt::UserRole).toString() == "1:3") target = it;
        }
        QVERIFY(target);
        QVERIFY(last->data(0, Qt::UserRole).toString().contains(':'));
        // The jump sets three things together: the case, the span and the results tab (index 2).
        w->_on_mark_dclick(target);
        QCOMPARE(w->idx(), 1);
        QCOMPARE(w->cur, 3);
        QCOMPARE(w->nb->currentIndex(), 2);
        QCOMPARE(w->cb_case_->currentIndex(), 1);
        // A group header does nothing.
        w->_on_mark_dclick(w->tv_mark->topLevelItem(0));
        QCOMPARE(w->idx(), 1);
    }

    // Ctrl+S, Ctrl+O and F5 do nothing while a modal dialog of the window is open.
    void shortcuts_wait_for_modal_dialogs() {
        QShortcut* save_key = nullptr;
        QShortcut* f5 = nullptr;
        for (QShortcut* s : w->findChildren<QShortcut*>()) {
            if (s->key() == QKeySequence("Ctrl+S")) save_key = s;
            if (s->key() == QKeySequence(Qt::Key_F5)) f5 = s;
        }
        QVERIFY(save_key && f5);
        // An application-wide shortcut is not tied to one window being active, so the handler
        // itself has to check for an open modal dialog.
        QCOMPARE(save_key->context(), Qt::ApplicationShortcut);
        QDialog dlg(w.get());
        dlg.setModal(true);
        dlg.show();
        QTRY_VERIFY(QApplication::activeModalWidget() == &dlg);
        const int before = w->recalc_count;
        // Emitting the signal skips Qt's own handling of shortcuts, so the check inside the
        // handler is what gets tested.
        emit save_key->activated();
        emit f5->activated();
        QVERIFY(prompter->messages.empty());
        QCOMPARE(w->recalc_count, before);
        dlg.hide();
        QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
        emit f5->activated();
        QCOMPARE(w->recalc_count, before + 1);
        // An empty file name is the answer of a cancelled dialog. The untitled window asks for a
        // name on Ctrl+S, which leaves one save_file message.
        prompter->file_answers = {QString()};
        emit save_key->activated();
        QCOMPARE(prompter->messages.size(), size_t(1));
        QCOMPARE(prompter->messages[0].kind, QStringLiteral("save_file"));
    }

    // No result of the value before stays on screen beside the error.
    void failed_calculation_clears_results_and_shows_the_error() {
        // A zero width is written past the entries, so nothing schedules a run and recalc() is
        // called directly.
        w->case_()["spans"][0]["B"] = 0.0;
        w->recalc();
        QVERIFY(w->result.is_null());
        QVERIFY(w->lbl_info->text().startsWith(QStringLiteral("入力エラー：")));
        QCOMPARE(w->tv_res->topLevelItemCount(), 0);
        QCOMPARE(w->txt_proc->toPlainText(), QStringLiteral("入力エラーのため計算できません。"));
        // Only results are cleared. The section cell shows input, so it still gives the zero width
        // that caused the error.
        QCOMPARE(w->sec_cells[std::make_pair(1, 0)]->text(), QStringLiteral("0 x 900"));
    }

    void screenshots_of_every_tab() {
        w->resize(1180, 760);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        // One file name per tab, in tab order: the loop runs over the tab count and indexes this
        // list with it, so a new tab needs a name here as well.
        const char* names[] = {"beam_basic", "beam_loads", "beam_result", "beam_process", "beam_comment"};
        for (int i = 0; i < w->nb->count(); ++i) {
            w->nb->setCurrentIndex(i);
            QTest::qWait(30);
            QVERIFY(w->grab().save(test::screenshot_path(QString(names[i]) + ".png")));
        }
        // The mark and load table panels are windows of their own and do not appear in a grab of
        // the main window, so each is shown and saved separately.
        w->_mark_win->show_panel();
        QTest::qWait(30);
        QVERIFY(w->_mark_win->grab().save(test::screenshot_path("beam_marks.png")));
        w->_floor_win->show_panel();
        QTest::qWait(30);
        QVERIFY(w->_floor_win->grab().save(test::screenshot_path("beam_floor.png")));
    }
};

// Supplies main() with a QApplication, which widgets need. The moc include below is required
// because the Q_OBJECT class is declared in a source file, not a header.
QTEST_MAIN(BeamAppTest)
#include "beam_app_test.moc"
