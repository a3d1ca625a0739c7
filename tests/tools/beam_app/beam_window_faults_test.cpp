// The RC beam window as a new user meets it: entries that do not read, a failed bar
// arrangement, more spans than axis names, a section without depth and a load with a
// negative size.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include "common/theme.h"
#include "tests/tools/beam_app/beam_window_fixture.h"
#include "tools/beam/beam_calc.h"

using namespace torvi;
using namespace torvi::beam_app;

namespace {

void type(QLineEdit* e, const QString& text) {
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Backspace);
    QTest::keyClicks(e, text);
}

// Puts a text into an entry as a paste does (one edit, any characters).
void paste(QLineEdit* e, const QString& text) {
    e->setText(text);
    emit e->textEdited(text);
}

// Whether a label is in the colour (as themed).
bool coloured(const QLabel* l, const char* colour) {
    const QString css = l->styleSheet();
    return css.contains(colour, Qt::CaseInsensitive) || css.contains(theme::map_color(QString(colour)), Qt::CaseInsensitive);
}

}  // namespace

class BeamWindowFaultsTest : public QObject, test::BeamWindowFixture {
    Q_OBJECT
private slots:
    void init() { start(); }
    void cleanup() { stop(); }

    // A value that does not read empties the results and names its entry in red; correcting it
    // recalculates and the line reads OK again. The fields read before it are kept.
    void unread_entry_shows_an_input_error_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("label");
        QTest::newRow("unit typed after L") << 0 << QStringLiteral("7.2m") << QStringLiteral("X8-X9 L");
        QTest::newRow("spreadsheet row pasted into B") << 1 << QStringLiteral("550\t900\t1") << QStringLiteral("X8-X9 B");
        QTest::newRow("full-width word in D") << 2 << QStringLiteral("九百") << QStringLiteral("X8-X9 D");
    }
    void unread_entry_shows_an_input_error() {
        QFETCH(int, column);
        QFETCH(QString, text);
        QFETCH(QString, label);
        QVERIFY(w->result.is_object());
        QVERIFY(w->lbl_info->text().startsWith(QStringLiteral("すべて OK")));
        QLineEdit* e = w->span_entries[0][size_t(column)];
        const QString good = e->text();
        paste(e, text);
        QCOMPARE(w->lbl_info->text(), QStringLiteral("入力エラー：") + label + QStringLiteral(" を確認してください"));
        QVERIFY(coloured(w->lbl_info, FG_NG));
        QVERIFY(w->result.is_null());
        QVERIFY(!w->calc);
        QVERIFY(!w->_after->isActive());
        // An edit of another field while the entry stays bad keeps the error shown.
        type(w->span_entries[1][0], QStringLiteral("6"));
        QVERIFY(w->lbl_info->text().startsWith(QStringLiteral("入力エラー：") + label));
        QVERIFY(w->result.is_null());
        paste(e, good);
        QTRY_VERIFY(w->result.is_object());
        QVERIFY(w->lbl_info->text().startsWith(QStringLiteral("すべて OK")));
        QCOMPARE(w->case_()["spans"][1]["L"].get<double>(), 6.0);
    }

    // The error names basic inputs by their row and end.
    void unread_basic_input_names_its_row() {
        auto* fix = qobject_cast<QLineEdit*>(w->bvar("fix_R")->widget);
        type(fix, QStringLiteral("abc"));
        QCOMPARE(w->lbl_info->text(), QStringLiteral("入力エラー：固定度 右端 を確認してください"));
        QVERIFY(w->result.is_null());
    }

    // An arrangement that fails leaves the window's setting as it was: nothing changed, no mark.
    void failed_arrangement_keeps_the_setting() {
        w->case_()["spans"][0]["D"] = 100.0;  // below dt: the arrangement cannot analyse the span
        const ojson before = w->auto_rebar;
        ojson setting = before;
        setting["prefix"] = "Z";
        QVERIFY(!w->dirty());
        bool threw = false;
        try {
            w->run_auto_rebar(setting, false);
        } catch (const std::exception&) {
            threw = true;
        }
        QVERIFY(threw);
        QCOMPARE(w->auto_rebar, before);
        QCOMPARE(w->cases[0]["auto_rebar"], before);
        QVERIFY(!w->dirty());
    }

    // More spans than axis names: the names the entries show are the ones the case holds, so
    // span buttons and lists name the same axes.
    void raised_span_count_writes_the_axis_names() {
        w->case_()["axes"] = ojson::array({"Y1", "Y2", "Y3"});
        beam_rules::resize_spans(w->case_(), 2);
        w->load_case();
        QCOMPARE(w->nspans(), 2);
        w->sp_nspan->setValue(4);
        QCOMPARE(w->nspans(), 4);
        QCOMPARE(w->case_()["axes"], ojson::array({"Y1", "Y2", "Y3", "Y4", "Y5"}));
        QCOMPARE(w->axis_entries[4]->text(), QStringLiteral("Y5"));
        QCOMPARE(QString::fromStdString(beam::span_name(w->case_(), 3)), QStringLiteral("Y4-Y5"));
        QStringList buttons;
        for (QPushButton* b : w->span_btn_frames[0]->findChildren<QPushButton*>()) buttons << b->text();
        QVERIFY2(buttons.contains(QStringLiteral("Y4-Y5")), qPrintable(buttons.join(",")));
        QVERIFY(w->dirty());
    }

    // Axis names with blanks around them read the same on the span buttons as in the report.
    void span_labels_trim_axis_names() {
        type(w->axis_entries[0], QStringLiteral(" X8 "));
        w->case_()["axes"][0] = " X8 ";
        w->_rebuild_span_buttons();
        QStringList buttons;
        for (QPushButton* b : w->span_btn_frames[0]->findChildren<QPushButton*>()) buttons << b->text();
        QVERIFY2(buttons.contains(QStringLiteral("X8-X9")), qPrintable(buttons.join(",")));
    }

    // D not above dt is an input error naming the span, not "M/Ma = 99.000".
    void section_without_depth_is_an_input_error() {
        type(w->span_entries[0][2], QStringLiteral("100"));
        QTRY_VERIFY(w->result.is_null());
        QVERIFY2(w->lbl_info->text().startsWith(QStringLiteral("入力エラー：X8-X9")), qPrintable(w->lbl_info->text()));
        QVERIFY(w->lbl_info->text().contains("dt"));
    }

    // A broken data file is refused in Japanese with the line and column where reading stopped,
    // and the shown cases stay.
    void broken_data_file_names_where_reading_stopped() {
        QTemporaryDir dir;
        const QString p = dir.filePath("broken.rcb");
        // Line 3 ends after "[1," and the file ends there: reading stops on line 3.
        QVERIFY(test::write_bytes(p, QByteArray("{\n  \"app\": \"beam\",\n  \"cases\": [1,")));
        const ojson before = w->case_();
        w->open_file(p);
        QVERIFY(!prompter->messages.empty());
        const QString text = prompter->messages.back().text;
        QVERIFY2(text.startsWith(QStringLiteral("ファイルを開けませんでした。\nJSON の書式が正しくありません（3 行")), qPrintable(text));
        QCOMPARE(w->case_(), before);
    }

    // A load with a negative size is calculated, and the info line says so.
    void negative_load_size_reaches_the_info_line() {
        ojson& ld = w->case_()["spans"][0]["loads"][1];
        ld["prm"]["A"] = -1.0;
        w->_recalc_now();
        QVERIFY(w->result.is_object());
        // A = -1 m is a negative size and lies outside the span: two warnings.
        QVERIFY2(w->lbl_info->text().endsWith(QStringLiteral("　荷重の注意 2件")), qPrintable(w->lbl_info->text()));
        QVERIFY(w->lbl_info->text().startsWith(QStringLiteral("すべて OK")));
        QVERIFY(coloured(w->lbl_info, FG_NOTICE));
        w->show_info();
        QVERIFY(!prompter->messages.empty());
        QVERIFY(prompter->messages.back().text.contains(QStringLiteral("X8-X9 荷重形2：寸法（A）に負の値が入力されています")));
    }
};

QTEST_MAIN(BeamWindowFaultsTest)
#include "beam_window_faults_test.moc"
