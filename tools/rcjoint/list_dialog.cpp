/*
 * A modal list editor built from two dialogs: a table of rows, and a small form that edits one row
 * at a time. The table dialog works on its own copy of the rows; the buttons, a double click and
 * the keys lead to the same handlers, which change that copy, refill the whole table and then
 * select a row again. The form checks a row alone at its OK, and the table dialog converts the
 * full set at its own OK. The converted list comes back to the caller only after that succeeds, so
 * a cancel leaves the caller's data as it was.
 */
#include "tools/rcjoint/list_dialog.h"

#include <cmath>

#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include "common/guard.h"
#include "common/prompter.h"
#include "core/numbers.h"
#include "tools/rcjoint/joint_case.h"
#include "tools/rcjoint/joint_read.h"

namespace torvi::rcjoint {

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

// The format is fixed to plain text because a label otherwise guesses, and a text that looks like
// markup would be rendered as such.
QLabel* plain(QWidget* parent, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    return l;
}

QLabel* grey(QWidget* parent, const QString& text, const char* color = "#666") {
    QLabel* l = plain(parent, text);
    l->setStyleSheet(QString("color: %1;").arg(color));
    return l;
}

// Width for a number of digits in the widget's own font, plus 10 px for the frame and margins.
// With a 7 px wide zero, 6 characters give 6 × 7 + 10 = 52 px.
int chars_px(const QWidget* w, int chars) {
    return QFontMetrics(w->font()).horizontalAdvance(QLatin1Char('0')) * chars + 10;
}

QLineEdit* entry(QWidget* parent, int chars, bool right, const QString& text = {}) {
    auto* e = new QLineEdit(text, parent);
    e->setFixedWidth(chars_px(e, chars));
    e->setAlignment(right ? Qt::AlignRight : Qt::AlignLeft);
    return e;
}

// The box is editable so that it can show and return a text that is not among the values. Its
// width follows the given character count, not the longest item, which keeps the form's columns
// steady.
QComboBox* choice(QWidget* parent, const std::vector<std::string>& values, int chars, const QString& shown) {
    auto* cb = new QComboBox(parent);
    cb->setEditable(true);
    for (const auto& v : values) cb->addItem(q(v));
    cb->setMinimumContentsLength(chars);
    cb->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cb->setCurrentText(shown);
    return cb;
}

// A row may be shorter than the table or the form expects; a cell past its end reads as empty
// text.
QString cell(const Row& r, size_t i) { return i < r.size() ? q(r[i]) : QString(); }

// OK and キャンセル at the bottom right.
QHBoxLayout* ok_cancel(QWidget* parent, QPushButton** ok, QPushButton** cancel) {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    *cancel = new QPushButton("キャンセル", parent);
    *ok = new QPushButton("OK", parent);
    // Without autoDefault the dialog has no button that Enter in a line edit would press, so a
    // form is not closed by accident while typing.
    for (QPushButton* b : {*cancel, *ok}) {
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    return row;
}

}  // namespace

// ---- the row form ---------------------------------------------------------------------------

RowForm::RowForm(QWidget* parent, const QString& kind, const Row& row, const QString& title)
    : QDialog(parent), beam_(kind != "col"), title_(title) {
    setWindowTitle(title);
    setModal(true);
    auto* outer = new QVBoxLayout(this);
    // The dialog takes the size its contents need and cannot be resized by the user.
    outer->setSizeConstraint(QLayout::SetFixedSize);
    outer->setContentsMargins(12, 12, 12, 10);

    if (!beam_) {
        auto* g = new QGridLayout;
        g->setHorizontalSpacing(8);
        mark = entry(this, 10, false, cell(row, 0));
        size1 = entry(this, 7, true, cell(row, 1));
        size2 = entry(this, 7, true, cell(row, 2));
        fc = choice(this, FC_LABELS, 8, cell(row, 3));
        const std::pair<const char*, QWidget*> lines[] = {
            {"符号", mark}, {"Dx (mm)", size1}, {"Dy (mm)", size2}, {"コンクリート", fc}};
        int r = 0;
        for (const auto& [label, w] : lines) {
            g->addWidget(plain(this, label), r, 0);
            // The row number is raised here, after the label has used it, so label and input share
            // a row.
            g->addWidget(w, r++, 1, Qt::AlignLeft);
        }
        outer->addLayout(g);
        outer->addWidget(grey(this, "Dx：X方向の寸法、Dy：Y方向の寸法"));
    } else {
        auto* top = new QGridLayout;
        top->setHorizontalSpacing(8);
        mark = entry(this, 9, false, cell(row, 0));
        size1 = entry(this, 6, true, cell(row, 1));
        size2 = entry(this, 6, true, cell(row, 2));
        fc = choice(this, FC_LABELS, 8, cell(row, 3));
        dia = choice(this, MAIN_BARS, 5, cell(row, 4));
        const std::pair<const char*, QWidget*> heads[] = {
            {"符号", mark}, {"幅 b (mm)", size1}, {"せい D (mm)", size2}, {"コンクリート", fc}, {"主筋径", dia}};
        int c = 0;
        for (const auto& [label, w] : heads) {
            top->addWidget(plain(this, label), 0, c, Qt::AlignLeft | Qt::AlignBottom);
            top->addWidget(w, 1, c++, Qt::AlignLeft);
        }
        outer->addLayout(top);

        auto* box = new QGroupBox("主筋の本数（1段目・2段目・3段目）と 1段目の dt", this);
        auto* g = new QGridLayout(box);
        g->setHorizontalSpacing(4);
        const char* col_heads[] = {"上端 1", "2", "3", "下端 1", "2", "3", "dt 上端", "dt 下端"};
        for (int k = 0; k < 8; ++k) g->addWidget(grey(box, col_heads[k], "#444"), 0, k + 1, Qt::AlignCenter);
        for (int e = 0; e < 2; ++e) {
            g->addWidget(plain(box, e == 0 ? "左端" : "右端"), e + 1, 0);
            // Columns 5 to 8 hold the count texts of 左端 上端, 左端 下端, 右端 上端, 右端 下端;
            // 9 and 10 the dt texts.
            const std::string counts[2] = {cell(row, size_t(5 + 2 * e)).toStdString(),
                                           cell(row, size_t(6 + 2 * e)).toStdString()};
            const QStringList dts = cell(row, size_t(9 + e)).split('/');
            for (int k = 0; k < 8; ++k) {
                QString text;
                if (k < 6) {
                    // For k from 0 to 5, k / 3 picks the top or bottom text and k % 3 the layer.
                    // With a top text of "3/2", k = 0 shows 3, k = 1 shows 2, and k = 2 lies past
                    // the parts and stays blank. A count of 0 is shown blank too, and edited_row
                    // reads a blank as 0 again.
                    const QStringList parts = q(counts[k / 3]).split('/');
                    const int layer = k % 3;
                    if (layer < parts.size() && parts[layer].trimmed() != "0") text = parts[layer].trimmed();
                } else if (k - 6 < dts.size()) {
                    // The dt cell has the form top/bottom: k = 6 takes the first part and k = 7
                    // the second. A missing part leaves its box blank.
                    text = dts[k - 6].trimmed();
                }
                ends[size_t(e)][size_t(k)] = entry(box, k < 6 ? 4 : 6, true, text);
                g->addWidget(ends[size_t(e)][size_t(k)], e + 1, k + 1);
            }
        }
        outer->addWidget(box);
        outer->addWidget(grey(this, "左端・右端：梁の X1→X2（Y1→Y3）の向き。dt の空欄は 100"));
    }
    outer->addLayout(ok_cancel(this, &ok_button, &cancel_button));
    connect(ok_button, &QPushButton::clicked, this, [this] { guarded(this, title_, [this] { on_ok(); }); });
    connect(cancel_button, &QPushButton::clicked, this, &QDialog::reject);
    mark->setFocus();
}

// The reverse of the constructor: it gathers the trimmed texts into a row with the same cell
// order. The beam form joins six counts per end into two count texts and two dt boxes into one
// text. Only the counts are read as numbers here; the other texts are checked in on_ok by the list
// conversion.
Row RowForm::edited_row() const {
    auto t = [](const QLineEdit* e) { return trimmed(e->text().toStdString()); };
    auto tc = [](const QComboBox* c) { return trimmed(c->currentText().toStdString()); };
    if (!beam_) return {t(mark), t(size1), t(size2), tc(fc)};
    Row r{t(mark), t(size1), t(size2), tc(fc), tc(dia)};
    std::array<std::string, 2> dt;
    for (size_t e = 0; e < 2; ++e) {
        for (size_t half = 0; half < 2; ++half) {
            ojson counts = ojson::array();
            for (size_t layer = 0; layer < 3; ++layer) {
                const std::string s = t(ends[e][half * 3 + layer]);
                double n = 0;
                if (!s.empty()) {
                    const auto v = parse_number(s);
                    // The negated comparison also rejects a NaN, which would pass a plain test for
                    // being too large. The bound keeps the count in a range where truncation gives
                    // an ordinary whole number.
                    if (!v || !(std::fabs(*v) < 1e9))
                        throw InputError(std::string(e == 0 ? "左端" : "右端") + (half == 0 ? "上端" : "下端") +
                                         std::to_string(layer + 1) + "段目の本数は数値で入力してください");
                    // A fraction is cut off towards zero, so 3.7 bars become 3.
                    n = std::trunc(*v);
                }
                counts.push_back(n);
            }
            r.push_back(count_text(&counts));
        }
        // The slash is written even when both boxes are blank, so that the top and bottom parts
        // keep their places when the text is split again.
        dt[e] = t(ends[e][6]) + "/" + t(ends[e][7]);
    }
    r.push_back(dt[0]);
    r.push_back(dt[1]);
    return r;
}

// Leaves the form open on an InputError, with the inputs untouched, so the user can correct them.
// Other exceptions pass on to the guarded click handler. The result is set just before accept, so
// a cancelled form has none.
void RowForm::on_ok() {
    try {
        const Row r = edited_row();
        if (r[0].empty()) throw InputError("符号を入力してください");
        // The row alone, so that the message names 1行目.
        if (beam_) rows_to_beams({r});
        else rows_to_cols({r});
        result_ = r;
        accept();
    } catch (const InputError& e) {
        prompter().error(this, title_, QString::fromUtf8(e.what()));
    }
}

// ---- the table ------------------------------------------------------------------------------

ListDialog::ListDialog(QWidget* parent, const QString& title, const std::vector<ListColumn>& cols,
                       std::vector<Row> rows, const QString& note, const QString& kind)
    : QDialog(parent), title_(title), kind_(kind), ncols_(cols.size()), rows_(std::move(rows)) {
    setWindowTitle(title);
    setModal(true);
    auto* outer = new QVBoxLayout(this);
    outer->setSizeConstraint(QLayout::SetFixedSize);
    outer->setContentsMargins(10, 10, 10, 10);
    if (!note.isEmpty()) {
        note_label = grey(this, note);
        outer->addWidget(note_label);
    }

    table = new QTableWidget(0, int(cols.size()), this);
    QStringList heads;
    int width = 0;
    for (const auto& c : cols) heads << q(std::string(c.heading));
    table->setHorizontalHeaderLabels(heads);
    table->verticalHeader()->hide();
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The scroll bar stays visible so that the fixed width computed below, which includes it, is
    // right for short and long lists alike.
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QHeaderView* h = table->horizontalHeader();
    h->setStretchLastSection(false);
    for (size_t i = 0; i < cols.size(); ++i) {
        table->setColumnWidth(int(i), cols[i].width_px);
        width += cols[i].width_px;
    }
    // Columns keep their widths: a press on a separator resizes nothing.
    h->setSectionResizeMode(QHeaderView::Fixed);
    h->setSectionsClickable(false);
    const int row_h = table->verticalHeader()->defaultSectionSize();
    // The size is the sum of the column widths, the scroll bar and both frame edges, by the header
    // and 18 rows of the default height. Longer lists scroll.
    table->setFixedSize(width + table->verticalScrollBar()->sizeHint().width() + 2 * table->frameWidth(),
                        h->sizeHint().height() + 18 * row_h + 2 * table->frameWidth());
    // The filter sees key presses before the table handles them, which eventFilter needs in order
    // to take Enter and Delete.
    table->installEventFilter(this);
    outer->addWidget(table);

    auto* buttons = new QHBoxLayout;
    add_button = new QPushButton("新規登録", this);
    edit_button = new QPushButton("編集", this);
    copy_button = new QPushButton("複製", this);
    delete_button = new QPushButton("削除", this);
    for (QPushButton* b : {add_button, edit_button, copy_button, delete_button}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    count_label = grey(this, QString());
    buttons->addSpacing(8);
    buttons->addWidget(count_label);
    buttons->addStretch(1);
    cancel_button = new QPushButton("キャンセル", this);
    ok_button = new QPushButton("OK", this);
    for (QPushButton* b : {cancel_button, ok_button}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    outer->addLayout(buttons);

    // Connects a button to a member handler inside guarded, so an exception from a handler is
    // caught there and does not pass through Qt's event loop.
    auto on = [this](QPushButton* b, void (ListDialog::*f)()) {
        connect(b, &QPushButton::clicked, this, [this, f] { guarded(this, title_, [this, f] { (this->*f)(); }); });
    };
    on(add_button, &ListDialog::add_row);
    on(edit_button, &ListDialog::edit_row);
    on(copy_button, &ListDialog::copy_row);
    on(delete_button, &ListDialog::delete_row);
    on(ok_button, &ListDialog::on_ok);
    connect(cancel_button, &QPushButton::clicked, this, &QDialog::reject);
    connect(table, &QTableWidget::cellDoubleClicked, this, [this](int r, int) {
        guarded(this, title_, [this, r] {
            // edit_row works on the current row, so the row that was clicked is made current
            // first.
            select_row(r);
            edit_row();
        });
    });
    fill();
}

// Rebuilds the whole table from rows_. The table owns its items and deletes the old one when
// setItem replaces it. Cells beyond ncols_ are not shown but stay in the row. Callers select a row
// afterwards, since the current one may no longer be the row they changed.
void ListDialog::fill() {
    table->setRowCount(int(rows_.size()));
    for (size_t r = 0; r < rows_.size(); ++r)
        for (size_t c = 0; c < ncols_; ++c) {
            auto* it = new QTableWidgetItem(cell(rows_[r], c));
            it->setTextAlignment(Qt::AlignCenter);
            table->setItem(int(r), int(c), it);
        }
    count_label->setText(QString::number(rows_.size()) + " 件");
}

// Gives -1 when no row is current or the index lies outside rows_, which the handlers take as
// nothing to do.
int ListDialog::current_row() const {
    const int r = table->currentRow();
    return r >= 0 && size_t(r) < rows_.size() ? r : -1;
}

// An index out of range is ignored. delete_row relies on this: after the last remaining row is
// deleted it passes -1.
void ListDialog::select_row(int i) {
    if (i < 0 || size_t(i) >= rows_.size()) return;
    table->setCurrentCell(i, 0);
    table->selectRow(i);
    table->scrollToItem(table->item(i, 0));
    table->setFocus();
}

std::optional<Row> ListDialog::run_form(const QString& form_title, Row row, int self) {
    while (true) {
        // A fresh form is built on each pass and filled with the last texts, so a mark that is
        // already taken costs the user no other input.
        RowForm form(this, kind_, row, form_title);
        form.exec();
        if (!form.result()) return std::nullopt;
        const Row& got = *form.result();
        const std::string nm = trimmed(got[0]);
        bool taken = false;
        // Marks are compared trimmed, and the row at self is passed over so that an edit may keep
        // its own mark. A row without cells counts as having an empty mark.
        for (size_t i = 0; i < rows_.size() && !taken; ++i)
            taken = int(i) != self && trimmed(rows_[i].empty() ? std::string() : rows_[i][0]) == nm;
        if (!taken) return got;
        prompter().warning(this, title_, "符号「" + q(nm) + "」は既に登録されています");
        // This copies the row before the form, which owns the text behind got, is destroyed at the
        // end of the pass.
        row = got;
    }
}

void ListDialog::add_row() {
    const Row blank = kind_ == "col" ? Row(ncols_) : default_beam_row();
    auto r = run_form("新規登録", blank, -1);
    if (!r) return;
    rows_.push_back(*r);
    fill();
    select_row(int(rows_.size()) - 1);
}

void ListDialog::edit_row() {
    const int i = current_row();
    if (i < 0) return;
    auto r = run_form("編集", rows_[size_t(i)], i);
    if (!r) return;
    rows_[size_t(i)] = *r;
    fill();
    select_row(i);
}

void ListDialog::copy_row() {
    const int i = current_row();
    if (i < 0) return;
    Row src = rows_[size_t(i)];
    // The apostrophe proposes a different mark: C1 becomes C1'. If that one exists as well,
    // run_form asks again. self is -1 here because the copy is a new row and must differ from its
    // source too.
    if (!src.empty()) src[0] += "'";
    auto r = run_form("複製（符号を変えてください）", src, -1);
    if (!r) return;
    rows_.insert(rows_.begin() + i + 1, *r);
    fill();
    select_row(i + 1);
}

void ListDialog::delete_row() {
    const int i = current_row();
    if (i < 0) return;
    rows_.erase(rows_.begin() + i);
    fill();
    // Selects the row that moved up into the gap, or the new last row. Of three rows, deleting
    // index 2 gives min(2, 1) = 1.
    select_row(std::min(i, int(rows_.size()) - 1));
}

// The list and the rows are stored before accept, so a caller that finds no list knows the dialog
// was cancelled or had no convert function.
void ListDialog::on_ok() {
    if (convert) {
        try {
            list_ = convert(rows_);
        } catch (const RowError& e) {
            // The dialog stays open with every edit; the faulty row is shown selected.
            select_row(e.row() - 1);
            prompter().error(this, "リスト", QString::fromUtf8(e.what()));
            return;
        }
    }
    result_ = rows_;
    accept();
}

// Returning true ends the handling of the key, so neither the table nor the dialog acts on Enter
// or Delete as well.
bool ListDialog::eventFilter(QObject* obj, QEvent* e) {
    if (obj == table && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            guarded(this, title_, [this] { edit_row(); });
            return true;
        }
        if (key == Qt::Key_Delete) {
            guarded(this, title_, [this] { delete_row(); });
            return true;
        }
    }
    return QDialog::eventFilter(obj, e);
}

// ---- opening --------------------------------------------------------------------------------

std::optional<ojson> edit_list(QWidget* parent, const QString& kind, const ojson* lst) {
    const bool col = kind == "col";
    std::vector<ListColumn> cols;
    if (col) cols.assign(COL_COLS.begin(), COL_COLS.end());
    else cols.assign(BEAM_COLS.begin(), BEAM_COLS.end());
    ListDialog dlg(parent, col ? "柱リスト" : "梁リスト", cols, col ? col_rows(lst) : beam_rows(lst),
                   col ? "柱の符号ごとの断面。新規登録・編集（ダブルクリック）・複製・削除。SS7読込（3.3.部材剛性（柱））でも作成"
                       : "梁の符号ごとの断面・配筋。新規登録・編集（ダブルクリック）・複製・削除。SS7読込（2.7.1.梁）でも作成\n"
                         "本数は「3/2」＝1段目3本・2段目2本。dt は 1段目（上端/下端）",
                   kind);
    dlg.convert = col ? rows_to_cols : rows_to_beams;
    // The return value of exec is not needed: the list is set in on_ok alone, so a cancelled
    // dialog returns an empty optional.
    dlg.exec();
    return dlg.list();
}

}  // namespace torvi::rcjoint
