// The joint window offscreen: start-up (six samples, an unreadable file, the fixed size), loads
// that are never edits, the enabled-state rules, the list values and mark boxes, the computed dt
// labels, the common conditions passed to every case, the bar dialog, 新規作成, the plan through
// its drawing operations, the summary, result trees and steps from the joint views, the row
// banding and fixed columns, and pictures of every input tab, the common conditions, the plan and
// the result tabs.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QStandardPaths>
#include <QHeaderView>
#include <QTextEdit>
#include <QTreeWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "common/conditions/judge.h"
#include "common/rebar_table_dialog.h"
#include "common/report_output.h"
#include "common/html_pdf.h"
#include "common/screen.h"
#include "common/theme.h"
#include "core/data_file.h"
#include "launcher/suite_window.h"
#include "launcher/tool_mode.h"
#include "tests/support/test_support.h"
#include "tests/tools/tool_window_test.h"
#include "common/pdf_doc.h"
#include "common/pdf_viewer.h"
#include "tests/tools/rcjoint/ss7_fixture.h"
#include "tools/rcjoint/joint_calc.h"
#include "tools/rcjoint/ss7_import.h"
#include "tools/rcjoint/joint_report.h"
#include "tools/rcjoint/joint_steps.h"
#include "tools/rcjoint/joint_views.h"
#include "tools/rcjoint/rcjoint_app.h"

using namespace torvi;
using namespace torvi::rcjoint;

namespace {

// An empty path starts the window on its six samples. The window is shown because several tests
// need real geometry, keyboard focus or resize events. The returned pointer owns the window, which
// closes when the test ends.
std::unique_ptr<JointApp> open_window(const QString& path = {}) {
    auto w = std::make_unique<JointApp>();
    w->init(path);
    w->show();
    return w;
}

// Keys are dotted paths into the case, so "L.bb" is the input for case["L"]["bb"]. The lookup uses
// at(), so a misspelt key does not quietly yield a new empty entry.
QWidget* input(JointApp& w, const QString& key) { return w.vars.at(key).widget; }
// The cast gives null when the key belongs to another kind of widget, and the callers dereference
// the result without a check, so the key must name a line edit here and a combo box in the next
// helper.
QLineEdit* entry(JointApp& w, const QString& key) { return qobject_cast<QLineEdit*>(input(w, key)); }
QComboBox* combo(JointApp& w, const QString& key) { return qobject_cast<QComboBox*>(input(w, key)); }
// Finds a label by object name. The prefixes in use are "none:" for a beam's status, "calc:" for a
// computed value and "dt:" for a layer depth, each followed by the input's key.
QLabel* label(JointApp& w, const QString& name) { return w.findChild<QLabel*>(name); }

// A stored value written into the shown case, then the case shown again (as a file load would).
void put(JointApp& w, const std::vector<std::pair<QString, ojson>>& values) {
    // The values go straight into the case data and not through the widgets, so the window sees a
    // load and not an edit. That is why tests can still demand a window that is not dirty after
    // this call.
    for (const auto& [k, v] : values) form::set(w.case_(), k, v);
    w.load_case();
}

// Collects the texts in drawing order, as whole strings with their line breaks. Passing a font
// keeps only the texts drawn in it, which lets a test look at the small texts without the rest.
QStringList plan_texts(JointApp& w, std::optional<PlanCanvas::Font> font = std::nullopt) {
    QStringList out;
    for (const auto& op : w._plan_cv->ops)
        if (op.kind == PlanCanvas::Op::Text && (!font || op.font == *font)) out << op.text;
    return out;
}

// Returns the first text that matches as a whole, or null. The pointer leads into the canvas's own
// list of operations, so it must not be kept across a redraw or a resize.
const PlanCanvas::Op* plan_text(JointApp& w, const QString& text) {
    for (const auto& op : w._plan_cv->ops)
        if (op.kind == PlanCanvas::Op::Text && op.text == text) return &op;
    return nullptr;
}

void show_plan(JointApp& w) {
    // The order matters: the tab comes to the front, the events give the canvas its laid-out size,
    // and then the plan is drawn. A canvas that is still too small holds no operations at all, so
    // drawing first could leave nothing to check.
    w.rnb->setCurrentWidget(w._plan_tab);
    QApplication::processEvents();
    w._draw_plan();
}

ojson beam_list_g1() {
    // G1's end R meets a joint on its left side L.
    return ojson{{"G1",
                  {{"bb", 500.0}, {"Db", 800.0}, {"dia", "D29"},
                   {"R", {{"t", ojson::array({4, 2})}, {"b", ojson::array({4})}, {"dtt", 90.0}, {"dtb", 95.0}}}}}};
}

// Each row sets case values, shows the case and expects inputs enabled or disabled.
struct StateRow {
    // The name becomes the test row's tag. Inputs whose state is not of interest are simply left
    // out of both lists, so a row says nothing about them.
    const char* name;
    std::vector<std::pair<QString, ojson>> values;
    std::vector<QString> on, off;
};

// The rows live in one static vector because the data slot hands over just an index, and the test
// slot looks the row up again. Both must therefore see the same order. Values not named in a row
// keep those of sample 1, for example its absent U and D beams.
const std::vector<StateRow>& state_rows() {
    static const std::vector<StateRow> rows{
        {"both X beams absent",
         {{"L.none", true}, {"R.none", true}, {"U.none", false}},
         {"Y.pos.QD", "modeY", "hny"},
         {"X.pos.QD", "modeX", "modeXn", "ldhX", "hnx", "X.pos.Tu", "X.neg.Mb2", "X.pos.hc", "L.span", "R.bb"}},
        {"first stage skipped under 旧規準",
         {{"skip_short", true}, {"std", "旧規準"}},
         {"modeX", "L.ov.Tut", "L.span"},
         {"ldhX", "phiAX", "X.pos.QD", "L.ov.jt"}},
        {"first stage skipped under 新規準",
         {{"skip_short", true}, {"std", "新規準"}},
         {"ldhX", "phiAX"},
         {"X.pos.QD"}},
        {"first stage skipped under 新規準 without direct input",
         {{"skip_short", true}, {"std", "新規準"}, {"use_ov", false}},
         {"ldhX", "modeX"},
         {"phiAX", "DbcX"}},
        {"both stages skipped",
         {{"skip_short", true}, {"skip_gua", true}},
         {"method", "alpha_s", "alpha_u", "dj_coef", "hdia", "hs", "hsa", "hnx", "sec_direct"},
         {"Dx", "Dy", "fc", "L.span", "L.bb", "R.slab", "ustr", "hny", "sdia", "hu", "ldhX"}},
        {"direct input off",
         {{"use_ov", false}},
         {"X.pos.QD", "X.neg.QD", "modeX", "ldhX"},
         {"L.ov.b2", "L.ov.jt", "R.ov.Tub", "X.pos.Tu", "X.neg.Mb2", "X.pos.hc2", "phiAX", "phiAY", "DbcX", "DbcY"}},
        {"slab not considered",
         {{"slab_none", true}},
         {"slab_none_s", "L.span"},
         {"sdia", "spit", "dts", "L.slab", "R.slab", "L.ov.as", "R.ov.as"}},
        {"no column above: its height only",
         {{"up_none", true}},
         {"hl"},
         {"hu"}},
    };
    return rows;
}

// ---- result trees ---------------------------------------------------------------------------

QTreeWidget* tree(JointApp& w, const QString& name) { return qobject_cast<QTreeWidget*>(w.tabs.at(name)); }
// The tags are stored as one space-separated string in column 0, so "odd ng" gives the two tags
// odd and ng. Skipping empty parts makes a row without tags an empty list and not a list with one
// empty string.
QStringList tags(const QTreeWidgetItem* item) {
    return item->data(0, Qt::UserRole).toString().split(' ', Qt::SkipEmptyParts);
}
const QString SS7_LABEL = QString::fromStdString(std::string(SS7_ROW));

// Sample 1 as an import stores it: SS7's records beside the tool's (negative loading with SS7's
// signs). `failing` raises the beam tension Tu of X正 so far that the guarantee check fails, and
// SS7's own verdict there reads NG as well.
ojson imported_sample(bool failing) {
    ojson c = rcjoint::sample_cases().at(0);
    c["ss7"] = {{"short", {{"X", {{"shape", "十"}, {"kA", 10}, {"phiA", 1}, {"D", 900}, {"bj", 575}, {"QAj", 3544.9},
                                  {"pos", {{"j1", 541.975}, {"ratio", 0.47}}},
                                  {"neg", {{"j1", 568.75}, {"ratio", nullptr}}}}}}},
                {"gua", {{"X", {{"pos", {{"mode", "梁"}, {"k", 1}, {"Tu", 1586}, {"Mb", 1131}, {"Mb2", 1038},
                                         {"jd", failing ? "NG" : "OK"}}},
                                {"neg", {{"mode", "梁"}, {"k", 1}, {"Tu", -250}, {"Tu2", 0}, {"Mb", -900}, {"Mb2", -1100},
                                         {"Qcu", -566.3}, {"QDu", -1846.4}, {"jd", "NG"}}}}}}}};
    // The tension alone would not be enough: with use_ov off the input X.pos.Tu is disabled, so
    // direct input is switched on together with the value.
    if (failing) {
        c["use_ov"] = true;
        c["X"]["pos"]["Tu"] = 6000.0;
    }
    return c;
}

}  // namespace

// Each private slot is one test, and a slot ending in _data supplies the rows for the slot of the
// same name. The tests build their own window and share no state. The prompter is declared before
// the window, so it is in place while the window starts and is destroyed after it.
class JointAppTest : public QObject {
    Q_OBJECT

private slots:
    void toolModeOpensWithTheSixSamples() {
        test::RecordingPrompter rp;
        std::unique_ptr<JointApp> w;
        test::build_from_registry<JointApp>("rcjoint", {}, w);
        // A failed check inside a helper returns from the helper only. Without this line the test
        // would go on and dereference a window that may not have been built.
        if (QTest::currentTestFailed()) return;
        QCOMPARE(w->case_count(), 6);
        QCOMPARE(w->case_title(0), QString("サンプル 8FL X2-Y1（十字形）"));
        QCOMPARE(w->case_title(1), QString("RFL X1-Y1（L形）"));
        QVERIFY(!w->dirty());
        QVERIFY(!w->windowTitle().contains('*'));
        // Start-up ends with exactly one calculation, although filling the inputs touches many
        // widgets.
        QCOMPARE(w->recalc_count, 1);
        QVERIFY(rp.messages.empty());
        // Fitted and fixed: the input tabs plus the 700 px result side and the margins.
        QCOMPARE(w->minimumSize(), w->maximumSize());
        // The 730 is the 700 px result side plus 30 px of margins in all. The width follows the
        // input tabs' size hint, so wider inputs move both sides of the comparison together.
        QCOMPARE(w->width(), w->input_nb->sizeHint().width() + 730);
        QStringList in, out;
        for (int i = 0; i < w->input_nb->count(); ++i) in << w->input_nb->tabText(i);
        for (int i = 0; i < w->rnb->count(); ++i) out << w->rnb->tabText(i);
        QCOMPARE(in, (QStringList{"柱入力", "梁入力", "直接入力"}));
        QCOMPARE(out, (QStringList{"一次設計", "保証設計", "計算過程", "平面配置"}));
        // The frame's notebook is the result notebook: it never finds the input tabs.
        QCOMPARE(w->nb, w->rnb);
        QVERIFY(w->nb != w->input_nb);
        QStringList menus;
        for (QAction* a : w->menuBar()->actions()) menus << a->text();
        QVERIFY(menus.contains("共通条件"));
        QCOMPARE(menus.count("共通条件"), 1);
        // A missing 鉄筋材料 menu fails here too, since indexOf would then give -1 and no valid
        // position is smaller than that.
        QVERIFY(menus.indexOf("共通条件") < menus.indexOf("鉄筋材料"));
    }

    // The launcher's 柱梁接合部 tile starts the joint tool (whose window the test above builds as
    // tool mode does).
    void launcherTileStartsTheJointTool() {
        test::TempSettings settings;
        test::check_launcher_starts("rcjoint");
    }

    void unreadableFileKeepsTheSamples() {
        test::RecordingPrompter rp;
        std::unique_ptr<JointApp> w;
        test::check_unreadable_file_keeps_the_sample<JointApp>(
            "rcjoint", "rcj", rp, {QString("サンプル 8FL X2-Y1（十字形）"), 6, std::nullopt}, w);
    }

    // Showing each sample case is one recalculation and never an edit.
    void loadingEachSampleIsNoEdit() {
        test::RecordingPrompter rp;
        auto w = open_window();
        // The window opens on case 0, so the list starts at 1 and comes back to 0 last. That way
        // each step is a real change of case, and the first sample is also tested as a case
        // returned to.
        for (int i : {1, 2, 3, 4, 5, 0}) {
            const int before = w->recalc_count;
            w->goto_case(i);
            QCOMPARE(w->recalc_count, before + 1);
            QVERIFY2(!w->dirty(), qPrintable(w->case_title(i)));
            QVERIFY(!w->windowTitle().contains('*'));
        }
    }

    void enabledStates_data() {
        QTest::addColumn<int>("row");
        // Passing the index as an int avoids registering StateRow as a type for test data.
        for (size_t i = 0; i < state_rows().size(); ++i) QTest::newRow(state_rows()[i].name) << int(i);
    }
    void enabledStates() {
        QFETCH(int, row);
        const StateRow& r = state_rows()[size_t(row)];
        test::RecordingPrompter rp;
        auto w = open_window();
        put(*w, r.values);
        for (const QString& k : r.on) QVERIFY2(input(*w, k)->isEnabled(), qPrintable(k + " should be enabled"));
        for (const QString& k : r.off) QVERIFY2(!input(*w, k)->isEnabled(), qPrintable(k + " should be disabled"));
        // Enabling and disabling inputs is a display matter and must not mark the file as changed.
        QVERIFY(!w->dirty());
    }

    void absentBeamsShowTheirStatus() {
        test::RecordingPrompter rp;
        auto w = open_window();
        put(*w, {{"L.none", true}, {"R.none", true}});
        QCOMPARE(label(*w, "none:L")->text(), QString("（使用しない）"));
        QCOMPARE(label(*w, "none:R")->text(), QString("（使用しない）"));
        // The sample's U and D beams are absent too; a present one reads blank.
        put(*w, {{"L.none", false}});
        // The status text must go again when the beam returns, otherwise the label would
        // contradict the inputs beside it.
        QCOMPARE(label(*w, "none:L")->text(), QString());
        // The box that switches the beam off has to stay usable, or an absent beam could not be
        // brought back.
        QVERIFY(input(*w, "L.none")->isEnabled());
    }

    // With the section from the beam list, the list values show in grey; the mark box offers the
    // list's marks only, and one the list lacks stays shown.
    void listValuesAndMarkBoxes() {
        test::RecordingPrompter rp;
        auto w = open_window();
        const ojson beams = beam_list_g1();
        w->_set_lists(nullptr, &beams);
        // Turning sec_direct_b off makes the beam list the source of the sections. G9 is
        // deliberately not in the list, so one beam finds its section and the other does not.
        put(*w, {{"sec_direct_b", false}, {"L.name", "G1"}, {"R.name", "G9"}});
        QVERIFY(!w->dirty());
        QCOMPARE(entry(*w, "L.bb")->text(), QString("500"));
        QCOMPARE(entry(*w, "L.Db")->text(), QString("800"));
        // The list's top bars [4, 2] fill the first and second layers, while dtt 90 and dtb 95
        // become the top and bottom depths. They come from G1's end R, as the beam left of a joint
        // meets it with its right end.
        QCOMPARE(entry(*w, "L.nt1")->text(), QString("4"));
        QCOMPARE(entry(*w, "L.nt2")->text(), QString("2"));
        QCOMPARE(entry(*w, "L.dt_top")->text(), QString("90"));
        QCOMPARE(entry(*w, "L.dt_bot")->text(), QString("95"));
        for (const char* k : {"L.bb", "L.Db", "L.dia", "L.nt1", "L.nt2", "L.nt3", "L.nb1", "L.nb2", "L.nb3", "L.dt_top", "L.dt_bot"})
            QVERIFY2(!input(*w, k)->isEnabled(), k);
        // These inputs describe the beam's place at this joint or choose the mark, and the list
        // entry holds none of them, so they stay open while the section is greyed.
        for (const char* k : {"L.span", "L.b1", "L.slab", "L.name"}) QVERIFY2(input(*w, k)->isEnabled(), k);
        QComboBox* mark = combo(*w, "L.name");
        QVERIFY(!mark->isEditable());
        QCOMPARE(mark->currentText(), QString("G1"));
        // Typing into the mark box changes nothing.
        mark->setFocus();
        // A combo box that is not editable takes typed keys as a search for an item beginning with
        // them. No mark begins with ZZ, so neither the shown text nor the stored case may move.
        QTest::keyClicks(mark, "ZZ");
        QCOMPARE(mark->currentText(), QString("G1"));
        QCOMPARE(w->case_()["L"]["name"], ojson("G1"));
        QComboBox* missing = combo(*w, "R.name");
        QVERIFY(!missing->isEditable());
        QCOMPARE(missing->currentText(), QString("G9"));
        // The column mark box is never made a read-only choice.
        QVERIFY(combo(*w, "col_name")->isEditable());
        // A missing mark is not replaced or cleared: the box keeps showing it and the summary
        // names it, so the user can see what to correct.
        QVERIFY(w->lbl_sum->text().contains("リストに無い符号：梁 G9"));
    }

    // With both direct boxes on, a mark chosen from the list leaves the section as it is.
    void directSectionsIgnoreAChangedMark() {
        test::RecordingPrompter rp;
        auto w = open_window();
        const ojson beams = beam_list_g1();
        w->_set_lists(nullptr, &beams);
        w->load_case();
        QComboBox* mark = combo(*w, "L.name");
        QVERIFY(!mark->isEditable());
        QVERIFY(mark->findText("G1") >= 0);
        // The index is set from code, yet it must act like a user's choice: the mark is stored and
        // the file becomes dirty. The list has 500 for G1's width, while the case has to keep its
        // own 400.
        mark->setCurrentIndex(mark->findText("G1"));
        QCOMPARE(w->case_()["L"]["name"], ojson("G1"));
        QVERIFY(w->dirty());
        QCOMPARE(w->case_()["L"]["bb"], ojson(400.0));
        QCOMPARE(entry(*w, "L.bb")->text(), QString("400"));
    }

    void markupInAMissingMarkStaysText() {
        test::RecordingPrompter rp;
        auto w = open_window();
        const ojson cols{{"C2", {{"Dx", 800.0}, {"Dy", 800.0}, {"fc", "Fc30"}}}};
        w->_set_lists(&cols, nullptr);
        put(*w, {{"sec_direct", false}, {"col_name", "<b>C1</b>"}});
        // A label left to detect the format itself would take the tags in the mark for rich text
        // and show a bold C1. Plain text shows the mark exactly as it was stored, which the
        // comparison after this relies on.
        QCOMPARE(w->lbl_sum->textFormat(), Qt::PlainText);
        QCOMPARE(w->lbl_sum->text(), QString("入力エラー：リストに無い符号：柱 <b>C1</b>"));
        QCOMPARE(combo(*w, "col_name")->currentText(), QString("<b>C1</b>"));
        QVERIFY(!w->dirty());
    }

    void computedLabelsBlankAfterAnInputError() {
        test::RecordingPrompter rp;
        auto w = open_window();
        QVERIFY(!label(*w, "calc:L.ov.jt")->text().isEmpty());
        QVERIFY(!label(*w, "calc:X.pos.Tu")->text().isEmpty());
        QVERIFY(label(*w, "calc:X.pos.Qb")->text().isEmpty());
        // Each label shows its own value of the engine's result, with one decimal.
        const CalcResult r = rcjoint::calculate(w->case_(), 1.0);
        // This guards the dereferences below. It also states why the U and Y labels must be blank
        // further down: the sample has beams in X only, so there is no Y result to show.
        QVERIFY(r.X && r.X->beamL && r.X->beamR && !r.Y);
        // The expected texts are rounded the same way as the labels, so 12.34 would have to appear
        // as 12.3.
        auto one = [](double v) { return QString::asprintf("%.1f", v); };
        QCOMPARE(label(*w, "calc:L.ov.b2")->text(), one(r.X->beamL->b2));
        QCOMPARE(label(*w, "calc:R.ov.as")->text(), one(r.X->beamR->as));
        QCOMPARE(label(*w, "calc:R.ov.Tub")->text(), one(r.X->beamR->calc.Tub));
        QCOMPARE(label(*w, "calc:L.ov.Myb")->text(), one(r.X->beamL->calc.Myb));
        QCOMPARE(label(*w, "calc:X.neg.Mb2")->text(), one(r.X->gua_neg.Mb2_c));
        QCOMPARE(label(*w, "calc:X.pos.hc2")->text(), one(r.X->gua_pos.hc2));
        QVERIFY(label(*w, "calc:U.ov.jt")->text().isEmpty());
        QVERIFY(label(*w, "calc:Y.pos.Tu")->text().isEmpty());
        const ojson cols{{"C2", {{"Dx", 800.0}}}};
        w->_set_lists(&cols, nullptr);
        // The column section now has to come from a list holding only C2, while the case asks for
        // C9, so the calculation fails. The recalculation is called directly and no waiting is
        // needed.
        w->case_()["sec_direct"] = false;
        w->case_()["col_name"] = "C9";
        w->recalc();
        QVERIFY(w->lbl_sum->text().startsWith("入力エラー："));
        // Goes through every computed label and not just those checked above, because a value left
        // over from the last good result would look as if it belonged to the failing input.
        for (const auto& l : w->_calc_lbls) QVERIFY2(l.label->text().isEmpty(), qPrintable(l.label->objectName()));
    }

    void computedLayerDepths_data() {
        QTest::addColumn<QString>("dt");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("third");
        // 2nd layer dt + p, 3rd dt + 2p with the table's pitch 49.5 for D19.
        QTest::newRow("dt 100") << "100" << "149.5" << "199";
        // Here 62.5 + 49.5 = 112 must appear without decimals and 62.5 + 99 = 161.5 with one, so
        // the labels drop trailing zeros.
        QTest::newRow("dt 62.5") << "62.5" << "112" << "161.5";
        QTest::newRow("blank dt") << "" << "" << "";
    }
    void computedLayerDepths() {
        QFETCH(QString, dt);
        QFETCH(QString, second);
        QFETCH(QString, third);
        test::RecordingPrompter rp;
        auto w = open_window();
        // The pitch table is common to the whole file, so it is written into every case and not
        // just the shown one, which keeps the cases consistent with each other.
        for (ojson& c : w->cases) c["rebar_table"] = ojson::array({ojson::array({"D19", "SD345", 49.5})});
        // A blank depth is stored as an empty string and not as 0. With 0 the labels would show
        // 49.5 and 99, as if a depth had been given.
        put(*w, {{"L.dia", "D19"}, {"L.dt_top", dt.isEmpty() ? ojson("") : ojson(dt.toDouble())}});
        QCOMPARE(label(*w, "dt:L.nt2")->text(), second);
        QCOMPARE(label(*w, "dt:L.nt3")->text(), third);
        // An edit of dt redraws the labels at once.
        entry(*w, "L.dt_top")->setText("80");
        // 80 + 49.5 = 129.5. The check follows the edit directly, with no event processing
        // between, so the labels cannot depend on the delayed recalculation.
        QCOMPARE(label(*w, "dt:L.nt2")->text(), QString("129.5"));
    }

    // 適用規準 changed while the second of three cases is shown reaches all three and the file.
    void standardReachesEveryCaseAndTheFile() {
        test::RecordingPrompter rp;
        QTemporaryDir d;
        const QString p = d.filePath("三件.rcj");
        std::vector<ojson> s = rcjoint::sample_cases();
        // The file is written without the window, so the cases pass through the real loading path.
        // Three cases are enough to have one before and one after the case on show.
        write_json_file(p, ojson{{"app", "RCJoint"}, {"version", 1}, {"cases", ojson::array({s[0], s[1], s[2]})},
                                 {"judge_limit", 1.0}}, 1);
        auto w = open_window(p);
        QCOMPARE(w->case_count(), 3);
        QVERIFY(!w->dirty());
        w->goto_case(1);
        auto* rb = w->findChild<QRadioButton*>("std:両方");
        QVERIFY(rb);
        rb->click();
        for (const ojson& c : w->cases) QCOMPARE(c["std"], ojson("両方"));
        QVERIFY(w->dirty());
        // Looking at the cases in memory would not prove that the file changed, so it is saved and
        // then read back independently of the window.
        QVERIFY(w->_write(p));
        const ojson back = read_json_file(p);
        QCOMPARE(back["cases"].size(), size_t(3));
        for (const ojson& c : back["cases"]) QCOMPARE(c["std"], ojson("両方"));
    }

    void exampleFlagStaysPerCase() {
        test::RecordingPrompter rp;
        auto w = open_window();
        w->goto_case(2);
        qobject_cast<QCheckBox*>(input(*w, "is_example"))->click();
        // Unlike 適用規準, this flag belongs to one case. The other cases must hold an explicit false:
        // a missing key would read as null here and fail the comparison.
        for (int i = 0; i < w->case_count(); ++i) QCOMPARE(w->cases[size_t(i)]["is_example"], ojson(i == 2));
    }

    void skipReachesEveryCaseAtOnce() {
        test::RecordingPrompter rp;
        auto w = open_window();
        w->goto_case(3);
        w->_judge_win->show_panel();
        auto* cb = w->_judge_win->findChild<QCheckBox*>("skip:skip_short");
        QVERIFY(cb);
        QVERIFY(!cb->isChecked());
        const int before = w->recalc_count;
        cb->click();
        // One click changes all six cases but may cost one recalculation only, and that has to
        // happen at once and not after a quiet time.
        QCOMPARE(w->recalc_count, before + 1);
        for (const ojson& c : w->cases) QCOMPARE(c["skip_short"], ojson(true));
        QVERIFY(w->dirty());
        // The change must reach the shown inputs as well as the data: the first-stage forces are
        // disabled as soon as that stage is skipped.
        QVERIFY(!input(*w, "X.pos.QD")->isEnabled());
    }

    void barDialog_data() {
        QTest::addColumn<bool>("edit");
        QTest::newRow("confirmed unchanged") << false;
        QTest::newRow("pitch changed") << true;
    }
    void barDialog() {
        QFETCH(bool, edit);
        test::RecordingPrompter rp;
        auto w = open_window();
        // Case 1 is not the one on show, so comparing its table also covers cases the dialog was
        // not opened from.
        const ojson before = w->cases[1]["rebar_table"];
        // edit_rebar_table runs a modal dialog and returns only once that is closed, so the answer
        // has to be queued beforehand. The zero timer fires inside the dialog's own event loop,
        // when it is the active modal widget.
        QTimer::singleShot(0, [edit] {
            auto* dlg = qobject_cast<RebarTableDialog*>(QApplication::activeModalWidget());
            QVERIFY(dlg);
            if (edit) dlg->pitch_entry(3)->setText("60");
            dlg->ok_button()->click();
        });
        w->edit_rebar_table();
        // Pressing OK alone is not an edit: the file becomes dirty only if the table differs. Row
        // 3 of the dialog is D19, whose new pitch of 60 must then be found in every case.
        QCOMPARE(w->dirty(), edit);
        if (edit)
            for (const ojson& c : w->cases) QCOMPARE(rebar_table::lookup(c["rebar_table"], "D19").pitch, std::optional<double>(60));
        else
            QCOMPARE(w->cases[1]["rebar_table"], before);
    }

    void newFileKeepsTheLists() {
        test::RecordingPrompter rp;
        auto w = open_window();
        const ojson cols{{"C2", {{"Dx", 800.0}, {"Dy", 800.0}, {"fc", "Fc30"}}}};
        const ojson beams = beam_list_g1();
        w->_set_lists(&cols, &beams);
        // The new file replaces all six samples by a single case but carries the column and beam
        // lists over, so the user need not load them again. Taking over the lists does not count
        // as an edit.
        w->new_file();
        QCOMPARE(w->case_count(), 1);
        QCOMPARE(w->case_title(0), QString("検討1"));
        QCOMPARE(w->case_()["col_list"], cols);
        QCOMPARE(w->case_()["beam_list"], beam_list_g1());
        QVERIFY(!w->dirty());
    }

    // ---- the plan ----

    void smallCanvasStaysEmpty() {
        test::RecordingPrompter rp;
        auto w = open_window();
        show_plan(*w);
        QVERIFY(!w->_plan_cv->ops.empty());
        // Each resize makes just one dimension too small, first the width with an ample height,
        // then the height with an ample width, so both limits are tested separately. The
        // operations drawn before must go as well, not merely be left in place.
        w->_plan_cv->resize(40, 300);
        QVERIFY(w->_plan_cv->ops.empty());
        w->_plan_cv->resize(300, 49);
        QVERIFY(w->_plan_cv->ops.empty());
    }

    void plan_data() {
        QTest::addColumn<QString>("values");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        // One left beam 400 wide in a 900 column: b2 = 900 − 400 − b1.
        const QString one = R"({"Dy": 900, "R": {"none": true}, "L": {"bb": 400, "b1": 100, "name": "G1"}})";
        // A column size of 0 is drawn as 900 × 900, in the label as well as in the dimensions, so
        // the plan still has something to show before the sizes are entered.
        QTest::newRow("zero column size") << R"({"Dx": 0, "Dy": 0, "col_name": "C1", "fc": "Fc30"})"
                                          << QStringList{"C1\n900×900\nFc30", "Dx=900", "Dy=900"} << QStringList{};
        QTest::newRow("b1 100") << one << QStringList{"100", "400", "G1\n400×750"} << QStringList{};
        // With b1 = 0 the other offset is 900 − 400 − 0 = 500. A zero offset gets no dimension
        // text, so no small "0" may appear.
        QTest::newRow("b1 0") << R"({"Dy": 900, "R": {"none": true}, "L": {"bb": 400, "b1": 0}})"
                              << QStringList{"400", "500"} << QStringList{"0"};
        // Here b2 = 900 − 1000 − 0 = −100. The negative offset is still written out, which shows
        // the user that the beam is wider than the column.
        QTest::newRow("wide beam, negative b2") << R"({"Dy": 900, "R": {"none": true}, "L": {"bb": 1000, "b1": 0}})"
                                                << QStringList{"1000", "-100"} << QStringList{"0"};
        // No values are changed, so this is sample 1 itself: beams left and right and none in the
        // other direction.
        QTest::newRow("X only") << "{}"
                                << QStringList{"X加力：十字形", "Y加力：梁なし（検討しない）"} << QStringList{};
        // The missing columns take precedence: both directions report 柱なし, even Y, which would
        // otherwise report its missing beams.
        QTest::newRow("no columns") << R"({"up_none": true, "dn_none": true})"
                                    << QStringList{"X加力：柱なし", "Y加力：柱なし"} << QStringList{};
        QTest::newRow("both orthogonal beams") << R"({"U": {"none": false}, "D": {"none": false}})"
                                               << QStringList{"X加力：十字形・直交梁両側", "Y加力：十字形・直交梁両側"}
                                               << QStringList{};
    }
    void plan() {
        QFETCH(QString, values);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        test::RecordingPrompter rp;
        auto w = open_window();
        const ojson v = ojson::parse(values.toStdString());
        // Objects are merged key by key, so a beam keeps the sample's values for whatever the row
        // does not name. Assigning the object as a whole would wipe the rest of the beam.
        for (const auto& [k, x] : v.items()) {
            if (x.is_object())
                for (const auto& [bk, bx] : x.items()) w->case_()[k][bk] = bx;
            else
                w->case_()[k] = x;
        }
        w->load_case();
        show_plan(*w);
        const QStringList all = plan_texts(*w);
        for (const QString& t : present) QVERIFY2(all.contains(t), qPrintable(t + " missing in " + all.join(" | ")));
        // The search for unwanted texts looks at the small font only. It matches whole strings, so
        // "0" does not hit a dimension such as "500".
        const QStringList small = plan_texts(*w, PlanCanvas::Font::Small);
        for (const QString& t : absent) QVERIFY2(!small.contains(t), qPrintable(t));
    }

    void inclinedRightBeam() {
        test::RecordingPrompter rp;
        auto w = open_window();
        w->case_()["R"]["cos"] = 0.8;
        w->case_()["R"]["skew_side"] = "上側";
        w->case_()["R"]["b1"] = 200.0;
        w->load_case();
        show_plan(*w);
        const PlanCanvas::Op* lbl = plan_text(*w, "8G2\n400×750\ncosθ=0.8");
        QVERIFY(lbl);
        // The edges run to the right and upwards (canvas y grows downwards) with slope 0.6/0.8.
        const PlanCanvas::Op* col = nullptr;
        // No break: the last rectangle drawn is taken as the column. Drawing another rectangle
        // after it would change what the following checks measure from.
        for (const auto& op : w->_plan_cv->ops)
            if (op.kind == PlanCanvas::Op::Rect) col = &op;
        QVERIFY(col);
        const double right = std::max(col->pts[0].x(), col->pts[1].x());
        int rising = 0;
        for (const auto& op : w->_plan_cv->ops) {
            // Beam edges are recognised by their look: two points and a width of 2. Of those, only
            // lines that start within half a pixel of the column's right face and run to the right
            // are counted, which leaves out the other beams and the column itself.
            if (op.kind != PlanCanvas::Op::Line || op.width != 2 || op.pts.size() != 2) continue;
            const QPointF a = op.pts[0], b = op.pts[1];
            if (std::abs(a.x() - right) > 0.5 || b.x() <= a.x()) continue;
            QVERIFY(b.y() < a.y());
            // A cosine of 0.8 means a sine of 0.6, hence the slope 0.6 / 0.8 = 0.75. The y
            // difference is taken as start minus end so that rising lines give a positive value.
            QVERIFY(std::abs((a.y() - b.y()) / (b.x() - a.x()) - 0.75) < 1e-6);
            ++rising;
        }
        // Both edges of the beam have to be found. Without this count the loop would pass even if
        // no line had matched.
        QCOMPARE(rising, 2);
        // Its offsets b1 200 and b2 750 − 400 − 200 = 150 stand inside the column.
        for (const char* t : {"200", "150"}) {
            const PlanCanvas::Op* d = plan_text(*w, t);
            QVERIFY2(d, t);
            QVERIFY(d->pts[0].x() < right);
            QCOMPARE(d->anchor, QString("e"));
        }
    }

    // A width edit redraws the plan at once, the recalculation follows after the quiet time.
    void widthEditRedrawsBeforeTheRecalculation() {
        test::RecordingPrompter rp;
        auto w = open_window();
        show_plan(*w);
        // The counters are read after show_plan, which draws the plan itself; reading them earlier
        // would let that draw satisfy the check below.
        const int draws = w->plan_draws, calcs = w->recalc_count;
        entry(*w, "L.bb")->setText("450");
        QVERIFY(w->plan_draws > draws);
        QCOMPARE(w->recalc_count, calcs);
        QVERIFY(plan_text(*w, "8G1\n450×750"));
        // The macro runs the event loop until the delayed calculation arrives. The count must end
        // at one more than before, so a single edit leads to a single calculation.
        QTRY_COMPARE(w->recalc_count, calcs + 1);
    }

    // The window shows what the joint views make of the engine's result, and its report is the
    // joint report of its cases at the limit in force.
    void resultViewsAreTheJointViews() {
        test::RecordingPrompter rp;
        auto w = open_window();
        // The imported records are added so that the tables also contain SS7 rows, which sample 1
        // alone does not have.
        put(*w, {{"ss7", imported_sample(false)["ss7"]}});
        const ojson c = w->case_();
        // The expected values use the same limit as the window. Another limit could change
        // verdicts and make the texts differ for no real reason.
        const CalcResult r = rcjoint::calculate(c, judge::LIMIT);
        const form::Summary sum = rcjoint::summary(c, r);
        QCOMPARE(w->lbl_sum->text(), sum.first);
        QVERIFY(!sum.first.isEmpty());
        const auto tables = rcjoint::result_tables(c, r);
        QCOMPARE(int(tables.size()), 2);
        for (const auto& t : tables) {
            QTreeWidget* tr = tree(*w, t.name);
            QVERIFY2(tr, qPrintable(t.name));
            QCOMPARE(tr->topLevelItemCount(), int(t.rows.size()));
            // Every cell is compared after the same number formatting the tree uses, so a
            // difference means wrong content or a wrong column and not another notation.
            for (int i = 0; i < tr->topLevelItemCount(); ++i)
                for (int col = 0; col < int(t.rows[size_t(i)].size()); ++col)
                    QCOMPARE(tr->topLevelItem(i)->text(col), form::fnum(t.rows[size_t(i)][size_t(col)]));
        }
        QStringList want;
        for (const auto& st : rcjoint::steps(c, r)) want << st.text;
        QCOMPARE(w->txt_steps->toPlainText().split('\n'), want);
        QCOMPARE(w->settings.REPORT_PREFIX, QString("rcjoint_"));
        const std::string page = rcjoint::build_report(
            w->settings.APP_NAME.toStdString(), w->cases, [](const ojson& x) { return rcjoint::calculate(x, judge::LIMIT); },
            judge::LIMIT);
        // The whole page is compared, so the window may add nothing of its own to the report. The
        // title, the cases, the calculation and the limit must all be the ones passed above.
        QCOMPARE(w->build_report(), QString::fromStdString(page));
    }

    // A failing case in the list becomes its error row in the report; the other cases stay.
    void reportKeepsTheOtherCasesOfAFailingOne() {
        test::RecordingPrompter rp;
        auto w = open_window();
        // The bad value is put into a case that is not on show, between two good ones. The report
        // calculates the cases for itself, so the error turns up there without the case ever being
        // opened.
        w->cases[2]["Dx"] = "abc";
        const QString page = w->build_report();
        QVERIFY(page.contains(QString::fromStdString(w->cases[1]["title"].get<std::string>())));
        QVERIFY(page.contains(QString::fromStdString(w->cases[3]["title"].get<std::string>())));
        QVERIFY(page.contains("</html>"));
        // The one bad case is one error row; the list still has a body for every case.
        QCOMPARE(page.count("入力エラー："), 1);
        QCOMPARE(page.count("<tbody class=\"jt\">"), w->case_count());
    }

    void banding_data() {
        QTest::addColumn<int>("fixture");
        QTest::addColumn<bool>("ss7_under_ng");
        QTest::newRow("sample, no SS7 rows") << 0 << false;
        QTest::newRow("imported") << 1 << false;
        QTest::newRow("imported, guarantee NG") << 2 << true;
        QTest::newRow("L sample") << 3 << false;
    }

    // SS7 rows are grey, never NG and banded like the row above; the bands count main rows only;
    // NG rows are the table's and red. The same after an input error, which keeps the rows.
    void banding() {
        QFETCH(int, fixture);
        QFETCH(bool, ss7_under_ng);
        // Fixture 0 is the plain cross-shaped sample, 1 the passing import, 2 the import with the
        // raised tension and 3 the L-shaped sample. Only the two imports carry SS7 records.
        const ojson c = fixture == 0   ? rcjoint::sample_cases().at(0)
                        : fixture == 3 ? rcjoint::sample_cases().at(1)
                                       : imported_sample(fixture == 2);
        test::RecordingPrompter rp;
        auto w = open_window();
        w->case_() = c;
        w->load_case();
        const auto tables = rcjoint::result_tables(c, rcjoint::calculate(c, judge::LIMIT));
        // Checks that fail in here leave the lambda only, so the caller has to ask for the test's
        // state afterwards. The two flags record whether the rows of interest were met at all.
        auto check = [&] {
            bool seen_ss7 = false, seen_under_ng = false;
            for (const auto& t : tables) {
                QTreeWidget* tr = tree(*w, t.name);
                // Counted apart from the tree index, since SS7 rows do not take part in the
                // banding. With the rows main, SS7, main the indexes are 0, 1, 2 but the main rows
                // count 0 and 1, so the third row is banded although its index is even.
                int main_rows = 0;
                for (int i = 0; i < tr->topLevelItemCount(); ++i) {
                    const QTreeWidgetItem* it = tr->topLevelItem(i);
                    const QStringList tg = tags(it);
                    if (it->text(0) == SS7_LABEL) {
                        seen_ss7 = true;
                        QVERIFY(i > 0);
                        const QTreeWidgetItem* above = tr->topLevelItem(i - 1);
                        QCOMPARE(tg.last(), QString("ss7"));
                        QVERIFY(!tg.contains("ng"));
                        // An SS7 row copies the band of the row above it, so the two read as a
                        // pair. Both the tag and the painted background are checked, as either
                        // could go wrong alone.
                        QCOMPARE(tg.contains("odd"), tags(above).contains("odd"));
                        QCOMPARE(it->background(1), above->background(1));
                        for (int col = 0; col < tr->columnCount(); ++col)
                            QCOMPARE(it->foreground(col).color(), theme::map_color(QColor("#666")));
                        if (tags(above).contains("ng")) seen_under_ng = true;
                        continue;
                    }
                    // The table's list of NG rows uses the same index as the tree, SS7 rows
                    // included, so it is searched with i and not with the count of main rows.
                    const bool ng = std::count(t.ng_rows.begin(), t.ng_rows.end(), i) > 0;
                    // The order of the tags is part of the check: odd comes before ng, and a row
                    // with neither has an empty list.
                    QCOMPARE(tg, (QStringList{} << (main_rows % 2 ? QStringList{"odd"} : QStringList{})
                                                << (ng ? QStringList{"ng"} : QStringList{})));
                    QCOMPARE(it->foreground(1).color() == theme::map_color(QColor(FormApp::FG_NG)), ng);
                    QCOMPARE(it->background(1).color() == theme::map_color(QColor("#f4f6fa")), main_rows % 2 == 1);
                    ++main_rows;
                }
            }
            // Without these two comparisons a tree with no SS7 row would pass silently. Fixture 2
            // must moreover show an SS7 row directly under an NG row, where the red of the row
            // above must not carry over.
            QCOMPARE(seen_ss7, c.contains("ss7"));
            QCOMPARE(seen_under_ng, ss7_under_ng);
        };
        check();
        if (QTest::currentTestFailed()) return;
        // A column name the list lacks: the calculation fails.
        const ojson cols{{"C2", {{"Dx", 800.0}}}};
        w->_set_lists(&cols, nullptr);
        w->case_()["sec_direct"] = false;
        w->case_()["col_name"] = "C9";
        w->recalc();
        QVERIFY(w->lbl_sum->text().startsWith("入力エラー："));
        // The failed calculation leaves no table of the result before.
        for (const auto& t : tables) QCOMPARE(tree(*w, t.name)->topLevelItemCount(), 0);
    }

    // Column widths 290 and 92 px, the first left-aligned and the others centred; a drag on a
    // separator changes nothing, where the same drag on a header the user may resize does.
    void columnsAreFixed() {
        test::RecordingPrompter rp;
        auto w = open_window();
        put(*w, {{"ss7", imported_sample(false)["ss7"]}});
        for (const QString name : {"一次設計", "保証設計"}) {
            // The tab holds a page around the tree, hence the parent widget. The page must be on
            // show before the header has positions that mouse events can hit.
            w->rnb->setCurrentWidget(w->tabs.at(name)->parentWidget());
            QApplication::processEvents();
            QTreeWidget* tr = tree(*w, name);
            QHeaderView* h = tr->header();
            QCOMPARE(tr->columnCount(), 5);
            QVERIFY(!h->stretchLastSection());
            for (int col = 0; col < 5; ++col) {
                QCOMPARE(tr->columnWidth(col), col ? 92 : 290);
                QCOMPARE(h->sectionResizeMode(col), QHeaderView::Fixed);
                const Qt::Alignment a = Qt::Alignment(tr->topLevelItem(0)->textAlignment(col));
                QCOMPARE(bool(a & Qt::AlignLeft), col == 0);
                QCOMPARE(bool(a & Qt::AlignHCenter), col != 0);
            }
            QCOMPARE(h->minimumSectionSize(), 92);
            // Presses, moves 60 px to the right and releases at mid-height of the header. The
            // events go to the viewport, which is the part of a header that receives the mouse.
            auto drag = [](QHeaderView* hv, int x) {
                QWidget* vp = hv->viewport();
                const int y = hv->height() / 2;
                QTest::mousePress(vp, Qt::LeftButton, {}, QPoint(x, y));
                QTest::mouseMove(vp, QPoint(x + 60, y));
                QTest::mouseRelease(vp, Qt::LeftButton, {}, QPoint(x + 60, y));
            };
            // One pixel inside the section's right end lies in the grip of the separator. Both a
            // wide and a narrow column are tried.
            drag(h, h->sectionViewportPosition(0) + h->sectionSize(0) - 1);
            drag(h, h->sectionViewportPosition(1) + h->sectionSize(1) - 1);
            QCOMPARE(tr->columnWidth(0), 290);
            QCOMPARE(tr->columnWidth(1), 92);
            // The same gesture resizes a column the user may drag: the drag reached the separator.
            h->setSectionResizeMode(0, QHeaderView::Interactive);
            drag(h, h->sectionViewportPosition(0) + h->sectionSize(0) - 1);
            // This is the counter-test: if the drag missed the separator, the unchanged widths
            // above would prove nothing.
            QVERIFY(tr->columnWidth(0) > 290);
            // The next recalculation puts the widths back.
            w->recalc();
            QCOMPARE(tr->columnWidth(0), 290);
            QCOMPARE(h->sectionResizeMode(0), QHeaderView::Fixed);
        }
    }

    void resultScreenshots() {
        test::RecordingPrompter rp;
        auto w = open_window();
        // The failing import gives the pictures both red NG rows and grey SS7 rows.
        w->case_() = imported_sample(true);
        w->load_case();
        for (const QString name : {"一次設計", "保証設計", "計算過程"}) {
            w->rnb->setCurrentWidget(w->tabs.at(name)->parentWidget());
            QApplication::processEvents();
            w->grab().save(test::screenshot_path("rcjoint_result_" + QString(name == "一次設計" ? "short" : name == "保証設計" ? "gua" : "steps") + ".png"));
        }
    }

    // The road a user takes: the launcher's tile starts the tool, which opens on its samples as
    // tool mode builds it; SS7読込 from the menu bar reads the fixture building (the prompt, the
    // file dialog and the question answered as the user would); two cases are marked 計算例とする
    // with the check box, and the preview makes the report into a PDF through the browser under
    // a folder named rcjoint_.
    void userRoadToThePdf() {
        // The PDF is made by a Chromium browser, so on a machine without one the test is skipped
        // and not reported as failed.
        if (QStandardPaths::findExecutable("chromium").isEmpty() &&
            QStandardPaths::findExecutable("google-chrome").isEmpty())
            QSKIP("no Chromium on this machine");
        test::TempSettings settings;
        test::check_launcher_starts("rcjoint");
        if (QTest::currentTestFailed()) return;
        test::RecordingPrompter rp;
        QTemporaryDir tmp;
        // Temporary folders created from here on lie under tmp, where the search further down can
        // find the preview's files, and they are removed together with it. The variable has to be
        // set after tmp itself has been created.
        test::ScopedEnv tmpdir("TMPDIR", tmp.path());
        std::unique_ptr<JointApp> w;
        test::build_from_registry<JointApp>("rcjoint", {}, w);
        if (QTest::currentTestFailed()) return;
        w->show();
        const int samples = w->case_count();
        QCOMPARE(samples, 6);
        QFile csv(tmp.filePath("building.csv"));
        QVERIFY(csv.open(QIODevice::WriteOnly));
        // The fixture is encoded as CP932 before it is written, so the import also has to decode
        // Japanese text from the file.
        csv.write(QByteArray::fromStdString(ss7fix::to_cp932(ss7fix::building())));
        csv.close();
        QAction* import = nullptr;
        for (QAction* a : w->menuBar()->actions())
            if (a->text() == "SS7読込") import = a;
        QVERIFY(import);
        // The answers must be queued before the action is triggered, since the prompts and the
        // file dialog are answered while the trigger is still running.
        rp.answers = {test::RecordingPrompter::Answer::Yes, test::RecordingPrompter::Answer::Yes};
        rp.files_answers = {{csv.fileName()}};
        import->trigger();
        QCOMPARE(rp.messages.back().kind, QString("info"));
        QVERIFY2(rp.messages.back().text.startsWith("18 箇所のデータを作成しました"), qPrintable(rp.messages.back().text));
        QCOMPARE(w->case_count(), 18);
        // The import replaces the six samples and shows its first case, so the old position is not
        // carried over.
        QCOMPARE(w->cb_case()->currentIndex(), 0);
        w->grab().save(test::screenshot_path("rcjoint_road_imported.png"));
        // The first imported case and one further down.
        const int imported = 2;
        auto* mark = qobject_cast<QAbstractButton*>(input(*w, "is_example"));
        QVERIFY(mark);
        QVERIFY(mark->text().contains("計算例とする"));
        for (int i : {0, imported}) {
            w->goto_case(i);
            QApplication::processEvents();
            // The same check box serves every case. On the second pass it must have come back
            // unchecked, although it was ticked for case 0 just before.
            QVERIFY(!mark->isChecked());
            mark->click();
            QVERIFY(w->case_()["is_example"] == true);
        }
        QVERIFY(w->dirty());
        QAction* preview = nullptr;
        // Only an action that has no submenu can be triggered to open the preview, so an entry
        // with the same text that opens a menu is passed over.
        for (QAction* a : w->menuBar()->actions())
            if (a->text() == "プレビュー" && !a->menu()) preview = a;
        QVERIFY(preview);
        preview->trigger();
        PdfViewer* viewer = nullptr;
        // The lambda is called anew on every poll, while the macro keeps the event loop running.
        // The viewer is a top-level window that appears when the PDF is ready, and starting the
        // browser can take long, hence the 60 seconds.
        QTRY_VERIFY_WITH_TIMEOUT([&] {
            for (QWidget* t : QApplication::topLevelWidgets())
                if (auto* v = qobject_cast<PdfViewer*>(t)) viewer = v;
            return viewer != nullptr;
        }(), 60000);
        // Takes ownership, so the viewer is closed even when a later check ends the test early. It
        // is declared after the main window and is therefore destroyed before it.
        std::unique_ptr<PdfViewer> hold(viewer);
        for (const auto& m : rp.messages) QVERIFY2(m.kind != "error", qPrintable(m.text));
        QString pdf, html;
        // The preview's folder name has a part that is not known beforehand, so the tree is
        // searched for a parent folder with the expected beginning. The page and the PDF made from
        // it are both needed below.
        for (QDirIterator it(tmp.path(), QDirIterator::Subdirectories); it.hasNext();) {
            const QString f = it.next();
            if (!QFileInfo(f).dir().dirName().startsWith("rcjoint_preview_")) continue;
            if (f.endsWith(".pdf")) pdf = f;
            if (f.endsWith(".html")) html = f;
        }
        QVERIFY(!pdf.isEmpty() && !html.isEmpty());
        QFile hf(html);
        QVERIFY(hf.open(QIODevice::ReadOnly));
        const QString page = QString::fromUtf8(hf.readAll());
        // The two marked cases are the two examples, each heading with its case's marker.
        const QString t0 = QString::fromStdString(w->cases[0]["title"].get<std::string>());
        const QString ti = QString::fromStdString(w->cases[size_t(imported)]["title"].get<std::string>());
        // The examples are numbered in the order of the cases. The titles are escaped before the
        // search, because the page holds them in that form.
        QVERIFY(page.contains("計算例1\u3000" + t0.toHtmlEscaped()));
        QVERIFY(page.contains("計算例2\u3000" + ti.toHtmlEscaped()));
        QVERIFY(!page.contains("計算例3"));
        // Every case has its body of rows in the list (the import took the place of the samples).
        QCOMPARE(page.count("<tbody class=\"jt\">"), w->case_count());
        auto doc = PdfDoc::open(pdf);
        QVERIFY(doc);
        QVERIFY(doc->page_count() >= 3);
        const QSizeF first = doc->page_size(0), last = doc->page_size(doc->page_count() - 1);
        // The report mixes page directions: it starts upright and ends on a landscape page.
        QVERIFY(first.width() < first.height());
        QVERIFY(last.width() > last.height());
        for (int i = 0; i < doc->page_count() && i < 12; ++i)
            QVERIFY(doc->render(i, 1.5).save(test::screenshot_path(QString("rcjoint_road_p%1.png").arg(i + 1))));
        viewer->grab().save(test::screenshot_path("rcjoint_road_preview.png"));
        // The case markers stay invisible though the report forces every text black: the first
        // page looks the same as the page made without them.
        QString bare = page;
        for (int i = 0; i < w->case_count(); ++i) bare.remove(report_output::marker_span(i));
        // Makes sure that something was removed. If the marker's text had changed, both pages
        // would be identical and the comparison of the pictures would prove nothing.
        QVERIFY(bare != page);
        auto bare_doc = test::report_pdf(bare, tmp, "bare");
        QVERIFY(bare_doc);
        QCOMPARE(bare_doc->page_count(), doc->page_count());
        // Compares the two pictures pixel by pixel, which needs the same scale for both. The equal
        // page count before it shows that the markers take up no room either.
        QVERIFY(bare_doc->render(0, 1.5) == doc->render(0, 1.5));
    }

    void screenshots() {
        test::RecordingPrompter rp;
        auto w = open_window();
        QApplication::processEvents();
        for (int i = 0; i < w->input_nb->count(); ++i) {
            w->input_nb->setCurrentIndex(i);
            // Called for each input tab, so every picture shows the plan on the result side and
            // not whichever result tab was last open.
            show_plan(*w);
            w->grab().save(test::screenshot_path(QString("rcjoint_input_tab%1.png").arg(i + 1)));
        }
        w->_judge_win->show_panel();
        QApplication::processEvents();
        w->_judge_win->grab().save(test::screenshot_path("rcjoint_common.png"));
        // The panel is a window of its own, so it is put away once its picture has been taken.
        w->_judge_win->hide();
        show_plan(*w);
        w->_plan_tab->grab().save(test::screenshot_path("rcjoint_plan_cross.png"));
        w->goto_case(1);
        show_plan(*w);
        w->_plan_tab->grab().save(test::screenshot_path("rcjoint_plan_L.png"));
        w->goto_case(0);
        // The same inclined beam as in inclinedRightBeam, so the picture shows what that test
        // measures.
        w->case_()["R"]["cos"] = 0.8;
        w->case_()["R"]["skew_side"] = "上側";
        w->case_()["R"]["b1"] = 200.0;
        w->load_case();
        show_plan(*w);
        w->_plan_tab->grab().save(test::screenshot_path("rcjoint_plan_inclined.png"));
    }
};

// Supplies the main function with an application object, which widgets need before they can be
// created. The class is declared in a source file, so its generated meta-object code has to be
// included after it.
QTEST_MAIN(JointAppTest)
#include "rcjoint_app_test.moc"
