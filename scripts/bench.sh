#!/usr/bin/env bash
# Runs every benchmark executable built under $1/bench, one after the other,
# each writing its results as JSON next to it, then merges them into one
# table and into $2 (default build/bench/results.json).
#
# REPETITIONS (default 10, at least 10) repetitions of every benchmark, in
# random order within each program, each of at least MIN_TIME seconds
# (default 0.1): a burst of load from elsewhere on a shared machine then
# falls on one repetition of one row instead of a whole row, and the table
# shows each row's median with its minimum and maximum.
set -euo pipefail
build=${1:-build-bench}
results=${2:-build/bench/results.json}
repetitions=${REPETITIONS:-10}
min_time=${MIN_TIME:-0.1}
if [ "$repetitions" -lt 10 ]; then
  echo "bench.sh: REPETITIONS=$repetitions is below 10; using 10" >&2
  repetitions=10
fi
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$build/bench" "$(dirname "$results")"

outputs=()
# run NAME EXE ARGS...: one program, its JSON as $build/bench/NAME.json.
run() {
  local name=$1 exe=$2
  shift 2
  local out="$build/bench/$name.json"
  echo "== $name"
  QT_QPA_PLATFORM=offscreen "$exe" "$@" --benchmark_out="$out" --benchmark_out_format=json \
    --benchmark_repetitions="$repetitions" --benchmark_min_time="$min_time" \
    --benchmark_enable_random_interleaving=true --benchmark_display_aggregates_only=true
  outputs+=("$out")
}

while IFS= read -r exe; do
  name=$(basename "$exe")
  run "$name" "$exe"
  # llvmpipe takes its thread count once per process: its all-cores rows
  # come from a second run of the frame benchmark.
  if [ "$name" = bench_frames ]; then
    run bench_frames_peer_all_cores "$exe" --peer_threads=all
  fi
done < <(find "$build/bench" -type f -name 'bench_*' -perm -u+x | sort)
[ "${#outputs[@]}" -gt 0 ] || { echo "no benchmark built"; exit 1; }
echo
python3 "$here/bench_table.py" "$results" "${outputs[@]}"
