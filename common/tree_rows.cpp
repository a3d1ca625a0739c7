/*
 * Refills a result list in place: one function fits the row count and rewrites the texts, the
 * other then colours a returned row.
 */
#include "common/tree_rows.h"

#include <algorithm>

#include <QTreeWidget>

#include "common/theme.h"

namespace torvi {

std::vector<QTreeWidgetItem*> set_tree_rows(QTreeWidget* tree, const std::vector<QStringList>& rows) {
    std::vector<QTreeWidgetItem*> items;
    if (!tree) return items;
    while (tree->topLevelItemCount() > int(rows.size())) delete tree->takeTopLevelItem(tree->topLevelItemCount() - 1);
    items.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        // An item built with the tree as parent is appended, so it lands at index i because the
        // rows before it already exist.
        QTreeWidgetItem* item = int(i) < tree->topLevelItemCount() ? tree->topLevelItem(int(i)) : new QTreeWidgetItem(tree);
        const int cols = std::max(tree->columnCount(), int(rows[i].size()));
        // Columns past the end of the row's texts get an empty string from value(), so no text of
        // the previous refill stays there.
        for (int c = 0; c < cols; ++c) item->setText(c, rows[i].value(c));
        items.push_back(item);
    }
    return items;
}

void row_brush(QTreeWidgetItem* item, int role, const QBrush* brush) {
    if (!item) return;
    QVariant v;
    if (brush) {
        QBrush b = *brush;
        // Only solid brushes are mapped, since other styles are not a plain colour.
        if (theme::active() && b.style() == Qt::SolidPattern) b.setColor(theme::map_color(b.color()));
        v = b;
    }
    const int cols = std::max(item->columnCount(), item->treeWidget() ? item->treeWidget()->columnCount() : 0);
    for (int c = 0; c < cols; ++c) item->setData(c, role, v);
}

}  // namespace torvi
