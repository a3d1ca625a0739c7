// Reading data files. The JSON reader on arrays of empty records, 10,000 to 200,000 of them: the
// time per record stays the same as the count grows. A list of cases far past the limit, refused
// at its first case too many. And the largest file each tool's reader accepts: 10,000 cases made
// from its sample file, read as its window reads them (parse, upgrade of every case, the file's
// own values). Files of small values just under the size limit. Each reports the file's size and
// the peak memory of one reading, measured in a child process ("peak_MiB", and "peak_per_byte"
// beside the file's size).
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstring>
#include <string>

#include "bench/reading/peak.h"
#include "core/data_file.h"
#include "tools/beam/beam_file.h"
#include "tools/bond/bond_file.h"
#include "tools/crane/crane_file.h"
#include "tools/liq/liq_file.h"
#include "tools/rcjoint/joint_file.h"
#include "tools/sbeam/sbeam_file.h"
#include "tools/settle/settle_file.h"
#include "tools/slab/slab_file.h"
#include "tools/stiff/stiff_case.h"

using namespace torvi;

namespace {

std::string repeated(const char* item, size_t n) {
    std::string s = "[";
    for (size_t i = 0; i < n; ++i) {
        if (i) s += ',';
        s += item;
    }
    return s + "]";
}

void report(benchmark::State& state, double file_bytes, double peak) {
    state.counters["file_MiB"] = file_bytes / (1024.0 * 1024.0);
    state.counters["peak_MiB"] = peak / (1024.0 * 1024.0);
    state.counters["peak_per_byte"] = peak / file_bytes;
}

void BM_EmptyRecords(benchmark::State& state) {
    const size_t n = size_t(state.range(0));
    const std::string text = repeated("{}", n);
    report(state, double(text.size()), bench::peak_rise_bytes([&] { benchmark::DoNotOptimize(read_json_text(text)); }));
    for (auto _ : state) benchmark::DoNotOptimize(read_json_text(text));
    state.counters["ns_per_record"] =
        benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EmptyRecords)->Arg(10000)->Arg(50000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);

// A data file of 200,000 empty cases: refused as soon as the 10,001st begins.
void BM_TooManyCasesRefused(benchmark::State& state) {
    const std::string text = "{\"cases\": " + repeated("{}", size_t(state.range(0))) + "}";
    auto refuse = [&] {
        try {
            read_json_text(text);
            state.SkipWithError("read");
        } catch (const JsonReadError&) {
        }
    };
    report(state, double(text.size()), bench::peak_rise_bytes(refuse));
    for (auto _ : state) refuse();
}
BENCHMARK(BM_TooManyCasesRefused)->Arg(200000)->Unit(benchmark::kMillisecond);

// Files just under the size limit (63 MB), read as a window reads a data file: the memory of the
// value is held to the file's size while reading, so a text of nothing but small values is read
// in a bounded multiple of its size or refused when it would take more.
std::string near_cap_text(const char* item) {
    const size_t most = size_t(MAX_FILE_BYTES) - size_t(1) * 1024 * 1024;
    const size_t n = (most - 16) / (std::strlen(item) + 1);
    return "{\"x\": " + repeated(item, n) + "}";
}

void BM_NearCapFile(benchmark::State& state, const char* item) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("near_cap.json"));
    {
        const std::string text = near_cap_text(item);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(text.data(), qint64(text.size())) != qint64(text.size()))
            state.SkipWithError("write");
    }
    bool refused = false;
    auto read = [&] {
        try {
            benchmark::DoNotOptimize(read_json_file(path));
            refused = false;
        } catch (const std::runtime_error&) {
            refused = true;
        }
    };
    report(state, double(QFileInfo(path).size()), bench::peak_rise_bytes(read));
    for (auto _ : state) read();
    state.counters["refused"] = refused ? 1 : 0;
}
BENCHMARK_CAPTURE(BM_NearCapFile, numbers, "0")->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_NearCapFile, empty_records, "{}")->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_NearCapFile, short_texts, "\"abc\"")->Iterations(3)->Unit(benchmark::kMillisecond);

QString sample(const char* rel) { return QDir(QStringLiteral(TORVI_SOURCE_DIR)).filePath(QString::fromLatin1(rel)); }

// 10,000 cases taken in turn from the sample file's cases, each with its own title, written as
// the tool writes its files; fewer when 10,000 would not fit in one file.
QString largest_file(const QTemporaryDir& dir, const char* rel, int indent) {
    const ojson d = read_json_file(sample(rel));
    const ojson& base = d.at("cases");
    const QString path = dir.filePath(QFileInfo(sample(rel)).fileName());
    for (size_t n = MAX_CASES; n > 0; n -= n / 10) {
        ojson out = d;
        out["cases"] = ojson::array();
        for (size_t i = 0; i < n; ++i) {
            ojson c = base[i % base.size()];
            c["title"] = "C" + std::to_string(i + 1);
            out["cases"].push_back(std::move(c));
        }
        try {
            write_json_file(path, out, indent);
            return path;
        } catch (const std::runtime_error&) {
        }
    }
    return path;
}

struct Reader {
    const char* tool;
    const char* sample;  // in the source tree
    int indent;          // of the tool's files
    size_t (*read)(const QString& path);  // as the window reads: the number of cases
};

const Reader READERS[] = {
    {"beam", "tests/calc/data/sample.rcb", 1, [](const QString& p) { return beam_file::read_rcb(p).cases.size(); }},
    {"sbeam", "tests/calc/data/sample.sbm", 1, [](const QString& p) { return sbeam_file::read_sbm(p).cases.size(); }},
    {"slab", "tests/calc/data/sample.rcs", 2, [](const QString& p) { return slab_file::read_rcs(p).cases.size(); }},
    {"crane", "tests/calc/data/sample.crn", 1, [](const QString& p) { return crane_file::read_crn(p).cases.size(); }},
    {"rcjoint", "tests/calc/data/sample.rcj", 1,
     [](const QString& p) { return rcjoint::read_joint_file(p).cases.size(); }},
    {"bond", "tests/fuzz/bond/good_sample_and_new.rcf", 1, [](const QString& p) { return bond::read_rcf(p).cases.size(); }},
    {"stiff", "tests/calc/data/sample.rbs", 1, [](const QString& p) { return stiff::read_rbs_file(p).cases.size(); }},
    {"settle", "tests/fuzz/settle/ok_sample.snk", 1, [](const QString& p) { return settle::read_snk(p).size(); }},
    {"liq", "tests/fuzz/liq/sample.liq", 1, [](const QString& p) { return liq::read_cases(p).size(); }},
};

void BM_LargestFile(benchmark::State& state, const Reader& r) {
    QTemporaryDir dir;
    const QString path = largest_file(dir, r.sample, r.indent);
    report(state, double(QFileInfo(path).size()), bench::peak_rise_bytes([&] { benchmark::DoNotOptimize(r.read(path)); }));
    for (auto _ : state) benchmark::DoNotOptimize(r.read(path));
    state.counters["cases"] = double(r.read(path));
    state.counters["us_per_case"] = benchmark::Counter(state.counters["cases"] * 1e-6,
                                                       benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

[[maybe_unused]] const bool registered = [] {
    for (const Reader& r : READERS)
        benchmark::RegisterBenchmark((std::string("BM_LargestFile/") + r.tool).c_str(), BM_LargestFile, r)
            ->Unit(benchmark::kMillisecond);
    return true;
}();

}  // namespace
