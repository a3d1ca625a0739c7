/*
 * Shows the rows of a concrete standard table as editable numbers, and hands back a full new set
 * of rows only when all of them read as positive. The dialog copies the table's rows, turns them
 * into lines for the grid, and from then on addresses entries by row index in table order,
 * although the grid displays them in two groups. Resetting only refills the entries; confirming
 * reads them back through the grid, which remembers for each entry the exact number behind the
 * displayed text.
 */
#include "common/std_props_dialog.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "common/dialog_buttons.h"
#include "common/guard.h"
#include "common/prompter.h"
#include "common/screen.h"
#include "common/tool_window.h"
#include "core/numbers.h"

namespace torvi {

using conc_std::Row;

namespace {

// Plain text is forced because a QLabel otherwise detects markup by itself and could render a
// label as rich text.
QLabel* plain_label(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    return l;
}

QString shortest(double v) { return QString::fromStdString(fmt_g(v)); }

// The bold font of the tool window that owns `w`, when it has one.
std::optional<QFont> bold_font_of(QWidget* w) {
    // The search starts at `w` itself, so an owner that is the tool window is found at once; a
    // null `w` falls through to nullopt and the heading keeps its normal font.
    for (; w; w = w->parentWidget())
        if (auto* tw = dynamic_cast<ToolWindow*>(w)) return tw->font_bold();
    return std::nullopt;
}

}  // namespace

// The rows are copied, but the table is held by reference for restore_defaults(), so it must
// outlive the dialog.
StdPropsDialog::StdPropsDialog(QWidget* master, const conc_std::StdTable& std)
    : QDialog(master), std_(std), rows_(std.table()) {
    setWindowTitle(title());
    setModal(true);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(12, 12, 12, 12);
    outer->setSizeConstraint(QLayout::SetFixedSize);  // not resizable

    auto* heading = plain_label(QStringLiteral("コンクリートの標準性能（性能計算の「自動計算」で使用）"), this);
    if (auto f = bold_font_of(master)) heading->setFont(*f);
    outer->addWidget(heading);

    std::vector<StdRowGrid::Line> lines;
    // The order gamma, E, kdef fixes columns 0, 1 and 2; restore_defaults() and accept_entries()
    // rely on it.
    for (const Row& r : rows_) lines.push_back({r.light(), conc_std::label(r.Fc, r.light()), {r.gamma, r.E, r.kdef}});
    grid_ = std::make_unique<StdRowGrid>(
        this,
        QStringList{QStringLiteral("Fc"), QStringLiteral("比重 γ\n(kN/m3)"), QStringLiteral("ヤング係数 E\n(×10⁴ N/mm2)"),
                    QStringLiteral("変形増大\n係数")},
        lines, 8);
    QHBoxLayout* frames = grid_->layout();
    outer->addLayout(frames);

    auto* note = plain_label(
        QStringLiteral("※ 全データ共通です（このPCに保存）。普通・軽量の別と Fc は使用材料の選択肢になります。\n"
                       "※ 初期値：γ＝コンクリートの単位体積重量＋1.0、E＝3.35×10⁴×(γc/24)²×(Fc/60)^(1/3)、変形増大係数 ") +
            shortest(std_.kdef()),
        this);
    note->setObjectName(QStringLiteral("note"));
    note->setStyleSheet(QStringLiteral("color: #666;"));
    note->setAlignment(Qt::AlignLeft);
    outer->addWidget(note);

    const DialogButtons row = reset_ok_cancel_row(this);
    QHBoxLayout* buttons = row.row;
    reset_ = row.reset;
    ok_ = row.ok;
    cancel_ = row.cancel;
    outer->addLayout(buttons);

    connect(reset_, &QPushButton::clicked, this, [this] { guarded(this, title(), [this] { restore_defaults(); }); });
    connect(ok_, &QPushButton::clicked, this, [this] { guarded(this, title(), [this] { accept_entries(); }); });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

// The exit code of exec() is not needed: only accept_entries() sets the result, so cancelling or
// closing returns nullopt. The result is copied out before the dialog is destroyed.
std::optional<std::vector<Row>> StdPropsDialog::ask(QWidget* master, const conc_std::StdTable& std) {
    StdPropsDialog d(master, std);
    d.exec();
    return d.result();
}

QLineEdit* StdPropsDialog::entry(int row, int column) const { return grid_->entry(row, column); }

// The first head belongs to the label column, so four heads give three value columns. The layout
// is created without a parent; the caller must add it to its own.
StdRowGrid::StdRowGrid(QWidget* parent, const QStringList& heads, const std::vector<Line>& lines, int entry_chars)
    : layout_(new QHBoxLayout), columns_(int(heads.size()) - 1) {
    // The rows scroll on a screen too low for all of them.
    auto* content = new QWidget(parent);
    auto* boxes = new QHBoxLayout(content);
    boxes->setContentsMargins(0, 0, 0, 0);
    boxes->setSpacing(12);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->addWidget(screen::scrolling(content, parent));
    // From here on the group boxes and the font measurement belong to the scrolled content.
    parent = content;
    cells_.resize(lines.size());
    // Room for `entry_chars` digits plus 10 pixels: with 8 characters and a digit 7 pixels wide,
    // 66.
    const int entry_width = QFontMetrics(parent->font()).horizontalAdvance(QLatin1Char('0')) * entry_chars + 10;
    for (const bool light : {false, true}) {
        auto* box = new QGroupBox(light ? QStringLiteral("軽量コンクリート") : QStringLiteral("普通コンクリート"), parent);
        auto* grid = new QGridLayout(box);
        grid->setContentsMargins(8, 4, 8, 4);
        for (int c = 0; c < heads.size(); ++c) {
            auto* h = plain_label(heads[c], box);
            h->setAlignment(Qt::AlignCenter);
            grid->addWidget(h, 0, c);
        }
        int line = 1;
        // `i` stays the index in `lines` while `line` counts grid rows within this group, so
        // cells_ keeps the caller's order. Each line matches exactly one of the two passes, which
        // leaves no row of cells_ unsized.
        for (size_t i = 0; i < lines.size(); ++i) {
            const Line& r = lines[i];
            if (r.light != light) continue;
            grid->addWidget(plain_label(r.label, box), line, 0, Qt::AlignLeft);
            cells_[i].resize(size_t(columns_));
            for (int c = 0; c < columns_; ++c) {
                auto* e = new QLineEdit(box);
                e->setAlignment(Qt::AlignRight);
                e->setFixedWidth(entry_width);
                grid->addWidget(e, line, c + 1);
                cells_[i][size_t(c)].edit = e;
                // fill() writes through the cell's edit pointer, so it must come after that is
                // set. Missing values start at 0.
                fill(int(i), c, c < int(r.values.size()) ? r.values[size_t(c)] : 0.0);
            }
            ++line;
        }
        // Top alignment keeps the group with fewer rows from being stretched to the height of the
        // other.
        boxes->addWidget(box, 0, Qt::AlignTop);
    }
}

QLineEdit* StdRowGrid::entry(int row, int column) const {
    if (row < 0 || row >= row_count() || column < 0 || column >= columns_) return nullptr;
    return cells_[size_t(row)][size_t(column)].edit;
}

// Value, text and entry change together, so value() sees a freshly filled entry as untouched.
void StdRowGrid::fill(int row, int column, double v) {
    Cell& c = cells_[size_t(row)][size_t(column)];
    c.value = v;
    c.shown = shortest(v);
    c.edit->setText(c.shown);
}

// Compares texts, not an edit flag: if 1/3 is shown as 0.333333, typing 0.333333 again still gives
// 1/3. Indices are not checked here, unlike in entry().
std::optional<double> StdRowGrid::value(int row, int column) const {
    const Cell& c = cells_[size_t(row)][size_t(column)];
    return c.edit->text() == c.shown ? std::optional<double>(c.value) : parse_number(c.edit->text());
}

void StdPropsDialog::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Like every dialog of the suite: the owner's top-left corner plus (60, 40), once idle.
    if (QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr) {
        // With the dialog as context object, the pending call is dropped if the dialog is
        // destroyed first.
        QTimer::singleShot(0, this, [this, owner] { screen::move_within_area(this, owner->frameGeometry().topLeft() + QPoint(60, 40)); });
    }
}

// Matches rows by kind and Fc rather than by position; a row without a matching default keeps its
// entries. Nothing is returned until OK is pressed.
void StdPropsDialog::restore_defaults() {
    const auto defaults = std_.default_rows();
    for (size_t i = 0; i < rows_.size(); ++i) {
        for (const Row& d : defaults) {
            if (d.kind != rows_[i].kind || d.Fc != rows_[i].Fc) continue;
            grid_->fill(int(i), 0, d.gamma);
            grid_->fill(int(i), 1, d.E);
            grid_->fill(int(i), 2, d.kdef);
        }
    }
}

void StdPropsDialog::accept_entries() {
    std::vector<Row> out;
    out.reserve(rows_.size());
    for (size_t i = 0; i < rows_.size(); ++i) {
        double v[3];
        for (int c = 0; c < 3; ++c) {
            const std::optional<double> x = grid_->value(int(i), c);
            // Written as a negated comparison so that NaN is refused along with zero and negative
            // numbers. The first bad entry ends the check with the dialog still open and result_
            // untouched.
            if (!x || !(*x > 0)) {
                prompter().error(this, title(), QStringLiteral("γ・E・変形増大係数は正の数値で入力してください。"));
                return;
            }
            v[c] = *x;
        }
        // Kind and Fc come from the original row, as they cannot be edited here.
        out.push_back({rows_[i].kind, rows_[i].Fc, v[0], v[1], v[2]});
    }
    result_ = std::move(out);
    accept();
}

}  // namespace torvi
