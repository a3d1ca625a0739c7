/*
 * Times parse_number and natural_key, each on one short fixed string.
 */
#include <benchmark/benchmark.h>

#include "core/numbers.h"
#include "core/text.h"

static void BM_ParseNumber(benchmark::State& state) {
    // Full-width digits and point between spaces, not plain ASCII; built outside the timed loop.
    const QString text = QStringLiteral(" １２．５ ");
    for (auto _ : state) benchmark::DoNotOptimize(torvi::parse_number(text));
}
BENCHMARK(BM_ParseNumber);

static void BM_NaturalKey(benchmark::State& state) {
    const QString text = QStringLiteral("検討ケース12-3b");
    for (auto _ : state) benchmark::DoNotOptimize(torvi::natural_key(text));
}
BENCHMARK(BM_NaturalKey);
