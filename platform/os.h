#pragma once
#include <QProcess>
#include <QRect>
#include <QString>

namespace torvi::platform {

// Declares the process system-DPI-aware (Windows); does nothing elsewhere. Errors are ignored.
void set_dpi_aware();

// Sets the taskbar application id ("TORVI.TORVI" or "TORVI.TORVI.<key>"); Windows only.
void set_app_id(const QString& id);

// Work area (left, top, right, bottom as a QRect from (L,T) to (R,B) exclusive of the taskbar)
// of the monitor nearest to the screen point. Off Windows: the main screen's whole geometry.
struct WorkArea {
    int left, top, right, bottom;
};
WorkArea work_area_at(int x, int y);

// Makes a process start without a console window (CREATE_NO_WINDOW on Windows).
void start_without_console(QProcess& p);

// Starts a program that outlives this process (no console on Windows); false when it cannot.
bool start_detached(const QString& program, const QStringList& args, const QProcessEnvironment& env,
                    const QString& cwd);

// True when the process runs with administrator/root rights.
bool running_as_root();

}  // namespace torvi::platform
