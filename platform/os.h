#pragma once
#include <system_error>

#include <QFileDevice>
#include <QProcess>
#include <QRect>
#include <QString>

namespace torvi::platform {

// Declares the process system-DPI-aware (Windows); does nothing elsewhere. Errors are ignored.
void set_dpi_aware();

// Sets the taskbar application id ("TORVI.TORVI" or "TORVI.TORVI.<key>"); Windows only.
void set_app_id(const QString& id);

// Makes a process start without a console window (CREATE_NO_WINDOW on Windows).
void start_without_console(QProcess& p);

// Starts a program that outlives this process (no console on Windows); false when it cannot.
bool start_detached(const QString& program, const QStringList& args, const QProcessEnvironment& env,
                    const QString& cwd);

// True when the process runs with administrator/root rights.
bool running_as_root();

// True in the Windows build.
bool is_windows();

// The program's arguments after its name. On Windows they come from the wide command line, since
// the C runtime's argv holds them in the ANSI code page, which cannot spell every file name.
QStringList command_line_args(int argc, char** argv);

// Shows a message box of the system before any window exists (Windows); false elsewhere, where
// the caller shows its own.
bool system_message(const QString& title, const QString& text);

// Runs a PowerShell script without a console window and waits for it (at most 20 s to start and
// 20 s to finish). The script goes as UTF-16LE in base64, so the command line cannot alter it.
// False when it cannot run; always false off Windows, where there is no such shell.
bool run_hidden_script(const QString& script);

// Renames a file over another one in one step: MoveFileEx on Windows, rename elsewhere. Never
// falls back to a copy, since a running executable can be renamed but not overwritten.
std::error_code replace_file(const QString& from, const QString& to);

// Gives a file the permissions it had before it was replaced (a download has no executable
// bit off Windows); Windows keeps no such bit, so it does nothing there.
void restore_permissions(const QString& path, QFileDevice::Permissions perms);

// The browsers that can turn a page into a PDF, in the order to try them: on Windows Edge and
// Chrome in their install folders, then on PATH; elsewhere the setting (a path or a program
// name) first, then Chromium, Chrome and Edge on PATH.
QStringList installed_browsers(const QString& browser_setting);

// True where the window and taskbar icon is taken from the ICO file as well as the PNG.
bool icon_from_ico();

}  // namespace torvi::platform
