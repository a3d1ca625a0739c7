// The report preview: from a 200-page PDF with 100 case markers on disk to the first painted
// page of the viewer, constructed and shown offscreen.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEvent>
#include <QTemporaryDir>

#include "bench/bench_app.h"
#include "common/pdf_viewer.h"
#include "tests/common/report_fixtures.h"

using namespace torvi;

namespace {

QApplication& app() { return bench::offscreen_app("preview_bench"); }

// Notes the first paint of the page column once a page has been rendered for it.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(PdfViewer* v) : v_(v) { v->canvas()->installEventFilter(this); }
    bool painted = false;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint && !v_->rendered_pages().empty()) painted = true;
        return false;
    }

private:
    PdfViewer* v_;
};

void BM_PreviewFirstPage200Pages(benchmark::State& st) {
    app();
    static QTemporaryDir dir;
    static const QString pdf = [] {
        const QString p = dir.filePath("long.pdf");
        test::write_marked_pdf(p, 200, 2);
        return p;
    }();
    QStringList names;
    for (int i = 0; i < 100; ++i) names << QStringLiteral("%1. 検討 %1").arg(i + 1);
    for (auto _ : st) {
        auto* v = new PdfViewer(nullptr, pdf, QStringLiteral("プレビュー"), nullptr, names);
        PaintWatch watch(v);
        v->resize(1000, 800);
        v->show();
        while (!watch.painted) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        st.PauseTiming();
        delete v;
        QCoreApplication::processEvents();
        st.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(BM_PreviewFirstPage200Pages)->Unit(benchmark::kMillisecond)->Iterations(10);
