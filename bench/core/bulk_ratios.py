#!/usr/bin/env python3
"""Runs bulk_bench and prints each plexo routine's rate as a fraction of the C library's
(fill_pixels / memset, copy_pixels / memcpy) at each frame size. Usage: bulk_ratios.py BIN [args]"""
import json
import subprocess
import sys

# Repetitions interleaved at random, so that both sides of a ratio see the same machine.
out = subprocess.run([sys.argv[1], "--benchmark_format=json", "--benchmark_repetitions=12",
                      "--benchmark_enable_random_interleaving=true", "--benchmark_min_time=0.1",
                      "--benchmark_report_aggregates_only=true"] + sys.argv[2:],
                     check=True, capture_output=True, text=True).stdout
rates = {}
for b in json.loads(out)["benchmarks"]:
    if b.get("aggregate_name") != "median":
        continue
    name, size = b["run_name"].split("/")
    rates[(name, int(size))] = b["bytes_per_second"]
for ours, theirs in [("fill_pixels", "memset_frame"), ("fill_pixels_sse2", "memset_frame"),
                     ("copy_pixels", "memcpy_frame"), ("copy_pixels_sse2", "memcpy_frame")]:
    for (name, size), rate in sorted(rates.items()):
        if name != ours or (theirs, size) not in rates:
            continue
        base = rates[(theirs, size)]
        print("%-17s %9d px: %6.2f GB/s vs %-12s %6.2f GB/s  ratio %.2f" %
              (ours, size, rate / 1e9, theirs, base / 1e9, rate / base))
