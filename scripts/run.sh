#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds the program, prepares a ready demo program folder in
# the build tree and starts Vellumix there.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh
build=${BUILD_DIR:-build}
cmake --build "$build" --target demo-folder >/dev/null 2>&1 || true
cd "$build/program"
exec ./vellumix "$@"
