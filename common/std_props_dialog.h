#pragma once
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include <QDialog>
#include <QStringList>

#include "common/materials/conc_std.h"

class QHBoxLayout;
class QLineEdit;
class QPushButton;

namespace torvi {

// The row grid of the standard-properties dialogs: a framed group per concrete kind (普通コンク
// リート, 軽量コンクリート) side by side, with column heads and one line per row of that kind, its
// label and an entry per value. An entry left as it was filled gives back the value it was filled
// with, so the shortest "%g" display never rounds a stored value away.
class StdRowGrid {
public:
    struct Line {
        bool light = false;
        QString label;
        std::vector<double> values;
    };
    // heads: the label column's head, then one per value column.
    StdRowGrid(QWidget* parent, const QStringList& heads, const std::vector<Line>& lines, int entry_chars);

    QHBoxLayout* layout() const { return layout_; }
    int row_count() const { return int(cells_.size()); }
    int column_count() const { return columns_; }
    QLineEdit* entry(int row, int column) const;
    void fill(int row, int column, double v);
    // The value of an entry: the filled value while its text is unchanged, else the text read
    // as a number (nothing when it does not read).
    std::optional<double> value(int row, int column) const;

private:
    struct Cell {
        QLineEdit* edit = nullptr;
        QString shown;
        double value = 0;
    };
    QHBoxLayout* layout_ = nullptr;
    int columns_ = 0;
    std::vector<std::vector<Cell>> cells_;
};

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
    std::unique_ptr<StdRowGrid> grid_;
    QPushButton* reset_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    std::optional<std::vector<conc_std::Row>> result_;
};

}  // namespace torvi
