#!/usr/bin/env bash
# Runs every benchmark executable built under $1/bench, one after the other,
# each writing its results as JSON next to it, then merges them into one
# table and into $2 (default build/bench/results.json).
set -euo pipefail
build=${1:-build-bench}
results=${2:-build/bench/results.json}
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$build/bench" "$(dirname "$results")"
outputs=()
while IFS= read -r exe; do
  out="$build/bench/$(basename "$exe").json"
  echo "== $(basename "$exe")"
  # Five short repetitions of every benchmark in random order, kept as
  # medians: a burst of load from elsewhere on a shared machine then falls
  # on one repetition of one row instead of a whole row.
  QT_QPA_PLATFORM=offscreen "$exe" --benchmark_out="$out" --benchmark_out_format=json \
    --benchmark_repetitions=5 --benchmark_min_time=0.1 --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true
  outputs+=("$out")
done < <(find "$build/bench" -type f -name 'bench_*' -perm -u+x | sort)
[ "${#outputs[@]}" -gt 0 ] || { echo "no benchmark built"; exit 1; }
echo
python3 "$here/bench_table.py" "$results" "${outputs[@]}"
