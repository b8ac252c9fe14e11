#!/usr/bin/env python3
"""Merges the JSON outputs of the bench_* programs into one table.

Every benchmark is named <workload>/<role>, the role being one of
  grafivo             Grafivo's default path (all cores where it has a parallel one)
  grafivo_one_thread  the same work on the calling thread only
  peer                the peer program on the same work (its label names it)
  peer_all_cores      the peer on every hardware thread
  limit               plain C++ doing the same work
  shared              the part of the work both sides pay alike (a paint's
                      clear of the picture), left out of both in every ratio
Other names (extra rows kept for comparison) are ignored.

Each benchmark runs as repetitions; a role counts by the median of its
repetitions' times, and the minimum and maximum go beside it, so that the
spread of a noisy run shows. A row per workload shows the times, every goal
that applies to it and whether it is met. The rows go to a JSON file as
{"workloads": [{"name", "grafivo_ns", "grafivo_min_ns", "grafivo_max_ns",
"grafivo_one_thread_ns", "peer", "peer_ns", "peer_min_ns", "peer_max_ns",
"peer_all_cores_ns", "limit_ns", "shared_ns", "goals"}]}; grafivo_one_thread_ns,
peer_all_cores_ns and shared_ns are there only for rows that have them, and
goals lists each goal's rule, value, bound and verdict ("met" or "missed").

usage: bench_table.py OUTPUT.json INPUT.json...
"""
import json
import os
import re
import statistics
import sys

# The rows in the order they are shown; workloads not listed follow, sorted.
COMPILE_WORDS = (57, 128, 256, 512, 1024, 2048)
PAINT_SIZES = ("240x161", "480x322", "960x644", "1920x1080", "3840x2160")
CURVE_COUNTS = (1, 10, 100, 1000)
ORDER = (
    ["eval_sin", "eval_poly", "eval_escape", "paint_fractal_240x320", "paint_fractal_3840x2160",
     "frame_lit_60x60_240x320", "frame_lit_60x60_1280x960", "frame_lit_60x60_1920x1080",
     "frame_wire_60x60_240x320", "frame_wire_60x60_1280x960"]
    + [f"paint_welcome_{s}" for s in PAINT_SIZES]
    + [f"paint_curves_{n}" for n in CURVE_COUNTS]
    + [f"compile_{n}" for n in COMPILE_WORDS]
    + ["load_curves_1000", "load_curves_10000"]
)

# (workload pattern, numerator role, denominator role, highest ratio allowed);
# a pattern matches the whole workload name.
GOALS = [
    (r"eval_.*", "grafivo", "peer", 1.0),
    (r"eval_sin", "grafivo", "limit", 1.15),
    (r"eval_poly", "grafivo", "limit", 1.5),
    (r"eval_escape", "grafivo", "limit", 2.0),
    (r"paint_fractal_240x320", "grafivo", "limit", 6.0),
    (r"paint_fractal_240x320", "grafivo_one_thread", "limit", 6.0),
    (r"frame_.*", "grafivo_one_thread", "peer", 0.5),
    (r"frame_lit_60x60_(1280x960|1920x1080)", "grafivo", "peer_all_cores", 0.8),
    # The other sizes and curve counts are scaling rows: their goals are
    # per curve and per word below, not against the polylines.
    (r"paint_welcome_1920x1080", "grafivo", "limit", 1.3),
    (r"compile_\d+", "grafivo", "peer", 1.0),
]
# Compile time per code word at each size over the least per-word time of
# the smaller sizes.
LINEAR_GOAL = 1.3
# Paint time per curve of a 1,000-curve document over that of a 10-curve one.
CURVES_GOAL = ("paint_curves_10", "paint_curves_1000", 1.2)
# Loading a document of 10,000 curves over loading one of 1,000.
LOAD_GOAL = 12.0
# Parallel paint of the 4K fractal: speed-up over one thread of at least this
# much times min(cores, 8).
FRACTAL_SPEEDUP = ("paint_fractal_3840x2160", 0.6, 8)
# The 300 x 300 surface grid's sampling on the workers, the same way; its
# geometry is still handed on by one thread, hence the smaller factor.
SURFACE_SPEEDUP = ("surface_grid_300x300", 0.3, 8)

ROLES = ("grafivo", "grafivo_one_thread", "peer", "peer_all_cores", "limit", "shared")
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


class Verdicts:
    """The goals checked, by the row they are shown on."""

    def __init__(self):
        self.by_row = {}
        self.missed = 0

    def add(self, row, rule, value, bound, at_most=True):
        met = value <= bound if at_most else value >= bound
        self.missed += 0 if met else 1
        self.by_row.setdefault(row, []).append(
            {"rule": rule, "value": round(value, 4), "bound": bound, "at_most": at_most,
             "verdict": "met" if met else "missed"})

    @staticmethod
    def text(goal):
        sign = "<=" if goal["at_most"] else ">="
        return f"{goal['rule']} {goal['value']:.2f} ({sign}{goal['bound']:g} {goal['verdict']})"


def row_goals(rows, verdicts):
    """The goals of single rows: a ratio of two roles' medians, the shared
    part taken off both sides first."""
    for name, r in rows.items():
        shared = r["shared"].median if "shared" in r else 0.0
        for pattern, num, den, bound in GOALS:
            if not re.fullmatch(pattern, name) or num not in r or den not in r:
                continue
            a, b = r[num].median - shared, r[den].median - shared
            if b <= 0:
                print(f"bench_table: {name}: {den} takes no time beyond the shared part", file=sys.stderr)
                continue
            rule = f"{num}/{den}" + (" less shared" if shared else "")
            verdicts.add(name, rule, a / b, bound)


def series_goals(rows, verdicts):
    """The goals that compare rows: how cost grows with the work."""
    sizes = []
    for name, r in rows.items():
        m = re.fullmatch(r"compile_(\d+)", name)
        if m and "grafivo" in r and r["grafivo"].words:
            sizes.append((r["grafivo"].words, name, r["grafivo"].median / r["grafivo"].words))
    sizes.sort()
    for i, (words, name, per_word) in enumerate(sizes[1:], start=1):
        least = min(p for _, _, p in sizes[:i])
        verdicts.add(name, "per code word over least of smaller", per_word / least, LINEAR_GOAL)
    if sizes:
        print("compile per code word: " + ", ".join(f"{p:.1f} ns at {w:g}" for w, _, p in sizes))

    small_name, large_name, bound = CURVES_GOAL
    small, large = rows.get(small_name, {}), rows.get(large_name, {})
    if "grafivo" in small and "grafivo" in large:
        n_small = int(small_name.rsplit("_", 1)[1])
        n_large = int(large_name.rsplit("_", 1)[1])

        def per_curve(r, n):
            return (r["grafivo"].median - (r["shared"].median if "shared" in r else 0.0)) / n

        verdicts.add(large_name, f"per curve over {small_name}", per_curve(large, n_large) / per_curve(small, n_small),
                     bound)

    small, large = rows.get("load_curves_1000", {}).get("grafivo"), rows.get("load_curves_10000", {}).get("grafivo")
    if small and large:
        verdicts.add("load_curves_10000", "over load_curves_1000", large.median / small.median, LOAD_GOAL)

    for name, factor, cap in (FRACTAL_SPEEDUP, SURFACE_SPEEDUP):
        fr = rows.get(name, {})
        if "grafivo" in fr and "grafivo_one_thread" in fr:
            speedup = fr["grafivo_one_thread"].median / fr["grafivo"].median
            verdicts.add(name, "speed-up over one thread", speedup, factor * min(os.cpu_count() or 1, cap),
                         at_most=False)


def main(argv):
    if len(argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    out_path, inputs = argv[1], argv[2:]
    rows = read_runs(inputs)
    verdicts = Verdicts()
    row_goals(rows, verdicts)
    series_goals(rows, verdicts)

    table = []
    lines = []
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
        for role in ("grafivo_one_thread", "peer_all_cores", "shared"):
            if role in r:
                row[role + "_ns"] = med(role)
        goals = verdicts.by_row.get(name, [])
        row["goals"] = goals
        table.append(row)

        spread = f"[{fmt_ns_short(row['grafivo_min_ns'])}..{fmt_ns_short(row['grafivo_max_ns'])}]" if g else ""
        lines.append((name, fmt_ns(row["grafivo_ns"]), spread, fmt_ns(med("grafivo_one_thread")),
                      fmt_ns(row["peer_ns"]), fmt_ns(med("peer_all_cores")), fmt_ns(row["limit_ns"]),
                      fmt_ns(med("shared")), row["peer"] or "",
                      "; ".join(Verdicts.text(v) for v in goals) or "no goal"))

    header = ("workload", "grafivo", "min..max", "one thread", "peer", "peer all", "limit", "shared", "peer is",
              "goals")
    widths = [max(len(str(x[i])) for x in lines + [header]) for i in range(len(header) - 1)]
    for line in [header] + lines:
        cells = [str(c).ljust(w) if i in (0, 2, 8) else str(c).rjust(w) for i, (c, w) in enumerate(zip(line, widths))]
        print("  ".join(cells) + "  " + line[-1])
    missing = [n for n in ORDER if n not in rows]
    if missing:
        print("not measured: " + ", ".join(missing))

    reps = sorted({len(t.times) for r in rows.values() for t in r.values()})
    if reps:
        print(f"repetitions per benchmark: {reps[0]}" + (f" to {reps[-1]}" if len(reps) > 1 else "") +
              "; times are medians")
    met = sum(v["verdict"] == "met" for vs in verdicts.by_row.values() for v in vs)
    print(f"goals met: {met}, missed: {verdicts.missed}")

    with open(out_path, "w") as f:
        json.dump({"workloads": table}, f, indent=2)
        f.write("\n")
    print(f"written: {out_path}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
