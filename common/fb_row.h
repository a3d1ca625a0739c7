#pragma once
#include <functional>

#include "common/conditions/fb_c.h"

class QGroupBox;
class QWidget;

namespace torvi {
class ToolWindow;
}

namespace torvi::fb_c {

// The selection row 新規準 fb for the tool window `app`, built in `parent` for the caller to
// place: one radio button per mode. Choosing another mode sets MODE, marks the window changed,
// rewrites its title and, when on_change is given, calls it judge::CHANGE_DELAY_MS later.
// The row shows every mode set later from elsewhere (a file, new data).
QGroupBox* build_row(QWidget* parent, ToolWindow& app, std::function<void()> on_change = {});

// Number of selection rows still open.
int open_rows();

}  // namespace torvi::fb_c
