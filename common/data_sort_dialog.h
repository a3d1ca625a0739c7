#pragma once
#include <functional>
#include <optional>
#include <vector>

#include <QDialog>
#include <QStringList>
#include <QVariant>

#include "common/conditions/data_sort.h"

class QComboBox;
class QMenuBar;
class QTableWidget;

namespace torvi {
class ToolWindow;
}

namespace torvi::data_sort {

// A named sort key: the value of the row with the given opening index.
struct SortKey {
    QString name;
    std::function<QVariant(int)> value;
};

inline const QString DIALOG_TITLE = QStringLiteral("検討データの並び替え");

// The dialog 検討データの並び替え: a list of rows (one row of display values per item, in
// their opening order) that the user moves, sorts by keys, reverses and thins out. Nothing
// outside the dialog changes; result() gives the order chosen with OK.
class SortDialog : public QDialog {
    Q_OBJECT

public:
    SortDialog(QWidget* parent, const QStringList& columns, std::vector<QStringList> items,
               std::vector<SortKey> keys, int current, const QString& note);

    // The opening indices in the order shown; those deleted are missing.
    const std::vector<int>& order() const { return order_; }
    // The order on OK; nothing when the dialog was cancelled or closed.
    const std::optional<std::vector<int>>& result() const { return result_; }

    std::vector<int> selected_positions() const;
    void select_positions(const std::vector<int>& positions);

    void move_selected(Move dir);
    void sort_by_keys();
    void reverse_order();
    void restore_order();
    void delete_selected();

    QTableWidget* table() const { return table_; }
    QComboBox* key1() const { return key1_; }
    QComboBox* dir1() const { return dir1_; }
    QComboBox* key2() const { return key2_; }
    QComboBox* dir2() const { return dir2_; }

    void accept() override;

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;
    void showEvent(QShowEvent* ev) override;

private:
    void fill();
    std::vector<int> selected_items() const;
    void select_items(const std::vector<int>& items);
    std::vector<int> sorted_by(const std::vector<int>& start, int key, bool descending) const;

    QStringList columns_;
    std::vector<QStringList> items_;
    std::vector<SortKey> keys_;
    std::vector<int> order_;
    std::optional<std::vector<int>> result_;
    QTableWidget* table_ = nullptr;
    QComboBox* key1_ = nullptr;
    QComboBox* dir1_ = nullptr;
    QComboBox* key2_ = nullptr;
    QComboBox* dir2_ = nullptr;
};

// Adds the top-level menu-bar command データ管理(S) (Alt+S) that runs case_dialog for `app`.
void add_menu(ToolWindow& app, QMenuBar* mb);

// Stores pending form edits (input errors ignored), shows the dialog over the window's cases
// with the shown case selected, and applies a confirmed order.
void case_dialog(ToolWindow& app);

// Applies a new order of opening indices to the window (see case_order_plan): the cases
// replaced in place, idx set, cur set to 0 when the shown case was deleted, the window marked
// changed, its title rewritten and the shown case loaded. Returns whether anything changed.
bool apply_case_order(ToolWindow& app, const std::vector<int>& order);

}  // namespace torvi::data_sort
