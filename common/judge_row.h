#pragma once
#include <functional>

#include <QString>

#include "common/conditions/judge.h"

class QGroupBox;
class QMenuBar;
class QWidget;

namespace torvi {
class ToolWindow;
}

namespace torvi::judge {

// Quiet time between an accepted change in a limit or fb row and the window's recalculation.
inline constexpr int CHANGE_DELAY_MS = 200;

// The limit row 判定条件 for the tool window `app`, built in `parent` for the caller to place.
// An accepted edit sets the limit, marks the window changed, rewrites its title and, when
// on_change is given, calls it CHANGE_DELAY_MS later (a newer edit restarts the wait).
// The row shows every limit set later from elsewhere (a file, new data).
QGroupBox* build_row(QWidget* parent, ToolWindow& app, std::function<void()> on_change = {});

// The common-conditions window "{label} - {app_name}" with the limit row, hidden until the
// menu-bar command `label` (added to mb) shows it beside the tool window. The window is a child
// of the tool window named "_judge_win" and owns the command: a tool that puts its own window in
// place deletes this one, and the command goes with it. Returns the window.
QWidget* add_menu(ToolWindow& app, QMenuBar* mb, std::function<void()> on_change = {},
                  const QString& label = QStringLiteral("共通条件"));

// The window add_menu made for `app`, or nullptr (none made, or destroyed since).
QWidget* judge_win(ToolWindow& app);

// Number of limit rows still open (rows whose frame was destroyed leave the registry).
int open_rows();

}  // namespace torvi::judge
