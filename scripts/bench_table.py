#!/usr/bin/env python3
"""Merges the JSON outputs of the bench_* programs into one table.

Every benchmark is named <workload>/grafivo, <workload>/peer (its label names
the peer) or <workload>/limit; other names are ignored. A row per workload
shows the three times and Grafivo's time over the peer's and over the
limit's, with the goal each ratio has to meet. The rows go to a JSON file as
{"workloads": [{"name", "grafivo_ns", "peer", "peer_ns", "limit_ns"}]}.

usage: bench_table.py OUTPUT.json INPUT.json...
"""
import json
import sys

# The rows in the order they are shown; workloads not listed follow, sorted.
ORDER = [
    "eval_sin", "eval_poly", "eval_escape", "paint_fractal_240x320",
    "frame_lit_60x60_240x320", "frame_lit_60x60_1280x960", "frame_wire_60x60_240x320",
    "paint_welcome_1920x1080", "compile_256", "compile_2048",
]

# (workload prefix, "peer" or "limit", highest ratio allowed)
GOALS = [
    ("eval_", "peer", 1.0),
    ("eval_poly", "limit", 5.0),
    ("eval_escape", "limit", 5.0),
    ("paint_fractal_240x320", "limit", 6.0),
    ("frame_", "peer", 1.0),
    ("paint_welcome_1920x1080", "limit", 1.5),
]
# Compile time per code word at 2048 words over that at 256.
LINEAR_GOAL = 1.3

ROLES = ("grafivo", "peer", "limit")
UNIT_NS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


def split_name(name):
    """(workload, role) of a benchmark name, or None."""
    parts = name.split("/")
    for i, p in enumerate(parts):
        if p in ROLES and i > 0:
            return "/".join(parts[:i]), p
    return None


def read_runs(paths):
    """{workload: {role: (ns, label, counters)}}; a median, when there are
    repetitions, stands for its benchmark."""
    rows = {}
    medians = set()
    for path in paths:
        try:
            with open(path) as f:
                data = json.load(f)
        except (OSError, ValueError) as e:
            print(f"bench_table: skipping {path}: {e}", file=sys.stderr)
            continue
        for b in data.get("benchmarks", []):
            if b.get("error_occurred"):
                continue
            key = split_name(b.get("run_name", b.get("name", "")))
            if key is None:
                continue
            aggregate = b.get("run_type") == "aggregate"
            if aggregate and b.get("aggregate_name") != "median":
                continue
            if not aggregate and key in medians:
                continue
            if aggregate:
                medians.add(key)
            ns = b["real_time"] * UNIT_NS.get(b.get("time_unit", "ns"), 1.0)
            words = b.get("words")
            rows.setdefault(key[0], {})[key[1]] = (ns, b.get("label", ""), words)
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


def goal_for(name, role):
    for prefix, r, limit in GOALS:
        if r == role and name.startswith(prefix):
            return limit
    return None


def fmt_ratio(name, role, ratio):
    if ratio is None:
        return "-"
    limit = goal_for(name, role)
    if limit is None:
        return f"{ratio:.2f}"
    mark = "ok" if ratio <= limit else "MISSED"
    return f"{ratio:.2f} (<{limit:g} {mark})"


def main(argv):
    if len(argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    out_path, inputs = argv[1], argv[2:]
    rows = read_runs(inputs)
    table = []
    for name in ordered(rows):
        r = rows[name]
        g = r.get("grafivo")
        p = r.get("peer")
        lim = r.get("limit")
        table.append({
            "name": name,
            "grafivo_ns": g[0] if g else None,
            "peer": (p[1] or None) if p else None,
            "peer_ns": p[0] if p else None,
            "limit_ns": lim[0] if lim else None,
        })

    header = f"{'workload':<26} {'grafivo':>11} {'peer':>11} {'limit':>11}  {'grafivo/peer':<22} {'grafivo/limit':<22} peer"
    print(header)
    print("-" * len(header))
    for row in table:
        g, p, lim = row["grafivo_ns"], row["peer_ns"], row["limit_ns"]
        rp = g / p if g is not None and p else None
        rl = g / lim if g is not None and lim else None
        print(f"{row['name']:<26} {fmt_ns(g):>11} {fmt_ns(p):>11} {fmt_ns(lim):>11}  "
              f"{fmt_ratio(row['name'], 'peer', rp):<22} {fmt_ratio(row['name'], 'limit', rl):<22} "
              f"{row['peer'] or ''}")
    missing = [n for n in ORDER if n not in rows]
    if missing:
        print("not measured: " + ", ".join(missing))

    small, large = rows.get("compile_256", {}).get("grafivo"), rows.get("compile_2048", {}).get("grafivo")
    if small and large and small[2] and large[2]:
        per_small, per_large = small[0] / small[2], large[0] / large[2]
        ratio = per_large / per_small
        mark = "ok" if ratio <= LINEAR_GOAL else "MISSED"
        print(f"compile per code word: {per_small:.1f} ns at {small[2]:g} words, {per_large:.1f} ns at "
              f"{large[2]:g} words, ratio {ratio:.2f} (<{LINEAR_GOAL:g} {mark})")

    with open(out_path, "w") as f:
        json.dump({"workloads": table}, f, indent=2)
        f.write("\n")
    print(f"written: {out_path}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
