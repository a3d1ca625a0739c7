#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

#include "tests/common/demo_form_tool.h"
#include "tests/support/test_support.h"

using namespace torvi;

// A form tool whose steps differ between the window and the report, and whose body has an input
// notebook of its own in `nb` with the results in `rnb`.
class NotebookTool : public DemoFormTool {
public:
    std::vector<form::Step> steps(const ojson&, const ojson&, bool report) override {
        return {{report ? "計算書の過程" : "画面の過程", ""}};
    }
    void _build_body() override {
        auto* holder = new QWidget(central);
        auto* row = new QHBoxLayout(holder);
        nb = new QTabWidget(holder);
        auto* page = new QWidget;
        auto* col = new QVBoxLayout(page);
        col->addWidget(field_raw(page, "title", "str", {}, 20));
        col->addWidget(field_raw(page, "a"));
        col->addWidget(field_raw(page, "b"));
        nb->addTab(page, "入力");
        lbl_sum = new QLabel(holder);
        rnb = new QTabWidget(holder);
        row->addWidget(nb);
        row->addWidget(lbl_sum);
        row->addWidget(rnb, 1);
        tabs.clear();
        txt_steps = nullptr;
        static_cast<QVBoxLayout*>(central->layout())->addWidget(holder, 1);
    }
};

class FormShellTest : public QObject {
    Q_OBJECT
private slots:
    // The result tabs go into the result notebook; the input notebook keeps its own tabs. The
    // window shows the window's steps, the report the report's.
    void resultsGoToTheResultNotebookAndTheReportTakesItsSteps() {
        test::RecordingPrompter rp;
        NotebookTool w;
        w.init({});
        QCOMPARE(w.nb->count(), 1);
        QCOMPARE(w.nb->tabText(0), QString("入力"));
        QCOMPARE(w.rnb->count(), 2);
        QCOMPARE(w.rnb->tabText(0), QString("検定"));
        QCOMPARE(w.rnb->tabText(1), QString("計算過程"));
        QCOMPARE(w.txt_steps->toPlainText(), QString("画面の過程"));
        const QString html = w.build_report();
        QVERIFY(html.contains("計算書の過程"));
        QVERIFY(!html.contains("画面の過程"));
    }

    // A data file of another tool of the suite is refused with that tool's name and the open
    // data stays; saving it here would write this tool's envelope over the other tool's data.
    void anotherToolsFileIsRefused() {
        test::RecordingPrompter rp;
        QTemporaryDir d;
        DemoFormTool w;
        w.init({});
        w.add_case();
        struct Row {
            const char* app;
            const char* tool;
        };
        for (const Row& r : {Row{"RCBond", "RC梁 付着の検討"}, Row{"ZIVuvi", "スラブの設計"}, Row{"Settle", "沈下量算定"}}) {
            const QString p = d.filePath("x.dmo");
            QVERIFY(test::write_bytes(p, QString(R"({"app": "%1", "cases": [{"title": "他"}]})").arg(r.app).toUtf8()));
            w.open_file(p);
            QCOMPARE(rp.messages.back().text, QString("ファイルを開けませんでした。\n「%1」のデータファイルです").arg(r.tool));
            QCOMPARE(w.case_count(), 2);
            QVERIFY(w.path().isEmpty());
            QVERIFY(w.dirty());
        }
    }
};

QTEST_MAIN(FormShellTest)
#include "form_shell_test.moc"
