#include <functional>
#include <memory>

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "common/report_output.h"
#include "core/data_file.h"
#include "tests/support/test_support.h"
#include "tests/tools/tool_window_test.h"
#include "tests/tools/frame/demo_frame_tool.h"

using namespace torvi;
using Answer = Prompter::Answer;

class ToolFrameTest : public QObject, test::WindowState<DemoFrameTool> {
    Q_OBJECT

    QLineEdit* entry(const QString& key) const { return w->findChild<QLineEdit*>("var:" + key); }
    // Types over the whole entry, as a user does (text the test keyboard has no keys for is put
    // in whole).
    void type(const QString& key, const QString& text) {
        QLineEdit* e = entry(key);
        e->setFocus();
        e->selectAll();
        bool ascii = true;
        for (QChar ch : text) ascii = ascii && ch.unicode() < 0x7f;
        if (ascii) QTest::keyClicks(e, text);
        else e->insert(text);
    }
    QPushButton* button(const QString& text) const {
        for (QPushButton* b : w->toolbar->findChildren<QPushButton*>())
            if (b->text() == text) return b;
        return nullptr;
    }
    static QString text_of(const ojson& c, const char* key) { return QString::fromStdString(c.at(key).get<std::string>()); }

private slots:
    void init() {
        demo_factor = 1.0;
        make_state();
    }
    void cleanup() {
        drop_state();
    }

    // The window as it starts: the sample case shown and calculated, the frame's menu bar and
    // toolbar, a clean title without a file.
    void opensWithTheSampleCase() {
        open();
        QCOMPARE(w->windowTitle(), QString("無題 - 積の計算"));
        QCOMPARE(entry("title")->text(), QString("サンプル"));
        QCOMPARE(w->lbl_res->text(), QString("a × b × 係数 = 12"));
        QCOMPARE(w->cb_case()->itemText(0), QString("1. サンプル"));
        QCOMPARE(w->lbl_count->text(), QString("1 / 1"));
        QStringList menus;
        for (QAction* a : w->menuBar()->actions()) menus << a->text();
        QCOMPARE(menus, (QStringList{"ファイル(&F)", "プレビュー", "データ管理(&S)"}));
        QStringList tools;
        for (QPushButton* b : w->toolbar->findChildren<QPushButton*>()) tools << b->text();
        QCOMPARE(tools, (QStringList{"開く", "保存", "出力", "◀", "▶", "新規", "複製", "削除"}));
        QVERIFY(!w->dirty());
        QVERIFY(w->grab().save(test::screenshot_path("tool_frame_demo.png")));
    }

    // ◀ on the first case and ▶ on the last leave the case, the inputs and the results alone.
    void theArrowsStopAtTheEnds() {
        open();
        w->add_case();
        w->add_case();
        w->set_dirty(false);
        struct End {
            int shown;
            const char* arrow;
        };
        for (const End& e : {End{2, "▶"}, End{0, "◀"}}) {
            w->goto_case(e.shown);
            const QString title = entry("title")->text();
            const int before = w->recalc_count;
            QTest::mouseClick(button(e.arrow), Qt::LeftButton);
            QCOMPARE(w->idx(), e.shown);
            QCOMPARE(entry("title")->text(), title);
            QCOMPARE(w->cb_case()->currentIndex(), e.shown);
            QCOMPARE(w->recalc_count, before);
        }
        QVERIFY(!w->dirty());  // moving between cases changes nothing
    }

    // 削除 of the only case is refused; deleting before the shown case keeps it on screen;
    // deleting the shown last case shows the new last one. The change mark shows at once.
    void deletingACase() {
        struct Row {
            int cases, shown, deleted;
            int idx_after;
            const char* shown_after;
        };
        const Row rows[] = {
            {3, 2, 0, 1, "積3"},       // one before the shown one: the same case, one place up
            {3, 2, 2, 1, "積2"},       // the shown last one: the new last one
            {3, 0, 1, 0, "サンプル"},  // one after the shown one
        };
        for (const Row& r : rows) {
            open();
            while (w->case_count() < r.cases) w->add_case();
            w->goto_case(r.shown);
            w->set_dirty(false);
            rp->choice_answers.push_back(r.deleted);
            rp->answers.push_back(Answer::Yes);
            QTest::mouseClick(button("削除"), Qt::LeftButton);
            QCOMPARE(w->case_count(), r.cases - 1);
            QCOMPARE(w->idx(), r.idx_after);
            QCOMPARE(entry("title")->text(), QString(r.shown_after));
            QCOMPARE(w->lbl_count->text(), QString("%1 / %2").arg(r.idx_after + 1).arg(r.cases - 1));
            QVERIFY(w->windowTitle().startsWith("*"));
        }
        open();
        QTest::mouseClick(button("削除"), Qt::LeftButton);
        QCOMPARE(rp->messages.back().text, QString("最後の1件は削除できません。"));
        QCOMPARE(rp->messages.back().title, QString("積の計算"));
        QCOMPARE(w->case_count(), 1);
        QVERIFY(!w->dirty());
    }

    // 複製 appends a deep copy of the chosen case titled "(複製)" and shows it at the end.
    void copyingACase() {
        open();
        w->add_case();
        w->goto_case(0);
        rp->choice_answers.push_back(0);
        QTest::mouseClick(button("複製"), Qt::LeftButton);
        QCOMPARE(rp->choices.back().current, 0);  // the shown case preselected
        QCOMPARE(w->case_count(), 3);
        QCOMPARE(w->idx(), 2);
        QCOMPARE(entry("title")->text(), QString("サンプル(複製)"));
        QCOMPARE(w->lbl_count->text(), QString("3 / 3"));
        QVERIFY(w->windowTitle().startsWith("*"));
        w->cases[2]["a"] = 99.0;
        QCOMPARE(w->cases[0]["a"], ojson(3.0));
        // A cancelled choice copies nothing.
        QTest::mouseClick(button("複製"), Qt::LeftButton);
        QCOMPARE(w->case_count(), 3);
    }

    // A burst of edits gives one recalculation after the quiet time; showing a case fills the
    // inputs without scheduling one.
    void aBurstOfEditsRecalculatesOnce() {
        open();
        w->add_case();
        const int before = w->recalc_count;
        type("a", "125");
        QVERIFY(w->dirty());
        QCOMPARE(w->windowTitle(), QString("*無題 - 積の計算"));
        QCOMPARE(w->recalc_count, before);
        QVERIFY(w->_after->isActive());
        QTRY_COMPARE_WITH_TIMEOUT(w->recalc_count, before + 1, 3000);
        QTest::qWait(w->settings.RECALC_DELAY_MS + 100);
        QCOMPARE(w->recalc_count, before + 1);
        QCOMPARE(w->lbl_res->text(), QString("a × b × 係数 = 500"));
        w->goto_case(0);
        QCOMPARE(w->recalc_count, before + 2);  // the showing's own recalculation
        QVERIFY(!w->_after->isActive());
        QTest::qWait(w->settings.RECALC_DELAY_MS + 100);
        QCOMPARE(w->recalc_count, before + 2);
    }

    // A tool that takes each edit at once: an entry that does not read is not accepted (nothing
    // marked, nothing scheduled); one that reads is stored, marked and scheduled.
    void anEntryThatDoesNotReadIsNotApplied() {
        struct Eager : DemoFrameTool {
            bool _take_edit(const QString& key) override {
                if (key == "title") return true;
                const auto x = parse_number(var_text(key));
                if (!x) return false;
                case_()[key.toStdString()] = *x;
                return true;
            }
        };
        auto* eager = new Eager;
        w.reset(eager);
        w->init({});
        type("a", "x");
        QVERIFY(!w->dirty());
        QVERIFY(!w->_after->isActive());
        QCOMPARE(w->cases[0]["a"], ojson(3.0));
        type("a", "5");
        QCOMPARE(w->cases[0]["a"], ojson(5.0));
        QVERIFY(w->dirty());
        QVERIFY(w->_after->isActive());
    }

    // An edit not yet stored goes into the case it was made in before any command leaves that
    // case, never into the next case, and the store hook runs first each time.
    void anEditIsStoredBeforeACommandLeavesTheCase() {
        struct Command {
            const char* name;
            std::function<void(DemoFrameTool&, test::RecordingPrompter&)> run;
        };
        const Command commands[] = {
            {"▶", [](DemoFrameTool& t, test::RecordingPrompter&) { t.goto_case(t.idx() + 1); }},
            {"新規", [](DemoFrameTool& t, test::RecordingPrompter&) { t.add_case(); }},
            {"複製", [](DemoFrameTool& t, test::RecordingPrompter&) { t.dup_case(); }},  // choice cancelled
            {"削除", [](DemoFrameTool& t, test::RecordingPrompter&) { t.del_case(); }},  // choice cancelled
            {"新規作成", [](DemoFrameTool& t, test::RecordingPrompter& p) {
                 p.answers.push_back(Answer::Cancel);
                 t.new_file();
             }},
            {"開く", [](DemoFrameTool& t, test::RecordingPrompter& p) {
                 p.answers.push_back(Answer::Cancel);
                 t.open_file();
             }},
            {"上書き保存", [](DemoFrameTool& t, test::RecordingPrompter&) { t.save(); }},  // Save As cancelled
            {"計算書をHTMLで保存", [](DemoFrameTool& t, test::RecordingPrompter&) { t.save_report(); }},
            {"データ管理(S)", [](DemoFrameTool& t, test::RecordingPrompter&) {
                 // The ordering dialog is closed unchanged as soon as it is up.
                 QTimer::singleShot(0, [] {
                     if (QWidget* d = QApplication::activeModalWidget()) d->close();
                 });
                 for (QAction* a : t.menuBar()->actions())
                     if (a->text() == "データ管理(&S)") a->trigger();
             }},
        };
        for (const Command& c : commands) {
            open();
            w->add_case();
            w->goto_case(0);
            const int stores = w->stores;
            type("a", "9");
            c.run(*w, *rp);
            QVERIFY2(w->stores > stores, c.name);
            QVERIFY2(w->cases[0]["a"] == ojson(9.0), c.name);
            QVERIFY2(w->cases[1]["a"] == ojson(3.0), c.name);
        }
        // After ▶ the next case shows its own value.
        open();
        w->add_case();
        w->goto_case(0);
        type("a", "9");
        QTest::mouseClick(button("▶"), Qt::LeftButton);
        QCOMPARE(entry("a")->text(), QString("3"));
        QTest::mouseClick(button("◀"), Qt::LeftButton);
        QCOMPARE(entry("a")->text(), QString("9"));
    }

    // The discard question under 新規作成, 開く and the close box: cancel keeps everything, no
    // drops the changes, yes saves first; yes without a file whose Save As is cancelled stops
    // like cancel and keeps the "*".
    void theDiscardQuestion() {
        const QString other = file("other.prd", R"({"app": "Product", "cases": [{"title": "別", "a": 1.0}]})");
        struct Row {
            const char* command;
            Answer answer;
            bool save_as_cancelled;
            bool goes_on;
        };
        const Row rows[] = {
            {"新規作成", Answer::Cancel, false, false}, {"新規作成", Answer::No, false, true},
            {"新規作成", Answer::Yes, false, true},     {"新規作成", Answer::Yes, true, false},
            {"開く", Answer::Cancel, false, false},     {"開く", Answer::No, false, true},
            {"開く", Answer::Yes, false, true},         {"開く", Answer::Yes, true, false},
            {"閉じる", Answer::Cancel, false, false},   {"閉じる", Answer::No, false, true},
            {"閉じる", Answer::Yes, false, true},       {"閉じる", Answer::Yes, true, false},
        };
        for (const Row& r : rows) {
            const QString label = QString("%1 %2 %3").arg(r.command).arg(int(r.answer)).arg(r.save_as_cancelled);
            rp.reset();  // the old prompter steps down before the new one stands in
            rp = std::make_unique<test::RecordingPrompter>();
            open();
            w->add_case();
            rp->answers.push_back(r.answer);
            const QString saved = dir->filePath("saved.prd");
            QFile::remove(saved);
            rp->file_answers.push_back(r.save_as_cancelled ? QString() : saved);
            if (QString(r.command) == "開く") rp->file_answers.push_back(other);
            if (r.answer != Answer::Yes) rp->file_answers.pop_front();
            const QString cmd = r.command;
            if (cmd == "新規作成") w->new_file();
            else if (cmd == "開く") w->open_file();
            else w->close();
            bool question = false;
            for (const auto& m : rp->messages)
                if (m.text == "変更を保存しますか？" && m.title == "積の計算") question = true;
            QVERIFY2(question, qPrintable(label));
            QVERIFY2(QFileInfo::exists(saved) == (r.answer == Answer::Yes && !r.save_as_cancelled), qPrintable(label));
            if (!r.goes_on) {
                QVERIFY2(w->isVisible(), qPrintable(label));
                QVERIFY2(w->case_count() == 2, qPrintable(label));
                QVERIFY2(w->windowTitle().startsWith("*"), qPrintable(label));
                continue;
            }
            if (cmd == "閉じる") {
                QVERIFY2(!w->isVisible(), qPrintable(label));
                continue;
            }
            QVERIFY2(!w->dirty(), qPrintable(label));
            QVERIFY2(w->case_count() == 1, qPrintable(label));
            QCOMPARE(entry("title")->text(), QString(cmd == "開く" ? "別" : "積1"));
        }
    }

    // A data file of two cases is written byte for byte as the checked-in file, with the
    // per-process value; reading it back and writing again gives the same bytes.
    void twoCasesGiveTheGoldenFile() {
        open();
        w->add_case();
        type("title", "二番目 <&>");
        type("a", "2.5");
        w->recalc();
        demo_factor = 0.5;
        const QString p = dir->filePath("two.prd");
        QVERIFY(w->_write(p));
        QCOMPARE(w->windowTitle(), QString("two.prd - 積の計算"));
        const QByteArray golden = test::read_bytes(test::source_dir() + "/tests/tools/frame/data/two_cases.prd");
        QCOMPARE(test::read_bytes(p), golden);
        demo_factor = 1.0;
        open(p);
        QCOMPARE(demo_factor, 0.5);
        QCOMPARE(w->case_count(), 2);
        QVERIFY(w->_write(dir->filePath("again.prd")));
        QCOMPARE(test::read_bytes(dir->filePath("again.prd")), golden);
        // 新規作成 resets the per-process value.
        w->new_file();
        QCOMPARE(demo_factor, 1.0);
    }

    // Keys a stored case lacks take their defaults, keys the default lacks stay; a file without
    // `app`, or with an `app` no tool of the suite uses, opens.
    void missingKeysTakeTheirDefaults() {
        for (const char* app : {"", R"("app": "Product", )", R"("app": "Other", )"}) {
            const QString p = file("keys.prd", QString(R"({%1"cases": [{"title": "T", "a": 5.0}, {"b": 7.0, "extra": "x"}]})")
                                                   .arg(app)
                                                   .toUtf8());
            open(p);
            QCOMPARE(w->path(), p);
            QCOMPARE(w->cases[0]["b"], ojson(4.0));
            QCOMPARE(text_of(w->cases[1], "title"), QString("積1"));
            QCOMPARE(w->cases[1]["a"], ojson(3.0));
            QCOMPARE(text_of(w->cases[1], "extra"), QString("x"));
            QCOMPARE(w->windowTitle(), QString("keys.prd - 積の計算"));
        }
        QVERIFY(rp->messages.empty());
    }

    // Every refused file leaves the open cases, the shown case, the path and the change mark as
    // they were, with the reason after "ファイルを開けませんでした。".
    void refusedFilesKeepTheOpenData() {
        struct Bad {
            const char* name;
            QByteArray bytes;
            QString reason;  // empty: any reason
        };
        const Bad bad[] = {
            {"empty", R"({"cases": []})", "検討データがありません"},
            {"cases not a list", R"({"cases": {"title": "x"}})", "検討データがありません"},
            {"case not a record", R"({"cases": [{"title": "x"}, 1]})", "2番目の検討データの形式が正しくありません"},
            {"not JSON", R"({"cases": [)", {}},
            {"conversion fails", R"({"cases": [{"title": "x", "a": "abc"}]})", "a が数値ではありません"},
            {"another tool's file", R"({"app": "ZIDoru", "version": 1, "cases": [{"title": "x"}]})",
             "「小梁の設計」のデータファイルです"},
        };
        const QString good = file("good.prd", R"({"cases": [{"title": "一"}, {"title": "二"}]})");
        open(good);
        w->goto_case(1);
        type("a", "8");
        w->recalc();
        const std::vector<ojson> cases = w->cases;
        const QString title = w->windowTitle();
        for (const Bad& b : bad) {
            w->open_file(file("bad.prd", b.bytes));
            const auto& m = rp->messages.back();
            QVERIFY2(m.kind == "error" && m.title == "積の計算", b.name);
            QVERIFY2(m.text.startsWith("ファイルを開けませんでした。\n"), b.name);
            if (!b.reason.isEmpty()) QCOMPARE(m.text, "ファイルを開けませんでした。\n" + b.reason);
            QVERIFY2(w->cases == cases, b.name);
            QVERIFY2(w->idx() == 1 && w->path() == good && w->dirty(), b.name);
            QCOMPARE(w->windowTitle(), title);
        }
        w->open_file(dir->filePath("missing.prd"));
        QVERIFY(rp->messages.back().text.startsWith("ファイルを開けませんでした。\n"));
        QCOMPARE(w->path(), good);
    }

    // Every file of the seed corpus either opens with a result or an input error shown, or is
    // refused with a message and leaves the open data; the files named good_ must open.
    void theSeedCorpusOpensOrIsRefused() {
        const QDir corpus(test::source_dir() + "/tests/fuzz/frame");
        const QStringList names = corpus.entryList(QDir::Files);
        QVERIFY(names.size() >= 10);
        const QStringList opening{"app_number.prd"};  // an `app` that is no text is no tool's name
        for (const QString& name : names) {
            rp.reset();
            rp = std::make_unique<test::RecordingPrompter>();
            open();
            w->add_case();
            w->open_file(corpus.filePath(name));
            const bool opened = rp->messages.empty();
            if (opened) {
                QVERIFY2(w->path() == corpus.filePath(name) && w->case_count() >= 1 && !w->dirty(), qPrintable(name));
                QVERIFY2(!w->lbl_res->text().isEmpty() || w->lbl_err->text().startsWith("入力エラー："), qPrintable(name));
            } else {
                QVERIFY2(rp->messages.size() == 1 && rp->messages[0].kind == "error", qPrintable(name));
                QVERIFY2(rp->messages[0].text.startsWith("ファイルを開けませんでした。\n"), qPrintable(name));
                QVERIFY2(w->case_count() == 2 && w->path().isEmpty() && w->dirty(), qPrintable(name));
            }
            QVERIFY2(opened == (name.startsWith("good") || opening.contains(name)), qPrintable(name));
        }
    }

    // A bad file given at start leaves the sample shown, without a file.
    void aBadFileAtStartLeavesTheSample() {
        open(file("bad.prd", "not json"));
        QVERIFY(rp->messages.back().text.startsWith("ファイルを開けませんでした。\n"));
        QCOMPARE(entry("title")->text(), QString("サンプル"));
        QCOMPARE(w->windowTitle(), QString("無題 - 積の計算"));
        QVERIFY(w->path().isEmpty());
        QVERIFY(!w->dirty());
    }

    // A write that fails keeps the change mark and the path.
    void aFailedWriteKeepsTheMarkAndThePath() {
        const QString good = file("good.prd", R"({"cases": [{"title": "一"}]})");
        open(good);
        type("a", "8");
        QVERIFY(test::write_bytes(dir->filePath("plain"), "x"));  // a file where a folder should be
        QVERIFY(!w->_write(dir->filePath("plain/sub.prd")));
        QVERIFY(rp->messages.back().text.startsWith("保存できませんでした。\n"));
        QCOMPARE(rp->messages.back().title, QString("積の計算"));
        QVERIFY(w->dirty());
        QCOMPARE(w->path(), good);
        QCOMPARE(w->windowTitle(), QString("*good.prd - 積の計算"));
    }

    // The report of three cases whose middle one fails: three h2 headings ending with their
    // titles, two page-break blocks, the middle one's error block, every text escaped; the
    // preview's markers land on every heading.
    void theReportKeepsAFailingCase() {
        open();
        type("title", "一 <&>");
        w->add_case();
        type("title", "二");
        type("a", "-1");
        w->add_case();
        type("title", "三");
        w->recalc();
        const QString html = w->build_report();
        QCOMPARE(html.count("<h2>"), 3);
        QCOMPARE(html.count("<div class=\"pg\"></div>"), 2);
        QVERIFY(html.contains("<h2>積の計算　一 &lt;&amp;&gt;</h2>"));
        QVERIFY(html.contains("<h2>二</h2><p>入力エラー：a は 0 以上にしてください</p>"));
        QVERIFY(html.contains("<h2>積の計算　三</h2>"));
        QVERIFY(!html.contains("<&>"));
        QVERIFY(html.contains("<title>積の計算 計算書</title>"));
        QStringList titles;
        for (const QString& n : report_output::_data_names(w.get())) titles << n.mid(n.indexOf(". ") + 2);
        QCOMPARE(titles, (QStringList{"一 <&>", "二", "三"}));
        const QString marked = report_output::_mark_data(html, titles);
        const QString heads[] = {"積の計算　一 &lt;&amp;&gt;", "二", "積の計算　三"};
        for (int i = 0; i < 3; ++i)
            QVERIFY2(marked.contains("<h2>" + report_output::marker_span(i) + heads[i] + "</h2>"), qPrintable(heads[i]));
    }
};

QTEST_MAIN(ToolFrameTest)
#include "tool_frame_test.moc"
