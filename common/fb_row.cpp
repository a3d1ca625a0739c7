/*
 * Builds rows of radio buttons for the shared MODE and keeps the open rows in step with it. Each
 * row enters a registry, and sync_rows, set as the hook, checks the right button in all of them. A
 * user's choice runs through idToggled to set_mode, then starts the timer for the caller's
 * callback.
 */
#include "common/fb_row.h"

#include <vector>

#include <QButtonGroup>
#include <QGroupBox>
#include <QMainWindow>
#include <QPointer>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

#include "common/guard.h"
#include "common/judge_row.h"
#include "common/open_rows.h"
#include "common/tool_window.h"

namespace torvi::fb_c {

namespace {

// The QPointers turn null when Qt deletes the widgets, so a row of a closed window is no longer
// alive.
struct Row {
    QPointer<QGroupBox> frame;
    QPointer<QButtonGroup> group;
    bool alive() const { return !frame.isNull() && !group.isNull(); }
};

OpenRows<Row>& registry() {
    static OpenRows<Row> rows;
    return rows;
}

void check_mode(QButtonGroup* group) {
    // Showing a mode must not run the idToggled handler, which would mark the window changed.
    const QSignalBlocker block(group);
    for (size_t i = 0; i < MODES.size(); ++i)
        if (MODES[i].mode == MODE)
            if (QAbstractButton* b = group->button(static_cast<int>(i))) b->setChecked(true);
}

void sync_rows() {
    for (const Row& r : registry().rows()) check_mode(r.group);
}

}  // namespace

int open_rows() { return registry().count(); }

QGroupBox* build_row(QWidget* parent, ToolWindow& app, std::function<void()> on_change) {
    set_sync_hook(&sync_rows);

    auto* frame = new QGroupBox(QStringLiteral("新規準 fb（横座屈の補正係数 C）"), parent);
    auto* lay = new QVBoxLayout(frame);
    lay->setContentsMargins(8, 4, 8, 4);
    auto* group = new QButtonGroup(frame);
    for (const ModeInfo& m : MODES) {
        QString text = QString::fromUtf8(m.label);
        if (m.mode == DEFAULT) text += QStringLiteral("　※初期値");
        auto* b = new QRadioButton(text, frame);
        // The button id is the index in MODES, which check_mode and the toggle handler rely on.
        group->addButton(b, static_cast<int>(&m - MODES.data()));
        lay->addWidget(b, 0, Qt::AlignLeft);
    }
    check_mode(group);

    auto* timer = new QTimer(frame);
    // Starting a running timer restarts it, so several quick choices give one callback.
    timer->setSingleShot(true);
    timer->setInterval(judge::CHANGE_DELAY_MS);
    QWidget* owner = app.main_window();
    const QString title = app.app_name();
    QObject::connect(timer, &QTimer::timeout, frame, [owner, title, on_change] {
        if (on_change) guarded(owner, title, on_change);
    });
    QObject::connect(group, &QButtonGroup::idToggled, frame, [&app, timer, owner, title](int id, bool checked) {
        guarded(owner, title, [&] {
            // A choice toggles two buttons, one off and one on; only the one switched on counts.
            if (!checked) return;
            if (id < 0 || id >= static_cast<int>(MODES.size())) return;
            const Mode chosen = MODES[static_cast<size_t>(id)].mode;
            if (chosen == MODE) return;
            set_mode(chosen);
            app.set_dirty(true);
            app.update_title();
            timer->start();
        });
    });

    registry().add(Row{frame, group});
    return frame;
}

}  // namespace torvi::fb_c
