#!/usr/bin/env python3
"""bench_table.py on small hand-made benchmark outputs: the merged rows and
the verdict of every kind of goal. Runs no benchmark."""
import json
import os
import subprocess
import sys
import tempfile
import unittest

TABLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "bench_table.py")


def runs(name, times, unit="ns", label=None, words=None):
    """The repetitions of one benchmark as the benchmark library writes them,
    with an aggregate that must not count."""
    out = []
    for t in times:
        b = {"name": name, "run_name": name, "run_type": "iteration", "real_time": t, "time_unit": unit}
        if label:
            b["label"] = label
        if words:
            b["words"] = words
        out.append(b)
    out.append({"name": name + "_median", "run_name": name, "run_type": "aggregate", "aggregate_name": "median",
                "real_time": 1e9, "time_unit": unit})
    return out


def merge(*programs):
    """Runs the table on one input file per program; (rows by name, stdout)."""
    with tempfile.TemporaryDirectory() as folder:
        inputs = []
        for i, benchmarks in enumerate(programs):
            path = os.path.join(folder, f"bench_{i}.json")
            with open(path, "w") as f:
                json.dump({"benchmarks": benchmarks}, f)
            inputs.append(path)
        out = os.path.join(folder, "results.json")
        done = subprocess.run([sys.executable, TABLE, out] + inputs, capture_output=True, text=True, check=True)
        with open(out) as f:
            rows = {r["name"]: r for r in json.load(f)["workloads"]}
        return rows, done.stdout


def verdicts(row):
    return {g["rule"]: g["verdict"] for g in row["goals"]}


class MergedRows(unittest.TestCase):
    def test_times_are_medians_of_repetitions_in_ns(self):
        rows, _ = merge(runs("eval_sin/grafivo", [12, 10, 30]) + runs("eval_sin/peer", [20, 21, 22], label="muparser"),
                        runs("paint_fractal_3840x2160/grafivo", [2, 1, 3], unit="ms") +
                        runs("paint_fractal_3840x2160/grafivo_one_thread", [9, 8, 10], unit="ms"))
        sin = rows["eval_sin"]
        self.assertEqual((sin["grafivo_ns"], sin["grafivo_min_ns"], sin["grafivo_max_ns"]), (12, 10, 30))
        self.assertEqual((sin["peer"], sin["peer_ns"]), ("muparser", 21))
        self.assertIsNone(sin["limit_ns"])
        self.assertNotIn("grafivo_one_thread_ns", sin)
        fractal = rows["paint_fractal_3840x2160"]
        self.assertEqual((fractal["grafivo_ns"], fractal["grafivo_one_thread_ns"]), (2e6, 9e6))

    def test_roles_only_where_measured_and_failed_runs_left_out(self):
        failed = runs("frame_lit_60x60_1280x960/grafivo", [999])
        failed[0]["error_occurred"] = True
        rows, _ = merge(runs("frame_lit_60x60_1280x960/grafivo", [5, 5]) + failed +
                        runs("frame_lit_60x60_1280x960/peer_all_cores", [7]) +
                        runs("frame_lit_60x60_1280x960/reference", [1]) + runs("unrelated", [1]))
        frame = rows["frame_lit_60x60_1280x960"]
        self.assertEqual((frame["grafivo_ns"], frame["grafivo_max_ns"], frame["peer_all_cores_ns"]), (5, 5, 7))
        self.assertNotIn("shared_ns", frame)
        self.assertEqual(set(rows), {"frame_lit_60x60_1280x960"})


class RowGoals(unittest.TestCase):
    # (benchmarks, workload, rule, verdict)
    CASES = [
        (runs("eval_sin/grafivo", [11]) + runs("eval_sin/peer", [12]), "eval_sin", "grafivo/peer", "met"),
        (runs("eval_sin/grafivo", [13]) + runs("eval_sin/peer", [12]), "eval_sin", "grafivo/peer", "missed"),
        (runs("eval_sin/grafivo", [11.4]) + runs("eval_sin/limit", [10]), "eval_sin", "grafivo/limit", "met"),
        (runs("eval_sin/grafivo", [11.6]) + runs("eval_sin/limit", [10]), "eval_sin", "grafivo/limit", "missed"),
        (runs("paint_fractal_240x320/grafivo_one_thread", [7]) + runs("paint_fractal_240x320/limit", [1]),
         "paint_fractal_240x320", "grafivo_one_thread/limit", "missed"),
        (runs("frame_wire_60x60_240x320/grafivo_one_thread", [4]) + runs("frame_wire_60x60_240x320/peer", [10]),
         "frame_wire_60x60_240x320", "grafivo_one_thread/peer", "met"),
        (runs("frame_lit_60x60_1920x1080/grafivo", [9]) + runs("frame_lit_60x60_1920x1080/peer_all_cores", [10]),
         "frame_lit_60x60_1920x1080", "grafivo/peer_all_cores", "missed"),
        # The clear both sides pay comes off both: 1.5 missed, where 1.25 would pass.
        (runs("paint_welcome_1920x1080/grafivo", [0.5], "ms") + runs("paint_welcome_1920x1080/limit", [0.4], "ms") +
         runs("paint_welcome_1920x1080/shared", [0.2], "ms"), "paint_welcome_1920x1080", "grafivo/limit less shared",
         "missed"),
        (runs("paint_welcome_1920x1080/grafivo", [0.45], "ms") + runs("paint_welcome_1920x1080/limit", [0.4], "ms") +
         runs("paint_welcome_1920x1080/shared", [0.2], "ms"), "paint_welcome_1920x1080", "grafivo/limit less shared",
         "met"),
        (runs("compile_512/grafivo", [5]) + runs("compile_512/peer", [4]), "compile_512", "grafivo/peer", "missed"),
    ]

    def test_cases(self):
        for benchmarks, workload, rule, verdict in self.CASES:
            with self.subTest(workload=workload, rule=rule, verdict=verdict):
                rows, _ = merge(benchmarks)
                self.assertEqual(verdicts(rows[workload]).get(rule), verdict)

    def test_row_without_goal_says_so(self):
        rows, out = merge(runs("frame_surface_1920x1080/grafivo", [3], "ms"))
        self.assertEqual(rows["frame_surface_1920x1080"]["goals"], [])
        self.assertIn("no goal", out)


class SeriesGoals(unittest.TestCase):
    def compile_series(self, times):
        benchmarks = []
        for words, ns in times:
            benchmarks += runs(f"compile_{words}/grafivo", [ns], words=words)
        rows, _ = merge(benchmarks)
        return {n: verdicts(r).get("per code word over least of smaller") for n, r in rows.items()}

    def test_compile_per_word_against_the_smaller_sizes(self):
        # Per word: 100, 50, 40, 60 ns: the last is 1.5 times the least before it.
        got = self.compile_series([(10, 1000), (20, 1000), (40, 1600), (80, 4800)])
        self.assertEqual(got, {"compile_10": None, "compile_20": "met", "compile_40": "met", "compile_80": "missed"})

    def test_paint_per_curve(self):
        # (10 curves, 1,000 curves, shared) in ms -> verdict on the 1,000 row
        for t10, t1000, shared, verdict in [(1.1, 100.1, 0.1, "met"), (1.1, 130.1, 0.1, "missed"),
                                            (1.0, 118.0, 0.0, "met")]:
            with self.subTest(t1000=t1000):
                benchmarks = runs("paint_curves_10/grafivo", [t10], "ms") + runs("paint_curves_1000/grafivo", [t1000],
                                                                                 "ms")
                if shared:
                    benchmarks += runs("paint_curves_10/shared", [shared], "ms") + runs(
                        "paint_curves_1000/shared", [shared], "ms")
                rows, _ = merge(benchmarks)
                self.assertEqual(verdicts(rows["paint_curves_1000"])["per curve over paint_curves_10"], verdict)
                self.assertEqual(rows["paint_curves_10"]["goals"], [])

    def test_load_ratio(self):
        for t10000, verdict in [(110, "met"), (130, "missed")]:
            with self.subTest(t10000=t10000):
                rows, _ = merge(runs("load_curves_1000/grafivo/1000", [10], "ms") +
                                runs("load_curves_10000/grafivo/10000", [t10000], "ms"))
                self.assertEqual(verdicts(rows["load_curves_10000"])["over load_curves_1000"], verdict)

    def test_fractal_speed_up(self):
        # Slower on the workers than on one thread misses on any machine;
        # a hundred times faster meets the goal on any machine.
        for one_thread, verdict in [(1, "missed"), (400, "met")]:
            with self.subTest(one_thread=one_thread):
                rows, out = merge(runs("paint_fractal_3840x2160/grafivo", [4], "ms") +
                                  runs("paint_fractal_3840x2160/grafivo_one_thread", [one_thread], "ms"))
                goals = rows["paint_fractal_3840x2160"]["goals"]
                self.assertEqual([(g["rule"], g["verdict"]) for g in goals],
                                 [("speed-up over one thread", verdict)])
                self.assertIn("speed-up over one thread", out)

    def test_missed_goals_are_counted(self):
        _, out = merge(runs("eval_poly/grafivo", [20]) + runs("eval_poly/peer", [10]) + runs("eval_poly/limit", [10]))
        self.assertIn("goals met: 0, missed: 2", out)


if __name__ == "__main__":
    unittest.main()
