#!/usr/bin/python3
"""Runs the model's benchmark program given as the argument and, in the same
run, numpy copying the same items (np.copyto over arrays of the shapes the
program prints with --shapes), and prints both times, their ratio, the time
per byte written and how that time changes from the smallest to the largest
dimensions.
  compare_numpy.py <build>/editor/editor_model/bench/editor_model_bench
"""
import json
import subprocess
import sys
import time

try:
    import numpy as np
except ImportError:
    sys.exit(77)

if len(sys.argv) != 2:
    sys.exit(__doc__)
BENCH = sys.argv[1]
DIMENSIONS = [(700, 200), (7000, 2000), (70000, 20000)]


def shapes(points, reflections):
    out = subprocess.run([BENCH, "--shapes", str(points), str(reflections)], check=True, capture_output=True,
                         text=True).stdout
    return [json.loads(line) for line in out.splitlines() if line.strip()]


def storage(entry, extents=None):
    """The entry as bytes in column order: the element's bytes first."""
    return np.zeros((entry["bytes"],) + tuple(extents or entry["extents"]), dtype=np.uint8, order="F")


def along(a, dim, sl):
    """Index `sl` along the 0-based dimension `dim` of the entry (the element's
    bytes are axis 0)."""
    idx = [slice(None)] * a.ndim
    idx[dim + 1] = sl
    return tuple(idx)


def with_columns(entry, n):
    e = list(entry["extents"])
    e[-1] = max(2, n) if entry["name"] == "Y" else n
    return e


def best_of(run, repeat):
    best = float("inf")
    for _ in range(repeat):
        t0 = time.perf_counter()
        run()
        best = min(best, time.perf_counter() - t0)
    return best * 1e3


def numpy_cases(points, reflections):
    entries = shapes(points, reflections)
    items = [(e, storage(e)) for e in entries if e["kind"] == "item"]
    arrays = [e for e in entries if e["kind"] == "array"]
    six = [storage(e, with_columns(e, 6)) for e in arrays]
    seven = [storage(e, with_columns(e, 7)) for e in arrays]
    pattern_items = [(e["pattern"], a) for e, a in items if e["pattern"] >= 0]
    phase_items = [(e["phase"], a) for e, a in items if e["phase"] >= 0]
    atom_items = [(e["atom"], a) for e, a in items if e["atom"] >= 0]

    # The arrays change as the model changes them: every enlarged or reduced
    # array is made beside the old ones, which go only when all are made.
    state = {"six": six, "seven": seven}

    def delete_pattern():
        for d, a in pattern_items:
            np.copyto(a[along(a, d, slice(0, 6))], a[along(a, d, slice(1, 7))])
        made = []
        for e, old in zip(arrays, state["seven"]):
            new = np.empty(old.shape[:-1] + (with_columns(e, 6)[-1],), dtype=np.uint8, order="F")
            np.copyto(new, old[..., 1:new.shape[-1] + 1])
            made.append(new)
        state["six"] = made

    def increase(copy_first):
        made = []
        for old in state["six"]:
            new = np.empty(old.shape[:-1] + (7,), dtype=np.uint8, order="F")
            np.copyto(new[..., :6], old)
            if copy_first:
                np.copyto(new[..., 6], old[..., 0])
            else:
                new[..., 6] = 0
            made.append(new)
        state["seven"] = made

    def copy_pattern():
        for d, a in pattern_items:
            np.copyto(a[along(a, d, 6)], a[along(a, d, 0)])
        increase(True)

    def delete_phase():
        for d, a in phase_items:
            np.copyto(a[along(a, d, slice(0, 15))], a[along(a, d, slice(1, 16))])
        for d, a in atom_items:
            np.copyto(a[along(a, d, slice(0, 830 - 52))], a[along(a, d, slice(52, 830))])

    return {"BM_DeletePattern": delete_pattern, "BM_CopyPattern": copy_pattern,
            "BM_IncreasePatterns": lambda: increase(False), "BM_DeletePhase": delete_phase,
            "BM_PlainCopy": None}


def plain_copy(nbytes):
    """One np.copyto of nbytes between two buffers."""
    src = np.ones(int(nbytes), dtype=np.uint8)
    dst = np.zeros(int(nbytes), dtype=np.uint8)
    return lambda: np.copyto(dst, src)


out = subprocess.run([BENCH, "--benchmark_format=json", "--benchmark_min_time=0.3"], check=True,
                     capture_output=True, text=True).stdout
ours = {b["name"]: (b["real_time"], b["bytes"]) for b in json.loads(out)["benchmarks"]}

per_byte = {}
for points, reflections in DIMENSIONS:
    cases = numpy_cases(points, reflections)
    for base, run in cases.items():
        name = base if base == "BM_DeletePhase" else f"{base}/{points}/{reflections}"
        if name not in ours or (base == "BM_DeletePhase" and (points, reflections) != DIMENSIONS[-1]):
            continue
        t, nbytes = ours[name]
        if run is None:
            run = plain_copy(nbytes)
        theirs = best_of(run, 20 if points < 70000 else 7)
        per_byte.setdefault(base, []).append((t / nbytes * 1e6, theirs / nbytes * 1e6))
        print(f"{name:34s} ours {t:8.3f} ms  numpy {theirs:8.3f} ms  ratio {t / theirs:5.2f}  "
              f"{nbytes / 1e6:7.2f} MB written, {t / nbytes * 1e6:6.3f} ns/byte")
for base, rates in per_byte.items():
    if len(rates) > 1:
        print(f"{base:34s} time per byte, largest over smallest dimensions: ours {rates[-1][0] / rates[0][0]:5.2f}, "
              f"numpy {rates[-1][1] / rates[0][1]:5.2f}")
