#pragma once
// Relocation of the packaged launcher to a per-user folder it can write to, so that it can
// replace itself with a newer build.
#include <functional>
#include <map>

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace torvi::relocate {

// <LOCALAPPDATA>\Programs\<app> (without LOCALAPPDATA: <home>\AppData\Local\Programs\<app>),
// with the system's separators.
QString install_dir(const QString& app);

// True when a file can be created, written and deleted in `folder` (the probe is removed).
bool writable(const QString& folder);

// The scripting-shell script that creates the desktop shortcut `name`.lnk to `target`; paths
// are quoted literals that no character inside them can end.
QString shortcut_script(const QString& target, const QString& name);
// Creates the desktop shortcut (Windows); true when the shell ran to its end in time.
bool make_shortcut(const QString& target, const QString& name);

// A system message box with the information icon and OK, shown before any window exists.
void _message(const QString& title, const QString& text);

// The same folder by the system's rules (case-insensitive with either separator on Windows).
bool same_folder(const QString& a, const QString& b, bool windows);

using ChildEnv = std::function<QProcessEnvironment(const std::map<QString, QString>&)>;

// Everything relocation asks of the system, replaceable by tests.
struct Env {
    bool windows = false;
    bool packaged = false;
    QString exe_path;  // the running executable
    QStringList args;  // this process's arguments (after the program name)
    QString dest_dir;  // install_dir(app)
    std::function<bool(const QString& folder)> writable;
    std::function<bool(const QString& target, const QString& name)> make_shortcut;
    std::function<void(const QString& title, const QString& text)> message;
    std::function<bool(const QString& program, const QStringList& args, const QProcessEnvironment& env,
                       const QString& cwd)>
        start;
    std::function<void(int status)> exit;
};
// This process on this system.
Env default_env(const QString& app, const QStringList& args);

// The text of the message shown before the restart from the copy.
QString message_text(const QString& app, const QString& dest_dir, const QString& exe_name);

// Copies `src` to `dest` through a temporary file in dest's folder that is renamed only when
// complete, keeping the time stamps and permissions. False on any file-system error.
bool copy_complete(const QString& src, const QString& dest);

// Relocates when needed. Returns true when the copy was started and the exit called; false
// when nothing was to be done or relocation failed.
bool ensure(const QString& app, const ChildEnv& child_env, const Env& env);

}  // namespace torvi::relocate
