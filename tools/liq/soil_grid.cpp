/*
 * Runs an editable table of soil layers whose row count follows what the user enters. Typing goes
 * through on_typed, which adjusts the blank tail before reporting the edit. Deleting, pasting and
 * clearing instead work on a copy of the texts and hand it to rows_set, while inserting writes its
 * copy directly and has its own signal. Widgets are created and removed at the bottom only; layers
 * move by rewriting texts. The selected row, cur_row_, is shared by the buttons, the menu and the
 * focus handling, and the computed labels are filled by the caller.
 */
#include "tools/liq/soil_grid.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "common/prompter.h"
#include "common/theme.h"
#include "tools/liq/cell_table.h"
#include "tools/liq/liq_charts.h"

namespace torvi::liq {

// The position in this array is the entry's column. Together with the row index it forms the key
// sent with edited: column 1 of row 2 gives "ln2".
const std::array<QString, 4> SoilGrid::KEYS = {QStringLiteral("lz"), QStringLiteral("ln"), QStringLiteral("lg"),
                                              QStringLiteral("lf")};

namespace {

const QString COMPUTED = QStringLiteral("#444444");

void set_color(QLabel* l, const QString& color) { theme::set_palette_color(l, QPalette::WindowText, QColor(color)); }

QLabel* text_label(const QString& text, QWidget* parent, const QFont& font, const QString& color = {}) {
    auto* l = new QLabel(text, parent);
    l->setFont(font);
    if (!color.isEmpty()) set_color(l, color);
    return l;
}

// Measures with the widget's current font, so the font has to be set first. With digits 7 pixels
// wide, 7 characters give 57 pixels including the 8 of margin.
int char_width(const QWidget* w, int chars) { return w->fontMetrics().horizontalAdvance(QLatin1Char('0')) * chars + 8; }

}  // namespace

// ---- entry ------------------------------------------------------------------------------

GridEntry::GridEntry(SoilGrid* grid, int row, int col, QWidget* parent)
    : QLineEdit(parent), grid_(grid), row_(row), col_(col) {}

// A paste the grid has dealt with, even by refusing it, stops here. When paste returns false the
// key goes on to QLineEdit, which inserts the text at the cursor.
void GridEntry::keyPressEvent(QKeyEvent* e) {
    if (e->matches(QKeySequence::Paste) && grid_->paste(row_, col_)) {
        e->accept();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

// The base class is not called, so the row menu takes the place of the standard menu of a line
// edit.
void GridEntry::contextMenuEvent(QContextMenuEvent* e) {
    grid_->row_popup(row_, col_, e->globalPos());
    e->accept();
}

// Runs for focus gained by keyboard as well as by mouse, so moving with Tab also changes the
// selected row.
void GridEntry::focusInEvent(QFocusEvent* e) {
    QLineEdit::focusInEvent(e);
    grid_->focus_row(row_);
}

// ---- grid -------------------------------------------------------------------------------

SoilGrid::SoilGrid(const QFont& bold, const QFont& small, QWidget* parent)
    : QWidget(parent), bold_(bold), small_(small) {
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(10, 8, 10, 8);
    col->addWidget(text_label(QStringLiteral("調査結果（深度：試験の深度＝各層の下端。入力すると下に1行増えます）"), this, bold_));
    col->addWidget(text_label(
        QStringLiteral("Fc 空欄の層は判定しません。γ'・σz・σ'z は計算値（地下水位より深い層は γ' ＝ γ − 9.8）"), this,
        small_, GRAY));
    auto* body = new QHBoxLayout;
    body->setSpacing(16);
    col->addLayout(body, 1);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("soil_canvas"));
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll_->setWidgetResizable(false);
    scroll_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    scroll_->setFixedWidth(470);
    // The same filter goes on the viewport, the inner widget, the labels and the entries, so the
    // wheel scrolls the grid wherever the pointer is over it.
    scroll_->viewport()->installEventFilter(this);
    inner_ = new QWidget;
    inner_->installEventFilter(this);
    grid_ = new QGridLayout(inner_);
    grid_->setContentsMargins(2, 2, 2, 2);
    grid_->setHorizontalSpacing(3);
    grid_->setVerticalSpacing(2);
    // Ties the inner widget to the layout's size hint, so it grows and shrinks with the rows while
    // the scroll area leaves its size alone.
    grid_->setSizeConstraint(QLayout::SetFixedSize);
    const QStringList heads = {QStringLiteral("No."),          QStringLiteral("深度 z\n(m)"),    QStringLiteral("N 値"),
                               QStringLiteral("γ\n(kN/m3)"),    QStringLiteral("Fc\n(%)"),        QStringLiteral("γ'\n(kN/m3)"),
                               QStringLiteral("σz\n(kN/m2)"),  QStringLiteral("σ'z\n(kN/m2)"),   QStringLiteral("FL≦1")};
    for (int c = 0; c < heads.size(); ++c) {
        QLabel* h = text_label(heads[c], inner_, small_);
        h->setAlignment(Qt::AlignCenter);
        h->installEventFilter(this);
        grid_->addWidget(h, 0, c);
    }
    scroll_->setWidget(inner_);
    body->addWidget(scroll_);

    auto* side = new QVBoxLayout;
    side->setSpacing(4);
    body->addLayout(side, 1);
    side->addWidget(text_label(QStringLiteral("■ 行の操作"), this, bold_));
    side->addWidget(text_label(QStringLiteral("入力欄をクリックした行（No. が青色）が対象"), this, small_, GRAY));
    auto button = [&](const QString& text, auto f) {
        auto* b = new QPushButton(text, this);
        b->setFixedWidth(char_width(b, 24));
        // Clicking a button leaves the keyboard focus in the entry being edited.
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QPushButton::clicked, this, f);
        side->addWidget(b, 0, Qt::AlignLeft);
    };
    // The lambda reads cur_row_ when clicked, so it acts on the row selected at that moment.
    button(QStringLiteral("選択した行を削除"), [this] { row_delete(cur_row_); });
    button(QStringLiteral("選択した行の上に1行挿入"), [this] { row_insert(cur_row_); });
    button(QStringLiteral("すべての行をクリア"), [this] { rows_clear(); });
    side->addWidget(text_label(QStringLiteral("右クリックのメニューからも行の削除・挿入ができます"), this, small_, GRAY));
    side->addSpacing(16);
    side->addWidget(text_label(QStringLiteral("■ Excel から貼り付け"), this, bold_));
    side->addWidget(text_label(QStringLiteral("Excel で「深度・N値・γ・Fc」の範囲（4列、複数行）をコピーし、"), this, font(), INK));
    side->addWidget(text_label(QStringLiteral("貼り付けを始める欄をクリックして Ctrl+V。"), this, font(), INK));
    for (const char* t : {"・左の列から順に、深度 → N値 → γ → Fc の欄へ入ります",
                          "・N値の欄から貼り付けると N値・γ・Fc の3列（1列だけでも可）",
                          "・行が足りないときは自動で増えます（既にある値は上書き）", "・数値以外（見出しなど）の行は読み飛ばします"})
        side->addWidget(text_label(QString::fromUtf8(t), this, small_, GRAY));
    side->addStretch(1);

    row_menu_ = new QMenu(this);
    // Comes last because adding a row needs inner_, grid_ and scroll_. The row_added signal for
    // row 0 fires inside the constructor, before a caller can connect to it, so the owner has to
    // handle that row itself.
    set_soil_count(1);
}

// Entries and lambdas store the row index k for good. That holds because rows come and go at the
// bottom only; taking a row out of the middle would leave the later ones with wrong indexes.
void SoilGrid::add_row() {
    const int k = count();
    Row r;
    r.no = text_label(QString::number(k + 1), inner_, font(), GRAY);
    r.no->setAlignment(Qt::AlignCenter);
    r.no->setFixedWidth(char_width(r.no, 3));
    r.no->setObjectName(QStringLiteral("no%1").arg(k));
    r.no->installEventFilter(this);
    grid_->addWidget(r.no, k + 1, 0);
    for (int j = 0; j < 4; ++j) {
        auto* e = new GridEntry(this, k, j, inner_);
        e->setAlignment(Qt::AlignRight);
        e->setFixedWidth(char_width(e, 7));
        e->setObjectName(QStringLiteral("var:%1%2").arg(KEYS[size_t(j)]).arg(k));
        e->installEventFilter(this);
        // textEdited fires for the user's changes and not for setText, so write_rows can fill
        // entries without being taken for typing.
        connect(e, &QLineEdit::textEdited, this, [this, k, j] { on_typed(k, j); });
        grid_->addWidget(e, k + 1, 1 + j);
        r.e[size_t(j)] = e;
    }
    for (int c = 0; c < 4; ++c) {
        QLabel* l = text_label(QString(), inner_, font(), COMPUTED);
        l->setTextFormat(Qt::PlainText);
        l->setFixedWidth(char_width(l, c == 3 ? 10 : 7));
        l->setAlignment(c == 3 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
        l->installEventFilter(this);
        grid_->addWidget(l, k + 1, 5 + c);
        r.out[size_t(c)] = l;
    }
    // Stored before the signal, so that a listener can already reach the new row through entry(k,
    // j).
    rows_.push_back(r);
    emit row_added(k);
}

// Needs at least one row, since back() on an empty vector is undefined; both callers check the
// count first.
void SoilGrid::remove_last_row() {
    Row r = rows_.back();
    rows_.pop_back();
    // The row may hold the entry whose edit is being handled: its widgets go when control
    // returns to the event loop.
    auto drop = [this](QWidget* w) {
        // Taken out of the layout and hidden at once, so the size computed by fit_canvas no longer
        // includes a widget that is still waiting for deletion.
        grid_->removeWidget(w);
        w->hide();
        w->deleteLater();
    };
    drop(r.no);
    for (auto* e : r.e) drop(e);
    for (auto* l : r.out) drop(l);
    // A selection on the removed row is dropped, as its number label can no longer be restyled.
    if (cur_row_ && *cur_row_ >= count()) cur_row_.reset();
}

// A negative n counts as 0. The width is fitted once at the end rather than for each row.
void SoilGrid::set_soil_count(int n) {
    n = std::max(n, 0);
    while (count() > n) remove_last_row();
    while (count() < n) add_row();
    fit_canvas();
}

// Sets the width to the rows plus the scroll bar and 2 pixels, but at least 470. Rows 480 wide
// with a bar of 17 give 499; rows 400 wide give 419 and so 470.
void SoilGrid::fit_canvas() {
    inner_->adjustSize();
    const int w = inner_->sizeHint().width() + scroll_->verticalScrollBar()->sizeHint().width() + 2;
    scroll_->setFixedWidth(std::max(470, w));
}

GridRows SoilGrid::rows_get() const {
    GridRows out;
    out.reserve(rows_.size());
    for (const Row& r : rows_) out.push_back({r.e[0]->text(), r.e[1]->text(), r.e[2]->text(), r.e[3]->text()});
    return out;
}

void SoilGrid::write_rows(const GridRows& rows) {
    set_soil_count(int(rows.size()));
    for (size_t k = 0; k < rows.size(); ++k)
        for (size_t j = 0; j < 4; ++j) {
            GridEntry* e = rows_[k].e[j];
            // setText moves the cursor and clears the undo history, so entries whose text stays
            // the same are not touched.
            if (e->text() != rows[k][j]) e->setText(rows[k][j]);
        }
}

void SoilGrid::rows_set(const GridRows& rows) {
    GridRows kept = without_trailing_blanks(rows);
    // An empty list thus becomes one blank row, which leaves the user an entry to type in after
    // clearing.
    if (int(kept.size()) < MAX_SOIL_ROWS) kept.push_back(GridRow{});
    write_rows(kept);
    emit rows_replaced();
}

bool SoilGrid::keep_blank_tail() {
    bool changed = false;
    // A full grid offers no row to type a layer beyond the limit into.
    if (count() == 0 || (count() < MAX_SOIL_ROWS && row_filled(rows_get().back()))) {
        add_row();
        changed = true;
    }
    // Drops the last row while it and the one before are both blank, so filled, blank, blank
    // becomes filled, blank. A single row is kept even when blank. The texts are read again on
    // each pass because the row count has changed.
    while (count() > 1) {
        const GridRows rows = rows_get();
        if (row_filled(rows[rows.size() - 1]) || row_filled(rows[rows.size() - 2])) break;
        remove_last_row();
        changed = true;
    }
    if (changed) fit_canvas();
    return changed;
}

// The key is built from the indexes and not from the entry, because row k may be gone by now. If
// row 0 is filled, row 1 blank and row 2 has just been emptied, rows 3 and 2 are removed and the
// signal still names row 2. Listeners must cope with such a key.
void SoilGrid::on_typed(int k, int j) {
    keep_blank_tail();
    emit edited(KEYS[size_t(j)] + QString::number(k));
}

void SoilGrid::focus_row(std::optional<int> k) {
    // The old row's label is reset before cur_row_ changes, or two numbers would stay highlighted.
    if (cur_row_ && *cur_row_ < count()) {
        QLabel* l = rows_[size_t(*cur_row_)].no;
        l->setFont(font());
        set_color(l, GRAY);
    }
    // An index outside the grid clears the selection instead of being kept.
    cur_row_ = k && *k >= 0 && *k < count() ? k : std::nullopt;
    if (cur_row_) {
        QLabel* l = rows_[size_t(*cur_row_)].no;
        l->setFont(bold_);
        set_color(l, FG_OK);
    }
}

void SoilGrid::row_delete(std::optional<int> k) {
    if (!k || *k < 0 || *k >= count()) {
        prompter().info(this, app_name, QStringLiteral("削除する行の入力欄をクリックしてから、もう一度実行してください。"));
        return;
    }
    GridRows rows = rows_get();
    // A blank row, such as the tail kept for typing, ends the call without a signal.
    if (!row_filled(rows[size_t(*k)])) return;
    rows.erase(rows.begin() + *k);
    rows_set(rows);
    // The same index now shows the layer that followed the deleted one; the minimum keeps it
    // within a grid that has become shorter.
    focus_row(std::min(*k, count() - 1));
}

void SoilGrid::row_insert(std::optional<int> k) {
    if (!k || *k < 0 || *k >= count()) {
        prompter().info(this, app_name, QStringLiteral("挿入する位置の行の入力欄をクリックしてから、もう一度実行してください。"));
        return;
    }
    GridRows rows = rows_get();
    const int used = int(without_trailing_blanks(rows).size());
    // used counts up to the last filled row. Inserting above that row pushes a layer down and
    // needs one more row, so a full grid refuses and changes nothing.
    if (used >= MAX_SOIL_ROWS && *k < used) {
        prompter().info(this, app_name, row_limit_message(used + 1));
        return;
    }
    rows.insert(rows.begin() + *k, GridRow{});
    if (row_filled(rows.back()) && int(rows.size()) < MAX_SOIL_ROWS) rows.push_back(GridRow{});
    // A grid already at the limit is one row too long after the insertion. The row cut off is
    // blank, since a grid whose last row held a layer was turned away above.
    if (int(rows.size()) > MAX_SOIL_ROWS) rows.resize(size_t(MAX_SOIL_ROWS));
    // rows_set would emit rows_replaced and strip a blank row inserted at the end, so the texts
    // are written directly.
    write_rows(rows);
    emit row_inserted();
    focus_row(*k);
}

void SoilGrid::rows_clear() {
    if (!prompter().ask_yes_no(this, app_name, QStringLiteral("土質データをすべてクリアします。よろしいですか？"))) return;
    // The selection is cleared first, so row 0 does not stay highlighted after the grid shrinks to
    // one blank row.
    focus_row(std::nullopt);
    rows_set({});
}

// True means the paste is finished, including the cases where nothing was inserted: no text on the
// clipboard, no usable lines, or too many rows. The new texts are built on a copy, so a paste
// beyond the limit leaves the grid as it was.
bool SoilGrid::paste(int k, int j) {
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    if (mime == nullptr || !mime->hasText()) return true;
    const PasteLines p = paste_lines(mime->text(), j);
    if (p.ordinary) return false;
    if (p.lines.empty()) return true;
    const GridRows rows = apply_paste(rows_get(), k, j, p.lines);
    const int used = int(without_trailing_blanks(rows).size());
    if (used > MAX_SOIL_ROWS) {
        prompter().info(this, app_name, row_limit_message(used));
        return true;
    }
    rows_set(rows);
    focus_row(k);
    return true;
}

void SoilGrid::row_popup(int k, int j, const QPoint& global) {
    focus_row(k);
    // One menu is reused, so the actions of the previous row are removed before new ones are
    // added.
    row_menu_->clear();
    const int n = k + 1;
    // k is captured by value because popup() returns at once and the action runs later, when this
    // call is over.
    row_menu_->addAction(QStringLiteral("No.%1 の行を削除").arg(n), this, [this, k] { row_delete(k); });
    row_menu_->addAction(QStringLiteral("No.%1 の上に1行挿入").arg(n), this, [this, k] { row_insert(k); });
    row_menu_->addSeparator();
    row_menu_->addAction(QStringLiteral("貼り付け（Excel から）"), this, [this, k, j] { paste(k, j); });
    row_menu_->popup(global);
}

void SoilGrid::set_computed(int k, const SoilColumns& s) {
    // Ignores a result for a row the grid does not have.
    if (k < 0 || k >= count()) return;
    Row& r = rows_[size_t(k)];
    r.out[0]->setText(s.gp);
    r.out[1]->setText(s.sz);
    r.out[2]->setText(s.szp);
    r.out[3]->setText(s.fl);
    for (int c = 0; c < 3; ++c) set_color(r.out[size_t(c)], COMPUTED);
    // An empty colour falls back to the one of the other computed columns, so a previous layer's
    // colour does not linger.
    set_color(r.out[3], s.fl_color.isEmpty() ? COMPUTED : s.fl_color);
}

void SoilGrid::clear_computed() {
    for (Row& r : rows_)
        for (QLabel* l : r.out) l->clear();
}

void SoilGrid::show_computed(const std::map<int, SoilColumns>& rows) {
    for (int k = 0; k < count(); ++k) {
        if (auto it = rows.find(k); it != rows.end()) {
            set_computed(k, it->second);
        } else {
            for (QLabel* l : rows_[size_t(k)].out) l->clear();
        }
    }
}

// Handles the wheel for the watched widgets and mouse presses on the row numbers; other events
// continue as usual, so a click in an entry still places the cursor.
bool SoilGrid::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::Wheel) {
        const int n = wheel_notches(static_cast<QWheelEvent*>(e)->angleDelta().y());
        QScrollBar* bar = scroll_->verticalScrollBar();
        // A positive count moves up: one notch takes the bar from 100 to 80. The scroll bar itself
        // limits the value to its range.
        bar->setValue(bar->value() - n * UNIT_PX);
        return true;
    }
    if (e->type() == QEvent::MouseButtonPress) {
        for (int k = 0; k < count(); ++k) {
            if (o != rows_[size_t(k)].no) continue;
            auto* me = static_cast<QMouseEvent*>(e);
            // A left press selects the row. A right press opens its menu with column 0, so a paste
            // chosen there starts at the depth column.
            if (me->button() == Qt::LeftButton) focus_row(k);
            else if (me->button() == Qt::RightButton) row_popup(k, 0, me->globalPosition().toPoint());
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

}  // namespace torvi::liq
