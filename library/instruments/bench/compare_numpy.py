#!/usr/bin/python3
"""Times Pixel_To_Z1 (the benchmark program) and a numpy evaluation of the
same six steps on the same stack (640 x 256 pixels of the Y74 detector,
type 3, an omega scan of 50 frames: omega = 10 + 0.1 f), in one run on one
machine, and prints the cost per pixel of both, their ratio, and how the
routine's cost per pixel grows from 10^4 to 10^6 pixels.

  QV_BUILD=build-bench /usr/bin/python3 library/instruments/bench/compare_numpy.py [--target 5] [--growth 1.5]

numpy is given its best case: each frame's pixels at once as arrays, the
rotations of a frame as one matrix. Fails (exit 1) when the routine is below
`target` times numpy's speed or its cost per pixel grows by `growth` or more."""
import argparse
import json
import math
import os
import subprocess
import sys
import time

os.environ.setdefault("OMP_NUM_THREADS", "1")
os.environ.setdefault("OPENBLAS_NUM_THREADS", "1")
import numpy as np  # noqa: E402

N1, N2, FRAMES = 256, 640, 50
D, S1, S2 = 764.0, 1.5625, 2.5
GAMMA, CHI, PHI, WAVE = 35.5, -40.5, 123.75, 1.18


def rz(deg):
    c, s = math.cos(math.radians(deg)), math.sin(math.radians(deg))
    return np.array([[c, -s, 0], [s, c, 0], [0, 0, 1]])


def rchi(deg):
    c, s = math.cos(math.radians(deg)), math.sin(math.radians(deg))
    return np.array([[c, 0, -s], [0, 1, 0], [s, 0, c]])


def numpy_stack():
    """z1 of every pixel of every frame, type 3, offsets 0; seconds taken."""
    t0 = time.process_time()
    ca, cb = (N2 - 1) / 2.0, (N1 - 1) / 2.0
    u = np.arange(N2, dtype=float)[:, None]  # p2 - 1, slow index
    v = np.arange(N1, dtype=float)[None, :]  # p1 - 1, fast index
    x = (ca - u) * S2 + np.zeros_like(v)
    z = (cb - v) * S1 + np.zeros_like(u)
    y = D
    total = 0.0
    for f in range(1, FRAMES + 1):
        omega = 10.0 + 0.1 * f
        g = np.radians(GAMMA + (x / y) * 57.29577951308232)
        n = np.arctan2(z, y)
        cn = np.cos(n)
        lab = np.stack([np.sin(g) * cn, np.cos(g) * cn - 1, np.sin(n)]) / WAVE
        r = rz(PHI) @ rchi(CHI) @ rz(omega)
        z1 = np.tensordot(r, lab, axes=1).astype(np.float32)
        total += float(z1[0, 0, 0])
    return time.process_time() - t0


def routine(binary):
    out = subprocess.run([binary, "--benchmark_format=json", "--benchmark_min_time=0.3"], check=True,
                         capture_output=True, text=True).stdout
    res = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("error_occurred"):
            sys.exit("benchmark failed: %s" % b.get("error_message"))
        res[int(b["pixels"])] = b["ns_per_pixel"] * 1e9  # the counter is in seconds
    return res


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--target", type=float, default=5.0)
    ap.add_argument("--growth", type=float, default=1.5)
    ap.add_argument("--repeats", type=int, default=3)
    args = ap.parse_args()
    build = os.environ.get("QV_BUILD", "build-bench")
    binary = os.path.join(build, "library", "instruments", "bench", "instruments_bench")
    ours, theirs = None, None
    for _ in range(args.repeats):
        r = routine(binary)
        ours = r if ours is None else {k: min(v, ours[k]) for k, v in r.items()}
        t = numpy_stack() / (N1 * N2 * FRAMES) * 1e9
        theirs = t if theirs is None else min(t, theirs)
    full = N1 * N2 * FRAMES
    for n in sorted(ours):
        print("Pixel_To_Z1, %8d pixels: %7.2f ns per pixel" % (n, ours[n]))
    print("numpy, the whole stack   : %7.2f ns per pixel" % theirs)
    ratio = theirs / ours[full]
    growth = ours[1000000] / ours[10000]
    print("ratio numpy / Pixel_To_Z1: %.2f (target %.1f)" % (ratio, args.target))
    print("growth 10^4 -> 10^6 pixels: %.2f (limit %.2f)" % (growth, args.growth))
    sys.exit(0 if ratio >= args.target and growth < args.growth else 1)


if __name__ == "__main__":
    main()
