/*
 * Runs each tool window in a process of its own, covering both the starting side and the started
 * side. launch() passes the key and path as arguments and the launcher's rectangle as QX_NEAR. In
 * the new process run_tool() looks the key up in registry(), and build_tool() creates the window,
 * gives it its icon and places it before showing it. place_near_launcher() uses the variable up,
 * so it has to run before the tool starts children of its own.
 */
#include "launcher/tool_mode.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QIcon>
#include <QLayout>
#include <QMainWindow>
#include <QMessageBox>
#include <QWheelEvent>
#include <QWidget>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "common/prompter.h"
#include "common/screen.h"
#include "common/wheel_scroll.h"
#include "common/tool_window.h"
#include "core/numbers.h"
#include "platform/os.h"

namespace torvi::tool_mode {

QProcessEnvironment child_env(const std::map<QString, QString>& extra) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const auto& [k, v] : extra) env.insert(k, v);
    return env;
}

QString program_dir() { return QCoreApplication::applicationDirPath(); }

QProcess* launch(const QString& key, const QString& path, const std::optional<Near>& near, QObject* parent,
                 const QString& program) {
    QStringList args{"--tool", key};
    if (!path.isEmpty()) args << path;
    std::map<QString, QString> extra{{"QX_NOTIFIED", "1"}};
    if (near) {
        const Near& n = *near;
        extra["QX_NEAR"] = QString("%1,%2,%3,%4").arg(n[0]).arg(n[1]).arg(n[2]).arg(n[3]);
    }
    auto* p = new QProcess(parent);
    p->setProgram(program.isEmpty() ? QCoreApplication::applicationFilePath() : program);
    p->setArguments(args);
    p->setProcessEnvironment(child_env(extra));
    p->setWorkingDirectory(program.isEmpty() ? program_dir() : QFileInfo(program).absolutePath());
    p->setProcessChannelMode(QProcess::ForwardedChannels);
    platform::start_without_console(*p);
    p->start();
    // Blocks for up to 10 seconds (10000 ms). The error text is copied before p is deleted, and
    // the delete keeps a failed QProcess from staying with `parent`.
    if (!p->waitForStarted(10000)) {
        const QString err = p->errorString();
        delete p;
        throw std::runtime_error(err.toStdString());
    }
    return p;
}

std::optional<Near> parse_near(const QString& text) {
    const QStringList parts = text.split(',');
    if (parts.size() != 4) return std::nullopt;
    Near n{};
    for (int i = 0; i < 4; ++i) {
        auto v = parse_number(parts[i]);
        // The limit keeps the conversion to int in range and leaves room for later sums: x plus
        // width is at most 2,000,000,000, below the int maximum of 2,147,483,647. "12.9" gives 12
        // and "-12.9" gives -12.
        if (!v || std::fabs(*v) > 1e9) return std::nullopt;
        n[size_t(i)] = int(std::trunc(*v));
    }
    return n;
}

// Tries the right side, then the left, then an offset of 40 over the launcher. With a launcher at
// x 100, 400 wide, and a window 800 wide on an area from 0 to 1920, 100 + 400 + 8 + 800 = 1308
// fits, so x is 508. With the launcher at x 1400 the right side would need 2608, so the left gives
// 1400 - 8 - 800 = 592.
QPoint place_beside(const Near& l, int w, int h, int L, int T, int R, int B) {
    const int gap = 8, bottom = 32;
    const int lx = l[0], ly = l[1], lw = l[2];
    int x, y;
    if (lx + lw + gap + w <= R) {
        x = lx + lw + gap;
        y = ly;
    } else if (lx - gap - w >= L) {
        x = lx - gap - w;
        y = ly;
    } else {
        x = lx + 40;
        y = ly + 40;
    }
    // max() is applied last, so a window too large for the area keeps its left and top edges
    // inside and overflows to the right and bottom.
    x = std::max(L, std::min(x, R - w - gap));
    y = std::max(T, std::min(y, B - h - bottom));
    return {x, y};
}

void place_near_launcher(QWidget* window) {
    const QByteArray raw = qgetenv("QX_NEAR");
    auto near = parse_near(QString::fromUtf8(raw));
    if (near && window) {
        // Polishing and activating the layout first make sizeHint() reflect the style and contents
        // of a window that has not been shown yet.
        window->ensurePolished();
        if (window->layout()) window->layout()->activate();
        const QSize hint = window->sizeHint();
        const Near& n = *near;
        // The area in the toolkit's coordinates (a 150 % screen has fewer of them than pixels);
        // a window larger than it is made to fit it when shown.
        QRect wa = screen::available_area_at(QPoint(n[0] + n[2] / 2, n[1] + n[3] / 2));
        if (wa.isEmpty()) wa = QRect(0, 0, 1920, 1080);
        const int w = std::min({std::max({window->width(), hint.width(), window->geometry().width()}), wa.width()});
        const int h = std::min({std::max({window->height(), hint.height(), window->geometry().height()}), wa.height()});
        window->move(place_beside(n, w, h, wa.left(), wa.top(), wa.x() + wa.width(), wa.y() + wa.height()));
    }
    // Removed even when the text was absent or malformed, because child_env() copies this
    // process's environment and a later child would otherwise inherit an outdated position.
    qunsetenv("QX_NEAR");
}

namespace {

class WheelGuard : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* obj, QEvent* ev) override {
        if (ev->type() == QEvent::Wheel &&
            (qobject_cast<QComboBox*>(obj) || qobject_cast<QAbstractSpinBox*>(obj))) {
            // The box never sees it; a tool's scrolling form that holds the box scrolls, any
            // other scroll area stays.
            wheel::scroll_holder(static_cast<QWidget*>(obj), static_cast<QWheelEvent*>(ev));
            // Qt offers an unaccepted wheel event to the parent widget next, so without this a
            // scroll area around the box would still receive it.
            ev->accept();
            return true;
        }
        return false;
    }
};

}  // namespace

void disable_wheel_select() {
    static WheelGuard* guard = nullptr;
    // Installs one filter per process. Without an application object nothing is remembered, so a
    // later call can still install it; the application owns the guard.
    if (guard || !qApp) return;
    guard = new WheelGuard(qApp);
    qApp->installEventFilter(guard);
}

QString app_id(const QString& key) { return key.isEmpty() ? QString("TORVI.TORVI") : "TORVI.TORVI." + key; }

static QString icon_root_or_default(const QString& icon_root) {
    return icon_root.isEmpty() ? program_dir() : icon_root;
}

IconPair icon_files_for(const QString& key, const QString& icon_root) {
    QDir root(icon_root_or_default(icon_root));
    QString png = root.filePath("torvi.png");
    QString ico = root.filePath("torvi.ico");
    if (!key.isEmpty()) {
        const QString tpng = root.filePath("icons/tool_" + key + ".png");
        const QString tico = root.filePath("icons/tool_" + key + ".ico");
        // Either file of the tool's pair takes the whole pair; a missing one is then not set.
        if (QFileInfo::exists(tpng) || QFileInfo::exists(tico)) {
            png = tpng;
            ico = tico;
        }
    }
    // With key "beam" and only icons/tool_beam.png present, the result is that PNG and an empty
    // ICO, not a mix with torvi.ico.
    return {QFileInfo::exists(png) ? png : QString(), QFileInfo::exists(ico) ? ico : QString()};
}

QString icon_png_for(const QString& key, const QString& icon_root) { return icon_files_for(key, icon_root).png; }

void set_icon(QWidget* window, const QString& key, const QString& icon_root) {
    platform::set_app_id(app_id(key));
    const IconPair files = icon_files_for(key, icon_root);
    QIcon icon;
    if (!files.png.isEmpty()) icon.addFile(files.png);
    // On Windows the ICO is the window's and the taskbar's icon.
    if (platform::icon_from_ico() && !files.ico.isEmpty()) icon.addFile(files.ico);
    if (icon.isNull()) return;
    if (window) window->setWindowIcon(icon);
    QApplication::setWindowIcon(icon);
}

int run_tool(const QString& key, const QString& path) {
    platform::set_app_id(app_id(key));
    const auto& reg = registry();
    auto it = reg.find(key);
    if (it == reg.end()) {
        std::fprintf(stderr, "%s\n", ("不明なツール: " + key).toUtf8().constData());
        return 1;
    }
    QMainWindow* w = build_tool(key, path, it->second);
    if (!w) return 1;
    return QApplication::exec();
}

QMainWindow* build_tool(const QString& key, const QString& path, const Factory& make) {
    // Declared outside the try block so that a window whose init() threw can still be deleted on
    // the failure path.
    ToolWindow* tool = nullptr;
    QString failure;
    try {
        tool = make();
        tool->init(path);
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = QStringLiteral("不明なエラー");
    }
    if (!failure.isEmpty() || !tool) {
        // A window that fails to build ends the process with a message, never silently.
        if (tool) delete tool->main_window();
        if (failure.isEmpty()) failure = QStringLiteral("不明なエラー");
        std::fprintf(stderr, "%s\n", failure.toUtf8().constData());
        prompter().error(nullptr, "TORVI", "ツールを起動できませんでした。\n" + failure);
        return nullptr;
    }
    QMainWindow* w = tool->main_window();
    w->setAttribute(Qt::WA_DeleteOnClose);
    set_icon(w, key);
    disable_wheel_select();
    place_near_launcher(w);
    w->show();
    return w;
}

}  // namespace torvi::tool_mode
