/*
 * Wraps the operating system services that differ between Windows and other systems, so callers
 * need no platform conditionals. Each function picks its branch at compile time; where a system
 * has no counterpart, it does nothing or returns false. The functions keep no state between calls,
 * and the process starters share start_without_console for hiding the console window.
 */
#include "platform/os.h"

#include <filesystem>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <shellapi.h>
#include <shobjidl.h>
#else
#include <unistd.h>
#endif

namespace torvi::platform {

void set_dpi_aware() {
#ifdef _WIN32
    using Fn = HRESULT(WINAPI*)(int);
    // The function is looked up at run time, so the program still starts on a Windows without this
    // library or entry point; the call is then skipped.
    if (HMODULE h = LoadLibraryW(L"shcore.dll")) {
        // Through void* : GetProcAddress gives a generic function pointer of another type.
        if (auto fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(h, "SetProcessDpiAwareness"))))
            fn(1);
    }
#endif
}

void set_app_id(const QString& id) {
#ifdef _WIN32
    SetCurrentProcessExplicitAppUserModelID(reinterpret_cast<PCWSTR>(id.utf16()));
#else
    Q_UNUSED(id);
#endif
}

void start_without_console(QProcess& p) {
#ifdef _WIN32
    // Qt calls the modifier while creating the process, so it has to be set before the start. The
    // flag is or-ed in to keep those Qt has already chosen.
    p.setCreateProcessArgumentsModifier([](QProcess::CreateProcessArguments* a) {
        a->flags |= 0x08000000;  // CREATE_NO_WINDOW
    });
#else
    Q_UNUSED(p);
#endif
}

bool start_detached(const QString& program, const QStringList& args, const QProcessEnvironment& env,
                    const QString& cwd) {
    // A detached child does not depend on this object, which may go away on return while the
    // program keeps running.
    QProcess p;
    p.setProgram(program);
    p.setArguments(args);
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(cwd);
    start_without_console(p);
    return p.startDetached();
}

bool running_as_root() {
#ifdef _WIN32
    return false;
#else
    return geteuid() == 0;
#endif
}

bool is_windows() {
#ifdef _WIN32
    return true;
#else
    return false;
#endif
}

QStringList command_line_args(int argc, char** argv) {
    QStringList args;
#ifdef _WIN32
    int n = 0;
    // The first entry is the program itself, so a command line of app.exe a "b c" gives n = 3 and
    // the two arguments a and b c. If the split fails, the code falls through to argv. The array
    // is a single block, released with one LocalFree.
    if (LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &n)) {
        for (int i = 1; i < n; ++i) args << QString::fromWCharArray(wide[i]);
        LocalFree(wide);
        return args;
    }
#endif
    for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    return args;
}

bool system_message(const QString& title, const QString& text) {
#ifdef _WIN32
    MessageBoxW(nullptr, reinterpret_cast<LPCWSTR>(text.utf16()), reinterpret_cast<LPCWSTR>(title.utf16()),
                MB_OK | MB_ICONINFORMATION);
    return true;
#else
    Q_UNUSED(title);
    Q_UNUSED(text);
    return false;
#endif
}

bool run_hidden_script(const QString& script) {
#ifdef _WIN32
    // The size counts UTF-16 units of two bytes each, hence the doubling. The script Hi becomes
    // the bytes 48 00 69 00 and is passed as SABpAA==, which has no quotes or spaces to escape.
    const QByteArray utf16(reinterpret_cast<const char*>(script.utf16()), script.size() * 2);
    QProcess p;
    p.setProgram("powershell.exe");
    p.setArguments({"-NoProfile", "-NonInteractive", "-ExecutionPolicy", "Bypass", "-EncodedCommand",
                    QString::fromLatin1(utf16.toBase64())});
    start_without_console(p);
    p.start();
    if (!p.waitForStarted(20000)) return false;
    if (!p.waitForFinished(20000)) {
        // The short wait lets the killed process be reaped before the QProcess is destroyed. A
        // true result below means only that the script ended in time; its exit code is not
        // consulted.
        p.kill();
        p.waitForFinished(2000);
        return false;
    }
    return true;
#else
    Q_UNUSED(script);
    return false;
#endif
}

std::error_code replace_file(const QString& from, const QString& to) {
#ifdef _WIN32
    const std::wstring f = QDir::toNativeSeparators(from).toStdWString();
    const std::wstring t = QDir::toNativeSeparators(to).toStdWString();
    // Without the flag that allows copying, a move to another volume fails with an error instead
    // of turning into a copy.
    if (MoveFileExW(f.c_str(), t.c_str(), MOVEFILE_REPLACE_EXISTING)) return {};
    return std::error_code(int(GetLastError()), std::system_category());
#else
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(from.toStdU16String()), std::filesystem::path(to.toStdU16String()), ec);
    return ec;
#endif
}

void restore_permissions(const QString& path, QFileDevice::Permissions perms) {
#ifdef _WIN32
    Q_UNUSED(path);
    Q_UNUSED(perms);
#else
    QFile::setPermissions(path, perms);
#endif
}

QStringList installed_browsers(const QString& browser_setting) {
    QStringList out;
    // Drops exact repeats and the empty string findExecutable returns for a program not on PATH.
    // The first place a path is found decides its rank.
    auto add = [&](const QString& p) {
        if (!p.isEmpty() && !out.contains(p)) out << p;
    };
#ifdef _WIN32
    Q_UNUSED(browser_setting);
    const char* vars[] = {"ProgramFiles(x86)", "ProgramFiles", "LOCALAPPDATA"};
    const QString rel[] = {QStringLiteral("Microsoft/Edge/Application/msedge.exe"),
                           QStringLiteral("Google/Chrome/Application/chrome.exe")};
    // Browsers are the outer loop, so Edge is looked for in all three folders before Chrome is
    // tried in the first.
    for (const QString& r : rel)
        for (const char* v : vars) {
            const QString base = qEnvironmentVariable(v);
            if (base.isEmpty()) continue;
            const QString p = QDir::cleanPath(QDir(base).filePath(r));
            if (QFileInfo(p).isFile()) add(QDir::toNativeSeparators(p));
        }
    for (const char* name : {"msedge", "chrome"}) add(QStandardPaths::findExecutable(name));
#else
    // A setting that is not an executable file is looked up as a program name. If that fails too,
    // the list simply starts with the known browsers.
    if (!browser_setting.isEmpty()) {
        const QFileInfo fi(browser_setting);
        if (fi.isFile() && fi.isExecutable()) add(fi.absoluteFilePath());
        else add(QStandardPaths::findExecutable(browser_setting));
    }
    for (const char* name : {"chromium", "chromium-browser", "google-chrome", "google-chrome-stable",
                             "microsoft-edge", "msedge"})
        add(QStandardPaths::findExecutable(name));
#endif
    return out;
}

bool icon_from_ico() { return is_windows(); }

}  // namespace torvi::platform
