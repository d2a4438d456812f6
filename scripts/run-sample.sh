#!/usr/bin/env bash
# Builds Morvalen for Linux, installs it with a copy of the sample settings into
# build/try (kept between runs, so the schedule you answer is remembered), and runs it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset linux >/dev/null
cmake --build --preset linux -j "$(nproc)" --target morvalen morvalen-tasks morvalen_gtk
# Installing never overwrites a morvalen.ini that is already there.
first_try=true
[ -e build/try/morvalen.ini ] && first_try=false
cmake --install build/linux --prefix build/try >/dev/null
# The sample's examples wait until the year 2100, so that an install asks nothing its user
# did not set up. This copy is for trying Morvalen out: its examples are due at once (none
# of them starts a command).
if $first_try; then
  sed -i 's/^DateRemind=2100-01-01$/DateRemind=/' build/try/morvalen.ini
fi
exec build/try/morvalen "$@"
