/*
 * Moves a packaged program out of a folder it cannot write to and restarts it from a per-user one.
 * ensure makes the decisions and reaches most of the system through Env, which default_env fills
 * with the real functions of this file and the platform layer. The order matters: the copy must be
 * complete before the shortcut and the message refer to it, and this process exits only after the
 * copy has started. A failed copy or start returns false, so the caller carries on in place.
 */
#include "launcher/relocate.h"

#include <cstdlib>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>

#include "common/prompter.h"
#include "core/build_cfg.h"
#include "launcher/startup.h"
#include "launcher/tool_mode.h"
#include "platform/os.h"

namespace torvi::relocate {

QString install_dir(const QString& app) {
    QString base = qEnvironmentVariable("LOCALAPPDATA");
    if (base.isEmpty()) base = QDir(QDir::homePath()).filePath("AppData/Local");
    return QDir::toNativeSeparators(QDir::cleanPath(QDir(base).filePath("Programs/" + app)));
}

bool writable(const QString& folder) {
    // The process id keeps two instances that probe the same folder from sharing a file name.
    const QString probe = QDir(folder).filePath(".write_test_" + QString::number(QCoreApplication::applicationPid()));
    QSaveFile f(probe);
    bool ok = f.open(QIODevice::WriteOnly) && f.write("x", 1) == 1 && f.commit();
    if (!ok) f.cancelWriting();
    // A file that can be created but not deleted counts as not writable.
    if (QFileInfo::exists(probe) && !QFile::remove(probe)) ok = false;
    return ok;
}

namespace {

// A single-quoted literal of the scripting shell, which also takes the typographic single
// quotes as quote characters: each is doubled.
QString ps_literal(const QString& s) {
    QString out = "'";
    for (const QChar c : s) {
        out += c;
        if (c == u'\'' || c == QChar(0x2018) || c == QChar(0x2019) || c == QChar(0x201A) || c == QChar(0x201B))
            out += c;
    }
    return out + "'";
}

}  // namespace

QString shortcut_script(const QString& target, const QString& name) {
    // Windows paths, whatever system builds the script (the tests run it elsewhere too).
    QString native = target;
    native.replace('/', '\\');
    const qsizetype cut = native.lastIndexOf('\\');
    // The root keeps its backslash, because "C:" alone means the current folder of that drive:
    // "C:\a.exe" gives "C:\", while "C:\Apps\a.exe" gives "C:\Apps".
    const QString folder = cut < 0 ? QString() : native.left(cut == 2 && native.at(1) == ':' ? 3 : cut);
    // All four values go into one arg call, which substitutes in a single pass, so a "%1" inside a
    // path stays as it is.
    return QString(
               "$d = [Environment]::GetFolderPath('Desktop')\n"
               "$s = (New-Object -ComObject WScript.Shell).CreateShortcut((Join-Path $d %1))\n"
               "$s.TargetPath = %2\n"
               "$s.WorkingDirectory = %3\n"
               "$s.IconLocation = %4\n"
               "$s.Save()\n")
        .arg(ps_literal(name + ".lnk"), ps_literal(native), ps_literal(folder), ps_literal(native + ",0"));
}

bool make_shortcut(const QString& target, const QString& name) {
    // Desktop shortcuts are made by the Windows scripting shell; elsewhere there is none.
    return platform::run_hidden_script(shortcut_script(target, name));
}

// Falls back to the prompter when the system box cannot be shown, and swallows its exceptions.
void _message(const QString& title, const QString& text) {
    if (platform::system_message(title, text)) return;
    try {
        prompter().info(nullptr, title, text);
    } catch (...) {
    }
}

// Compares text only, without resolving links. On Windows "C:\Apps\X\" and "c:/apps/x" match:
// separators are unified, cleanPath drops the trailing one, and case is ignored.
bool same_folder(const QString& a, const QString& b, bool windows) {
    auto norm = [windows](QString s) {
        if (windows) s.replace('\\', '/');
        return QDir::cleanPath(s);
    };
    const QString ca = norm(a), cb = norm(b);
    return QString::compare(ca, cb, windows ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0;
}

QString message_text(const QString& app, const QString& dest_dir, const QString& exe_name) {
    return app + " を自動更新できる場所に移して起動します。\n\n移動先：" + dest_dir + "\n次回からはデスクトップの「" + app +
           "」から起動してください。\n（元の " + exe_name + " は削除して構いません）";
}

bool copy_complete(const QString& src, const QString& dest) {
    QFile in(src);
    if (!in.open(QIODevice::ReadOnly)) return false;
    QSaveFile out(dest);
    // Until commit, each early return drops the temporary file and leaves dest untouched.
    if (!out.open(QIODevice::WriteOnly)) return false;
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 20);
        // An empty chunk alone does not tell an error from the end of the file, so the error state
        // decides.
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError) return false;
        if (out.write(chunk) != chunk.size()) return false;
    }
    // Flushing first matters: buffered data written later would change the modification time set
    // below.
    if (in.error() != QFileDevice::NoError || !out.flush()) return false;
    // The time stamps go on the finished temporary file, before it takes the final name.
    const QDateTime modified = in.fileTime(QFileDevice::FileModificationTime);
    const QDateTime accessed = in.fileTime(QFileDevice::FileAccessTime);
    out.setFileTime(modified, QFileDevice::FileModificationTime);
    if (accessed.isValid()) out.setFileTime(accessed, QFileDevice::FileAccessTime);
    if (!out.commit()) return false;
    QFile::setPermissions(dest, QFile::permissions(src));
    return true;
}


Env default_env(const QString& app, const QStringList& args) {
    Env e;
    e.windows = platform::is_windows();
    e.packaged = build_cfg::packaged();
    e.exe_path = QCoreApplication::applicationFilePath();
    e.args = args;
    e.dest_dir = install_dir(app);
    e.writable = writable;
    e.make_shortcut = make_shortcut;
    e.message = _message;
    e.start = platform::start_detached;
    // _Exit ends the process at once, without static destructors or exit handlers.
    e.exit = [](int status) { std::_Exit(status); };
    return e;
}

bool ensure(const QString& app, const ChildEnv& child_env, const Env& env) {
    if (!env.windows || !env.packaged) return false;
    const QFileInfo exe(env.exe_path);
    const QString here = exe.absolutePath();
    // The destination is ruled out before the probe, so a copy already running there never
    // relocates onto itself, even if its folder is not writable.
    if (same_folder(here, env.dest_dir, env.windows) || env.writable(here)) return false;

    const QString dest_exe = QDir(QDir::fromNativeSeparators(env.dest_dir)).filePath(app + ".exe");
    if (!QDir().mkpath(QDir::fromNativeSeparators(env.dest_dir))) return false;
    // An earlier relocation's copy stays as it is; it updates itself.
    if (!QFileInfo::exists(dest_exe) && !copy_complete(exe.absoluteFilePath(), dest_exe)) return false;
    // Runs for an existing copy too, and its result is ignored: relocation goes on without a
    // shortcut.
    env.make_shortcut(QDir::toNativeSeparators(dest_exe), app);

    try {
        env.message(app, message_text(app, env.dest_dir, exe.fileName()));
    } catch (...) {
    }
    // Should the copy not start, the launcher goes on from where it was started.
    if (!env.start(dest_exe, env.args, child_env({}), QDir::fromNativeSeparators(env.dest_dir))) return false;
    // The default exit does not return, so the line below is reached only with a replaced one.
    env.exit(0);
    return true;
}

}  // namespace torvi::relocate

namespace torvi::startup {

bool relocate(const QString& app_name, const QStringList& args) {
    return torvi::relocate::ensure(app_name, tool_mode::child_env, torvi::relocate::default_env(app_name, args));
}

}  // namespace torvi::startup
