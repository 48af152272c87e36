#!/usr/bin/env python3
"""Runs editor_reader_bench and prints the time of the editor's reader and
of the refinement's reader on the maximal model (16 phases of nuclear,
magnetic and Jbt 10 atoms, 830 atoms, 7 patterns, strain and size lines in
every pattern) with their ratio, and the time per atom line of one phase
with 8, 83 and 830 atoms; then, for each head-heavy file size, the time of
the editor's reader and of the refinement's reader with their ratio, then the
editor's time per line at the smallest and the largest shape-alike sizes;
then the 16 phase headers with 192-operator symmetry blocks read by both
phase-header readers with their ratio, the refinement's whole reading of
the 16-phase file, and the fixed costs of the editor's model (its reset
with the arrays allocated, and the arrays released and allocated again).

Usage: run_bench.py path/to/editor_reader_bench
"""
import json
import os
import subprocess
import sys
import tempfile


def main():
    exe = sys.argv[1]
    # The JSON goes to a file of its own: the refinement's reader writes its
    # prompts on standard output.
    with tempfile.TemporaryDirectory() as tmp:
        report = os.path.join(tmp, "bench.json")
        subprocess.run([exe, "--benchmark_out=" + report, "--benchmark_out_format=json",
                        "--benchmark_repetitions=3", "--benchmark_report_aggregates_only=true"],
                       check=True, capture_output=True, text=True)
        with open(report) as f:
            out = f.read()
    rows = {}
    single = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("aggregate_name") != "median":
            continue
        name = b["run_name"]
        if "/" not in name:
            single[name] = b["real_time"]
            continue
        reader, size = name.split("/", 1)
        rows.setdefault(size, {})[reader] = (b["real_time"], b["lines"])
    maximal = {size: r for size, r in rows.items() if "BM_Editor_Maximal" in r}
    rows = {size: r for size, r in rows.items() if "BM_Editor_Reader" in r}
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
    # The maximal model (16 phases, 7 patterns, 830 atoms), then one phase
    # with 8, 83 and 830 atoms: the time per atom line, and the same with
    # the 8-atom file's fixed cost taken off.
    if "16/7/830" in maximal:
        ed, lines = maximal["16/7/830"]["BM_Editor_Maximal"]
        ref, _ = maximal["16/7/830"]["BM_Refinement_Maximal"]
        print(f"maximal model, 16 phases, 7 patterns, 830 atoms ({int(lines)} lines): editor {ed:9.3f} ms"
              f"  refinement {ref:9.3f} ms  ratio {ed / ref:5.2f}")
    atom_rows = [(int(size.split("/")[2]), r) for size, r in maximal.items() if size.startswith("1/1/")]
    atom_rows.sort()
    for n, r in atom_rows:
        ed, _ = r["BM_Editor_Maximal"]
        ref, _ = r["BM_Refinement_Maximal"]
        print(f"one phase, {n:4d} atoms: editor {ed:9.4f} ms ({1000 * ed / n:8.3f} us an atom)"
              f"  refinement {ref:9.4f} ms  ratio {ed / ref:5.2f}")
    if len(atom_rows) >= 3:
        base = atom_rows[0][1]["BM_Editor_Maximal"][0]
        mid_n, mid = atom_rows[1][0], atom_rows[1][1]["BM_Editor_Maximal"][0]
        big_n, big = atom_rows[-1][0], atom_rows[-1][1]["BM_Editor_Maximal"][0]
        small_n = atom_rows[0][0]
        per_small, per_big = base / small_n, big / big_n
        print(f"time per atom line, {big_n} against {small_n} atoms: {per_big / per_small:5.2f}"
              f"; marginal ({small_n} to {mid_n} against {mid_n} to {big_n} atoms):"
              f" {((big - mid) / (big_n - mid_n)) / ((mid - base) / (mid_n - small_n)):5.2f}")
    ed, ref = single.get("BM_Editor_Phase_Headers"), single.get("BM_Refinement_Phase_Headers")
    if ed and ref:
        print(f"16 phase headers, 192 operators each: editor {ed:9.3f} ms  refinement {ref:9.3f} ms"
              f"  ratio {ed / ref:5.2f}")
    if "BM_Refinement_Reader_Phases" in single:
        print(f"the 16-phase file read whole by the refinement: {single['BM_Refinement_Reader_Phases']:9.3f} ms")
    for key, text in (("BM_Editor_Model_Reset", "the editor's model reset"),
                      ("BM_Editor_Model_Reallocation", "the editor's arrays released and allocated")):
        if key in single:
            print(f"{text}: {single[key]:9.3f} ms")


if __name__ == "__main__":
    main()
