#pragma once
// A scrolling table area of the liquefaction window: a white scroll area holding a cell frame on
// the line colour, whose cells are labels one pixel apart, so that the gaps are the table lines.
#include <utility>
#include <vector>

#include <QFont>
#include <QScrollArea>

#include "tools/liq/liq_tables.h"

class QGridLayout;
class QLabel;

namespace torvi::liq {

class CellTable : public QScrollArea {
    Q_OBJECT
public:
    // Scroll units of the mouse wheel per notch; a unit is UNIT_PX pixels.
    static constexpr int NOTCH_UNITS = 2;
    static constexpr int UNIT_PX = 10;

    explicit CellTable(QWidget* parent = nullptr);

    // Rebuilds the table from cells (small font and bold font as the cells ask) and scrolls back
    // to the top; an empty list leaves the cell frame empty and white.
    void set_cells(const std::vector<Cell>& cells, const QFont& small, const QFont& bold);
    void clear_cells() { set_cells({}, font(), font()); }

    QWidget* cell_frame() const { return frame_; }
    // The label at a row and column (the cell that starts there), or nullptr.
    QLabel* cell_at(int row, int col) const;
    const std::vector<Cell>& cells() const { return cells_; }
    QString frame_background() const;

    QSize sizeHint() const override;

protected:
    void wheelEvent(QWheelEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void fit_width();
    QWidget* frame_ = nullptr;
    QGridLayout* grid_ = nullptr;
    std::vector<Cell> cells_;
    std::vector<QLabel*> labels_;
    QString ground_;                    // the frame's ground colour as last set
    std::pair<QFont, QFont> fonts_;     // the small and bold fonts the cells were last given
};

// Scroll steps of one wheel event: the wheel's delta divided by 120, at least one notch in the
// wheel's direction (wheel buttons and fine-grained wheels report less than a notch).
int wheel_notches(int delta_y);

}  // namespace torvi::liq
