// The stiffness window offscreen: start-up through the launcher's table, the slab-level and
// automatic-dt syncs, the concrete list, an input error, new cases, the three settings dialogs
// changing every case, the recalculation timing of edits and loads, the data file and the Varnolt
// import, and pictures of both tabs, the error state and the dialogs.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

#include <functional>

#include "common/form_services.h"
#include "common/html_pdf.h"
#include "common/pdf_doc.h"
#include "common/print_settings.h"
#include "common/report_output.h"
#include "common/rebar_table_dialog.h"
#include "core/data_file.h"
#include "core/numbers.h"
#include "launcher/suite_window.h"
#include "launcher/tool_mode.h"
#include "tests/support/test_support.h"
#include "tests/tools/tool_window_test.h"
#include "tools/stiff/stiff_app.h"
#include "tools/stiff/stiff_canvas.h"
#include "tools/stiff/stiff_case.h"
#include "tools/stiff/stiff_report.h"
#include "tools/stiff/stiff_std.h"

using namespace torvi;
using namespace torvi::stiff;

namespace {

// Runs `f` on the dialog of type D once it is open (the window's command waits in exec()).
template <class D>
void when_open(std::function<void(D*)> f, int tries = 200) {
    // Looks once after 10 ms and then up to 200 times more, so about two seconds in total. The
    // call returns at once and the timers fire inside the dialog's own exec() loop, so when_open()
    // has to come before the command that opens the dialog. Both captures are copies because the
    // caller's arguments are gone by then.
    QTimer::singleShot(10, [f, tries] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<D*>(w); d && d->isVisible()) {
                // `f` has to close the dialog, here by clicking OK or cancel; otherwise exec()
                // keeps running and the command under test does not return.
                f(d);
                return;
            }
        // When the tries run out nothing is reported and `f` has not run. Tests therefore check a
        // value set inside `f` or an effect of the dialog afterwards.
        if (tries > 0) when_open<D>(f, tries - 1);
    });
}

// A value that is not a string gives an empty QString instead of the exception get<std::string>()
// would throw, so a wrong type shows up as a failed comparison.
QString s(const ojson& v) { return v.is_string() ? QString::fromStdString(v.get<std::string>()) : QString(); }

}  // namespace

// QtTest runs the private slots as tests, with init() before and cleanup() after each one, and
// once per row where a slot of the same name with _data exists. The standard table and the
// judgement limit are reached through free functions and outlive a window, which is why init()
// resets both. The static helpers build cases and files and drive the window's fields by object
// name.
class StiffAppTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempSettings> home_;

    // An empty path leaves the window on its sample case; otherwise init() loads the file. The
    // window is destroyed with the returned pointer at the end of the test, so two windows can be
    // open together, as in the round-trip test.
    std::unique_ptr<StiffApp> open(const QString& path = {}) {
        auto w = std::make_unique<StiffApp>();
        w->init(path);
        w->show();
        return w;
    }
    // Fields are found by object name, "var:" plus the key, with a dot for nested keys such as
    // "top.dt". The result is null when there is no such field of this widget type.
    static QLineEdit* entry(StiffApp& w, const QString& key) { return w.findChild<QLineEdit*>("var:" + key); }
    static QComboBox* combo(StiffApp& w, const QString& key) { return w.findChild<QComboBox*>("var:" + key); }
    // Sends real key events, so the field emits textEdited as for a user, which setText() would
    // not. An empty `text` leaves the field cleared. A failed QVERIFY2 here returns from this
    // helper alone; the calling test goes on.
    static void type(StiffApp& w, const QString& key, const QString& text) {
        QLineEdit* e = entry(w, key);
        QVERIFY2(e, qPrintable(key));
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        if (!text.isEmpty()) QTest::keyClicks(e, text);
    }
    // Side 0 is the top. Layers count from 1 and the automatic fields start at layer 2, so layer 2
    // is index 0 and layer 3 is index 1; layer 1 has no entry here.
    static QString auto_dt(StiffApp& w, int side, int layer) { return w.dt_auto[size_t(side)][size_t(layer - 2)]->text(); }
    // A second file in the same directory needs its own name, or it overwrites the first; the
    // tests that hold two files at once pass "own.rbs" and "proj.rbs".
    static QString rbs(const QTemporaryDir& d, const ojson& data, const QString& name = "t.rbs") {
        const QString p = d.filePath(name);
        write_json_file(p, data, 1);
        return p;
    }
    // A case that calculates: 400 × 700 with three bars top and bottom. `fc` is set before
    // resolve_props() so that the call works on the wanted concrete and not on the one new_case()
    // starts with.
    static ojson plain_case(const std::string& title, const std::string& fc = "Fc24") {
        ojson c = new_case(title);
        c["b"] = 400.0;
        c["D"] = 700.0;
        c["fc"] = fc;
        resolve_props(c);
        c["top"]["n1"] = 3;
        c["bot"]["n1"] = 3;
        return c;
    }
    // The tool's own file format, recognised by its "app" value. The limit is a parameter because
    // several tests need one other than 1.0 to see whether loading or refusing a file changes it.
    static ojson data_file(const std::vector<ojson>& cases, double limit = 1.0) {
        return ojson{{"app", "RCStiff"}, {"version", 1}, {"cases", cases}, {"judge_limit", limit}};
    }
    // Three beams, each with a purpose: "<&>" has a name that must be escaped in HTML, B0 has no
    // width and must make no case, and G2 is a plain beam without a slab. The common Ec of 0 makes
    // the import work Ec out from Fc and gamma.
    static ojson varnolt() {
        return ojson::parse(R"({"title":"P","common":{"gamma":23,"Ec":0,"wall_method":4},"beams":[
          {"name":"<&>","b":400,"D":700,"Fc":30,"ba":580,"ts":220,"drop":0,
           "top":{"n1":3,"dia":25,"dt":60},"bot":{"n1":3,"dia":25,"dt":60}},
          {"name":"B0","b":0,"D":600},
          {"name":"G2","b":500,"D":800,"Fc":27,"top":{"n1":4,"dia":29,"dt":70},"bot":{"n1":4,"dia":29,"dt":70}}]})");
    }

private slots:
    // The temporary settings come first, so that after std_reset() the table is taken from the
    // empty folder and not from the settings of the person running the tests.
    void init() {
        home_ = std::make_unique<test::TempSettings>();
        std_reset();
        form_services::judge_reset();
    }
    // The table is dropped while the temporary settings still exist; nothing read from them is
    // carried into the next test.
    void cleanup() {
        std_reset();
        home_.reset();
    }

    // The only test here that builds the window through the registry with no file; most others
    // call open(). It also pins what a user sees first: title, sample results, steps and drawing.
    void toolModeOpensWithTheSampleCase() {
        test::RecordingPrompter rp;
        std::unique_ptr<StiffApp> w;
        test::build_from_registry<StiffApp>("stiff", {}, w);
        // A failed check inside the helper returns from the helper alone and may leave `w` null,
        // so the test has to stop here before using it.
        if (QTest::currentTestFailed()) return;
        QCOMPARE(w->case_count(), 1);
        QCOMPARE(w->case_title(0), QString("サンプル"));
        QCOMPARE(w->windowTitle(), QString("無題 - RC梁 剛度増大率"));
        // Sample: φI rounded up at three decimals from 1.87425…
        QVERIFY(!w->result.is_null());
        // The labels have no names to look up, so the texts of the whole table are collected and
        // searched for the expected value.
        QStringList cells;
        for (QLabel* l : w->tb_phi->findChildren<QLabel*>()) cells << l->text();
        QVERIFY2(cells.contains("1.260"), qPrintable(cells.join("|")));  // φw = 567000/450000
        QVERIFY(!w->txt_steps->toPlainText().isEmpty());
        QVERIFY(!w->cv_sec->ops().empty());
        // Polled, because the minimum size may be set only once the event loop has run after
        // start-up.
        QTRY_COMPARE(w->minimumWidth(), 960);
        QVERIFY(w->minimumHeight() > 0);
        QVERIFY(rp.messages.empty());
    }

    // The tile and an .rbs file of the launcher start the stiffness tool (whose window the test
    // above builds as tool mode does).
    void launcherTileAndFileStartTheStiffnessTool() {
        test::check_launcher_starts("stiff", "梁 剛度.rbs");
    }

    // The recording prompter takes the error message in place of a modal box, which would
    // otherwise block the test.
    void unreadableFileKeepsTheSample() {
        test::RecordingPrompter rp;
        std::unique_ptr<StiffApp> w;
        test::check_unreadable_file_keeps_the_sample<StiffApp>(
            "stiff", "rbs", rp, {QString("サンプル"), std::nullopt, QString("RC梁 剛度増大率")}, w);
    }

    // The case is read straight after typing, without recalc(): edits reach current() at once and
    // only the calculation waits. Ticking overwrites the 50 with 0, and unticking enables the
    // field again but does not bring the 50 back.
    void flushTickSetsTheDropToZeroAndGreysItOut() {
        auto w = open();
        QCheckBox* flush = w->findChild<QCheckBox*>("var:slab_flush");
        flush->setChecked(false);
        QVERIFY(w->e_drop->isEnabled());
        type(*w, "drop", "50");
        QCOMPARE(w->current()["drop"], ojson(50.0));
        flush->setChecked(true);
        QCOMPARE(w->e_drop->text(), QString("0"));
        QVERIFY(!w->e_drop->isEnabled());
        QCOMPARE(w->current()["drop"], ojson(0.0));
        flush->setChecked(false);
        QVERIFY(w->e_drop->isEnabled());
        QCOMPARE(w->e_drop->text(), QString("0"));
    }

    void lightweightConcreteTakesTheTableValues() {
        auto w = open();
        combo(*w, "fc")->setCurrentText("軽Fc24");
        // Lightweight Fc24: γc 19; E = 3.35·(19/24)²·(24/60)^(1/3) = 1.54… ×10⁴, to six digits.
        const StdRow row = std_default_row("軽量", 24);
        // The table holds E in units of 10⁴, hence the factor 10000 for the case's Ec. The last
        // check allows 1e-5 because a value near 1.547 kept to six digits can be off by up to
        // 5e-6.
        QCOMPARE(row.gamma, 19.0);
        QCOMPARE(w->current()["gamma"], ojson(19.0));
        QCOMPARE(w->current()["Ec"].get<double>(), row.E * 10000);
        QVERIFY(std::abs(row.E - 3.35 * (19.0 / 24) * (19.0 / 24) * std::cbrt(0.4)) < 1e-5);
    }

    // Goes into the error state and out again, since leaving it must bring back the result table
    // and drawing as well as hide the message. recalc() is called directly so that the test does
    // not depend on the delay after an edit.
    void clearedWidthShowsTheErrorAndEmptiesStepsAndSection() {
        auto w = open();
        type(*w, "b", "");
        w->recalc();
        QVERIFY(w->lbl_err->isVisibleTo(w.get()));
        QCOMPARE(w->lbl_err->text(), QString("入力エラー：梁幅 b・梁せい D を入力してください"));
        QVERIFY(!w->res_top->isVisibleTo(w.get()));
        QVERIFY(w->txt_steps->toPlainText().isEmpty());
        QVERIFY(w->txt_steps->isReadOnly());
        QVERIFY(w->cv_sec->ops().empty());
        // The first tab is brought forward and pending events are handled before the grab, so that
        // the picture shows the finished layout.
        w->nb->setCurrentIndex(0);
        QCoreApplication::processEvents();
        w->grab().save(test::screenshot_path("stiff_error.png"));
        type(*w, "b", "600");
        w->recalc();
        QVERIFY(!w->lbl_err->isVisibleTo(w.get()));
        QVERIFY(w->res_top->isVisibleTo(w.get()));
        QVERIFY(!w->cv_sec->ops().empty());
    }

    // The automatic dt of layers 2 and 3: dt + pitch·(layer − 1), the pitch the engine uses.
    void automaticDtFollowsTheBarSize_data() {
        QTest::addColumn<QString>("dia");
        QTest::addColumn<QString>("dt");
        QTest::addColumn<QString>("layer2");
        QTest::addColumn<QString>("layer3");
        // D32: default pitch 84, 140 + 84 and 140 + 168.
        QTest::newRow("D32") << "D32" << "140" << "224" << "308";
        // Without a dt there is nothing to add the pitch to, so both fields stay blank; they must
        // not show 84 and 168.
        QTest::newRow("blank dt") << "D32" << "" << "" << "";
        // D13 of an older file: 14 outer + clear 25 = 39; D10: 11 + 25 = 36.
        QTest::newRow("D13 fallback") << "D13" << "100" << "139" << "178";
        // The half millimetre has to survive: 50.5 + 36 = 86.5 and 50.5 + 72 = 122.5.
        QTest::newRow("D10 fallback") << "D10" << "50.5" << "86.5" << "122.5";
    }
    // The bar size comes from the file and dt is typed, so the fields must follow both sources.
    // The last check makes sure the layer 2 field cannot be edited, as its text is derived.
    void automaticDtFollowsTheBarSize() {
        QFETCH(QString, dia);
        QFETCH(QString, dt);
        QFETCH(QString, layer2);
        QFETCH(QString, layer3);
        QTemporaryDir d;
        ojson c = plain_case("t");
        c["dia"] = dia.toStdString();
        auto w = open(rbs(d, data_file({c})));
        type(*w, "top.dt", dt);
        w->recalc();
        QCOMPARE(auto_dt(*w, 0, 2), layer2);
        QCOMPARE(auto_dt(*w, 0, 3), layer3);
        QVERIFY(!w->dt_auto[0][0]->isEnabled());
    }

    // Materials, method, wall option and bar table come from the shown case, while dimensions and
    // bar counts start empty. The new case therefore shows the missing-width error until it is
    // filled in.
    void newCaseCarriesOverTheShownCase() {
        auto w = open();
        w->current()["rebar_table"] = ojson::parse(R"([["D32","SD390",90.0]])");
        // The table lives in two places, the window and the case; both are set here so that they
        // agree, as they do after the bar table dialog.
        w->rebar_table = w->current()["rebar_table"];
        w->current()["i_method"] = "精算法";
        w->add_case();
        QCOMPARE(w->case_count(), 2);
        const ojson& c = w->current();
        QCOMPARE(s(c["title"]), QString("検討2"));
        QCOMPARE(c["fc"], ojson("Fc33"));
        QCOMPARE(c["dia"], ojson("D32"));
        QCOMPARE(c["Ec"], w->cases[0]["Ec"]);
        QCOMPARE(c["i_method"], ojson("精算法"));
        QCOMPARE(c["wall"], w->cases[0]["wall"]);
        QCOMPARE(c["rebar_table"], *w->rebar_table);
        QCOMPARE(c["b"], ojson(0.0));
        QCOMPARE(c["koshi_t"], ojson(0.0));
        QCOMPARE(c["top"]["n1"], ojson(""));
        QVERIFY(w->lbl_err->text().contains("梁幅 b・梁せい D"));
    }

    // 新規作成 carries over from the case shown before, keeps the window's bar table and brings the
    // limit back to 1.00.
    void newFileCarriesOverAndKeepsTheBarTable() {
        // The file brings a limit of 0.9 and a D25 pitch of 70, both different from the defaults,
        // so that a reset and a carry-over can be told apart.
        test::RecordingPrompter rp;
        QTemporaryDir d;
        ojson a = plain_case("a", "Fc30");
        a["rebar_table"] = ojson::parse(R"([["D25","SD345",70.0]])");
        auto w = open(rbs(d, data_file({a}, 0.9)));
        QVERIFY(w->rebar_table);
        w->new_file();
        QCOMPARE(w->case_count(), 1);
        QCOMPARE(w->case_title(0), QString("検討1"));
        QCOMPARE(w->current()["fc"], ojson("Fc30"));
        QCOMPARE(w->current()["rebar_table"], a["rebar_table"]);
        QCOMPARE(w->current()["b"], ojson(0.0));
        QVERIFY(w->path().isEmpty());
        QVERIFY(!w->dirty());
        QCOMPARE(form_services::judge_limit(), 1.0);
        QVERIFY(w->rebar_table);
    }

    // Case a has a parapet and case b a slab, so the chosen methods have something to act on in
    // both. Only a is shown; b proves that the settings reach cases that are not on screen.
    void commonDialogReachesEveryCase() {
        QTemporaryDir d;
        ojson a = plain_case("a");
        a["koshi_t"] = 150.0;
        a["koshi_h"] = 500.0;
        // The short form "2" must be matched to the full option text in the dialog, which
        // `preselected` checks.
        a["wall"] = "2";
        ojson b = plain_case("b");
        b["ts"] = 150.0;
        b["ba_l"] = 500.0;
        auto w = open(rbs(d, data_file({a, b})));
        bool preselected = false;
        when_open<CommonDialog>([&](CommonDialog* dlg) {
            // Stored and checked after the dialog has closed. It starts false, so the test also
            // fails if the dialog did not open.
            preselected = dlg->button(CommonDialog::WALL, "断面積と幅が等しい長方形に置換")->isChecked();
            dlg->grab().save(test::screenshot_path("stiff_common_dialog.png"));
            dlg->button(CommonDialog::I_METHOD, "精算法")->setChecked(true);
            dlg->button(CommonDialog::WALL, "形状どおりに計算")->setChecked(true);
            dlg->button(CommonDialog::AQ_METHOD, "部材断面のみ")->setChecked(true);
            dlg->button(CommonDialog::AN_METHOD, "部材断面のみ")->setChecked(true);
            dlg->ok_button()->click();
        });
        w->edit_common();
        QVERIFY(preselected);
        QVERIFY(w->dirty());
        QVERIFY(w->windowTitle().startsWith("*"));
        // The choices are confirmed through the engine as well as the stored text: the exact
        // method makes phI equal phI_exact, and the member section alone gives phQ = 1.0 and phn
        // equal to phrn.
        for (const ojson& c : w->cases) {
            QCOMPARE(c["wall"], ojson("1：形状どおりに計算"));
            QCOMPARE(c["i_method"], ojson("精算法"));
            const Result R = calculate(c);
            QCOMPARE(R.phI, R.phI_exact);
            QCOMPARE(R.phQ, 1.0);
            QCOMPARE(R.phn, R.phrn);
        }
        QVERIFY(w->txt_steps->toPlainText().contains("精算法"));
    }

    // Both dialogs are changed before cancelling, so a dialog that wrote to the cases while being
    // edited would fail here. `before` is a deep copy, not a reference to the window's list.
    void cancelledDialogsLeaveCasesAndDirtyFlag() {
        auto w = open();
        const std::vector<ojson> before = w->cases;
        when_open<CommonDialog>([](CommonDialog* dlg) {
            dlg->button(CommonDialog::I_METHOD, "精算法")->setChecked(true);
            dlg->cancel_button()->click();
        });
        w->edit_common();
        when_open<RebarTableDialog>([](RebarTableDialog* dlg) {
            dlg->pitch_entry(0)->setText("99");
            dlg->cancel_button()->click();
        });
        w->edit_rebar_table();
        QCOMPARE(w->cases, before);
        QVERIFY(!w->dirty());
    }

    void barPitchMovesLayerTwoInEveryCase() {
        QTemporaryDir d;
        ojson a = plain_case("a");
        a["dia"] = "D32";
        // Two bars in layer 2 make that layer part of the calculation, so it can be read as
        // layers[1] below.
        a["top"]["n2"] = 2;
        a["top"]["dt"] = 140.0;
        ojson b = a;
        b["title"] = "b";
        b["top"]["dt"] = 100.0;
        auto w = open(rbs(d, data_file({a, b})));
        QCOMPARE(auto_dt(*w, 0, 2), QString("224"));
        // Rows of the dialog follow the order of DIAS, so the index of D32 there is also its row
        // number.
        int d32 = -1;
        for (size_t i = 0; i < DIAS.size(); ++i)
            if (DIAS[i] == "D32") d32 = int(i);
        QVERIFY(d32 >= 0);
        bool no_grade = false;
        when_open<RebarTableDialog>([&](RebarTableDialog* dlg) {
            no_grade = dlg->grade_box(0) == nullptr;
            dlg->grab().save(test::screenshot_path("stiff_rebar_dialog.png"));
            dlg->pitch_entry(d32)->setText("90");
            dlg->ok_button()->click();
        });
        w->edit_rebar_table();
        QVERIFY(no_grade);
        QVERIFY(w->dirty());
        // With the pitch at 90, layer 2 is 140 + 90 = 230 and layer 3 is 140 + 180 = 320.
        QCOMPARE(auto_dt(*w, 0, 2), QString("230"));
        QCOMPARE(auto_dt(*w, 0, 3), QString("320"));
        // The two cases differ in dt to show that the pitch is added to each case's own value: 140
        // + 90 = 230 and 100 + 90 = 190.
        const double dts[] = {140, 100};
        for (size_t i = 0; i < 2; ++i) {
            const Result R = calculate(w->cases[i]);
            QCOMPARE(R.layers[1].name, std::string("上端2段目"));
            QCOMPARE(R.layers[1].dist, dts[i] + 90);
            QCOMPARE(w->cases[i]["rebar_table"], *w->rebar_table);
        }
    }

    // OK without a change must leave no trace: no table in the window, no key in the case, and so
    // no unsaved mark for a file the user did not alter.
    void unchangedBarTableLeavesNoChangeMark() {
        auto w = open();
        QVERIFY(!w->dirty());
        when_open<RebarTableDialog>([](RebarTableDialog* dlg) { dlg->ok_button()->click(); });
        w->edit_rebar_table();
        QVERIFY(!w->dirty());
        QVERIFY(!w->rebar_table);
        QVERIFY(!w->current().contains("rebar_table"));
    }

    // The Fc24 case between the two Fc30 cases checks that only cases using the edited row are
    // changed. Column 1 is E in units of 10⁴, so 2.5 becomes an Ec of 25000.
    void stdDialogChangesEveryFc30Case() {
        QTemporaryDir d;
        auto w = open(rbs(d, data_file({plain_case("a", "Fc30"), plain_case("b", "Fc24"), plain_case("c", "Fc30")})));
        const double fc24_E = w->cases[1]["Ec"].get<double>();
        when_open<StdDialog>([](StdDialog* dlg) {
            dlg->grab().save(test::screenshot_path("stiff_std_dialog.png"));
            QCOMPARE(dlg->row_count(), 22);
            dlg->entry(4, 1)->setText("2.5");  // normal Fc30 is the fifth row (18, 21, 24, 27, 30)
            dlg->ok_button()->click();
        });
        w->edit_std();
        QCOMPARE(w->cases[0]["Ec"], ojson(25000.0));
        QCOMPARE(w->cases[2]["Ec"], ojson(25000.0));
        QCOMPARE(w->cases[1]["Ec"].get<double>(), fc24_E);
        QVERIFY(w->dirty());
        // The edit must also reach the settings file, and the rebuilt concrete list must keep its
        // selection.
        const ojson saved = read_json_file(std_path());
        QCOMPARE(saved["rows"][4]["E"], ojson(2.5));
        QCOMPARE(combo(*w, "fc")->count(), 22);
        QCOMPARE(combo(*w, "fc")->currentText(), QString("Fc30"));
    }

    // The rows sit on the borders: ν may be 0 but not 0.5, and κ may not be 0. Text that is no
    // number is refused in the same way.
    void stdDialogRefusesNuAndKappaOutOfRange_data() {
        QTest::addColumn<QString>("nu");
        QTest::addColumn<QString>("kappa");
        QTest::addColumn<bool>("taken");
        QTest::newRow("nu 0.5") << "0.5" << "1.2" << false;
        QTest::newRow("kappa 0") << "0.2" << "0" << false;
        QTest::newRow("nu not a number") << "x" << "1.2" << false;
        QTest::newRow("nu 0") << "0" << "1.2" << true;
    }
    void stdDialogRefusesNuAndKappaOutOfRange() {
        QFETCH(QString, nu);
        QFETCH(QString, kappa);
        QFETCH(bool, taken);
        test::RecordingPrompter rp;
        // `owner` is declared before the dialog so that it is destroyed after it. In the other
        // order the parent would delete a child that lives on the stack.
        QWidget owner;
        StdDialog dlg(&owner);
        dlg.nu_entry()->setText(nu);
        dlg.kappa_entry()->setText(kappa);
        // The dialog is not run with exec(); clicking OK is enough for the check. result() stays
        // empty when the input is refused and holds the table when it is taken.
        dlg.ok_button()->click();
        QCOMPARE(bool(dlg.result()), taken);
        if (taken) {
            QCOMPARE(dlg.result()->nu, 0.0);
            QVERIFY(rp.messages.empty());
        } else {
            QCOMPARE(rp.messages.size(), size_t(1));
            QCOMPARE(rp.messages[0].title, QString("標準性能"));
            QCOMPARE(rp.messages[0].text, QString("γc・E・κ は正の数値、ν は 0 以上 0.5 未満で入力してください。"));
        }
    }

    // Saves a table that differs from the defaults first, so that a reset leaking through cancel
    // would show. Reset may change the dialog's fields, but not the table in memory, the file or
    // the cases.
    void resetThenCancelLeavesTableAndFile() {
        StdTable t = std_defaults();
        t.rows[4].E = 2.5;
        t.nu = 0.25;
        QVERIFY(std_save(t));
        const QByteArray bytes = test::read_bytes(std_path());
        auto w = open();
        const std::vector<ojson> before = w->cases;
        when_open<StdDialog>([](StdDialog* dlg) {
            QCOMPARE(dlg->entry(4, 1)->text(), QString("2.5"));
            dlg->reset_button()->click();
            QCOMPARE(dlg->entry(4, 1)->text(), QString::fromStdString(fmt_g(std_default_row("普通", 30).E)));
            QCOMPARE(dlg->nu_entry()->text(), QString("0.2"));
            dlg->cancel_button()->click();
        });
        w->edit_std();
        QCOMPARE(*std_table(), t);
        QCOMPARE(test::read_bytes(std_path()), bytes);
        QCOMPARE(w->cases, before);
        QVERIFY(!w->dirty());
    }

    void unwritableSettingsWarnAndTheCasesAreRecalculated() {
        test::RecordingPrompter rp;
        QTemporaryDir d;
        // A plain file stands where a folder would be needed, so no settings folder can be created
        // below it and saving fails. Both variables are redirected to cover the platforms, and
        // std_reset() then drops the table held from before.
        const QString blocker = d.filePath("file");
        QVERIFY(test::write_bytes(blocker, "x"));
        test::ScopedEnv appdata("APPDATA", blocker + "/below");
        test::ScopedEnv home("HOME", blocker + "/below");
        std_reset();
        auto w = open();
        const int before = w->recalc_count;
        when_open<StdDialog>([](StdDialog* dlg) {
            dlg->kappa_entry()->setText("1.5");
            dlg->ok_button()->click();
        });
        // A failed save costs only the file: there is one warning, and the new κ still applies to
        // the table in memory and to the cases.
        w->edit_std();
        QCOMPARE(rp.messages.size(), size_t(1));
        QCOMPARE(rp.messages[0].title, QString("標準性能"));
        QCOMPARE(rp.messages[0].text, QString("標準性能を保存できませんでした（このPCの設定フォルダ）。"));
        QCOMPARE(w->current()["kappa"], ojson(1.5));
        QCOMPARE(std_table()->kappa, 1.5);
        QVERIFY(w->recalc_count > before);
        QVERIFY(!w->result.is_null());
    }

    void aBurstOfEditsGivesOneRecalculationAndLoadingNone() {
        QTemporaryDir d;
        auto w = open(rbs(d, data_file({plain_case("a"), plain_case("b")})));
        // Waits until no recalculation from opening is pending; it would otherwise be counted
        // below.
        QTRY_VERIFY(w->_after == nullptr);
        int before = w->recalc_count;
        w->goto_case(1);
        QCOMPARE(w->recalc_count, before + 1);  // the load's own
        QVERIFY(w->_after == nullptr);          // filling the form scheduled nothing
        before = w->recalc_count;
        // Twelve key events in all, a Backspace and three digits per field. The count stays put
        // while they arrive, because the event loop has not run, and rises by one when the pending
        // timer fires.
        type(*w, "b", "450");
        type(*w, "D", "720");
        type(*w, "ts", "120");
        QCOMPARE(w->recalc_count, before);
        QVERIFY(w->_after != nullptr);
        QTRY_VERIFY(w->_after == nullptr);
        QCOMPARE(w->recalc_count, before + 1);
        QCOMPARE(w->result["beam"]["b"], ojson(450.0));
    }

    void dataFileRoundTripKeepsTheBytes() {
        test::RecordingPrompter rp;
        QTemporaryDir d;
        ojson a = plain_case("a");
        // Normalising an empty value gives the full table of default pitches, so the file carries
        // a bar table without one being written out here.
        a["rebar_table"] = rebar_table::to_json(rebar_table::normalize(ojson(), rebar_dias(), [](const std::string& x) {
            return default_pitch(x);
        }));
        const QString p = rbs(d, data_file({a, plain_case("b")}, 0.95));
        auto w = open(p);
        QCOMPARE(w->path(), p);
        QCOMPARE(form_services::judge_limit(), 0.95);
        QVERIFY(w->rebar_table);
        // The two files written by the window are compared with each other, not with the first
        // file, which the helper wrote and the window may lay out differently. Reading and writing
        // again must change nothing.
        const QString q = d.filePath("out.rbs");
        QVERIFY(w->_write(q));
        auto w2 = open(q);
        const QString r = d.filePath("again.rbs");
        QVERIFY(w2->_write(r));
        QCOMPARE(test::read_bytes(r), test::read_bytes(q));
        QCOMPARE(read_json_file(q)["judge_limit"], ojson(0.95));
    }

    // A file of the tool's own is opened first, so that there is a path and a limit of 0.9 that
    // the import has to clear. Keeping the path would let a save overwrite that file with the
    // imported beams.
    void varnoltImportHasNoPathAndSaveAsksForAName() {
        test::RecordingPrompter rp;
        QTemporaryDir d;
        const QString own = rbs(d, data_file({plain_case("a")}, 0.9), "own.rbs");
        const QString proj = rbs(d, varnolt(), "proj.rbs");
        const QByteArray bytes = test::read_bytes(proj);
        auto w = open(own);
        QCOMPARE(form_services::judge_limit(), 0.9);
        w->open_file(proj);
        QVERIFY(rp.messages.empty());
        QCOMPARE(w->case_titles(), QStringList({"<&>", "G2"}));
        QCOMPARE(w->current()["mark"], ojson("<&>"));
        QVERIFY(w->path().isEmpty());
        QCOMPARE(w->windowTitle(), QString("無題 - RC梁 剛度増大率"));
        QCOMPARE(form_services::judge_limit(), 1.0);
        QVERIFY(!w->rebar_table);
        // Fc30 with common γ 23 and Ec 0: Ec = 33500·(23/24)²·(30/60)^(1/3).
        QVERIFY(std::abs(w->current()["Ec"].get<double>() - 33500 * std::pow(23.0 / 24, 2) * std::cbrt(0.5)) < 1e-6);
        QCOMPARE(w->cb_case()->currentText(), QString("1. <&>"));
        w->set_dirty(true);
        // With no path, save() must ask. The prompter gives no name, so it returns false, and the
        // project file must still have its original bytes.
        QVERIFY(!w->save());  // asked for a name; none given
        QCOMPARE(rp.messages.size(), size_t(1));
        QCOMPARE(rp.messages[0].kind, QString("save_file"));
        QCOMPARE(test::read_bytes(proj), bytes);
        QVERIFY(w->path().isEmpty());
    }

    // An empty reason means that only the common first line of the message is checked, as the rest
    // comes from the failed read of the unknown bar key "x".
    void refusedFilesKeepCasesPathAndLimit_data() {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("reason");
        QTest::newRow("neither key") << R"({"title":"x"})" << "剛度増大率のデータではありません";
        QTest::newRow("empty cases") << R"({"app":"RCStiff","cases":[]})" << "検討データがありません";
        QTest::newRow("bad bar key") << R"({"beams":[{"name":"a","b":300,"D":600,"top":{"n1":2,"x":1}}]})" << "";
        QTest::newRow("other tool") << R"({"app":"RCBond","cases":[{"title":"x"}]})" << "「RC梁 付着の検討」のデータファイルです";
    }
    // A refused file must change nothing, so a file has to be read and checked in full before it
    // replaces the cases. The starting file has two cases and a limit of 0.9 to make a partial
    // change visible.
    void refusedFilesKeepCasesPathAndLimit() {
        QFETCH(QString, content);
        QFETCH(QString, reason);
        test::RecordingPrompter rp;
        QTemporaryDir d;
        const QString own = rbs(d, data_file({plain_case("a"), plain_case("b")}, 0.9), "own.rbs");
        auto w = open(own);
        const std::vector<ojson> before = w->cases;
        const QString bad = d.filePath("bad.rbs");
        QVERIFY(test::write_bytes(bad, content.toUtf8()));
        w->open_file(bad);
        QCOMPARE(rp.messages.size(), size_t(1));
        QCOMPARE(rp.messages[0].title, QString("RC梁 剛度増大率"));
        QVERIFY(rp.messages[0].text.startsWith("ファイルを開けませんでした。\n"));
        if (!reason.isEmpty()) QCOMPARE(rp.messages[0].text, "ファイルを開けませんでした。\n" + reason);
        QCOMPARE(w->cases, before);
        QCOMPARE(w->path(), own);
        QCOMPARE(form_services::judge_limit(), 0.9);
    }

    void reportFromTheWindowKeepsEveryCase() {
        QTemporaryDir d;
        auto w = open();
        // Set before the case is copied, so that the report contains a drawing for the <svg check.
        // The copy is needed because open_file() replaces the window's cases.
        w->current()["out_fig"] = true;
        const QString proj = rbs(d, varnolt(), "proj.rbs");
        ojson sample = w->current();
        test::RecordingPrompter rp;
        w->open_file(proj);
        w->cases.insert(w->cases.begin(), sample);
        // Zero width makes this case fail. The report has to print the error in its place and go
        // on, giving four headings and three page breaks between them.
        ojson bad = plain_case("失敗");
        bad["b"] = 0.0;
        w->cases.push_back(bad);
        const QString html = w->build_report();
        QCOMPARE(html, build_report(w->cases));
        QVERIFY(html.contains("&lt;&amp;&gt;"));
        QVERIFY(!html.contains("<&>"));
        QVERIFY(html.contains("<svg"));
        QVERIFY(html.contains("入力エラー：梁幅 b・梁せい D を入力してください"));
        QCOMPARE(html.count("<div class=\"pg\"></div>"), 3);
        QCOMPARE(html.count("<h2"), 4);

        // The preview's case markers: one on each case heading, the selector showing the names
        // as typed.
        w->_refresh_case_list();
        // Cases were put into the list directly, so the selector does not know them until it is
        // refreshed.
        const QStringList names = report_output::_data_names(w.get());
        QCOMPARE(names.size(), 4);
        QCOMPARE(names[1], QString("2. <&>"));
        QStringList titles;  // what the preview takes of the selector: the text after "N. "
        // Cuts after the first ". ", so "2. <&>" gives "<&>" and a title that contains ". " itself
        // stays whole.
        for (const QString& n : names) titles << n.mid(n.indexOf(". ") + 2);
        const QString marked = report_output::_mark_data(print_settings::apply(html), titles);
        for (int i = 0; i < 4; ++i) QVERIFY2(marked.contains(report_output::marker_span(i)), qPrintable(QString::number(i)));

        // Only the PDF part needs a browser, so the skip comes after the HTML checks, which run on
        // every machine.
        if (QStandardPaths::findExecutable("chromium").isEmpty() && QStandardPaths::findExecutable("google-chrome").isEmpty())
            QSKIP("no Chromium on this machine");
        auto doc = test::report_pdf(marked, d, "stiff");
        QVERIFY(doc);
        // A page break lies between the four cases, so there are at least four pages; a long case
        // may add more.
        QVERIFY(doc->page_count() >= 4);
        for (int i = 0; i < doc->page_count(); ++i)
            QVERIFY(doc->render(i, 1.5).save(test::screenshot_path(QStringLiteral("stiff_window_report_p%1.png").arg(i + 1))));
    }

    // The window size is fixed first, since the check on the form's height below depends on it.
    void pictures() {
        auto w = open();
        w->resize(1080, 700);
        for (int i = 0; i < w->nb->count(); ++i) {
            w->nb->setCurrentIndex(i);
            // Lets the pending layout and paint events of the new tab run before the picture is
            // taken.
            QTest::qWait(0);
            w->grab().save(test::screenshot_path(QString("stiff_sample_tab%1.png").arg(i + 1)));
        }
        QVERIFY(!w->cv_sec->ops().empty());
        // The form fits: the whole of it lies inside the left pane.
        QVERIFY(w->inner->height() <= w->form_scroll->viewport()->height() + 2);
    }
};

// Provides main() with a QApplication, which the widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this .cpp and not in a header.
QTEST_MAIN(StiffAppTest)
#include "stiff_app_test.moc"
