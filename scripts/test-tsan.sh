#!/usr/bin/env bash
# Builds the kernel and its tests with ThreadSanitizer into build-tsan/
# (preset "tsan") and runs the kernel tests there (the parallel strategy
# runs, the worker, stops and frees during a run). Run by hand; CI does not
# run it.
#   scripts/test-tsan.sh [ctest -R pattern]   (default: the kernel's tests)
set -euo pipefail
cd "$(dirname "$0")/.."
PATTERN="${1:-^Kalvi}"
if [ ! -f build-tsan/build.ninja ]; then
  cmake --preset tsan
fi
cmake --build --preset tsan --parallel "${JOBS:-3}"
# Several workers per run even on a small machine; any report fails the run.
export KALVI_THREADS="${KALVI_THREADS:-4}"
export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1 second_deadlock_stack=1}"
export QT_QPA_PLATFORM=offscreen
ctest --preset tsan -j "${JOBS:-3}" -R "$PATTERN"
