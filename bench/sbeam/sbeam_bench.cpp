// The steel calculation: a three-span member with automatic selection on every span, a data
// file of 100 cases read, upgraded and calculated, and the report HTML of that file.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "core/data_file.h"
#include "tools/sbeam/sbeam_calc.h"
#include "tools/sbeam/sbeam_file.h"
#include "tools/sbeam/sbeam_report.h"

using namespace torvi;
using namespace torvi::sbeam;

namespace {

ojson uni(double A, double w, bool weak = false) {
    ojson l{{"shape", "uni"}, {"prm", {{"A", A}, {"w", w}}}, {"both", false}, {"desc", ""}};
    if (weak) l["weak"] = true;
    return l;
}

ojson three_span_auto() {
    ojson c = new_case_multi("B1");
    c["bolt_std"] = false;
    c["spans"] = ojson::array();
    const double Ls[] = {6.0, 7.2, 5.4};
    for (double L : Ls) {
        ojson s = new_span(L);
        s["lb"] = L / 2;
        s["loads"] = ojson::array({uni(2.5, 6.0)});
        c["spans"].push_back(s);
    }
    sync_axes(c);
    return c;
}

void BM_CalcMulti3SpanAuto(benchmark::State& st) {
    use_std_table(std_defaults());
    const ojson c = three_span_auto();
    int passes = 0;
    for (auto _ : st) {
        SteelResult r = calc_multi(c);
        passes = r.passes;
        benchmark::DoNotOptimize(r);
    }
    st.counters["passes"] = passes;
}
BENCHMARK(BM_CalcMulti3SpanAuto)->Unit(benchmark::kMillisecond);

// 100 cases of mixed kinds: automatic and fixed sizes, weak-axis loads, wind beams with weak-axis
// supports, cantilevers.
QString write_100(const QTemporaryDir& dir) {
    ojson cases = ojson::array();
    for (int k = 0; k < 100; ++k) {
        ojson c = k % 4 == 0 ? sample_case_weak() : three_span_auto();
        c["title"] = "B" + std::to_string(k + 1);
        if (k % 4 == 1) c["spans"][1]["size"] = "H-400x200x8x13";
        if (k % 4 == 2) {
            c["member"] = "耐風梁";
            for (auto& s : c["spans"]) {
                s["n_sup"] = 2;
                s["loads"] = ojson::array({uni(2.0, 1.0, true)});
            }
        }
        if (k % 4 == 3) c["cantilever"] = "両端";
        cases.push_back(c);
    }
    ojson d = ojson::object();
    d["app"] = "SBeam";
    d["version"] = 2;
    d["cases"] = cases;
    d["floor_loads"] = ojson::array();
    d["std_joint"] = std_table_json(std_defaults());
    d["judge_limit"] = 1.0;
    d["fb_c_mode"] = "simple";
    const QString path = dir.filePath("bench.sbm");
    write_json_file(path, d, 1);
    return path;
}

void BM_CalcMulti100CaseFile(benchmark::State& st) {
    use_std_table(std_defaults());
    QTemporaryDir dir;
    const QString path = write_100(dir);
    int errors = 0, ok = 0;
    for (auto _ : st) {
        const ojson d = read_envelope(path);
        errors = ok = 0;
        for (const auto& stored : d["cases"]) {
            try {
                ok += calc_multi(upgrade_case(stored)).all_ok;
            } catch (const std::exception&) {
                ++errors;
            }
        }
        benchmark::DoNotOptimize(ok);
    }
    st.counters["errors"] = errors;
    st.counters["all_ok"] = ok;
}
BENCHMARK(BM_CalcMulti100CaseFile)->Unit(benchmark::kMillisecond);

// The whole report of the 100-case file as the window makes it: the file read, every case
// calculated afresh and written with its figures.
void BM_Report100CaseFile(benchmark::State& st) {
    use_std_table(std_defaults());
    QTemporaryDir dir;
    const QString path = write_100(dir);
    qsizetype chars = 0;
    for (auto _ : st) {
        const sbeam_file::SbmData f = sbeam_file::read_sbm(path);
        const QString html = sbeam_report::build_report_html(f.cases);
        chars = html.size();
        benchmark::DoNotOptimize(chars);
    }
    st.counters["kchars"] = double(chars) / 1000;
}
BENCHMARK(BM_Report100CaseFile)->Unit(benchmark::kMillisecond);

}  // namespace
