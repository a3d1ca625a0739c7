// The theme and screen services on real widgets, offscreen.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QGraphicsLineItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtTest>

#include "common/comment_tab.h"
#include "common/screen.h"
#include "common/still_tabs.h"
#include "common/theme.h"
#include "tests/support/test_support.h"

using namespace torvi;
namespace th = torvi::theme;
namespace sc = torvi::screen;

namespace {

// Takes the text after the first "color:" up to a semicolon, a blank or the end of the sheet. For
// "color:#666" the match is at 0, the rest is "#666", the end of the string stops it at 4, and
// QColor reads #666666. Without such a declaration the result is an invalid QColor, which equals
// no real colour, so a comparison with a theme colour fails instead of passing by chance.
QColor css_color(const QWidget* w) {
    // The value of the "color" declaration of a widget's own style sheet.
    const QString css = w->styleSheet();
    const int i = css.indexOf(QStringLiteral("color:"));
    if (i < 0) return {};
    const QString rest = css.mid(i + 6).trimmed();
    return QColor(rest.left(rest.indexOf(QRegularExpression("[;\\s]|$"))));
}

// A small tool window: menu bar, a toolbar, a central area.
struct ToolWin {
    // Owns the widgets the constructor builds, through Qt's parent links. The raw pointers below
    // are only shortcuts into that tree and are good only as long as this window lives.
    QMainWindow win;
    QToolBar* tb = nullptr;
    QComboBox* cb_case = nullptr;
    ToolWin() {
        win.menuBar()->addMenu(QStringLiteral("ファイル(F)"))->addAction(QStringLiteral("開く"));
        tb = win.addToolBar(QStringLiteral("main"));
        tb->setObjectName("main_toolbar");
        tb->addAction(QStringLiteral("開く"));
        tb->addAction(QStringLiteral("出力"));
        tb->addWidget(new QLabel(QStringLiteral("このデータ")));
        cb_case = new QComboBox;
        cb_case->addItem(QStringLiteral("1. サンプル"));
        tb->addWidget(cb_case);
        tb->addAction(QStringLiteral("◀"));
        // A button with no text, found later by its object name. The band test uses it to show
        // that narrowing toolbar buttons skips what has no text to measure.
        auto* icon_only = new QToolButton;
        icon_only->setObjectName("icon_only");
        tb->addWidget(icon_only);
        auto* central = new QWidget;
        auto* lay = new QVBoxLayout(central);
        lay->addWidget(new QLabel(QStringLiteral("入力")));
        win.setCentralWidget(central);
        win.resize(640, 420);
    }
    // QToolBar makes a QToolButton for each plain QAction added to it, and those buttons are not
    // handed back by addAction, so they are looked up by their text. Gives the first match, or
    // null when no button carries the text; callers check for null before use.
    QToolButton* button(const QString& text) {
        for (auto* b : tb->findChildren<QToolButton*>())
            if (b->text() == text) return b;
        return nullptr;
    }
};

}  // namespace

// QtTest runs the private slots in the order they are declared, in one process, so
// application-wide state carries over from one test to the next. The theme is applied once at the
// start, and demoScreenshot, which replaces the application font, stands last so that the width
// checks before it are not touched. Windows are locals of each test. A dialog on the stack must be
// declared after its parent window: locals die in reverse order, and a parent that went first
// would delete a child it does not own on the heap.
class ThemeWindowTest : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls this slot once before the first test. The theme colours that the tests compare
    // against rely on it, so it has to stay under this name.
    void initTestCase() { th::apply(nullptr); }

    // Covers three ways a plain colour gets into a dialog: a style sheet, an item background and
    // the pen of a scene line. Each must be replaced by its theme colour as part of show().
    void dialogRecolouredOnFirstShowAndAfterHideShow() {
        ToolWin tw;
        // The window is installed before the dialog exists, so the dialog can only be themed
        // through something that notices it being shown, not through a walk over the children
        // present now.
        th::install(&tw.win, QStringLiteral("RC小梁の設計"));
        tw.win.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tw.win));

        // Built after install, by code that knows nothing of the theme.
        QDialog dlg(&tw.win);
        auto* grey = new QLabel(QStringLiteral("注記"), &dlg);
        grey->setStyleSheet("color:#666");
        auto* tree = new QTreeWidget(&dlg);
        auto* row = new QTreeWidgetItem(tree, {"a"});
        row->setBackground(0, QColor("#f3f6fb"));
        auto* view = new QGraphicsView(&dlg);
        auto* scene = new QGraphicsScene(view);
        view->setScene(scene);
        auto* moment = scene->addLine(0, 0, 10, 10, QPen(QColor("#d00000")));

        dlg.show();
        // Compared straight after show(), with no wait in between: recolouring put off to a later
        // turn of the event loop would fail here, and a user would see the plain colours flash.
        QCOMPARE(css_color(grey), th::color(th::NEZUMI));
        QCOMPARE(row->background(0).color(), th::color(th::ROW2));
        QCOMPARE(moment->pen().color(), th::color(th::SHU));

        // Hidden, given plain colours again, shown anew: themed again at once.
        dlg.hide();
        // Only the label and the line get plain colours again. Having been themed once must not
        // exempt a widget or a scene item from the next show.
        grey->setStyleSheet("color:#666");
        moment->setPen(QPen(QColor("#d00000")));
        dlg.show();
        QCOMPARE(css_color(grey), th::color(th::NEZUMI));
        QCOMPARE(moment->pen().color(), th::color(th::SHU));
    }

    void refreshEndsInRecolour() {
        // What a window's refresh operation does: draw with plain colours, then recolour.
        ToolWin tw;
        auto* status = new QLabel(&tw.win);
        th::install(&tw.win, QStringLiteral("小梁の設計"));
        tw.win.show();
        status->setStyleSheet("color:#0a7a2a");
        // The explicit call takes effect before it returns, which is why the next line uses
        // QCOMPARE and not the waiting form.
        th::recolor(&tw.win);
        QCOMPARE(css_color(status), th::color(th::TAKE));
        // A colour changed without the call is themed on the next turn of the event loop.
        status->setStyleSheet("color:#d00000");
        // QTRY_COMPARE keeps running the event loop until the colour matches or its time is up. A
        // plain QCOMPARE would look before the loop had its turn.
        QTRY_COMPARE(css_color(status), th::color(th::SHU));
    }

    // Pins the contract of th::refreshed: it runs the body, passes its result or its exception on,
    // and recolours only when the body came to its end. th::install is not called on this window,
    // so the recolouring checked here does not depend on it.
    void refreshThatFailsDoesNotRecolour() {
        QMainWindow win;
        auto* curve = new QLabel(&win);
        auto* panel = sc::panel_window(&win, "p");
        auto* in_panel = new QLabel(panel->holder());
        // Gives the same plain colour to a label in the main window and one in its panel, so one
        // call shows whether recolouring reached both.
        auto draw = [&](const char* c) {
            curve->setStyleSheet(QStringLiteral("color:%1").arg(c));
            in_panel->setStyleSheet(QStringLiteral("color:%1").arg(c));
        };
        // Returns the body's result and recolours the window with its panels, from a panel too.
        QCOMPARE(th::refreshed(&win, [&] { draw("#d00000"); return 7; }), 7);
        QCOMPARE(css_color(curve), th::color(th::SHU));
        QCOMPARE(css_color(in_panel), th::color(th::SHU));
        // The widget passed in lies inside the panel, yet the label checked next belongs to the
        // main window: the call has to find its way from the panel to the window that owns it. The
        // body returns nothing here, so refreshed must accept void bodies too.
        th::refreshed(in_panel, [&] { draw("#1a4fb4"); });
        QCOMPARE(css_color(curve), th::color(th::AI));
        // Set only in the handler and checked after it, so that an exception swallowed by
        // refreshed makes the test fail instead of going unnoticed.
        bool passed_on = false;
        try {
            th::refreshed(&win, [&] {
                draw("#d00000");
                throw std::runtime_error("input");
            });
        } catch (const std::runtime_error&) {
            passed_on = true;
        }
        QVERIFY(passed_on);
        // Still the raw #d00000 and not th::SHU, the colour it turned into after the first,
        // successful body.
        QCOMPARE(css_color(curve), QColor("#d00000"));
    }

    // A layout normally passes the minimum size of its content on to its widget, so a 400 x 200
    // label would push a 120 x 40 frame open. The frame has to hold its size and let the content
    // be cut off.
    void fixedFrameKeepsItsSize() {
        QWidget parent;
        auto* f = sc::fixed_frame(&parent, 120, 40, {"#f0f0f0", 3});
        auto* big = new QLabel(QStringLiteral("とても長い注記がここに入ります。とても長い注記がここに入ります。"));
        big->setMinimumSize(400, 200);
        f->layout()->addWidget(big);
        parent.show();
        // Makes the layout do its work now. Without it the size could be compared before the
        // oversized label had any chance to stretch the frame.
        f->layout()->activate();
        QCOMPARE(f->size(), QSize(120, 40));
        // The 3 is the second value of the style passed to fixed_frame, applied to all four sides.
        QCOMPARE(f->layout()->contentsMargins(), QMargins(3, 3, 3, 3));
    }

    // Checks the order of the rows by their geometry, so the window must be exposed first; before
    // that the layout has not given the bars their final places.
    void bandFirstToolbarSecond() {
        ToolWin tw;
        th::install(&tw.win, QStringLiteral("RCスラブの設計"));
        tw.win.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tw.win));
        auto* band = tw.win.findChild<QToolBar*>(th::BAND_NAME);
        QVERIFY(band);
        QCOMPARE(tw.win.toolBarArea(band), Qt::TopToolBarArea);
        // toolBarBreak is true when a break comes before the given toolbar. It is what puts the
        // window's own toolbar on a new row below the band instead of beside it.
        QVERIFY(tw.win.toolBarBreak(tw.tb));
        auto* heading = band->findChild<QLabel*>("torvi_band_title");
        QVERIFY(heading);
        QCOMPARE(heading->text(), QStringLiteral("RCスラブの設計"));
        QVERIFY(heading->font().bold());
        // Menu bar, then the band, then the toolbar, then the content.
        QVERIFY(tw.win.menuBar()->geometry().bottom() < band->geometry().top());
        QVERIFY(band->geometry().bottom() < tw.tb->geometry().top());
        QVERIFY(tw.tb->geometry().bottom() < tw.win.centralWidget()->geometry().top());
        // The thin gold line under the band spans its width.
        auto* line = band->findChild<QFrame*>("torvi_band_line");
        QVERIFY(line);
        QCOMPARE(line->height(), 1);
        // Compared with the inner widget and not with the toolbar itself, whose own margins may
        // make it wider.
        QCOMPARE(line->width(), band->findChild<QWidget*>("torvi_band_inner")->width());

        // Toolbar buttons narrowed to their text; a button without text is left alone.
        QToolButton* out = tw.button(QStringLiteral("出力"));
        QToolButton* prev = tw.button(QStringLiteral("◀"));
        QVERIFY(out && prev);
        // The widths are counted in average characters of the button's own font, so they follow
        // the font size: 5 for the two characters here, 3 for the single arrow below.
        QCOMPARE(out->minimumWidth(), 5 * QFontMetrics(out->font()).averageCharWidth());
        QCOMPARE(prev->minimumWidth(), 3 * QFontMetrics(prev->font()).averageCharWidth());
        // 0 is Qt's default minimum width, so this shows that nobody set one.
        QCOMPARE(tw.win.findChild<QToolButton*>("icon_only")->minimumWidth(), 0);

        // A second install keeps one band.
        th::install(&tw.win, QStringLiteral("RCスラブの設計"));
        // Counted by object name, the same name the lookup above uses. Calling install again on a
        // window that is already shown must not add a row.
        QCOMPARE(tw.win.findChildren<QToolBar*>(th::BAND_NAME).size(), 1);
    }

    // Here the main window has no QToolBar of its own, only a row of buttons laid out inside the
    // central widget. The band must still come above it, and the buttons in that frame are
    // narrowed by the same measure as real toolbar buttons.
    void bandAboveAToolbarInTheContent() {
        // A window whose toolbar is a frame at the top of its content.
        QMainWindow win;
        auto* central = new QWidget;
        auto* lay = new QVBoxLayout(central);
        auto* bar = new QFrame;
        auto* bl = new QHBoxLayout(bar);
        auto* open = new QPushButton(QStringLiteral("開く"));
        bl->addWidget(open);
        lay->addWidget(bar);
        lay->addWidget(new QLabel("x"));
        win.setCentralWidget(central);
        th::install(&win, QStringLiteral("液状化判定"));
        win.show();
        QVERIFY(QTest::qWaitForWindowExposed(&win));
        auto* band = win.findChild<QToolBar*>(th::BAND_NAME);
        QVERIFY(band);
        QVERIFY(band->geometry().bottom() < central->geometry().top());
        QCOMPARE(open->minimumWidth(), 5 * QFontMetrics(open->font()).averageCharWidth());
    }

    // QtTest pairs this slot with the test of the same name without "_data" and runs that test
    // once for each row. The second row has a negative x, as on a monitor left of the main one, so
    // a placement that clamps coordinates at zero would fail.
    void unpositionedDialogLandsNearOwner_data() {
        QTest::addColumn<QPoint>("owner");
        QTest::newRow("main monitor") << QPoint(100, 80);
        QTest::newRow("monitor on the left") << QPoint(-900, 120);
    }
    void unpositionedDialogLandsNearOwner() {
        QFETCH(QPoint, owner);
        QMainWindow win;
        win.setCentralWidget(new QLabel("x"));
        win.resize(500, 300);
        win.move(owner);
        win.show();
        QVERIFY(QTest::qWaitForWindowExposed(&win));
        // Read back after the window is exposed instead of using the requested position: move()
        // places the frame, while geometry() leaves the frame out, and dialogs are placed from the
        // latter. With the corner at (-900, 120), an offset of (60, 40) gives (-840, 160).
        const QPoint corner = win.geometry().topLeft();

        QDialog plain(&win);
        plain.show();
        QCOMPARE(plain.pos(), corner + QPoint(sc::NEAR_DX, sc::NEAR_DY));

        // A size alone is no position; a child widget as owner places at its window's corner.
        auto* inner = new QWidget(win.centralWidget());
        // The owner is two levels below the window. The expected place is still counted from the
        // window's corner, not from the inner widget.
        QDialog sized(inner);
        sized.resize(400, 300);
        sized.show();
        QCOMPARE(sized.pos(), corner + QPoint(60, 40));

        // A dialog given a position keeps it.
        QDialog placed(&win);
        // Moving before the first show is what marks a dialog as positioned. Automatic placement
        // must tell this apart from the bare resize() above.
        placed.move(corner + QPoint(200, 100));
        placed.show();
        QCOMPARE(placed.pos(), corner + QPoint(200, 100));

        // Placed once: moved by the user, hidden and shown again, it stays.
        plain.move(corner + QPoint(10, 10));
        plain.hide();
        plain.show();
        QCOMPARE(plain.pos(), corner + QPoint(10, 10));
    }

    // The prompter is never passed to choose_case; creating it is enough for the questions to
    // arrive there, so it must exist before the first call. Nothing opens on screen.
    void chooseCaseThroughThePrompter() {
        test::RecordingPrompter rp;
        QWidget parent;
        // Handed out one per call. With three titles, 2 is the last valid index, 9 is outside the
        // list and nullopt stands for a cancelled choice; the last two must both come back as no
        // value.
        rp.choice_answers = {2, 9, std::nullopt};
        QCOMPARE(sc::choose_case(&parent, {"A", "B", "C"}, 1), std::optional<int>(2));
        QCOMPARE(rp.messages.back().title, QStringLiteral("複製するデータの選択"));
        QCOMPARE(rp.messages.back().text, QStringLiteral("複製"));
        QCOMPARE(rp.choices.back().titles, QStringList({"A", "B", "C"}));
        QCOMPARE(rp.choices.back().current, 1);
        // An answer outside the list counts as none.
        QCOMPARE(sc::choose_case(&parent, {"A", "B", "C"}), std::optional<int>());
        QCOMPARE(sc::choose_case(&parent, {"A", "B", "C"}), std::optional<int>());
    }

    // Follows the two steps of a deletion, choosing a case and then confirming it, and checks that
    // each step is reached only when the one before allows it.
    void chooseDeleteThroughThePrompter() {
        test::RecordingPrompter rp;
        QWidget parent;
        // The last case cannot be deleted, and no list opens.
        QCOMPARE(sc::choose_delete(&parent, {"A"}, 0, QStringLiteral("小梁の設計")), std::optional<int>());
        QCOMPARE(rp.messages.size(), size_t(1));
        QCOMPARE(rp.messages[0].kind, QStringLiteral("info"));
        QCOMPARE(rp.messages[0].title, QStringLiteral("小梁の設計"));
        QCOMPARE(rp.messages[0].text, QStringLiteral("最後の1件は削除できません。"));
        QVERIFY(rp.choices.empty());

        // Empties the record so that index 0 below is the chooser and index 1 the confirmation.
        // The list of choices needs no clearing, since it was just found empty.
        rp.messages.clear();
        // Three calls draw on these: 1 with Yes gives 1, 1 with No gives no value, and the
        // cancelled choice uses up no yes or no answer, which is why there are only two of those.
        rp.choice_answers = {1, 1, std::nullopt};
        rp.answers = {test::RecordingPrompter::Answer::Yes, test::RecordingPrompter::Answer::No};
        QCOMPARE(sc::choose_delete(&parent, {"A", "B", "C"}, 2, QStringLiteral("小梁の設計")), std::optional<int>(1));
        QCOMPARE(rp.messages[0].kind, QStringLiteral("choose_case"));
        QCOMPARE(rp.messages[0].title, QStringLiteral("削除するデータの選択"));
        QCOMPARE(rp.messages[0].text, QStringLiteral("削除"));
        QCOMPARE(rp.choices[0].current, 2);
        QCOMPARE(rp.messages[1].kind, QStringLiteral("yes_no"));
        QCOMPARE(rp.messages[1].title, QStringLiteral("小梁の設計"));
        // The question names the chosen case, index 1 and so "B", not the current one, index 2.
        QCOMPARE(rp.messages[1].text, QStringLiteral("「B」を削除しますか？"));
        // "いいえ" keeps the case; a cancelled choice asks nothing.
        QCOMPARE(sc::choose_delete(&parent, {"A", "B", "C"}, 0, "t"), std::optional<int>());
        const size_t before = rp.messages.size();
        QCOMPARE(sc::choose_delete(&parent, {"A", "B", "C"}, 0, "t"), std::optional<int>());
        // Exactly one new message, the chooser. A second would mean that a cancelled choice still
        // led to the confirmation.
        QCOMPARE(rp.messages.size(), before + 1);
    }

    // Each block has its own dialog, destroyed at the closing brace, so no result or selection
    // carries over to the next one.
    void caseChoiceDialog() {
        QMainWindow win;
        win.resize(400, 300);
        win.move(-300, 50);
        win.show();
        QVERIFY(QTest::qWaitForWindowExposed(&win));
        {
            sc::CaseChoiceDialog dlg(&win, {"A", "B"}, 0, QStringLiteral("複製するデータの選択"), QStringLiteral("複製"));
            // The list height has a lower and an upper limit: 2 titles still give 4 rows, and the
            // 20 titles further down give 12.
            QCOMPARE(dlg.visible_rows(), 4);
            QCOMPARE(dlg.windowTitle(), QStringLiteral("複製するデータの選択"));
            // The titles are shown with a number counted from 1, while indexes in the interface
            // count from 0, so item 1 reads "2. B".
            QCOMPARE(dlg.list()->item(1)->text(), QStringLiteral("2. B"));
            dlg.show();
            // Placed by itself at the window's corner plus (120, 80), left there.
            QCOMPARE(dlg.pos(), win.geometry().topLeft() + QPoint(120, 80));
            QTest::mouseClick(dlg.verb_button(), Qt::LeftButton);
            // Nothing was clicked in the list: the result is the case preselected through the
            // constructor.
            QCOMPARE(dlg.result_index(), std::optional<int>(0));
        }
        QStringList twenty;
        for (int i = 0; i < 20; ++i) twenty << QString("case %1").arg(i);
        {
            sc::CaseChoiceDialog dlg(&win, twenty, 15, "t", QStringLiteral("削除"));
            QCOMPARE(dlg.visible_rows(), 12);
            QCOMPARE(dlg.list()->currentRow(), 15);
            dlg.show();
            QVERIFY(dlg.grab().save(test::screenshot_path("case_choice.png")));
            // Removes the highlight but leaves the current row where it was. The result must
            // therefore come from the selection; taken from currentRow() it would be 15.
            dlg.list()->clearSelection();
            QTest::mouseClick(dlg.verb_button(), Qt::LeftButton);
            QCOMPARE(dlg.result_index(), std::optional<int>());
        }
        {
            sc::CaseChoiceDialog dlg(&win, {"A", "B", "C"}, 7, "t", "v");
            // The requested 7 is past the end of three titles, so the last row, 2, is preselected.
            QCOMPARE(dlg.list()->currentRow(), 2);
            dlg.show();
            // Sent to the list and not to the dialog, because the list is where keys go while a
            // user picks a row. The same holds for the Return key in the next block.
            QTest::keyClick(dlg.list(), Qt::Key_Escape);
            QCOMPARE(dlg.result(), int(QDialog::Rejected));
            QCOMPARE(dlg.result_index(), std::optional<int>());
        }
        {
            sc::CaseChoiceDialog dlg(&win, {"A", "B", "C"}, 0, "t", "v");
            dlg.show();
            dlg.list()->setCurrentRow(1);
            QTest::keyClick(dlg.list(), Qt::Key_Return);
            QCOMPARE(dlg.result_index(), std::optional<int>(1));
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
        }
    }

    // Runs choose_case without a recording prompter, so a real modal dialog opens and the call
    // does not return until it is closed. The answer has to come from inside that nested event
    // loop, which a timer can do.
    void realPrompterRunsTheDialog() {
        QMainWindow win;
        win.show();
        QVERIFY(QTest::qWaitForWindowExposed(&win));
        // Counts timer ticks of 10 ms, so the limit of 500 below is reached after about five
        // seconds.
        int tries = 0;
        QTimer answer;
        answer.setInterval(10);
        connect(&answer, &QTimer::timeout, this, [&] {
            ++tries;
            // The dialog is created inside choose_case and the test holds no pointer to it, so it
            // is searched for among the top-level widgets on each tick.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<sc::CaseChoiceDialog*>(w); d && d->isVisible()) {
                    QVERIFY(d->isModal());
                    d->list()->setCurrentRow(1);
                    d->verb_button()->click();
                    return;
                }
            // Never hang: a dialog that did not turn up in time is closed (and the test fails).
            if (tries > 500 && QApplication::activeModalWidget()) QApplication::activeModalWidget()->close();
        });
        // Must come before choose_case: once that call has blocked, no line of this function runs
        // until the dialog closes.
        answer.start();
        QCOMPARE(sc::choose_case(&win, {"A", "B"}), std::optional<int>(1));
    }

    // The panel is kept and hidden rather than destroyed. Two rules are traced through its life:
    // the callback runs each time it is shown or raised, and its place is reset only when it goes
    // from hidden to visible.
    void panelWindow() {
        QMainWindow win;
        win.resize(500, 300);
        win.move(120, 90);
        win.show();
        QVERIFY(QTest::qWaitForWindowExposed(&win));
        int shows = 0;
        auto* panel = sc::panel_window(&win, QStringLiteral("整合確認"), [&] { ++shows; }, "300x200");
        QVERIFY(!sc::shown(panel));
        // The size text "300x200" already holds before the first show.
        QCOMPARE(panel->size(), QSize(300, 200));
        panel->show_panel();
        QVERIFY(sc::shown(panel));
        QCOMPARE(shows, 1);
        QCOMPARE(panel->pos(), win.geometry().topLeft() + QPoint(40, 60));
        // Moved by the user and raised again while shown: stays.
        panel->move(win.geometry().topLeft() + QPoint(300, 5));
        panel->show_panel();
        QCOMPARE(panel->pos(), win.geometry().topLeft() + QPoint(300, 5));
        // Raising a visible panel counts as a show for the callback, which can then bring the
        // content up to date, although the position is left alone.
        QCOMPARE(shows, 2);
        // Closed: only hidden; shown again from the menu: back at the corner.
        panel->close();
        QVERIFY(!sc::shown(panel));
        panel->show_panel();
        QCOMPARE(panel->pos(), win.geometry().topLeft() + QPoint(40, 60));
        QCOMPARE(shows, 3);
        // A plain show() of the hidden panel does the same.
        panel->hide();
        // Moved while hidden, to show that a position given in that state does not survive the
        // next show, and that show() takes the same path as show_panel().
        panel->move(0, 0);
        panel->show();
        QCOMPARE(panel->pos(), win.geometry().topLeft() + QPoint(40, 60));
        QCOMPARE(shows, 4);
        // QPointer turns null when its widget is deleted, so this asks shown() about a null
        // pointer. The answer must be false, not a crash.
        QPointer<QWidget> gone = new QWidget;
        delete gone.data();
        QVERIFY(!sc::shown(gone));
    }

    // Follows one comment tab through loading, typing, reloading and the check box, watching which
    // of these report a change.
    void commentTab() {
        QTabWidget nb;
        nb.addTab(new QWidget, QStringLiteral("入力"));
        nb.addTab(new QWidget, QStringLiteral("計算過程"));
        nb.addTab(new QWidget, QStringLiteral("結果"));
        // Declared before the tab whose callback writes into it, and after the tab widget, so the
        // tab is destroyed first and takes itself out of a parent that still exists.
        std::vector<std::pair<QString, bool>> reports;
        CommentTab tab(&nb, [&](const QString& t, bool p) { reports.push_back({t, p}); });
        // The tab goes directly after "計算過程", which is at index 1, and so pushes "結果" from 2 to 3.
        QCOMPARE(nb.tabText(2), QStringLiteral("コメント"));
        nb.setCurrentWidget(&tab);
        nb.show();
        QVERIFY(QTest::qWaitForWindowExposed(&nb));

        // Loading marks nothing changed, and undo cannot bring back the previous case's comment.
        tab.load(QStringLiteral("一つ目"), true);
        tab.load(QStringLiteral("二つ目\n二行目"), false);
        QVERIFY(reports.empty());
        QCOMPARE(tab.editor()->toPlainText(), QStringLiteral("二つ目\n二行目"));
        QVERIFY(!tab.print_box()->isChecked());
        QVERIFY(!tab.editor()->document()->isUndoAvailable());
        QVERIFY(!tab.editor()->document()->isModified());

        // Typing reports the text without trailing blanks: a blank at the end equals the stored text.
        tab.editor()->setFocus();
        // The space must be typed at the end of the text; at the start it would not be a trailing
        // blank and would show up in the report.
        tab.editor()->moveCursor(QTextCursor::End);
        QTest::keyClick(tab.editor(), Qt::Key_Space);
        QVERIFY(!reports.empty());
        QCOMPARE(reports.back().first, QStringLiteral("二つ目\n二行目"));
        QCOMPARE(reports.back().second, false);
        QTest::keyClicks(tab.editor(), "x");
        // The blank typed before is no longer at the end, so it now belongs to the reported text.
        // It was only left out of the report, never removed from the editor.
        QCOMPARE(reports.back().first, QStringLiteral("二つ目\n二行目 x"));

        // Reloading a comment that differs only by trailing line breaks leaves the box untouched.
        tab.editor()->setPlainText(QStringLiteral("abc\n\n"));
        QTextCursor c = tab.editor()->textCursor();
        // A marker: setting the text again would put the cursor back to 0, so finding it at 1
        // afterwards proves that the editor was not refilled.
        c.setPosition(1);
        tab.editor()->setTextCursor(c);
        reports.clear();
        tab.load(QStringLiteral("abc"), true);
        QCOMPARE(tab.editor()->toPlainText(), QStringLiteral("abc\n\n"));
        QCOMPARE(tab.editor()->textCursor().position(), 1);
        QVERIFY(reports.empty());

        // The check box reports at once.
        QTest::mouseClick(tab.print_box(), Qt::LeftButton, {}, QPoint(4, tab.print_box()->height() / 2));
        QCOMPARE(reports.size(), size_t(1));
        // The flag is false because the load above, although it left the text alone, did set the
        // box to checked; the click then cleared it.
        QCOMPARE(reports.back(), std::make_pair(QStringLiteral("abc"), false));

        // Without a "計算過程" tab the comment tab goes last.
        QTabWidget other;
        other.addTab(new QWidget, QStringLiteral("入力"));
        other.addTab(new QWidget, QStringLiteral("結果"));
        // An empty callback is accepted, for a tab whose changes nobody follows.
        CommentTab last(&other, {});
        QCOMPARE(other.tabText(2), QStringLiteral("コメント"));
    }

    // Sorting does not move rows about in the tree. A click on a heading changes the stored sort
    // state and calls the refresh function, and insert_groups then fills the emptied list in the
    // new order.
    void sortableHeadings() {
        QTreeWidget tv;
        tv.setHeaderLabels({QStringLiteral("符号"), QStringLiteral("M"), QStringLiteral("検定比")});
        // Each group has an id, its heading cells, tags and rows, and each row again an id, cells
        // and tags. The dash in r2 is a cell without a number, there to test where such a row is
        // sorted.
        const std::vector<sc::ListGroup> groups = {
            {"B2", {"B2"}, {"grp"}, {{"r1", {"", "10", "0.5"}, {}}, {"r2", {"", "—", "0.9"}, {"ng"}}}},
            {"B1", {"B1"}, {"grp"}, {{"r3", {"", "20", "0.7"}, {}}}},
        };
        int refreshes = 0;
        auto refresh = [&] {
            ++refreshes;
            tv.clear();
            sc::insert_groups(&tv, groups);
        };
        sc::tag_configure(&tv, "grp", QColor("#eef1f5"));
        sc::tag_configure(&tv, "ng", {}, QColor("#d00000"));
        sc::make_sortable(&tv, refresh);
        // make_sortable does not fill the list itself, so the first fill is done by hand. This
        // call and the three clicks below add up to the 4 counted at the end.
        refresh();
        QCOMPARE(tv.topLevelItem(0)->text(0), QStringLiteral("B2"));
        QCOMPARE(tv.topLevelItem(0)->background(0).color(), th::color(th::ROW2));
        // Group headings are top-level items like the rows, so index 2 is r2: B2, r1, r2. Its id
        // is kept in the user data of column 0.
        QCOMPARE(tv.topLevelItem(2)->data(0, Qt::UserRole).toString(), QStringLiteral("r2"));
        QCOMPARE(tv.topLevelItem(2)->foreground(1).color(), th::color(th::SHU));

        // Emitting the header's signal does the work of a mouse click without depending on where
        // the section lies on screen.
        emit tv.header()->sectionClicked(0);
        QCOMPARE(tv.headerItem()->text(0), QStringLiteral("符号 ▲"));
        QCOMPARE(tv.topLevelItem(0)->text(0), QStringLiteral("B1"));
        emit tv.header()->sectionClicked(0);
        QCOMPARE(tv.headerItem()->text(0), QStringLiteral("符号 ▼"));
        QCOMPARE(tv.topLevelItem(0)->text(0), QStringLiteral("B2"));
        emit tv.header()->sectionClicked(1);
        // Sorting by another column takes the mark off the old heading and starts ascending again,
        // even though the last order was descending.
        QCOMPARE(tv.headerItem()->text(0), QStringLiteral("符号"));
        QCOMPARE(tv.headerItem()->text(1), QStringLiteral("M ▲"));
        QCOMPARE(sc::sort_state(&tv).column, 1);
        QVERIFY(!sc::sort_state(&tv).descending);
        QCOMPARE(refreshes, 4);
        // B2 (first row 10) before B1 (20); the dash row stays last in its group.
        QStringList ids;
        // A heading has no id in its user data and shows up as an empty string, so the expected
        // list marks where each group begins.
        for (int i = 0; i < tv.topLevelItemCount(); ++i) ids << tv.topLevelItem(i)->data(0, Qt::UserRole).toString();
        QCOMPARE(ids, QStringList({"", "r1", "r2", "", "r3"}));
    }

    void fitWindow() {
        QWidget w;
        auto* lay = new QVBoxLayout(&w);
        auto* big = new QWidget;
        big->setMinimumSize(300, 200);
        lay->addWidget(big);
        w.move(30, 40);
        sc::fit_window(&w);
        QCOMPARE(w.size(), w.sizeHint());
        // The minimum follows the size hint but is capped in each direction separately: a hint of
        // 900 x 300 would give 600 x 300. This keeps a large window shrinkable on a small screen.
        QCOMPARE(w.minimumSize(), w.sizeHint().boundedTo(QSize(600, 400)));
        QCOMPARE(w.pos(), QPoint(30, 40));
    }

    // A tab widget kept still is not repainted whole when a label on its page takes a new text,
    // is when its tab bar grows, and shows what a full repaint shows either way.
    void stillTabRepaintsOnlyWhenItsLayoutMoves() {
        QWidget top;
        auto* col = new QVBoxLayout(&top);
        auto* tabs = new QTabWidget(&top);
        col->addWidget(tabs);
        auto* page = new QWidget;
        auto* pcol = new QVBoxLayout(page);
        auto* label = new QLabel(QStringLiteral("M = 12.3 kN·m"), page);
        pcol->addWidget(label);
        pcol->addWidget(new QLineEdit(page));
        pcol->addStretch(1);
        tabs->addTab(page, QStringLiteral("結果"));
        tabs->addTab(new QWidget, QStringLiteral("計算過程"));
        keep_tabs_still(&top);
        keep_tabs_still(&top);  // once for each tab widget
        top.resize(400, 300);
        top.show();
        QVERIFY(QTest::qWaitForWindowExposed(&top));
        // Works off the paints left from the first show, so that they are not counted by the
        // object created next.
        QCoreApplication::processEvents();

        test::WholeTabPaints whole;

        label->setText(QStringLiteral("M = 123.45 kN·m（NG）"));
        // Updates are delivered through the event loop, so it has to run for a moment before a
        // count of zero means anything.
        QTest::qWait(20);
        QCOMPARE(whole.n, 0);
        QVERIFY(test::shows_as_repainted(&top));

        // The longer title widens the tab bar, which moves the layout of the tab widget, so here a
        // whole repaint is wanted.
        tabs->setTabText(0, QStringLiteral("結果（すべての検定位置）"));
        QTest::qWait(20);
        QVERIFY(whole.n >= 1);
        QVERIFY(test::shows_as_repainted(&top));
    }

    // Builds a full window with the usual kinds of controls, checks the font and colour services
    // on it and saves three pictures of it, one for each tab brought to the front. The order
    // matters: fonts first, then the content, then th::install, then the show.
    void demoScreenshot() {
        QMainWindow win;
        win.setWindowTitle(QStringLiteral("無題 - 小梁の設計"));
        // A copy taken before the application font changes, so the family has to be set on it
        // separately below. The small font is copied afterwards and has the family already.
        QFont bold = QApplication::font();
        const QString fam = sc::ui_family();
        // An empty name means that no preferred family was found; the default font is then kept.
        if (!fam.isEmpty()) {
            QFont f = QApplication::font();
            f.setFamily(fam);
            QApplication::setFont(f);
            bold.setFamily(fam);
        }
        bold.setBold(true);
        QFont small = QApplication::font();
        // Sets the sizes of both fonts through the pointers and the size of the application font
        // as well. The row height checked below is computed from the application font, so it must
        // be read after this call.
        sc::compact_fonts(&win, &bold, &small);
        QCOMPARE(bold.pixelSize(), sc::font_px(&win, sc::FONT_SIZE));
        QCOMPARE(small.pixelSize(), sc::font_px(&win, sc::FONT_SIZE_SMALL));
        QCOMPARE(QApplication::font().pixelSize(), sc::font_px(&win, sc::FONT_SIZE));
        QCOMPARE(sc::list_row_height(), QFontMetrics(QApplication::font()).lineSpacing() + 4);
        QCOMPARE(sc::toolbar_padding().h, 4);
        QCOMPARE(sc::toolbar_padding().v, 0);

        auto* file = win.menuBar()->addMenu(QStringLiteral("ファイル(F)"));
        file->addAction(QStringLiteral("開く"));
        win.menuBar()->addMenu(QStringLiteral("データ管理(S)"));
        win.menuBar()->addMenu(QStringLiteral("共通条件"));
        auto* tb = win.addToolBar("main");
        for (const char* t : {"開く", "保存", "出力"}) tb->addAction(QString::fromUtf8(t));
        tb->addSeparator();
        tb->addWidget(new QLabel(QStringLiteral(" このデータ ")));
        auto* cb = new QComboBox;
        cb->addItems({QStringLiteral("1. サンプル"), QStringLiteral("2. 2階 B1")});
        tb->addWidget(cb);
        for (const char* t : {"◀", "▶", "新規", "複製", "削除"}) tb->addAction(QString::fromUtf8(t));

        auto* split = new QSplitter;
        auto* left = new QWidget;
        auto* ll = new QVBoxLayout(left);
        auto* box = new QGroupBox(QStringLiteral("基本条件"));
        auto* form = new QFormLayout(box);
        auto* title = new QLineEdit(QStringLiteral("サンプル"));
        form->addRow(QStringLiteral("タイトル"), title);
        auto* off = new QLineEdit(QStringLiteral("使用不可"));
        off->setEnabled(false);
        form->addRow(QStringLiteral("無効な入力"), off);
        auto* grade = new QComboBox;
        grade->addItems({"SD345", "SD295"});
        form->addRow(QStringLiteral("鉄筋材質"), grade);
        auto* spans = new QSpinBox;
        spans->setValue(3);
        form->addRow(QStringLiteral("スパン数"), spans);
        auto* disp = new QLabel(QStringLiteral("  24.0 kN/m2"));
        disp->setStyleSheet("background:#ffffff; border:1px solid #ccc");
        form->addRow(QStringLiteral("表示値"), disp);
        auto* chk = new QCheckBox(QStringLiteral("たわみを検討する"));
        chk->setChecked(true);
        form->addRow(chk);
        auto* radios = new QWidget;
        auto* rl = new QHBoxLayout(radios);
        rl->setContentsMargins(0, 0, 0, 0);
        auto* r1 = new QRadioButton(QStringLiteral("普通"));
        r1->setChecked(true);
        rl->addWidget(r1);
        rl->addWidget(new QRadioButton(QStringLiteral("軽量")));
        form->addRow(QStringLiteral("コンクリート"), radios);
        ll->addWidget(box);
        auto* sep = new QFrame;
        sep->setFrameShape(QFrame::HLine);
        ll->addWidget(sep);
        auto* btns = new QHBoxLayout;
        btns->addWidget(new QPushButton(QStringLiteral("計算")));
        auto* dis = new QPushButton(QStringLiteral("無効"));
        dis->setEnabled(false);
        btns->addWidget(dis);
        btns->addStretch(1);
        ll->addLayout(btns);
        auto* ok = new QLabel(QStringLiteral("すべてOK"));
        ok->setStyleSheet("color:#0a7a2a");
        auto* ng = new QLabel(QStringLiteral("曲げ NG (1.08 > 1.00)"));
        ng->setStyleSheet("color:#d00000");
        auto* link = new QLabel(QStringLiteral("荷重表を開く"));
        link->setStyleSheet("color:#1a4fb4");
        auto* note = new QLabel(QStringLiteral("※ 補足説明"));
        note->setStyleSheet("color:#666");
        for (auto* l : {ok, ng, link, note}) ll->addWidget(l);
        ll->addStretch(1);
        split->addWidget(left);

        auto* nb = new QTabWidget;
        auto* tree = new QTreeWidget;
        tree->setRootIsDecorated(false);
        tree->setHeaderLabels({QStringLiteral("符号"), QStringLiteral("位置"), QStringLiteral("検定比"), QStringLiteral("判定")});
        sc::tag_configure(tree, "grp", QColor("#eef1f5"));
        sc::tag_configure(tree, "ng", {}, QColor("#d00000"));
        sc::tag_configure(tree, "ok", {}, QColor("#0a7a2a"));
        std::vector<sc::ListGroup> groups;
        for (int g = 1; g <= 6; ++g) {
            sc::ListGroup gr{QString("B%1").arg(g), {QString("B%1").arg(g)}, {"grp"}, {}};
            for (int r = 0; r < 3; ++r) {
                // The remainder runs from 0 to 4 and gives 0.55, 0.67, 0.79, 0.91 or 1.03. Only 4
                // passes 1.0, as in group 4, row 0, so the list shows a few NG rows among many OK
                // ones.
                const double ratio = 0.55 + 0.12 * ((g + r) % 5);
                gr.rows.push_back({QString("%1-%2").arg(g).arg(r),
                                   {"", QStringLiteral("端部%1").arg(r + 1), QString::number(ratio, 'f', 2),
                                    ratio > 1.0 ? "NG" : "OK"},
                                   {ratio > 1.0 ? "ng" : "ok"}});
            }
            groups.push_back(gr);
        }
        // The function keeps references to the local tree and groups, so it may only be called
        // while this test is running.
        sc::make_sortable(tree, [&] {
            tree->clear();
            sc::insert_groups(tree, groups);
        });
        sc::insert_groups(tree, groups);
        // Index 2 is row "1-1": the heading of B1 is 0 and "1-0" is 1. A selected row lets the
        // picture show the selection colours.
        tree->setCurrentItem(tree->topLevelItem(2));
        nb->addTab(tree, QStringLiteral("部材一覧"));
        auto* steps = new QPlainTextEdit(QStringLiteral("M = wL²/8 = 24.0 × 6.0² / 8 = 108.0 kN·m\n"));
        nb->addTab(steps, QStringLiteral("計算過程"));
        auto* comment = new CommentTab(nb, {});
        comment->load(QStringLiteral("2階床の小梁。\n仕上げ荷重を含む。"));
        auto* view = new QGraphicsView;
        auto* scene = new QGraphicsScene(view);
        view->setScene(scene);
        scene->setBackgroundBrush(QColor("white"));
        scene->addLine(0, 40, 300, 40, QPen(QColor("black"), 2));
        QPainterPath curve;
        curve.moveTo(0, 40);
        // The control point is not on the curve. Halfway, y is 40/4 + 140/2 + 40/4 = 90, so the
        // curve sags 50 below the line at 40, as y grows downwards in a scene.
        curve.quadTo(150, 140, 300, 40);
        scene->addPath(curve, QPen(QColor("#d00000"), 1.5));
        nb->addTab(view, QStringLiteral("モーメント図"));
        split->addWidget(nb);
        win.setCentralWidget(split);
        // QMainWindow creates its status bar on the first call, so the unused result still adds
        // the bar to the picture.
        win.statusBar();

        th::install(&win, QStringLiteral("RC小梁の設計"));
        sc::compact_toolbar(&win, cb);
        win.resize(900, 560);
        win.show();
        QVERIFY(QTest::qWaitForWindowExposed(&win));
        QTest::qWait(50);
        QCOMPARE(css_color(ng), th::color(th::SHU));
        // The label was given a white background; the theme rewrites it inside the style sheet, so
        // the value is read back from there and not from the palette.
        QCOMPARE(QColor(th::style_background(disp->styleSheet())), th::color(th::DISP));
        const QString path = test::screenshot_path("theme_demo.png");
        QVERIFY(win.grab().save(path));
        nb->setCurrentWidget(comment);
        // The newly chosen tab needs a turn of the event loop to be laid out and painted before it
        // is grabbed.
        QTest::qWait(20);
        QVERIFY(win.grab().save(test::screenshot_path("theme_demo_comment.png")));
        nb->setCurrentWidget(view);
        QTest::qWait(20);
        QVERIFY(win.grab().save(test::screenshot_path("theme_demo_canvas.png")));
        qInfo() << "screenshot" << path;
    }
};

// Supplies a main() that creates the QApplication these widgets need and runs the slots above. The
// generated moc file is included after it because the Q_OBJECT class is declared in a source file
// and not in a header.
QTEST_MAIN(ThemeWindowTest)
#include "theme_window_test.moc"
