#!/usr/bin/env bash
# Configures and builds the whole tree into build/ (preset "release" of
# CMakePresets.json; warnings are errors); the runnable program folder is
# build/bin/.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}"
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
if [ ! -f build/build.ninja ]; then
  cmake --preset release -DCMAKE_BUILD_TYPE="$BUILD_TYPE" "${launcher[@]}"
fi
cmake --build --preset release --parallel "${JOBS:-$(nproc)}"
