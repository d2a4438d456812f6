#!/usr/bin/env bash
# Installs what is missing, builds Morvalen for Linux and for Windows (mingw-w64), and runs
# every test: the Linux unit and end-to-end tests, the Windows tests under Wine, the same
# Linux tests once more against a build under AddressSanitizer and UndefinedBehaviorSanitizer
# (linux-asan), and a short run of every fuzz target over its corpus (fuzz).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=$(nproc)
presets=(linux windows linux-asan fuzz)
declare -A seconds
for preset in "${presets[@]}"; do
  echo "== $preset: configure and build"
  start=$SECONDS
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  seconds[$preset.build]=$((SECONDS - start))
done

status=0
for preset in "${presets[@]}"; do
  echo "== $preset: tests"
  start=$SECONDS
  ctest --preset "$preset" -j "$jobs" || status=1
  seconds[$preset.test]=$((SECONDS - start))
done

echo "== time in seconds (build, tests)"
for preset in "${presets[@]}"; do
  printf '%-12s %5s %5s\n' "$preset" "${seconds[$preset.build]}" "${seconds[$preset.test]}"
done
exit $status
