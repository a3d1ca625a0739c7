#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
#   TORVI_JOBS  how many compile and test jobs run at once (default: the number of processors)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
source scripts/build-config.sh
torvi_configure "$BUILD"
cmake --build "$BUILD" -j"$JOBS"
# The readers and engines are tested again under AddressSanitizer and UndefinedBehaviorSanitizer,
# with the fuzz corpora replayed (tests labelled "sanitized"), in a build of their own. The
# sanitizers' own code trips GCC's flow warnings, so that build does not turn warnings into
# errors; the build above does.
SAN=${TORVI_SANITIZE_BUILD_DIR:-$BUILD-sanitize}
torvi_configure "$SAN" -DTORVI_WERROR=OFF -DTORVI_SANITIZE=ON -DTORVI_BUILD_BENCH=OFF
cmake --build "$SAN" -j"$JOBS" --target sanitized_tests
# The Windows branches are type-checked against the real Win32 headers (mingw-w64, syntax only)
# beside the two test runs, whose window tests and longest replays leave processors idle.
python3 scripts/check-windows.py "$BUILD" -j"$JOBS" >"$BUILD/windows-check.log" 2>&1 &
windows_check=$!
export QT_QPA_PLATFORM=offscreen
tests=0
ctest --test-dir "$BUILD" --output-on-failure -j"$JOBS" || tests=$?
UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir "$SAN" -L sanitized --output-on-failure -j"$JOBS" || tests=$?
windows=0
wait "$windows_check" || windows=$?
cat "$BUILD/windows-check.log"
if [ "$tests" -ne 0 ] || [ "$windows" -ne 0 ]; then exit 1; fi
