// The stiffness engine: one calculation of the sample case, one upgrade of its stored form, and
// the reading of a Varnolt project of 1,000 beams (parse, project, one upgraded case per beam).
// The standard table comes from an empty temporary settings folder, so the defaults stand.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/data_file.h"
#include "tools/stiff/stiff_case.h"
#include "tools/stiff/stiff_std.h"

using namespace torvi;
using namespace torvi::stiff;

namespace {

// Points the settings folder at a fresh temporary folder once for the whole program.
const QTemporaryDir& settings_home() {
    static QTemporaryDir dir;
    static const bool set = [] {
        qputenv("APPDATA", dir.path().toUtf8());
        std_reset();
        return true;
    }();
    (void)set;
    return dir;
}

void BM_CalculateSample(benchmark::State& st) {
    settings_home();
    const ojson c = sample_cases().front();
    double phI = 0;
    for (auto _ : st) {
        Result r = calculate(c);
        phI = r.phI;
        benchmark::DoNotOptimize(r);
    }
    st.counters["phI"] = phI;
}
BENCHMARK(BM_CalculateSample)->Unit(benchmark::kMicrosecond);

void BM_UpgradeSample(benchmark::State& st) {
    settings_home();
    for (auto _ : st) {
        ojson c = upgrade_case(SAMPLE);
        benchmark::DoNotOptimize(c);
    }
}
BENCHMARK(BM_UpgradeSample)->Unit(benchmark::kMicrosecond);

// 1,000 beams of varied sections, walls, slabs and bars; every tenth beam is empty.
QString write_project(const QTemporaryDir& dir) {
    ojson beams = ojson::array();
    for (int k = 0; k < 1000; ++k) {
        ojson b = ojson::object();
        b["name"] = "G" + std::to_string(k + 1);
        b["b"] = k % 10 == 9 ? 0.0 : 300.0 + 10 * (k % 30);
        b["D"] = 600.0 + 10 * (k % 40);
        b["Fc"] = 21.0 + 3 * (k % 6);
        b["koshi_t"] = k % 3 == 0 ? 150.0 : 0.0;
        b["koshi_h"] = k % 3 == 0 ? 900.0 : 0.0;
        b["tare_t"] = k % 4 == 0 ? 150.0 : 0.0;
        b["tare_h"] = k % 4 == 0 ? 400.0 : 0.0;
        b["ba"] = 1000.0 + k % 500;
        b["ts"] = 150.0 + 10 * (k % 5);
        b["drop"] = k % 7 == 0 ? 50.0 : 0.0;
        b["top"] = ojson{{"n1", 4 + k % 3}, {"n2", k % 2}, {"n3", 0}, {"dia", 25 + 3 * (k % 3)}, {"dt", 80.0}};
        b["bot"] = ojson{{"n1", 4}, {"n2", 2}, {"n3", 0}, {"dia", 25}, {"dt", 80.0}};
        beams.push_back(std::move(b));
    }
    ojson p = ojson::object();
    p["title"] = "1000 beams";
    p["common"] = ojson{{"gamma", 23.0}, {"Ec", 0.0}, {"Es", 205000.0}, {"nu", 0.2}, {"kappa", 1.2},
                        {"wall_method", 4}, {"pitch_base", "最外径"}, {"aki_mode", "自動"}, {"aki_fixed", 37.5},
                        {"agg", 20.0}, {"include_sI", false}, {"pitch_table", nullptr}};
    p["beams"] = std::move(beams);
    const QString path = QDir(dir.path()).filePath("project.rbs");
    write_json_file(path, p, 1);
    return path;
}

void BM_ReadVarnolt1000(benchmark::State& st) {
    settings_home();
    QTemporaryDir dir;
    const QString path = write_project(dir);
    size_t n = 0;
    for (auto _ : st) {
        RbsFile f = read_rbs_file(path);
        n = f.cases.size();
        benchmark::DoNotOptimize(f);
    }
    st.counters["cases"] = static_cast<double>(n);
    st.counters["bytes"] = static_cast<double>(QFile(path).size());
}
BENCHMARK(BM_ReadVarnolt1000)->Unit(benchmark::kMillisecond);

}  // namespace
