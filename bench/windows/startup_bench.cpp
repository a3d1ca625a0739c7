// Start-up of every tool and of the launcher, whole process: from starting the program to its
// first painted window (the program ends itself there when TORVI_EXIT_AFTER_PAINT is set),
// offscreen, with settings in an empty folder. Goals: 300 ms for a tool, 200 ms for the launcher.
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

void start_to_first_paint(benchmark::State& state, const char* key) {
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("TORVI_EXIT_AFTER_PAINT", "1");
    env.insert("TORVI_SITE_URL", "");
    env.insert("HOME", home.path());
    env.insert("APPDATA", home.path());
    const QStringList args = *key ? QStringList{"--tool", QString::fromLatin1(key)} : QStringList{};
    for (auto _ : state) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QStringLiteral(TORVI_EXE), args);
        if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            state.SkipWithError("the program did not end by itself with status 0");
            break;
        }
    }
}

}  // namespace

BENCHMARK_CAPTURE(start_to_first_paint, launcher, "")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(start_to_first_paint, slab, "slab")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(start_to_first_paint, beam, "beam")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(start_to_first_paint, sbeam, "sbeam")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(start_to_first_paint, crane, "crane")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(start_to_first_paint, settle, "settle")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(start_to_first_paint, liq, "liq")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(start_to_first_paint, bond, "bond")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(start_to_first_paint, stiff, "stiff")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(start_to_first_paint, rcjoint, "rcjoint")->Unit(benchmark::kMillisecond)->UseRealTime();
