#!/usr/bin/env bash
# Builds the window, file and kernel tests with AddressSanitizer and UBSan
# into build-asan/ and runs them through CTest. Any sanitizer report fails
# the run: both sanitizers stop the test at their first finding.
#
#   ./scripts/test-sanitizers.sh                 all window, file and kernel test folders
#   ./scripts/test-sanitizers.sh e2e app         only the folders named
#   ./scripts/test-sanitizers.sh order/window    one folder of tests/order
set -euo pipefail
cd "$(dirname "$0")/.."

FOLDERS=(app controls e2e export filedlg files import infoprint kernel konfig materials matdat matform
         order platform print run)
if [ $# -gt 0 ]; then
  FOLDERS=("$@")
fi
folders_list=$(IFS=';'; echo "${FOLDERS[*]}")

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
# Preset "sanitizers" of CMakePresets.json: build-asan/, the sanitizer flags
# and the sanitizer options of the test run. Qt and the font and display
# libraries below it keep some allocations until the process ends; those
# are suppressed by library (scripts/lsan-qt.supp), so that a leak in the
# program's own code is still reported.
cmake --preset sanitizers "${launcher[@]}" -DVELTO_TEST_FOLDERS="$folders_list" >/dev/null
cmake --build --preset sanitizers --parallel "${JOBS:-$(nproc)}"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
ctest --preset sanitizers --parallel "${JOBS:-$(nproc)}"
