#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
BUILD=${TORVI_BUILD_DIR:-build}
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTORVI_WERROR=ON >/dev/null
cmake --build "$BUILD" -j"$(nproc)"
# The Windows branches are type-checked against the real Win32 headers (mingw-w64, syntax only).
python3 scripts/check-windows.py "$BUILD" -j"$(nproc)"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$BUILD" --output-on-failure -j"$(nproc)"
# The readers and engines again under AddressSanitizer and UndefinedBehaviorSanitizer, with the
# fuzz corpora replayed (tests labelled "sanitized").
SAN=${TORVI_SANITIZE_BUILD_DIR:-$BUILD-sanitize}
cmake -S . -B "$SAN" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTORVI_SANITIZE=ON -DTORVI_BUILD_BENCH=OFF >/dev/null
cmake --build "$SAN" -j"$(nproc)" --target sanitized_tests
UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir "$SAN" -L sanitized --output-on-failure -j"$(nproc)"
