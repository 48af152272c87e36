#!/usr/bin/env python3
"""Runs editor_writer_bench and prints, for each atom count, the time of the
editor's writer and of the refinement's writer on the same job with their
ratio, then the editor's time per record at the largest size against the
smallest.

Usage: run_bench.py path/to/editor_writer_bench
"""
import json
import os
import subprocess
import sys
import tempfile


def main():
    exe = sys.argv[1]
    # The JSON goes to a file of its own: the refinement's reader may write
    # on standard output.
    with tempfile.TemporaryDirectory() as tmp:
        report = os.path.join(tmp, "bench.json")
        subprocess.run([exe, "--benchmark_out=" + report, "--benchmark_out_format=json",
                        "--benchmark_repetitions=3", "--benchmark_report_aggregates_only=true"],
                       check=True, capture_output=True, text=True)
        with open(report) as f:
            data = json.load(f)
    rows = {}
    for b in data["benchmarks"]:
        if b.get("aggregate_name") != "median":
            continue
        writer, atoms = b["run_name"].split("/", 1)
        rows.setdefault(int(atoms), {})[writer] = (b["real_time"], b["records"])
    per_record = {}
    for atoms in sorted(rows):
        r = rows[atoms]
        ed, records = r["BM_Editor_Writer"]
        ref, ref_records = r["BM_Refinement_Writer"]
        per_record[atoms] = ed / records
        print(f"{atoms:5d} atoms  {int(records):6d} records  editor {ed:8.3f} ms  "
              f"refinement {ref:8.3f} ms ({int(ref_records)} records)  ratio {ed / ref:5.2f}")
    small, large = min(per_record), max(per_record)
    print(f"time per record, {large} against {small} atoms: {per_record[large] / per_record[small]:5.2f}")


if __name__ == "__main__":
    main()
