#!/usr/bin/env python3
"""Medians and ratios from resutil_bench JSON output.

    resutil_bench --benchmark_repetitions=10 --benchmark_format=json > out.json
    bench/resutil/ratios.py out.json
"""
import json
import statistics
import sys

runs = {}
lookups = {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("run_type") != "iteration":
        continue
    if "bytes_per_second" in b:
        runs.setdefault(b["run_name"], []).append(b["bytes_per_second"])
    elif b["run_name"].startswith("BM_SkinSoundLookups/"):
        lookups.setdefault(int(b["run_name"].split("/")[1]), []).append(b["cpu_time"])
med = {name: statistics.median(v) for name, v in runs.items()}
for name, v in sorted(med.items()):
    print(f"{name:32s} median {v / 1e6:9.1f} MB/s  ({len(runs[name])} runs)")

def ratio(a, b, target):
    if a in med and b in med:
        r = med[a] / med[b]
        print(f"{a} / {b}: {r:.2f}x (target {target})")

ratio("BM_CtrAt", "BM_OpenSslAes256Ctr", ">= 0.5")
ratio("BM_CtrAtTable", "BM_OpenSslAes256Ctr", ">= 0.8 with hardware AES masked from OpenSSL")
ratio("BM_DecodeMemory", "BM_DecodeByteAtATime", ">= 20")
ratio("BM_DecodeResReadStreamMode3", "BM_DecodeByteAtATime", ">= 10")
ratio("BM_DecodeMemory", "BM_DecodeByteAtATimeResReadStreamMode3", ">= 20")
ratio("BM_DecodeResReadStreamMode3", "BM_DecodeByteAtATimeResReadStreamMode3", ">= 10")

if lookups:
    base = statistics.median(lookups[min(lookups)])
    for n in sorted(lookups):
        m = statistics.median(lookups[n])
        print(f"BM_SkinSoundLookups/{n:<8d} median {m:9.2f} us  {m / base:5.2f}x the {min(lookups)}-entry archive (target: flat)")
