#!/usr/bin/python3
"""Runs the reciprocal-space grid of the benchmark program given as the
argument and a vectorised numpy implementation of the same grid (all pixels
of a frame at once, numpy.add.at for the binning) on the same numors, in the
same run, and prints both times, their ratio and the cost per pixel sample.
  compare_numpy.py <build>/plotter/detector_images/bench/detector_images_bench
"""
import json
import subprocess
import sys
import tempfile
import time

try:
    import numpy as np
except ImportError:
    sys.exit(77)

# name: (N1, N2, frames, type, distance, s2, s1) as bench_rlu_grid.cpp.
SIZES = {
    "y3k_32x32x100": (32, 32, 100, 2, 488.0, 2.0, 2.0),
    "y3knew_128x128x100": (128, 128, 100, 2, 488.0, 1.0, 1.0),
    "y74_640x256x50": (256, 640, 50, 3, 760.0, 2.5, 1.56),
}
WAVE, GAMMA = 1.5, 20.0
UBI = np.diag([5.0, 6.0, 7.0])


def lab(n1, n2, typ, dist, s2, s1):
    p1 = np.arange(1, n1 + 1)[None, :]
    p2 = np.arange(1, n2 + 1)[:, None]
    ca, cb = (n2 - 1) / 2.0, (n1 - 1) / 2.0
    X = (ca - (p2 - 1)) * s2 + 0 * p1
    if typ == 2:
        Z = -s1 * (cb - (p1 - 1)) + 0 * p2
        g = np.radians(GAMMA) + np.arctan2(X, dist)
        n = np.arctan2(Z, np.sqrt(X * X + dist * dist))
    else:
        Z = (cb - (p1 - 1)) * s1 + 0 * p2
        g = np.radians(GAMMA + X / dist * 57.29577951308232)
        n = np.arctan2(Z, dist)
    return np.stack([np.sin(g) * np.cos(n), np.cos(g) * np.cos(n) - 1, np.sin(n)], axis=-1) / WAVE


def turned(z, omega):
    w = np.radians(omega)
    return np.stack([z[..., 0] * np.cos(w) - z[..., 1] * np.sin(w), z[..., 0] * np.sin(w) + z[..., 1] * np.cos(w),
                     z[..., 2]], axis=-1)


def grid(n1, n2, nf, typ, dist, s2, s1):
    z0 = lab(n1, n2, typ, dist, s2, s1)
    omegas = 30.0 + 0.1 * np.arange(nf)
    p1 = np.arange(1, n1 + 1)[None, :]
    p2 = np.arange(1, n2 + 1)[:, None]
    corners = np.array([turned(z0[[0, -1]][:, [0, -1]], omegas[f]) @ UBI.T for f in (0, -1)]).reshape(-1, 3)
    lo = np.minimum(corners.min(axis=0), [1, 1, 0])
    hi = np.maximum(corners.max(axis=0), [1, 1, 0])
    c1, c2, cf = n1 // 2, n2 // 2, nf // 2
    h0 = turned(z0[c2 - 1, c1 - 1], omegas[cf - 1]) @ UBI.T
    nb = [turned(z0[c2 - 1, c1], omegas[cf - 1]), turned(z0[c2, c1 - 1], omegas[cf - 1]), turned(z0[c2 - 1, c1 - 1], omegas[cf])]
    step = np.max(np.abs(np.array(nb) @ UBI.T - h0), axis=0)
    rng = hi - lo
    r = np.cbrt(np.round(rng / step).prod() / (nf * n1 * n2))
    step = r * step
    ndiv = np.round(rng / step).astype(int)
    g = np.zeros(ndiv[::-1])
    hits = np.zeros_like(g)
    for f in range(1, nf + 1):
        h = turned(z0, omegas[f - 1]) @ UBI.T
        idx = np.round((h - lo) / step).astype(int)
        ok = np.all((idx >= 1) & (idx <= ndiv), axis=-1)
        cnt = np.trunc(((7 * p1 + 13 * p2 + 3 * f) % 50).astype(float))
        i, j, k = idx[ok][:, 0] - 1, idx[ok][:, 1] - 1, idx[ok][:, 2] - 1
        np.add.at(hits, (k, j, i), 1)
        np.add.at(g, (k, j, i), cnt[ok])
    g = np.where(hits != 0, g / np.where(hits != 0, hits, 1), g)
    if min(ndiv) >= 3:
        c = g.copy()
        fill = (c[:-2, 1:-1, 1:-1] + c[2:, 1:-1, 1:-1] + c[1:-1, :-2, 1:-1] + c[1:-1, 2:, 1:-1]
                + c[1:-1, 1:-1, :-2] + c[1:-1, 1:-1, 2:]) / 6.0
        g[1:-1, 1:-1, 1:-1] = np.where(c[1:-1, 1:-1, 1:-1] < 0.001, fill, c[1:-1, 1:-1, 1:-1])
    return g


def numpy_ms(size, repeats=3):
    best = float("inf")
    for _ in range(repeats):
        t = time.perf_counter()
        grid(*size)
        best = min(best, time.perf_counter() - t)
    return best * 1e3


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    # The grid's diagnostic lines go to standard output: the results to a file.
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        subprocess.run([sys.argv[1], "--benchmark_out=" + out.name, "--benchmark_out_format=json"],
                       stdout=subprocess.DEVNULL, check=True)
        result = json.load(open(out.name))
    ours = {b["name"].split("/")[1]: b["real_time"] for b in result["benchmarks"]}
    print("%-22s %12s %12s %8s %16s" % ("numor", "ours (ms)", "numpy (ms)", "ratio", "ours ns/sample"))
    per = []
    for name, size in SIZES.items():
        n = size[0] * size[1] * size[2]
        np_ms = numpy_ms(size)
        per.append(ours[name] * 1e6 / n)
        print("%-22s %12.2f %12.2f %8.3f %16.2f" % (name, ours[name], np_ms, ours[name] / np_ms, per[-1]))
    print("cost per sample, largest over smallest: %.3f" % (max(per) / min(per)))


if __name__ == "__main__":
    main()
