#!/usr/bin/env bash
# Runs every libFuzzer target built under $1/fuzz for $2 seconds each.
#
#   scripts/fuzz.sh BUILD [SECONDS]          grow the corpora
#   scripts/fuzz.sh BUILD --minimise         refresh the committed seeds
#
# A run starts from the committed seeds (fuzz/<layer>/corpus/<target>) and the
# named regression inputs (fuzz/<layer>/regressions/<target>), and writes what
# it finds into the build folder only: BUILD/fuzz-corpus/<target>, with crash
# inputs in BUILD/fuzz-artifacts. The source tree is never written.
#
# --minimise merges the grown corpus and the committed seeds into a fresh set
# covering the same edges (libFuzzer -merge=1 without hit counters) and puts
# it in place of the committed seeds; review and commit it by hand. Inputs
# that once showed a fault go to regressions/ under a name that says what
# they hold, with a line in that folder's README.md.
set -euo pipefail
build=${1:-build-fuzz}
mode=${2:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
grown="$build/fuzz-corpus"
artifacts="$build/fuzz-artifacts"
mkdir -p "$grown" "$artifacts"

found=0
while IFS= read -r exe; do
  found=1
  name=$(basename "$exe")
  layer=$(basename "$(dirname "$exe")")
  seeds="$root/fuzz/$layer/corpus/$name"
  regressions="$root/fuzz/$layer/regressions/$name"
  inputs=("$seeds")
  [ -d "$regressions" ] && inputs+=("$regressions")
  mkdir -p "$grown/$name" "$seeds"
  if [ "$mode" = "--minimise" ]; then
    fresh="$build/fuzz-minimised/$name"
    rm -rf "$fresh" && mkdir -p "$fresh"
    echo "== $name: merging into $fresh"
    "$exe" -merge=1 -use_counters=0 -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$artifacts/$name-" "$fresh" "$seeds" "$grown/$name"
    # Inputs kept under regressions/ stay there only.
    if [ -d "$regressions" ]; then
      for kept in "$regressions"/*; do
        [ -f "$kept" ] && rm -f "$fresh/$(sha1sum "$kept" | cut -d' ' -f1)"
      done
    fi
    find "$seeds" -maxdepth 1 -type f -delete
    cp "$fresh"/* "$seeds"/
    echo "== $name: $(find "$seeds" -maxdepth 1 -type f | wc -l) seeds in $seeds"
  else
    echo "== $name for ${mode}s"
    "$exe" -max_total_time="$mode" -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$artifacts/$name-" "$grown/$name" "${inputs[@]}"
  fi
done < <(find "$build/fuzz" -type f -name 'fuzz_*' -perm -u+x ! -name '*_replay' | sort)
if [ "$found" = 0 ]; then
  echo "no fuzz targets under $build/fuzz (configure with CXX=clang++ -DGRAFIVO_FUZZ=ON)" >&2
  exit 1
fi
