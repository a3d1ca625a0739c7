// The standard joint window and the joint adjustment window of the steel beam tool, offscreen,
// with the settings folder in a temporary home and a prompter that answers the questions.
#include <memory>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include "common/conditions/judge.h"
#include "common/screen.h"
#include "common/theme.h"
#include "tests/support/test_support.h"
#include "tests/tools/tool_window_test.h"
#include "tools/sbeam/joint_rules.h"
#include "tools/sbeam/sbeam_app.h"
#include "tools/sbeam/sbeam_calc.h"

using namespace torvi;
using namespace torvi::sbeam_app;

namespace {

ojson uni(double A, double w) { return ojson{{"shape", "uni"}, {"prm", {{"A", A}, {"w", w}}}, {"both", false}, {"desc", ""}}; }

// Every span carries its own bolt count and size, which count only while the case's bolt_std is
// off. The load is 2.5 m wide, so the default w of 6.0 gives 15 kN/m before the beam's own weight.
ojson span(double L, const std::string& size, int n, const std::string& bsize, const std::string& mark, double w = 6.0) {
    ojson s = sbeam::new_span(L);
    s["family"] = "H-細幅";
    s["size"] = size;
    s["lb"] = 0.0;
    s["bolt_n"] = n;
    s["bolt_size"] = bsize;
    s["mark"] = mark;
    s["loads"] = ojson::array({uni(2.5, w)});
    return s;
}

// Replaces the spans of a new case. sync_axes comes last because the axis names have to match the
// number of spans, which is known only after the loop.
ojson steel_case(const std::string& title, std::vector<ojson> spans) {
    ojson c = sbeam::new_case_multi(title);
    c["bolt_std"] = false;
    c["spans"] = ojson::array();
    for (auto& s : spans) c["spans"].push_back(std::move(s));
    sbeam::sync_axes(c);
    return c;
}

// Three cases: H-300x150x6.5x9 on three spans with 3-M20, 3-M20 and 4-M20; a cantilever span;
// a span on the standard joint table.
std::vector<ojson> three_cases() {
    ojson b1 = steel_case("B1", {span(6.0, "H-300x150x6.5x9", 3, "M20", "SB1"), span(6.0, "H-300x150x6.5x9", 3, "M20", "SB1")});
    ojson b2 = steel_case("B2", {span(5.0, "H-300x150x6.5x9", 4, "M20", "SB2"), span(1.5, "H-250x125x6x9", 2, "M16", "CB1")});
    b2["cantilever"] = "右端";
    // The span stores 2-M20 while the standard table gives this section 4-M20, so a test can tell
    // which of the two a row shows or an edit has touched.
    ojson b3 = steel_case("B3", {span(6.0, "H-400x200x8x13", 2, "M20", "SB3", 12.0)});
    b3["bolt_std"] = true;
    return {b1, b2, b3};
}

// H-400x200x8x13, L 6.0 m, lb 0, uni A 2.5 m w 12 kN/m2, long-term, F10T 2-M20, no standard joints.
ojson fixture_case() { return steel_case("F", {span(6.0, "H-400x200x8x13", 2, "M20", "G1", 12.0)}); }

// The file carries no std_joint table and no judgement limit, so these tests set up such values
// themselves where they need them.
ojson data_file(const std::vector<ojson>& cases) {
    ojson d = ojson::object();
    d["app"] = "SBeam";
    d["version"] = 2;
    d["cases"] = cases;
    return d;
}

QString write(const QTemporaryDir& dir, const QString& name, const ojson& data) {
    const QString p = dir.filePath(name);
    test::write_bytes(p, QByteArray::fromStdString(data.dump(1)));
    return p;
}

// Finds a top-level row by the id in its user data, not by its text. Gives null when the list has
// no such row, so a test can also use it to check for a missing one.
QTreeWidgetItem* row(QTreeWidget* tv, const QString& id) {
    for (int r = 0; r < tv->topLevelItemCount(); ++r)
        if (tv->topLevelItem(r)->data(0, Qt::UserRole).toString() == id) return tv->topLevelItem(r);
    return nullptr;
}

// Clears first, so that exactly the named rows end up selected. An id that is not in the list is
// skipped without a failure, and a later check of the outcome has to catch it.
void select(QTreeWidget* tv, const QStringList& ids) {
    tv->clearSelection();
    for (const QString& id : ids)
        if (QTreeWidgetItem* it = row(tv, id)) it->setSelected(true);
}

// Types into the line edit inside the spin box, because setValue takes only integers and could not
// bring in texts such as abc or 2.8.
void set_count_text(QSpinBox* sp, const QString& text) { sp->findChild<QLineEdit*>()->setText(text); }

// The wanted colour is passed through theme::map_color first, so tests name the plain colour and
// still match whatever the current theme turns it into.
bool coloured(const QTreeWidgetItem* it, int col, const char* colour, bool background) {
    const QColor want = theme::map_color(QColor(colour));
    return (background ? it->background(col).color() : it->foreground(col).color()) == want;
}

// Tells whether a question was recorded since the messages were last cleared. Errors, infos and
// the open_file request do not count as questions.
bool has_ask(const test::RecordingPrompter& p) {
    for (const auto& m : p.messages)
        if (m.kind == "yes_no" || m.kind == "yes_no_cancel" || m.kind == "ok_cancel") return true;
    return false;
}

}  // namespace

// Qt Test calls init and cleanup around each test function and each data row, so every row starts
// with a new state. The window w, the folders dir and home and the prompter rp come from
// WindowState. Tests change w or its widgets, let the event loop run, and then read the cases, the
// lists and the recorded messages.
class SBeamJointsTest : public QObject, test::WindowState<SBeamApp> {
    Q_OBJECT

    void open(const std::vector<ojson>& cases) {
        // Each call writes the same data.sbm again and opens it through the application's own
        // loading. The short wait lets queued work run before the test goes on.
        w->open_file(write(*dir, "data.sbm", data_file(cases)));
        QTest::qWait(5);
    }
    QPushButton* button(const char* name) {
        // The start of the name picks the window: names beginning with std are looked up in the
        // standard joint window, any other in the adjustment window. A new button therefore has to
        // follow this naming. A missing one ends the run through qFatal instead of returning null.
        auto* b = (QString(name).startsWith("std") ? static_cast<QWidget*>(w->_std_win.data()) : w->_joint_win.data())
                      ->findChild<QPushButton*>(name);
        if (!b) qFatal("no button %s", name);
        return b;
    }
    // Waits after the click so that refreshes queued by the command have a chance to run before
    // the test reads the labels and the lists.
    void click(const char* name) {
        button(name)->click();
        QTest::qWait(5);
    }
    const test::RecordingPrompter::Message& last() { return rp->messages.back(); }
    // setCurrentIndex does not emit activated, which Qt sends only for a choice by the user, so
    // the signal is emitted by hand to act like one.
    void set_family(int i) {
        w->cb_std_family->setCurrentIndex(i);
        emit w->cb_std_family->activated(i);
    }

private slots:
    void init() {
        make_state();
        // The joint table and the judgement limit belong to the process, not to the window. They
        // are reset after the state is made and before the window opens, so that it does not start
        // with values left by an earlier test.
        sbeam::forget_std_table();
        judge::reset();
        // Qualified because the open(cases) of this class hides the one of the base.
        WindowState::open();
    }
    void cleanup() {
        drop_state();
        sbeam::forget_std_table();
        judge::reset();
    }

    // ---- standard joint window ----

    void std_register_two_rows() {
        open(three_cases());
        w->_std_win->show_panel();
        QCOMPARE(w->lbl_std_sum->text(), QStringLiteral("H-細幅：23 断面"));
        // Two rows are selected so that one command must reach both, and the 2 in the later
        // message is the number of sections registered.
        select(w->tv_std, {"H-248x124x5x8", "H-250x125x6x9"});
        w->sp_std_n->setValue(4);
        w->cb_std_size->setCurrentText("M22");
        click("std_apply");
        for (const char* l : {"H-248x124x5x8", "H-250x125x6x9"}) {
            QCOMPARE(row(w->tv_std, l)->text(1), QStringLiteral("4"));
            QCOMPARE(row(w->tv_std, l)->text(2), QStringLiteral("M22"));
            QCOMPARE(sbeam::std_table().at(l), (sbeam::StdJoint{4, "M22"}));
        }
        // The selection survives the refresh; the file holds the new joints.
        QVERIFY(row(w->tv_std, "H-248x124x5x8")->isSelected());
        const ojson file = read_json_file(sbeam::std_joint_path());
        QCOMPARE(file["H-250x125x6x9"], ojson::array({4, "M22"}));
        // The message stays through the command's own recalculation...
        QTest::qWait(20);
        QCOMPARE(w->lbl_std_sum->text(), QStringLiteral("2 断面に 4-M22 を登録しました"));
        // ...and gives way at the next refresh of another event.
        set_family(1);
        QVERIFY(w->lbl_std_sum->text().startsWith(QStringLiteral("H-中幅：")));
        // Sections of the open file are marked used.
        set_family(0);
        QCOMPARE(row(w->tv_std, "H-300x150x6.5x9")->text(3), QStringLiteral("○"));
        QVERIFY(coloured(row(w->tv_std, "H-300x150x6.5x9"), 0, "#eef5ff", true));
        QCOMPARE(row(w->tv_std, "H-248x124x5x8")->text(3), QString());
    }

    void std_count_texts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("want");  // 0: refused
        QTest::newRow("zero") << "0" << 0;
        QTest::newRow("letters") << "abc" << 0;
        // A fraction is accepted and cut to its whole part: 2.8 gives 2, not 3.
        QTest::newRow("fraction") << "2.8" << 2;
    }
    void std_count_texts() {
        QFETCH(QString, text);
        QFETCH(int, want);
        w->_std_win->show_panel();
        select(w->tv_std, {"H-350x175x7x11", "H-396x199x7x11"});
        // A copy of the whole table, so a refused count is shown to change no section at all, not
        // just the two selected ones.
        const sbeam::StdTable before = sbeam::std_table();
        set_count_text(w->sp_std_n, text);
        click("std_apply");
        if (want == 0) {
            QCOMPARE(last().kind, QStringLiteral("error"));
            QCOMPARE(last().title, QStringLiteral("標準仕口"));
            QCOMPARE(last().text, QStringLiteral("ボルト本数は1以上の整数で入力してください。"));
            QVERIFY(sbeam::std_table() == before);
        } else {
            QCOMPARE(sbeam::std_table().at("H-350x175x7x11").n, want);
            QCOMPARE(w->lbl_std_sum->text(), QStringLiteral("2 断面に 2-M20 を登録しました"));
        }
    }

    void std_reset_asks_for_a_family_only() {
        w->_std_win->show_panel();
        set_family(1);
        QCOMPARE(w->cb_std_family->currentText(), QStringLiteral("H-中幅"));
        // The whole family is first set to 7-M24, which differs from the presets checked below, so
        // it is visible which rows a reset has reached and which it has left.
        w->tv_std->selectAll();
        w->sp_std_n->setValue(7);
        w->cb_std_size->setCurrentText("M24");
        click("std_apply");
        QCOMPARE(sbeam::std_table().at("H-194x150x6x9"), (sbeam::StdJoint{7, "M24"}));
        // Selected rows: no question.
        select(w->tv_std, {"H-194x150x6x9"});
        // Cleared so that has_ask sees only what the reset of the selected rows records.
        rp->messages.clear();
        click("std_reset_sel");
        QVERIFY(!has_ask(*rp));
        QCOMPARE(sbeam::std_table().at("H-194x150x6x9"), sbeam::std_defaults().at("H-194x150x6x9"));
        QCOMPARE(w->lbl_std_sum->text(), QStringLiteral("1 断面を初期値に戻しました"));
        // The whole family: asked first; no keeps the table.
        rp->answers.push_back(Prompter::Answer::No);
        click("std_reset_all");
        QCOMPARE(last().kind, QStringLiteral("yes_no"));
        QCOMPARE(last().text, QStringLiteral("H-中幅 のすべての断面を初期値に戻しますか？"));
        QCOMPARE(sbeam::std_table().at("H-244x175x7x11"), (sbeam::StdJoint{7, "M24"}));
        rp->answers.push_back(Prompter::Answer::Yes);
        click("std_reset_all");
        QCOMPARE(sbeam::std_table().at("H-244x175x7x11"), (sbeam::StdJoint{2, "M20"}));  // its preset
        QVERIFY(w->lbl_std_sum->text().endsWith(QStringLiteral("断面を初期値に戻しました")));
    }

    void std_import_forms_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("question");  // empty: nothing asked
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("count");
        // H-999 is in no size table, so only one of the two entries counts as a target.
        QTest::newRow("saved table") << "a.sbm"
                                     << QByteArray(R"({"cases": [], "std_joint": {"H-248x124x5x8": [5, "M22"], "H-999": [3, "M20"]}})")
                                     << QStringLiteral("a.sbm の保存されている標準仕口を読み込みます。\n対象 1 断面（うち変更 1 断面）\n\nこのPCの標準仕口を上書きしてよろしいですか？")
                                     << "H-248x124x5x8" << 5;
        // Without a saved table the end bolts of the beams are taken, both from a flat case and
        // from one with spans. Both sections are targets, but H-248x124x5x8 already has 3-M20, so
        // only one counts as changed.
        QTest::newRow("spans of an older file")
            << "b.sbm"
            << QByteArray(R"({"cases": [{"title": "old", "family": "H-細幅", "size": "H-300x150x6.5x9", "bolt_n": 6, "bolt_size": "M16"},
                                     {"version": 2, "spans": [{"size": "H-248x124x5x8", "bolt_n": 3, "bolt_size": "M20"}]}]})")
            << QStringLiteral("b.sbm の梁の入力（端部ボルト）を読み込みます。\n対象 2 断面（うち変更 1 断面）\n\nこのPCの標準仕口を上書きしてよろしいですか？")
            << "H-300x150x6.5x9" << 6;
        // Of three entries one is left: the count of 0 and the size M30 are both refused, and each
        // drops its own entry without spoiling the rest.
        QTest::newRow("std_joint.json") << "std_joint.json"
                                        << QByteArray(R"({"H-350x175x7x11": [2, "M24"], "H-396x199x7x11": [0, "M20"], "H-400x200x8x13": [3, "M30"]})")
                                        << QStringLiteral("std_joint.json の標準仕口を読み込みます。\n対象 1 断面（うち変更 1 断面）\n\nこのPCの標準仕口を上書きしてよろしいですか？")
                                        << "H-350x175x7x11" << 2;
        // The expected 3 is the preset count of the section, so this row and the next show that a
        // refused import leaves the table as it was.
        QTest::newRow("nothing usable") << "c.json" << QByteArray(R"({"H-999": [3, "M20"], "H-248x124x5x8": [0, "M20"]})")
                                        << QString() << "H-248x124x5x8" << 3;
        QTest::newRow("not JSON") << "d.json" << QByteArray("{\"H-248x124x5x8\": [") << QString() << "H-248x124x5x8" << 3;
    }
    void std_import_forms() {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, question);
        QFETCH(QString, label);
        QFETCH(int, count);
        w->_std_win->show_panel();
        const QString p = dir->filePath(name);
        QVERIFY(test::write_bytes(p, content));
        rp->file_answers.push_back(p);
        // Yes is queued for the rows without a question too. If one were asked by mistake, the
        // import could go ahead, and the checks of the question and of the count would both
        // notice.
        rp->answers.push_back(Prompter::Answer::Yes);
        rp->messages.clear();
        click("std_import");
        QCOMPARE(rp->messages.front().kind, QStringLiteral("open_file"));
        QCOMPARE(rp->messages.front().title, QStringLiteral("標準仕口を読み込むデータ"));
        if (question.isEmpty()) {
            QVERIFY(!has_ask(*rp));
            QVERIFY(last().kind == "info" || last().kind == "error");
            if (last().kind == "error") QVERIFY(last().text.startsWith(QStringLiteral("データを開けませんでした。\n")));
            else QCOMPARE(last().text, QStringLiteral("選択したデータに読み込める標準仕口がありません。"));
        } else {
            QCOMPARE(rp->messages[1].kind, QStringLiteral("yes_no"));
            QCOMPARE(rp->messages[1].text, question);
            QVERIFY(w->lbl_std_sum->text().startsWith(name + QStringLiteral(" から ")));
        }
        QCOMPARE(sbeam::std_table().at(label.toStdString()).n, count);
    }

    // The table applies to the running process although its file cannot be written; the warning
    // comes once for the command.
    void std_unwritable_settings_folder() {
        QDir().mkpath(home->appdata());
        // A file where the settings folder should be: no folder can be made there.
        QVERIFY(test::write_bytes(QDir(home->appdata()).filePath("TORVI"), "x"));
        w->_std_win->show_panel();
        select(w->tv_std, {"H-248x124x5x8"});
        w->sp_std_n->setValue(5);
        rp->messages.clear();
        click("std_apply");
        int warnings = 0;
        for (const auto& m : rp->messages)
            if (m.kind == "warning") {
                ++warnings;
                QCOMPARE(m.text, QStringLiteral("標準仕口を保存できませんでした（このPCの設定フォルダ）。"));
            }
        QCOMPARE(warnings, 1);
        QCOMPARE(sbeam::std_table().at("H-248x124x5x8").n, 5);
        QCOMPARE(row(w->tv_std, "H-248x124x5x8")->text(1), QStringLiteral("5"));
    }

    // 使用 follows the sections of the shown case after its calculation.
    void std_used_follows_a_new_automatic_choice() {
        open({fixture_case()});
        w->_std_win->show_panel();
        QCOMPARE(row(w->tv_std, "H-400x200x8x13")->text(3), QStringLiteral("○"));
        // The case is changed behind the window's back, so load_case is needed to calculate it
        // again and renew the lists.
        w->cases[0]["spans"][0]["size"] = sbeam::AUTO;
        w->load_case();
        QTest::qWait(20);
        const std::string chosen = w->sresult->chosen[0].value();
        // Guards the test itself: if the automatic choice were the same section, the two checks
        // below would contradict each other.
        QVERIFY(chosen != "H-400x200x8x13");
        QCOMPARE(row(w->tv_std, "H-400x200x8x13")->text(3), QString());
        QCOMPARE(row(w->tv_std, QString::fromStdString(chosen))->text(3), QStringLiteral("○"));
    }

    // ---- joint adjustment window ----

    void joint_list_mixed_off_and_target() {
        open(three_cases());
        w->_joint_win->show_panel();
        QTreeWidgetItem* h300 = row(w->tv_joint_sec, "H-300x150x6.5x9");
        QVERIFY(h300);
        QCOMPARE(h300->text(1), QStringLiteral("3"));
        // The joints of one section are counted by member: two spans of B1 with 3-M20 and one of
        // B2 with 4-M20. A mixed section also gets the background colour checked below.
        QCOMPARE(h300->text(2), QStringLiteral("3-M20（2本） / 4-M20（1本）"));
        QCOMPARE(h300->text(6), QStringLiteral("SB1、SB2"));
        QVERIFY(coloured(h300, 0, "#fff4dc", true));
        // The cantilever's section has no on member; the standard one shows its table joint.
        QCOMPARE(row(w->tv_joint_sec, "H-250x125x6x9")->text(2), QStringLiteral("—"));
        QVERIFY(w->lbl_joint_sum->text().startsWith(QStringLiteral("断面 3 種類")));
        // Members of every section while none is selected; grey rows with their notes.
        QCOMPARE(w->tv_joint_mem->topLevelItemCount(), 5);
        // Member ids are case:span, both counted from 0, so 1:1 is the second span of B2, its
        // cantilever.
        QTreeWidgetItem* cant = row(w->tv_joint_mem, "1:1");
        QCOMPARE(cant->text(8), QStringLiteral("片持ち"));
        QCOMPARE(cant->text(4), QStringLiteral("—"));
        QVERIFY(coloured(cant, 0, "#888888", false));
        QTreeWidgetItem* stdm = row(w->tv_joint_mem, "2:0");
        QCOMPARE(stdm->text(4), QStringLiteral("4-M20"));
        QCOMPARE(stdm->text(8), QStringLiteral("標準仕口 4-M20"));
        // Selecting a section lists its members only.
        select(w->tv_joint_sec, {"H-300x150x6.5x9"});
        QCOMPARE(w->tv_joint_mem->topLevelItemCount(), 3);
        // Only the shown case when the target check is cleared.
        w->cb_joint_all->setChecked(false);
        QCOMPARE(w->tv_joint_sec->topLevelItemCount(), 1);
        // Only B1 is left as the target, so the 4-M20 of B2 drops out and the joint is no longer
        // mixed; the text then has no member counts.
        QCOMPARE(row(w->tv_joint_sec, "H-300x150x6.5x9")->text(1), QStringLiteral("2"));
        QCOMPARE(row(w->tv_joint_sec, "H-300x150x6.5x9")->text(2), QStringLiteral("3-M20"));
    }

    // Applying to every section never touches grey spans; the same joint again changes nothing
    // and keeps the undo; undo restores both cases.
    void joint_apply_same_and_undo_over_two_cases() {
        open(three_cases());
        w->_joint_win->show_panel();
        w->sp_joint_n->setValue(5);
        w->cb_joint_size->setCurrentText("M22");
        click("joint_all");
        // The three are both spans of B1 and the first span of B2. The cantilever and the span on
        // the standard table are left out of the count as well as of the edit.
        QCOMPARE(w->lbl_joint_sum->text(), QStringLiteral("3 本の梁の仕口を変更しました"));
        QCOMPARE(w->cases[0]["spans"][1]["bolt_n"], 5);
        QCOMPARE(w->cases[1]["spans"][0]["bolt_size"], "M22");
        QCOMPARE(w->cases[1]["spans"][1]["bolt_n"], 2);  // the cantilever
        QCOMPARE(w->cases[2]["spans"][0]["bolt_n"], 2);  // on the standard table
        QVERIFY(w->windowTitle().startsWith("*"));
        QTest::qWait(20);
        QCOMPARE(w->lbl_joint_sum->text(), QStringLiteral("3 本の梁の仕口を変更しました"));
        // The second run finds every target already at 5-M22. It must not replace the undo record,
        // or the undo below would bring back 5 bolts instead of 3 and 4.
        click("joint_all");
        QCOMPARE(last().text, QStringLiteral("変更はありません。"));
        QCOMPARE(last().title, QStringLiteral("仕口調整"));
        // The undo is made from the other case, to show that it restores B1 while B2 is shown and
        // also calculates the shown case again.
        w->goto_case(1);
        click("joint_undo");
        QCOMPARE(w->cases[0]["spans"][0]["bolt_n"], 3);
        QCOMPARE(w->cases[1]["spans"][0]["bolt_n"], 4);
        QCOMPARE(w->cases[1]["spans"][0]["bolt_size"], "M20");
        QCOMPARE(w->lbl_joint_sum->text(), QStringLiteral("直前の一括編集を元に戻しました"));
        QCOMPARE(w->sresult->spans[0].chk.nb, 4);  // the shown case was recalculated
        click("joint_undo");
        QCOMPARE(last().text, QStringLiteral("元に戻す変更はありません。"));
    }

    // The undo record goes with any change of the case list or of a span list.
    void joint_undo_dropped_by_list_changes_data() {
        QTest::addColumn<int>("change");
        QTest::newRow("case added") << 0;
        QTest::newRow("cases reordered") << 1;
        QTest::newRow("span count") << 2;
        QTest::newRow("another file") << 3;
        QTest::newRow("cantilever side") << 4;
    }
    void joint_undo_dropped_by_list_changes() {
        QFETCH(int, change);
        open(three_cases());
        w->_joint_win->show_panel();
        w->sp_joint_n->setValue(6);
        click("joint_all");
        // The numbers match the data rows above. Changes 1 and 4 go past the usual commands, so
        // load_case follows them. Change 3 opens equal cases under the same file name, and the
        // undo record must go even then.
        switch (change) {
        case 0: w->add_case(); break;
        case 1: w->reorder_cases({2, 1, 0}); w->load_case(); break;
        case 2: w->_resize_spans(1); break;
        case 3: open(three_cases()); break;
        case 4: w->cases[0]["cantilever"] = "左端"; w->load_case(); break;
        }
        // Taken after the change and before the undo, so the comparison covers only what the undo
        // does.
        const std::vector<ojson> before = w->cases;
        click("joint_undo");
        QCOMPARE(last().text, QStringLiteral("元に戻す変更はありません。"));
        QCOMPARE(w->cases, before);
    }

    void joint_messages_of_empty_choices() {
        open(three_cases());
        w->_joint_win->show_panel();
        w->tv_joint_sec->clearSelection();
        click("joint_sec");
        QCOMPARE(last().text, QStringLiteral("上の表で断面を選択してください（複数選択可）。"));
        click("joint_mem");
        QCOMPARE(last().text, QStringLiteral("下の表で梁を選択してください（複数選択可）。"));
        click("joint_auto_sel");
        QCOMPARE(last().text, QStringLiteral("上の表で断面を選択してください（複数選択可）。"));
        // The only member of this section is the cantilever, so the selection is valid but leaves
        // nothing to edit.
        select(w->tv_joint_sec, {"H-250x125x6x9"});
        click("joint_sec");
        QCOMPARE(last().text, QStringLiteral("一括編集の対象となる梁がありません（片持ち・ボルト検討省略・標準仕口のみ）。"));
        w->cb_joint_use_n->setChecked(false);
        w->cb_joint_use_size->setChecked(false);
        // The cantilever's section still has no member to edit, yet the message is about the tick
        // boxes: they are checked before the members are looked for. The count of 0 below is
        // likewise reported first.
        click("joint_sec");
        QCOMPARE(last().text, QStringLiteral("「ボルト本数」「径」の少なくとも一方にチェックしてください。"));
        w->cb_joint_use_n->setChecked(true);
        set_count_text(w->sp_joint_n, "0");
        click("joint_sec");
        QCOMPARE(last().kind, QStringLiteral("error"));
        QCOMPARE(last().text, QStringLiteral("ボルト本数は1以上の整数で入力してください。"));
    }

    // The fixture at a judgement limit of 0.90 needs 3 bolts, after which the span passes.
    void joint_auto_at_limit_ninety() {
        open({fixture_case()});
        QVERIFY(judge::set_limit(0.90));
        // The case was calculated under the earlier limit when the file was opened, so it is
        // loaded again to be judged at 0.90.
        w->load_case();
        w->_joint_win->show_panel();
        QTreeWidgetItem* sec = row(w->tv_joint_sec, "H-400x200x8x13");
        // Q = (12·2.5 + 0.65)·6/2 ≈ 92 kN at 47.12 kN a bolt: two bolts reach 92/94.24 ≈ 0.98,
        // over 0.90 though under 1.00, and three reach about 0.65.
        QCOMPARE(sec->text(3), QStringLiteral("91.9"));
        QCOMPARE(sec->text(5), QStringLiteral("NG"));
        QVERIFY(coloured(sec, 0, FG_NG, false));
        QVERIFY(w->lbl_joint_sum->text().endsWith(QStringLiteral("NG 1 断面")));
        click("joint_auto_all");
        QCOMPARE(w->cases[0]["spans"][0]["bolt_n"], 3);
        QCOMPARE(w->lbl_joint_sum->text(), QStringLiteral("1 本の梁の仕口を必要本数に設定しました"));
        QVERIFY(w->sresult->all_ok);
        QCOMPARE(row(w->tv_joint_sec, "H-400x200x8x13")->text(5), QStringLiteral("OK"));
    }

    // 12 bolts are not enough for 700 kN: the section is named; with 径 unticked each member
    // keeps its size.
    void joint_auto_warning_and_own_sizes() {
        // Q = (93·2.5 + 0.65)·6/2 ≈ 699 kN on M20: 699/47.12 = 14.8 → 12 with the warning.
        ojson heavy = steel_case("H", {span(6.0, "H-400x200x8x13", 2, "M20", "G9", 93.0)});
        // These spans have the default load, so Q is about 45 kN plus the own weight. Their
        // section needs no warning, and the message must name the heavy one alone.
        ojson a = steel_case("A", {span(6.0, "H-300x150x6.5x9", 2, "M16", "S1"), span(6.0, "H-300x150x6.5x9", 2, "M22", "S2")});
        open({heavy, a});
        w->_joint_win->show_panel();
        w->cb_joint_use_size->setChecked(false);
        click("joint_auto_all");
        bool warned = false;
        for (const auto& m : rp->messages)
            if (m.kind == "warning") {
                warned = true;
                QCOMPARE(m.text, QStringLiteral("次の断面は12本でも不足します。径を大きくしてください。\nH-400x200x8x13"));
            }
        QVERIFY(warned);
        // The count is set to the highest number tried, 12, even though the warning says it is not
        // enough.
        QCOMPARE(w->cases[0]["spans"][0]["bolt_n"], 12);
        QCOMPARE(w->cases[1]["spans"][0]["bolt_size"], "M16");
        QCOMPARE(w->cases[1]["spans"][1]["bolt_size"], "M22");
        QCOMPARE(w->cases[1]["spans"][0]["bolt_n"], w->cases[1]["spans"][1]["bolt_n"]);
    }

    // A case that fails to calculate is listed as 計算エラー and left alone by the automatic count.
    void joint_failed_case() {
        ojson bad = fixture_case();
        bad["title"] = "bad";
        // No size table holds this label, so the calculation of this case fails. The 4 bolts
        // differ from the 2 of the fixture, so an unwanted change would show.
        bad["spans"][0]["size"] = "H-999x1x1x1";
        bad["spans"][0]["bolt_n"] = 4;
        open({fixture_case(), bad});
        w->_joint_win->show_panel();
        QTreeWidgetItem* sec = row(w->tv_joint_sec, "H-999x1x1x1");
        QVERIFY(sec);
        QCOMPARE(row(w->tv_joint_mem, "1:0")->text(8), QStringLiteral("計算エラー"));
        select(w->tv_joint_sec, {"H-999x1x1x1"});
        click("joint_auto_sel");
        QCOMPARE(w->cases[1]["spans"][0]["bolt_n"], 4);
        QVERIFY(last().text.contains(QStringLiteral("計算エラー")));
        // A batch edit still reaches it.
        w->sp_joint_n->setValue(3);
        // Setting a joint by hand needs no calculated result, unlike the automatic count, so the
        // failed case is edited like any other and its section stays in the list.
        click("joint_sec");
        QCOMPARE(w->cases[1]["spans"][0]["bolt_n"], 3);
        QVERIFY(row(w->tv_joint_sec, "H-999x1x1x1"));
    }

    void joint_dclick_goes_to_the_span() {
        open(three_cases());
        w->_joint_win->show_panel();
        QCOMPARE(w->idx(), 0);
        // The slot is called directly with the row, without a simulated mouse double click.
        w->_on_joint_dclick(row(w->tv_joint_mem, "1:1"));
        QCOMPARE(w->idx(), 1);
        QCOMPARE(w->cur, 1);
        QCOMPARE(w->nb->tabText(w->nb->currentIndex()), QStringLiteral("計算結果"));
        // A row left from before a deletion names a case or span that is gone: nothing moves.
        w->goto_case(0);
        // 7:0 names a case that does not exist, 2:5 a span that the third case does not have, and
        // x is no case:span pair at all.
        for (const char* id : {"7:0", "2:5", "x"}) {
            QTreeWidgetItem stale(QStringList{"H-300x150x6.5x9"});
            stale.setData(0, Qt::UserRole, QString(id));
            w->_on_joint_dclick(&stale);
            QCOMPARE(w->idx(), 0);
        }
    }

    // Only checks that both windows can be drawn and saved; the pictures are not compared with
    // anything.
    void screenshots() {
        open(three_cases());
        w->_std_win->show_panel();
        w->_joint_win->show_panel();
        QTest::qWait(20);
        QVERIFY(w->_joint_win->grab().save(test::screenshot_path("sbeam_joints.png")));
        QVERIFY(w->_std_win->grab().save(test::screenshot_path("sbeam_std_joints.png")));
    }
};

// The class with Q_OBJECT is defined in a .cpp, so the moc output has to be included below it.
QTEST_MAIN(SBeamJointsTest)
#include "sbeam_joints_window_test.moc"
