#!/usr/bin/env python3
"""Medians and ratios from sound_bench JSON output.

    sound_bench --benchmark_repetitions=10 --benchmark_format=json > s.json
    bench/sound/ratios.py s.json
"""
import json
import statistics
import sys

runs = {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("run_type") == "iteration":
        runs.setdefault(b["run_name"].replace("/real_time", "").replace("/manual_time", ""), []).append(b["real_time"])
med = {name: statistics.median(v) for name, v in runs.items()}
for name, v in sorted(med.items()):
    print(f"{name:36s} median {v:9.1f} us  ({len(runs[name])} runs)")

ref = med.get("BM_PlainAlsaOpenAndWritePeriod")
for name in ("BM_PressToFirstFrames", "BM_PressToFirstFramesFromClosed"):
    if name in med and ref:
        print(f"{name} / plain open+write: {med[name] / ref:.2f}x (goal <= 3x; median goal < 2000 us)")
