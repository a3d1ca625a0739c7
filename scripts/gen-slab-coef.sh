#!/usr/bin/env bash
# Regenerates the plate coefficient table tools/slab/slab_coef_table.cpp from nothing and
# prints the generator's report (meshes, convergence, given rows, two methods). Not run in CI:
# it takes minutes. THREADS (default 4) sets the worker threads.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${TORVI_BUILD_DIR:-build}
if [ ! -f "$BUILD/CMakeCache.txt" ]; then
  cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$BUILD" -j"${JOBS:-5}" --target slab_coefgen
"$BUILD/tools/slab/coefgen/slab_coefgen" --out tools/slab/slab_coef_table.cpp --threads "${THREADS:-4}"
git --no-pager diff --stat -- tools/slab/slab_coef_table.cpp
"$BUILD/tools/slab/coefgen/slab_coefgen" --published
