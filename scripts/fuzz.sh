#!/usr/bin/env bash
# Runs every fuzz harness for a while (seconds each, 600 by default) with libFuzzer under
# AddressSanitizer and UndefinedBehaviorSanitizer (clang), starting from the corpus kept in
# tests/fuzz/corpus/<name>/. New inputs go to build-fuzz/corpus/<name>/, findings to
# build-fuzz/findings/<name>/; copy a finding into the kept corpus once it is mended.
# usage: bash scripts/fuzz.sh [seconds] [harness ...]
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_EACH=${1:-600}
shift || true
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
cmake --build "$BUILD" -j"$(nproc)" --target $(printf 'fuzz_%s_fuzzer ' "${names[@]}")
export ASAN_OPTIONS=detect_leaks=0:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
printf '%-16s %8s %10s %8s\n' harness seconds runs findings
for n in "${names[@]}"; do
  work="$BUILD/corpus/$n"; found="$BUILD/findings/$n"
  mkdir -p "$work" "$found"
  log="$BUILD/findings/$n.log"
  "$BUILD/fuzz/fuzz_${n}_fuzzer" -max_total_time="$SECONDS_EACH" -rss_limit_mb=4096 -max_len=262144 \
    -artifact_prefix="$found/" "$work" "tests/fuzz/corpus/$n" >"$log" 2>&1 || true
  runs=$(grep -Eo '#[0-9]+' "$log" | tail -n 1 | tr -d '#')
  printf '%-16s %8s %10s %8s\n' "$n" "$SECONDS_EACH" "${runs:-0}" "$(find "$found" -type f | wc -l)"
done
