#include "launcher/main_entry.h"

#include <clocale>
#include <cstdio>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>
#include <QWidget>

#include "core/build_cfg.h"
#include "launcher/startup.h"
#include "launcher/suite.h"
#include "launcher/tool_mode.h"
#include "platform/os.h"

namespace torvi {

QStringList command_args(int argc, char** argv) { return platform::command_line_args(argc, argv); }

bool install_qt_japanese() {
    static QTranslator* qt_ja = nullptr;
    if (qt_ja) return true;
    auto* t = new QTranslator(QCoreApplication::instance());
    for (const QString& dir : {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                               QCoreApplication::applicationDirPath() + QStringLiteral("/translations")}) {
        if (t->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"), QStringLiteral("_"), dir)) {
            QCoreApplication::installTranslator(t);
            qt_ja = t;
            return true;
        }
    }
    delete t;
    return false;
}

namespace {

// Ends the process once its first window has been painted (the start-up benchmark times a start
// to what the user first sees; the environment variable TORVI_EXIT_AFTER_PAINT asks for it).
class QuitAfterFirstPaint : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint && o->isWidgetType()) {
            auto* w = static_cast<QWidget*>(o);
            if (w->isWindow() && w->windowType() != Qt::SplashScreen) {
                qApp->removeEventFilter(this);
                // After the paint, when the window's frame is on the screen.
                QTimer::singleShot(0, qApp, &QCoreApplication::quit);
            }
        }
        return false;
    }
};

}  // namespace

void quit_after_first_paint_if_asked() {
    if (qEnvironmentVariableIsEmpty("TORVI_EXIT_AFTER_PAINT")) return;
    qApp->installEventFilter(new QuitAfterFirstPaint(qApp));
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
    install_qt_japanese();
    quit_after_first_paint_if_asked();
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
