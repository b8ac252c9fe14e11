#!/usr/bin/env bash
# How long a key press takes to stop a drawing that never ends, on a real X
# display with a real key event. Not part of ctest: it needs xvfb-run and
# xdotool, and it measures rather than checks.
#
#   tests/reliability/key-stop-xvfb.sh [BUILD_DIR] [TRIALS]
#
# Each trial starts Grafivo on a document like the welcome one whose third
# curve's [body] is `while(1){}`, waits until the paint spins, presses "a" in
# the script field and times until the window title shows the edit (the key
# has stopped the drawing, and the window has handled it).
set -euo pipefail
build=${1:-build}
trials=${2:-8}
root=$(cd "$(dirname "$0")/../.." && pwd)
bin="$root/$build/src/app/grafivo"
[ -x "$bin" ] || { echo "no $bin: build first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$work/endless.crb" <<'PY'
import struct, sys
def text(s):
    b = s.encode('latin-1')
    return struct.pack('<i', len(b)) + b
curves = [("y=sin(x);", "1", 0x0000FF),
          ("x=3*cos(t); y=2*sin(t);", "2", 0x00AA00),
          ("[body]{ y=x; while(1){} }", "endless", 0xFF0000)]
out = b"CRB" + struct.pack('<ii', 7, len(curves))
for s, n, c in curves:
    out += text(s) + text(n) + struct.pack('<i', c)
    out += struct.pack('<3d', 6.3, 0, 0.05) + struct.pack('<6d', 10, 0, 1, 10, 0, 1)
out += struct.pack('<6d', -5, 5, -5, 5, 1, 1) + struct.pack('<3d', 0, 1, 1) + struct.pack('<i', 0)
out += struct.pack('<B', 6) + struct.pack('<6f', 0, 0, 0, 0, 0, 35)
open(sys.argv[1], 'wb').write(out)
PY

cat > "$work/trial.sh" <<'TRIAL'
#!/usr/bin/env bash
set -u
bin=$1 doc=$2
export HOME=$(dirname "$doc")/home; mkdir -p "$HOME"
"$bin" "$doc" >/dev/null 2>&1 &
pid=$!
sleep 4   # the splash, the load, then the paint that never ends
win=$(xdotool search --onlyvisible --pid $pid --name Grafivo 2>/dev/null | head -1)
c1=$(awk '{print $14+$15}' /proc/$pid/stat); sleep 0.5; c2=$(awk '{print $14+$15}' /proc/$pid/stat)
before=$(xdotool getwindowname "$win")
start=$(date +%s%N)
xdotool key --window "$win" a
ms=none
for i in $(seq 1 3000); do
  if [ "$(xdotool getwindowname "$win" 2>/dev/null)" != "$before" ]; then
    ms=$(( ($(date +%s%N) - start) / 1000000 )); break
  fi
  sleep 0.002
done
echo "busy $((c2 - c1)) of 50 ticks before the key; key to answer: $ms ms; title now '$(xdotool getwindowname "$win")'"
kill $pid 2>/dev/null; wait $pid 2>/dev/null || true
TRIAL
chmod +x "$work/trial.sh"
for i in $(seq 1 "$trials"); do
  xvfb-run -a -s "-screen 0 1024x768x24" "$work/trial.sh" "$bin" "$work/endless.crb"
done
