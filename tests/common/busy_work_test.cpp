// What long commands show while they work: the wait cursor, the status text in the title band and
// the progress dialog of countable steps, and the shell's commands that show them.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QtTest>

#include "common/busy_work.h"
#include "common/theme.h"
#include "tests/common/demo_form_tool.h"
#include "tests/support/test_support.h"

using namespace torvi;

namespace {

bool waiting() { return QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor; }

QLabel* band_text(QWidget& w) { return w.findChild<QLabel*>(QStringLiteral("torvi_band_sub")); }

// The demo tool noting, whenever the shell converts, writes or reports a case, the status of the
// work under way and whether the wait cursor shows.
class ProbeTool : public DemoFormTool {
public:
    QStringList seen;
    void note() { seen << (BusyWork::current() && waiting() ? BusyWork::current()->status() : QStringLiteral("-")); }
    torvi::ojson calculate(const torvi::ojson& c) override {
        note();
        return DemoFormTool::calculate(c);
    }

protected:
    torvi::ojson _convert_stored(const torvi::ojson& stored) override {
        note();
        return DemoFormTool::_convert_stored(stored);
    }
    torvi::ojson _case_to_file(const torvi::ojson& c) override {
        note();
        return DemoFormTool::_case_to_file(c);
    }
};

}  // namespace

class BusyWorkTest : public QObject {
    Q_OBJECT
private slots:
    void cursorStatusAndProgressWhileTheWorkLasts() {
        QMainWindow w;
        w.setCentralWidget(new QWidget);
        theme::install(&w, QStringLiteral("デモの検討"));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(!waiting());
        {
            BusyWork work(&w, QStringLiteral("保存しています…"));
            QVERIFY(waiting());
            QCOMPARE(band_text(w)->text(), QStringLiteral("保存しています…"));
            QVERIFY(band_text(w)->isVisible());
            work.set_steps(12);
            QVERIFY(work.dialog());
            // Work of a moment shows no dialog; work that lasts shows it with its count.
            work.step(1);
            QVERIFY(!work.dialog()->isVisible());
            for (int i = 2; i <= 11; ++i) {
                QTest::qSleep(70);
                work.step(i);
            }
            QVERIFY(work.dialog()->isVisible());
            QVERIFY(work.dialog()->isModal());
            QCOMPARE(work.dialog()->labelText(), QStringLiteral("保存しています…（11 / 12）"));
            QCOMPARE(work.dialog()->value(), 11);
            // A writer that cannot see the scope steps it all the same.
            busy_step(12, 12);
        }
        QVERIFY(!waiting());
        QVERIFY(band_text(w)->isHidden());
        QVERIFY(!BusyWork::current());
    }

    void shellCommandsShowTheirWork_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("status");
        QTest::newRow("open") << "open" << "データファイルを読み込んでいます…";
        QTest::newRow("save") << "save" << "保存しています…";
        QTest::newRow("report") << "report" << "計算書を作成しています…";
    }

    void shellCommandsShowTheirWork() {
        QFETCH(QString, command);
        QFETCH(QString, status);
        test::TempSettings settings;
        test::RecordingPrompter prompts;
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("demo.dmo"));
        ProbeTool t;
        t.init({});
        for (int i = 0; i < 3; ++i) t.add_case();
        QVERIFY(t._write(file));
        t.seen.clear();
        if (command == "open") t.open_file(file);
        else if (command == "save") QVERIFY(t._write(file));
        else t.save_report();  // the file dialog is answered with no name: only the report is built
        QVERIFY(!t.seen.isEmpty());
        for (const QString& s : t.seen) QCOMPARE(s, status);
        QVERIFY(!waiting());
        QVERIFY(!BusyWork::current());
        t.set_dirty(false);
    }
};

QTEST_MAIN(BusyWorkTest)
#include "busy_work_test.moc"
