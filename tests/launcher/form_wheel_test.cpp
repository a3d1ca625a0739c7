#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QtTest>

#include "launcher/tool_mode.h"
#include "tests/common/demo_form_tool.h"
#include "tests/support/test_support.h"

using namespace torvi;

namespace {
// One notch (dy = ±120) of the wheel over the middle of `box`.
void roll(QWidget* box, int dy) {
    const QPointF at(box->width() / 2.0, box->height() / 2.0);
    QWheelEvent ev(at, box->mapToGlobal(at), QPoint(), QPoint(0, dy), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                   false);
    QApplication::sendEvent(box, &ev);
}
}  // namespace

// The form tool as a tool process has it: the window built first, then the process-wide wheel
// guard installed (tool mode's order), which sees every wheel event before the window's filter.
class FormWheelTest : public QObject {
    Q_OBJECT
private slots:
    void theWheelOverAFormComboScrollsTheFormUnderTheGuard() {
        test::RecordingPrompter rp;
        DemoFormTool w;
        w.init({});
        w.show();
        tool_mode::disable_wheel_select();
        auto* bar = w.findChild<QComboBox*>("var:bar");
        QScrollBar* sb = w.form_scroll->verticalScrollBar();
        sb->setRange(0, 1000);  // as a long form would have it
        sb->setValue(0);
        for (int dy : {-120, -120, 120}) roll(bar, dy);
        QVERIFY(sb->value() > 0);  // scrolled down
        QCOMPARE(bar->currentText(), QString("D13"));
        QVERIFY(!w.dirty());
        // A combo box outside any form still keeps its value and scrolls nothing.
        QScrollArea area;
        auto* plain = new QComboBox;
        plain->addItems({"x", "y"});
        area.setWidget(plain);
        roll(plain, -120);
        QCOMPARE(plain->currentIndex(), 0);
        QCOMPARE(area.verticalScrollBar()->value(), 0);
    }
};

QTEST_MAIN(FormWheelTest)
#include "form_wheel_test.moc"
