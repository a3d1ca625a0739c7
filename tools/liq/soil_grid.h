#pragma once
// The soil-data tab of the liquefaction window: the grid of boring data (depth, N, gamma, Fc and
// four computed columns) that always ends with one blank row to type in, its row commands, its
// row menu and the paste of ranges copied from a spreadsheet, with the notes beside it.
//
// The grid reports to the window through three signals: `edited` after the user typed into an
// entry (the blank last row already kept), `rows_replaced` after its texts were replaced as a
// whole (a paste, a deletion, clearing), `row_inserted` after a blank row was put in (the window
// then recalculates at once).
#include <array>
#include <map>
#include <optional>
#include <vector>

#include <QFont>
#include <QLineEdit>
#include <QWidget>

#include "tools/liq/liq_form.h"
#include "tools/liq/liq_tables.h"

class QGridLayout;
class QLabel;
class QMenu;
class QScrollArea;

namespace torvi::liq {

class SoilGrid;

// One entry of the grid: its paste goes through the grid, its right click opens the row menu,
// gaining focus selects its row.
class GridEntry : public QLineEdit {
    Q_OBJECT
public:
    GridEntry(SoilGrid* grid, int row, int col, QWidget* parent);
    int row() const { return row_; }
    int col() const { return col_; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;

private:
    SoilGrid* grid_;
    int row_, col_;
};

class SoilGrid : public QWidget {
    Q_OBJECT
public:
    // The column keys of the entries: depth, N, gamma, Fc.
    static const std::array<QString, 4> KEYS;
    // Pixels the grid scrolls per wheel notch.
    static constexpr int UNIT_PX = 20;

    SoilGrid(const QFont& bold, const QFont& small, QWidget* parent = nullptr);

    // Title of the grid's message boxes.
    QString app_name = QStringLiteral("液状化判定");

    int count() const { return int(rows_.size()); }
    // The four texts of every row, untrimmed, the blank last row included.
    GridRows rows_get() const;
    // Adds or removes rows at the bottom until the grid has n rows.
    void set_soil_count(int n);
    // Sizes the grid to the rows and writes their texts (never an edit).
    void write_rows(const GridRows& rows);
    // Drops trailing blank rows, shows the rest and one blank row (none when the rest fills the
    // grid's MAX_SOIL_ROWS rows), then rows_replaced. The caller keeps the rest within the limit.
    void rows_set(const GridRows& rows);
    // Keeps exactly one blank row at the end (none beyond MAX_SOIL_ROWS rows); true when rows
    // were added or removed.
    bool keep_blank_tail();

    std::optional<int> cur_row() const { return cur_row_; }
    void focus_row(std::optional<int> k);
    void row_delete(std::optional<int> k);
    void row_insert(std::optional<int> k);
    void rows_clear();
    // Pastes the clipboard at row k, column j. False when the paste is left to the entry's own
    // (a single value without a tab).
    bool paste(int k, int j);
    // Opens the row menu of row k at a global position; j the column of the clicked entry.
    void row_popup(int k, int j, const QPoint& global);
    QMenu* row_menu() const { return row_menu_; }

    // The computed columns of row k, or all of them blanked.
    void set_computed(int k, const SoilColumns& s);
    void clear_computed();
    // The computed columns of every row at once: the rows given (by index) get their values,
    // every other row is emptied. A label is written once, so a value that stays is not repainted.
    void show_computed(const std::map<int, SoilColumns>& rows);

    GridEntry* entry(int k, int j) const { return rows_.at(size_t(k)).e[size_t(j)]; }
    QLabel* no_label(int k) const { return rows_.at(size_t(k)).no; }
    QLabel* computed(int k, int c) const { return rows_.at(size_t(k)).out[size_t(c)]; }
    QScrollArea* canvas() const { return scroll_; }

signals:
    // A row was added at the bottom (its entries exist now).
    void row_added(int k);
    void edited(const QString& key);
    void rows_replaced();
    void row_inserted();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    struct Row {
        QLabel* no = nullptr;
        std::array<GridEntry*, 4> e{};
        std::array<QLabel*, 4> out{};
    };
    void add_row();
    void remove_last_row();
    void on_typed(int k, int j);
    void fit_canvas();

    QFont bold_, small_;
    QScrollArea* scroll_ = nullptr;
    QWidget* inner_ = nullptr;
    QGridLayout* grid_ = nullptr;
    std::vector<Row> rows_;
    std::optional<int> cur_row_;
    QMenu* row_menu_ = nullptr;
};

}  // namespace torvi::liq
