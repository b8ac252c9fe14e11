#!/usr/bin/env bash
# Installs the Debian packages Grafivo needs to build, test and benchmark.
# Idempotent: it asks apt only when something is missing.
set -euo pipefail

packages=(
  g++ cmake make pkg-config
  qt6-base-dev qt6-qpa-plugins qt6-svg-dev
  fonts-liberation2
  libgif-dev
  libgtest-dev libgmock-dev
  libbenchmark-dev libmuparser-dev
  clang libclang-rt-14-dev
  xvfb
  python3
  groff-base
)
# Extra packages asked for by one command (make bench adds its peers).
if [ "$#" -gt 0 ]; then packages+=("$@"); fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed'; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update
"${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
