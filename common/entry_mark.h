#pragma once
// The look of an entry whose text does not read: the theme's NG colour on its frame, a pale NG
// ground and a tooltip with the reason. Clearing the mark gives the entry back its own style
// sheet and tooltip.
#include <QString>

class QWidget;

namespace torvi::entry_mark {

void set(QWidget* entry, const QString& reason);
void clear(QWidget* entry);
bool is_marked(const QWidget* entry);

}  // namespace torvi::entry_mark
