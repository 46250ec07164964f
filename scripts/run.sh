#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program on the shipped
# default data in build/bin/.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh
exec ./build/bin/velto_plan "$@"
