// The RC beam window's data file and recalculation offscreen: old files and their upgrade,
// refused files that keep the open data, save and open round trip, the info line and the
// results list, a canvas click, and a derived window's hooks.
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QMenuBar>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QScrollArea>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <memory>

#include "common/conditions/judge.h"
#include "common/materials/conc_std.h"
#include "common/theme.h"
#include "core/data_file.h"
#include "core/input_error.h"
#include "tests/support/test_support.h"
#include "tests/tools/beam_app/beam_window_fixture.h"
#include "tools/beam/auto_rebar_dialog.h"
#include "tools/beam/beam_app.h"
#include "tools/beam/beam_calc.h"
#include "tools/beam/beam_file.h"

using namespace torvi;
using namespace torvi::beam_app;
using test::write_file;

namespace {

// Both cases carry the same outdated fields and differ only in title, so a notice written per case
// can be told from one written per file. The first span has no add_top of its own and the second
// sets it to 0.0, which separates a missing value from a zero that must be kept.
ojson old_file() {
    // An older file: cover instead of dt, two-layer bars, grades per case, additions at case
    // level and no bar table.
    ojson c = ojson::object();
    c["title"] = "旧1";
    c["cover"] = 50.0;
    c["main_grade"] = "SD390";
    c["st_grade"] = "SD295";
    c["add_top"] = 150.0;
    c["axes"] = ojson::array({"Y1", "Y2", "Y3"});
    ojson s1 = ojson::object({{"L", 6.0}, {"B", 400}, {"D", 700}});
    // Bars are given as two counts per position, one for each layer; opening the file has to widen
    // each entry to three.
    s1["top"] = ojson::array({ojson::array({3, 2}), ojson::array({3, 0}), ojson::array({3, 2})});
    ojson s2 = ojson::object({{"L", 5.0}, {"B", 400}, {"D", 700}, {"add_top", 0.0}});
    c["spans"] = ojson::array({s1, s2});
    ojson c2 = c;
    c2["title"] = "旧2";
    return ojson::object({{"app", "ZIDoru"}, {"version", 1}, {"cases", ojson::array({c, c2})}});
}

}  // namespace

// A window that swaps its first case and counts its loads. The flag is cleared in the constructor
// because the menus and the cases are set up later, in init(); by then the object is complete and
// virtual calls reach these overrides.
class Derived : public BeamApp {
public:
    Derived() { USE_REBAR_TABLE = false; }
    int loads = 0;
    std::vector<ojson> _initial_cases() override {
        ojson c = beam::new_case("派生");
        return {c};
    }
    // Counts and then passes on, so the window still fills its fields as usual.
    void load_case() override {
        ++loads;
        BeamApp::load_case();
    }
};

// The window w, the prompter and the settings come from the fixture. The prompter stands in for
// dialogs: it records each message and hands out the answers queued beforehand, so no test waits
// for a user.
class BeamAppFileTest : public QObject, test::BeamWindowFixture {
    Q_OBJECT

private slots:
    // Qt Test calls init before and cleanup after each test function, also when a check has failed
    // and returned early, so no test sees the window of another.
    void init() { start(); }
    void cleanup() { stop(); }

    void old_file_opens_with_the_grade_notice() {
        const QString p = write_file(settings->dir, "old.rcb", old_file());
        w->open_file(p);
        QCOMPARE(w->case_count(), 2);
        // Upgrading the old fields while opening does not count as a change by the user.
        QVERIFY(!w->dirty());
        QCOMPARE(w->windowTitle(), QStringLiteral("old.rcb - 小梁の設計"));
        const ojson& c = w->cases[0];
        QVERIFY(!c.contains("cover"));
        QCOMPARE(c["spans"][0]["add_top"].get<double>(), 150.0);  // case-level addition moved in
        QCOMPARE(c["spans"][1]["add_top"].get<double>(), 0.0);    // the span's own value kept
        QCOMPARE(c["spans"][0]["top"][0].size(), size_t(3));
        // The file has no bar table, so the case must have been given one on opening.
        QVERIFY(c.contains("rebar_table"));
        // One message for the whole file, with the lines of both cases inside it.
        QCOMPARE(prompter->messages.size(), size_t(1));
        QCOMPARE(prompter->messages[0].kind, QStringLiteral("info"));
        const QString text = prompter->messages[0].text;
        QVERIFY(text.startsWith(QStringLiteral("鉄筋材料は「鉄筋材料」メニューで")));
        // One line per case, once even though both spans use D25.
        QCOMPARE(text.count(QStringLiteral("旧1：主筋 D25 SD390 → SD345")), 1);
        QCOMPARE(text.count(QStringLiteral("旧2：主筋 D25 SD390 → SD345")), 1);
        // The st_grade SD295 of the old file needs no replacement, so only the main bars are
        // listed.
        QVERIFY(!text.contains(QStringLiteral("ST.")));
    }

    // Each entry spoils a copy of the old file in one way. After each refusal there must be
    // exactly one message, and the window must still hold its one case, unchanged and without a
    // path, so a file has to be checked completely before anything of it is taken over.
    void refused_files_keep_the_open_data() {
        struct Bad {
            const char* name;
            ojson data;
            const char* message;
        };
        ojson bad_w = old_file();
        // The load value is text where a number is needed.
        bad_w["floor_loads"] = ojson::array({ojson::object({{"code", "S1"}, {"w", "abc"}})});
        ojson many = old_file();
        // Two spans and 17 more make 19, over the limit of 16.
        for (int i = 0; i < 17; ++i) many["cases"][0]["spans"].push_back(many["cases"][0]["spans"][0]);
        ojson axes = old_file();
        // Three names and 15 more make 18, one over the limit of 17, which is 16 spans and one
        // closing axis. They go into the second case, so checking the first case alone would not
        // find them.
        for (int i = 0; i < 15; ++i) axes["cases"][1]["axes"].push_back("Z");
        ojson loads = old_file();
        ojson l = ojson::object({{"shape", "uni"}, {"prm", ojson::object({{"A", 1.0}, {"w", 1.0}})}});
        // Eleven loads, one over the limit. The span has no loads yet; the first push_back turns
        // the new null entry into an array.
        for (int i = 0; i < 11; ++i) loads["cases"][0]["spans"][0]["loads"].push_back(l);
        // A bar table beyond any real file, refused while reading (it once delayed the window and
        // was taken over before the case could be shown).
        ojson rows = old_file();
        rows["rebar_table"] = ojson::array();
        for (int i = 0; i < 1001; ++i) rows["rebar_table"].push_back(ojson::array({"D" + std::to_string(i), "SD345", 50.0}));
        const std::vector<Bad> bad{
            {"empty.rcb", ojson::object({{"cases", ojson::array()}}), "ファイルを開けませんでした。\n検討データがありません"},
            {"nocases.rcb", ojson::object({{"app", "ZIDoru"}}), "ファイルを開けませんでした。\n"},
            {"badw.rcb", bad_w, "ファイルを開けませんでした。\n"},
            {"many.rcb", many, "スパン数が 16 を超えています"},
            {"loads.rcb", loads, "荷重形が 10 を超える梁があります"},
            {"axes.rcb", axes, "軸名称が 17 を超えています"},
            {"rows.rcb", rows, "rebar_table の行が多すぎます（1000 行まで）"},
        };
        const ojson before = w->cases[0];
        for (const Bad& b : bad) {
            // Cleared for each file, so the count of one below belongs to this file alone.
            prompter->messages.clear();
            w->open_file(write_file(settings->dir, b.name, b.data));
            QCOMPARE(prompter->messages.size(), size_t(1));
            QVERIFY2(prompter->messages[0].text.contains(QString::fromUtf8(b.message)), b.name);
            QCOMPARE(prompter->messages[0].title, QStringLiteral("小梁の設計"));
            QCOMPARE(w->case_count(), 1);
            QVERIFY(w->cases[0] == before);
            QVERIFY(w->path().isEmpty());
        }
        // Not JSON at all.
        QFile f(settings->dir.filePath("junk.rcb"));
        // Written by hand, as the write_file helper takes JSON data and could not produce broken
        // text.
        f.open(QIODevice::WriteOnly);
        f.write("{not json");
        f.close();
        w->open_file(f.fileName());
        QVERIFY(w->path().isEmpty());
    }

    void save_then_open_gives_the_same_bytes() {
        // Different from the 1.00 that a new file brings back, so the check at the end can tell a
        // reset from a limit that was never changed.
        judge::set_limit(0.95);
        w->floor_loads = ojson::array({ojson::object({{"code", "S1"}, {"w", 6.5}})});
        const QString p1 = settings->dir.filePath("a.rcb");
        QVERIFY(w->_write(p1));
        QVERIFY(!w->dirty());
        const ojson d = read_json_file(p1);
        std::vector<std::string> keys;
        for (auto it = d.begin(); it != d.end(); ++it) keys.push_back(it.key());
        // The keys are compared in file order, which ojson keeps as inserted. The extra
        // parentheses keep the commas of the braces from being read as separate macro arguments.
        QVERIFY((keys == std::vector<std::string>{"app", "version", "rebar_table", "cases", "floor_loads", "auto_rebar",
                                                  "judge_limit"}));
        QCOMPARE(d["app"].get<std::string>(), std::string("ZIDoru"));
        w->open_file(p1);
        QCOMPARE(w->path(), p1);
        const QString p2 = settings->dir.filePath("b.rcb");
        // Writing what was just opened to a second file shows whether opening changes, drops or
        // reorders anything.
        QVERIFY(w->_write(p2));
        QFile a(p1), b(p2);
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        const QByteArray ba = a.readAll(), bb = b.readAll();

        QVERIFY(ba == bb);
        // 新規作成 brings the limit back to 1.00.
        w->new_file();
        QVERIFY(w->_write(settings->dir.filePath("c.rcb")));
        QCOMPARE(read_json_file(settings->dir.filePath("c.rcb"))["judge_limit"].get<double>(), 1.0);
        QCOMPARE(w->cases[0]["dt_top"].get<double>(), 100.0);
    }

    void window_opened_with_a_path_shows_that_file() {
        const QString p = write_file(settings->dir, "old.rcb", old_file());
        BeamApp v;
        // The path goes to init() rather than to the constructor; the case and the title must then
        // be those of the file without a further open_file.
        v.init(p);
        QCOMPARE(v.case_title(0), QStringLiteral("旧1"));
        QCOMPARE(v.windowTitle(), QStringLiteral("old.rcb - 小梁の設計"));
    }

    void the_sample_data_file_opens_quietly() {
        w->open_file(test::source_dir() + "/tests/calc/data/sample.rcb");
        // The message text is read only if there is one, since messages[0] does not exist in the
        // expected case of an empty list.
        QVERIFY2(prompter->messages.empty(), prompter->messages.empty() ? "" : qPrintable(prompter->messages[0].text));
        QVERIFY(w->result.is_object());
        QVERIFY(!w->dirty());
    }

    void results_go_after_an_input_error_and_cantilevers_show_a_dash() {
        QVERIFY(w->result.is_object());
        QCOMPARE(w->lbl_info->text().left(4), QStringLiteral("すべて "));
        w->case_()["cantilever"] = "右端";
        w->load_case();
        // Item 4 is the last of the five spans, the one that the right-hand setting turns into a
        // cantilever.
        QCOMPARE(w->tv_res->topLevelItem(4)->text(2), QStringLiteral("—"));
        // A depth of zero is an input error. The earlier result and its rows must go, or the
        // window would show numbers that no longer belong to the input.
        w->case_()["spans"][1]["D"] = 0.0;
        w->recalc();
        QVERIFY(w->result.is_null());
        QVERIFY(w->lbl_info->text().startsWith(QStringLiteral("入力エラー：")));
        QCOMPARE(w->tv_res->topLevelItemCount(), 0);
        w->show_info();  // unavailable without a result
        QVERIFY(prompter->messages.empty());
    }

    void info_line_counts_ng_lines() {
        ojson& c = w->case_();
        // Two bars at each position on both faces are too few for the sample's loads, so the case
        // is certain to have NG lines.
        for (ojson& s : c["spans"]) {
            s["top"] = ojson::array({ojson::array({2, 0, 0}), ojson::array({2, 0, 0}), ojson::array({2, 0, 0})});
            s["bot"] = s["top"];
        }
        w->recalc();
        QVERIFY(w->result.is_object());
        QVERIFY(!w->result["all_ok"].get<bool>());
        // Counted from the result itself, so the label is checked against the lines it stands for
        // and not against a fixed number.
        int ng = 0;
        for (const ojson& l : w->result["info"])
            if (QString::fromStdString(l.get<std::string>()).contains("NG")) ++ng;
        QVERIFY(ng > 0);
        QCOMPARE(w->lbl_info->text(), QStringLiteral("NG %1件（クリックで一覧）").arg(ng));
        const QString css = w->lbl_info->styleSheet();
        // The style may hold the colour as defined or as mapped for the current theme, so either
        // one is accepted.
        QVERIFY(css.contains(FG_NG, Qt::CaseInsensitive) || css.contains(theme::map_color(QString(FG_NG)), Qt::CaseInsensitive));
        // Rows of failing spans are red in the results list.
        QCOMPARE(w->tv_res->topLevelItem(0)->foreground(0).color(), theme::map_color(QColor(FG_NG)));
        w->show_info();
        QCOMPARE(prompter->messages.back().title, QStringLiteral("小梁の設計"));
    }

    void info_line_all_ok_with_a_note() {
        // Deep short spans with a large deflection factor: δ/L above 1/250 but D/L above 1/10,
        // a note that does not make the case NG.
        ojson& c = w->case_();
        c["prop_auto"] = false;
        c["kdef"] = 400.0;
        // At 4.0 m the two bounds are a deflection of 16 mm and a depth of 400 mm; exceeding the
        // first is excused by exceeding the second.
        for (ojson& s : c["spans"]) s["L"] = 4.0;
        w->load_case();
        QVERIFY(w->result.is_object());
        // The info list holds notes as well as failures, so all_ok can be true with n above zero;
        // the label then shows the count as notes.
        const int n = int(w->result["info"].size());
        QVERIFY2(w->result["all_ok"].get<bool>() && n > 0, w->result["info"].dump().c_str());
        QCOMPARE(w->lbl_info->text(), QStringLiteral("すべて OK（注記 %1件）").arg(n));
        const QString css = w->lbl_info->styleSheet();
        QVERIFY(css.contains(FG_LINK, Qt::CaseInsensitive) || css.contains(theme::map_color(QString(FG_LINK)), Qt::CaseInsensitive));
    }

    void comment_edit_marks_changed_without_recalculation() {
        // Taken before the edit, since filling the window has already recalculated.
        const int before = w->recalc_count;
        w->_on_comment(QStringLiteral("メモ"), false);
        QVERIFY(w->dirty());
        QCOMPARE(w->recalc_count, before);
        QCOMPARE(w->case_()["comment"].get<std::string>(), std::string("メモ"));
        // Reset first, as otherwise the mark left by the first edit would hide whether the second
        // call sets it again.
        w->set_dirty(false);
        w->_on_comment(QStringLiteral("メモ"), false);  // unchanged: nothing happens
        QVERIFY(!w->dirty());
    }

    void mark_notice_names_four_spans() {
        ojson& c = w->case_();
        // All five spans lose their mark. The label has room for four and ends in an ellipsis,
        // while the message from show_info names the fifth, X12-X13, as well.
        for (int i = 0; i < 5; ++i) c["spans"][size_t(i)]["mark"] = "";
        w->recalc();
        QCOMPARE(w->lbl_markwarn->text(),
                 QStringLiteral("符号の入力が無い梁 5本（X8-X9、X9-X10、X10-X11、X11-X12…）"));
        w->show_info();
        QVERIFY(prompter->messages.back().text.endsWith(
            QStringLiteral("符号の入力が無い梁：X8-X9、X9-X10、X10-X11、X11-X12、X12-X13")));
    }

    void seven_spans_scroll_and_a_click_selects_its_span() {
        w->_resize_spans(7);
        w->resize(1180, 760);
        // The canvas needs a real size before it can be drawn and clicked, so the window is shown,
        // its tab selected and the events processed before the drawing is made.
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        w->nb->setCurrentIndex(2);
        QTest::qWait(20);
        w->_draw_moment();
        QCOMPARE(w->moment_canvas->height(), 360);
        QVERIFY(!w->_span_hits.empty());
        // Index 5 is the sixth span. The entry holds two opposite corners, so the means of 0 and 2
        // and of 1 and 3 give the middle of the area. It is copied, so it stays valid if the click
        // causes the list to be built again.
        const auto h = w->_span_hits[5];
        QTest::mouseClick(w->moment_canvas, Qt::LeftButton, {},
                          QPoint(int((h[0] + h[2]) / 2), int((h[1] + h[3]) / 2)));
        QCOMPARE(w->cur, 5);
        // The list row carries the span index as text in its user data; selecting on the canvas
        // must move the list to the same span.
        QCOMPARE(w->tv_res->currentItem()->data(0, Qt::UserRole).toString(), QStringLiteral("5"));
    }


    void auto_rebar_dialog_inputs() {
        ojson s = beam::AUTO_REBAR_DEFAULT;
        // Four rows on top of the default ones make 13, one more than the dialog can show. The
        // widest, 1400, is dropped, so the last field holds 1300.
        for (int b : {1100, 1200, 1300, 1400}) s["rows"].push_back(ojson::array({b, 11}));
        // No callbacks are given, as this test only reads the inputs and never runs an
        // arrangement.
        AutoRebarDialog dlg(w.get(), s, {});
        // 13 rows stored: the 12 narrowest are shown and returned.
        QCOMPARE(dlg.width_entry(0)->text(), QStringLiteral("250"));
        QCOMPARE(dlg.width_entry(11)->text(), QStringLiteral("1300"));
        QCOMPARE(dlg.read_inputs()["rows"].size(), size_t(12));
        dlg.count_entry(0)->setText("2.7");
        // A count with decimals is cut down, not rounded: 2.7 gives 2.
        QCOMPARE(dlg.read_inputs()["rows"][0][1].get<int>(), 2);
        dlg.count_entry(0)->clear();
        // Caught by hand because the message is checked as well as the type.
        try {
            dlg.read_inputs();
            QFAIL("a width without a count was accepted");
        } catch (const InputError& e) {
            QCOMPARE(e.message(), QStringLiteral("並び本数の表は、梁幅（正の数値）と並び本数（1以上の整数）を入力してください。"));
        }
        // A row with both fields empty is skipped, unlike one with only a width, so clearing them
        // all gives an empty table and no error.
        for (int r = 0; r < AutoRebarDialog::NROWS; ++r) {
            dlg.width_entry(r)->clear();
            dlg.count_entry(r)->clear();
        }
        QVERIFY(dlg.read_inputs()["rows"].empty());
        // The text is put straight into the inner line edit, so read_inputs meets entries that are
        // not whole numbers.
        auto* le = dlg.kinds_box()->findChild<QLineEdit*>();
        le->setText("2.5");
        QVERIFY_THROWS_EXCEPTION(InputError, dlg.read_inputs());
        le->setText("3");
        QCOMPARE(dlg.read_inputs()["kinds"].get<int>(), 3);
        // Zero is a valid start and must come back as 0, not be taken for a missing value.
        dlg.start_box()->findChild<QLineEdit*>()->setText("0");
        QCOMPARE(dlg.read_inputs()["start"].get<int>(), 0);
        // OK with a bad entry stays open with the message.
        le->setText("x");
        // With a bad entry, ok() reports the error through the prompter and leaves setting empty,
        // so the caller has nothing to take over.
        dlg.ok();
        QVERIFY(!dlg.setting);
        QCOMPARE(prompter->messages.back().title, QStringLiteral("自動配筋"));
    }

    void auto_rebar_dialog_lists_twelve_groups() {
        ojson res = ojson::object({{"groups", ojson::array()}, {"short", ojson::array()}});
        // Thirteen groups, one more than the dialog lists: a heading, twelve groups and an
        // ellipsis give the 14 lines expected below.
        for (int i = 0; i < 13; ++i)
            res["groups"].push_back({{"mark", "FB" + std::to_string(i + 1)}, {"n", 1}, {"B", 550.0}, {"D", 900.0},
                                     {"m", 5}, {"nst", 2}, {"sp", 200.0}});
        // The run callback returns the prepared result and touches no case, so only the dialog's
        // own display and state are tested.
        AutoRebarDialog dlg(w.get(), beam::AUTO_REBAR_DEFAULT,
                            {[&](const ojson&, bool) { return std::make_pair(res, AutoRebarDialog::Undo{}); },
                             [](const AutoRebarDialog::Undo&) {}});
        dlg.run();
        const QStringList lines = dlg.result_label()->text().split('\n');
        QCOMPARE(lines.size(), 14);
        QCOMPARE(lines[0], QStringLiteral("符号 13 種類を作成しました。"));
        QCOMPARE(lines[1], QStringLiteral("  FB1：550x900  1本  並び5本  ST.2-@200"));
        QCOMPARE(lines[13], QStringLiteral("  …"));
        // Shown after the run, so that the picture includes the list of groups.
        dlg.show();
        QTest::qWait(20);
        QVERIFY(dlg.grab().save(test::screenshot_path("beam_auto_rebar.png")));
        dlg.hide();
        // Set by a run that returned a result; the dialog does not look at the cases themselves.
        QVERIFY(dlg.changed);
        QVERIFY(dlg.undo_button()->isEnabled());
    }

    void auto_rebar_run_undo_and_cancel_on_the_window() {
        // Reads the spans anew on each call, so the same function serves before and after the run.
        auto marks = [&] {
            QStringList m;
            for (const ojson& s : w->case_()["spans"]) m << QString::fromStdString(s.value("mark", std::string()));
            return m;
        };
        const QStringList before = marks();
        const ojson spans_before = w->case_()["spans"];
        // The callbacks lead to the window's own functions, so this run changes the real case,
        // unlike the prepared result in the test above.
        AutoRebarDialog dlg(w.get(), w->auto_rebar,
                            {[&](const ojson& s, bool all) { return w->run_auto_rebar(s, all); },
                             [&](const AutoRebarDialog::Undo& u) { w->undo_auto_rebar(u); }});
        // Typed in the dialog, the prefix must reach both the marks of the spans and the setting
        // stored in the window.
        dlg.prefix_entry()->setText("G");
        dlg.run();
        QCOMPARE(prompter->messages[0].text.left(9), QStringLiteral("表示中の検討データ"));
        QVERIFY(dlg.changed);
        QVERIFY(marks() != before);
        for (const QString& m : marks()) QVERIFY2(m.startsWith('G'), qPrintable(m));
        QCOMPARE(QString::fromStdString(w->auto_rebar["prefix"].get<std::string>()), QStringLiteral("G"));
        QVERIFY(w->dirty());
        dlg.undo();
        // Undo must restore the spans completely, bars included, not only their marks.
        QVERIFY(w->case_()["spans"] == spans_before);
        QCOMPARE(dlg.result_label()->text(), QStringLiteral("自動配筋を元に戻しました。"));
        QVERIFY(!dlg.undo_button()->isEnabled());
        // Run again, then cancel: the arrangement stays in the case.
        dlg.run();
        const ojson arranged = w->case_()["spans"];
        // Cancel gives up the setting but does not undo the run; changed stays true so that the
        // caller still knows the case was altered.
        dlg.cancel();
        QVERIFY(!dlg.setting);
        QVERIFY(dlg.changed);
        QVERIFY(w->case_()["spans"] == arranged);
        // Answering no to the question runs nothing.
        AutoRebarDialog d2(w.get(), w->auto_rebar,
                           {[&](const ojson& s, bool all) { return w->run_auto_rebar(s, all); }, {}});
        // The refusal is queued before run(), which asks at once; the undo callback can stay empty
        // because nothing is arranged.
        prompter->answers = {Prompter::Answer::No};
        d2.run();
        QVERIFY(!d2.changed);
    }

    void case_copy_and_delete() {
        // Added behind the window's first case, so B is at index 1 and C at index 2.
        for (const char* t : {"B", "C"}) {
            ojson c = beam::sample_case();
            c["title"] = t;
            w->cases.push_back(c);
        }
        w->goto_case(1);
        // The queued answer picks the case to copy, here B. The copy goes to the end and is shown,
        // so the index is 3 while the texts count from one and say 4.
        prompter->choice_answers = {1};
        w->dup_case();
        QCOMPARE(w->case_count(), 4);
        QCOMPARE(w->case_title(3), QStringLiteral("B(複製)"));
        QCOMPARE(w->idx(), 3);
        QCOMPARE(w->cb_case_->currentText(), QStringLiteral("4. B(複製)"));
        QCOMPARE(w->lbl_count->text(), QStringLiteral("4 / 4"));
        // With case 3 shown, deleting case 1 keeps the same case shown, now as case 2.
        w->goto_case(2);
        // The cases are now the first one, B, C and the copy. Removing index 0 moves C from 2 to
        // 1, and the shown index has to follow it.
        prompter->choice_answers = {0};
        prompter->answers = {Prompter::Answer::Yes};
        w->del_case();
        QCOMPARE(w->case_count(), 3);
        QCOMPARE(w->idx(), 1);
        QCOMPARE(w->case_title(1), QStringLiteral("C"));
        // Deleting the shown last case shows the new last case.
        w->goto_case(2);
        // Here the shown case itself goes. Index 2 no longer exists among the two left, so the
        // window falls back to 1.
        prompter->choice_answers = {2};
        prompter->answers = {Prompter::Answer::Yes};
        w->del_case();
        QCOMPARE(w->idx(), 1);
        QVERIFY(w->dirty());
    }

    void closing_with_changes_asks_and_a_cancelled_save_keeps_the_window() {
        // The window must be visible first, or the checks of isVisible could not tell a refused
        // close from a successful one.
        w->show();
        w->set_dirty(true);
        prompter->answers = {Prompter::Answer::Yes};
        // An empty name is what a cancelled file dialog returns. Yes to saving followed by no file
        // must stop the close, or the changes would be lost.
        prompter->file_answers = {QString()};
        w->close();
        QVERIFY(w->isVisible());
        QCOMPARE(prompter->messages[0].text, QStringLiteral("変更を保存しますか？"));
        QCOMPARE(prompter->messages[1].kind, QStringLiteral("save_file"));
        // With No the changes are given up and the window may close without asking for a file.
        prompter->answers = {Prompter::Answer::No};
        w->close();
        QVERIFY(!w->isVisible());
    }

    void derived_window_hooks_and_no_bar_table() {
        Derived d;
        d.init(QString());
        QCOMPARE(d.case_title(0), QStringLiteral("派生"));
        // At least one load, since init() must go through the override; the exact number is left
        // open.
        QVERIFY(d.loads >= 1);
        // With the table switched off, the case must not be given one, and the menus that depend
        // on it are missing as well.
        QVERIFY(!d.cases[0].contains("rebar_table"));
        QStringList menus;
        for (QAction* a : d.menuBar()->actions()) menus << a->text();
        for (const char* m : {"自動配筋", "共通条件", "標準性能"}) QVERIFY2(!menus.contains(QString::fromUtf8(m)), m);
        QVERIFY(menus.contains(QStringLiteral("荷重表")));
        const int before = d.loads;
        d.cases.push_back(beam::new_case("B"));
        d.goto_case(1);
        // Changing the case loads it exactly once; a second load would repeat the work of filling
        // the window.
        QCOMPARE(d.loads, before + 1);
    }
};

// Makes a main with a QApplication, which the widgets need. The class with Q_OBJECT is declared in
// a source file, so its moc output has to be included after it.
QTEST_MAIN(BeamAppFileTest)
#include "beam_app_file_test.moc"
