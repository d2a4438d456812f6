#!/usr/bin/env bash
# Builds Morvalen for Linux, installs it with a copy of the sample settings into
# build/try (kept between runs, so the schedule you answer is remembered), and runs it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset linux >/dev/null
cmake --build --preset linux -j "$(nproc)" --target morvalen morvalen-tasks morvalen_gtk
# Installing never overwrites a morvalen.ini that is already there.
cmake --install build/linux --prefix build/try >/dev/null
exec build/try/morvalen "$@"
