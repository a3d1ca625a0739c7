/*
 * Lets the user sort, move, reverse and delete the cases of a tool window in a modal list, and
 * applies the outcome when the dialog is accepted. order_ holds indices into items_, so row r
 * shows the item order_[r]; each operation changes order_, rebuilds the table with fill and then
 * sets the selection again. The cases themselves stay as they are until accept copies order_ to
 * result_ and case_dialog passes that to apply_case_order. add_menu puts the whole sequence behind
 * a menu-bar command.
 */
#include "common/data_sort_dialog.h"

#include <algorithm>
#include <set>

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

#include "common/guard.h"
#include "common/prompter.h"
#include "common/tool_window.h"
#include "core/input_error.h"

namespace torvi::data_sort {

namespace {

const char* const GREY = "color: #666;";
// Limits the titles listed in the delete question, so that a large selection does not make the
// message box too tall.
constexpr int MAX_LISTED_TITLES = 15;

QLabel* grey_label(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    // Plain text keeps Qt from reading characters such as < in a note as markup.
    l->setTextFormat(Qt::PlainText);
    l->setStyleSheet(QString::fromUtf8(GREY));
    return l;
}

QFrame* separator(QWidget* parent) {
    auto* f = new QFrame(parent);
    f->setFrameShape(QFrame::HLine);
    f->setFrameShadow(QFrame::Sunken);
    return f;
}

QComboBox* read_only_combo(const QStringList& values, int chars, QWidget* parent) {
    auto* c = new QComboBox(parent);
    c->addItems(values);
    c->setEditable(false);
    // The width follows chars and not the longest entry, so long key names do not widen the
    // dialog.
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c->setMinimumContentsLength(chars);
    return c;
}

}  // namespace

SortDialog::SortDialog(QWidget* parent, const QStringList& columns, std::vector<QStringList> items,
                       std::vector<SortKey> keys, int current, const QString& note)
    : QDialog(parent), columns_(columns), items_(std::move(items)), keys_(std::move(keys)) {
    setWindowTitle(DIALOG_TITLE);
    setModal(true);
    const int n = static_cast<int>(items_.size());
    // At the start position and item index are the same; they part with the first move, sort or
    // deletion.
    for (int i = 0; i < n; ++i) order_.push_back(i);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(10, 10, 10, 10);
    outer->setSpacing(0);

    outer->addWidget(grey_label(note, this));
    outer->addSpacing(6);

    // Sorting by keys.
    auto* keybox = new QGroupBox(QStringLiteral("キーを指定して並び替え"), this);
    auto* grid = new QGridLayout(keybox);
    grid->setContentsMargins(6, 6, 6, 6);
    QStringList names;
    for (const SortKey& k : keys_) names << k.name;
    const QStringList dirs{QStringLiteral("昇順"), QStringLiteral("降順")};
    key1_ = read_only_combo(names, 18, keybox);
    dir1_ = read_only_combo(dirs, 6, keybox);
    // The entry for no key comes first and shifts the key names by one; sort_by_keys subtracts
    // that one again.
    key2_ = read_only_combo(QStringList{QStringLiteral("（なし）")} + names, 18, keybox);
    dir2_ = read_only_combo(dirs, 6, keybox);
    grid->addWidget(new QLabel(QStringLiteral("第1キー"), keybox), 0, 0);
    grid->addWidget(key1_, 0, 1);
    grid->addWidget(dir1_, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("第2キー"), keybox), 1, 0);
    grid->addWidget(key2_, 1, 1);
    grid->addWidget(dir2_, 1, 2);
    auto* sort_btn = new QPushButton(QStringLiteral("並び替え"), keybox);
    grid->addWidget(sort_btn, 0, 3, 2, 1);
    grid->addWidget(grey_label(QStringLiteral("空欄は末尾。数値は数値の大きさ、文字は自然順（A2＜A10）"), keybox), 2, 0, 1, 4);
    grid->setColumnStretch(4, 1);
    outer->addWidget(keybox);
    outer->addSpacing(8);

    // The list and its buttons.
    auto* middle = new QHBoxLayout;
    middle->setSpacing(6);
    table_ = new QTableWidget(this);
    table_->setColumnCount(1 + static_cast<int>(columns_.size()));
    QStringList heads{QStringLiteral("元No")};
    // A line break in a column name becomes a blank, so the heading stays on one line.
    for (const QString& c : columns_) heads << QString(c).replace(QLatin1Char('\n'), QLatin1Char(' '));
    table_->setHorizontalHeaderLabels(heads);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->hide();
    table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    table_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    table_->setAlternatingRowColors(true);
    table_->setStyleSheet(QStringLiteral("QTableWidget { alternate-background-color: #f4f6fa; }"));
    table_->setWordWrap(false);
    auto* header = table_->horizontalHeader();
    header->setSectionResizeMode(0, QHeaderView::Fixed);
    table_->setColumnWidth(0, 48);
    for (int c = 0; c < static_cast<int>(columns_.size()); ++c) {
        // heads begins with the number column, hence c + 1. The widest text decides at 8 pixels
        // per unit of text_width plus 16: width 10 gives 96 pixels, while width 40 would give 336
        // and is held at 260. A row with too few cells counts as empty there.
        int w = text_width(heads[c + 1]);
        for (const QStringList& row : items_) w = std::max(w, text_width(row.value(c)));
        table_->setColumnWidth(c + 1, std::clamp(8 * w + 16, 60, 260));
    }
    // The first data column takes the space left over, so its width computed above no longer
    // decides.
    if (!columns_.isEmpty()) header->setSectionResizeMode(1, QHeaderView::Stretch);
    // Three items still get the height of 8 rows; fifty get that of 18, and the rest is reached by
    // scrolling.
    const int rows_shown = std::clamp(n, 8, 18);
    table_->setMinimumHeight(header->sizeHint().height() + rows_shown * table_->verticalHeader()->defaultSectionSize() +
                             2 * table_->frameWidth() + 2);
    // The table has the focus and would handle the arrow keys itself, so the dialog has to see its
    // key presses first.
    table_->installEventFilter(this);
    middle->addWidget(table_, 1);

    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(4);
    const int button_width = fontMetrics().averageCharWidth() * 10 + 16;
    auto add_button = [&](const QString& text) {
        auto* b = new QPushButton(text, this);
        // Push buttons in a QDialog are auto-default by default, and Enter in the list could then
        // press one of them.
        b->setAutoDefault(false);
        b->setMinimumWidth(button_width);
        buttons->addWidget(b);
        return b;
    };
    auto* top_btn = add_button(QStringLiteral("先頭へ"));
    auto* up_btn = add_button(QStringLiteral("上へ"));
    auto* down_btn = add_button(QStringLiteral("下へ"));
    auto* bottom_btn = add_button(QStringLiteral("末尾へ"));
    buttons->addWidget(separator(this));
    auto* reverse_btn = add_button(QStringLiteral("逆順"));
    auto* restore_btn = add_button(QStringLiteral("元の順に戻す"));
    buttons->addWidget(separator(this));
    auto* delete_btn = add_button(QStringLiteral("削除"));
    buttons->addWidget(grey_label(QStringLiteral("Alt+↑↓ で移動\n（複数選択可）"), this));
    buttons->addStretch(1);
    middle->addLayout(buttons);
    outer->addLayout(middle, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    auto* ok_btn = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel_btn = new QPushButton(QStringLiteral("キャンセル"), this);
    ok_btn->setAutoDefault(false);
    cancel_btn->setAutoDefault(false);
    bottom->addWidget(ok_btn);
    bottom->addWidget(cancel_btn);
    outer->addSpacing(8);
    outer->addLayout(bottom);

    sort_btn->setAutoDefault(false);
    // Wraps a handler so that it runs inside guarded with this dialog as the parent. f is captured
    // by value because the connection outlives the constructor.
    auto slot = [this](auto f) { return [this, f] { guarded(this, DIALOG_TITLE, [&] { f(); }); }; };
    connect(sort_btn, &QPushButton::clicked, this, slot([this] { sort_by_keys(); }));
    connect(top_btn, &QPushButton::clicked, this, slot([this] { move_selected(Move::top); }));
    connect(up_btn, &QPushButton::clicked, this, slot([this] { move_selected(Move::up); }));
    connect(down_btn, &QPushButton::clicked, this, slot([this] { move_selected(Move::down); }));
    connect(bottom_btn, &QPushButton::clicked, this, slot([this] { move_selected(Move::bottom); }));
    connect(reverse_btn, &QPushButton::clicked, this, slot([this] { reverse_order(); }));
    connect(restore_btn, &QPushButton::clicked, this, slot([this] { restore_order(); }));
    connect(delete_btn, &QPushButton::clicked, this, slot([this] { delete_selected(); }));
    connect(ok_btn, &QPushButton::clicked, this, &SortDialog::accept);
    connect(cancel_btn, &QPushButton::clicked, this, &SortDialog::reject);

    // The rows must exist before one can be selected. current is an opening index, which still
    // equals the position here; with no items there is no valid range to clamp it to.
    fill();
    if (n > 0) select_positions({std::clamp(current, 0, n - 1)});

    if (parent) {
        // Placed explicitly beside the tool window.
        const QWidget* top = parent->window();
        move(top->pos() + QPoint(80, 60));
    }
}

// Rebuilds the whole table from order_ and drops the selection, so callers read the selection
// before this call and set it again afterwards.
void SortDialog::fill() {
    const QSignalBlocker block(table_);
    table_->clearSelection();
    table_->setRowCount(static_cast<int>(order_.size()));
    for (int r = 0; r < static_cast<int>(order_.size()); ++r) {
        const int i = order_[static_cast<size_t>(r)];
        // The number shown is the item's opening place and stays with it wherever it moves.
        auto* no = new QTableWidgetItem(QString::number(i + 1));
        no->setTextAlignment(Qt::AlignCenter);
        table_->setItem(r, 0, no);
        const QStringList& row = items_[static_cast<size_t>(i)];
        for (int c = 0; c < static_cast<int>(columns_.size()); ++c) {
            auto* cell = new QTableWidgetItem(row.value(c));
            cell->setTextAlignment(c == 0 ? (Qt::AlignLeft | Qt::AlignVCenter) : Qt::AlignCenter);
            // The table takes ownership of the cell and deletes the one it replaces.
            table_->setItem(r, c + 1, cell);
        }
    }
}

std::vector<int> SortDialog::selected_positions() const {
    // The set gives ascending positions, whatever order the user clicked in; delete_selected
    // relies on that.
    std::set<int> rows;
    for (const QModelIndex& ix : table_->selectionModel()->selectedRows()) rows.insert(ix.row());
    return {rows.begin(), rows.end()};
}

void SortDialog::select_positions(const std::vector<int>& positions) {
    auto* sm = table_->selectionModel();
    sm->clearSelection();
    QItemSelection sel;
    const int cols = table_->columnCount();
    int first = -1;
    for (int p : positions) {
        if (p < 0 || p >= table_->rowCount()) continue;
        // The range spans all columns because selectedRows reports only rows that are selected
        // over their full width.
        sel.select(table_->model()->index(p, 0), table_->model()->index(p, cols - 1));
        if (first < 0) first = p;
    }
    sm->select(sel, QItemSelectionModel::Select);
    if (first >= 0) {
        // NoUpdate moves the current cell, from which keyboard navigation continues, without
        // touching the selection just made.
        sm->setCurrentIndex(table_->model()->index(first, 0), QItemSelectionModel::NoUpdate);
        table_->scrollTo(table_->model()->index(first, 0));
    }
}

// Returns item indices instead of positions, so that select_items can find the same entries again
// after the order has changed.
std::vector<int> SortDialog::selected_items() const {
    std::vector<int> out;
    for (int p : selected_positions()) out.push_back(order_[static_cast<size_t>(p)]);
    return out;
}

void SortDialog::select_items(const std::vector<int>& items) {
    std::vector<int> positions;
    for (int p = 0; p < static_cast<int>(order_.size()); ++p)
        if (std::find(items.begin(), items.end(), order_[static_cast<size_t>(p)]) != items.end()) positions.push_back(p);
    select_positions(positions);
}

// move_items reports where the selected entries ended up, so the selection can be set by position.
// With nothing selected the table is not rebuilt.
void SortDialog::move_selected(Move dir) {
    const std::vector<int> sel = selected_positions();
    if (sel.empty()) return;
    Moved m = move_items(order_, sel, dir);
    order_ = std::move(m.order);
    fill();
    select_positions(m.selected);
}

std::vector<int> SortDialog::sorted_by(const std::vector<int>& start, int key, bool descending) const {
    // A combo box without entries gives index -1; the order then comes back unchanged.
    if (key < 0 || key >= static_cast<int>(keys_.size())) return start;
    const auto& value = keys_[static_cast<size_t>(key)].value;
    // sorted_order returns positions in start, not items, so start is looked up once for the value
    // and again for the result. If start is 2, 0, 1 and items 0, 1, 2 read B, A, C, the positions
    // are 2, 1, 0 and the result is 1, 0, 2.
    const std::vector<int> pos = sorted_order(
        static_cast<int>(start.size()), [&](int p) { return value(start[static_cast<size_t>(p)]); }, descending);
    std::vector<int> out;
    out.reserve(start.size());
    for (int p : pos) out.push_back(start[static_cast<size_t>(p)]);
    return out;
}

void SortDialog::sort_by_keys() {
    const std::vector<int> keep = selected_items();
    // Sorting starts from the order now shown, so entries equal in both keys keep the places that
    // earlier moves or sorts gave them.
    std::vector<int> order = order_;
    // The second key orders what the first leaves equal: sort by it first, then stably by
    // the first key.
    const int second = key2_->currentIndex() - 1;
    if (second >= 0) order = sorted_by(order, second, dir2_->currentIndex() == 1);
    order = sorted_by(order, key1_->currentIndex(), dir1_->currentIndex() == 1);
    order_ = std::move(order);
    fill();
    select_items(keep);
}

// Turns round the order as shown, whatever keys it was sorted by.
void SortDialog::reverse_order() {
    const std::vector<int> keep = selected_items();
    std::reverse(order_.begin(), order_.end());
    fill();
    select_items(keep);
}

void SortDialog::restore_order() {
    const std::vector<int> keep = selected_items();
    order_.clear();
    // Built anew from items_, which still holds the entries removed by delete_selected, so they
    // come back as well.
    for (int i = 0; i < static_cast<int>(items_.size()); ++i) order_.push_back(i);
    fill();
    select_items(keep);
}

// Removes entries from order_ only, after a question; items_ keeps them and the cases are not
// touched yet.
void SortDialog::delete_selected() {
    const std::vector<int> sel = selected_positions();
    if (sel.empty()) {
        prompter().info(this, DIALOG_TITLE, QStringLiteral("削除するデータを一覧で選択してください（複数選択可）。"));
        return;
    }
    // At least one case must remain: case_order_plan refuses an empty order, and the new selection
    // below needs a row.
    if (sel.size() >= order_.size()) {
        prompter().warning(this, DIALOG_TITLE, QStringLiteral("すべてのデータは削除できません（1件以上残してください）。"));
        return;
    }
    QString text = QStringLiteral("次の %1 件を削除しますか？（OK で確定）\n").arg(sel.size());
    int listed = 0;
    for (int p : sel) {
        // Tested before a title is added, so exactly 15 titles end without the ellipsis and a
        // sixteenth brings it.
        if (listed == MAX_LISTED_TITLES) {
            text += QStringLiteral("\n…");
            break;
        }
        const QString t = items_[static_cast<size_t>(order_[static_cast<size_t>(p)])].value(0);
        text += QLatin1Char('\n') + (t.trimmed().isEmpty() ? QStringLiteral("（表題なし）") : t);
        ++listed;
    }
    if (!prompter().ask_yes_no(this, DIALOG_TITLE, text)) return;
    const int first = sel.front();
    // Erasing from the highest position down keeps the remaining positions valid. Going upwards,
    // each erase would shift the later ones by one.
    for (auto it = sel.rbegin(); it != sel.rend(); ++it) order_.erase(order_.begin() + *it);
    fill();
    const int rows = static_cast<int>(order_.size());
    // Selects the entry that has moved into the first freed place, or the last row if the end was
    // deleted: removing positions 3 and 4 of five entries selects position 2.
    select_positions({first < rows ? first : rows - 1});
}

// The order is handed over only here; case_dialog applies nothing when there is no result.
void SortDialog::accept() {
    result_ = order_;
    QDialog::accept();
}

// Handles Alt with the up, down, Home and End keys. Returning true keeps the table from also
// moving its current row; all other events go on to the base class.
bool SortDialog::eventFilter(QObject* obj, QEvent* ev) {
    if (obj == table_ && ev->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(ev);
        if (ke->modifiers() & Qt::AltModifier) {
            std::optional<Move> dir;
            switch (ke->key()) {
            case Qt::Key_Up: dir = Move::up; break;
            case Qt::Key_Down: dir = Move::down; break;
            case Qt::Key_Home: dir = Move::top; break;
            case Qt::Key_End: dir = Move::bottom; break;
            default: break;
            }
            if (dir) {
                // A key press does not pass through the button slots, so it needs its own guarded
                // call.
                guarded(this, DIALOG_TITLE, [&] { move_selected(*dir); });
                return true;
            }
        }
    }
    return QDialog::eventFilter(obj, ev);
}

void SortDialog::showEvent(QShowEvent* ev) {
    QDialog::showEvent(ev);
    // With the focus on the list, the Alt keys work as soon as the dialog opens.
    table_->setFocus(Qt::OtherFocusReason);
    const QModelIndex cur = table_->currentIndex();
    // The constructor scrolled before the table was laid out at its shown size, so the current row
    // is brought into view again.
    if (cur.isValid()) table_->scrollTo(cur);
}

// The order of the steps matters: the plan's idx counts in the new sequence, so the cases are
// reordered before it is set, and the form is loaded last to show the case at that idx. A refused
// plan returns before anything is changed or marked as changed.
bool apply_case_order(ToolWindow& app, const std::vector<int>& order) {
    const auto plan = case_order_plan(app.case_count(), app.idx(), order);
    if (!plan) return false;
    app.reorder_cases(plan->order);
    app.set_idx(plan->idx);
    // A shown case that was kept retains its cur; only when another case takes its place does cur
    // start again at 0.
    if (plan->shown_deleted && app.has_cur()) app.set_cur(0);
    app.set_dirty(true);
    app.update_title();
    app.load_case();
    return true;
}

void case_dialog(ToolWindow& app) {
    // Entries that fail to store stay in the form; the dialog lists the stored data.
    try {
        // Storing the form first lets a title just typed appear in the list.
        app.form_to_case();
    } catch (const InputError&) {
    } catch (const std::exception&) {
    }
    const int n = app.case_count();
    std::vector<QStringList> items;
    items.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) items.push_back(QStringList{app.case_title(i)});
    // The name key reads the local items by reference, so the dialog receives a copy; moving the
    // vector in would leave the key with an emptied one. items is declared before dlg and so
    // outlives it.
    std::vector<SortKey> keys{
        {QStringLiteral("名前（表題）"), [&items](int i) { return QVariant(items[static_cast<size_t>(i)].value(0)); }},
        {QStringLiteral("作成順（元の順）"), [](int i) { return QVariant(i); }},
    };
    SortDialog dlg(app.main_window(), {QStringLiteral("名前（表題）")}, items, std::move(keys), app.idx(),
                   QStringLiteral("ツールバー「このデータ」の一覧の順番を並び替えます（計算書の出力順も同じ順になります）。\n"
                                  "「削除」で選択したデータを削除します（OK で確定）。"));
    dlg.exec();
    if (dlg.result()) apply_case_order(app, *dlg.result());
}

void add_menu(ToolWindow& app, QMenuBar* mb) {
    if (!mb) return;
    QString text = QString::fromUtf8(MENU_LABEL);
    // Qt underlines the letter after the ampersand: the text becomes "データ管理(&S)".
    text.insert(MENU_UNDERLINE, QLatin1Char('&'));
    QAction* act = mb->addAction(text);
    QWidget* owner = app.main_window();
    const QString title = app.app_name();
    // app is held by reference and must outlive the menu bar; mb is the context object, so the
    // connection ends with it.
    QObject::connect(act, &QAction::triggered, mb, [&app, owner, title] { guarded(owner, title, [&] { case_dialog(app); }); });
}

}  // namespace torvi::data_sort
