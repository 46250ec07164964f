#!/usr/bin/env bash
# Builds the kernel and its tests with ThreadSanitizer into build-tsan/ and
# runs the kernel tests there (the parallel strategy runs, the worker, stops
# and frees during a run). Run by hand; CI does not run it.
#   scripts/test-tsan.sh [ctest -R pattern]   (default: the kernel's tests)
set -euo pipefail
cd "$(dirname "$0")/.."
PATTERN="${1:-^Kalvi}"
if [ ! -f build-tsan/build.ninja ]; then
  cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS="-fsanitize=thread -fno-omit-frame-pointer" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" \
    -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=thread"
fi
cmake --build build-tsan --target kernel_tests Kalvi --parallel "${JOBS:-3}"
cd build-tsan
# Several workers per run even on a small machine; any report fails the run.
export KALVI_THREADS="${KALVI_THREADS:-4}"
export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1 second_deadlock_stack=1}"
export QT_QPA_PLATFORM=offscreen
ctest --output-on-failure --timeout 1800 -j "${JOBS:-3}" -R "$PATTERN"
