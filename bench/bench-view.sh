#!/usr/bin/env bash
# How fast the view of the chores comes up, and what --json costs. Not a test: it prints
# figures and judges nothing.
#
#   bash bench/bench-view.sh [RUNS]        (default 30 pairs)
#
# On a settings file of 200 tasks (bench/make_settings.py, none of them due), in pairs:
#   1. start to window mapped, under a private Xvfb server and a session bus: morvalen-tasks
#      against bench/gtk-table.c, the least a GTK 3 program does to map a window listing the
#      same rows (goal: within 1.3x);
#   2. start to end: morvalen-tasks --json against a silent run of morvalen on the same file
#      (goal: within 2x).
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-30}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "== building"
cmake --preset linux >/dev/null
cmake --build --preset linux --target morvalen morvalen-tasks morvalen_tasks_gtk >/dev/null
cc -O2 -o "$work/gtk-table" bench/gtk-table.c $(pkg-config --cflags --libs gtk+-3.0)
cc -O2 -o "$work/wait-mapped" bench/wait-mapped.c -lX11
mkdir -p "$work/view"
cp build/linux/morvalen build/linux/morvalen-tasks build/linux/morvalen-tasks-gtk.so "$work/view/"
python3 bench/make_settings.py 200 "$work/view/morvalen.ini"
# The yardstick's rows: the very cells the view shows.
"$work/view/morvalen-tasks" --json | python3 -c '
import json, sys
for t in json.load(sys.stdin)["tasks"]:
    print("\t".join([t["section"], t["text"], t["rhythm"], t["reminder"] or "-",
                     "since " + t["since"] if t["due"] else "no", t["next"]]))' >"$work/rows.tsv"

. bench/private-display.sh

echo "== measuring on $DISPLAY"
run() {
  python3 - "$runs" "$work" <<'PY'
import sys
sys.path.insert(0, "bench")
from pairing import mapped, pairs, whole
runs, work = int(sys.argv[1]), sys.argv[2]
pairs(runs, "start to window mapped, 200 tasks", "A morvalen-tasks", [f"{work}/view/morvalen-tasks"],
      "B minimal GTK 3 table", [f"{work}/gtk-table", f"{work}/rows.tsv"], lambda cmd: mapped(work, cmd))
pairs(runs, "start to end, 200 tasks", "A morvalen-tasks --json", [f"{work}/view/morvalen-tasks", "--json"],
      "B morvalen, silent run", [f"{work}/view/morvalen"], whole)
PY
}
if command -v dbus-run-session >/dev/null; then
  env -u DISPLAY dbus-run-session -- env DISPLAY="$DISPLAY" bash -c "$(declare -f run); runs=$runs work=$work run" \
    2> >(grep -v -e "^dbus-daemon" -e "^SpiRegistry" >&2)
else
  run
fi
