// The slab engine on the sample case, and a 500-case file through reader, engine and writer.
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "tools/slab/slab_file.h"

using namespace torvi;

static void BM_CalculateSample(benchmark::State& state) {
    slab::SlabInput c = slab::sample_case();  // its properties from the slab concrete table
    c.rebar_table = slab::default_rebar_table();
    for (auto _ : state) benchmark::DoNotOptimize(slab::calculate(c));
}
BENCHMARK(BM_CalculateSample);

static void BM_File500(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("big.rcs");
    std::vector<slab::SlabInput> cases(500, slab::sample_case());
    slab_file::write_rcs(path, cases, slab::default_rebar_table(), 1.0);
    state.counters["file_bytes"] = double(QFileInfo(path).size());
    for (auto _ : state) {
        const slab_file::RcsData d = slab_file::read_rcs(path);
        ojson out = ojson::array();
        for (const auto& c : d.cases) out.push_back(slab::to_json(slab::calculate(c)));
        benchmark::DoNotOptimize(dump_json(out, -1));
    }
}
BENCHMARK(BM_File500)->Unit(benchmark::kMillisecond);

// The parse alone of the same file, for comparison with the whole road.
static void BM_File500ParseOnly(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("big.rcs");
    std::vector<slab::SlabInput> cases(500, slab::sample_case());
    slab_file::write_rcs(path, cases, slab::default_rebar_table(), 1.0);
    for (auto _ : state) benchmark::DoNotOptimize(read_json_file(path));
}
BENCHMARK(BM_File500ParseOnly)->Unit(benchmark::kMillisecond);

// The reader alone (parse, from_dict of every case, the bar table).
static void BM_File500ReadOnly(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("big.rcs");
    std::vector<slab::SlabInput> cases(500, slab::sample_case());
    slab_file::write_rcs(path, cases, slab::default_rebar_table(), 1.0);
    for (auto _ : state) benchmark::DoNotOptimize(slab_file::read_rcs(path));
}
BENCHMARK(BM_File500ReadOnly)->Unit(benchmark::kMillisecond);
