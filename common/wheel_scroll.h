#pragma once
// The wheel over a combo box or spin box never changes its value. Inside a scroll area marked
// here (a tool's scrolling form) it scrolls that area instead. Both the process-wide wheel guard
// of tool mode, which sees the event first, and a window's own filter ask scroll_holder.
class QAbstractScrollArea;
class QWheelEvent;
class QWidget;

namespace torvi::wheel {

// Marks a scroll area whose boxes pass the wheel to it.
void mark_scroll_area(QAbstractScrollArea* area);
// Takes the mark away again (a form that fits without scrolling).
void unmark_scroll_area(QAbstractScrollArea* area);
// Scrolls the marked scroll area that holds `w` by the wheel event; false when none holds it.
bool scroll_holder(QWidget* w, QWheelEvent* e);

}  // namespace torvi::wheel
