#include "common/std_props_dialog.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "common/guard.h"
#include "common/prompter.h"
#include "common/tool_window.h"
#include "core/numbers.h"

namespace torvi {

using conc_std::Row;

namespace {

QLabel* plain_label(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    return l;
}

QString shortest(double v) { return QString::fromStdString(fmt_g(v)); }

// The bold font of the tool window that owns `w`, when it has one.
std::optional<QFont> bold_font_of(QWidget* w) {
    for (; w; w = w->parentWidget())
        if (auto* tw = dynamic_cast<ToolWindow*>(w)) return tw->font_bold();
    return std::nullopt;
}

}  // namespace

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

    auto* frames = new QHBoxLayout;
    frames->setSpacing(12);
    entries_.resize(rows_.size());
    const int entry_width = QFontMetrics(font()).horizontalAdvance(QLatin1Char('0')) * 8 + 10;
    for (const QString& kind : conc_std::KINDS) {
        auto* box = new QGroupBox(conc_std::is_light(kind) ? QStringLiteral("軽量コンクリート")
                                                           : QStringLiteral("普通コンクリート"),
                                  this);
        auto* grid = new QGridLayout(box);
        grid->setContentsMargins(8, 4, 8, 4);
        const QString heads[] = {QStringLiteral("Fc"), QStringLiteral("比重 γ\n(kN/m3)"),
                                 QStringLiteral("ヤング係数 E\n(×10⁴ N/mm2)"), QStringLiteral("変形増大\n係数")};
        for (int c = 0; c < 4; ++c) {
            auto* h = plain_label(heads[c], box);
            h->setAlignment(Qt::AlignCenter);
            grid->addWidget(h, 0, c);
        }
        int line = 1;
        for (size_t i = 0; i < rows_.size(); ++i) {
            const Row& r = rows_[i];
            if (r.kind != kind) continue;
            grid->addWidget(plain_label(conc_std::label(r.Fc, r.light()), box), line, 0, Qt::AlignLeft);
            const double values[] = {r.gamma, r.E, r.kdef};
            for (int c = 0; c < 3; ++c) {
                auto* e = new QLineEdit(box);
                e->setAlignment(Qt::AlignRight);
                e->setFixedWidth(entry_width);
                grid->addWidget(e, line, c + 1);
                entries_[i][size_t(c)].edit = e;
                fill(entries_[i][size_t(c)], values[c]);
            }
            ++line;
        }
        frames->addWidget(box, 0, Qt::AlignTop);
    }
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

    auto* buttons = new QHBoxLayout;
    reset_ = new QPushButton(QStringLiteral("初期値に戻す"), this);
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    cancel_ = new QPushButton(QStringLiteral("キャンセル"), this);
    reset_->setAutoDefault(false);
    cancel_->setAutoDefault(false);
    ok_->setDefault(true);
    buttons->addWidget(reset_);
    buttons->addStretch(1);
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    outer->addLayout(buttons);

    connect(reset_, &QPushButton::clicked, this, [this] { guarded(this, title(), [this] { restore_defaults(); }); });
    connect(ok_, &QPushButton::clicked, this, [this] { guarded(this, title(), [this] { accept_entries(); }); });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

std::optional<std::vector<Row>> StdPropsDialog::ask(QWidget* master, const conc_std::StdTable& std) {
    StdPropsDialog d(master, std);
    d.exec();
    return d.result();
}

QLineEdit* StdPropsDialog::entry(int row, int column) const {
    if (row < 0 || row >= row_count() || column < 0 || column > 2) return nullptr;
    return entries_[size_t(row)][size_t(column)].edit;
}

void StdPropsDialog::fill(Cell& c, double v) {
    c.value = v;
    c.shown = shortest(v);
    c.edit->setText(c.shown);
}

void StdPropsDialog::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Like every dialog of the suite: the owner's top-left corner plus (60, 40), once idle.
    if (QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr) {
        QTimer::singleShot(0, this, [this, owner] { move(owner->frameGeometry().topLeft() + QPoint(60, 40)); });
    }
}

void StdPropsDialog::restore_defaults() {
    const auto defaults = std_.default_rows();
    for (size_t i = 0; i < rows_.size(); ++i) {
        for (const Row& d : defaults) {
            if (d.kind != rows_[i].kind || d.Fc != rows_[i].Fc) continue;
            fill(entries_[i][0], d.gamma);
            fill(entries_[i][1], d.E);
            fill(entries_[i][2], d.kdef);
        }
    }
}

void StdPropsDialog::accept_entries() {
    std::vector<Row> out;
    out.reserve(rows_.size());
    for (size_t i = 0; i < rows_.size(); ++i) {
        double v[3];
        for (int c = 0; c < 3; ++c) {
            const Cell& cell = entries_[i][size_t(c)];
            auto x = cell.edit->text() == cell.shown ? std::optional<double>(cell.value) : parse_number(cell.edit->text());
            if (!x || !(*x > 0)) {
                prompter().error(this, title(), QStringLiteral("γ・E・変形増大係数は正の数値で入力してください。"));
                return;
            }
            v[c] = *x;
        }
        out.push_back({rows_[i].kind, rows_[i].Fc, v[0], v[1], v[2]});
    }
    result_ = std::move(out);
    accept();
}

}  // namespace torvi
