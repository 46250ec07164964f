#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program on the shipped
# default data in build/bin/. The program is a window program: without a
# display, or with a Qt platform that shows no window, it is not built or
# started, and the way to run it is named.
set -euo pipefail
cd "$(dirname "$0")/.."
# A Qt platform without a screen (offscreen, as the tests set it, or
# minimal) counts as a display to the check below, but the program would
# run with its window shown nowhere.
case "${QT_QPA_PLATFORM:-}" in
  offscreen* | minimal*)
    cat >&2 <<MSG
QT_QPA_PLATFORM is set to "$QT_QPA_PLATFORM" (left from a test run?): the
program would start with no window shown. Unset it to start the program on
a display:

    unset QT_QPA_PLATFORM && ./scripts/run.sh
MSG
    exit 1
    ;;
esac
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  cat >&2 <<'MSG'
There is no display (neither DISPLAY nor WAYLAND_DISPLAY is set), so the
program cannot open its window. Start it from a desktop session, or on a
machine without one under a virtual display:

    apt-get install xvfb        (as root, or with sudo)
    xvfb-run -a -s "-screen 0 1024x768x24" ./scripts/run.sh
MSG
  exit 1
fi
./scripts/install-deps.sh
# The program, the kernel, the converter and the program folder's data
# only: scripts/test.sh builds the tests and benchmarks.
./scripts/build.sh velto_plan Kalvi KXDAT2CSV program_data
exec ./build/bin/velto_plan "$@"
