/*
 * Checks that, once disable_wheel_select has run, wheel events change neither a combo box, nor a
 * spin box, nor the scroll area around them. The events are built by hand and sent straight to
 * each widget, so no real mouse or pointer position is involved.
 */
#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtTest>

#include "launcher/tool_mode.h"

class WheelGuardTest : public QObject {
    Q_OBJECT
private slots:
    void wheelChangesNeitherBoxNorScroll() {
        torvi::tool_mode::disable_wheel_select();
        QScrollArea area;
        auto* inner = new QWidget;
        auto* lay = new QVBoxLayout(inner);
        auto* combo = new QComboBox;
        combo->addItems({"a", "b", "c"});
        auto* spin = new QSpinBox;
        spin->setValue(5);
        lay->addWidget(combo);
        lay->addWidget(spin);
        // Makes the content far taller than the 200 pixel area, so the scroll bar has room to move
        // and its staying at 0 means something. The layout is filled before setWidget, which sizes
        // the content from it.
        lay->addSpacing(3000);
        area.setWidget(inner);
        area.resize(200, 200);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        for (QWidget* w : {static_cast<QWidget*>(combo), static_cast<QWidget*>(spin)}) {
            // The steps add up to one notch down and not to zero, so movements cannot cancel out
            // and hide a change.
            for (int delta : {-120, 120, -120}) {
                QWheelEvent ev(QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, delta), Qt::NoButton,
                               Qt::NoModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(w, &ev);
                QWheelEvent shifted(QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, delta),
                                    Qt::NoButton, Qt::ShiftModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(w, &shifted);
            }
        }
        QCOMPARE(combo->currentIndex(), 0);
        QCOMPARE(spin->value(), 5);
        QCOMPARE(area.verticalScrollBar()->value(), 0);
        // A combo box created later (in a dialog) is covered too.
        QComboBox later;
        later.addItems({"x", "y"});
        QWheelEvent ev(QPointF(1, 1), QPointF(1, 1), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                       Qt::NoScrollPhase, false);
        QApplication::sendEvent(&later, &ev);
        QCOMPARE(later.currentIndex(), 0);
    }
};

QTEST_MAIN(WheelGuardTest)
#include "wheel_guard_test.moc"
