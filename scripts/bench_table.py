#!/usr/bin/env python3
"""Merges the JSON outputs of the bench_* programs into one table.

Every benchmark is named <workload>/<role>, the role being one of
  grafivo             Grafivo's default path (all cores where it has a parallel one)
  grafivo_one_thread  the same work on the calling thread only
  peer                the peer program on the same work (its label names it)
  peer_all_cores      the peer on every hardware thread
  limit               plain C++ doing the same work
Other names (extra rows kept for comparison) are ignored.

Each benchmark runs as repetitions; a role counts by the median of its
repetitions' times, and the minimum and maximum go beside it, so that the
spread of a noisy run shows. A row per workload shows the times, the ratios
that have goals, and whether each goal is met. The rows go to a JSON file as
{"workloads": [{"name", "grafivo_ns", "grafivo_min_ns", "grafivo_max_ns",
"grafivo_one_thread_ns", "peer", "peer_ns", "peer_min_ns", "peer_max_ns",
"peer_all_cores_ns", "limit_ns"}]}; grafivo_one_thread_ns and
peer_all_cores_ns are there only for rows that have them.

usage: bench_table.py OUTPUT.json INPUT.json...
"""
import json
import os
import statistics
import sys

# The rows in the order they are shown; workloads not listed follow, sorted.
ORDER = [
    "eval_sin", "eval_poly", "eval_escape", "paint_fractal_240x320", "paint_fractal_3840x2160",
    "frame_lit_60x60_240x320", "frame_lit_60x60_1280x960", "frame_lit_60x60_1920x1080",
    "frame_wire_60x60_240x320", "frame_wire_60x60_1280x960", "paint_welcome_1920x1080", "compile_256", "compile_2048",
    "load_curves_1000", "load_curves_10000",
]

# (workload prefix, numerator role, denominator role, highest ratio allowed)
GOALS = [
    ("eval_", "grafivo", "peer", 1.0),
    ("eval_sin", "grafivo", "limit", 1.15),
    ("eval_poly", "grafivo", "limit", 1.5),
    ("eval_escape", "grafivo", "limit", 2.0),
    ("paint_fractal_240x320", "grafivo", "limit", 6.0),
    ("frame_", "grafivo_one_thread", "peer", 0.5),
    ("frame_lit_60x60_1280x960", "grafivo", "peer_all_cores", 0.8),
    ("frame_lit_60x60_1920x1080", "grafivo", "peer_all_cores", 0.8),
    ("paint_welcome_1920x1080", "grafivo", "limit", 1.3),
    ("compile_", "grafivo", "peer", 1.0),
]
# Compile time per code word at 2048 words over that at 256.
LINEAR_GOAL = 1.3
# Loading a document of 10,000 curves over loading one of 1,000.
LOAD_GOAL = 12.0
# Parallel paint of the 4K fractal: speed-up over one thread of at least this
# much times min(cores, 8).
FRACTAL_SPEEDUP = ("paint_fractal_3840x2160", 0.6, 8)

ROLES = ("grafivo", "grafivo_one_thread", "peer", "peer_all_cores", "limit")
UNIT_NS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


def split_name(name):
    """(workload, role) of a benchmark name, or None."""
    parts = name.split("/")
    for i, p in enumerate(parts):
        if p in ROLES and i > 0:
            return "/".join(parts[:i]), p
    return None


class Timing:
    """The repetitions of one benchmark."""

    def __init__(self, label, words):
        self.times = []
        self.label = label
        self.words = words

    @property
    def median(self):
        return statistics.median(self.times)


def read_runs(paths):
    """{workload: {role: Timing}} from the repetitions of every benchmark.
    Aggregates are skipped: the repetitions themselves give the spread."""
    rows = {}
    for path in paths:
        try:
            with open(path) as f:
                data = json.load(f)
        except (OSError, ValueError) as e:
            print(f"bench_table: skipping {path}: {e}", file=sys.stderr)
            continue
        for b in data.get("benchmarks", []):
            if b.get("error_occurred") or b.get("run_type") == "aggregate":
                continue
            key = split_name(b.get("run_name", b.get("name", "")))
            if key is None:
                continue
            ns = b["real_time"] * UNIT_NS.get(b.get("time_unit", "ns"), 1.0)
            t = rows.setdefault(key[0], {}).setdefault(key[1], Timing(b.get("label", ""), b.get("words")))
            t.times.append(ns)
    return rows


def ordered(names):
    known = [n for n in ORDER if n in names]
    return known + sorted(n for n in names if n not in ORDER)


def fmt_ns(ns):
    if ns is None:
        return "-"
    if ns >= 1e6:
        return f"{ns / 1e6:.2f} ms"
    if ns >= 1e3:
        return f"{ns / 1e3:.2f} us"
    return f"{ns:.1f} ns"


def fmt_ns_short(ns):
    return fmt_ns(ns).replace(" ", "")


def goals_for(name):
    return [(num, den, limit) for prefix, num, den, limit in GOALS if name.startswith(prefix)]


def main(argv):
    if len(argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    out_path, inputs = argv[1], argv[2:]
    rows = read_runs(inputs)
    table = []
    lines = []
    missed = 0
    for name in ordered(rows):
        r = rows[name]

        def med(role):
            t = r.get(role)
            return t.median if t else None

        g, p = r.get("grafivo"), r.get("peer")
        row = {
            "name": name,
            "grafivo_ns": med("grafivo"),
            "grafivo_min_ns": min(g.times) if g else None,
            "grafivo_max_ns": max(g.times) if g else None,
            "peer": (p.label or None) if p else None,
            "peer_ns": med("peer"),
            "peer_min_ns": min(p.times) if p else None,
            "peer_max_ns": max(p.times) if p else None,
            "limit_ns": med("limit"),
        }
        if "grafivo_one_thread" in r:
            row["grafivo_one_thread_ns"] = med("grafivo_one_thread")
        if "peer_all_cores" in r:
            row["peer_all_cores_ns"] = med("peer_all_cores")
        table.append(row)

        ratios = []
        for num, den, limit in goals_for(name):
            a, b = med(num), med(den)
            if a is None or not b:
                continue
            ratio = a / b
            ok = ratio <= limit
            missed += 0 if ok else 1
            ratios.append(f"{num}/{den} {ratio:.2f} (<={limit:g} {'ok' if ok else 'MISSED'})")
        spread = f"[{fmt_ns_short(row['grafivo_min_ns'])}..{fmt_ns_short(row['grafivo_max_ns'])}]" if g else ""
        lines.append((name, fmt_ns(row["grafivo_ns"]), spread, fmt_ns(med("grafivo_one_thread")),
                      fmt_ns(row["peer_ns"]), fmt_ns(med("peer_all_cores")), fmt_ns(row["limit_ns"]),
                      row["peer"] or "", "; ".join(ratios)))

    header = ("workload", "grafivo", "min..max", "one thread", "peer", "peer all", "limit", "peer is", "goals")
    widths = [max(len(str(x[i])) for x in lines + [header]) for i in range(len(header) - 1)]
    for line in [header] + lines:
        cells = [str(c).ljust(w) if i in (0, 2, 7) else str(c).rjust(w) for i, (c, w) in enumerate(zip(line, widths))]
        print("  ".join(cells) + "  " + line[-1])
    missing = [n for n in ORDER if n not in rows]
    if missing:
        print("not measured: " + ", ".join(missing))

    small, large = rows.get("compile_256", {}).get("grafivo"), rows.get("compile_2048", {}).get("grafivo")
    if small and large and small.words and large.words:
        per_small, per_large = small.median / small.words, large.median / large.words
        ratio = per_large / per_small
        ok = ratio <= LINEAR_GOAL
        missed += 0 if ok else 1
        print(f"compile per code word: {per_small:.1f} ns at {small.words:g} words, {per_large:.1f} ns at "
              f"{large.words:g} words, ratio {ratio:.2f} (<={LINEAR_GOAL:g} {'ok' if ok else 'MISSED'})")

    small, large = rows.get("load_curves_1000", {}).get("grafivo"), rows.get("load_curves_10000", {}).get("grafivo")
    if small and large:
        ratio = large.median / small.median
        ok = ratio <= LOAD_GOAL
        missed += 0 if ok else 1
        print(f"load of 10,000 curves over 1,000: ratio {ratio:.2f} (<={LOAD_GOAL:g} {'ok' if ok else 'MISSED'})")

    name, factor, cap = FRACTAL_SPEEDUP
    fr = rows.get(name, {})
    if "grafivo" in fr and "grafivo_one_thread" in fr:
        speedup = fr["grafivo_one_thread"].median / fr["grafivo"].median
        goal = factor * min(os.cpu_count() or 1, cap)
        ok = speedup >= goal
        missed += 0 if ok else 1
        print(f"{name}: {speedup:.2f} times as fast as on one thread (>={goal:g} {'ok' if ok else 'MISSED'})")

    reps = sorted({len(t.times) for r in rows.values() for t in r.values()})
    if reps:
        print(f"repetitions per benchmark: {reps[0]}" + (f" to {reps[-1]}" if len(reps) > 1 else "") +
              "; times are medians")
    print(f"goals missed: {missed}")

    with open(out_path, "w") as f:
        json.dump({"workloads": table}, f, indent=2)
        f.write("\n")
    print(f"written: {out_path}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
