#!/usr/bin/env bash
# Runs every fuzz target for as long as asked (seconds, each, all at once) and merges the
# inputs that reach new code into the corpus in tests/fuzz/corpus; commit what it adds.
#   bash scripts/fuzz.sh 600
# A failing input is kept as build/fuzz/fuzz-<target>-crash-* and ends the script with an
# error once every target has finished; replay it with build/fuzz/tests/fuzz/fuzz_<target> FILE.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:?usage: scripts/fuzz.sh SECONDS}

bash scripts/install-deps.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"

# Every target, named as in tests/fuzz/CMakeLists.txt: tests/fuzz/fuzz_<target>.cpp.
targets=()
for source in tests/fuzz/fuzz_*.cpp; do
  name=${source##*/fuzz_}
  targets+=("${name%.cpp}")
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
pids=()
for t in "${targets[@]}"; do
  mkdir -p "$work/$t"
  build/fuzz/tests/fuzz/fuzz_$t -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="build/fuzz/fuzz-$t-" "$work/$t" "tests/fuzz/corpus/$t" \
    >"$work/$t.log" 2>&1 &
  pids+=($!)
done

status=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  if wait "${pids[$i]}"; then
    before=$(ls "tests/fuzz/corpus/$t" | wc -l)
    build/fuzz/tests/fuzz/fuzz_$t -merge=1 "tests/fuzz/corpus/$t" "$work/$t" >"$work/$t.merge.log" 2>&1
    after=$(ls "tests/fuzz/corpus/$t" | wc -l)
    echo "$t: $(grep -o 'Done [0-9]* runs' "$work/$t.log"), corpus $before -> $after inputs"
  else
    status=1
    echo "$t: FAILED; the end of its log:"
    tail -n 40 "$work/$t.log"
  fi
done
exit $status
