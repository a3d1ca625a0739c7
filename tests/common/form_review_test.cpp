#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTabWidget>
#include <QTreeWidget>
#include <QWheelEvent>
#include <QtTest>

#include "tests/common/demo_form_tool.h"
#include "tests/support/test_support.h"

using namespace torvi;

class FormReviewTest : public QObject {
    Q_OBJECT

    std::unique_ptr<DemoFormTool> open() {
        auto w = std::make_unique<DemoFormTool>();
        w->init({});
        w->show();
        return w;
    }

private slots:
    // A tool that writes an input itself (a dependent default, say) has the value stored as
    // an edit, unless it sets the loading flag around the write; filling a case stores nothing.
    void aToolsOwnWriteOfAnInputIsStored() {
        test::RecordingPrompter rp;
        auto w = open();
        QVERIFY(!w->dirty());
        w->findChild<QLineEdit*>("var:a")->setText("7");
        QCOMPARE(w->current()["a"], ojson(7.0));
        QVERIFY(w->dirty());
        const int before = w->recalc_count;
        QTRY_COMPARE_WITH_TIMEOUT(w->recalc_count, before + 1, 2000);
        QCOMPARE(w->lbl_sum->text(), QString("検定比 1.75 NG"));
        w->findChild<QComboBox*>("var:bar")->setCurrentIndex(2);
        QCOMPARE(w->current()["bar"], ojson("D16"));
        w->findChild<QCheckBox*>("var:on")->setChecked(false);
        QCOMPARE(w->current()["on"], ojson(false));
        // Under the loading flag nothing is recorded.
        w->_loading = true;
        w->findChild<QLineEdit*>("var:b")->setText("9");
        w->_loading = false;
        QCOMPARE(w->current()["b"], ojson(4.0));
        // Showing a case is not an edit.
        w->set_dirty(false);
        w->add_case();
        w->set_dirty(false);
        w->goto_case(0);
        QVERIFY(!w->dirty());
        QCOMPARE(w->current()["a"], ojson(7.0));
    }

    // The wheel over a combo box of the form scrolls the form; it never changes the value.
    void theWheelOverAFormComboDoesNotChangeIt() {
        test::RecordingPrompter rp;
        auto w = open();
        auto* bar = w->findChild<QComboBox*>("var:bar");
        QCOMPARE(bar->currentText(), QString("D13"));
        QScrollBar* sb = w->form_scroll->verticalScrollBar();
        sb->setRange(0, 1000);  // as a long form would have it
        sb->setValue(0);
        const QPointF at(bar->width() / 2.0, bar->height() / 2.0);
        for (int dy : {-120, -120, 120}) {
            QWheelEvent ev(at, bar->mapToGlobal(at), QPoint(), QPoint(0, dy), Qt::NoButton, Qt::NoModifier,
                           Qt::NoScrollPhase, false);
            QApplication::sendEvent(bar, &ev);
        }
        QVERIFY(sb->value() > 0);  // scrolled down
        QCOMPARE(bar->currentText(), QString("D13"));
        QCOMPARE(w->current()["bar"], ojson("D13"));
        QVERIFY(!w->dirty());
    }

    // The steps text: plain lines in the window's fixed-width font, headings in its bold font
    // and #223, NG lines in the NG colour.
    void theStepsLinesKeepTheirFontsAndColours() {
        test::RecordingPrompter rp;
        auto w = open();
        QVERIFY(w->txt_steps);
        QTextDocument* doc = w->txt_steps->document();
        const QStringList lines = w->txt_steps->toPlainText().split(QRegularExpression("[\n\u2028]"));
        QCOMPARE(lines.value(0), QString("■ 検定比"));
        QCOMPARE(lines.value(1), QString("a / b = 2.5"));
        auto fmt = [&](int line) {
            QTextCursor c(doc);
            c.setPosition(int(w->txt_steps->toPlainText().indexOf(lines[line])) + 1);
            return c.charFormat();
        };
        QCOMPARE(fmt(0).font().family(), w->font_bold()->family());
        QVERIFY(fmt(0).font().bold());
        QCOMPARE(fmt(0).foreground().color(), QColor("#223"));
        QCOMPARE(fmt(1).font().family(), w->font_mono_.family());
        QVERIFY(!fmt(1).font().bold());
    }

    // The scroll region follows the form when a tool adds or hides rows after construction.
    void theScrollRegionFollowsTheForm() {
        test::RecordingPrompter rp;
        auto w = open();
        const int before = w->inner->height();
        for (int i = 0; i < 40; ++i) w->note(QString("行 %1").arg(i));
        QTRY_VERIFY_WITH_TIMEOUT(w->inner->height() > before + 200, 2000);
        QTRY_VERIFY_WITH_TIMEOUT(w->form_scroll->verticalScrollBar()->maximum() > 0, 2000);
        for (QLabel* l : w->inner->findChildren<QLabel*>())
            if (l->text().startsWith("行 ")) l->hide();
        QTRY_VERIFY_WITH_TIMEOUT(w->inner->height() < before + 50, 2000);
    }

    // A recalculation started otherwise (F5) leaves a pending one running, and the next edit
    // does not cancel that one: edit, F5, edit gives three recalculations.
    void aRecalculationStartedOtherwiseOnlyDropsThePendingMark() {
        test::RecordingPrompter rp;
        auto w = open();
        QLineEdit* a = w->findChild<QLineEdit*>("var:a");
        const int before = w->recalc_count;
        a->setText("11");
        QVERIFY(w->_after);
        w->recalc();
        QVERIFY(!w->_after);
        QCOMPARE(w->recalc_count, before + 1);
        a->setText("12");
        QTRY_COMPARE_WITH_TIMEOUT(w->recalc_count, before + 3, 3000);
        QTest::qWait(FormApp::RECALC_DELAY_MS + 100);
        QCOMPARE(w->recalc_count, before + 3);
        QCOMPARE(w->lbl_sum->text(), QString("検定比 3.00 NG"));
    }

    // The same tab names keep the notebook and the user's tab; new names rebuild it.
    void theResultTabsAreKeptWhileTheirNamesStay() {
        struct TwoTables : DemoFormTool {
            bool two = false;
            std::vector<form::Table> result_tables(const ojson& c, const ojson& r) override {
                auto t = DemoFormTool::result_tables(c, r);
                if (two) t.push_back({"追加", {"x"}, {{1}}, {}});
                return t;
            }
        };
        test::RecordingPrompter rp;
        TwoTables w;
        w.init({});
        w.nb->setCurrentIndex(1);
        QWidget* steps = w.txt_steps;
        w.recalc();
        QCOMPARE(w.nb->currentIndex(), 1);
        QCOMPARE(w.txt_steps, steps);
        w.two = true;
        w.recalc();
        QCOMPARE(w.nb->count(), 3);
        QCOMPARE(w.nb->tabText(1), QString("追加"));
        QCOMPARE(w.nb->tabText(2), QString("計算過程"));
        QCOMPARE(w.tabs.size(), size_t(3));
        QVERIFY(w.txt_steps && w.txt_steps != steps);
        QCOMPARE(qobject_cast<QTreeWidget*>(w.tabs["追加"])->topLevelItem(0)->text(0), QString("1"));
    }
};

QTEST_MAIN(FormReviewTest)
#include "form_review_test.moc"
