#!/usr/bin/env bash
# How fast Morvalen's first desktop dialog comes up, and that a run with nothing due stays
# as cheap as before. Not a test: it prints figures and judges nothing.
#
#   bash bench/bench-dialog.sh [RUNS]        (default 30 pairs)
#
# Under a private Xvfb server (and a session bus, as on a desktop), in pairs A B A B ...:
#   1. start to dialog mapped: Morvalen with one due task, against bench/gtk-message.c, the
#      least a GTK 3 program does to show one message dialog (goal: within 1.2x);
#   2. a silent run (nothing due) of this tree's build, against the build of BASELINE_REF
#      (default: main), made from `git archive` in a temporary folder.
# The ratio is taken pair by pair, so that a machine whose speed drifts does not bias it.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-30}
baseline_ref=${BASELINE_REF:-main}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "== building: this tree, the yardstick, and $baseline_ref"
cmake --preset linux >/dev/null
cmake --build --preset linux --target morvalen morvalen_gtk >/dev/null
cc -O2 -o "$work/gtk-message" bench/gtk-message.c $(pkg-config --cflags --libs gtk+-3.0)
cc -O2 -o "$work/wait-mapped" bench/wait-mapped.c -lX11
mkdir -p "$work/base-src"
git archive "$baseline_ref" | tar -x -C "$work/base-src"
cmake -S "$work/base-src" -B "$work/base-build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DMORVALEN_BUILD_TESTS=OFF >/dev/null
cmake --build "$work/base-build" --target morvalen >/dev/null

# Program folders: one due task for the dialog; nothing due for the silent runs.
mkdir -p "$work/due" "$work/silent" "$work/base"
cp build/linux/morvalen build/linux/morvalen-gtk.so "$work/due/"
printf '[Backup]\nDateType=day\n' >"$work/due/morvalen.ini"
cp build/linux/morvalen build/linux/morvalen-gtk.so "$work/silent/"
cp "$work/base-build/morvalen" "$work/base/"
for d in silent base; do printf '[Later]\nDateType=day\nDateRemind=2099-01-01\n' >"$work/$d/morvalen.ini"; done

. bench/private-display.sh

echo "== measuring on $DISPLAY"
if command -v dbus-run-session >/dev/null; then
  # The bus and the accessibility services it starts get no display (they would outlive
  # it and complain), and what they say about their start is left out.
  env -u DISPLAY dbus-run-session -- env DISPLAY="$DISPLAY" \
    python3 bench/dialog_pairs.py "$runs" "$work" 2> >(grep -v -e "^dbus-daemon" -e "^SpiRegistry" >&2)
else
  python3 bench/dialog_pairs.py "$runs" "$work"
fi
