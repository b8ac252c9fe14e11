#!/usr/bin/env bash
# Opens Grafivo on the welcome document, or with its first curve when the
# document is not there. Called by `make run` after the build.
set -euo pipefail
build=${1:-build}
exe="$build/src/app/grafivo"
if [ ! -x "$exe" ]; then
  echo "grafivo is not built: $exe is missing" >&2
  exit 1
fi

args=()
if [ -f examples/welcome.crb ]; then
  args=(examples/welcome.crb)
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: DISPLAY and WAYLAND_DISPLAY are both empty, so Grafivo cannot open its window."
  cli="$build/src/cli/grafivo-cli"
  if [ -x "$cli" ] && [ "${#args[@]}" -gt 0 ]; then
    out="$build/welcome.png"
    "$cli" render "${args[0]}" "$out" --size 480x322
    echo "Rendered ${args[0]} instead: $(cd "$(dirname "$out")" && pwd)/$(basename "$out")"
  fi
  if command -v xvfb-run >/dev/null 2>&1; then
    echo "On a virtual display it runs as: xvfb-run -a $exe ${args[*]:-}"
  fi
  exit 0
fi

exec "$exe" "${args[@]}"
