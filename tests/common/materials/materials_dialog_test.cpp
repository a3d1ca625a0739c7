/*
 * Drives the concrete property dialog and the rebar table dialog through their own widgets, then
 * inspects visibility, result() and the recorded messages. A refused OK raises one error and
 * leaves the dialog open without a result; an accepted OK closes it with the complete table in
 * result(), and cancelling leaves the result empty. Concrete tests set up temporary settings
 * before the dialog is built, because its rows come from the stored tables. Rebar tests pass their
 * table in as an argument and need no settings.
 */
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QtTest>

#include "tests/support/fake_tool.h"

#include "common/materials/conc_std.h"
#include "common/materials/rebar.h"
#include "common/rebar_table_dialog.h"
#include "common/std_props_dialog.h"
#include "common/tool_window.h"
#include "core/numbers.h"
#include "tests/support/test_support.h"

using namespace torvi;
namespace cs = torvi::conc_std;
namespace rt = torvi::rebar_table;

namespace {

QString g(double v) { return QString::fromStdString(fmt_g(v)); }

using rt::layer_pitch;

// With no table given, these get pitches of 43, 46 and 58, and grade SD295 for the first two but
// SD345 for D22.
const std::vector<std::string> kDias{"D10", "D13", "D22"};

const QString kBeamPitchNote =
    QStringLiteral("鉄筋間隔：多段筋の段差（1段目の芯→2段目の芯→3段目の芯）。初期値は付着と同じ（Rebar_P）");

// A tool window that owns the dialogs and lends its bold font.
struct FakeTool : test::FakeTool {
    FakeTool() : test::FakeTool(QStringLiteral("RC小梁")) {
        set_titles({QStringLiteral("サンプル")});
    }
};

// The first label with this exact text decides. A missing label also gives false, so a negative
// answer means something only beside a positive check on the same text, as in
// headingsTakeTheToolWindowsBoldFont.
bool has_bold_label(const QWidget& w, const QString& text) {
    for (auto* l : w.findChildren<QLabel*>())
        if (l->text() == text) return l->font().bold();
    return false;
}

}  // namespace

// Qt Test pairs each slot whose name ends in _data with the slot of the same name and runs that
// one once per data row. init and cleanup surround every such run, so cached concrete rows do not
// pass from one to the next.
class MaterialsDialogTest : public QObject {
    Q_OBJECT
private slots:
    void init() { cs::reset_caches(); }
    void cleanup() { cs::reset_caches(); }

    // Columns 0, 1 and 2 are gamma, E and kdef. The rows touch both series: index 15 is the first
    // lightweight row and 21 the last.
    void stdPropsRefusesValuesThatAreNotPositive_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        QTest::newRow("E zero") << 0 << 1 << "0";
        QTest::newRow("gamma zero, lightweight") << 21 << 0 << "0";
        QTest::newRow("kdef negative") << 7 << 2 << "-1";
        QTest::newRow("not a number") << 3 << 1 << "2.1x";
        QTest::newRow("empty") << 15 << 2 << "";
        QTest::newRow("nan") << 4 << 0 << "nan";
    }
    void stdPropsRefusesValuesThatAreNotPositive() {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QString, text);
        // Declared ahead of the dialog so that the table it loads comes from the temporary folder
        // and not from the user's settings.
        test::TempSettings settings;
        test::RecordingPrompter prompts;
        // The owner is declared before the dialog, so the dialog is destroyed first. In the other
        // order the owner would try to delete a child that lives on the stack.
        QWidget owner;
        StdPropsDialog d(&owner);
        QCOMPARE(d.row_count(), 22);
        d.show();
        d.entry(row, column)->setText(text);
        QTest::mouseClick(d.ok_button(), Qt::LeftButton);
        // Exactly one message, although OK has to look at 66 entries.
        QCOMPARE(prompts.messages.size(), size_t(1));
        QCOMPARE(prompts.messages[0].kind, QStringLiteral("error"));
        QCOMPARE(prompts.messages[0].title, QStringLiteral("標準性能"));
        QCOMPARE(prompts.messages[0].text, QStringLiteral("γ・E・変形増大係数は正の数値で入力してください。"));
        QVERIFY(d.isVisible());
        QVERIFY(!d.result());

        // Goes on in the same dialog: after a refusal, correcting the one entry must be enough for
        // OK to succeed.
        d.entry(row, column)->setText("2.5");
        QTest::mouseClick(d.ok_button(), Qt::LeftButton);
        QVERIFY(!d.isVisible());
        QVERIFY(d.result());
        QCOMPARE((*d.result())[size_t(row)].kind, cs::BEAM.table()[size_t(row)].kind);
        // Picks the field that belongs to the edited column, to show that the new value landed
        // there.
        QCOMPARE(column == 0 ? (*d.result())[size_t(row)].gamma
                 : column == 1 ? (*d.result())[size_t(row)].E
                               : (*d.result())[size_t(row)].kdef,
                 2.5);
    }

    void stdPropsResetRestoresDefaults() {
        test::TempSettings settings;
        test::RecordingPrompter prompts;
        auto edited = cs::SLAB.default_rows();
        // Every row is moved off its default, so a reset that skipped one would show.
        for (auto& r : edited) r.kdef = 20;
        edited[2].E = 9.5;
        QVERIFY(cs::SLAB.save(edited));
        QVERIFY(QFileInfo(cs::SLAB.path()).absoluteFilePath().startsWith(settings.appdata()));
        QVERIFY(QFileInfo::exists(cs::SLAB.path()));

        QWidget owner;
        StdPropsDialog d(&owner, cs::SLAB);
        d.show();
        QCOMPARE(d.entry(2, 1)->text(), QStringLiteral("9.5"));
        // An unacceptable text is left in place on purpose: reset has to overwrite it, or the
        // later OK would raise an error.
        d.entry(0, 0)->setText("0");
        QTest::mouseClick(d.reset_button(), Qt::LeftButton);
        const auto defaults = cs::SLAB.default_rows();
        for (int i = 0; i < 22; ++i) {
            QCOMPARE(d.entry(i, 0)->text(), g(defaults[size_t(i)].gamma));
            QCOMPARE(d.entry(i, 1)->text(), g(defaults[size_t(i)].E));
            QCOMPARE(d.entry(i, 2)->text(), QStringLiteral("16"));
        }
        QCOMPARE(cs::SLAB.table(), edited);  // nothing stored until OK
        QTest::mouseClick(d.ok_button(), Qt::LeftButton);
        QVERIFY(prompts.messages.empty());
        QVERIFY(d.result());
        QCOMPARE(*d.result(), defaults);
    }

    void stdPropsOkWithoutChangesGivesAnEqualTable() {
        test::TempSettings settings;
        test::RecordingPrompter prompts;
        auto rows = cs::BEAM.default_rows();
        // An untouched entry must give back the stored double. Reading the shortened text again
        // would lose the last digits and change the table without any edit.
        rows[1].E = 2.123456789;  // more digits than the entries show
        rows[16].gamma = 19.75;
        QVERIFY(cs::save(rows));
        // Makes the dialog start from the values read back from the file instead of those save
        // left in memory.
        cs::reset_caches();

        QWidget owner;
        StdPropsDialog d(&owner);
        d.show();
        QTest::mouseClick(d.ok_button(), Qt::LeftButton);
        QVERIFY(d.result());
        QCOMPARE(*d.result(), cs::table());
        QCOMPARE((*d.result())[1].E, 2.123456789);

        // The typed value is valid here, so it is the cancelling alone that leaves the result
        // empty.
        StdPropsDialog c(&owner);
        c.show();
        c.entry(0, 0)->setText("30");
        QTest::mouseClick(c.cancel_button(), Qt::LeftButton);
        QVERIFY(!c.isVisible());
        QVERIFY(!c.result());
    }

    void stdPropsNoteNamesTheTablesFactor() {
        test::TempSettings settings;
        QWidget owner;
        // Both tables are tried because the factor named in the note differs, 8 for beams and 16
        // for slabs. Just the end of the text is compared, which leaves the rest of the note free
        // to change.
        for (const cs::StdTable* t : {&cs::BEAM, &cs::SLAB}) {
            StdPropsDialog d(&owner, *t);
            auto* note = d.findChild<QLabel*>("note");
            QVERIFY(note);
            QVERIFY(note->text().endsWith(QStringLiteral("変形増大係数 ") + g(t->kdef())));
        }
    }

    void headingsTakeTheToolWindowsBoldFont() {
        test::TempSettings settings;
        FakeTool tool;
        const QString conc = QStringLiteral("コンクリートの標準性能（性能計算の「自動計算」で使用）");
        const QString bars = QStringLiteral("異形鉄筋の種別・鉄筋間隔");
        // The temporary dialog lives until the end of the full expression, long enough for the
        // label search.
        QVERIFY(has_bold_label(StdPropsDialog(&tool), conc));
        QVERIFY(has_bold_label(RebarTableDialog(&tool, ojson(), kDias, layer_pitch), bars));
        // A plain QWidget as owner has no bold font to lend, and the dialogs must still open with
        // an ordinary heading.
        QWidget plain;
        QVERIFY(!has_bold_label(StdPropsDialog(&plain), conc));
        QVERIFY(!has_bold_label(RebarTableDialog(&plain, ojson(), kDias, layer_pitch), bars));
    }

    void stdPropsScreenshot() {
        test::TempSettings settings;
        QWidget owner;
        StdPropsDialog d(&owner);
        d.show();
        // The picture is taken once the window is on screen. The test checks that it can be saved
        // and does not compare its contents.
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QVERIFY(d.grab().save(test::screenshot_path("std_props_dialog.png")));
    }

    // d10 and d13 are the texts typed into the first two rows; named is the designation the
    // message must mention. In the last case both are wrong and the upper one, D10, is reported.
    void rebarRefusesPitchThatIsNotPositive_data() {
        QTest::addColumn<QString>("d10");
        QTest::addColumn<QString>("d13");
        QTest::addColumn<QString>("named");
        QTest::newRow("zero") << "43" << "0" << "D13";
        QTest::newRow("negative") << "43" << "-5" << "D13";
        QTest::newRow("text") << "43" << "abc" << "D13";
        QTest::newRow("first one named") << "" << "0" << "D10";
    }
    void rebarRefusesPitchThatIsNotPositive() {
        QFETCH(QString, d10);
        QFETCH(QString, d13);
        QFETCH(QString, named);
        test::RecordingPrompter prompts;
        QWidget owner;
        // A null JSON value stands for no saved table, so the rows open with the default grades
        // and pitches.
        RebarTableDialog d(&owner, ojson(), kDias, layer_pitch, kBeamPitchNote);
        d.show();
        d.pitch_entry(0)->setText(d10);
        d.pitch_entry(1)->setText(d13);
        QTest::mouseClick(d.ok_button(), Qt::LeftButton);
        QCOMPARE(prompts.messages.size(), size_t(1));
        QCOMPARE(prompts.messages[0].kind, QStringLiteral("error"));
        QCOMPARE(prompts.messages[0].title, QStringLiteral("鉄筋材料"));
        QCOMPARE(prompts.messages[0].text, named + QStringLiteral(" の鉄筋間隔は正の数値で入力してください。"));
        QVERIFY(d.isVisible());
        QVERIFY(!d.result());
    }

    void rebarErrorIsTitledLikeTheDialog() {
        test::RecordingPrompter prompts;
        QWidget owner;
        // The last two flags switch the note and the grade column. With both off, the pitch check
        // still runs and its message takes the title given here.
        RebarTableDialog d(&owner, ojson(), kDias, layer_pitch, {}, RebarTableDialog::default_grades(),
                           QStringLiteral("鉄筋間隔"), false, false);
        QCOMPARE(d.windowTitle(), QStringLiteral("鉄筋間隔"));
        d.show();
        d.pitch_entry(2)->setText("0");
        QTest::mouseClick(d.ok_button(), Qt::LeftButton);
        QCOMPARE(prompts.messages.size(), size_t(1));
        QCOMPARE(prompts.messages[0].title, QStringLiteral("鉄筋間隔"));
        QCOMPARE(prompts.messages[0].text, QStringLiteral("D22 の鉄筋間隔は正の数値で入力してください。"));
        QVERIFY(d.isVisible());
    }

    void rebarResetRestoresDefaults() {
        test::RecordingPrompter prompts;
        QWidget owner;
        // Each grade and pitch differs from its default, so reset has work to do in every row.
        const rt::Table edited{{"D10", "SD490", 70}, {"D13", "SD390", 80.5}, {"D22", "SD295", 90}};
        RebarTableDialog d(&owner, edited, kDias, layer_pitch);
        d.show();
        QCOMPARE(d.grade_box(1)->currentText(), QStringLiteral("SD390"));
        QCOMPARE(d.pitch_entry(1)->text(), QStringLiteral("80.5"));
        d.pitch_entry(2)->setText("0");
        QTest::mouseClick(d.reset_button(), Qt::LeftButton);
        // The expected values come from normalize, the same function that defines the defaults for
        // an absent table.
        const rt::Table defaults = rt::normalize(ojson(), kDias, layer_pitch);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(d.grade_box(i)->currentText(), QString::fromStdString(defaults[size_t(i)].grade));
            QCOMPARE(d.pitch_entry(i)->text(), g(defaults[size_t(i)].pitch));
        }
        QTest::mouseClick(d.ok_button(), Qt::LeftButton);
        QVERIFY(prompts.messages.empty());
        QVERIFY(d.result());
        QCOMPARE(*d.result(), defaults);
    }

    // Each case holds something that OK could lose: a pitch with more digits than are shown,
    // grades given by range, no table at all, and a grade outside the list of choices. In the last
    // one D22 has no row and takes its defaults.
    void rebarOkWithoutChangesGivesAnEqualTable_data() {
        QTest::addColumn<QString>("table");
        QTest::newRow("current") << R"([["D10", "SD345", 45.123456789], ["D13", "SD295", 46.0], ["D22", "SD390", 61]])";
        QTest::newRow("ranges") << R"([["D10", "D16", "SD295"], ["D19", "D25", "SD390"]])";
        QTest::newRow("absent") << "null";
        QTest::newRow("grade the list lacks") << R"([["D10", "SD785", 45], ["D13", "SD295", 46]])";
    }
    void rebarOkWithoutChangesGivesAnEqualTable() {
        QFETCH(QString, table);
        test::RecordingPrompter prompts;
        const ojson tbl = ojson::parse(table.toStdString());
        // The result is compared with the normalized table and not with the input, since the range
        // form and missing rows are first turned into one row per designation.
        const rt::Table in_force = rt::normalize(tbl, kDias, layer_pitch);
        QWidget owner;
        // With the grade column hidden there is no box to read a grade from, so the grades of the
        // input must be carried through to the result.
        for (bool show_grade : {true, false}) {
            RebarTableDialog d(&owner, tbl, kDias, layer_pitch, {}, RebarTableDialog::default_grades(),
                               QStringLiteral("鉄筋材料"), true, show_grade);
            QCOMPARE(d.row_count(), 3);
            d.show();
            QTest::mouseClick(d.ok_button(), Qt::LeftButton);
            QVERIFY(d.result());
            QCOMPARE(*d.result(), in_force);
        }
        QVERIFY(prompts.messages.empty());
    }

    void rebarSelectedGradeAndEditedPitch() {
        QWidget owner;
        RebarTableDialog d(&owner, ojson(), kDias, layer_pitch);
        d.show();
        d.grade_box(2)->setCurrentText("SD490");
        d.pitch_entry(0)->setText("５０");  // full-width digits read as a number
        QTest::mouseClick(d.ok_button(), Qt::LeftButton);
        QVERIFY(d.result());
        // Changing the grade of D22 leaves its pitch at 58, and changing the pitch of D10 leaves
        // its grade at SD295; D13 keeps both defaults.
        QCOMPARE(*d.result(), (rt::Table{{"D10", "SD295", 50}, {"D13", "SD295", 46}, {"D22", "SD490", 58}}));
    }

    void rebarEscapeCancels() {
        QWidget owner;
        RebarTableDialog d(&owner, ojson(), kDias, layer_pitch);
        d.show();
        // Waits for the window to be on screen so that the key press reaches a dialog that is
        // really shown.
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QTest::keyClick(&d, Qt::Key_Escape);
        QVERIFY(!d.isVisible());
        QVERIFY(!d.result());
    }

    void rebarNoteAndHeadings() {
        QWidget owner;
        RebarTableDialog with(&owner, ojson(), kDias, layer_pitch, kBeamPitchNote);
        QVERIFY(with.note_label());
        // The caller's note follows the built-in text on a line of its own.
        QVERIFY(with.note_label()->text().endsWith(QStringLiteral("（短期の許容応力度は種別の規格降伏点、長期は RC規準の値）\n") +
                                                   kBeamPitchNote));
        QVERIFY(with.findChildren<QComboBox*>().size() == 3);
        // Without the grade column the built-in sentence speaks of pitch alone, grade_box returns
        // null, and the heading drops the word for grade.
        RebarTableDialog without(&owner, ojson(), kDias, layer_pitch, QStringLiteral("独自の注記"),
                                 RebarTableDialog::default_grades(), QStringLiteral("鉄筋材料"), true, false);
        QVERIFY(without.findChildren<QComboBox*>().empty());
        QVERIFY(!without.grade_box(0));
        QCOMPARE(without.note_label()->text(),
                 QStringLiteral("全検討データの鉄筋に、径に応じた鉄筋間隔を一律に適用します。\n独自の注記"));
        bool heading = false;
        // Collects over all labels, since the heading is found by its text and may stand anywhere
        // among them.
        for (auto* l : without.findChildren<QLabel*>()) heading |= l->text() == QStringLiteral("異形鉄筋の鉄筋間隔");
        QVERIFY(heading);
        RebarTableDialog hidden(&owner, ojson(), kDias, layer_pitch, {}, RebarTableDialog::default_grades(),
                                QStringLiteral("鉄筋材料"), false, true);
        QVERIFY(!hidden.note_label());
    }

    void rebarScreenshots() {
        QWidget owner;
        // Eleven rows, D10 to D41, give a picture of the dialog with a long table.
        const std::vector<std::string> beam_dias{"D10", "D13", "D16", "D19", "D22", "D25", "D29", "D32", "D35", "D38", "D41"};
        RebarTableDialog d(&owner, ojson(), beam_dias, layer_pitch, kBeamPitchNote);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QVERIFY(d.grab().save(test::screenshot_path("rebar_table_dialog.png")));
        RebarTableDialog s(&owner, ojson(), kDias, layer_pitch, QStringLiteral("鉄筋間隔：引張鉄筋の芯から圧縮側の鉄筋の芯まで"),
                           RebarTableDialog::default_grades(), QStringLiteral("鉄筋材料"), true, false);
        s.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s));
        QVERIFY(s.grab().save(test::screenshot_path("rebar_table_dialog_no_grade.png")));
    }
};

// Supplies main with an application object, which widgets need. The moc include after it is
// required because a class with Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(MaterialsDialogTest)
#include "materials_dialog_test.moc"
