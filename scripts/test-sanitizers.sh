#!/usr/bin/env bash
# Builds the window and file tests with AddressSanitizer and UBSan into
# build-asan/ and runs them through CTest. Any sanitizer report fails the
# run: both sanitizers stop the test at their first finding.
#
#   ./scripts/test-sanitizers.sh            all window and file test folders
#   ./scripts/test-sanitizers.sh e2e app    only the folders named
set -euo pipefail
cd "$(dirname "$0")/.."

FOLDERS=(app controls e2e export filedlg import infoprint konfig materials matdat matform
         ordercmd orderfiles orderresults orderwin platform print print2 sammel)
if [ $# -gt 0 ]; then
  FOLDERS=("$@")
fi
folders_list=$(IFS=';'; echo "${FOLDERS[*]}")

SAN="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" \
  -DCMAKE_CXX_FLAGS="$SAN" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=TRUE \
  -DVELTO_TEST_FOLDERS="$folders_list" >/dev/null
cmake --build build-asan --parallel "${JOBS:-$(nproc)}"

# Qt and the font and display libraries below it keep some allocations
# until the process ends; those are suppressed by library, so that a leak
# in the program's own code is still reported.
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan-qt.supp:print_suppressions=0"
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=0:detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
cd build-asan
ctest --output-on-failure --parallel "${JOBS:-$(nproc)}" --timeout 1200
