#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through CTest
# (preset "release", the build CI runs: warnings are errors). Windows are
# tested headless.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
ctest --preset release --parallel "${JOBS:-$(nproc)}"
