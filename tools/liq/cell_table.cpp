/*
 * Shows a list of cells as labels in a grid inside a scroll area and keeps the area as wide as the
 * table. Label i belongs to cell i, so cells_ and labels_ run in step, and labels beyond the cell
 * count stay hidden for later use. set_cells compares the new list and fonts with the ones held
 * and restyles only what differs. Wheel events over the frame or a label are caught by the event
 * filter and handed to wheelEvent.
 */
#include "tools/liq/cell_table.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QScrollBar>
#include <QWheelEvent>

#include "common/theme.h"
#include "tools/liq/liq_charts.h"

namespace torvi::liq {

// Integer division drops the remainder toward zero: 240 gives 2, -300 gives -2, while 40 gives 1
// through the sign branch. Zero stays zero, so a purely sideways wheel does not scroll.
int wheel_notches(int delta_y) {
    if (delta_y == 0) return 0;
    const int n = delta_y / 120;
    if (n != 0) return n;
    return delta_y > 0 ? 1 : -1;
}

CellTable::CellTable(QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setWidgetResizable(false);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // A style sheet the theme knows how to map; the id keeps it off the cells.
    viewport()->setObjectName(QStringLiteral("cell_view"));
    theme::set_style_sheet(viewport(), QStringLiteral("#cell_view { background: white; }"));
    frame_ = new QWidget;
    frame_->setObjectName(QStringLiteral("cells"));
    frame_->setAutoFillBackground(true);
    grid_ = new QGridLayout(frame_);
    grid_->setSpacing(1);
    // The pixel at the right and bottom draws the table's closing lines in the ground colour; the
    // left and top edge have none.
    grid_->setContentsMargins(0, 0, 1, 1);
    // The layout holds the frame at its size hint, so the frame follows its labels and the event
    // filter hears of it.
    grid_->setSizeConstraint(QLayout::SetFixedSize);
    setWidget(frame_);
    frame_->installEventFilter(this);
    clear_cells();
}

QString CellTable::frame_background() const { return frame_->palette().color(QPalette::Window).name(); }

void CellTable::set_cells(const std::vector<Cell>& cells, const QFont& small, const QFont& bold) {
    // The labels are kept and reused: a recalculation rebuilds the tables several times a second
    // while typing, and making hundreds of widgets each time is what would be slow. A label whose
    // cell is the same as before is left as it is (neither restyled nor repainted).
    const std::vector<Cell> before = std::move(cells_);
    cells_ = cells;
    const QString ground = cells.empty() ? QStringLiteral("white") : LINE;
    if (ground != ground_) {
        ground_ = ground;
        QPalette pal = frame_->palette();
        pal.setColor(QPalette::Window, QColor(ground));
        frame_->setPalette(pal);
    }
    while (labels_.size() < cells.size()) {
        auto* l = new QLabel(frame_);
        l->setTextFormat(Qt::PlainText);
        l->setAutoFillBackground(true);
        l->installEventFilter(this);
        labels_.push_back(l);
    }
    const bool same_fonts = small == fonts_.first && bold == fonts_.second;
    for (size_t i = 0; i < cells.size(); ++i) {
        const Cell& c = cells[i];
        QLabel* l = labels_[i];
        const bool was = i < before.size();
        if (was && same_fonts && before[i] == c) continue;
        if (!was || before[i].row != c.row || before[i].col != c.col || before[i].rowspan != c.rowspan ||
            before[i].colspan != c.colspan) {
            grid_->removeWidget(l);
            grid_->addWidget(l, c.row, c.col, c.rowspan, c.colspan);
        }
        l->setText(c.text);
        l->setFont(c.font == Cell::Font::Bold ? bold : small);
        Qt::Alignment al = Qt::AlignVCenter;
        if (c.anchor == QLatin1String("w")) al |= Qt::AlignLeft;
        else if (c.anchor == QLatin1String("center")) al |= Qt::AlignHCenter;
        else al |= Qt::AlignRight;
        l->setAlignment(al);
        l->setContentsMargins(c.padx, 1, c.padx, 1);
        QPalette p = l->palette();
        p.setColor(QPalette::Window, QColor(c.bg));
        p.setColor(QPalette::WindowText, QColor(c.fg.isEmpty() ? INK : c.fg));
        l->setPalette(p);
        // A reused label may still carry a fixed height from an earlier cell, so a cell without
        // one sets both limits free.
        if (c.height > 0) {
            l->setFixedHeight(c.height);
        } else {
            l->setMinimumHeight(0);
            l->setMaximumHeight(QWIDGETSIZE_MAX);
        }
        l->show();
    }
    fonts_ = {small, bold};
    for (size_t i = cells.size(); i < labels_.size(); ++i) {
        // After going from 50 cells to 30, labels 30 to 49 leave the grid; labels further on left
        // it in an earlier call and only stay hidden.
        if (i < before.size()) grid_->removeWidget(labels_[i]);
        labels_[i]->hide();
    }
    frame_->adjustSize();
    fit_width();
    verticalScrollBar()->setValue(0);
}

QLabel* CellTable::cell_at(int row, int col) const {
    for (size_t i = 0; i < cells_.size(); ++i)
        if (cells_[i].row == row && cells_[i].col == col) return labels_[i];
    return nullptr;
}

QSize CellTable::sizeHint() const {
    return {frame_->sizeHint().width() + verticalScrollBar()->sizeHint().width(), 200};
}

void CellTable::fit_width() {
    // The area takes the width the cells ask for, so the table is never cut across.
    setMinimumWidth(std::max(10, frame_->sizeHint().width() + verticalScrollBar()->sizeHint().width()));
    updateGeometry();
}

void CellTable::wheelEvent(QWheelEvent* e) {
    const int n = wheel_notches(e->angleDelta().y());
    // One notch is 2 × 10 = 20 pixels. A positive delta lowers the value, so the view moves up,
    // and the scroll bar clamps at its ends.
    verticalScrollBar()->setValue(verticalScrollBar()->value() - n * NOTCH_UNITS * UNIT_PX);
    e->accept();
}

bool CellTable::eventFilter(QObject* o, QEvent* e) {
    // Returning true consumes the event, so a wheel turn over a label does not scroll a second
    // time on its way up.
    if (e->type() == QEvent::Wheel) {
        wheelEvent(static_cast<QWheelEvent*>(e));
        return true;
    }
    if (o == frame_ && (e->type() == QEvent::Resize || e->type() == QEvent::LayoutRequest)) fit_width();
    return QScrollArea::eventFilter(o, e);
}

}  // namespace torvi::liq
