// The joint window's list editor (柱リスト, 梁リスト: the table, the row forms, the checks at OK)
// and its SS7読込 command (prompt, file choice, failing files, the lists step, the question,
// merging the new cases, the closing message), offscreen with a recording prompter; pictures of
// both list dialogs and of the window after an import.
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QPointer>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include "core/data_file.h"
#include "tests/support/test_support.h"
#include "tests/tools/rcjoint/ss7_fixture.h"
#include "tools/rcjoint/joint_calc.h"
#include "tools/rcjoint/joint_views.h"
#include "tools/rcjoint/list_dialog.h"
#include "tools/rcjoint/rcjoint_app.h"
#include "tools/rcjoint/ss7_import.h"

using namespace torvi;
using namespace torvi::rcjoint;

namespace {

std::unique_ptr<JointApp> open_window() {
    auto w = std::make_unique<JointApp>();
    w->init({});
    w->show();
    return w;
}

// Runs `fn` on the modal dialog of type T once it is the active modal widget (and not the still
// living `not_this`); it is polled, so the handler may be set before the command that opens the
// dialog. A dialog that never comes fails the test and closes whatever is modal, so no test hangs.
template <class T>
void when_modal(std::function<void(T*)> fn, QWidget* not_this = nullptr) {
    QPointer<QWidget> skip(not_this);
    auto poll = std::make_shared<std::function<void(int)>>();
    *poll = [fn, skip, poll](int tries) {
        auto* d = qobject_cast<T*>(QApplication::activeModalWidget());
        if (d && (skip.isNull() || d != skip.data())) return fn(d);
        if (tries > 0) {
            QTimer::singleShot(10, [poll, tries] { (*poll)(tries - 1); });
            return;
        }
        if (auto* m = qobject_cast<QDialog*>(QApplication::activeModalWidget())) m->reject();
        QFAIL("the dialog did not open");
    };
    QTimer::singleShot(0, [poll] { (*poll)(300); });
}

QStringList table_row(const ListDialog* d, int r) {
    QStringList out;
    for (int c = 0; c < d->table->columnCount(); ++c) out << d->table->item(r, c)->text();
    return out;
}

void set_text(QLineEdit* e, const QString& t) {
    e->clear();
    e->setText(t);
}

QString write_file(const QTemporaryDir& dir, const QString& name, const std::string& bytes) {
    QFile f(dir.filePath(name));
    if (!f.open(QIODevice::WriteOnly)) return {};
    f.write(QByteArray::fromStdString(bytes));
    return f.fileName();
}

const QString APP = "VIdizezadi";

std::vector<test::RecordingPrompter::Message> of_kind(const test::RecordingPrompter& rp, const QString& kind) {
    std::vector<test::RecordingPrompter::Message> out;
    for (const auto& m : rp.messages)
        if (m.kind == kind) out.push_back(m);
    return out;
}

// The small building without its joint results (no 7.3.20, no 14.1.23).
std::string building_without_results() {
    ss7fix::Opts o;
    o.results = false;
    return ss7fix::building(o);
}

// Only the beam section list: lists, but no column and so no joint.
std::string beams_only() {
    return "name=梁部材断面情報\n打増し寸法\n<data>\n" +
           ss7fix::csv_line(ss7fix::beam_sec_row("RFL", "Y1", "X1", "X2", "RG9", "400×700", "Fc30", "3-D25", "3-D25"));
}

}  // namespace

class JointImportTest : public QObject {
    Q_OBJECT

private slots:
    void menuBarReadsInOrder() {
        test::RecordingPrompter rp;
        auto w = open_window();
        QStringList menus;
        for (QAction* a : w->menuBar()->actions()) menus << a->text();
        QCOMPARE(menus.mid(menus.indexOf("共通条件")), (QStringList{"共通条件", "鉄筋材料", "SS7読込", "柱リスト", "梁リスト"}));
    }

    // ---- the list editor ----

    void columnListTableAndCancel() {
        test::RecordingPrompter rp;
        auto w = open_window();
        const ojson cols{{"C1", {{"Dx", 900.0}, {"Dy", 900.0}, {"fc", "Fc30"}}}, {"C2", {{"Dx", 800.0}, {"Dy", 750.5}, {"fc", ""}}}};
        w->_set_lists(&cols, nullptr);
        const auto before = w->cases;
        bool seen = false;
        when_modal<ListDialog>([&](ListDialog* d) {
            seen = true;
            QCOMPARE(d->windowTitle(), QString("柱リスト"));
            QVERIFY(d->note_label->text().startsWith("柱の符号ごとの断面。"));
            QCOMPARE(table_row(d, 0), (QStringList{"C1", "900", "900", "Fc30"}));
            QCOMPARE(table_row(d, 1), (QStringList{"C2", "800", "750.5", ""}));
            QCOMPARE(d->count_label->text(), QString("2 件"));
            const int widths[] = {90, 70, 70, 90};
            for (int c = 0; c < 4; ++c) {
                QCOMPARE(d->table->columnWidth(c), widths[c]);
                QCOMPARE(d->table->horizontalHeader()->sectionResizeMode(c), QHeaderView::Fixed);
            }
            QCOMPARE(d->table->horizontalHeaderItem(1)->text(), QString("Dx (mm)"));
            QCOMPARE(int(d->table->item(0, 1)->textAlignment()), int(Qt::AlignCenter));
            QCOMPARE(d->minimumSize(), d->maximumSize());
            d->grab().save(test::screenshot_path("rcjoint_col_list.png"));
            // Delete key removes the focused row at once, and the count follows.
            d->select_row(1);
            QTest::keyClick(d->table, Qt::Key_Delete);
            QCOMPARE(d->rows().size(), size_t(1));
            QCOMPARE(d->count_label->text(), QString("1 件"));
            QTest::keyClick(d, Qt::Key_Escape);
        });
        w->edit_list("col");
        QVERIFY(seen);
        QCOMPARE(w->cases, before);
        QVERIFY(!w->dirty());
    }

    // An imported column without sizes no longer blocks every edit: OK names its row, selects
    // it and keeps the dialog open with the other edits; once mended, OK puts the list into
    // every case.
    void okWithAFaultyRowKeepsEveryEdit() {
        test::RecordingPrompter rp;
        auto w = open_window();
        const ojson cols{{"C9", {{"Dx", 600.0}, {"Dy", 600.0}, {"fc", "Fc24"}}}, {"C1", {{"Dx", nullptr}, {"Dy", nullptr}, {"fc", ""}}}};
        w->_set_lists(&cols, nullptr);
        bool done = false;
        when_modal<ListDialog>([&](ListDialog* d) {
            QCOMPARE(table_row(d, 1), (QStringList{"C1", "", "", ""}));
            // An edit of the first row through its form (double-click).
            when_modal<RowForm>([&](RowForm* f) {
                QCOMPARE(f->windowTitle(), QString("編集"));
                f->grab().save(test::screenshot_path("rcjoint_col_form.png"));
                set_text(f->size1, "650");
                f->ok_button->click();
            }, d);
            d->select_row(0);
            QTest::keyClick(d->table, Qt::Key_Return);
            QCOMPARE(table_row(d, 0), (QStringList{"C9", "650", "600", "Fc24"}));
            d->select_row(0);
            d->ok_button->click();
            QVERIFY(d->isVisible());
            QCOMPARE(rp.messages.back().kind, QString("error"));
            QCOMPARE(rp.messages.back().title, QString("リスト"));
            QCOMPARE(rp.messages.back().text, QString("2行目（C1）：Dx・Dy を数値で入力してください"));
            QCOMPARE(d->current_row(), 1);
            QCOMPARE(d->table->selectionModel()->selectedRows().size(), 1);
            QCOMPARE(table_row(d, 0), (QStringList{"C9", "650", "600", "Fc24"}));
            when_modal<RowForm>([&](RowForm* f) {
                set_text(f->size1, "900");
                set_text(f->size2, "850");
                f->fc->setCurrentText("Fc30");
                f->ok_button->click();
            }, d);
            d->edit_row();
            d->ok_button->click();
            done = true;
        });
        w->edit_list("col");
        QVERIFY(done);
        QVERIFY(w->dirty());
        QVERIFY(w->windowTitle().startsWith('*'));
        const ojson want{{"C9", {{"Dx", 650.0}, {"Dy", 600.0}, {"fc", "Fc24"}}}, {"C1", {{"Dx", 900.0}, {"Dy", 850.0}, {"fc", "Fc30"}}}};
        for (const ojson& c : w->cases) QCOMPARE(c["col_list"], want);
    }

    void beamListTableFormAndNewRow() {
        test::RecordingPrompter rp;
        auto w = open_window();
        const ojson beams{{"G1",
                           {{"bb", 500.0}, {"Db", 800.0}, {"fc", "Fc30"}, {"dia", "D29"},
                            {"L", {{"t", ojson::array({3, 0, 2})}, {"b", ojson::array({4})}, {"dtt", 90.0}, {"dtb", 95.0}}},
                            {"R", {{"t", ojson::array({0, 2, 0})}, {"b", ojson::array({3, 2})}}}}}};
        w->_set_lists(nullptr, &beams);
        bool done = false;
        when_modal<ListDialog>([&](ListDialog* d) {
            QCOMPARE(d->windowTitle(), QString("梁リスト"));
            QVERIFY(d->note_label->text().contains("\n本数は「3/2」＝1段目3本・2段目2本。"));
            QCOMPARE(table_row(d, 0), (QStringList{"G1", "500", "800", "Fc30", "D29", "3/0/2", "4", "", "3/2", "90/95", "/"}));
            QCOMPARE(d->table->columnWidth(10), 90);
            d->grab().save(test::screenshot_path("rcjoint_beam_list.png"));
            // The form shows the counts layer by layer (0 as an empty entry) and the dt.
            when_modal<RowForm>([&](RowForm* f) {
                QCOMPARE(f->ends[0][0]->text(), QString("3"));
                QCOMPARE(f->ends[0][1]->text(), QString(""));
                QCOMPARE(f->ends[0][2]->text(), QString("2"));
                QCOMPARE(f->ends[0][3]->text(), QString("4"));
                QCOMPARE(f->ends[0][6]->text(), QString("90"));
                QCOMPARE(f->ends[0][7]->text(), QString("95"));
                QCOMPARE(f->ends[1][6]->text(), QString(""));
                f->grab().save(test::screenshot_path("rcjoint_beam_form.png"));
                f->cancel_button->click();
            }, d);
            d->select_row(0);
            d->edit_row();
            // 新規登録: the default row; counts 2.7 taken as 2, dt left blank read as 100.
            when_modal<RowForm>([&](RowForm* f) {
                QCOMPARE(f->windowTitle(), QString("新規登録"));
                QCOMPARE(f->size1->text(), QString("400"));
                QCOMPARE(f->dia->currentText(), QString("D25"));
                QCOMPARE(f->ends[1][3]->text(), QString("3"));
                set_text(f->mark, "G2");
                set_text(f->ends[0][0], "2.7");
                set_text(f->ends[0][7], "");
                f->ok_button->click();
            }, d);
            d->add_row();
            QCOMPARE(d->rows().size(), size_t(2));
            QCOMPARE(d->current_row(), 1);
            QCOMPARE(d->count_label->text(), QString("2 件"));
            QCOMPARE(table_row(d, 1), (QStringList{"G2", "400", "700", "Fc30", "D25", "2", "3", "3", "3", "100/", "100/100"}));
            d->ok_button->click();
            done = true;
        });
        w->edit_list("beam");
        QVERIFY(done);
        const ojson& g2 = w->cases[3]["beam_list"]["G2"];
        QCOMPARE(g2["L"]["t"], ojson::array({2, 0, 0}));
        QCOMPARE(g2["L"]["dtb"], ojson(100.0));
        QCOMPARE(w->cases[0]["beam_list"], w->cases[5]["beam_list"]);
    }

    // The row form refuses to close on a fault: each message, titled with the form's title.
    void rowFormFaults_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("field");  // 0 mark, 1 size 1, 4 bar, 10 first count of 左端 上端
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("blank mark") << "beam" << 0 << "  " << "符号を入力してください";
        QTest::newRow("bar D51") << "beam" << 4 << "D51" << "1行目（G1）：主筋径は D25 などの表記にしてください";
        QTest::newRow("count not a number") << "beam" << 10 << "x" << "左端上端1段目の本数は数値で入力してください";
        QTest::newRow("width not a number") << "beam" << 1 << "abc" << "1行目（G1）：数値・本数（3/2 の形）を確認してください";
        QTest::newRow("column concrete") << "col" << 3 << "FC30" << "1行目（G1）：コンクリートは Fc30・軽Fc24 などの表記にしてください";
        QTest::newRow("column size blank") << "col" << 1 << "" << "1行目（G1）：Dx・Dy を数値で入力してください";
    }
    void rowFormFaults() {
        QFETCH(QString, kind);
        QFETCH(int, field);
        QFETCH(QString, value);
        QFETCH(QString, message);
        test::RecordingPrompter rp;
        const Row row = kind == "col" ? Row{"G1", "600", "600", "Fc30"} : Row{"G1", "400", "700", "abc", "D25", "3", "3", "3", "3", "/", "/"};
        RowForm f(nullptr, kind, row, "編集");
        f.show();
        if (field == 0) set_text(f.mark, value);
        if (field == 1) set_text(f.size1, value);
        if (field == 3) f.fc->setCurrentText(value);
        if (field == 4) f.dia->setCurrentText(value);
        if (field == 10) set_text(f.ends[0][0], value);
        f.ok_button->click();
        QVERIFY(f.isVisible());
        QVERIFY(!f.result());
        QCOMPARE(rp.messages.size(), size_t(1));
        QCOMPARE(rp.messages[0].title, QString("編集"));
        QCOMPARE(rp.messages[0].text, message);
        // Concrete text abc is accepted for a beam; the unchanged row closes the form.
        if (field == 0) set_text(f.mark, "G1");
        if (field == 1) set_text(f.size1, "650");
        if (field == 3) f.fc->setCurrentText("Fc30");
        if (field == 4) f.dia->setCurrentText("D41");
        if (field == 10) set_text(f.ends[0][0], "");
        f.ok_button->click();
        QVERIFY(f.result());
        QCOMPARE(f.result()->at(0), std::string("G1"));
    }

    // 複製 proposes the mark with ' appended; a mark another row has reopens the form with what
    // was entered; a new mark goes in right after the source row.
    void duplicateNeedsANewMark() {
        test::RecordingPrompter rp;
        ListDialog d(nullptr, "梁リスト", {BEAM_COLS.begin(), BEAM_COLS.end()},
                     {default_beam_row(), default_beam_row(), default_beam_row()}, {}, "beam");
        d.convert = rows_to_beams;
        const_cast<Row&>(d.rows()[0])[0] = "B1";
        d.show();
        int forms = 0;
        std::function<void(RowForm*)> second = [&](RowForm* f) {
            ++forms;
            QCOMPARE(f->mark->text(), QString("B1'"));
            QCOMPARE(f->size2->text(), QString("750"));  // the entry kept from the first form
            set_text(f->mark, "B2");
            f->ok_button->click();
        };
        std::function<void(RowForm*)> first = [&](RowForm* f) {
            ++forms;
            QCOMPARE(f->windowTitle(), QString("複製（符号を変えてください）"));
            QCOMPARE(f->mark->text(), QString("B1'"));
            set_text(f->size2, "750");
            when_modal<RowForm>(second, f);
            f->ok_button->click();
        };
        // Make B1' taken: the third row.
        const_cast<Row&>(d.rows()[2])[0] = "B1'";
        when_modal<RowForm>(first, &d);
        d.select_row(0);
        d.copy_button->click();
        QCOMPARE(forms, 2);
        QCOMPARE(of_kind(rp, "warning").size(), size_t(1));
        QCOMPARE(of_kind(rp, "warning")[0].title, QString("梁リスト"));
        QCOMPARE(of_kind(rp, "warning")[0].text, QString("符号「B1'」は既に登録されています"));
        QCOMPARE(d.rows().size(), size_t(4));
        QCOMPARE(d.rows()[1][0], std::string("B2"));
        QCOMPARE(d.rows()[1][2], std::string("750"));
        QCOMPARE(d.current_row(), 1);
        // Editing a row keeps its own mark without a message.
        when_modal<RowForm>([](RowForm* f) { f->ok_button->click(); }, &d);
        d.edit_row();
        QCOMPARE(of_kind(rp, "warning").size(), size_t(1));
        // The blank mark of the second default row is skipped at OK.
        d.ok_button->click();
        QVERIFY(d.list());
        QCOMPARE(d.list()->size(), size_t(3));
    }

    // OK with the table unchanged changes nothing.
    void unchangedListIsNoEdit() {
        test::RecordingPrompter rp;
        auto w = open_window();
        when_modal<ListDialog>([](ListDialog* d) { d->ok_button->click(); });
        w->edit_list("beam");
        QVERIFY(!w->dirty());
    }

    // ---- SS7読込 ----

    void promptAndFileChoiceCancelled() {
        test::RecordingPrompter rp;
        auto w = open_window();
        const auto before = w->cases;
        rp.answers = {Prompter::Answer::No};
        w->import_ss7();
        QCOMPARE(rp.messages.size(), size_t(1));
        QCOMPARE(rp.messages[0].title, APP);
        QCOMPARE(rp.messages[0].text, QString::fromUtf8(SS7_ITEMS_MSG));
        QVERIFY(rp.messages[0].text.contains("\n\u3000" "2.7.1. 梁\n"));
        rp.answers = {Prompter::Answer::Yes};
        w->import_ss7();
        QCOMPARE(rp.messages.back().kind, QString("open_files"));
        QCOMPARE(rp.messages.back().title, QString("SS7 の結果CSV"));
        QCOMPARE(rp.messages.back().text, QString("CSV (*.csv);;すべて (*.*)"));
        QCOMPARE(w->cases, before);
        QVERIFY(!w->dirty());
    }

    // A failing file changes nothing: cases, lists and the dirty flag stay; the box names the
    // file and the line.
    void failingFilesChangeNothing_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("detail");
        const std::string good = ss7fix::building();
        QTest::newRow("quote open at the end") << QByteArray::fromStdString(good + "\"never closed,\n1,2\n") << "bad.csv";
        QTest::newRow("no required section") << QByteArray("name=節点座標(構造心)\n<data>\nRFL,X1,Y1,0,0,0\n")
                                             << "SS7 の「2.7.1.梁」「3.1.部材剛性（梁）」「3.3.部材剛性（柱）」のデータがありません";
        std::string bars = good;
        bars.replace(bars.find("3/2-D25"), 7, "3//2-D25");
        QTest::newRow("bar with an empty count") << QByteArray::fromStdString(bars) << "bad.csv";
    }
    void failingFilesChangeNothing() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, detail);
        test::RecordingPrompter rp;
        QTemporaryDir tmp;
        auto w = open_window();
        const QString good = write_file(tmp, "good.csv", ss7fix::building());
        const QString bad = write_file(tmp, "bad.csv", bytes.toStdString());
        const auto before = w->cases;
        rp.answers = {Prompter::Answer::Yes};
        // The good file first: a failure of a later file drops what the earlier gave.
        rp.files_answers = {detail == "bad.csv" ? QStringList{good, bad} : QStringList{bad}};
        w->import_ss7();
        QCOMPARE(w->cases, before);
        QVERIFY(!w->dirty());
        QVERIFY(!w->windowTitle().startsWith('*'));
        const auto errors = of_kind(rp, "error");
        QCOMPARE(errors.size(), size_t(1));
        QCOMPARE(errors[0].title, APP);
        QVERIFY2(errors[0].text.startsWith("SS7 の CSV を読込めませんでした。\n"), qPrintable(errors[0].text));
        QVERIFY2(errors[0].text.contains(detail), qPrintable(errors[0].text));
        if (detail == "bad.csv") QVERIFY2(errors[0].text.contains("行"), qPrintable(errors[0].text));
    }

    // Into a new window: the six samples give way to the building's joints; the shown case is
    // the first of them; the closing message comes last, after the case was shown.
    void importIntoTheSamples() {
        test::RecordingPrompter rp;
        QTemporaryDir tmp;
        auto w = open_window();
        QCOMPARE(w->case_count(), 6);
        const QString f = write_file(tmp, "building.csv", ss7fix::to_cp932(ss7fix::building()));
        rp.answers = {Prompter::Answer::Yes, Prompter::Answer::Yes};
        rp.files_answers = {{f}};
        w->import_ss7();
        QCOMPARE(w->case_count(), 18);
        QCOMPARE(w->idx(), 0);
        QCOMPARE(w->case_title(0), QString("RFL / X1 / Y1"));
        QCOMPARE(w->cb_case()->count(), 18);
        QVERIFY(w->dirty());
        QVERIFY(w->windowTitle().startsWith('*'));
        const auto asks = of_kind(rp, "yes_no");
        QCOMPARE(asks.size(), size_t(1));
        QCOMPARE(asks[0].title, APP);
        QCOMPARE(asks[0].text, QString("柱リスト 2 件・梁リスト 5 件を読込みました。\n\n全検討箇所（18 箇所）のデータを作成しますか？"));
        const auto& last = rp.messages.back();
        QCOMPARE(last.kind, QString("info"));
        QVERIFY(last.text.startsWith("18 箇所のデータを作成しました（表題：階 / X軸 / Y軸）。\n読込んだ出力項目：2.7.1.梁、"));
        QVERIFY(last.text.endsWith("\n・仕口部の帯筋は入力してください"));
        // Every case has the lists and its SS7 values; the shown one is calculated.
        for (const ojson& c : w->cases) {
            QCOMPARE(c["col_list"].size(), size_t(2));
            QCOMPARE(c["sec_direct"], ojson(false));
        }
        QVERIFY(std::any_of(w->cases.begin(), w->cases.end(), [](const ojson& c) { return c.contains("ss7"); }));
        w->grab().save(test::screenshot_path("rcjoint_import_result.png"));
        // The imported lists as the list dialogs show them.
        when_modal<ListDialog>([](ListDialog* d) {
            d->grab().save(test::screenshot_path("rcjoint_import_col_list.png"));
            d->cancel_button->click();
        });
        w->edit_list("col");
        when_modal<ListDialog>([](ListDialog* d) {
            d->grab().save(test::screenshot_path("rcjoint_import_beam_list.png"));
            d->cancel_button->click();
        });
        w->edit_list("beam");
        QVERIFY(rp.messages.back().kind == "info");
    }

    // A hand-made case stays, a case of a joint's title is replaced in place; a second import of
    // the same file counts every mark as updated.
    void reimportIntoHandMadeCases() {
        test::RecordingPrompter rp;
        QTemporaryDir tmp;
        auto w = open_window();
        w->cases = {w->new_case("検討1"), w->new_case("1FL / X1 / Y1")};
        w->cases[0]["hl"] = 3210.0;
        w->set_idx(0);
        w->load_case();
        const QString f = write_file(tmp, "b.csv", ss7fix::building());
        for (int round = 0; round < 2; ++round) {
            rp.answers = {Prompter::Answer::Yes, Prompter::Answer::Yes};
            rp.files_answers = {{f}};
            w->import_ss7();
        }
        QCOMPARE(w->case_count(), 19);
        QCOMPARE(w->case_title(0), QString("検討1"));
        QCOMPARE(w->cases[0]["hl"], ojson(3210.0));
        QCOMPARE(w->case_title(1), QString("1FL / X1 / Y1"));
        QCOMPARE(w->cases[1]["dn_none"], ojson(true));
        QCOMPARE(w->case_title(w->idx()), QString("RFL / X1 / Y1"));
        const auto asks = of_kind(rp, "yes_no");
        QCOMPARE(asks.size(), size_t(2));
        QVERIFY2(asks[1].text.startsWith("柱リスト 2 件・梁リスト 5 件を読込みました。（符号が同じ 7 件は情報を更新）"),
                 qPrintable(asks[1].text));
    }

    // Joints that would take the list past what one data file holds are not added: the import
    // says so before anything could be saved, the cases stay as they were and the lists are in.
    void casesPastTheFileLimitAreNotAdded() {
        test::RecordingPrompter rp;
        QTemporaryDir tmp;
        auto w = open_window();
        w->cases.resize(MAX_CASES - 10, w->new_case("検討"));
        w->set_idx(0);
        w->load_case();
        const QString f = write_file(tmp, "b.csv", ss7fix::building());
        rp.answers = {Prompter::Answer::Yes, Prompter::Answer::Yes};
        rp.files_answers = {{f}};
        w->import_ss7();
        QCOMPARE(rp.messages.back().kind, QString("error"));
        QCOMPARE(rp.messages.back().text,
                 QString("SS7 のデータを作成できませんでした（柱リスト・梁リストは読込み済み）。\n"
                         "18 箇所のデータを加えると 1 つのファイルに保存できる量を超えます：検討データが多すぎます（10000 件まで）"));
        QCOMPARE(w->case_count(), int(MAX_CASES) - 10);
        QVERIFY(w->cases.back()["col_list"].contains("髙C1"));
        QVERIFY(w->dirty());
        // What is there still saves and opens again.
        QVERIFY(w->_write(tmp.filePath("kept.rcj")));
    }

    // "いいえ" keeps the imported lists in every case and the data changed, and makes no case.
    void answeringNoKeepsTheLists() {
        test::RecordingPrompter rp;
        QTemporaryDir tmp;
        auto w = open_window();
        const QString f = write_file(tmp, "b.csv", ss7fix::building());
        rp.answers = {Prompter::Answer::Yes, Prompter::Answer::No};
        rp.files_answers = {{f}};
        w->import_ss7();
        QCOMPARE(w->case_count(), 6);
        QVERIFY(w->dirty());
        for (const ojson& c : w->cases) {
            QVERIFY(c["col_list"].contains("髙C1"));
            QVERIFY(c["beam_list"].contains("RG①"));
        }
    }

    // Lists but no joint: the lists step only, with the information box and no question.
    void listsWithoutJoints() {
        test::RecordingPrompter rp;
        QTemporaryDir tmp;
        auto w = open_window();
        const QString f = write_file(tmp, "b.csv", beams_only());
        rp.answers = {Prompter::Answer::Yes};
        rp.files_answers = {{f}};
        w->import_ss7();
        QCOMPARE(w->case_count(), 6);
        QVERIFY(w->dirty());
        QVERIFY(of_kind(rp, "yes_no").empty());
        QCOMPARE(rp.messages.back().kind, QString("info"));
        QCOMPARE(rp.messages.back().text, QString("柱リスト 0 件・梁リスト 1 件を読込みました。\n\nCSV に無い出力項目：3.1.部材剛性（梁）、3.3.部材剛性（柱）"));
        QVERIFY(w->cases[2]["beam_list"].contains("RG9"));
    }

    // Joints found, yet no case made: the cases stay, the lists stay, the box says so.
    void noCaseMadeKeepsTheCases() {
        test::RecordingPrompter rp;
        QTemporaryDir tmp;
        auto w = open_window();
        std::string s = "name=梁部材断面情報\n打増し寸法\n<data>\n" +
                        ss7fix::csv_line(ss7fix::beam_sec_row("BFL", "Y1", "X1", "X2", "G", "400×700", "Fc30", "3-D25", "3-D25")) +
                        "\nname=柱剛性表\nφu\n<data>\n";
        for (const char* x : {"X1", "X2"}) {
            ss7fix::Cells a = ss7fix::sized(24);
            a[0] = "BF", a[1] = x, a[2] = "Y1", a[3] = "C", a[7] = "3413333", a[14] = "6400", a[23] = "3000";
            s += ss7fix::csv_line(a) + ss7fix::csv_line(ss7fix::sized(8));
        }
        const QString f = write_file(tmp, "b.csv", s);
        const auto before = w->cases;
        rp.answers = {Prompter::Answer::Yes, Prompter::Answer::Yes};
        rp.files_answers = {{f}};
        w->import_ss7();
        QCOMPARE(w->case_count(), 6);
        for (size_t i = 0; i < before.size(); ++i) QCOMPARE(w->cases[i]["title"], before[i]["title"]);
        QVERIFY(w->cases[0]["col_list"].contains("C"));
        QCOMPARE(rp.messages.back().kind, QString("info"));
        QVERIFY2(rp.messages.back().text.endsWith("データは作成しませんでした。柱リスト・梁リストは読込みました。"),
                 qPrintable(rp.messages.back().text));
    }

    // Without 14.1.23 and 7.3.20: the beam-collapse and b1 lines, and no SS7 comparison rows.
    void withoutJointResults() {
        test::RecordingPrompter rp;
        QTemporaryDir tmp;
        auto w = open_window();
        const QString f = write_file(tmp, "b.csv", building_without_results());
        rp.answers = {Prompter::Answer::Yes, Prompter::Answer::Yes};
        rp.files_answers = {{f}};
        w->import_ss7();
        const QString msg = rp.messages.back().text;
        QVERIFY(msg.contains("\n・崩壊形は梁崩壊（14.1.23.RC接合部が無いため）。柱崩壊の箇所は崩壊形と柱の Tu・Mb を入力\n"));
        QVERIFY(msg.contains("・梁の寄り（b1）は 0"));
        QVERIFY(!msg.contains("「SS7」の行"));
        for (const ojson& c : w->cases) QVERIFY(!c.contains("ss7") || !c["ss7"].contains("gua") || c["ss7"]["gua"].empty());
        const QString ss7 = QString::fromStdString(std::string(SS7_ROW));
        for (const auto& [name, widget] : w->tabs) {
            auto* tr = qobject_cast<QTreeWidget*>(widget);
            if (!tr) continue;
            for (int i = 0; i < tr->topLevelItemCount(); ++i) QVERIFY(tr->topLevelItem(i)->text(0) != ss7);
        }
    }
};

QTEST_MAIN(JointImportTest)
#include "rcjoint_import_app_test.moc"
