#!/usr/bin/env bash
# Runs every benchmark executable built under $1/bench, one after the other.
set -euo pipefail
build=${1:-build-bench}
mkdir -p "$build/bench"
found=0
while IFS= read -r exe; do
  found=1
  echo "== $(basename "$exe")"
  QT_QPA_PLATFORM=offscreen "$exe" --benchmark_out="$build/bench/$(basename "$exe").json" --benchmark_out_format=json
done < <(find "$build/bench" -type f -name 'bench_*' -perm -u+x | sort)
[ "$found" = 1 ] || { echo "no benchmark built"; exit 1; }
