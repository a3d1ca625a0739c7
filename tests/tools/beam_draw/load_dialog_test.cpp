/*
 * Drives the load dialog through key strokes, mouse clicks and direct calls, then compares its
 * entries, labels, warnings and the JSON record it returns. Each test builds its own parent tool
 * window and then a dialog, either on a stored load record or on a null pointer for a new load,
 * and reads the result after confirming or cancelling. A recording prompter is set up anew around
 * each test, so error messages can be counted instead of being answered. The last test compares
 * nothing with a reference: it checks that SVGs parse and images save, and leaves the pictures to
 * be looked at.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPainter>
#include <QPushButton>
#include <QSvgRenderer>
#include <QtTest>

#include "tests/support/fake_tool.h"

#include "common/tool_window.h"
#include "tests/support/test_support.h"
#include "tools/beam/beam_calc.h"
#include "tools/beam/beam_draw.h"
#include "tools/beam/load_dialog.h"

using namespace torvi;
using namespace torvi::beam;

namespace {

// A tool window that owns the dialogs and lends its bold font.
struct FakeTool : test::FakeTool {
    // This title comes back as the title of the error message that not_a_number_refuses_confirming
    // expects, so the two texts must change together.
    FakeTool() : test::FakeTool(QStringLiteral("小梁の設計")) {
        set_titles({QStringLiteral("A1")});
        resize(900, 700);
    }
};

// Selecting everything first makes the typed text replace the old value. Key clicks pass through
// the widget's own key handling, as a user's typing does, which setText would bypass.
void type(QLineEdit* e, const QString& text) {
    e->selectAll();
    QTest::keyClicks(e, text);
}

// Five rows leave two usable codes: S1 occurs twice with different w, S2 has an empty w, one row
// has an empty code and one has none.
const ojson kTable = ojson::parse(R"([{"code": "S1", "w": 4.5}, {"code": "S2", "w": ""}, {"code": "", "w": 9},
                                      {"w": 7}, {"code": "S1", "w": 6.25}])");

}  // namespace

class LoadDialogTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init and cleanup around each test function, so the message list starts empty
    // and a count of one means one message from that test.
    void init() { prompter_ = std::make_unique<test::RecordingPrompter>(); }
    void cleanup() { prompter_.reset(); }

    void cantilever_opens_on_its_first_shape();
    void load_table_locks_w_and_the_description();
    void empty_table_offers_direct_entry_only();
    void not_a_number_refuses_confirming();
    void result_of_a_two_point_shape();
    void new_loads_and_options();
    void double_click_confirms();
    void screenshots();

private:
    std::unique_ptr<test::RecordingPrompter> prompter_;
};

void LoadDialogTest::cantilever_opens_on_its_first_shape() {
    FakeTool tool;
    const ojson load{{"shape", "uni"}, {"prm", {{"A", 2.5}, {"w", 3.0}}}, {"both", true}, {"desc", "S3"}};
    // The record names the plain shape "uni", and the cantilever flag makes the dialog open it as
    // "C_uni". The shape lists of the two kinds do not share their keys.
    LoadDialog dlg(&tool, &load, 2.0, true, 'R');
    QCOMPARE(dlg.offered(), CANT_KEYS);
    QCOMPARE(dlg.selected(), std::string("C_uni"));
    QCOMPARE(dlg.entry("A")->text(), QStringLiteral("2.5"));
    QCOMPARE(dlg.entry("w")->text(), QStringLiteral("3"));
    QVERIFY(dlg.row_shown("A") && dlg.row_shown("w") && !dlg.row_shown("P"));
    QVERIFY(dlg.both_box()->isChecked());
    QCOMPARE(dlg.desc_entry()->text(), QStringLiteral("S3"));
    QCOMPARE(dlg.windowTitle(), QStringLiteral("荷重形の編集"));
    QCOMPARE(dlg.name_label()->text(), QStringLiteral("等分布（負担幅A）"));
    // No table was passed here, so the choice does not exist at all. An empty table gives a choice
    // with one item instead, see empty_table_offers_direct_entry_only.
    QVERIFY(!dlg.table_choice());
    // The caller's cantilever word replaces 片持梁 in the hints.
    LoadDialog steel(&tool, &load, 2.0, true, 'L', false, false, false, QStringLiteral("片持ち"));
    QCOMPARE(steel.hint_label()->text(), QStringLiteral("片持ち：負担幅 A の等分布（w×A kN/m）"));
}

void LoadDialogTest::load_table_locks_w_and_the_description() {
    FakeTool tool;
    const ojson load{{"shape", "uni"}, {"prm", {{"A", 1.8}, {"w", 2.0}}}, {"desc", "手入力"}};
    // The record has no "ltab", so the dialog starts on direct entry and treats 手入力 as a
    // description typed by the user.
    LoadDialog dlg(&tool, &load, 6.0, false, 'L', false, false, true, {}, kTable);
    QComboBox* choice = dlg.table_choice();
    QVERIFY(choice && dlg.table_row_shown());
    QCOMPARE(choice->count(), 3);  // 直接入力, S1 (the later entry wins), S2; no code, no entry
    QCOMPARE(choice->itemText(0), QStringLiteral("直接入力"));
    QCOMPARE(choice->itemText(1), QStringLiteral("S1"));
    QCOMPARE(choice->itemText(2), QStringLiteral("S2"));

    // Index 1 is S1. Its w comes from the last S1 row, 6.25, not from the first, 4.5, and replaces
    // the record's 2.0.
    choice->setCurrentIndex(1);
    QCOMPARE(dlg.entry("w")->text(), QStringLiteral("6.25"));
    QVERIFY(dlg.entry("w")->isReadOnly());
    QCOMPARE(dlg.desc_entry()->text(), QStringLiteral("S1"));
    QVERIFY(dlg.desc_entry()->isReadOnly());

    // Back to direct entry: the typed description returns and w is free again.
    choice->setCurrentIndex(0);
    QCOMPARE(dlg.desc_entry()->text(), QStringLiteral("手入力"));
    QVERIFY(!dlg.desc_entry()->isReadOnly() && !dlg.entry("w")->isReadOnly());

    // A shape without w hides the choice and carries no code; back on uni the code's w returns.
    choice->setCurrentIndex(2);
    // The empty w of S2 is shown as 0 and does not keep the 6.25 or 2.0 shown before.
    QCOMPARE(dlg.entry("w")->text(), QStringLiteral("0"));
    dlg.select_shape("P_half");
    QVERIFY(!dlg.table_row_shown());
    QCOMPARE(dlg.desc_entry()->text(), QStringLiteral("手入力"));
    type(dlg.entry("P"), QStringLiteral("12"));
    QVERIFY(dlg.confirm());
    QVERIFY(dlg.result().has_value());
    // S2 was chosen before the switch to P_half, but a shape without w must not store the code, or
    // the record would name a table row it does not use.
    QVERIFY(!dlg.result()->contains("ltab"));
    QCOMPARE(QString::fromStdString((*dlg.result())["desc"].get<std::string>()), QStringLiteral("手入力"));

    // A record with "ltab" reopens on its code. Going from uni over P_half to trap45 then shows
    // that the code outlives a shape without w and is stored again with w and description.
    const ojson coded{{"shape", "uni"}, {"prm", {{"A", 1.8}, {"w", 6.25}}}, {"desc", "S1"}, {"ltab", "S1"}};
    LoadDialog again(&tool, &coded, 6.0, false, 'L', false, false, true, {}, kTable);
    QCOMPARE(again.table_choice()->currentText(), QStringLiteral("S1"));
    QVERIFY(again.desc_entry()->isReadOnly());
    again.select_shape("P_half");
    QVERIFY(again.desc_entry()->text().isEmpty());  // a load with a code has no typed description
    again.select_shape("trap45");
    QCOMPARE(again.entry("w")->text(), QStringLiteral("6.25"));
    QVERIFY(again.confirm());
    QCOMPARE((*again.result())["ltab"], ojson("S1"));
    QCOMPARE((*again.result())["desc"], ojson("S1"));
    QCOMPARE((*again.result())["prm"]["w"].get<double>(), 6.25);
}

void LoadDialogTest::empty_table_offers_direct_entry_only() {
    FakeTool tool;
    // An empty array is passed on purpose: it differs from leaving the argument out, as the choice
    // is still built.
    LoadDialog dlg(&tool, nullptr, 6.0, false, 'L', false, false, false, {}, ojson::array());
    QVERIFY(dlg.table_choice());
    QCOMPARE(dlg.table_choice()->count(), 1);
    QCOMPARE(dlg.table_choice()->itemText(0), QStringLiteral("直接入力"));
}

void LoadDialogTest::not_a_number_refuses_confirming() {
    FakeTool tool;
    const ojson load{{"shape", "uni"}, {"prm", {{"A", 1.0}, {"w", 5.0}}}};
    LoadDialog dlg(&tool, &load, 6.0);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QVERIFY(dlg.warning_label()->text().isEmpty());
    // A decimal comma is not read as a number. The label shows the problem while typing, and
    // confirming raises a message whose text differs from the label by its closing 。, so both are
    // compared separately.
    type(dlg.entry("A"), QStringLiteral("1,5"));
    QCOMPARE(dlg.warning_label()->text(), QStringLiteral("数値を入力してください"));
    QVERIFY(!dlg.preview_ok());
    QTest::mouseClick(dlg.ok_button(), Qt::LeftButton);
    QCOMPARE(prompter_->messages.size(), size_t(1));
    QCOMPARE(prompter_->messages[0].kind, QStringLiteral("error"));
    QCOMPARE(prompter_->messages[0].title, QStringLiteral("小梁の設計"));
    QCOMPARE(prompter_->messages[0].text, QStringLiteral("数値を入力してください。"));
    // After the refusal the dialog must stay open without a result, so that the same dialog can be
    // corrected and confirmed below.
    QVERIFY(dlg.isVisible());
    QVERIFY(!dlg.result());
    // Warnings do not stop confirming; hidden entries are not read.
    type(dlg.entry("A"), QStringLiteral("0"));
    // P does not belong to "uni", so its row is hidden. The x in it must neither block confirming
    // nor appear in the result, which holds A and w alone.
    dlg.entry("P")->setText(QStringLiteral("x"));
    QVERIFY(dlg.warning_label()->text().contains(QStringLiteral("負担幅 A が 0 です")));
    QTest::mouseClick(dlg.ok_button(), Qt::LeftButton);
    QVERIFY(!dlg.isVisible());
    QVERIFY(dlg.result());
    QCOMPARE((*dlg.result())["prm"], ojson::parse(R"({"A": 0.0, "w": 5.0})"));
}

void LoadDialogTest::result_of_a_two_point_shape() {
    FakeTool tool;
    LoadDialog dlg(&tool, nullptr, 6.0);
    dlg.select_shape("P1P2");
    // Only A and P1 are typed. The other four parameters of the shape must still be written, as
    // 0.0, so the record is complete.
    type(dlg.entry("A"), QStringLiteral("2"));
    type(dlg.entry("P1"), QStringLiteral("10"));
    dlg.desc_entry()->setText(QStringLiteral("小梁 <B1>"));
    QVERIFY(dlg.confirm());
    const ojson expected = ojson::parse(R"({"shape": "P1P2",
        "prm": {"A": 2.0, "B": 0.0, "C": 0.0, "P1": 10.0, "P2": 0.0, "P3": 0.0},
        "both": false, "desc": "小梁 <B1>"})");
    // Comparing the dumped texts also fixes the key order and the number form: 2.0 and 2 are equal
    // as JSON values but differ as text.
    QCOMPARE(QString::fromStdString(dlg.result()->dump()), QString::fromStdString(expected.dump()));
}

void LoadDialogTest::new_loads_and_options() {
    FakeTool tool;
    // The two true values after 'L' are what this test is about: the both box starts checked and
    // the weak box exists.
    LoadDialog dlg(&tool, nullptr, 6.0, false, 'L', true, true);
    QCOMPARE(dlg.selected(), std::string("P_half"));
    QVERIFY(dlg.both_box()->isChecked());
    QVERIFY(dlg.hint_label()->text().isEmpty());
    dlg.select_shape("P_n");
    // A new load starts with n = 1 but P = 0. That gives a warning only, so the confirm below
    // still succeeds.
    QCOMPARE(dlg.entry("n")->text(), QStringLiteral("1"));
    QVERIFY(dlg.warning_label()->text().contains(QStringLiteral("集中荷重 P が 0 です")));
    QVERIFY(dlg.weak_box());
    dlg.weak_box()->setChecked(true);
    QVERIFY(dlg.confirm());
    QCOMPARE((*dlg.result())["weak"], ojson(true));
    QCOMPARE((*dlg.result())["prm"]["n"].get<double>(), 1.0);

    // Cancelling leaves no result.
    LoadDialog cancelled(&tool, nullptr, 6.0);
    cancelled.show();
    QTest::mouseClick(cancelled.cancel_button(), Qt::LeftButton);
    QVERIFY(!cancelled.result());
    QVERIFY(!cancelled.isVisible());
}

void LoadDialogTest::double_click_confirms() {
    FakeTool tool;
    LoadDialog dlg(&tool, nullptr, 6.0, false, 'L', false, false, true);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QWidget* tile = dlg.tile("trap45");
    QVERIFY(tile);
    QTest::mouseClick(tile, Qt::LeftButton);
    QCOMPARE(dlg.selected(), std::string("trap45"));
    // tri45 was not selected before, as the single click chose trap45. The double click therefore
    // has to select its own tile and confirm in one go, without a call to confirm().
    QTest::mouseDClick(dlg.tile("tri45"), Qt::LeftButton);
    QVERIFY(dlg.result());
    QCOMPARE((*dlg.result())["shape"], ojson("tri45"));
}

void LoadDialogTest::screenshots() {
    FakeTool tool;
    tool.show();
    const ojson load{{"shape", "trap45"}, {"prm", {{"A", 1.8}, {"w", 6.5}}}, {"both", true}, {"desc", "S23-1"}};
    LoadDialog dlg(&tool, &load, 7.2, false, 'L', false, false, true, {}, kTable);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QVERIFY(dlg.grab().save(test::screenshot_path(QStringLiteral("load_dialog.png"))));
    QVERIFY(dlg.legend()->grab().save(test::screenshot_path(QStringLiteral("load_legend_spans.png"))));

    const ojson cant{{"shape", "C_Pa"}, {"prm", {{"A", 3.0}, {"P", 20.0}}}};  // beyond the tip: a warning
    LoadDialog cdlg(&tool, &cant, 2.0, true, 'R', false, false, true);
    cdlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cdlg));
    QVERIFY(cdlg.legend()->grab().save(test::screenshot_path(QStringLiteral("load_legend_cant.png"))));
    QVERIFY(cdlg.grab().save(test::screenshot_path(QStringLiteral("load_dialog_cant.png"))));

    // The five spans of the sample case on screen, beside the same figure read from its SVG.
    ojson c = sample_case();
    const auto res = rc_analyze(c);
    const double W = 620, row_h = 120;
    const auto rows = moment_rows(c, res);
    const int H = static_cast<int>(row_h * rows.size());
    // Two figures of width 620 with a gap of 20 give 1260 pixels. Above the rows, 30 pixels are
    // kept for the headings; five rows would make 600 + 30.
    QImage img(static_cast<int>(2 * W + 20), H + 30, QImage::Format_ARGB32);
    img.fill(Qt::white);
    {
        // The inner block ends the painter before the image is saved.
        QPainter p(&img);
        QFont bold = tool.font();
        bold.setBold(true);
        QFont small = tool.font();
        small.setPointSizeF(small.pointSizeF() - 1);
        p.drawText(QPointF(10, 16), QStringLiteral("screen (QPainter)"));
        p.drawText(QPointF(W + 30, 16), QStringLiteral("report (SVG)"));
        // The headings are drawn before this shift. From here on y = 0 lies below them, for the
        // painted figure and the SVG alike.
        p.translate(0, 30);
        paint_moment_items(p, moment_geometry(c, res, W, row_h), bold, small, 1);
        QSvgRenderer svg(moment_svg(c, res, W, row_h).toUtf8());
        QVERIFY(svg.isValid());
        // The SVG is drawn into a rectangle of the same W by H as the painted figure, so any
        // difference between the two shows at equal scale.
        svg.render(&p, QRectF(W + 20, 0, W, H));
    }
    QVERIFY(img.save(test::screenshot_path(QStringLiteral("moment_screen_svg.png"))));

    // Every load figure of the report, read back from its SVG.
    std::vector<std::string> keys = SHAPE_KEYS;
    keys.insert(keys.end(), CANT_KEYS.begin(), CANT_KEYS.end());
    // cols counts shapes, and each shape takes two cells, one per fixed side, so a row has eight
    // cells. The row count is rounded up: five keys would give (5 + 3) / 4 = 2 rows.
    const int cols = 4, tw = 130, th = 74;
    QImage figs(cols * (tw + 10) * 2, static_cast<int>((keys.size() + cols - 1) / cols) * (th + 10),
                QImage::Format_ARGB32);
    figs.fill(Qt::white);
    {
        QPainter p(&figs);
        for (size_t i = 0; i < keys.size(); ++i) {
            // True when the key starts with "C_". Such shapes are drawn with the cantilever demo
            // length.
            const bool cn = keys[i].rfind("C_", 0) == 0;
            for (int side = 0; side < 2; ++side) {
                QSvgRenderer r(shape_svg(keys[i], demo_prm(keys[i]), cn ? DEMO_L_CANT : DEMO_L, tw, 40,
                                         side ? 'R' : 'L')
                                   .toUtf8());
                QVERIFY(r.isValid());
                // For i = 5 and side = 1 this is (1·2 + 1)·140 = 420, and the integer division i /
                // cols below puts the cell in row 1, at y = 84.
                const int x = static_cast<int>((i % cols) * 2 + side) * (tw + 10);
                r.render(&p, QRectF(x, static_cast<double>(i / cols) * (th + 10), tw, th));
            }
        }
    }
    QVERIFY(figs.save(test::screenshot_path(QStringLiteral("shape_svg_all.png"))));
}

// The macro supplies main with the application object that widgets need. The .moc include after it
// is required because a Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(LoadDialogTest)
#include "load_dialog_test.moc"
