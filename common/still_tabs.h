#pragma once
// Tab widgets that repaint themselves only when their layout moved. A tab widget lays itself out
// again whenever anything inside its pages asks for a new layout (a label given a new text is
// enough) and then repaints itself whole, and with it every widget of the shown page, although
// its tab bar and page stay where they were. Kept still, a tab widget repaints itself only when
// its tab bar, page or corner widgets moved or it changed its size; the widgets inside repaint
// what they changed, as they do anyway.
class QTabWidget;
class QWidget;

namespace torvi {

// Keeps one tab widget still (once for each; nullptr is ignored).
void keep_tab_still(QTabWidget* tabs);
// Keeps every tab widget inside `root` still.
void keep_tabs_still(QWidget* root);

}  // namespace torvi
