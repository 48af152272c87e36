#!/usr/bin/python3
"""Runs the density-map benchmarks and their peers on the same inputs in the
same run, and prints both times, their ratio (peer / ours, above 1 when ours
is faster) and the time per grid point relative to the smallest size:

1. Calc_Rho_Statistics on random 64^3, 128^3 and 256^3 maps against numpy's
   max, min, mean and std of the same float32 array;
2. Search_Rho_Peaks (30 peaks) on the cctbx maps of the three structures of
   the tests at resolution factors 1/4 and 1/8 against cctbx's
   fft_map.peak_search (the same parameters as the tests, 30 clusters) on
   the same map;
3. Resample_Rho_Box over the box (-0.25, 0.75, 0.1, 0.6, 0.3, 1.1) against
   scipy.ndimage.map_coordinates(order=1, mode='grid-wrap') at the same
   points (the coordinates made before the clock starts).

    /usr/bin/python3 compare_peers.py <density_maps_bench>

Exit 77 when numpy, scipy or cctbx is missing.
"""
import json
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
try:
    import numpy as np
    from scipy.ndimage import map_coordinates
    from cctbx import crystal, maptbx, xray
    from cctbx.array_family import flex
except ImportError:
    sys.exit(77)
sys.path.insert(0, os.path.join(HERE, "..", "tests", "data"))
import gen_map_references as refs  # noqa: E402

SIZES = [64, 128, 256]
BOX = (-0.25, 0.75, 0.1, 0.6, 0.3, 1.1)


def timed(f, min_time=0.5):
    f()
    best, total, runs = 1e30, 0.0, 0
    while total < min_time or runs < 3:
        t0 = time.perf_counter()
        f()
        dt = time.perf_counter() - t0
        best, total, runs = min(best, dt), total + dt, runs + 1
    return best


def write(path, a):
    with open(path, "wb") as f:
        f.write(np.ascontiguousarray(a.transpose(2, 1, 0), dtype="<f4").tobytes())


def ours(bench, folder, pattern):
    env = dict(os.environ, QV_BENCH_DIR=folder)
    out = subprocess.run([bench, "--benchmark_filter=" + pattern, "--benchmark_format=json",
                          "--benchmark_repetitions=3", "--benchmark_report_aggregates_only=true"],
                         env=env, check=True, capture_output=True, text=True).stdout
    times = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("aggregate_name") == "min" or (b.get("aggregate_name") == "mean" and b["run_name"] not in times):
            scale = {"ms": 1e-3, "us": 1e-6, "ns": 1e-9, "s": 1.0}[b["time_unit"]]
            times[b["run_name"]] = b["real_time"] * scale
    return times


def row(name, points, mine, peer, base):
    print("  %-26s %12.3f %12.3f %7.2f %10.2f %10.2f" % (name, mine * 1e3, peer * 1e3, peer / mine,
                                                          mine / points * 1e9, (mine / points) / base))


def main():
    bench = os.path.abspath(sys.argv[1])
    rng = np.random.default_rng(5)
    with tempfile.TemporaryDirectory() as folder:
        maps = {}
        for n in SIZES:
            maps[n] = rng.standard_normal((n, n, n)).astype(np.float32)
            write(os.path.join(folder, "stats_%d.f32" % n), maps[n])
        lines, fft_maps = [], []
        for factor, tag in ((0.25, "4"), (0.125, "8")):
            for name, cell, symbol, d_min, atoms in refs.STRUCTURES:
                cs = crystal.symmetry(unit_cell=cell, space_group_symbol=symbol)
                xs = xray.structure(crystal_symmetry=cs, scatterers=flex.xray_scatterer(
                    [xray.scatterer(label=l, site=s, u=u, scattering_type=t) for l, t, s, u in atoms]))
                fc = xs.structure_factors(d_min=d_min, algorithm="direct").f_calc()
                fft = fc.fft_map(resolution_factor=factor, symmetry_flags=maptbx.use_space_group_symmetry,
                                 f_000=xs.f_000())
                a = fft.real_map_unpadded().as_numpy_array()
                key = "%s_%s" % (name, tag)
                write(os.path.join(folder, key + ".f32"), a.astype(np.float32))
                lines.append("%s %d %d %d %s | %s" % ((key,) + a.shape + (" ".join(repr(float(c)) for c in cell), symbol)))
                fft_maps.append((key, fft, a.size))
        order = [k for k in range(len(lines)) if lines[k].split()[0].endswith("_4")] + \
                [k for k in range(len(lines)) if lines[k].split()[0].endswith("_8")]
        with open(os.path.join(folder, "bench_maps.txt"), "w") as f:
            f.write("\n".join(lines) + "\n")

        times = ours(bench, folder, "BM_Statistics|BM_PeakSearch|BM_Resample")
        head = "  %-26s %12s %12s %7s %10s %10s" % ("case", "ours ms", "peer ms", "ratio", "ns/point", "growth")
        print("1. Calc_Rho_Statistics against numpy max, min, mean and std (float32)")
        print(head)
        base = None
        for n in SIZES:
            a = maps[n]
            peer = timed(lambda: (a.max(), a.min(), a.mean(), a.std()))
            mine = times["BM_Statistics/%d" % n]
            base = base or mine / a.size
            row("%d^3" % n, a.size, mine, peer, base)

        print("2. Search_Rho_Peaks (30 peaks) against cctbx peak_search (30 clusters)")
        print(head)
        params = maptbx.peak_search_parameters(peak_search_level=1, interpolate=True, min_distance_sym_equiv=0.25,
                                               max_clusters=30)
        bases = {}
        for k, (key, fft, size) in enumerate(fft_maps):
            peer = timed(lambda: fft.peak_search(parameters=params).all(max_clusters=30), 0.3)
            mine = times["BM_PeakSearch/%d" % k]
            structure = key.split("_")[0]
            bases.setdefault(structure, mine / size)
            row("%s, grid %s" % (key, "x".join(map(str, fft.n_real()))), size, mine, peer, bases[structure])

        print("3. Resample_Rho_Box against map_coordinates(order=1, mode='grid-wrap')")
        print(head)
        base = None
        for n in SIZES:
            a = maps[n].astype(np.float64)
            axes = [BOX[2 * i] + np.arange(n + 1) * abs(BOX[2 * i + 1] - BOX[2 * i]) / n for i in range(3)]
            X, Y, Z = np.meshgrid(*axes, indexing="ij")
            coords = np.array([X.ravel() * n, Y.ravel() * n, Z.ravel() * n])
            a32 = maps[n]
            peer = timed(lambda: map_coordinates(a32, coords, order=1, mode="grid-wrap"), 0.3)
            mine = times["BM_Resample/%d" % n]
            base = base or mine / X.size
            row("%d^3 -> %d^3" % (n, n + 1), X.size, mine, peer, base)


if __name__ == "__main__":
    main()
