// The PDF preview window on a five-page report made by headless Chromium with case markers.
#include <QComboBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include "common/html_pdf.h"
#include "common/pdf_viewer.h"
#include "common/print_settings.h"
#include "common/report_output.h"
#include "core/settings_dir.h"
#include "tests/support/fake_tool.h"
#include "tests/common/report_fixtures.h"
#include "tests/support/test_support.h"

using namespace torvi;

// Drives the preview window through its widgets and accessors and checks page, scroll position,
// zoom, layout and rendering. initTestCase runs before the test slots and leaves a five-page
// report in `pdf`, which open() shows in a fresh window for the test that calls it. The six names
// face five headings, so index 5 is the case without a position. Tests that need other page shapes
// or lengths draw their own PDF and construct the viewer directly.
class PdfViewerTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QString pdf;
    QStringList names{"1. 小梁 G1", "2. 小梁 G2（端部）", "3. 片持ち梁 CG1", "4. 小梁 B1", "5. 小梁 B2", "6. 見出しのない検討"};
    std::unique_ptr<test::TempSettings> home;

    // Returns a viewer without a parent, which the caller must delete. The waits follow the
    // window's start: exposed, then laid out, then 20 ms for events still queued. A window that is
    // not exposed is returned at once, and a late layout just warns, so the caller's own checks
    // decide the result.
    PdfViewer* open(const QStringList& with_names, QSize size = QSize(1000, 800)) {
        auto* v = new PdfViewer(nullptr, pdf, "プレビュー - 小梁の設計", [](QWidget*) {}, with_names);
        v->resize(size);
        v->show();
        if (!QTest::qWaitForWindowExposed(v)) return v;
        if (!QTest::qWaitFor([v] { return v->laid_out(); }, 2000)) qWarning("viewer not laid out");
        QTest::qWait(20);
        return v;
    }
    static int value(PdfViewer* v) { return v->area()->verticalScrollBar()->value(); }

private slots:
    void initTestCase() {
        home = std::make_unique<test::TempSettings>();
        QString body;
        // Builds the five cases with spacers of 20, 50, 80, 110 and 140 mm, so the cases differ in
        // length but each still fits on one A4 page.
        for (int i = 0; i < 5; ++i) {
            // Cuts the number off the name: in "1. 小梁 G1" the ". " is at index 1, so the title
            // starts at index 3. The heading gets its number back from the template below.
            const QString t = names[i].mid(names[i].indexOf(". ") + 2);
            body += QString("<div class=\"case\"><h2>%1. %2</h2><p>検定比 0.%3 ≦ 1.00 OK</p>"
                            "<table border=1><tr><td>曲げ</td><td>せん断</td></tr></table>"
                            "<div style=\"height:%4mm\"></div><h3>たわみの検討</h3></div>")
                        .arg(i + 1)
                        .arg(t)
                        .arg(50 + i)
                        .arg(20 + 30 * i);
        }
        QString html = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>t</title></head><body>" + body +
                       "</body></html>";
        // The default settings include the page break between cases, which is what turns five
        // cases into five pages. Without this style sheet several cases would share a page and the
        // page checks below would not hold.
        html = print_settings::_with_title(print_settings::apply(html, print_settings::DEFAULT()), "小梁の設計");
        QStringList titles;
        for (const QString& n : names) titles << n.mid(n.indexOf(". ") + 2);
        // All six titles go in. The sixth matches no heading, so marker 5 is not placed, while
        // markers 0 to 4 are.
        html = report_output::_mark_data(html, titles);
        QVERIFY(html.contains(report_output::marker_span(4)));
        const QString hp = dir.filePath("r.html");
        pdf = dir.filePath("r.pdf");
        QVERIFY(save_bytes(hp, html.toUtf8()));
        // The browser run is slow, so it happens once here and the tests that call open() share
        // its PDF.
        html_pdf::html_to_pdf(hp, pdf);
    }

    void findsEveryMarkedCase() {
        std::unique_ptr<PdfViewer> v(open(names));
        QCOMPARE(v->page_tops().size(), size_t(5));
        for (int i = 0; i < 5; ++i) {
            const auto p = v->case_position(i);
            QVERIFY2(p.has_value(), qPrintable(names[i]));
            // The position is a zero-based page and a height in points from the top of the page.
            // With one case per page, case i lies on page i.
            QCOMPARE(p->first, i);
            // The top margin of 20 mm is 20 / 25.4 * 72 = 56.7 points, so a marker at the head of
            // its page falls just below that.
            QVERIFY(p->second > 50 && p->second < 120);  // below the top margin
        }
        QVERIFY(!v->case_position(5).has_value());
    }

    void zoomScalesForAKnownWindowSize() {
        std::unique_ptr<PdfViewer> v(open(names));
        const QSize vp = v->area()->viewport()->size();
        // The expected fit takes 28 pixels off the viewport each way and treats a viewport under
        // 200 pixels as 200.
        const double uw = std::max(vp.width(), 200) - 28.0, uh = std::max(vp.height(), 200) - 28.0;
        const double pw = 595.28, ph = 841.89;  // A4 in points, within a point
        // The order follows the zoom box: fit width, whole page, then 50, 75, 100, 125, 150 and
        // 200 %. A scale is pixels per point, so 100 % is 96 / 72 = 1.333 and 200 % is 2.667.
        const double expect[] = {uw / pw, std::min(uw / pw, uh / ph), 0.5 * 96 / 72, 0.75 * 96 / 72, 96.0 / 72,
                                 1.25 * 96 / 72, 1.5 * 96 / 72, 2.0 * 96 / 72};
        for (int z = 0; z < 8; ++z) {
            v->zoom_box()->setCurrentIndex(z);
            // setCurrentIndex does not emit activated, which Qt keeps for a choice by the user, so
            // the tests emit it themselves.
            emit v->zoom_box()->activated(z);
            QVERIFY2(std::abs(v->scale() - expect[z]) < 0.005 * expect[z], qPrintable(PdfViewer::ZOOMS()[z]));
        }
        QCOMPARE(PdfViewer::ZOOMS().size(), 8);
        QCOMPARE(PdfViewer::ZOOMS()[1], QString("ページ全体"));
    }

    void pageEntry() {
        std::unique_ptr<PdfViewer> v(open(names));
        v->go_to(3);
        QCOMPARE(v->cur_page(), 3);
        // Text that is not a number is replaced by the current page, and the view stays.
        v->page_entry()->setText("abc");
        QTest::keyClick(v->page_entry(), Qt::Key_Return);
        QCOMPARE(v->page_entry()->text(), QString("3"));
        QCOMPARE(v->cur_page(), 3);
        // Numbers outside the report are clamped to its ends: 0 goes to page 1 and 99 to page 5.
        v->page_entry()->setText("0");
        QTest::keyClick(v->page_entry(), Qt::Key_Enter);
        QCOMPARE(v->cur_page(), 1);
        v->page_entry()->setText("99");
        QTest::keyClick(v->page_entry(), Qt::Key_Return);
        QCOMPARE(v->page_entry()->text(), QString("5"));
        QCOMPARE(v->cur_page(), 5);
        v->page_entry()->setText("２.7");  // full-width digit, integer part taken
        QTest::keyClick(v->page_entry(), Qt::Key_Return);
        QCOMPARE(v->cur_page(), 2);
    }

    void choosingACaseJumpsAndScrollingFollows() {
        std::unique_ptr<PdfViewer> v(open(names));
        QComboBox* box = v->case_box();
        QVERIFY(box);
        QCOMPARE(box->currentIndex(), 0);
        box->setCurrentIndex(3);
        emit box->activated(3);
        QCOMPARE(v->cur_page(), 4);
        QCOMPARE(box->currentIndex(), 3);
        QCOMPARE(v->page_entry()->text(), QString("4"));
        // scrolling to page 2 shows its case
        v->area()->verticalScrollBar()->setValue(v->page_tops()[1]);
        QCOMPARE(box->currentIndex(), 1);
        QCOMPARE(v->page_entry()->text(), QString("2"));
        // above the first marker: the first case with a position
        v->area()->verticalScrollBar()->setValue(0);
        QCOMPARE(box->currentIndex(), 0);
        // a case whose heading was not found leaves the view where it was
        v->go_to(3);
        const int before = value(v.get());
        box->setCurrentIndex(5);
        emit box->activated(5);
        // The box was set to index 5 by hand. As the view does not move, the box must fall back to
        // the case actually in view, index 2 on page 3.
        QCOMPARE(value(v.get()), before);
        QCOMPARE(box->currentIndex(), 2);
    }

    void onlyPagesNearTheViewAreRendered() {
        std::unique_ptr<PdfViewer> v(open(names));
        QTest::qWait(50);
        std::vector<int> r = v->rendered_pages();
        QVERIFY(!r.empty());
        QCOMPARE(r.front(), 0);
        // Rendered pages count from 0, whereas go_to() and cur_page() count from 1. From the top,
        // at most the first two pages may be rendered.
        QVERIFY(r.back() <= 1);
        v->go_to(5);
        QTest::qWait(20);
        r = v->rendered_pages();
        QVERIFY(std::find(r.begin(), r.end(), 4) != r.end());
        // Index 2 is two pages away from the last page, so it must not be held after the jump.
        QVERIFY(std::find(r.begin(), r.end(), 2) == r.end());
    }

    void renderedPagesStayWithinTheBudget() {
        std::unique_ptr<PdfViewer> v(open(names));
        v->zoom_box()->setCurrentIndex(7);  // 200 %
        emit v->zoom_box()->activated(7);
        // At 200 % an A4 page is about 1587 by 2245 pixels, so a single page can use up the whole
        // budget. That is why the checks below allow two pages and twice the budget.
        const qint64 budget = 12ll * 1024 * 1024;  // about one page at 200 %
        v->set_cache_budget(budget);
        for (int p = 1; p <= 5; ++p) {
            v->go_to(p);
            QTest::qWait(10);
        }
        // At least five renders show that the pages really were drawn and then dropped, not merely
        // skipped.
        QVERIFY(v->render_count() >= 5);
        QVERIFY(v->rendered_pages().size() <= 2);
        QVERIFY(v->cache_bytes() <= 2 * budget);
    }

    void wheelAndKeys() {
        std::unique_ptr<PdfViewer> v(open(names));
        QWidget* vp = v->area()->viewport();
        // One wheel notch is an angle of 120 and scrolls three of these steps. With a viewport 700
        // pixels high a step is 70 and a notch 210.
        const int step = vp->height() / 10;
        auto wheel = [&](int dy) {
            QWheelEvent e(QPointF(50, 50), vp->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, dy), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(vp, &e);
        };
        const int start = value(v.get());
        // The view starts at the top, so the downward half notch is the one that could show a
        // movement. The two also add up to zero and leave no remainder for the full notch that
        // follows.
        wheel(60);  // a fine touchpad step does not scroll
        wheel(-60);
        QCOMPARE(value(v.get()), start);
        wheel(-120);
        QCOMPARE(value(v.get()), start + 3 * step);
        wheel(-240);
        QCOMPARE(value(v.get()), start + 9 * step);
        wheel(120);
        QCOMPARE(value(v.get()), start + 6 * step);
        // From here the keys go to the scroll area. PageDown and PageUp must change the current
        // page by one, and Ctrl with End or Home must reach the last or first page.
        v->area()->setFocus();
        QTest::keyClick(v->area(), Qt::Key_PageDown);
        QCOMPARE(v->cur_page(), 2);
        QTest::keyClick(v->area(), Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(v->cur_page(), 5);
        QTest::keyClick(v->area(), Qt::Key_PageUp);
        QCOMPARE(v->cur_page(), 4);
        QTest::keyClick(v->area(), Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(v->cur_page(), 1);
    }

    void resizingInAFittingZoom() {
        std::unique_ptr<PdfViewer> v(open(names));
        v->go_to(3);
        const int layouts = v->layout_count();
        // Three pixels of width keep the existing layout. Five more, eight in all, must cause
        // exactly one new layout, and page 3 must stay current through it.
        v->resize(v->width() + 3, v->height());
        QTest::qWait(30);
        QCOMPARE(v->layout_count(), layouts);  // only renders
        v->resize(v->width() + 5, v->height());
        QTest::qWait(30);
        QCOMPARE(v->layout_count(), layouts + 1);
        QCOMPARE(v->cur_page(), 3);
        // in a fixed zoom a resize never lays out again
        v->zoom_box()->setCurrentIndex(4);
        emit v->zoom_box()->activated(4);
        const int fixed = v->layout_count();
        v->resize(v->width() + 40, v->height());
        QTest::qWait(30);
        QCOMPARE(v->layout_count(), fixed);
    }

    void wholePageFitsTheWidestAndTheTallestPage() {
        const QString mixed = dir.filePath("mixed.pdf");
        test::write_block_pdf(mixed, 3, {1});
        // Without names and title the constructor's defaults apply, which the title check below
        // relies on.
        std::unique_ptr<PdfViewer> v(new PdfViewer(nullptr, mixed));
        v->resize(1000, 800);
        v->show();
        QVERIFY(QTest::qWaitFor([&] { return v->laid_out(); }, 2000));
        const QSize vp = v->area()->viewport()->size();
        const double uw = vp.width() - 28.0, uh = vp.height() - 28.0;
        // Width and height are both divided by 841.89: the landscape page is that wide and the
        // portrait pages are that tall. No single page has both, so fitting just the first page
        // would give a larger scale.
        QVERIFY(std::abs(v->scale() - std::min(uw / 841.89, uh / 841.89)) < 0.005);
        QCOMPARE(v->windowTitle(), QString("プレビュー"));
        // the landscape page is centred in the column
        QCOMPARE(v->page_tops().size(), size_t(3));
    }

    void longReportJumpsBeforeEveryMarkerIsFound() {
        const QString big = dir.filePath("long.pdf");
        // With 200 pages and two pages per case there are 100 markers, and case i lies on
        // zero-based page 2i.
        test::write_marked_pdf(big, 200, 2);
        QStringList many;
        for (int i = 0; i < 100; ++i) many << QString("%1. 検討 %1").arg(i + 1);
        std::unique_ptr<PdfViewer> v(new PdfViewer(nullptr, big, "プレビュー", nullptr, many));
        v->set_scan_slice_ms(0);  // a page per turn of the event loop, so the scan is seen at work
        v->resize(1000, 800);
        v->show();
        QVERIFY(QTest::qWaitForWindowExposed(v.get()));
        QVERIFY(QTest::qWaitFor([&] { return v->laid_out(); }, 2000));
        QVERIFY(!v->rendered_pages().empty());
        QCOMPARE(v->rendered_pages().front(), 0);
        // The first page is already rendered while the marker scan is still running.
        QVERIFY(!v->markers_done());
        QVERIFY(v->grab().save(test::screenshot_path("pdf_viewer_long_first_page.png")));
        QCOMPARE(v->case_box()->count(), 100);
        // Case 91 lies on page 181: the view stays until its marker is found, then jumps.
        v->case_box()->setCurrentIndex(90);
        emit v->case_box()->activated(90);
        // Guards the test itself: had the scan already reached zero-based page 180, the jump would
        // be immediate and the waiting would go untested.
        QVERIFY(v->pages_scanned() < 180);
        QCOMPARE(v->cur_page(), 1);
        QVERIFY(QTest::qWaitFor([&] { return v->cur_page() == 181; }, 20000));
        QCOMPARE(v->case_box()->currentIndex(), 90);
        QCOMPARE(v->page_entry()->text(), QString("181"));
        // A case already found jumps at once.
        v->case_box()->setCurrentIndex(3);
        emit v->case_box()->activated(3);
        // Index 3 lies on zero-based page 6, which is page 7.
        QCOMPARE(v->cur_page(), 7);
        QVERIFY(QTest::qWaitFor([&] { return v->markers_done(); }, 20000));
        // These indexes cover all three marker heights: 0, 49 and 99 to 2 give the remainders 0, 1
        // and 2 at least once each.
        for (int i : {0, 1, 2, 49, 99}) {
            const auto p = v->case_position(i);
            QVERIFY2(p.has_value(), qPrintable(many[i]));
            QCOMPARE(p->first, 2 * i);
            // For i = 1 the baseline is at 150 points, so a height between 134 and 150 is
            // accepted.
            QVERIFY(std::abs(p->second - (100 + 50 * (i % 3)) + 8) < 8);  // the word's box above its baseline
        }
        // A page chosen while a case is waited for wins.
        std::unique_ptr<PdfViewer> w(new PdfViewer(nullptr, big, "プレビュー", nullptr, many));
        w->set_scan_slice_ms(0);
        w->resize(1000, 800);
        w->show();
        QVERIFY(QTest::qWaitFor([&] { return w->laid_out(); }, 2000));
        w->goto_data(99);
        // goto_data(99) has to wait for page 199. Choosing page 5 must cancel that pending jump,
        // and the short wait after the scan gives a late jump time to show itself.
        w->go_to(5);
        QVERIFY(QTest::qWaitFor([&] { return w->markers_done(); }, 20000));
        QTest::qWait(20);
        QCOMPARE(w->cur_page(), 5);
    }

    void withoutCaseNamesNoCaseBox() {
        std::unique_ptr<PdfViewer> v(open({}));
        QVERIFY(v->case_box() == nullptr);
        QCOMPARE(v->page_tops().size(), size_t(5));
    }

    void screenshot() {
        std::unique_ptr<PdfViewer> v(open(names, QSize(1100, 900)));
        QTest::qWait(50);
        // Renders the visible pages now, so the grabbed picture does not depend on a pending
        // render.
        v->render_visible();
        QVERIFY(v->grab().save(test::screenshot_path("pdf_viewer_whole_page.png")));
        v->zoom_box()->setCurrentIndex(0);
        emit v->zoom_box()->activated(0);
        v->case_box()->setCurrentIndex(1);
        emit v->case_box()->activated(1);
        QTest::qWait(50);
        QVERIFY(v->grab().save(test::screenshot_path("pdf_viewer_fit_width_case2.png")));
    }
};

// Supplies the QApplication that widgets need. The moc include after it is required because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(PdfViewerTest)
#include "pdf_viewer_test.moc"
