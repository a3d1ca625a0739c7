#pragma once
#include <array>
#include <optional>
#include <vector>

#include <QDialog>

#include "common/materials/conc_std.h"

class QLineEdit;
class QPushButton;

namespace torvi {

// The dialog 標準性能: edits one concrete standard table. Nothing is stored here; after a
// confirmed dialog the caller saves result() with the table's save().
class StdPropsDialog : public QDialog {
    Q_OBJECT
public:
    explicit StdPropsDialog(QWidget* master, const conc_std::StdTable& std = conc_std::BEAM);

    // The edited rows in table order after OK; nothing when cancelled or closed.
    const std::optional<std::vector<conc_std::Row>>& result() const { return result_; }

    // Runs the dialog modally and returns its result.
    static std::optional<std::vector<conc_std::Row>> ask(QWidget* master,
                                                         const conc_std::StdTable& std = conc_std::BEAM);

    // Entries of row i (table order): column 0 γ, 1 E, 2 the deformation factor.
    QLineEdit* entry(int row, int column) const;
    int row_count() const { return int(rows_.size()); }
    QPushButton* reset_button() const { return reset_; }
    QPushButton* ok_button() const { return ok_; }
    QPushButton* cancel_button() const { return cancel_; }

    static QString title() { return QStringLiteral("標準性能"); }

protected:
    void showEvent(QShowEvent* e) override;

private:
    void restore_defaults();
    void accept_entries();

    const conc_std::StdTable& std_;
    std::vector<conc_std::Row> rows_;
    // An entry with the value it was last filled with: an entry left as shown gives that value
    // back unchanged, so "%g" display never rounds a stored value away.
    struct Cell {
        QLineEdit* edit = nullptr;
        QString shown;
        double value = 0;
    };
    void fill(Cell& c, double v);
    std::vector<std::array<Cell, 3>> entries_;
    QPushButton* reset_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    std::optional<std::vector<conc_std::Row>> result_;
};

}  // namespace torvi
