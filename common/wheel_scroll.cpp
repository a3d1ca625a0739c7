/*
 * Passes wheel events from a box to the form around it, found by a dynamic property that marking
 * sets on the scroll area.
 */
#include "common/wheel_scroll.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QScrollBar>
#include <QWheelEvent>

namespace torvi::wheel {

namespace {
constexpr char MARK[] = "torvi_wheel_scroll";
}

void mark_scroll_area(QAbstractScrollArea* area) {
    if (area) area->setProperty(MARK, true);
}

void unmark_scroll_area(QAbstractScrollArea* area) {
    if (area) area->setProperty(MARK, false);
}

bool scroll_holder(QWidget* w, QWheelEvent* e) {
    // The search starts at the parent, so a marked area passed as `w` is not its own holder.
    for (QWidget* p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget()) {
        auto* area = qobject_cast<QAbstractScrollArea*>(p);
        if (area && area->property(MARK).toBool()) {
            QCoreApplication::sendEvent(area->verticalScrollBar(), e);
            return true;
        }
        // A window is tested before the walk stops, and its owner's areas are never reached.
        if (p->isWindow()) break;
    }
    return false;
}

}  // namespace torvi::wheel
