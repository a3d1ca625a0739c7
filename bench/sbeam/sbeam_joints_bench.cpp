// The steel beam window's list refresh after a calculation (refresh_marks) with the mark
// consistency, standard joint and joint adjustment windows shown, on the 100-case file of the
// engine benchmark: every case calculated once on a copy and handed to the three lists.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <QTreeWidget>

#include "bench/bench_app.h"
#include "bench/sbeam/bench_file.h"
#include "common/screen.h"
#include "tools/sbeam/sbeam_app.h"

using namespace torvi;

namespace {

struct Window {
    QTemporaryDir settings;
    QTemporaryDir dir;
    sbeam_app::SBeamApp w;
    Window() {
        qputenv("APPDATA", settings.path().toUtf8());
        sbeam::use_std_table(sbeam::std_defaults());
        w.init(QString());
        w.open_file(bench_sbeam::write_100(dir));
        w.show();
        w._mark_win->show_panel();
        w._std_win->show_panel();
        w._joint_win->show_panel();
        QCoreApplication::processEvents();
    }
};

void BM_RefreshMarks3Windows100Cases(benchmark::State& st) {
    bench::offscreen_app("sbeam_joints_bench");
    Window win;
    for (auto _ : st) win.w.refresh_marks();
    st.counters["sections"] = win.w.tv_joint_sec->topLevelItemCount();
    st.counters["std_rows"] = win.w.tv_std->topLevelItemCount();
    st.counters["mark_rows"] = win.w.tv_mark->topLevelItemCount();
}
BENCHMARK(BM_RefreshMarks3Windows100Cases)->Unit(benchmark::kMillisecond);

}  // namespace
