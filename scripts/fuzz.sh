#!/usr/bin/env bash
# Runs every libFuzzer target built under $1/fuzz for $2 seconds each, on its
# saved corpus (fuzz/<layer>/corpus/<target>), keeping new inputs there.
set -euo pipefail
build=${1:-build-fuzz}
seconds=${2:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$root/fuzz/artifacts"
while IFS= read -r exe; do
  name=$(basename "$exe")
  layer=$(basename "$(dirname "$exe")")
  corpus="$root/fuzz/$layer/corpus/$name"
  mkdir -p "$corpus"
  echo "== $name for ${seconds}s"
  "$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$root/fuzz/artifacts/$name-" "$corpus"
done < <(find "$build/fuzz" -type f -name 'fuzz_*' -perm -u+x ! -name '*_replay' | sort)
