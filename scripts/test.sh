#!/usr/bin/env bash
# Installs what is missing, builds Morvalen for Linux and for Windows (mingw-w64), and runs
# every test: the Linux unit and end-to-end tests, and the Windows tests under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=$(nproc)
for preset in linux windows; do
  echo "== $preset: configure and build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
done

status=0
for preset in linux windows; do
  echo "== $preset: tests"
  ctest --preset "$preset" -j "$jobs" || status=1
done
exit $status
