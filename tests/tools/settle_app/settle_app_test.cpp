// The settlement window offscreen: start-up and the launcher's table, the edits that rebuild the
// case (rows kept or skipped, soil rows removed, emptied γ cells, the title), the soil choosers,
// the reset of the soil table, the debounced recalculation, the history table, the data file and
// the report, with screenshots of the tabs and of the chart at two window sizes.
#include <memory>

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include "common/html_pdf.h"
#include "common/pdf_doc.h"
#include "common/print_settings.h"
#include "common/report_output.h"
#include "launcher/tool_mode.h"
#include "tests/support/test_support.h"
#include "tests/tools/tool_window_test.h"
#include "tools/settle/settle_app.h"
#include "tools/settle/settle_calc.h"
#include "tools/settle/settle_chart.h"
#include "tools/settle/settle_inputs.h"
#include "tools/settle/settle_results.h"
#include "tools/settle/settle_view.h"

using namespace torvi;
using namespace torvi::settle;

class SettleAppTest : public QObject, test::WindowState<SettleApp> {
    Q_OBJECT

    QLineEdit* entry(const QString& key) const { return qobject_cast<QLineEdit*>(w->inputs->input(key)); }
    QComboBox* combo(const QString& key) const { return qobject_cast<QComboBox*>(w->inputs->input(key)); }
    // Types over the whole entry as a user does; an empty text clears it with the Delete key.
    void type(const QString& key, const QString& text) {
        QLineEdit* e = entry(key);
        if (!e) e = combo(key)->lineEdit();
        e->setFocus();
        e->selectAll();
        if (text.isEmpty()) {
            QTest::keyClick(e, Qt::Key_Delete);
            return;
        }
        bool ascii = true;
        for (QChar ch : text) ascii = ascii && ch.unicode() < 0x7f;
        if (ascii) QTest::keyClicks(e, text);
        else e->insert(text);
    }
    void choose(QComboBox* b, const QString& text) {
        const int i = b->findText(text);
        QVERIFY2(i >= 0, qPrintable(text));
        b->setCurrentIndex(i);
    }
    static QString text_of(const ojson& v) { return QString::fromStdString(v.get<std::string>()); }
    void save_png(QWidget* widget, const QString& name) {
        QVERIFY(widget->grab().save(test::screenshot_path(name)));
    }

private slots:
    void init() {
        make_state();
    }
    void cleanup() {
        drop_state();
    }

    // The window opens with the sample case calculated, as the launcher's table builds it.
    void opensWithTheSample() {
        std::unique_ptr<SettleApp> app;
        test::build_from_registry<SettleApp>("settle", {}, app);
        if (QTest::currentTestFailed()) return;
        QCOMPARE(app->windowTitle(), QStringLiteral("無題 - 沈下量算定"));
        QCOMPARE(app->cb_case()->currentText(), QStringLiteral("1. サンプル"));
        QVERIFY(app->lbl_conv->text().startsWith(QStringLiteral("収束回数 ")));
        QCOMPARE(app->size(), QSize(1280, 780));
        QCOMPARE(app->minimumSize(), QSize(1150, 700));
        app.reset();

        open();
        QCOMPARE(entry("title")->text(), QStringLiteral("サンプル"));
        QCOMPARE(entry("A")->text(), QStringLiteral("722.49"));
        QCOMPARE(combo("s3")->currentText(), QStringLiteral("シルト質細砂"));
        QCOMPARE(w->lbl_q->text(), QStringLiteral("荷重度 q = ΣN / A = 315.0 kN/m2"));
        QCOMPARE(w->tv_es->topLevelItemCount(), 4);
        QCOMPARE(w->inputs->layer_note->text(), QStringLiteral("※地層k=1は基礎下端。下端深度が空欄の行は計算対象外。"));
        QVERIFY(!w->dirty());
    }

    // 新規 appends "沈下{n}" without layers (foundation and soil table of the default stay);
    // 新規作成 starts again from one default case "沈下1" with its four layers.
    void caseCommands() {
        open();
        QPushButton* add = nullptr;
        for (QPushButton* b : w->toolbar->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("新規")) add = b;
        QVERIFY(add);
        QTest::mouseClick(add, Qt::LeftButton);
        QCOMPARE(w->case_count(), 2);
        QCOMPARE(w->idx(), 1);
        QCOMPARE(text_of(w->case_()["title"]), QStringLiteral("沈下2"));
        QVERIFY(w->case_()["layers"].empty());
        QCOMPARE(w->case_()["soils"].size(), size_t(13));
        QCOMPARE(entry("z0")->text(), QString());
        QCOMPARE(combo("s0")->currentText(), QString());
        QCOMPARE(entry("B")->text(), QStringLiteral("29.2"));
        QCOMPARE(w->lbl_conv->text(), QStringLiteral("入力エラー：地層を1層以上入力してください"));
        QCOMPARE(w->windowTitle(), QStringLiteral("*無題 - 沈下量算定"));
        rp->answers.push_back(Prompter::Answer::No);  // drop the unsaved case
        w->new_file();
        QCOMPARE(w->case_count(), 1);
        QCOMPARE(text_of(w->case_()["title"]), QStringLiteral("沈下1"));
        QCOMPARE(w->case_()["layers"].size(), size_t(4));
        QCOMPARE(w->windowTitle(), QStringLiteral("無題 - 沈下量算定"));
        QVERIFY(w->lbl_conv->text().startsWith(QStringLiteral("収束回数")));
    }

    // A row with only an N value stays in the case and the engine skips it.
    void rowWithOnlyAnNValueStaysAndIsSkipped() {
        open();
        type("n5", "30");
        QVERIFY(w->dirty());
        QCOMPARE(w->windowTitle(), QStringLiteral("*無題 - 沈下量算定"));
        const ojson& layers = w->case_()["layers"];
        QCOMPARE(layers.size(), size_t(5));
        QCOMPARE(text_of(layers[4]["N"]), QStringLiteral("30"));
        QCOMPARE(text_of(layers[4]["z"]), QString());
        w->recalc();
        QCOMPARE(w->tv_es->topLevelItemCount(), 4);
        QVERIFY(w->lbl_conv->text().startsWith(QStringLiteral("収束回数")));
        // A depth typed later makes it a fifth layer.
        type("z5", "29");
        choose(combo("s5"), QStringLiteral("細砂"));
        type("y5", "1.3");
        type("t5", "1.1");
        w->recalc();
        QCOMPARE(w->tv_es->topLevelItemCount(), 5);
        QCOMPARE(w->tv_es->topLevelItem(4)->text(0), QStringLiteral("6"));
    }

    // Clearing a soil name removes the row from the case and from every chooser; the layer that
    // used it keeps showing its name and fails with the engine's message.
    void clearedSoilNameLeavesEveryChooser() {
        open();
        QCOMPARE(entry("sn8")->text(), QStringLiteral("砂礫"));
        type("sn8", "");
        QCOMPARE(w->case_()["soils"].size(), size_t(12));
        for (int r = 1; r < MAX_LAYER; ++r) QCOMPARE(w->cb_soil[size_t(r)]->findText(QStringLiteral("砂礫")), -1);
        QCOMPARE(w->cb_soil[0]->currentText(), QStringLiteral("砂礫"));
        QCOMPARE(text_of(w->case_()["layers"][0]["soil"]), QStringLiteral("砂礫"));
        w->recalc();
        QCOMPARE(w->lbl_conv->text(), QStringLiteral("入力エラー：地層 k=2 の土質分類「砂礫」が土質定数表にありません"));
        QVERIFY(!w->last_result());
        QCOMPARE(w->tv_his->topLevelItemCount(), 0);
        QVERIFY(w->lbl_q->text().isEmpty());
        QVERIFY(w->lbl_cond->text().isEmpty());
        QVERIFY(!w->cv->series());
        // Choosing another soil mends it, and the removed name leaves that chooser too.
        choose(w->cb_soil[0], QStringLiteral("粗砂"));
        QCOMPARE(w->cb_soil[0]->findText(QStringLiteral("砂礫")), -1);
        w->recalc();
        QVERIFY(w->lbl_conv->text().startsWith(QStringLiteral("収束回数")));
    }

    // An emptied γ cell is stored as "0" and ends in the engine's γ error.
    void emptiedGammaIsStoredAsZero() {
        open();
        type("sg8", "");
        QCOMPARE(w->case_()["soils"][8], (ojson::array({"砂礫", "0", "0.3"})));
        w->recalc();
        QCOMPARE(w->lbl_conv->text(), QStringLiteral("入力エラー：土質定数表の「砂礫」の γ は正の数値で入力してください"));
    }

    // 初期値に戻す restores the 13 rows of an edited table and marks saved data changed.
    void resetRestoresTheThirteenRows() {
        open();
        type("sn0", "");
        type("sn13", "盛土");
        type("sg13", "16");
        QVERIFY(w->_write(dir->filePath("edited.snk")));
        QVERIFY(!w->dirty());
        QCOMPARE(w->case_()["soils"].size(), size_t(13));
        QCOMPARE(text_of(w->case_()["soils"][12][0]), QStringLiteral("盛土"));
        QTest::mouseClick(w->inputs->btn_reset, Qt::LeftButton);
        QVERIFY(w->dirty());
        QCOMPARE(w->windowTitle(), QStringLiteral("*edited.snk - 沈下量算定"));
        QCOMPARE(w->case_()["soils"], new_case()["soils"]);
        QCOMPARE(entry("sn0")->text(), QStringLiteral("表土"));
        QCOMPARE(entry("sn13")->text(), QString());
        QCOMPARE(w->cb_soil[0]->count(), 14);
    }

    // The history shows pass 0 as "初回" with "-" cells; the rows of the last pass are styled.
    void historyTable() {
        open();
        const SettleResult& r = *w->last_result();
        QTreeWidget* tv = w->tv_his;
        QCOMPARE(tv->topLevelItemCount(), int(r.iters.size() * 4));
        QTreeWidgetItem* first = tv->topLevelItem(0);
        QCOMPARE(first->text(0), QStringLiteral("初回"));
        for (int c : {2, 3, 6, 9}) QCOMPARE(first->text(c), QStringLiteral("-"));
        QCOMPARE(tv->topLevelItem(1)->text(0), QString());
        QCOMPARE(tv->topLevelItem(4)->text(0), QStringLiteral("1"));
        const int n = tv->topLevelItemCount();
        // The last pass on the key colour (as the theme maps it), the other odd passes banded.
        const QColor key = tv->topLevelItem(n - 1)->background(0).color();
        for (int i = n - 4; i < n; ++i) {
            QCOMPARE(tv->topLevelItem(i)->data(0, Qt::UserRole).toString(), QStringLiteral("last"));
            QCOMPARE(tv->topLevelItem(i)->background(5).color(), key);
        }
        QCOMPARE(tv->topLevelItem(n - 4)->text(0), QString::number(r.n_iter));
        QCOMPARE(tv->topLevelItem(4)->data(0, Qt::UserRole).toString(), QStringLiteral("band"));
        QVERIFY(tv->topLevelItem(4)->background(0).color() != key);
        QCOMPARE(tv->topLevelItem(0)->background(0).style(), Qt::NoBrush);
        QCOMPARE(tv->topLevelItem(8)->background(0).style(), Qt::NoBrush);
    }

    // A burst of edits gives one recalculation, 400 ms after the last of them.
    void aBurstOfEditsRecalculatesOnce() {
        open();
        QCOMPARE(w->settings.RECALC_DELAY_MS, 400);
        const int before = w->recalc_count;
        // Five edits 150 ms apart: a quiet time not restarted by each would run inside the burst.
        for (const char* v : {"3", "30", "30.", "30.5", "31"}) {
            type("B", v);
            QTest::qWait(150);
        }
        QCOMPARE(w->recalc_count, before);
        QVERIFY(w->_after->isActive());
        QTRY_COMPARE_WITH_TIMEOUT(w->recalc_count, before + 1, 3000);
        QTest::qWait(w->settings.RECALC_DELAY_MS + 100);
        QCOMPARE(w->recalc_count, before + 1);
        QVERIFY(w->lbl_cond->text().replace(QChar(0x00A0), QLatin1Char(' ')).startsWith(QStringLiteral("(1) B = 31.00 m")));
    }

    // A blank title is stored as "無題" while the entry stays blank; the selector follows a
    // changed title at once.
    void titleStoredAndSelectorFollows() {
        open();
        type("title", "東棟");
        QCOMPARE(w->cb_case()->currentText(), QStringLiteral("1. 東棟"));
        type("title", "");
        QCOMPARE(entry("title")->text(), QString());
        QCOMPARE(text_of(w->case_()["title"]), QStringLiteral("無題"));
        QCOMPARE(w->cb_case()->currentText(), QStringLiteral("1. 無題"));
    }

    // A soil name with markup shows literally in the error line.
    void markupInASoilNameShowsLiterally() {
        open();
        type("sn13", "<b>x</b>");
        type("sg13", "0");
        choose(w->cb_soil[0], QStringLiteral("<b>x</b>"));
        w->recalc();
        QCOMPARE(w->lbl_conv->text(), QStringLiteral("入力エラー：土質定数表の「<b>x</b>」の γ は正の数値で入力してください"));
        QCOMPARE(w->lbl_conv->textFormat(), Qt::PlainText);
    }

    // A case edited in the form, saved and opened, gives the same bytes again; stored values are
    // shown in full and kept by an edit of another field.
    void editedCaseSavedAndOpenedGivesTheSameBytes() {
        open();
        type("N", "200000");
        type("z4", "29");
        type("n4", "35");
        choose(combo("s4"), QStringLiteral("細砂"));
        type("y4", "1.3");
        type("t4", "1.1");
        const QString a = dir->filePath("a.snk"), b = dir->filePath("b.snk");
        rp->file_answers.push_back(a);
        QVERIFY(w->save());
        QCOMPARE(w->windowTitle(), QStringLiteral("a.snk - 沈下量算定"));
        const QByteArray first = test::read_bytes(a);
        QVERIFY(first.contains("\"N\": \"200000\""));
        open(a);
        QCOMPARE(entry("z4")->text(), QStringLiteral("29"));
        QVERIFY(w->_write(b));
        QCOMPARE(test::read_bytes(b), first);

        const QString full = file("full.snk", R"({"app": "Settle", "version": 1, "cases": [
            {"title": "桁数", "A": 722.4912345678, "layers": [{"z": 23.7, "N": 53.67, "soil": "砂礫", "Yg": 1.25, "St": 1}]}]})");
        open(full);
        QCOMPARE(entry("A")->text(), QStringLiteral("722.4912345678"));
        QCOMPARE(combo("y0")->currentText(), QStringLiteral("1.25"));
        QCOMPARE(combo("t0")->currentText(), QStringLiteral("1.0"));
        type("B", "30");
        QCOMPARE(text_of(w->case_()["A"]), QStringLiteral("722.4912345678"));
        QCOMPARE(text_of(w->case_()["layers"][0]["Yg"]), QStringLiteral("1.25"));
    }

    // A stored case lacking keys opens with their defaults; a case with more layer rows than the
    // window holds is refused and the open data kept.
    void storedCasesOnOpening() {
        open();
        const QString sparse = file("sparse.snk", R"({"cases": [{"title": "東棟", "B": "10"}, {}]})");
        w->open_file(sparse);
        QCOMPARE(w->case_count(), 2);
        QCOMPARE(entry("B")->text(), QStringLiteral("10"));
        QCOMPARE(entry("L")->text(), QStringLiteral("29.2"));
        QCOMPARE(combo("s0")->currentText(), QStringLiteral("砂礫"));
        QCOMPARE(w->cb_case()->itemText(1), QStringLiteral("2. 沈下1"));
        QVERIFY(w->lbl_conv->text().startsWith(QStringLiteral("収束回数")));

        QByteArray eleven = R"({"cases": [{"title": "西棟", "layers": [)";
        for (int i = 0; i < 11; ++i) eleven += QByteArray(i ? "," : "") + R"({"z": )" + QByteArray::number(21 + i) + "}";
        eleven += "]}]}";
        const QString many = file("many.snk", eleven);
        w->open_file(many);
        QCOMPARE(rp->messages.back().kind, QStringLiteral("error"));
        QCOMPARE(rp->messages.back().title, QStringLiteral("沈下量算定"));
        QCOMPARE(rp->messages.back().text,
                 QStringLiteral("ファイルを開けませんでした。\n検討データ「西棟」の地層は 11 行あります（最大 10 行まで）"));
        QCOMPARE(w->case_count(), 2);
        QCOMPARE(w->path(), sparse);
    }

    // Every file of the reader's seed corpus through the window: a bad_* file gives the error box
    // and keeps the open data; any other opens, and every case shows a result or an input error.
    void seedCorpusThroughTheWindow() {
        open();
        const QDir corpus(test::source_dir() + "/tests/fuzz/settle");
        const QFileInfoList files = corpus.entryInfoList({"*.snk"}, QDir::Files, QDir::Name);
        QVERIFY(files.size() >= 20);
        for (const QFileInfo& f : files) {
            const size_t messages = rp->messages.size();
            const QString before = w->path();
            const int count = w->case_count();
            w->open_file(f.absoluteFilePath());
            if (f.fileName().startsWith("bad_")) {
                QVERIFY2(rp->messages.size() == messages + 1, qPrintable(f.fileName()));
                QVERIFY(rp->messages.back().text.startsWith(QStringLiteral("ファイルを開けませんでした。\n")));
                QCOMPARE(w->path(), before);
                QCOMPARE(w->case_count(), count);
                continue;
            }
            QVERIFY2(rp->messages.size() == messages, qPrintable(f.fileName()));
            QCOMPARE(w->path(), f.absoluteFilePath());
            for (int i = 0; i < w->case_count(); ++i) {
                w->goto_case(i);
                const QString line = w->lbl_conv->text();
                const bool ng = QString::fromStdString(w->case_()["title"].is_string() ? w->case_()["title"].get<std::string>() : "")
                                    .startsWith("NG");
                QVERIFY2(ng ? line.startsWith(QStringLiteral("入力エラー：")) : (line.startsWith(QStringLiteral("収束回数")) || line.startsWith(QStringLiteral("未収束"))),
                         qPrintable(f.fileName() + ": " + line));
            }
        }
    }

    // The report of the sample, a case that converges at pass 1, a failing case and a case whose
    // title and soil name hold markup: headings, markers, the error block between page breaks;
    // then the PDF by Chromium, its pages as PNG.
    void reportOfFourCases() {
        open();
        ojson light = new_case("軽荷重");
        light["N"] = 100.0;
        ojson bad = new_case("不良");
        bad["Df"] = 0;
        ojson marked_up = new_case("<&>");
        marked_up["soils"][8][0] = "<&>";
        marked_up["layers"][0]["soil"] = "<&>";
        w->cases.push_back(light);
        w->cases.push_back(bad);
        w->cases.push_back(marked_up);
        w->_refresh_case_list();
        const QString html = w->build_report();
        QCOMPARE(html.count("<h2>"), 4);
        QVERIFY(html.contains("<h2>沈下量算定（算定条件）　サンプル</h2>"));
        QVERIFY(html.contains("<h2>沈下量算定（算定条件）　軽荷重</h2>"));
        QVERIFY(html.contains("<h2>沈下量算定（算定条件）　&lt;&amp;&gt;</h2>"));
        QVERIFY(html.contains("<td class=\"c\">&lt;&amp;&gt;</td>"));
        QVERIFY(!html.contains("<&>"));
        QVERIFY(html.contains("計算例（初回～2回目）"));
        QVERIFY(html.contains("計算例（初回～1回目）"));
        QVERIFY(html.contains("\n<div class=\"pg\"></div>\n<h2>不良</h2><p>入力エラー：基礎下端深度 Df は正の数値で入力してください</p>"
                              "\n<div class=\"pg\"></div>\n<h2>沈下量算定（算定条件）　&lt;&amp;&gt;</h2>"));
        QVERIFY(html.contains("<title>沈下量算定 計算書</title>"));
        // The preview takes the titles from the selector's entries "{n}. {title}".
        QStringList titles;
        for (const QString& n : report_output::_data_names(w.get())) titles << n.mid(n.indexOf(". ") + 2);
        QCOMPARE(titles, (QStringList{"サンプル", "軽荷重", "不良", "<&>"}));
        const QString marked = report_output::_mark_data(html, titles);
        for (int i = 0; i < 4; ++i) QVERIFY(marked.contains("<h2>" + report_output::marker_span(i)));

        if (QStandardPaths::findExecutable("chromium").isEmpty() && QStandardPaths::findExecutable("google-chrome").isEmpty())
            QSKIP("no Chromium on this machine");
        const QString page = print_settings::apply(html);
        auto doc = test::report_pdf(page, *dir, "settle");
        QVERIFY(doc);
        QVERIFY(doc->page_count() >= 7);
        for (int i = 0; i < doc->page_count() && i < 20; ++i)
            QVERIFY(doc->render(i, 1.0).save(test::screenshot_path(QStringLiteral("settle_report_p%1.png").arg(i + 1))));
    }

    // Screenshots of both input tabs, the three result tabs and the chart at two window sizes.
    void screenshots() {
        open();
        // Let the layout settle (the tables drop the scroll bars of their first, narrow size).
        QCoreApplication::processEvents();
        w->inputs->nb->setCurrentIndex(0);
        w->results->nb->setCurrentIndex(0);
        save_png(w.get(), "settle_window_conditions.png");
        w->inputs->nb->setCurrentIndex(1);
        w->results->nb->setCurrentIndex(1);
        save_png(w.get(), "settle_window_soils_history.png");
        w->results->nb->setCurrentIndex(2);
        QTest::qWait(20);
        save_png(w.get(), "settle_window_chart.png");
        const QSize small = w->cv->size();
        save_png(w->cv, "settle_window_chart_1280.png");
        w->resize(1700, 1000);
        QTest::qWait(20);
        QVERIFY(w->cv->width() > small.width());
        save_png(w->cv, "settle_window_chart_1700.png");
    }
};

QTEST_MAIN(SettleAppTest)
#include "settle_app_test.moc"
