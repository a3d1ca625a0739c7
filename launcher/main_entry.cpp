#include "launcher/main_entry.h"

#include <clocale>
#include <cstdio>

#include <QApplication>
#include <QDir>
#include <QWidget>

#include "core/build_cfg.h"
#include "launcher/startup.h"
#include "launcher/suite.h"
#include "launcher/tool_mode.h"
#include "platform/os.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <shellapi.h>
#endif

namespace torvi {

QStringList command_args(int argc, char** argv) {
    QStringList args;
#ifdef _WIN32
    // The C runtime's argv holds the arguments in the system's ANSI code page, which cannot
    // spell every file name; the wide command line can.
    int n = 0;
    if (LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &n)) {
        for (int i = 1; i < n; ++i) args << QString::fromWCharArray(wide[i]);
        LocalFree(wide);
        return args;
    }
#endif
    for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    return args;
}

int torvi_main(int argc, char** argv) {
    platform::set_dpi_aware();
    suite::migrate_settings();

    const QStringList args = command_args(argc, argv);
    const suite::Start start = suite::parse_command_line(args, QDir::currentPath());
    if (start.tool_mode && !tool_mode::registry().count(start.key)) {
        // A key that names no tool ends the process before any window system is touched.
        std::fprintf(stderr, "%s\n", ("不明なツール: " + start.key).toUtf8().constData());
        return 1;
    }

    QApplication app(argc, argv);
    // Qt takes the user's locale at start-up; numbers are always written and read with a point.
    std::setlocale(LC_NUMERIC, "C");
    if (start.tool_mode) {
        platform::set_app_id(tool_mode::app_id(start.key));
        // The tool runs in the program's folder: a relative data file is made absolute first.
        const QString path = start.path.isEmpty() ? QString() : QDir(QDir::currentPath()).absoluteFilePath(start.path);
        return tool_mode::run_tool(start.key, path);
    }

    platform::set_app_id(tool_mode::app_id({}));
    if (startup::relocate("TORVI", start.restart_args)) return 0;
    QString notice;
    if (startup::check_and_update(build_cfg::version(), start.restart_args, &notice)) return 0;
    startup::open_launcher(notice, start.data_file);
    return QApplication::exec();
}

}  // namespace torvi
