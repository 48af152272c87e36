#!/usr/bin/env python3
"""Runs editor_reader_bench and prints, for each file size, the time of the
editor's reader and of the refinement's reader with their ratio, then the
editor's time per line at the smallest and the largest shape-alike sizes.

Usage: run_bench.py path/to/editor_reader_bench
"""
import json
import subprocess
import sys


def main():
    exe = sys.argv[1]
    out = subprocess.run([exe, "--benchmark_format=json", "--benchmark_repetitions=3",
                          "--benchmark_report_aggregates_only=true"],
                         check=True, capture_output=True, text=True).stdout
    rows = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("aggregate_name") != "median":
            continue
        name = b["run_name"]
        reader, size = name.split("/", 1)
        rows.setdefault(size, {})[reader] = (b["real_time"], b["lines"])
    per_line = {}
    for size, r in sorted(rows.items()):
        ed, lines = r["BM_Editor_Reader"]
        ref, _ = r["BM_Refinement_Reader"]
        per_line[size] = ed / lines
        print(f"{size:>8}  {int(lines):6d} lines  editor {ed:9.3f} ms  refinement {ref:9.3f} ms"
              f"  ratio {ed / ref:5.2f}")
    small, large = per_line.get("1/40/0"), per_line.get("7/277/32")
    if small and large:
        print(f"time per line, about 6000 against about 60 lines: {large / small:5.2f}")


if __name__ == "__main__":
    main()
