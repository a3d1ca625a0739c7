// torvi-calc on files of many cases: the whole process per case and its peak memory, beside the
// engine's own time per case in this process. The files hold 10,000 cases taken in turn from a
// sample file (100 for the crane, whose engine takes milliseconds a case). "ms_per_case" is the
// process's wall time over the cases; "peak_MiB" its peak resident size (from the system), also
// as "peak_per_byte" of the file. TORVI_CALC names another torvi-calc to measure (for figures
// before a change). The process runs need <spawn.h> and wait4 (Linux); elsewhere only the
// engine benchmarks are built.
#include <benchmark/benchmark.h>

#if __has_include(<spawn.h>) && __has_include(<sys/resource.h>)
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#define TORVI_BENCH_PROCESS 1
extern char** environ;
#endif

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>

#include "common/conditions/judge.h"
#include "core/data_file.h"
#include "tools/beam/beam_calc.h"
#include "tools/beam/beam_file.h"
#include "tools/bond/bond_calc.h"
#include "tools/bond/bond_file.h"
#include "tools/crane/crane_calc.h"
#include "tools/rcjoint/joint_calc.h"
#include "tools/rcjoint/joint_file.h"

using namespace torvi;

namespace {

QString sample(const char* rel) { return QDir(QStringLiteral(TORVI_SOURCE_DIR)).filePath(QString::fromLatin1(rel)); }

#ifdef TORVI_BENCH_PROCESS
void write_many_cases(const QString& path, const char* rel, size_t n) {
    const ojson d = read_json_file(sample(rel));
    ojson out = d;
    out["cases"] = ojson::array();
    for (size_t i = 0; i < n; ++i) {
        ojson c = d.at("cases")[i % d.at("cases").size()];
        c["title"] = "C" + std::to_string(i + 1);
        out["cases"].push_back(std::move(c));
    }
    write_json_file(path, out, 1);
}

// n cases taken in turn from the sample file's cases, each with its own title. The file is made
// in a child process: the memory of making it would otherwise stay with this process, and a
// process it starts begins its peak resident size from there.
QString many_cases(const QTemporaryDir& dir, const char* rel, size_t n) {
    const QString path = dir.filePath(QString::number(n) + "_" + QFileInfo(sample(rel)).fileName());
    const pid_t pid = fork();
    if (pid != 0) {
        if (pid > 0) waitpid(pid, nullptr, 0);
        return path;
    }
    try {
        write_many_cases(path, rel, n);
    } catch (...) {
        _exit(1);
    }
    _exit(0);
}

std::string calc_program() {
    const char* other = std::getenv("TORVI_CALC");
    return other && *other ? other : TORVI_CALC_EXE;
}

struct Run {
    double seconds = 0;
    double peak_bytes = 0;
    int status = -1;
};

// One torvi-calc process, its output thrown away.
Run run_calc(const std::string& key, const QString& file) {
    const std::string program = calc_program();
    const std::string path = file.toStdString();
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(key.c_str()), const_cast<char*>(path.c_str()),
                    nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    Run r;
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ) == 0) {
        rusage use{};
        wait4(pid, &r.status, 0, &use);
        r.peak_bytes = double(use.ru_maxrss) * 1024.0;
    }
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    posix_spawn_file_actions_destroy(&actions);
    return r;
}

void BM_CalcProcess(benchmark::State& state, const char* key, const char* rel) {
    QTemporaryDir dir;
    const size_t n = size_t(state.range(0));
    const QString path = many_cases(dir, rel, n);
    double peak = 0;
    for (auto _ : state) {
        const Run r = run_calc(key, path);
        if (r.status != 0) state.SkipWithError("torvi-calc failed");
        state.SetIterationTime(r.seconds);
        peak = r.peak_bytes;
    }
    const double file = double(QFileInfo(path).size());
    state.counters["cases"] = double(n);
    state.counters["file_MiB"] = file / (1024.0 * 1024.0);
    state.counters["peak_MiB"] = peak / (1024.0 * 1024.0);
    state.counters["peak_per_byte"] = peak / file;
    state.counters["ms_per_case"] =
        benchmark::Counter(double(n) * 1e-3, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK_CAPTURE(BM_CalcProcess, beam, "beam", "tests/calc/data/sample.rcb")
    ->Arg(10000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CalcProcess, rcjoint, "rcjoint", "tests/calc/data/sample.rcj")
    ->Arg(10000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CalcProcess, bond, "bond", "tests/fuzz/bond/good_sample_and_new.rcf")
    ->Arg(10000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CalcProcess, crane, "crane", "tests/calc/data/sample.crn")
    ->Arg(100)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
#endif

// The engine alone on the same cases, read once before timing: what torvi-calc's own work per
// case is compared with.
void BM_Engine(benchmark::State& state, std::function<std::function<void()>()> make) {
    const std::function<void()> one_case = make();
    for (auto _ : state) one_case();
}
BENCHMARK_CAPTURE(BM_Engine, beam, [] {
    beam_file::RcbData d = beam_file::read_rcb(sample("tests/calc/data/sample.rcb"));
    ojson c = d.cases.at(0);
    c["rebar_table"] = d.rebar_table;
    c["auto_rebar"] = d.auto_rebar;
    return std::function<void()>([c]() mutable { benchmark::DoNotOptimize(beam::calculate(c)); });
})->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Engine, rcjoint, [] {
    const std::vector<ojson> cases = rcjoint::read_joint_file(sample("tests/calc/data/sample.rcj")).cases;
    return std::function<void()>([cases, i = size_t(0)]() mutable {
        try {
            benchmark::DoNotOptimize(rcjoint::calculate(cases[i++ % cases.size()], judge::LIMIT));
        } catch (const std::exception&) {
        }
    });
})->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Engine, bond, [] {
    const std::vector<ojson> cases = bond::read_rcf(sample("tests/fuzz/bond/good_sample_and_new.rcf")).cases;
    return std::function<void()>([cases, i = size_t(0)]() mutable {
        try {
            benchmark::DoNotOptimize(bond::calculate(cases[i++ % cases.size()]));
        } catch (const std::exception&) {
        }
    });
})->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Engine, crane, [] {
    const ojson c = crane_file::read_crn(sample("tests/calc/data/sample.crn")).cases.at(0);
    return std::function<void()>([c] { benchmark::DoNotOptimize(crane::calculate(c)); });
})->Unit(benchmark::kMillisecond);

}  // namespace
