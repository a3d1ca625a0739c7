#pragma once
// Result lists refilled after every calculation, written in place.
#include <vector>

#include <QBrush>
#include <QStringList>

class QTreeWidget;
class QTreeWidgetItem;

namespace torvi {

// Gives the list one top-level row per entry of `rows` with those cell texts, keeping the items
// it has (rows beyond `rows` are removed, missing ones added), so that a cell whose text stays is
// not repainted. Returns the items in row order; the caller writes every other property of each
// row it uses (colours with row_brush).
std::vector<QTreeWidgetItem*> set_tree_rows(QTreeWidget* tree, const std::vector<QStringList>& rows);

// Sets (or, with no brush, removes) a colour of every cell of a row, in the theme's colours from
// the start once the theme is installed, so that neither the theme nor the next refill has
// anything to change.
void row_brush(QTreeWidgetItem* item, int role, const QBrush* brush);

}  // namespace torvi
