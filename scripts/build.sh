#!/usr/bin/env bash
# Configures and builds into build/ (preset "release" of CMakePresets.json;
# warnings are errors); the runnable program folder is build/bin/. With
# target names as arguments only those are built, otherwise the whole tree
# (tests and benchmarks too).
#
# BUILD_TYPE picks the CMake build type (RelWithDebInfo on a first build).
# A build type asked for that differs from the one build/ was configured
# with reconfigures build/; without BUILD_TYPE, build/ keeps its type.
set -euo pipefail
cd "$(dirname "$0")/.."
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cached=""
if [ -f build/build.ninja ] && [ -f build/CMakeCache.txt ]; then
  cached=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' build/CMakeCache.txt)
fi
if [ -z "$cached" ]; then
  BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}"
  cmake --preset release -DCMAKE_BUILD_TYPE="$BUILD_TYPE" "${launcher[@]}"
elif [ -n "${BUILD_TYPE:-}" ] && [ "$BUILD_TYPE" != "$cached" ]; then
  echo "build/ was configured as $cached; reconfiguring it as $BUILD_TYPE."
  cmake --preset release -DCMAKE_BUILD_TYPE="$BUILD_TYPE" "${launcher[@]}"
fi
targets=()
if [ $# -gt 0 ]; then
  targets=(--target "$@")
fi
cmake --build --preset release --parallel "${JOBS:-$(nproc)}" "${targets[@]}"
