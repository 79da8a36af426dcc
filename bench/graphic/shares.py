#!/usr/bin/env python3
"""Medians and shares from graphic_bench JSON output.

    graphic_bench --benchmark_repetitions=21 --benchmark_enable_random_interleaving=true \
        --benchmark_format=json > out.json
    bench/graphic/shares.py out.json

Shares of a whole load (CPU time): cipher = reading the entry enciphered minus
reading it plain; codec = the LZSS decoder (or libjpeg, which includes its own
colour conversion) alone on the same data; conversion = 24-to-32-bit rows alone;
the rest is file reads, stream calls and bookkeeping.
"""
import json
import statistics
import sys

runs = {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("run_type") == "iteration":
        ms = b["cpu_time"] * {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
        runs.setdefault(b["run_name"], []).append(ms)
med = {name: statistics.median(v) for name, v in runs.items()}
for name, v in sorted(med.items()):
    print(f"{name:32s} median {v:8.3f} ms CPU  ({len(runs[name])} runs)")


def shares(title, jpeg, parts):
    print(f"\n{title}")
    plain = med.get(f"BM_ReadEntry/jpeg:{jpeg}/mode:0")
    for mode in (0, 2, 3):
        total = med.get(f"BM_Load/jpeg:{jpeg}/mode:{mode}")
        read = med.get(f"BM_ReadEntry/jpeg:{jpeg}/mode:{mode}")
        if total is None or read is None or plain is None:
            continue
        cipher = max(read - plain, 0.0)
        line = f"  mode {mode}: {total:6.3f} ms  cipher {100 * cipher / total:5.1f}%"
        rest = total - cipher
        for label, name in parts:
            if name in med:
                line += f"  {label} {100 * med[name] / total:5.1f}%"
                rest -= med[name]
        print(line + f"  rest {100 * rest / total:5.1f}%")


shares("640x480 LZSS 24-bit into 32-bit", 0, [("codec", "BM_LzssDecode"), ("conversion", "BM_Expand24To32")])
shares("640x480 JPEG into 32-bit", 1, [("libjpeg+colour", "BM_JpegDecode")])
