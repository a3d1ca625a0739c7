// The steel beam window offscreen: construction and launcher start, the common conditions, the
// basic and member inputs, the load slots, the span transfer and the input faults.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "common/conditions/fb_c.h"
#include "common/conditions/judge.h"
#include "common/screen.h"
#include "common/theme.h"
#include "tests/tools/tool_window_test.h"
#include "tools/beam/beam_canvas.h"
#include "tools/sbeam/sbeam_app.h"
#include "common/entry_mark.h"
#include "tools/sbeam/sbeam_calc.h"

using namespace torvi;
using namespace torvi::sbeam_app;

namespace {

// Replaces an entry's text in one edit (a paste), so no intermediate text is applied.
void put(QLineEdit* e, const QString& text) {
    // setText() changes the text but does not emit textEdited, which Qt reserves for typing, so
    // the signal is emitted by hand. Without it a handler connected to textEdited would not run
    // and the case would keep its old value.
    e->setText(text);
    emit e->textEdited(text);
}
// Chooses a text in a read-only choice as the user does.
void choose(QComboBox* c, const QString& text) {
    // findText() gives -1 for a text that is not in the list. QVERIFY2 then records the failure
    // but returns from this helper alone, so the calling test runs on with the old choice.
    const int i = c->findText(text);
    QVERIFY2(i >= 0, qPrintable(text));
    c->setCurrentIndex(i);
    // setCurrentIndex() does not emit activated, which stands for a user's choice. Emitting it
    // here also covers choosing the text that is already current, where the index does not change
    // at all.
    emit c->activated(i);
}
// Whether a label is in the colour (as themed).
bool coloured(const QLabel* l, const char* colour) {
    // The colour counts as present in either form, as written or as map_color() turns it for the
    // theme, so the checks do not depend on the theme in use. Case is ignored because hex colours
    // may be written either way.
    const QString css = l->styleSheet();
    return css.contains(colour, Qt::CaseInsensitive) ||
           css.contains(theme::map_color(QString(colour)), Qt::CaseInsensitive);
}
// The key has to name a field of the matching widget kind. qobject_cast gives null for another
// kind, and the callers use the pointer without a check.
QLineEdit* bline(SBeamApp& w, const QString& key) { return qobject_cast<QLineEdit*>(w.bvar(key)->widget); }
QCheckBox* bcheck(SBeamApp& w, const QString& key) { return qobject_cast<QCheckBox*>(w.bvar(key)->widget); }
// Runs the pending recalculation now, as the quiet time would.
void settle(SBeamApp& w) {
    // Queued work runs first because it may itself start the timer. An active timer is stopped
    // before recalc() so that it cannot fire later and calculate a second time. With no active
    // timer nothing is calculated, which is why tests of a refused entry still find an empty
    // result after this call.
    QCoreApplication::processEvents();
    if (w._after && w._after->isActive()) {
        w._after->stop();
        w.recalc();
    }
    // Lets the updates that the recalculation queued reach the widgets before a test reads them.
    QCoreApplication::processEvents();
}
// Builds a load of the uni shape with intensity w and A = 1. The weak key is written only for a
// weak-axis load, so its absence means the strong axis. The desc of S or W is what the tests later
// look for in the slot labels.
ojson uni(double w, bool weak = false) {
    ojson l = ojson::object();
    l["shape"] = "uni";
    l["prm"] = ojson{{"A", 1.0}, {"w", w}};
    l["both"] = false;
    l["desc"] = weak ? "W" : "S";
    if (weak) l["weak"] = true;
    return l;
}
// A case of n spans of 4 m with one strong-axis load each.
ojson spans_case(int n) {
    // Starts from the blank case and replaces its spans and axes together, because the two lists
    // have to match in length. The unsupported length lb is set equal to the span of 4 m, and the
    // single load has w = 3.
    ojson c = sbeam::blank_case();
    c["title"] = "連続";
    c["spans"] = ojson::array();
    c["axes"] = ojson::array();
    for (int i = 0; i < n; ++i) {
        ojson s = sbeam::new_span(4.0);
        s["lb"] = 4.0;
        s["loads"] = ojson::array({uni(3.0)});
        c["spans"].push_back(s);
    }
    // n spans lie between n + 1 axes, so the loop runs up to and including n. For n = 3 the names
    // are 1, 2, 3 and 4.
    for (int i = 0; i <= n; ++i) c["axes"].push_back(std::to_string(i + 1));
    return c;
}

}  // namespace

// Tests of the window, driven through its widgets and members. Qt Test runs init() before and
// cleanup() after each test function and each data row, so no test relies on a window or a case
// left by another. A slot ending in _data supplies the rows for the test of the same name.
class SBeamAppTest : public QObject {
    Q_OBJECT
    test::WindowState<SBeamApp> st;

    SBeamApp& open() { return st.open(); }
    // Shows `c` as the only case of the window.
    SBeamApp& open_with(const ojson& c) {
        // The case list is replaced first, then the case index and the current span go back to 0,
        // and load_case() fills the widgets last. In another order the window could load with an
        // index that belongs to the old list. Tests read sresult straight after this call, without
        // settle(), so loading has to calculate as well.
        SBeamApp& w = open();
        w.cases = {c};
        w.set_idx(0);
        w.cur = 0;
        w.load_case();
        return w;
    }

private slots:
    // The judge and fb_c settings and the standard joint table live outside the window, so a new
    // window alone would not clear them. They are reset here so that one test's values cannot
    // change the results of the next.
    void init() {
        st.make_state();
        judge::reset();
        fb_c::reset();
        sbeam::forget_std_table();
    }
    void cleanup() { st.drop_state(); }

    void starts_with_the_sample_case() {
        SBeamApp& w = open();
        QCOMPARE(w.windowTitle(), QStringLiteral("無題 - Ziz・間柱の設計"));
        QCOMPARE(w.case_count(), 1);
        QCOMPARE(w.case_title(0), QStringLiteral("サンプル"));
        QStringList tabs;
        for (int i = 0; i < w.nb->count(); ++i) tabs << w.nb->tabText(i);
        QCOMPARE(tabs, (QStringList{"基本条件", "計算結果", "計算過程", "コメント"}));
        QStringList menus;
        for (QAction* a : w.menuBar()->actions()) menus << a->text();
        // Only the presence of these menus is checked, not their order or whether there are
        // others. The name passed as the message tells which one is absent.
        for (const char* m : {"共通条件", "整合確認(&K)", "標準仕口", "仕口調整(&J)", "荷重表"})
            QVERIFY2(menus.contains(QString::fromUtf8(m)), m);
        // The shown case was calculated: one span with its check record.
        QVERIFY(w.sresult);
        QCOMPARE(w.sresult->spans.size(), size_t(1));
        QCOMPARE(QString::fromStdString(w.sresult->spans[0].chk.label), QStringLiteral("H-248x124x5x8"));
        // The sample's weak-axis point load fails bending and deflection: one NG span.
        QCOMPARE(w.lbl_info->text(), QStringLiteral("NG 1件（クリックで一覧）"));
        QVERIFY(w.case_()["spans"][0]["w_auto"].is_number());
        QCOMPARE(w.mv_size->currentText(), QStringLiteral("H-248x124x5x8"));
        // Opening and calculating the sample must not count as a change by the user, although
        // w_auto already holds a number in the case by now.
        QVERIFY(!w.dirty());
    }

    // The kept base windows and questions carry this tool's name.
    void secondary_titles_carry_the_tool_name() {
        SBeamApp& w = open();
        QCOMPARE(w._floor_win->windowTitle(), QStringLiteral("荷重表 - Ziz・間柱の設計"));
        QCOMPARE(w._common_win->windowTitle(), QStringLiteral("共通条件 - Ziz・間柱の設計"));
        // The question is asked only about unsaved changes, so the window is marked changed first.
        // The answer is queued beforehand because _confirm_discard() asks during the call.
        // Answering No to saving still returns true: the caller may go on and drop the changes.
        w.set_dirty(true);
        st.rp->answers.push_back(Prompter::Answer::No);
        QVERIFY(w._confirm_discard());
        QCOMPARE(st.rp->messages.back().title, APP_NAME);
        QCOMPARE(st.rp->messages.back().text, QStringLiteral("変更を保存しますか？"));
    }

    // The rows put bounds on the tolerance used before the fraction is cut. A value 5e-11 below
    // 235 still gives 235, while one 1e-4 below gives 234. The tolerance absorbs rounding noise
    // without rounding real fractions up, as 156.67 giving 156 shows.
    void trunc0_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 235.0 << "235";
        QTest::newRow("fraction cut") << 156.67 << "156";
        QTest::newRow("just below a whole number") << 234.99999999995 << "235";
        QTest::newRow("nearly one below") << 234.9999 << "234";
    }
    void trunc0() {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(sbeam_app::trunc0(value), text);
        // A missing value gives an empty text, not 0, so a blank cell can be told from a real
        // zero.
        QCOMPARE(sbeam_app::trunc0(std::nullopt), QString());
    }

    void the_launcher_starts_it() {
        std::unique_ptr<SBeamApp> w;
        // Builds the window through the registry entry named sbeam instead of calling the
        // constructor, which covers the registration itself. The empty string is the path argument
        // slot of a plain start.
        test::build_from_registry<SBeamApp>("sbeam", QString(), w);
        QVERIFY(w);
        QCOMPARE(w->case_title(0), QStringLiteral("サンプル"));
        // The first window is destroyed before the launcher check runs, so that check does not
        // start with another window of this tool still open.
        w.reset();
        test::check_launcher_starts("sbeam");
    }

    // ---- common conditions ----

    void common_conditions_data() {
        // Each row gives the deflection limits of three cases, the text typed, the limits expected
        // after it, and whether the notice about differing cases shows before and after. In the
        // second row 300, 200, 300 all become 400, so the notice goes. A refused 0 leaves 250,
        // 200, 250 and the notice stays.
        QTest::addColumn<QList<double>>("before");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<double>>("after");
        QTest::addColumn<bool>("notice_before");
        QTest::addColumn<bool>("notice_after");
        QTest::addColumn<bool>("dirty");
        using L = QList<double>;
        QTest::newRow("three cases set at once") << L{300, 300, 300} << "250" << L{250, 250, 250} << false << false << true;
        QTest::newRow("differing cases: notice cleared by the edit")
            << L{300, 200, 300} << "400" << L{400, 400, 400} << true << false << true;
        QTest::newRow("blank gives 300") << L{250, 250, 250} << "" << L{300, 300, 300} << false << false << true;
        QTest::newRow("0 refused") << L{250, 200, 250} << "0" << L{250, 200, 250} << true << true << false;
        QTest::newRow("-100 refused") << L{250, 250, 250} << "-100" << L{250, 250, 250} << false << false << false;
    }
    void common_conditions() {
        QFETCH(QList<double>, before);
        QFETCH(QString, typed);
        QFETCH(QList<double>, after);
        QFETCH(bool, notice_before);
        QFETCH(bool, notice_after);
        QFETCH(bool, dirty);
        SBeamApp& w = open();
        // The list is rebuilt from the sample so that the cases differ in defl_limit alone. The
        // notice can then come from no other difference.
        w.cases.clear();
        for (double d : before) {
            ojson c = sbeam::sample_case_weak();
            c["defl_limit"] = d;
            w.cases.push_back(c);
        }
        w.set_idx(0);
        w.load_case();
        w._common_win->show_panel();
        QCOMPARE(w.e_defl->text(), QString::number(before[0]));
        QCOMPARE(!w.lbl_common_note->text().isEmpty(), notice_before);
        // Counted before the edit, because typing must only start the quiet timer. The count has
        // to be the same right after put(), and the timer is active only when the typed value was
        // taken, which is why the dirty column is used for both checks.
        const int calcs = w.recalc_count;
        put(w.e_defl, typed);
        for (int i = 0; i < after.size(); ++i) QCOMPARE(w.cases[size_t(i)]["defl_limit"].get<double>(), after[i]);
        QCOMPARE(!w.lbl_common_note->text().isEmpty(), notice_after);
        QCOMPARE(w.dirty(), dirty);
        QCOMPARE(w._after->isActive(), dirty);
        QCOMPARE(w.recalc_count, calcs);
        // The entry keeps what was typed, even a refused -100 or a blank that was stored as 300.
        // Rewriting the text in the middle of typing would disturb the user.
        QCOMPARE(w.e_defl->text(), typed);
    }

    // The two fields apply each on its own: a refused deflection limit does not hold back the
    // combination rule, and the info line names the entry until it reads again.
    // A deflection limit that is not taken changes no case, not even the combination chosen with
    // it, and marks nothing changed; a limit that reads applies both to every case.
    void invalid_deflection_limit_changes_no_case_data() {
        // A zero, a negative number and letters take the same path: each is refused as a whole,
        // not corrected to a usable limit.
        QTest::addColumn<QString>("limit");
        QTest::newRow("0") << "0";
        QTest::newRow("-100") << "-100";
        QTest::newRow("x") << "x";
    }
    void invalid_deflection_limit_changes_no_case() {
        QFETCH(QString, limit);
        SBeamApp& w = open();
        w.cases.push_back(w.cases[0]);
        // The second case starts with another combination rule than the first, so the two cases
        // are not alike when the copy is taken. Comparing the whole list afterwards catches a
        // write to either one.
        w.cases[1]["weak_comb"] = sbeam::WEAK_AT_STRONG;
        const std::vector<ojson> before = w.cases;
        w._common_win->show_panel();
        put(w.e_defl, limit);
        choose(w.cb_weak_comb, QString::fromUtf8(sbeam::WEAK_AT_STRONG));
        QCOMPARE(w.cases, before);
        QVERIFY(!w.dirty());
        QVERIFY(!w.windowTitle().startsWith('*'));
        // With no timer running, the result is already empty because of the refused entry itself,
        // not because a calculation is still to come.
        QVERIFY(!w._after->isActive());
        QCOMPARE(w.lbl_info->text(), QStringLiteral("入力エラー：たわみ δ/L を確認してください"));
        QVERIFY(!w.sresult);
        QVERIFY(entry_mark::is_marked(w.e_defl));
        QCOMPARE(w.e_defl->text(), limit);
        // The limit reads again: both values go into every case, the second case changes too.
        put(w.e_defl, "250");
        // The combination is not chosen again here. The edit of the limit reads both fields, so
        // the choice made while the limit was refused is stored now, in both cases.
        for (const ojson& c : w.cases) {
            QCOMPARE(c["weak_comb"], ojson(sbeam::WEAK_AT_STRONG));
            QCOMPARE(c["defl_limit"], ojson(250.0));
        }
        QVERIFY(w.dirty());
        QVERIFY(!entry_mark::is_marked(w.e_defl));
        settle(w);
        QVERIFY(w.sresult);
        // The limit reached the engine too: the check record of the span carries 250 and not the
        // default 300.
        QCOMPARE(w.sresult->spans[0].chk.dlim, 250.0);
    }

    // The values the window shows once more after a limit that was not taken: no case changes,
    // and the result comes back.
    void same_limit_again_changes_nothing() {
        SBeamApp& w = open();
        w._common_win->show_panel();
        const QString shown = w.e_defl->text();
        put(w.e_defl, "x");
        // The refused text emptied the result, so this edit has to bring it back even though the
        // value equals the stored one. An apply step that stopped early on equal values would
        // leave the window without a result.
        put(w.e_defl, shown);
        QVERIFY(!w.dirty());
        settle(w);
        QVERIFY(w.sresult);
    }

    // ---- basic and member inputs ----

    void member_kind_data() {
        // The stored word is not the button's caption in two of the three rows: 小梁 is stored as 梁
        // and 間柱 as 柱. Saved cases hold the stored words, so the captions cannot be written in
        // their place.
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("stored");
        QTest::newRow("小梁") << 0 << "梁";
        QTest::newRow("耐風梁") << 1 << "耐風梁";
        QTest::newRow("間柱") << 2 << "柱";
    }
    void member_kind() {
        QFETCH(int, button);
        QFETCH(QString, stored);
        SBeamApp& w = open();
        // A click on a radio button that is already on toggles nothing, and the case would not be
        // marked changed. Moving to the third button first makes the click on the first one a real
        // change.
        if (button == 0) w._member_rbs[2]->click();
        w._member_rbs[size_t(button)]->click();
        QCOMPARE(QString::fromStdString(w.case_()["member"].get<std::string>()), stored);
        QVERIFY(w.dirty());
        QVERIFY(w._member_rbs[size_t(button)]->isChecked());
    }

    void family_rules_data() {
        QTest::addColumn<QStringList>("families");  // chosen in order
        QTest::addColumn<QString>("size");
        QTest::addColumn<bool>("size_open");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<int>("open_dims");
        // A catalogue family opens the size list and locks the four dimension entries; a family
        // given by dimensions does the reverse. The number of open entries follows the shape: four
        // for BH, two for a round tube, whose other two captions are blank.
        QTest::newRow("H-細幅 → H-中幅") << QStringList{"H-中幅"} << "自動設定" << true << QStringList{"", "", "", ""} << 0;
        QTest::newRow("H-細幅 → H-中幅 → H-細幅")
            << QStringList{"H-中幅", "H-細幅"} << "自動設定" << true << QStringList{"", "", "", ""} << 0;
        QTest::newRow("BH") << QStringList{"BH"} << "寸法を入力" << false << QStringList{"H", "B", "tw", "tf"} << 4;
        QTest::newRow("円形鋼管") << QStringList{"円形鋼管"} << "寸法を入力" << false << QStringList{"D", "t", "", ""} << 2;
    }
    void family_rules() {
        QFETCH(QStringList, families);
        QFETCH(QString, size);
        QFETCH(bool, size_open);
        QFETCH(QStringList, captions);
        QFETCH(int, open_dims);
        SBeamApp& w = open();
        QCOMPARE(w.mv_size->currentText(), QStringLiteral("H-248x124x5x8"));
        // The choices are applied one after the other on the same window. Going to H-中幅 and back
        // to H-細幅 ends on 自動設定, so the first size of the sample is not brought back by returning
        // to its family.
        for (const QString& f : families) choose(w.mv_family, f);
        QCOMPARE(QString::fromStdString(w.case_()["spans"][0]["family"].get<std::string>()), families.last());
        QCOMPARE(w.mv_size->currentText(), size);
        QCOMPARE(w.mv_size->isEnabled(), size_open);
        int open_n = 0;
        // The captions and the open entries are checked together, so an entry left open without a
        // caption, or a caption left by the former family, is caught.
        for (int j = 0; j < 4; ++j) {
            QCOMPARE(w.mv_dim_caps[size_t(j)]->text(), captions[j]);
            if (w.mv_dims[size_t(j)]->isEnabled()) ++open_n;
        }
        QCOMPARE(open_n, open_dims);
        // The catalogue size stays in the span while a family without a catalogue is chosen.
        const std::string stored = w.case_()["spans"][0]["size"].get<std::string>();
        QCOMPARE(QString::fromStdString(stored), size_open ? size : QStringLiteral("H-248x124x5x8"));
    }

    void scallop_radius_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("stored");
        QTest::addColumn<bool>("error");
        QTest::newRow("blank gives 35") << "" << 35.0 << false;
        QTest::newRow("a number") << "20" << 20.0 << false;
        QTest::newRow("letters keep the stored radius") << "ab" << 28.0 << true;
    }
    void scallop_radius() {
        QFETCH(QString, typed);
        QFETCH(double, stored);
        QFETCH(bool, error);
        ojson c = sbeam::sample_case_weak();
        c["spans"][0]["scallop"] = true;
        // 28 differs from both the default of 35 and the typed 20, so each outcome can be told
        // apart: the blank gives 35, the number gives 20, and letters leave 28.
        c["spans"][0]["scallop_r"] = 28.0;
        SBeamApp& w = open_with(c);
        QVERIFY(w.mv_scallop_r->isEnabled());
        put(w.mv_scallop_r, typed);
        QCOMPARE(w.case_()["spans"][0]["scallop_r"].get<double>(), stored);
        QCOMPARE(w.lbl_info->text().startsWith(QStringLiteral("入力エラー：スカラップ 半径 r")), error);
        // A refused radius starts no recalculation; an accepted one, the blank included, does.
        QCOMPARE(w._after->isActive(), !error);
    }

    void bolt_inputs_data() {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("shown");      // count-size shown
        QTest::addColumn<QString>("open");       // n size kind skip double std: 1 open, 0 locked
        // The table supplies 3-M20 for this section, so the count and the size are locked (the two
        // leading zeros) while the other four controls stay open. The span itself still holds a
        // count of 2, which the next row shows once the table is off.
        QTest::newRow("registered section under 標準仕口") << "std" << "3-M20" << "001111";
        QTest::newRow("標準仕口 unticked") << "own" << "2-M20" << "111111";
        QTest::newRow("end moments at both ends") << "middle" << "2-M20" << "000000";
        QTest::newRow("cantilever") << "cant" << "2-M20" << "000000";
        // Leaving out the bolt check locks just the double and standard joint boxes, the last two
        // digits of 111100. The skip box itself has to stay open, or the choice could not be
        // undone.
        QTest::newRow("ボルト検討省略") << "skip" << "2-M20" << "111100";
    }
    void bolt_inputs() {
        QFETCH(QString, setup);
        QFETCH(QString, shown);
        QFETCH(QString, open);
        ojson c = sbeam::sample_case_weak();
        // A count of 2 in the span differs from the 3 of the standard table, so the shown text
        // reveals which of the two sources the window used.
        c["spans"][0]["bolt_n"] = 2;
        if (setup == "own" || setup == "skip") c["bolt_std"] = false;
        if (setup == "skip") c["bolt_skip"] = true;
        int span = 0;
        if (setup == "middle") {
            // The middle one of three continuous spans has a moment at both ends. This replaces
            // the whole case, including the count set above, so the check for 2 at the end rests
            // here on the count that new_span() gives.
            c = spans_case(3);
            c["bolt_std"] = false;
            span = 1;
        }
        if (setup == "cant") {
            c["beam_type"] = sbeam::BT_CANT;
            c["bolt_std"] = false;
        }
        SBeamApp& w = open_with(c);
        w.select_span(span);
        QCOMPARE(QStringLiteral("%1-%2").arg(w.mv_bolt_n->value()).arg(w.mv_bolt_size->currentText()), shown);
        // The order of this array is the order of the digits in the open column. Moving an entry
        // here without changing the rows would compare the wrong controls.
        const QWidget* ws[] = {w.mv_bolt_n, w.mv_bolt_size, w.cb_bolt, w.cb_bolt_skip, w.cb_bolt_double, w.cb_bolt_std};
        QString got;
        for (const QWidget* x : ws) got += x->isEnabled() ? '1' : '0';
        QCOMPARE(got, open);
        // Showing the table's joint never changes the span.
        QCOMPARE(w.case_()["spans"][size_t(span)]["bolt_n"], ojson(2));
    }

    void member_entries_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");  // JSON text
        QTest::addColumn<bool>("error");
        QTest::newRow("H of a BH, blanks trimmed") << "d0" << " 450 " << "dims" << R"(["450","200","9","12"])" << false;
        // Dimensions are stored as text, trimmed but not read as numbers at this point. That is
        // why 1x goes into the case without an error, unlike letters in the bolt count, and why
        // the list keeps strings and not numbers.
        QTest::newRow("tf of a BH as typed") << "d3" << "1x" << "dims" << R"(["400","200","9","1x"])" << false;
        // The count is cut, not rounded: 3.7 gives 3. A blank counts as 0, whereas letters are no
        // number at all and leave the stored 2 in place with an error.
        QTest::newRow("bolt count 3.7 gives 3") << "bolt_n" << "3.7" << "bolt_n" << "3" << false;
        QTest::newRow("bolt count blank gives 0") << "bolt_n" << "" << "bolt_n" << "0" << false;
        QTest::newRow("bolt count letters dropped") << "bolt_n" << "ab" << "bolt_n" << "2" << true;
    }
    void member_entries() {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, key);
        QFETCH(QString, stored);
        QFETCH(bool, error);
        ojson c = sbeam::sample_case_weak();
        c["spans"][0]["family"] = "BH";
        c["spans"][0]["dims"] = ojson::array({"400", "200", "9", "12"});
        c["bolt_std"] = false;
        SBeamApp& w = open_with(c);
        if (field == "bolt_n") {
            // The text goes into the spin box's inner line edit because setValue() could carry
            // neither 3.7 nor letters nor a blank. setText() is not held back by a validator, and
            // editingFinished is then emitted by hand as leaving the box would do.
            QLineEdit* le = w.mv_bolt_n->findChild<QLineEdit*>();
            le->setText(typed);
            emit w.mv_bolt_n->editingFinished();
        } else {
            // The digit after d is the index of the dimension entry: d0 is H and d3 is tf.
            put(w.mv_dims[size_t(field.mid(1).toInt())], typed);
        }
        QCOMPARE(w.case_()["spans"][0][key.toStdString()], ojson::parse(stored.toStdString()));
        QCOMPARE(w.lbl_info->text().startsWith(QStringLiteral("入力エラー：ボルト本数")), error);
        QCOMPARE(w._after->isActive(), !error);
    }

    void ticking_the_scallop_opens_its_radius() {
        SBeamApp& w = open();
        QVERIFY(!w.mv_scallop_r->isEnabled());
        w.mv_scallop->click();
        QCOMPARE(w.case_()["spans"][0]["scallop"], ojson(true));
        QVERIFY(w.mv_scallop_r->isEnabled());
        // The radius depends on two things, the tick and a family for which a scallop applies.
        // With a square tube both controls have to lock, although the scallop was ticked just
        // before.
        choose(w.mv_family, "角形鋼管");
        QVERIFY(!w.mv_scallop->isEnabled());
        QVERIFY(!w.mv_scallop_r->isEnabled());
    }

    void unticking_the_standard_joint_shows_the_span_bolts() {
        SBeamApp& w = open();
        QCOMPARE(w.mv_bolt_n->value(), 3);
        QVERIFY(!w.mv_bolt_n->isEnabled());
        w.cb_bolt_std->click();
        settle(w);
        QCOMPARE(w.mv_bolt_n->value(), 2);
        QVERIFY(w.mv_bolt_n->isEnabled());
        // The calculation has to follow the display: with the table off, the check uses the span's
        // own 2 bolts and no longer the 3 of the table.
        QCOMPARE(w.sresult->spans[0].chk.nb, 2);
    }

    // An engine input error names its reason and empties the result; the bolt box stays usable.
    void an_engine_input_error_empties_the_result() {
        SBeamApp& w = open();
        // BH takes its section from typed dimensions, and the sample has none, so the engine
        // cannot build a section. The choice itself is accepted; the error comes from the
        // calculation, which is why settle() is needed before the message is there.
        choose(w.mv_family, "BH");
        settle(w);
        QVERIFY(!w.sresult);
        QVERIFY(w.result.is_null());
        QCOMPARE(w.lbl_info->text(), QStringLiteral("入力エラー：断面寸法を入力してください"));
        QVERIFY(coloured(w.lbl_info, FG_NG));
        // The four entries are filled before settle() runs, so the check is made on the complete
        // section. The stored texts keep their form, as 6.5 shows, and the label is put together
        // from them.
        for (int j = 0; j < 4; ++j) put(w.mv_dims[size_t(j)], QStringList{"300", "150", "6.5", "9"}[j]);
        settle(w);
        QVERIFY(w.sresult);
        QCOMPARE(QString::fromStdString(w.sresult->spans[0].chk.label), QStringLiteral("BH-300x150x6.5x9"));
        QCOMPARE(w.case_()["spans"][0]["dims"], ojson::array({"300", "150", "6.5", "9"}));
    }

    void case_level_fields_reach_every_span() {
        SBeamApp& w = open_with(spans_case(2));
        // The second span is selected on purpose. Steel and bolt belong to the case, so a choice
        // made there must not stay with that span: the F value of 325 for SN490B has to show up in
        // the check of both spans.
        w.select_span(1);
        choose(w.cb_steel, "SN490B");
        choose(w.cb_bolt, "F8T");
        QCOMPARE(w.case_()["steel"], ojson("SN490B"));
        QCOMPARE(w.case_()["bolt"], ojson("F8T"));
        settle(w);
        for (const auto& s : w.sresult->spans) QCOMPARE(s.chk.F, 325.0);
    }

    // ---- faults mended ----

    // While θ holds letters the fields after it still apply: the tick and the support type are
    // stored (with the support-type rules), the info line names θ in red and no result shows.
    // The edit that makes θ read again recalculates.
    void an_unread_entry_does_not_hold_back_the_others() {
        SBeamApp& w = open_with(spans_case(3));
        QVERIFY(w.sresult);
        put(bline(w, "theta"), "abc");
        QCOMPARE(w.lbl_info->text(), QStringLiteral("入力エラー：主軸の傾斜角 θ を確認してください"));
        QVERIFY(coloured(w.lbl_info, FG_NG));
        QVERIFY(!w.sresult);
        bcheck(w, "bolt_skip")->click();
        QCOMPARE(w.case_()["bolt_skip"], ojson(true));
        choose(w.cb_type, QString::fromUtf8(sbeam::BT_CANT));
        QCOMPARE(w.case_()["beam_type"], ojson(sbeam::BT_CANT));
        // The support type was not just stored: its rule that a cantilever has one span was
        // applied too, cutting the three spans down while θ still held letters.
        QCOMPARE(w.nspans(), 1);
        QVERIFY(w.dirty());
        settle(w);
        QVERIFY(!w.sresult);
        QCOMPARE(w.lbl_info->text(), QStringLiteral("入力エラー：主軸の傾斜角 θ を確認してください"));
        // The stored angle is the last one that read. Letters never replace it, so the case can be
        // saved while the entry is wrong.
        QCOMPARE(w.case_()["theta"], ojson(0.0));
        // A blank θ reads as a valid entry, so it ends the error and starts the timer that the
        // letters had kept still.
        put(bline(w, "theta"), "");
        QVERIFY(w._after->isActive());
        settle(w);
        QVERIFY(w.sresult);
        QCOMPARE(w.sresult->spans.size(), size_t(1));
        // The bolt tick made while θ was unreadable reaches the calculation: r_bolt is unset at
        // all checked positions.
        for (const auto& p : w.sresult->spans[0].chk.pos) QVERIFY(!p.r_bolt);
    }

    // ---- load slots ----

    void slots_show_each_axis_in_list_order_data() {
        // The orders mix the axes so that list position and slot number differ. In wsw the one
        // strong load is second in the list but sits in the first strong slot. Six strong and
        // three weak slots exist, and the notice names just the axes that have more loads than
        // that.
        QTest::addColumn<QString>("order");  // s: strong, w: weak load, in list order
        QTest::addColumn<int>("strong_shown");
        QTest::addColumn<int>("weak_shown");
        QTest::addColumn<QString>("notice");
        QTest::newRow("weak, strong, weak") << "wsw" << 1 << 2 << "";
        QTest::newRow("eight strong loads") << "ssssssss" << 6 << 0 << "※ 強軸の荷重形が入力欄の数を超えています（超えた分も計算に含みます）";
        QTest::newRow("four weak, seven strong") << "wswswswssss" << 6 << 3
                                                 << "※ 強軸・弱軸の荷重形が入力欄の数を超えています（超えた分も計算に含みます）";
    }
    void slots_show_each_axis_in_list_order() {
        QFETCH(QString, order);
        QFETCH(int, strong_shown);
        QFETCH(int, weak_shown);
        QFETCH(QString, notice);
        ojson c = sbeam::sample_case_weak();
        ojson loads = ojson::array();
        for (int i = 0; i < order.size(); ++i) {
            // Load i has the intensity 1 + i, so no two are alike and a load left out or counted
            // twice changes the moment. Its description becomes its position in the list, which
            // the slot labels are compared with below.
            ojson l = uni(1.0 + i, order[i] == 'w');
            l["desc"] = std::to_string(i);
            loads.push_back(l);
        }
        c["spans"][0]["loads"] = loads;
        SBeamApp& w = open_with(c);
        // Slot k of an axis shows the k-th load of that axis: its description is its list position.
        QStringList strong, weak;
        for (int i = 0; i < order.size(); ++i) (order[i] == 'w' ? weak : strong) << QString::number(i);
        // Slots past the last load of the axis have to show the bare caption, so a text left by
        // another load would be caught too.
        for (int k = 0; k < S_MAX_STRONG; ++k)
            QCOMPARE(w.slots_s[size_t(k)].desc->text(), k < strong_shown ? "説明： " + strong[k] : QStringLiteral("説明："));
        for (int k = 0; k < S_MAX_WEAK; ++k)
            QCOMPARE(w.slots_w[size_t(k)].desc->text(), k < weak_shown ? "説明： " + weak[k] : QStringLiteral("説明："));
        QCOMPARE(w.lbl_slot_note->text(), notice);
        // Every load is calculated, shown or not: the window's result is the engine's.
        QVERIFY(w.sresult);
        // The engine is run on the same case without the window, which gives values to compare
        // that do not pass through the display.
        const sbeam::SteelResult ref = sbeam::calc_multi(w.case_());
        QCOMPARE(w.sresult->spans[0].chk.rM, ref.spans[0].chk.rM);
        QCOMPARE(w.sresult->spans[0].strong.ML, ref.spans[0].strong.ML);
        // For eight strong loads the sum is 1 + 2 + … + 8 = 36, so M0 = 36 × 3.6² / 8 = 58.32
        // before the self weight. The six loads that have a slot would give 21 and 34.02, far
        // outside the tolerance of 0.05. Weak-axis loads are left out of the sum because Mx is the
        // strong-axis moment.
        double total = 0;
        for (int i = 0; i < order.size(); ++i)
            if (order[i] == 's') total += 1.0 + i;
        // Simple span of 3.6 m, uniform loads w·A kN/m plus the self weight: M0 = wL²/8.
        const double wself = w.case_()["spans"][0]["w_auto"].get<double>();
        QVERIFY(std::fabs(w.sresult->spans[0].chk.pos[1].Mx - (total + wself) * 3.6 * 3.6 / 8) < 0.05);
    }

    void editing_a_slot_data() {
        QTest::addColumn<bool>("weak");
        QTest::addColumn<int>("slot");
        QTest::addColumn<QString>("result_order");  // loads after the edit (desc), in list order
        QTest::addColumn<int>("shown_in");          // the weak slot now showing the new load, -1 for none
        QTest::newRow("append to 弱軸方向 3") << true << 2 << "S,W,P,new" << 2;
        QTest::newRow("replace 弱軸方向 1") << true << 0 << "S,new,P" << 0;
        QTest::newRow("replace 強軸方向 1") << false << 0 << "new,W,P" << -1;
        // An empty slot does not keep its number. With one strong load in the span, an edit in the
        // fourth strong slot appends the load to the list, and it becomes the second strong load.
        // A filled slot instead replaces its load at the same list position.
        QTest::newRow("add to 強軸方向 4") << false << 3 << "S,W,P,new" << -1;
    }
    void editing_a_slot() {
        QFETCH(bool, weak);
        QFETCH(int, slot);
        QFETCH(QString, result_order);
        QFETCH(int, shown_in);
        ojson c = sbeam::sample_case_weak();
        c["spans"][0]["loads"] = ojson::array({uni(1.0), uni(1.0, true), uni(1.0, true)});
        c["spans"][0]["loads"][0]["desc"] = "S";
        c["spans"][0]["loads"][1]["desc"] = "W";
        c["spans"][0]["loads"][2]["desc"] = "P";
        SBeamApp& w = open_with(c);
        std::optional<beam_app::LoadEditRequest> seen;
        // Replaces the load dialog, so the click returns at once with a fixed answer. The request
        // is copied out because its reference is only good during the call.
        w.load_editor = [&](QWidget*, const beam_app::LoadEditRequest& r) -> std::optional<ojson> {
            seen = r;
            ojson l = uni(2.0, true);  // the editor's answer carries no axis of its own
            l.erase("weak");
            l["desc"] = "new";
            return l;
        };
        const int calcs = w.recalc_count;
        (weak ? w.slots_w : w.slots_s)[size_t(slot)].edit->click();
        QVERIFY(seen);
        QVERIFY(seen->annotate);
        QVERIFY(!seen->default_both);
        // The request does not name the axis even for a weak slot. Together with the erased key in
        // the answer this means the window has to set the axis from the slot that was clicked.
        QVERIFY(!seen->weak);
        QCOMPARE(seen->cant_word, QStringLiteral("片持ち"));
        // Three loads after the edit mean one was replaced, so the editor must have been given it
        // to start from. Four mean a new one was added, and the request then carries no load.
        QCOMPARE(seen->load.has_value(), result_order.split(',').size() == 3);
        QStringList got;
        const ojson& loads = w.case_()["spans"][0]["loads"];
        for (const ojson& l : loads) got << QString::fromStdString(l["desc"].get<std::string>());
        QCOMPARE(got.join(','), result_order);
        for (const ojson& l : loads)
            if (l["desc"] == "new") QCOMPARE(l.value("weak", false), weak);
        if (shown_in >= 0) QCOMPARE(w.slots_w[size_t(shown_in)].desc->text(), QStringLiteral("説明： new"));
        // A finished load edit recalculates at once, exactly one time, and does not wait for the
        // quiet timer as typed entries do.
        QCOMPARE(w.recalc_count, calcs + 1);
        QVERIFY(w.dirty());
    }

    void deleting_a_slot() {
        ojson c = sbeam::sample_case_weak();
        SBeamApp& w = open_with(c);
        // No answer is queued here and the deletion still goes ahead, so the prompter's own reply
        // counts as agreement. A test of the refusal would have to queue a No first, as is done
        // for the save question.
        w.slots_w[0].del->click();
        QCOMPARE(st.rp->messages.back().title, APP_NAME);
        QCOMPARE(st.rp->messages.back().text, QStringLiteral("弱軸方向 1 の荷重形を削除しますか？"));
        const ojson& loads = w.case_()["spans"][0]["loads"];
        QCOMPARE(loads.size(), size_t(2));
        // The sample has three loads, the first of them strong. After the first weak one is
        // removed, the P1P2 load stands directly behind the strong load.
        QCOMPARE(loads[1]["shape"], ojson("P1P2"));
        // The weak load behind it moves up one slot.
        QVERIFY(w.slots_w[0].prm->text().contains("P1"));
        QCOMPARE(w.slots_w[1].desc->text(), QStringLiteral("説明："));
        // An empty slot asks nothing.
        const size_t asked = st.rp->messages.size();
        w.slots_w[2].del->click();
        QCOMPARE(st.rp->messages.size(), asked);
    }

    // Edit and delete refuse only when the span really takes the previous span's loads.
    void same_spans_data() {
        QTest::addColumn<QString>("cantilever");
        QTest::addColumn<bool>("follows");
        QTest::newRow("ordinary span after an ordinary one") << "なし" << true;
        QTest::newRow("cantilever after an ordinary span") << "右端" << false;
    }
    void same_spans() {
        QFETCH(QString, cantilever);
        QFETCH(bool, follows);
        ojson c = spans_case(2);
        c["cantilever"] = cantilever.toStdString();
        // The span is stored as taking the previous loads and has none of its own in both rows.
        // With 右端 the last span is a cantilever and the stored mode has no effect, so the display
        // cannot go by load_mode alone.
        c["spans"][1]["load_mode"] = "same";
        c["spans"][1]["loads"] = ojson::array();
        SBeamApp& w = open_with(c);
        w.select_span(1);
        QCOMPARE(w.rb_mode_same->isEnabled(), follows);
        QCOMPARE(w.slots_s[0].desc->text(), follows ? QStringLiteral("説明： S") : QStringLiteral("説明："));
        // The edit link is grey only while the loads come from the previous span, which tells the
        // user that a click will be refused.
        QCOMPARE(coloured(w.slots_s[0].edit, "#999"), follows);
        int asked = 0;
        w.load_editor = [&](QWidget*, const beam_app::LoadEditRequest&) -> std::optional<ojson> {
            ++asked;
            return uni(5.0);
        };
        // In the following span the editor must not open at all, so its counter stays at 0 and the
        // span's own list stays empty. In the cantilever the same click opens it once and stores
        // one load.
        w.slots_s[0].edit->click();
        QCOMPARE(asked, follows ? 0 : 1);
        QCOMPARE(w.case_()["spans"][1]["loads"].size(), size_t(follows ? 0 : 1));
    }

    // A span added by the span count follows the previous one; as the new last span of a 右端
    // beam it is a cantilever with its own loads, which the links edit.
    void a_span_added_to_a_right_cantilever_takes_its_own_loads() {
        ojson c = spans_case(2);
        c["cantilever"] = "右端";
        SBeamApp& w = open_with(c);
        // The count is typed into the spin box's inner line edit and the handler is called
        // directly, in place of the event that would call it.
        w.sp_nspan->findChild<QLineEdit*>()->setText("3");
        w._on_nspan_s();
        QCOMPARE(w.nspans(), 3);
        // The new span is stored as following the previous one even though, as the cantilever at
        // the right end, it does not. The stored mode therefore says less than the position of the
        // span, and the checks below go by the position.
        QCOMPARE(w.case_()["spans"][2]["load_mode"], ojson("same"));
        w.select_span(2);
        QVERIFY(!w.rb_mode_same->isEnabled());
        QVERIFY(coloured(w.slots_s[0].edit, FG_LINK));
        w.load_editor = [&](QWidget*, const beam_app::LoadEditRequest& r) -> std::optional<ojson> {
            // QVERIFY returns without a value when it fails, which does not compile in a lambda
            // that returns an optional. The inner lambda returns void and gives it a place to
            // return from.
            [&] { QVERIFY(r.cant); }();
            return uni(5.0);
        };
        w.slots_s[0].edit->click();
        QCOMPARE(w.case_()["spans"][2]["loads"].size(), size_t(1));
        QCOMPARE(w.slots_s[0].desc->text(), QStringLiteral("説明： S"));
    }

    void a_zero_length_span_edits_on_length_one() {
        ojson c = sbeam::sample_case_weak();
        c["spans"][0]["L"] = 0.0;
        SBeamApp& w = open_with(c);
        // The slot picture gets a length of 1 in place of 0, and the editor has to get the same
        // one, so that positions along the beam mean the same in both.
        QCOMPARE(static_cast<beam_app::SlotCanvas*>(w.slots_s[0].canvas)->L, 1.0);
        double L = -1;
        w.load_editor = [&](QWidget*, const beam_app::LoadEditRequest& r) -> std::optional<ojson> {
            L = r.L;
            // An empty answer stands for a cancelled edit. The case then has to equal the copy
            // taken before the click, with no load added or replaced.
            return std::nullopt;
        };
        const ojson before = w.case_();
        w.slots_s[0].edit->click();
        QCOMPARE(L, 1.0);
        QCOMPARE(w.case_(), before);
    }

    // ---- support type, span count, span rows ----

    void cantilever_on_three_spans_and_back() {
        SBeamApp& w = open_with(spans_case(3));
        // The third span is selected because it is about to vanish. The window has to move its
        // current span back to 0, or it would point past the end of the shortened list.
        w.select_span(2);
        const int calcs = w.recalc_count;
        choose(w.cb_type, QString::fromUtf8(sbeam::BT_CANT));
        // Recalculated at once: no view pairs a three-span result with the one-span case.
        QCoreApplication::processEvents();
        QCOMPARE(w.recalc_count, calcs + 1);
        QCOMPARE(w.sresult->spans.size(), size_t(1));
        QCOMPARE(w.nspans(), 1);
        QCOMPARE(w.case_()["cantilever"], ojson("右端"));
        // One span is left, so two axis names stay, the first two of the former four.
        QCOMPARE(w.case_()["axes"], ojson::array({"1", "2"}));
        QCOMPARE(w.cur, 0);
        // A cantilever fixes the number of spans, the overhang side and the end supports, so the
        // controls for them lock.
        QVERIFY(!w.sp_nspan->isEnabled());
        QVERIFY(!w.cb_cant->isEnabled());
        QVERIFY(!w.cb_sup[0]->isEnabled());
        QVERIFY(!w.cb_sup[1]->isEnabled());
        QCOMPARE(w.cb_cant->currentText(), QStringLiteral("右端"));
        // isVisibleTo() asks whether the widget would show if the window did. isVisible() would be
        // false for any widget of a window that is not on screen and would prove nothing here.
        QVERIFY(!w.v_axes[2]->isVisibleTo(&w));
        QVERIFY(!w.v_span_rows[1][0]->isVisibleTo(&w));

        choose(w.cb_type, QString::fromUtf8(sbeam::BT_CONT));
        QCOMPARE(w.case_()["cantilever"], ojson("なし"));
        QCOMPARE(w.cb_cant->currentText(), QStringLiteral("なし"));
        QVERIFY(w.sp_nspan->isEnabled());
        QVERIFY(w.cb_cant->isEnabled());
        QVERIFY(w.cb_sup[0]->isEnabled());
        // Going back does not restore the spans that were removed: the beam stays at one span, and
        // only the locks and the overhang are undone.
        QCOMPARE(w.nspans(), 1);
    }

    void span_count_data() {
        QTest::addColumn<int>("before");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("after");
        QTest::addColumn<bool>("dirty");
        // A fraction is cut and the count is then held between 1 and 5, so 2.7 gives 2, 9 gives 5
        // and 0 gives 1. When the result equals the present count, the box is corrected but the
        // case is not marked changed.
        QTest::newRow("2.7 gives 2") << 3 << "2.7" << 2 << true;
        QTest::newRow("9 gives 5") << 2 << "9" << 5 << true;
        QTest::newRow("0 gives 1") << 2 << "0" << 1 << true;
        QTest::newRow("0 on one span sets the box back") << 1 << "0" << 1 << false;
        QTest::newRow("letters ignored") << 2 << "ab" << 2 << false;
    }
    void span_count() {
        QFETCH(int, before);
        QFETCH(QString, typed);
        QFETCH(int, after);
        QFETCH(bool, dirty);
        SBeamApp& w = open_with(spans_case(before));
        w.sp_nspan->findChild<QLineEdit*>()->setText(typed);
        w._on_nspan_s();
        QCOMPARE(w.nspans(), after);
        QCOMPARE(w.dirty(), dirty);
        // Letters are left out because they are ignored, and this test sets no rule for what the
        // box shows then.
        if (typed != "ab") QCOMPARE(w.sp_nspan->findChild<QLineEdit*>()->text(), QString::number(after));
        // A changed count recalculates within the handler, so the result already has the new
        // number of spans without settle().
        if (dirty) QCOMPARE(w.sresult->spans.size(), size_t(after));
        QCOMPARE(w.case_()["axes"].size(), size_t(after + 1));
    }

    void growing_from_two_to_four_spans() {
        ojson c = spans_case(2);
        c["spans"][1]["mark"] = "B2";
        c["spans"][1]["N"] = 12.0;
        c["spans"][1]["family"] = "H-中幅";
        c["axes"] = ojson::array({"1", "2", "3"});
        SBeamApp& w = open_with(c);
        w.sp_nspan->findChild<QLineEdit*>()->setText("4");
        w._on_nspan_s();
        QCOMPARE(w.nspans(), 4);
        for (int i : {2, 3}) {
            // The new spans are copies of the last one with regard to section, axial force and
            // length, but the mark is cleared so that no two spans carry the name B2. Their load
            // lists are empty because they follow the span before them.
            const ojson& s = w.case_()["spans"][size_t(i)];
            QCOMPARE(s["load_mode"], ojson("same"));
            QCOMPARE(s["loads"], ojson::array());
            QCOMPARE(s["mark"], ojson(""));
            QCOMPARE(s["N"], ojson(12.0));
            QCOMPARE(s["family"], ojson("H-中幅"));
            QCOMPARE(s["L"], ojson(4.0));
        }
        QCOMPARE(w.case_()["axes"], ojson::array({"1", "2", "3", "4", "5"}));
        // Four spans use five of the six axis entries, k = 0 to 4, and the sixth stays hidden.
        for (int k = 0; k < 6; ++k) QCOMPARE(w.v_axes[size_t(k)]->isVisibleTo(&w), k <= 4);
        // The copies follow span 2's loads.
        w.select_span(3);
        // Following works through a chain: span 4 takes the loads of span 3, which has none of its
        // own and takes those of span 2.
        QCOMPARE(w.slots_s[0].desc->text(), QStringLiteral("説明： S"));
    }

    void cantilever_lb_is_2L_and_restored() {
        ojson c = spans_case(2);
        c["spans"][1]["L"] = 1.8;
        c["spans"][1]["lb"] = 1.5;
        SBeamApp& w = open_with(c);
        choose(w.cb_cant, "右端");
        QCoreApplication::processEvents();
        // The columns of a span row are L, lb and n. For the cantilever the lb entry shows 2 × 1.8
        // = 3.6 and is locked, while the case keeps the 1.5 typed earlier. The shown value is
        // therefore not the stored one, and an apply step that copied the row back would lose the
        // 1.5.
        QCOMPARE(w.v_span_rows[1][1]->text(), QStringLiteral("3.6"));
        QVERIFY(!w.v_span_rows[1][1]->isEnabled());
        QVERIFY(!w.v_span_rows[1][2]->isEnabled());
        QCOMPARE(w.case_()["spans"][1]["lb"], ojson(1.5));
        // An edit of the span rows keeps the cantilever's stored lb.
        put(w.v_span_rows[0][0], "4.5");
        QCOMPARE(w.case_()["spans"][1]["lb"], ojson(1.5));
        QCOMPARE(w.case_()["spans"][0]["L"], ojson(4.5));
        choose(w.cb_cant, "なし");
        QCoreApplication::processEvents();
        // With the overhang gone the entry shows the stored 1.5 again, which works only because
        // 3.6 was never written to the case.
        QCOMPARE(w.v_span_rows[1][1]->text(), QStringLiteral("1.5"));
        QVERIFY(w.v_span_rows[1][1]->isEnabled());
    }

    void n_entries() {
        ojson c = spans_case(2);
        c["spans"][0]["n_sup"] = 1;
        // The last check reads the weak-axis result of span 2, so that span is given a weak-axis
        // load besides its strong one.
        c["spans"][1]["loads"].push_back(uni(1.0, true));
        c["member"] = sbeam::MEMBER_WIND;  // weak-axis supports inside spans hold wind beams
        SBeamApp& w = open_with(c);
        QCOMPARE(w.v_span_rows[0][2]->text(), QStringLiteral("1"));
        put(w.v_span_rows[1][2], "-1");
        QCOMPARE(w.case_()["spans"][1]["n_sup"], ojson(0));
        QCOMPARE(w.case_()["spans"][0]["n_sup"], ojson(1));
        // The message names the span by its axes, 2-3 for the second span, and the column after
        // it. The negative count is refused and the stored 0 stays, as does the 1 of the other
        // span.
        QCOMPARE(w.lbl_info->text(), QStringLiteral("入力エラー：2-3 n を確認してください"));
        QVERIFY(!w._after->isActive());
        put(w.v_span_rows[1][2], "2");
        QCOMPARE(w.case_()["spans"][1]["n_sup"], ojson(2));
        QVERIFY(w._after->isActive());
        settle(w);
        QVERIFY(w.sresult);
        // The count reaches the engine: n = 2 gives two inner supports in the weak-axis result of
        // that span.
        QCOMPARE(w.sresult->spans[1].weak->sub_sup.size(), size_t(2));
    }

    // θ stored as 0 shows empty; a member word outside the three shows 梁.
    void shown_values() {
        ojson c = sbeam::sample_case_weak();
        c["theta"] = 0.0;
        c["member"] = "何か";
        c["mapp_L"] = 2.5;
        c["defl_limit"] = 0;
        SBeamApp& w = open_with(c);
        QCOMPARE(bline(w, "theta")->text(), QString());
        QCOMPARE(bline(w, "mapp_L")->text(), QStringLiteral("2.5"));
        // Showing a zero as empty is particular to θ; the mapp_R entry shows 0.
        QCOMPARE(bline(w, "mapp_R")->text(), QStringLiteral("0"));
        QVERIFY(w._member_rbs[0]->isChecked());
        // A stored limit of 0 is not usable, so the default of 300 is shown in its place.
        QCOMPARE(w.e_defl->text(), QStringLiteral("300"));
    }

    void automatic_self_weight_turned_off() {
        SBeamApp& w = open();
        const double wa = w.case_()["spans"][0]["w_auto"].get<double>();
        QCOMPARE(w.e_self_w->text(), QString::number(wa, 'f', 3));
        QVERIFY(!w.e_self_w->isEnabled());
        w.cb_self_auto->click();
        QCOMPARE(w.case_()["spans"][0]["self_auto"], ojson(false));
        // Turning the automatic value off takes over the shown text with its three decimals, not
        // the full w_auto. A weight of 0.1234 would be stored as 0.123, so the entry and the case
        // agree from then on.
        QCOMPARE(w.case_()["spans"][0]["self_w"].get<double>(), QString::number(wa, 'f', 3).toDouble());
        // The entry is opened by queued work, so the events have to run before its state is read.
        QCoreApplication::processEvents();
        QVERIFY(w.e_self_w->isEnabled());
    }

    void stud_and_wind_beam_self_weight() {
        SBeamApp& w = open();
        w._member_rbs[2]->click();
        settle(w);
        // For a column the self weight is not part of the bending loads, so both the value and the
        // automatic tick lock. The wind beam chosen next opens the tick again, with a note that
        // its weight acts about the weak axis.
        QVERIFY(!w.e_self_w->isEnabled());
        QVERIFY(!w.cb_self_auto->isEnabled());
        QCOMPARE(w.lbl_self_note->text(), QStringLiteral("（柱：自重は荷重に含めない）"));
        w._member_rbs[1]->click();
        settle(w);
        QVERIFY(w.cb_self_auto->isEnabled());
        QCOMPARE(w.lbl_self_note->text(), QStringLiteral("（※弱軸方向に作用）"));
    }

    // The same rule in every apply step: the bad entry is named, the later edit is stored.
    void later_fields_apply_while_one_does_not_read_data() {
        QTest::addColumn<QString>("bad");     // the entry given letters
        QTest::addColumn<QString>("later");   // the field edited next
        QTest::addColumn<QString>("label");
        // Each row pairs an entry that will not read with another field of the same group, edited
        // while the error stands. The label is the name the info line has to show; for span
        // entries it begins with the axes, so the first span is 1-2.
        QTest::newRow("L of span 1, then lb of span 2") << "L0" << "lb1" << "1-2 L";
        QTest::newRow("lb of span 2, then n of span 1") << "lb1" << "n0" << "2-3 lb";
        QTest::newRow("軸力 N, then the automatic self weight") << "N" << "auto" << "軸力 N";
        QTest::newRow("強制曲げ, then 旧規準") << "mapp_wR" << "old_rule" << "強制曲げ 弱軸 右端";
    }
    void later_fields_apply_while_one_does_not_read() {
        QFETCH(QString, bad);
        QFETCH(QString, later);
        QFETCH(QString, label);
        SBeamApp& w = open_with(spans_case(2));
        // Turns the short names of the rows into widgets. The span rows hold L, lb and n in
        // columns 0, 1 and 2; any other name is taken as the key of a basic input.
        auto entry_of = [&](const QString& name) -> QLineEdit* {
            if (name == "L0") return w.v_span_rows[0][0];
            if (name == "lb1") return w.v_span_rows[1][1];
            if (name == "n0") return w.v_span_rows[0][2];
            if (name == "N") return w.e_N;
            return bline(w, name);
        };
        put(entry_of(bad), "x");
        QCOMPARE(w.lbl_info->text(), "入力エラー：" + label + " を確認してください");
        QVERIFY(!w.sresult);
        // The expected case is copied after the bad entry was typed, and just the later field is
        // changed in it. Comparing the whole case then shows both that the later edit was stored
        // and that it moved nothing else.
        ojson expect = w.case_();
        if (later == "lb1") {
            put(w.v_span_rows[1][1], "2.5");
            expect["spans"][1]["lb"] = 2.5;
        } else if (later == "n0") {
            put(w.v_span_rows[0][2], "1");
            expect["spans"][0]["n_sup"] = 1;
        } else if (later == "auto") {
            w.cb_self_auto->click();
            expect["spans"][0]["self_auto"] = false;
            // Read from the entry after the click, because the shown text is what gets stored when
            // the automatic weight goes off.
            expect["spans"][0]["self_w"] = w.e_self_w->text().toDouble();
        } else {
            bcheck(w, later)->click();
            expect[later.toStdString()] = true;
        }
        QCOMPARE(w.case_(), expect);
        QVERIFY(w.dirty());
        // The later edit was stored but starts no calculation: while one entry does not read, a
        // result would belong to other values than those on screen.
        QVERIFY(!w._after->isActive());
        QCOMPARE(w.lbl_info->text(), "入力エラー：" + label + " を確認してください");
        // L and lb need a number, and 4 is the value already stored; N and the forced moment
        // accept a blank. The timer has to start in both cases, even if no stored value changes,
        // because the result was emptied.
        put(entry_of(bad), bad == "L0" || bad == "lb1" ? "4" : "");
        QVERIFY(w._after->isActive());
        settle(w);
        QVERIFY(w.sresult);
    }

    // The pictures are compared with nothing; a check fails only when one cannot be saved. They
    // are meant for looking at, in a simple and in a fuller state of the window.
    void screenshots() {
        SBeamApp& w = open();
        // A fixed size keeps the pictures comparable from run to run.
        w.resize(1180, 760);
        QVERIFY(w.grab().save(test::screenshot_path("sbeam_basic_sample.png")));
        w.nb->setCurrentIndex(1);
        // The page just chosen needs its events handled before it is grabbed, or the picture could
        // show a layout that is not finished.
        QCoreApplication::processEvents();
        QVERIFY(w.grab().save(test::screenshot_path("sbeam_result_sample.png")));
        QVERIFY(w.findChild<QWidget*>("member_box")->grab().save(test::screenshot_path("sbeam_member_sample.png")));
        w._common_win->show_panel();
        QCoreApplication::processEvents();
        QVERIFY(w._common_win->grab().save(test::screenshot_path("sbeam_common_sample.png")));
        w._common_win->hide();
        ojson c = spans_case(3);
        // The middle span gets loads on both axes and a section given by dimensions, so the second
        // set of pictures shows the weak slots and the open dimension entries that the first set
        // cannot.
        c["spans"][1]["loads"].push_back(uni(1.0, true));
        c["spans"][1]["family"] = "BH";
        c["spans"][1]["dims"] = ojson::array({"400", "200", "9", "12"});
        c["defl_limit"] = 250.0;  // differs from the sample: the notice shows
        w.cases.push_back(c);
        // The sample stays as the first case and the new one becomes the second, so the window
        // holds two cases with different limits when the common conditions are grabbed.
        w.goto_case(1);
        w.select_span(1);
        w.nb->setCurrentIndex(0);
        QCoreApplication::processEvents();
        QVERIFY(w.grab().save(test::screenshot_path("sbeam_basic_3span.png")));
        w.nb->setCurrentIndex(1);
        QCoreApplication::processEvents();
        QVERIFY(w.grab().save(test::screenshot_path("sbeam_result_3span.png")));
        QVERIFY(w.findChild<QWidget*>("member_box")->grab().save(test::screenshot_path("sbeam_member_3span.png")));
        w._common_win->show_panel();
        QCoreApplication::processEvents();
        QVERIFY(w._common_win->grab().save(test::screenshot_path("sbeam_common_3span.png")));
    }
};

// Supplies main() with an application object, which widgets need before they are built. The moc
// output is included after it because the class with Q_OBJECT is declared in a source file and not
// in a header.
QTEST_MAIN(SBeamAppTest)
#include "sbeam_app_test.moc"
