// Minimal launcher window: one button per tool in tab order.
#include <QGridLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>

#include "common/guard.h"
#include "core/build_cfg.h"
#include "launcher/startup.h"
#include "launcher/suite.h"
#include "launcher/tool_mode.h"

namespace torvi::startup {

void start_tool_for_file(QWidget* launcher, const QString& key, const QString& path) {
    guarded(launcher, build_cfg::app_title(), [&] {
        send_usage("tool_open", key);
        std::optional<tool_mode::Near> near;
        if (launcher) near = tool_mode::Near{launcher->x(), launcher->y(), launcher->width(), launcher->height()};
        tool_mode::launch(key, path, near, launcher);
    });
}

QWidget* build_launcher(const QString& notice) {
    auto* w = new QMainWindow;
    w->setWindowTitle(build_cfg::app_title());
    auto* tabs = new QTabWidget(w);
    for (const auto& tab : suite::TABS()) {
        auto* page = new QWidget;
        auto* grid = new QGridLayout(page);
        int i = 0;
        for (const auto& key : tab.keys) {
            const auto* t = suite::find_tool(key);
            auto* b = new QPushButton(t->label, page);
            QObject::connect(b, &QPushButton::clicked, w, [w, key] { start_tool_for_file(w, key, {}); });
            grid->addWidget(b, i / 3, i % 3);
            ++i;
        }
        tabs->addTab(page, tab.name);
    }
    w->setCentralWidget(tabs);
    if (!notice.isEmpty()) {
        auto* l = new QLabel(notice);
        l->setTextFormat(Qt::PlainText);
        w->statusBar()->addWidget(l);
    }
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->resize(420, 260);
    w->show();
    return w;
}

}  // namespace torvi::startup
