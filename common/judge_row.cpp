#include "common/judge_row.h"

#include "common/screen.h"

#include <cmath>
#include <vector>

#include <QAction>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "common/guard.h"
#include "common/open_rows.h"
#include "common/tool_window.h"
#include "core/numbers.h"

namespace torvi::judge {

namespace {

const char* const HINT = "（超える場合は判定 NG。初期値 1.00）";
const char* const HINT_STYLE = "color: #666;";
const char* const ERROR_STYLE = "color: #d00000;";

struct Row {
    QPointer<QGroupBox> frame;
    QPointer<QLineEdit> entry;
    QPointer<QLabel> hint;
    bool alive() const { return !frame.isNull() && !entry.isNull(); }
};

// The entry being typed in: a limit it sets shows in the other rows, not rewritten under the
// user's cursor.
QLineEdit* typing = nullptr;

OpenRows<Row>& registry() {
    static OpenRows<Row> rows;
    return rows;
}

void show_hint(QLabel* hint) {
    hint->setText(QString::fromUtf8(HINT));
    hint->setStyleSheet(QString::fromUtf8(HINT_STYLE));
}

void show_error(QLabel* hint, const QString& text) {
    hint->setText(text);
    hint->setStyleSheet(QString::fromUtf8(ERROR_STYLE));
}

// A limit set by set_limit shows in every open row. The text is written without passing
// through the edit handling, so a limit read from a file keeps all its decimals and does not
// mark the data changed.
void sync_rows() {
    const QString t = text();
    for (const Row& r : registry().rows()) {
        if (r.entry == typing) continue;
        if (r.entry->text() != t) r.entry->setText(t);
        if (r.hint) show_hint(r.hint);
    }
}

}  // namespace

int open_rows() { return registry().count(); }

QGroupBox* build_row(QWidget* parent, ToolWindow& app, std::function<void()> on_change) {
    set_sync_hook(&sync_rows);

    auto* frame = new QGroupBox(QStringLiteral("判定条件"), parent);
    auto* lay = new QHBoxLayout(frame);
    lay->setContentsMargins(8, 4, 8, 4);
    lay->setSpacing(0);

    auto* label = new QLabel(QStringLiteral("検定比 ≦"), frame);
    auto* entry = new QLineEdit(text(), frame);
    entry->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    entry->setFixedWidth(entry->fontMetrics().averageCharWidth() * 7 + 12);
    auto* hint = new QLabel(frame);
    hint->setTextFormat(Qt::PlainText);
    show_hint(hint);

    lay->addWidget(label);
    lay->addSpacing(4);
    lay->addWidget(entry);
    lay->addSpacing(4);
    lay->addWidget(hint);
    lay->addStretch(1);

    // One pending recalculation per row: a newer accepted edit restarts the wait.
    auto* timer = new QTimer(frame);
    timer->setSingleShot(true);
    timer->setInterval(CHANGE_DELAY_MS);
    QWidget* owner = app.main_window();
    const QString title = app.app_name();
    QObject::connect(timer, &QTimer::timeout, frame, [owner, title, on_change] {
        if (on_change) guarded(owner, title, on_change);
    });

    QPointer<QLabel> hint_ptr(hint);
    QObject::connect(entry, &QLineEdit::textEdited, frame, [&app, entry, hint_ptr, timer, owner, title](const QString& typed) {
        guarded(owner, title, [&] {
            if (!hint_ptr) return;
            const auto v = parse_number(typed.trimmed());
            if (!v) {
                show_error(hint_ptr, QStringLiteral("数値を入力してください"));
                return;
            }
            if (*v <= 0.0) {
                show_error(hint_ptr, QStringLiteral("正の値を入力してください"));
                return;
            }
            show_hint(hint_ptr);
            if (std::abs(*v - LIMIT) < EPS) return;
            typing = entry;
            set_limit(*v);
            typing = nullptr;
            app.set_dirty(true);
            app.update_title();
            timer->start();
        });
    });

    registry().add(Row{frame, entry, hint});
    return frame;
}

QWidget* add_menu(ToolWindow& app, QMenuBar* mb, std::function<void()> on_change, const QString& label) {
    QMainWindow* owner = app.main_window();
    screen::PanelWindow* win = screen::panel_window(owner, label + QStringLiteral(" - ") + app.app_name(), {},
                                                    QStringLiteral("460x130"));
    win->setObjectName(QStringLiteral("_judge_win"));
    QFrame* holder = win->holder();

    auto* box = new QVBoxLayout(holder);
    box->setContentsMargins(10, 10, 10, 10);
    box->setSpacing(0);
    auto* heading = new QLabel(QStringLiteral("共通条件（すべての検討データに適用）"), holder);
    if (const auto bold = app.font_bold()) heading->setFont(*bold);
    box->addWidget(heading);
    box->addSpacing(6);
    box->addWidget(build_row(holder, app, std::move(on_change)));
    box->addStretch(1);

    if (mb) {
        // The command belongs to the window: a tool that destroys the window to put its own in
        // place loses the command with it.
        auto* act = new QAction(label, win);
        QObject::connect(act, &QAction::triggered, win, [win] { win->show_panel(); });
        mb->addAction(act);
    }
    return win;
}

QWidget* judge_win(ToolWindow& app) {
    QMainWindow* owner = app.main_window();
    if (!owner) return nullptr;
    return owner->findChild<QWidget*>(QStringLiteral("_judge_win"), Qt::FindDirectChildrenOnly);
}

}  // namespace torvi::judge
