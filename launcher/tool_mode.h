#pragma once
#include <array>
#include <functional>
#include <map>
#include <optional>

#include <QObject>
#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

class QMainWindow;
class QWidget;

namespace torvi {
class ToolWindow;
}

namespace torvi::tool_mode {

// The launcher's x, y, width and height.
using Near = std::array<int, 4>;

// The environment for a tool process or a restart: this process's environment with `extra`
// added (our executable uses no packaging-only variables, so nothing is removed).
QProcessEnvironment child_env(const std::map<QString, QString>& extra);

// The program's folder as it was started: the working folder of tool processes.
QString program_dir();

// Starts a tool process of this executable ("--tool", key, then path when not empty) with
// QX_NOTIFIED=1 and QX_NEAR when `near` is given, in the program's folder, without a console.
// Returns the running process, owned by `parent`; throws std::runtime_error when it cannot start.
QProcess* launch(const QString& key, const QString& path, const std::optional<Near>& near, QObject* parent,
                 const QString& program = {});

// Parses QX_NEAR: exactly four comma-separated numbers, decimals cut toward zero.
std::optional<Near> parse_near(const QString& text);

// Where a w x h tool window goes beside the launcher, within the work area (L, T, R, B).
QPoint place_beside(const Near& launcher, int w, int h, int L, int T, int R, int B);

// Moves the window beside the launcher named by QX_NEAR, then removes QX_NEAR from the
// process environment (also when the move failed).
void place_near_launcher(QWidget* window);

// Stops the mouse wheel from changing combo boxes and spin boxes anywhere in the process.
void disable_wheel_select();

// Sets the window's and the process's icon: the tool's pair in icons/ when either file exists,
// else the product icon pair; also sets the taskbar identity. `icon_root` is the folder holding
// torvi.png and icons/ (the program's folder by default).
void set_icon(QWidget* window, const QString& key, const QString& icon_root = {});
// The icon files chosen for a key by the rule above (each empty when it does not exist).
struct IconPair {
    QString png, ico;
};
IconPair icon_files_for(const QString& key, const QString& icon_root);
QString icon_png_for(const QString& key, const QString& icon_root);

// "TORVI.TORVI" or "TORVI.TORVI.<key>".
QString app_id(const QString& key);

// Tool windows by key. A key whose tool is not built is absent.
using Factory = std::function<ToolWindow*(void)>;
const std::map<QString, Factory>& registry();

// Builds a tool window with `make`, opens `path`, sets icon, wheel guard and placement and shows
// it. A failure while building is shown in a message box naming the error; returns nullptr then.
QMainWindow* build_tool(const QString& key, const QString& path, const Factory& make);

// Tool mode: builds the key's window, opens `path`, sets icon, wheel guard and placement and
// runs the event loop. Returns the process exit status (1 for an unknown key).
int run_tool(const QString& key, const QString& path);

}  // namespace torvi::tool_mode
