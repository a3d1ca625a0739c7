#include "platform/os.h"

#include <QGuiApplication>
#include <QScreen>

#ifdef _WIN32
#include <windows.h>
#include <shobjidl.h>
#else
#include <unistd.h>
#endif

namespace torvi::platform {

void set_dpi_aware() {
#ifdef _WIN32
    using Fn = HRESULT(WINAPI*)(int);
    if (HMODULE h = LoadLibraryW(L"shcore.dll")) {
        if (auto fn = reinterpret_cast<Fn>(GetProcAddress(h, "SetProcessDpiAwareness"))) fn(1);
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

WorkArea work_area_at(int x, int y) {
#ifdef _WIN32
    POINT pt{x, y};
    HMONITOR mon = MonitorFromPoint(pt, MONITOR_DEFAULTTONEAREST);
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    if (mon && GetMonitorInfoW(mon, &mi))
        return {int(mi.rcWork.left), int(mi.rcWork.top), int(mi.rcWork.right), int(mi.rcWork.bottom)};
#else
    Q_UNUSED(x);
    Q_UNUSED(y);
#endif
    QScreen* s = QGuiApplication::primaryScreen();
    if (!s) return {0, 0, 1920, 1080};
    const QSize sz = s->size();
    return {0, 0, sz.width(), sz.height()};
}

void start_without_console(QProcess& p) {
#ifdef _WIN32
    p.setCreateProcessArgumentsModifier([](QProcess::CreateProcessArguments* a) {
        a->flags |= 0x08000000;  // CREATE_NO_WINDOW
    });
#else
    Q_UNUSED(p);
#endif
}

bool start_detached(const QString& program, const QStringList& args, const QProcessEnvironment& env,
                    const QString& cwd) {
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

}  // namespace torvi::platform
