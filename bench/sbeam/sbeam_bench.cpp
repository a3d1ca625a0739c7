// The steel calculation: a three-span member with automatic selection on every span, a data
// file of 100 cases read, upgraded and calculated, and the report HTML of that file.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "bench/sbeam/bench_file.h"
#include "common/case_results.h"
#include "core/data_file.h"
#include "tools/sbeam/sbeam_calc.h"
#include "tools/sbeam/sbeam_file.h"
#include "tools/sbeam/sbeam_report.h"

using namespace torvi;
using namespace torvi::sbeam;
using torvi::bench_sbeam::three_span_auto;
using torvi::bench_sbeam::write_100;

namespace {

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

// The same report from the results the window keeps from its last report (every case unchanged):
// the report writing alone.
void BM_Report100CaseFileFromKeptResults(benchmark::State& st) {
    use_std_table(std_defaults());
    QTemporaryDir dir;
    const sbeam_file::SbmData f = sbeam_file::read_sbm(write_100(dir));
    CaseResults<SteelResult> kept;
    const auto report = [&] {
        kept.begin("bench");
        const QString html = sbeam_report::build_report_html(f.cases, [&](size_t, const ojson& c) -> const SteelResult& {
            return kept.get(c, [](const ojson& k) { return calc_multi(k); });
        });
        kept.end();
        return html;
    };
    report();
    qsizetype chars = 0;
    for (auto _ : st) {
        const QString html = report();
        chars = html.size();
        benchmark::DoNotOptimize(chars);
    }
    st.counters["kchars"] = double(chars) / 1000;
}
BENCHMARK(BM_Report100CaseFileFromKeptResults)->Unit(benchmark::kMillisecond);

}  // namespace
