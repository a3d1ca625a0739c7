#!/usr/bin/env bash
# Installs what is missing, builds TORVI and starts the launcher (arguments are passed on).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
source scripts/build-config.sh
torvi_configure "$BUILD"
cmake --build "$BUILD" -j"$JOBS" --target torvi
exec "$BUILD/torvi" "$@"
