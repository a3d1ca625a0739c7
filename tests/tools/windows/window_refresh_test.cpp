// Every tool window, shown as tool mode shows it, recolours itself at most once per
// recalculation (the recalculation refreshing its views, and the refreshes the event loop runs
// after it, together), changes its calculation-steps text in one edit and repaints no tab widget
// whole. These were the bulk of a recalculation's time; counting them keeps them from coming back
// unnoticed. At start-up the theme goes on before the window makes its widgets, so that none is
// restyled afterwards.
#include <functional>
#include <memory>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTabWidget>
#include <QTextDocument>
#include <QTextEdit>
#include <QtTest>

#include "common/case_window.h"
#include "common/theme.h"
#include "launcher/tool_mode.h"
#include "tests/support/test_support.h"
#include "tools/beam/beam_app.h"
#include "tools/bond/bond_app.h"
#include "tools/crane/crane_app.h"
#include "tools/liq/liq_app.h"
#include "tools/liq/liq_results.h"
#include "tools/rcjoint/rcjoint_app.h"
#include "tools/sbeam/sbeam_app.h"
#include "tools/settle/settle_app.h"
#include "tools/slab/slab_app.h"
#include "tools/stiff/stiff_app.h"

using namespace torvi;

namespace {

// One tool: its key, what is put in front before recalculating (the crane calculates only while
// a result tab is shown), its calculation-steps text (none in the settlement window) and an edit
// of a number of the shown case that changes its results.
struct Tool {
    const char* key;
    std::function<void(QMainWindow*)> prepare;
    std::function<QTextDocument*(QMainWindow*)> steps;
    std::function<void(QMainWindow*)> edit;
};

template <class W, class View>
std::function<QTextDocument*(QMainWindow*)> text_of(View* W::*view) {
    return [view](QMainWindow* w) { return (static_cast<W*>(w)->*view)->document(); };
}

template <class W, class Tabs>
std::function<void(QMainWindow*)> in_front(Tabs* W::*tabs, int index) {
    return [tabs, index](QMainWindow* w) { (static_cast<W*>(w)->*tabs)->setCurrentIndex(index); };
}

// A number of the shown case made 2 % larger, as typed into its entry.
std::function<void(QMainWindow*)> larger(const char* pointer) {
    return [pointer](QMainWindow* w) {
        ojson& v = static_cast<CaseWindow*>(w)->case_().at(ojson::json_pointer(pointer));
        v = v.get<double>() * 1.02;
    };
}

const std::vector<Tool>& tools() {
    static const std::vector<Tool> t = {
        {"slab", {}, text_of(&slab::SlabApp::txt_steps),
         [](QMainWindow* w) {
             auto* s = static_cast<slab::SlabApp*>(w);
             s->show_var(QStringLiteral("w"), QString::number(s->var_text(QStringLiteral("w")).toDouble() * 1.02));
         }},
        {"beam", in_front(&beam_app::BeamApp::nb, 2), text_of(&beam_app::BeamApp::txt_proc),
         larger("/spans/0/loads/0/prm/w")},
        {"sbeam", {}, text_of(&sbeam_app::SBeamApp::txt_proc), larger("/spans/0/loads/0/prm/w")},
        {"crane", in_front(&crane::CraneApp::nb, 1), text_of(&crane::CraneApp::txt_process), larger("/wheels/0/P")},
        {"settle", {}, {}, larger("/N")},
        {"liq", in_front(&liq::LiqApp::nb, 2), [](QMainWindow* w) { return static_cast<liq::LiqApp*>(w)->res->txt->document(); },
         larger("/layers/10/N")},
        {"bond", {}, text_of(&bond::BondApp::txt_steps), larger("/b")},
        {"stiff", {}, text_of(&stiff::StiffApp::txt_steps), larger("/b")},
        {"rcjoint", in_front(&rcjoint::JointApp::rnb, 0), text_of(&rcjoint::JointApp::txt_steps), larger("/X/pos/QD")},
    };
    return t;
}

// The pixels of a window as painted so far.
QImage shown(QWidget* w) { return w->screen()->grabWindow(w->winId()).toImage().convertToFormat(QImage::Format_RGB32); }

// How many widgets the program had when the theme's palette went on the application (-1 while
// it has not): each of them is restyled then, one by one.
class ThemeArrival : public QObject {
public:
    ThemeArrival() { qApp->installEventFilter(this); }
    qsizetype widgets = -1;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (widgets < 0 && o == qApp && e->type() == QEvent::ApplicationPaletteChange)
            widgets = QApplication::allWidgets().size();
        return false;
    }
};

// Runs the event loop until a turn finds nothing to do (layout, repaints, deferred deletions,
// refreshes scheduled for when the window is idle).
void until_idle() {
    for (int i = 0; i < 100; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::sendPostedEvents();
        if (!QAbstractEventDispatcher::instance()->processEvents(QEventLoop::AllEvents)) break;
    }
}

// The tool's window as tool mode makes it, kept when closed.
std::unique_ptr<QMainWindow> tool_window(const Tool& t) {
    const auto& reg = tool_mode::registry();
    if (!reg.count(t.key)) return {};
    std::unique_ptr<QMainWindow> w(tool_mode::build_tool(t.key, {}, reg.at(t.key)));
    if (w) w->setAttribute(Qt::WA_DeleteOnClose, false);
    return w;
}

}  // namespace

class WindowRefreshTest : public QObject {
    Q_OBJECT
    static void rows() {
        QTest::addColumn<int>("row");
        for (int i = 0; i < int(tools().size()); ++i) QTest::newRow(tools()[size_t(i)].key) << i;
    }
private slots:
    // In a program that has shown no window yet, the theme goes on before the tool window makes
    // its widgets and calculates: the finished window is not restyled widget by widget. (Run alone
    // for each tool, one program each; in a program whose theme is already on there is nothing
    // left to see.)
    void themeGoesOnBeforeTheWindowIsBuilt_data() { rows(); }
    void themeGoesOnBeforeTheWindowIsBuilt() {
        QFETCH(int, row);
        const Tool& t = tools()[size_t(row)];
        if (theme::active()) QSKIP("the theme is already on in this program");
        test::TempSettings home;
        test::RecordingPrompter rp;
        ThemeArrival arrival;
        std::unique_ptr<QMainWindow> w = tool_window(t);
        QVERIFY(w);
        until_idle();
        QVERIFY(theme::active());
        const auto widgets = w->findChildren<QWidget*>().size();
        QVERIFY2(arrival.widgets >= 0 && arrival.widgets * 20 < widgets,
                 qPrintable(QStringLiteral("the theme came with %1 of %2 widgets made").arg(arrival.widgets).arg(widgets)));
        QVERIFY(rp.messages.empty());
    }

    // One edit and its recalculation, as the user waits for it: the window recoloured at most
    // once, its calculation steps set in one change, no tab widget repainted whole (tab widgets
    // whose tabs and pages stay where they are leave the repainting to the widgets that changed),
    // and the window then shows what a full repaint shows: nothing left stale.
    void editAndRecalcCostsOneRecolourOneStepsChangeAndNoWholeRepaint_data() { rows(); }
    void editAndRecalcCostsOneRecolourOneStepsChangeAndNoWholeRepaint() {
        QFETCH(int, row);
        const Tool& t = tools()[size_t(row)];
        test::TempSettings home;
        test::RecordingPrompter rp;
        std::unique_ptr<QMainWindow> w = tool_window(t);
        QVERIFY(w);
        w->show();
        if (t.prepare) t.prepare(w.get());
        until_idle();
        auto* cw = qobject_cast<CaseWindow*>(w.get());
        QVERIFY(cw);
        cw->recalc();
        until_idle();
        const QImage before = shown(w.get());

        int changes = 0;
        if (t.steps) connect(t.steps(w.get()), &QTextDocument::contentsChanged, this, [&] { ++changes; });
        const long long recolours = theme::window_recolors();
        test::WholeTabPaints whole_tab_paints;
        const int recalcs = cw->recalc_count;
        t.edit(w.get());
        cw->recalc();
        until_idle();
        QCOMPARE(cw->recalc_count, recalcs + 1);
        QVERIFY2(theme::window_recolors() - recolours <= 1,
                 qPrintable(QString::number(theme::window_recolors() - recolours) + " whole-window recolourings"));
        if (t.steps) QCOMPARE(changes, 1);
        QCOMPARE(whole_tab_paints.n, 0);
        const QImage after = shown(w.get());
        QVERIFY2(after != before, "the edit changed nothing on the screen");
        QVERIFY(test::shows_as_repainted(w.get()));
        QVERIFY(rp.messages.empty());
    }
};

QTEST_MAIN(WindowRefreshTest)
#include "window_refresh_test.moc"
