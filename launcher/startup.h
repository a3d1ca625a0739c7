#pragma once
// The launcher's start-up steps, each in its own module.
#include <QString>
#include <QStringList>

class QWidget;

namespace torvi::startup {

// Relocation to a writable per-user folder (packaged Windows build only). Returns true when a
// relocated copy was started and this process must end.
bool relocate(const QString& app_name, const QStringList& args);

// Update check. Returns true when a newer build was installed and restarted (this process must
// end); otherwise sets *notice (empty when there is nothing to say).
bool check_and_update(const QString& version, const QStringList& args, QString* notice);

// Builds and shows the launcher window with the update notice.
QWidget* build_launcher(const QString& notice);

// Starts the tool for a data file from the launcher, as a tile click does (usage event, then
// the tool process).
void start_tool_for_file(QWidget* launcher, const QString& key, const QString& path);

// The launcher's start after the update check: builds the window, sends "app_launch" and, when
// `data_file` is not empty, starts its tool DATA_FILE_DELAY_MS later on the event loop.
constexpr int DATA_FILE_DELAY_MS = 400;
QWidget* open_launcher(const QString& notice, const QString& data_file);

// Sends a usage event silently (packaged build only).
void send_usage(const QString& event, const QString& tool_key = {});

}  // namespace torvi::startup
