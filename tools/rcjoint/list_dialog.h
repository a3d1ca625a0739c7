#pragma once
// The column and beam list editor: a modal table of every mark (ListDialog) with 新規登録, 編集,
// 複製 and 削除, each row edited in a small form (RowForm). The conversions between lists and
// rows are those of joint_lists.h.
#include <functional>
#include <optional>
#include <vector>

#include <QDialog>
#include <QString>

#include "tools/rcjoint/joint_lists.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace torvi::rcjoint {

// The form of one row: col for a column row, anything else for a beam row.
class RowForm : public QDialog {
    Q_OBJECT
public:
    RowForm(QWidget* parent, const QString& kind, const Row& row, const QString& title);

    // The edited row after a successful OK, else nothing.
    const std::optional<Row>& result() const { return result_; }

    // The row as the inputs hold it; throws InputError when a count entry does not read.
    Row edited_row() const;

    QLineEdit* mark = nullptr;
    // Column form: Dx, Dy. Beam form: b, D.
    QLineEdit* size1 = nullptr;
    QLineEdit* size2 = nullptr;
    QComboBox* fc = nullptr;
    QComboBox* dia = nullptr;  // beam form only
    // Beam form, per end (0 左端, 1 右端): top counts 1 to 3, bottom counts 1 to 3, dt top, dt bottom.
    std::array<std::array<QLineEdit*, 8>, 2> ends{};
    QPushButton* ok_button = nullptr;
    QPushButton* cancel_button = nullptr;

private:
    void on_ok();
    bool beam_;
    QString title_;
    std::optional<Row> result_;
};

// The table of every mark. `convert` is run at OK while the dialog is still open: a RowError
// shows its message, selects its row and keeps the dialog open with every edit.
class ListDialog : public QDialog {
    Q_OBJECT
public:
    ListDialog(QWidget* parent, const QString& title, const std::vector<ListColumn>& cols, std::vector<Row> rows,
               const QString& note, const QString& kind);

    std::function<ojson(const std::vector<Row>&)> convert;
    // The rows after OK, else nothing; `list` the converted list when `convert` was set.
    const std::optional<std::vector<Row>>& result() const { return result_; }
    const std::optional<ojson>& list() const { return list_; }

    const std::vector<Row>& rows() const { return rows_; }
    int current_row() const;
    void select_row(int i);

    void add_row();
    void edit_row();
    void copy_row();
    void delete_row();

    QTableWidget* table = nullptr;
    QLabel* count_label = nullptr;
    QLabel* note_label = nullptr;
    QPushButton *add_button = nullptr, *edit_button = nullptr, *copy_button = nullptr, *delete_button = nullptr;
    QPushButton *ok_button = nullptr, *cancel_button = nullptr;

protected:
    bool eventFilter(QObject* obj, QEvent* e) override;

private:
    // The row form until it is cancelled or gives a mark no other row has; `self` is the row
    // being edited (its own mark does not count), -1 for none.
    std::optional<Row> run_form(const QString& form_title, Row row, int self);
    void fill();
    void on_ok();
    QString title_, kind_;
    size_t ncols_;
    std::vector<Row> rows_;
    std::optional<std::vector<Row>> result_;
    std::optional<ojson> list_;
};

// Opens the list editor for `kind` (col: 柱リスト, else 梁リスト) on `lst` (nothing counts as
// empty). The new list, or nothing when cancelled.
std::optional<ojson> edit_list(QWidget* parent, const QString& kind, const ojson* lst);

}  // namespace torvi::rcjoint
