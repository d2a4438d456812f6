#!/usr/bin/env bash
# The cost of a silent run (Morvalen at login, nothing due), set against yardsticks on this
# machine, as ratios measured in one run:
#   - paired wall times and peak memory against a static empty program, against a
#     dynamically linked C program that only calls setlocale(LC_ALL, ""), and against a
#     static C program that reads and parses the same file once and decides the same due
#     tests (bench/parse_once.c);
#   - instruction counts under callgrind (where valgrind is installed) against that program;
#   - with --windows, the Windows build under Wine against an empty mingw program in the
#     same warmed prefix.
# Settings files of 10, 100, 200 and 1,000 task sections and one of 10 MB of comments are
# generated under build/bench. This is a measurement, not a test: it judges nothing, it only
# prints the figures and their ratios next to the goals.
#
# usage: bench/bench.sh [--runs N] [--encoding E] [--before EXE] [--windows]
#                       [--before-windows EXE] [EXE]
#   EXE               the Linux executable to measure (default build/linux/morvalen)
#   --before EXE      also measure another build (for example one of main), in the same run
#   --windows         also measure build/windows/morvalen.exe under Wine
#   --before-windows  another Windows build to measure beside it
#   --runs N          paired runs per figure (default 40)
#   --encoding E      the settings files in utf-8 or utf-16 (LE with its mark), with task
#                     names and texts beyond ASCII, instead of ASCII
# The runs see a fixed small environment: PATH, HOME and LANG (BENCH_LOCALE, default
# en_US.UTF-8), no display, empty input, so that no dialog is shown and the figures repeat.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

runs=40
exe=build/linux/morvalen
before=""
windows=0
before_win=""
encoding=()
while (($#)); do
  case $1 in
    --runs) runs=$2; shift 2 ;;
    --before) before=$2; shift 2 ;;
    --windows) windows=1; shift ;;
    --before-windows) before_win=$2; windows=1; shift 2 ;;
    --encoding) encoding=(--encoding "$2"); shift 2 ;;
    -h|--help) sed -n 2,25p "$0"; exit 0 ;;
    *) exe=$1; shift ;;
  esac
done
for e in "$exe" $before; do
  [ -x "$e" ] || { echo "bench: no executable at $e (build it first)" >&2; exit 2; }
done

out=$root/build/bench
bin=$out/bin
mkdir -p "$bin"
cc=${CC:-cc}
"$cc" -O2 -static -o "$bin/empty" bench/empty.c
"$cc" -O2 -o "$bin/setlocale" bench/setlocale.c
"$cc" -O2 -static -o "$bin/parse_once" bench/parse_once.c
"$cc" -O2 -static -o "$bin/pair" bench/pair.c

locale=${BENCH_LOCALE:-en_US.UTF-8}
clean_env=(env -i PATH=/usr/bin:/bin HOME="${HOME:-/root}" LANG="$locale")
have_valgrind=0
command -v valgrind >/dev/null && have_valgrind=1

# One folder per build and settings file: Morvalen reads morvalen.ini beside itself.
sizes=(10 100 200 1000)
work=$out/work
rm -rf "$work"
prepare() {  # prepare LABEL EXE
  local label=$1 program=$2
  for n in "${sizes[@]}" comments; do
    local dir=$work/$label/$n
    mkdir -p "$dir"
    cp "$program" "$dir/morvalen"
    if [ "$n" = comments ]; then
      python3 bench/make_settings.py "${encoding[@]}" --comments 10 "$dir/morvalen.ini"
    else
      python3 bench/make_settings.py "${encoding[@]}" "$n" "$dir/morvalen.ini"
    fi
  done
}
labels=(after)
prepare after "$exe"
if [ -n "$before" ]; then
  labels=(before after)
  prepare before "$before"
fi
# A file changed moments ago is read again on every call (its times could hide a change
# within one tick of the file system's clock); at login the settings file is older than that.
sleep 2.5

declare -A fig
pair() {  # pair KEY RUNS A... -- B...   stores KEY.wall_a, KEY.ratio, ...
  local key=$1 n=$2
  shift 2
  local line
  line=$("${clean_env[@]}" "$bin/pair" "$n" "$@")
  for kv in $line; do fig[$key.${kv%%=*}]=${kv#*=}; done
}
instructions() {  # instructions COMMAND...   prints the callgrind count
  "${clean_env[@]}" valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 </dev/null |
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}
div() { awk -v a="$1" -v b="$2" 'BEGIN { if (b == 0) print "-"; else printf "%.2f", a / b }'; }

echo "== Linux, locale $locale, $runs paired runs per figure, $(nproc) cores"
for label in "${labels[@]}"; do
  w=$work/$label
  echo "-- measuring $label"
  pair "$label.vs_empty" "$runs" "$w/10/morvalen" -- "$bin/empty"
  pair "$label.vs_setlocale" "$runs" "$w/10/morvalen" -- "$bin/setlocale"
  for n in "${sizes[@]}" comments; do
    local_runs=$runs
    [ "$n" = comments ] && local_runs=$(( runs < 15 ? runs : 15 ))
    [ "$label" = before ] && [ "$n" = 1000 ] && local_runs=$(( runs < 10 ? runs : 10 ))
    pair "$label.$n" "$local_runs" "$w/$n/morvalen" -- "$bin/parse_once" "$w/$n/morvalen.ini"
    if ((have_valgrind)) && [ "$n" != comments ] && [ "$n" != 100 ]; then
      fig[$label.$n.ir]=$(instructions "$w/$n/morvalen")
      fig[$label.$n.ir_floor]=$(instructions "$bin/parse_once" "$w/$n/morvalen.ini")
    fi
  done
done

# A row of the table: TITLE, GOAL, then for each build the figure fig[BUILD.FIELD] shown as
# KIND: ms, x (a ratio), kib, count, or ratio (of FIELD to OVER, worked out here).
row() {  # row TITLE GOAL KIND FIELD [OVER]
  local title=$1 goal=$2 kind=$3 field=$4 over=${5:-}
  printf '%-52s' "$title"
  for label in "${labels[@]}"; do printf ' %14s' "$(figure "$kind" "$label" "$field" "$over")"; done
  printf '   %s\n' "$goal"
}
figure() {  # figure KIND BUILD FIELD [OVER]
  local value=${fig[$2.$3]}
  case $1 in
    ms) printf '%.2f ms' "$value" ;;
    x) echo "${value}x" ;;
    kib) echo "$value KiB" ;;
    count) echo "$value" ;;
    ratio) echo "$(div "$value" "${fig[$2.$4]}")x" ;;
  esac
}

printf '\n%-52s' "measure"
for label in "${labels[@]}"; do printf ' %14s' "$label"; done
printf '   %s\n' "goal"
row "silent run, 10 tasks, wall" "" ms vs_setlocale.wall_a
row "  static empty program, wall" "" ms vs_empty.wall_b
row "  C program calling setlocale, wall" "" ms vs_setlocale.wall_b
row "  ratio to static empty program" "" x vs_empty.ratio
row "  ratio to setlocale program" "<= 1.25x" x vs_setlocale.ratio
row "silent run, 10 tasks, peak memory" "" kib vs_setlocale.peak_a
row "  static empty program, peak memory" "" kib vs_empty.peak_b
row "  setlocale program, peak memory" "" kib vs_setlocale.peak_b
row "  ratio to static empty program" "" ratio vs_empty.peak_a vs_empty.peak_b
row "  ratio to setlocale program" "<= 1.5x" ratio vs_setlocale.peak_a vs_setlocale.peak_b
for n in "${sizes[@]}" comments; do
  name="$n sections"
  [ "$n" = comments ] && name="10 MB of comments"
  goal=""
  [ "$n" = comments ] && goal="<= 2x"
  row "$name, wall" "" ms "$n.wall_a"
  row "  read-and-parse-once program, wall" "" ms "$n.wall_b"
  row "  wall ratio" "$goal" x "$n.ratio"
  row "  peak memory" "" kib "$n.peak_a"
  row "  peak memory ratio to that program" "" ratio "$n.peak_a" "$n.peak_b"
  if ((have_valgrind)) && [ "$n" != comments ] && [ "$n" != 100 ]; then
    row "  instructions" "" count "$n.ir"
    row "  read-and-parse-once program, instructions" "" count "$n.ir_floor"
    row "  instruction ratio" "<= 5x" ratio "$n.ir" "$n.ir_floor"
  fi
done

if ((windows)); then
  wine=/usr/lib/wine/wine64
  win_exe=$root/build/windows/morvalen.exe
  [ -x "$wine" ] && [ -f "$win_exe" ] || { echo "bench: no Wine or no Windows build" >&2; exit 2; }
  x86_64-w64-mingw32-gcc -O2 -mwindows -o "$bin/empty.exe" bench/empty.c
  clean_env+=(WINEPREFIX="$out/wine" WINEDEBUG=-all)
  # One wine server kept running for the whole measurement, started before the first
  # program: the prefix's services come up once and the prefix stays warm.
  mkdir -p "$out/wine"
  "${clean_env[@]}" wineserver -k 2>/dev/null || true
  "${clean_env[@]}" wineserver -p
  "${clean_env[@]}" "$wine" wineboot --init >/dev/null 2>&1 || true
  wlabels=(after)
  [ -n "$before_win" ] && wlabels=(before after)
  for label in "${wlabels[@]}"; do
    program=$win_exe
    [ "$label" = before ] && program=$before_win
    for form in iso us; do
      dir=$work/win-$label-$form
      mkdir -p "$dir"
      cp "$program" "$dir/morvalen.exe"
      if [ "$form" = us ]; then
        python3 bench/make_settings.py --us-dates 10 "$dir/morvalen.ini"
      else
        python3 bench/make_settings.py 10 "$dir/morvalen.ini"
      fi
    done
  done
  cp "$bin/empty.exe" "$work/empty.exe"
  "${clean_env[@]}" "$wine" "$work/empty.exe" || true
  loaded() { "${clean_env[@]}" WINEDEBUG=+loaddll "$wine" "$1" 2>&1 | grep -c 'Loaded' || true; }
  echo
  echo "== Windows build under Wine, 10 tasks, warmed prefix ($(loaded "$work/empty.exe") DLLs for the empty program)"
  for label in "${wlabels[@]}"; do
    for form in iso us; do
      dir=$work/win-$label-$form
      pair "win.$label.$form" "$runs" "$wine" "$dir/morvalen.exe" -- "$wine" "$work/empty.exe"
      printf '%-7s dates %-24s silent run %7.2f ms, empty %7.2f ms: ratio %sx (goal <= 1.3x), %s DLLs\n' \
        "$label" "$([ $form = iso ] && echo "2099-01-11 (ISO)" || echo "01/11/2099 (locale form)")" \
        "${fig[win.$label.$form.wall_a]}" "${fig[win.$label.$form.wall_b]}" \
        "${fig[win.$label.$form.ratio]}" "$(loaded "$dir/morvalen.exe")"
    done
  done
  "${clean_env[@]}" wineserver -k || true
fi
