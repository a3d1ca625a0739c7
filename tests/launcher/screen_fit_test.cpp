// Every tool window and the launcher on a laptop screen: 1280 × 720 at 150 % leaves Qt an area of
// 1280 × 680 under the taskbar. The offscreen platform is given a screen of that size from a
// configuration file before the application starts.
#include <functional>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QHeaderView>
#include <QTabWidget>
#include <QTreeView>
#include <QTemporaryDir>
#include <QWidgetItem>
#include <QtTest>

#include "common/case_window.h"
#include "common/tool_window.h"
#include "launcher/suite_window.h"
#include "launcher/tool_mode.h"
#include "tests/support/http_server.h"
#include "tests/support/test_support.h"

using namespace torvi;

namespace {

// The laptop's area is the primary screen; a desktop monitor of 1920 × 1080 stands right of it.
constexpr int SCREEN_W = 1280, SCREEN_H = 680;
const QRect DESK(SCREEN_W, 0, 1920, 1080);

bool is_input(const QWidget* w) {
    if (qobject_cast<const QLineEdit*>(w)) {
        // The editors inside spin and combo boxes are measured with their box.
        const QWidget* p = w->parentWidget();
        return !qobject_cast<const QAbstractSpinBox*>(p) && !qobject_cast<const QComboBox*>(p);
    }
    return qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractButton*>(w);
}

// Whether the whole of `w` can be brought into view: every ancestor up to the window shows all of
// it, except a scroll area's content, which scrolls (the content then has to hold it whole).
bool reachable(const QWidget* w, const QWidget* win) {
    QRect r = w->rect();
    const QWidget* cur = w;
    while (cur != win) {
        const QWidget* p = cur->parentWidget();
        if (!p) return false;
        r.translate(cur->pos());
        const auto* area = p->parentWidget() ? qobject_cast<const QAbstractScrollArea*>(p->parentWidget()) : nullptr;
        if (area && area->viewport() == p) {
            if (!cur->geometry().contains(r) || p->width() < 8 || p->height() < 8) return false;
            r = area->rect();
            cur = area;
            continue;
        }
        if (!p->rect().contains(r)) return false;
        cur = p;
    }
    return true;
}

QString describe(const QWidget* w) {
    QString t;
    if (auto* b = qobject_cast<const QAbstractButton*>(w)) t = b->text();
    else if (auto* c = qobject_cast<const QComboBox*>(w)) t = c->currentText();
    return QStringLiteral("%1 %2 '%3'").arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(), t.left(16));
}

// What is wrong with the window as it stands: outside the area, an input squeezed below its size
// or out of reach. Every page of every notebook is looked at in turn.
QStringList fit_problems(QWidget* win) {
    QStringList out;
    const QRect area = win->screen()->availableGeometry();
    if (!area.contains(win->frameGeometry()))
        out << QStringLiteral("window %1 outside the area").arg(QDebug::toString(win->frameGeometry()));
    if (win->minimumWidth() > area.width() || win->minimumHeight() > area.height())
        out << QStringLiteral("minimum size %1").arg(QDebug::toString(win->minimumSize()));
    auto look = [&](const QString& page) {
        for (QWidget* w : win->findChildren<QWidget*>()) {
            if (w->window() != win || !w->isVisibleTo(win)) continue;
            if (!is_input(w)) {
                const QWidgetItem item(w);
                // No other part of the window is squeezed below what its layout needs either
                // (a table over its note, a table narrower than its columns).
                const QSize min = QWidgetItem(w).minimumSize();
                if (w->parentWidget() && w->parentWidget()->layout() && !qobject_cast<QScrollBar*>(w) &&
                    (w->width() < min.width() || w->height() < min.height()))
                    out << QStringLiteral("%1: %2 squeezed to %3x%4 (needs %5x%6)")
                               .arg(page, describe(w))
                               .arg(w->width())
                               .arg(w->height())
                               .arg(min.width())
                               .arg(min.height());
                continue;
            }
            const QWidgetItem item(w);
            if (w->height() < item.sizeHint().height() || w->width() < item.minimumSize().width())
                out << QStringLiteral("%1: %2 squeezed to %3x%4").arg(page, describe(w)).arg(w->width()).arg(w->height());
            else if (!reachable(w, win))
                out << QStringLiteral("%1: %2 out of reach").arg(page, describe(w));
        }
    };
    // Every column as wide as its heading and its longest cell; a list that keeps its columns
    // fitted is no wider than its view when their texts would fit in it.
    auto columns = [&](const QString& page) {
        for (QTreeView* tv : win->findChildren<QTreeView*>()) {
            if (!tv->isVisibleTo(win) || tv->window() != win || !tv->model()) continue;
            QHeaderView* h = tv->header();
            const QAbstractItemModel* m = tv->model();
            int texts = 0;
            for (int c = 0; c < h->count(); ++c) {
                if (h->isSectionHidden(c)) continue;
                const QString head = m->headerData(c, Qt::Horizontal).toString();
                int need = 0;
                for (const QString& line : head.split('\n')) need = std::max(need, h->fontMetrics().horizontalAdvance(line) + 8);
                for (int r = 0; r < m->rowCount(); ++r)
                    need = std::max(need, tv->fontMetrics().horizontalAdvance(m->index(r, c).data().toString()) + 6);
                texts += need;
                if (h->sectionSize(c) < need)
                    out << QStringLiteral("%1: column '%2' of %3 px cuts its text (%4 px)").arg(page, head).arg(h->sectionSize(c)).arg(need);
            }
            const bool fitted = tv->findChild<QObject*>(QStringLiteral("torvi_columns"), Qt::FindDirectChildrenOnly);
            if (fitted && texts <= tv->viewport()->width() && h->length() > tv->viewport()->width())
                out << QStringLiteral("%1: list %2 wider than its view (%3 > %4)").arg(page, tv->objectName()).arg(h->length()).arg(tv->viewport()->width());
        }
    };
    look(QStringLiteral("start"));
    columns(QStringLiteral("start"));
    for (QTabWidget* t : win->findChildren<QTabWidget*>()) {
        if (!t->isVisibleTo(win)) continue;
        const int was = t->currentIndex();
        for (int i = 0; i < t->count(); ++i) {
            t->setCurrentIndex(i);
            QCoreApplication::processEvents();
            look(t->tabText(i));
            columns(t->tabText(i));
        }
        t->setCurrentIndex(was);
        QCoreApplication::processEvents();
    }
    out.removeDuplicates();
    return out;
}

// ---- the largest inputs of each tool ----

void grow_list(ojson& list, size_t n, const std::function<void(ojson&, size_t)>& edit = {}) {
    if (!list.is_array() || list.empty()) return;
    while (list.size() < n) {
        ojson next = list.back();
        if (edit) edit(next, list.size());
        list.push_back(std::move(next));
    }
}

void axes_for(ojson& c, size_t spans) {
    ojson axes = ojson::array();
    for (size_t i = 0; i <= spans; ++i) axes.push_back("X" + std::to_string(i + 1));
    c["axes"] = std::move(axes);
}

const std::string LONG_TITLE = "2階 X1-X17 通り 小梁（長い表題の例：構造計算書 第3章 付録 A-12 による検討）";

void largest(const QString& key, CaseWindow& w) {
    ojson& c = w.cases[0];
    c["title"] = LONG_TITLE;
    if (key == "beam") {
        grow_list(c["spans"], 16);
        axes_for(c, 16);
    } else if (key == "sbeam") {
        grow_list(c["spans"], 5);
        axes_for(c, 5);
    } else if (key == "crane") {
        grow_list(c["spans"], 10);
        axes_for(c, 10);
        grow_list(c["wheels"], 12, [](ojson& wheel, size_t) { wheel["a"] = 3.0; });
        c["step"] = 0.2;  // the counts are what is large here, not the train positions
    } else if (key == "settle") {
        grow_list(c["layers"], 10, [](ojson& l, size_t) { l["z"] = l["z"].get<double>() + 1.0; });
        grow_list(c["soils"], 20, [](ojson& s, size_t i) { s[0] = "土質" + std::to_string(i + 1); });
    } else if (key == "liq") {
        grow_list(c["layers"], 500, [](ojson& l, size_t i) { l["z"] = 1.3 + 0.1 * double(i); });
    } else if (key == "rcjoint") {
        c["U"] = c["L"];
        c["D"] = c["R"];
        c["std"] = "両方";
    } else if (key == "slab") {
        // Two layers of two-diameter bars at every position: the longest bar texts.
        c["mark"] = "S12a-長い符号";
        c["use_multi"] = true;
        c["use_count"] = true;
        for (auto& [pos, v] : c["bars"].items()) v = ojson::array({"D10D13", 175, 2});
        for (auto& [pos, v] : c["bars2"].items()) v = ojson::array({"D13D16", 175, 2});
    } else if (key == "bond") {
        for (auto& [pos, counts] : c["bars"].items()) counts = ojson{6, 6, 6};
    } else if (key == "stiff") {
        c["comment"] = LONG_TITLE;
    }
    w.load_case();
}

// The menu commands that open a dialog or a panel window (every other command of the menus
// works on files, the report or the window itself).
bool opens_a_window(const QString& text) {
    static const QStringList others = {QStringLiteral("新規作成"), QStringLiteral("開く..."), QStringLiteral("上書き保存"),
                                       QStringLiteral("名前を付けて保存..."), QStringLiteral("計算書の表示（印刷）"),
                                       QStringLiteral("計算書をHTMLで保存..."), QStringLiteral("終了"),
                                       QStringLiteral("プレビュー")};
    return !text.isEmpty() && !others.contains(text);
}

// Triggers `action`; every window it shows is looked at (problems prefixed with its title) and
// closed again, a modal one from inside its own event loop.
void open_and_check(QAction* action, QWidget* main, QStringList& out, QStringList& titles, const QString& shots) {
    QList<QWidget*> checked;
    auto check_new = [&] {
        for (QWidget* tl : QApplication::topLevelWidgets()) {
            if (tl == main || !tl->isVisible() || checked.contains(tl)) continue;
            if (tl->windowType() == Qt::Popup || tl->windowType() == Qt::ToolTip) continue;
            checked << tl;
            QTest::qWait(30);
            titles << tl->windowTitle();
            for (const QString& p : fit_problems(tl)) out << tl->windowTitle() + QStringLiteral(" — ") + p;
            tl->grab().save(test::screenshot_path(QStringLiteral("%1_%2.png").arg(shots).arg(titles.size())));
            if (auto* d = qobject_cast<QDialog*>(tl)) d->reject();
            else tl->close();
        }
    };
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, &poll, check_new);
    poll.start();
    action->trigger();
    QTest::qWait(60);
    check_new();
}

}  // namespace

class ScreenFitTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QScreen* s = QGuiApplication::primaryScreen();
        QCOMPARE(s->availableGeometry(), QRect(0, 0, SCREEN_W, SCREEN_H));
        QCOMPARE(QGuiApplication::screens().size(), 2);
    }

    // Started beside a launcher on the desktop monitor, every window keeps the size its tool
    // gives it: the fitting changes nothing on a screen large enough.
    void windowsKeepTheirSizesOnALargeScreen_data() {
        QTest::addColumn<QString>("key");
        for (const auto& [key, make] : tool_mode::registry()) QTest::newRow(qPrintable(key)) << key;
    }

    void windowsKeepTheirSizesOnALargeScreen() {
        QFETCH(QString, key);
        test::RecordingPrompter prompts;
        const tool_mode::Factory& make = tool_mode::registry().at(key);
        QSize built;
        {
            ToolWindow* t = make();
            t->init({});
            built = t->main_window()->size();
            delete t->main_window();
        }
        test::ScopedEnv near("QX_NEAR", QStringLiteral("%1,40,424,688").arg(DESK.x() + 20));
        QMainWindow* w = tool_mode::build_tool(key, {}, make);
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QTest::qWait(50);
        const QRect frame = w->frameGeometry();
        const QSize shown = w->size();
        const QStringList problems = fit_problems(w);
        dynamic_cast<CaseWindow*>(w)->set_dirty(false);
        delete w;
        QVERIFY2(DESK.contains(frame), qPrintable(QDebug::toString(frame)));
        QCOMPARE(shown, built);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.mid(0, 40).join('\n')));
    }

    void windowsFitTheLaptopArea_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("grow");
        for (const auto& [key, make] : tool_mode::registry()) {
            QTest::newRow(qPrintable(key + " sample")) << key << false;
            QTest::newRow(qPrintable(key + " largest")) << key << true;
        }
    }

    void windowsFitTheLaptopArea() {
        QFETCH(QString, key);
        QFETCH(bool, grow);
        test::RecordingPrompter prompts;
        QMainWindow* w = tool_mode::build_tool(key, {}, tool_mode::registry().at(key));
        QVERIFY(w);
        auto* cw = dynamic_cast<CaseWindow*>(w);
        QVERIFY(cw);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        if (grow) largest(key, *cw);
        QTest::qWait(50);
        const QStringList problems = fit_problems(w);
        w->grab().save(test::screenshot_path(QStringLiteral("fit_%1_%2.png").arg(key, grow ? "largest" : "sample")));
        cw->set_dirty(false);
        delete w;
        QVERIFY2(problems.isEmpty(), qPrintable(problems.mid(0, 40).join('\n')));
    }

    // The launcher with no news, and with four news items whose titles wrap over several lines.
    void launcherFitsTheLaptopArea_data() {
        QTest::addColumn<bool>("grow");
        QTest::newRow("launcher sample") << false;
        QTest::newRow("launcher largest") << true;
    }

    void launcherFitsTheLaptopArea() {
        QFETCH(bool, grow);
        test::TempSettings settings;
        test::RecordingPrompter prompts;
        test::LocalHttpServer server;
        test::ScopedEnv site("TORVI_SITE_URL", grow ? server.url("") : QString());
        QByteArray items;
        for (int k = 1; k <= 4; ++k)
            items += QStringLiteral("%1{\"date\": \"2026-0%2-01\", \"title\": \"%3\", \"url\": \"https://x.example/%2\"}")
                         .arg(k > 1 ? "," : "")
                         .arg(k)
                         .arg(QString::fromStdString(LONG_TITLE).repeated(3))
                         .toUtf8();
        server.set_route("/news.json", {200, "{\"items\": [" + items + "]}", "application/json", 0});
        Suite s;
        QVERIFY(QTest::qWaitForWindowExposed(&s));
        if (grow) QTRY_VERIFY_WITH_TIMEOUT(s.findChild<QLabel*>("news_title_3"), 5000);
        QTest::qWait(50);
        const QStringList problems = fit_problems(&s);
        s.grab().save(test::screenshot_path(QStringLiteral("fit_launcher_%1.png").arg(grow ? "largest" : "sample")));
        QVERIFY2(problems.isEmpty(), qPrintable(problems.mid(0, 40).join('\n')));
    }

    void dialogsFitTheLaptopArea_data() { windowsFitTheLaptopArea_data(); }

    // Every dialog and panel window that a menu command of the tool opens.
    void dialogsFitTheLaptopArea() {
        QFETCH(QString, key);
        QFETCH(bool, grow);
        test::RecordingPrompter prompts;
        QMainWindow* w = tool_mode::build_tool(key, {}, tool_mode::registry().at(key));
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        if (grow) largest(key, *dynamic_cast<CaseWindow*>(w));
        QStringList problems, titles;
        for (QAction* top : w->menuBar()->actions()) {
            const QList<QAction*> actions = top->menu() ? top->menu()->actions() : QList<QAction*>{top};
            for (QAction* a : actions)
                if (!a->isSeparator() && !a->menu() && opens_a_window(a->text()))
                    open_and_check(a, w, problems, titles,
                                   QStringLiteral("fit_dialogs_%1_%2").arg(key, grow ? "largest" : "sample"));
        }
        qInfo().noquote() << key << "opened:" << titles.join(QStringLiteral(" | "));
        dynamic_cast<CaseWindow*>(w)->set_dirty(false);
        delete w;
        QVERIFY2(problems.isEmpty(), qPrintable(problems.mid(0, 40).join('\n')));
    }
};

int main(int argc, char** argv) {
    QTemporaryDir dir;
    const QString cfg = dir.filePath(QStringLiteral("screen.json"));
    QFile f(cfg);
    if (!f.open(QIODevice::WriteOnly)) return 2;
    f.write(QStringLiteral(R"({"screens":[{"name":"1 laptop","x":0,"y":0,"width":%1,"height":%2,"logicalDpi":96},)"
                           R"({"name":"2 desk","x":%3,"y":%4,"width":%5,"height":%6,"logicalDpi":96}]})")
                .arg(SCREEN_W)
                .arg(SCREEN_H)
                .arg(DESK.x())
                .arg(DESK.y())
                .arg(DESK.width())
                .arg(DESK.height())
                .toUtf8());
    f.close();
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + cfg).toUtf8());
    QApplication app(argc, argv);
    ScreenFitTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "screen_fit_test.moc"
