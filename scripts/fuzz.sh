#!/usr/bin/env bash
# Runs every fuzz harness for a while (seconds each, 600 by default) with libFuzzer under
# AddressSanitizer and UndefinedBehaviorSanitizer (clang), starting from the corpus kept in
# tests/fuzz/corpus/<name>/. New inputs go to build-fuzz/corpus/<name>/, findings (crashes, failed
# checks, timeouts, memory blow-ups) to build-fuzz/findings/<name>/ with the run's log beside them;
# copy a finding into the kept corpus once it is mended. The command fails when a run found
# anything. Inputs that took more than 10 s (slow-unit-*) are kept there too and counted apart:
# they are worth a look, not a failure.
# usage: bash scripts/fuzz.sh [seconds] [harness ...]
# environment: TORVI_FUZZ_JOBS (harnesses run at once and build jobs; all cores by default),
#   TORVI_FUZZ_MAX_LEN (largest input in bytes, 65536), TORVI_FUZZ_TIMEOUT (seconds one input may
#   take before it counts as a hang, 120), TORVI_FUZZ_BUILD_DIR (build-fuzz).
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_EACH=${1:-600}
shift || true
JOBS=${TORVI_FUZZ_JOBS:-$(nproc)}
# Larger inputs only slow the runs down: every reader's limits are met well below this size.
MAX_LEN=${TORVI_FUZZ_MAX_LEN:-65536}
TIMEOUT=${TORVI_FUZZ_TIMEOUT:-120}
bash scripts/install-deps.sh
if ! command -v clang++ >/dev/null || ! dpkg-query -W -f='${Status}' libclang-rt-14-dev 2>/dev/null | grep -q "ok installed"; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends clang libclang-rt-14-dev </dev/null
fi
BUILD=${TORVI_FUZZ_BUILD_DIR:-build-fuzz}
CC=clang CXX=clang++ cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTORVI_FUZZ=ON -DTORVI_SANITIZE=ON \
  -DTORVI_BUILD_BENCH=OFF >/dev/null
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for d in tests/fuzz/corpus/*/; do names+=("$(basename "$d")"); done
fi
cmake --build "$BUILD" -j"$JOBS" --target $(printf 'fuzz_%s_fuzzer ' "${names[@]}")
export ASAN_OPTIONS=detect_leaks=0:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# Findings of this run are the files written after this mark; earlier ones stay where they are.
stamp="$BUILD/findings/.run"
mkdir -p "$BUILD/findings"
touch "$stamp"

run_one() {
  local n=$1 work="$BUILD/corpus/$1" found="$BUILD/findings/$1"
  # The harness's own dictionary of tokens, else the one of JSON and of values that break numbers.
  local dict="tests/fuzz/dict/$n.dict"
  [ -f "$dict" ] || dict=tests/fuzz/dict/json.dict
  mkdir -p "$work" "$found"
  "$BUILD/fuzz/fuzz_${n}_fuzzer" -max_total_time="$SECONDS_EACH" -timeout="$TIMEOUT" -rss_limit_mb=2048 \
    -max_len="$MAX_LEN" -dict="$dict" -print_final_stats=1 -artifact_prefix="$found/" "$work" \
    "tests/fuzz/corpus/$n" >"$found.log" 2>&1 || true
}

for n in "${names[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$JOBS" ]; do wait -n || true; done
  run_one "$n" &
done
wait

total=0
printf '%-16s %8s %10s %8s %6s\n' harness seconds runs findings slow
for n in "${names[@]}"; do
  log="$BUILD/findings/$n.log"
  runs=$(grep -Eo '^stat::number_of_executed_units: *[0-9]+' "$log" | grep -Eo '[0-9]+$' || true)
  [ -n "$runs" ] || runs=$(grep -Eo '^#[0-9]+' "$log" | tail -n 1 | tr -d '#' || true)
  found=$(find "$BUILD/findings/$n" -type f -newer "$stamp" ! -name 'slow-unit-*' | wc -l)
  slow=$(find "$BUILD/findings/$n" -type f -newer "$stamp" -name 'slow-unit-*' | wc -l)
  total=$((total + found))
  printf '%-16s %8s %10s %8s %6s\n' "$n" "$SECONDS_EACH" "${runs:-0}" "$found" "$slow"
done
if [ "$(find "$BUILD/findings" -mindepth 2 -type f -newer "$stamp" | wc -l)" -gt 0 ]; then
  echo "findings and slow units (reproduce with $BUILD/fuzz/fuzz_<name>_fuzzer <file>):"
  find "$BUILD/findings" -mindepth 2 -type f -newer "$stamp" | sort
fi
[ "$total" -eq 0 ]
