#!/usr/bin/python3
"""Times the lattice translations and the super-cell atoms of the PDF
program (pdf_run_data_bench, Google Benchmark) and numpy versions of the
same computations on the same inputs, in the same run, and prints both
times, their ratio, and the time per translation or atom.

  numpy: meshgrid of the box, norms, the range mask and a stable argsort;
  the 48 images of one general atom of P m -3 m (cctbx expand_to_p1 when
  cctbx loads, else the 48 signed permutations) tiled over the super-cell.

It also prints the largest over the smallest time per translation and per
atom, and the bounds of the super-cell: the orbit alone, and the plain copy
of as many atom records (and the same bytes streamed past the caches).

  QV_BUILD=build-bench /usr/bin/python3 pdf/pdf_run_data/bench/compare_numpy.py"""
import itertools
import json
import os
import subprocess
import sys
import time

import numpy as np

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", ".."))
BUILD = os.environ.get("QV_BUILD", os.path.join(ROOT, "build-bench"))
f32 = np.float32


def cell_matrix(a, b, c, al, be, ga):
    al, be, ga = np.radians([al, be, ga])
    v = np.sqrt(1 - np.cos(al) ** 2 - np.cos(be) ** 2 - np.cos(ga) ** 2 + 2 * np.cos(al) * np.cos(be) * np.cos(ga))
    return np.array([[a, b * np.cos(ga), c * np.cos(be)],
                     [0, b * np.sin(ga), c * (np.cos(al) - np.cos(be) * np.cos(ga)) / np.sin(ga)],
                     [0, 0, c * v / np.sin(ga)]], f32)


def translations(m, lengths, rmax):
    t0 = time.perf_counter()
    diag = np.array([[1, 1, 1], [-1, 1, 1], [1, -1, 1], [1, 1, -1]], f32) @ m.T
    dmax = np.sqrt((diag * diag).sum(1)).max()
    big, small = rmax + dmax, 0.1
    n = [int(np.floor(big / x + 0.5)) + 2 for x in lengths]
    g = np.meshgrid(*[np.arange(-k, k + 1, dtype=f32) for k in n], indexing="ij")
    t = np.stack([x.ravel() for x in g], 1)
    v = t @ m.T
    s = (v * v).sum(1)
    keep = (s >= small * small) & (s < big * big)
    t = t[keep]
    order = np.argsort(s[keep], kind="stable")
    t = np.vstack([np.zeros((1, 3), f32), t[order]])
    return time.perf_counter() - t0, len(t)


def supercell(k):
    try:
        from cctbx import crystal, xray
        from cctbx.array_family import flex
        cs = crystal.symmetry(unit_cell=(4, 4, 4, 90, 90, 90), space_group_symbol="P m -3 m")
        sc = flex.xray_scatterer([xray.scatterer(label="Fe1", site=(0.11, 0.23, 0.37), u=0.01)])
        xs = xray.structure(crystal_symmetry=cs, scatterers=sc)
        t0 = time.perf_counter()
        sites = np.array(xs.expand_to_p1(sites_mod_positive=False).sites_frac(), f32)
    except ImportError:
        t0 = time.perf_counter()
        x = np.array([0.11, 0.23, 0.37], f32)
        sites = np.array([s * x[list(p)] for p in itertools.permutations(range(3))
                          for s in itertools.product((1, -1), repeat=3)], f32)
    shifts = np.stack(np.meshgrid(*[np.arange(k, dtype=f32)] * 3, indexing="ij"), -1).reshape(-1, 3)
    atoms = (sites[None, :, :] + shifts[:, None, :]) / f32(k)
    atoms = atoms.reshape(-1, 3)
    return time.perf_counter() - t0, len(atoms)


def best(f, *args, repeat=5):
    runs = [f(*args) for _ in range(repeat)]
    return min(r[0] for r in runs), runs[0][1]


def main():
    exe = os.path.join(BUILD, "pdf", "pdf_run_data", "bench", "pdf_run_data_bench")
    if not os.path.exists(exe):
        sys.exit("build pdf_run_data_bench first: " + exe)
    out = subprocess.run([exe, "--benchmark_format=json"], check=True, capture_output=True, text=True).stdout
    ours = {b["name"]: b for b in json.loads(out)["benchmarks"]}
    cells = {0: ((4.0, 4.0, 4.0), (90.0, 90.0, 90.0)), 1: ((4.1, 5.3, 6.2), (82.0, 97.0, 104.0))}
    print("%-46s %12s %12s %8s %14s" % ("case", "ours (ms)", "numpy (ms)", "ratio", "ours ns/item"))
    for tri in (0, 1):
        m = cell_matrix(*cells[tri][0], *cells[tri][1])
        for rmax in (10, 20, 50, 100, 200):
            name = "BM_Get_Lattice_Translations/triclinic:%d/rmax:%d" % (tri, rmax)
            b = ours[name]
            t_np, n_np = best(translations, m, cells[tri][0], float(rmax), repeat=3 if rmax >= 100 else 5)
            t_ours = b["real_time"] / 1e3
            print("%-46s %12.3f %12.3f %8.2f %14.2f  (%d / %d)" % (name[3:], t_ours * 1e3, t_np * 1e3, t_np / t_ours,
                                                                   t_ours * 1e9 / b["translations"], b["translations"], n_np))
        per = [ours["BM_Get_Lattice_Translations/triclinic:%d/rmax:%d" % (tri, rmax)] for rmax in (10, 20, 50, 100, 200)]
        per = [b["real_time"] / b["translations"] for b in per]
        print("%-46s %12s max/min time per translation %.2f" % ("", "", max(per) / min(per)))
    numpy_times = {}
    for k in range(1, 11):
        name = "BM_Generate_Supercell_Atoms/n:%d" % k
        b = ours[name]
        t_np, n_np = best(supercell, k)
        numpy_times[k] = t_np
        t_ours = b["real_time"] / 1e3
        print("%-46s %12.3f %12.3f %8.2f %14.2f  (%d / %d)" % (name[3:], t_ours * 1e3, t_np * 1e3, t_np / t_ours,
                                                               t_ours * 1e9 / b["atoms"], b["atoms"], n_np))
    per = [ours["BM_Generate_Supercell_Atoms/n:%d" % k] for k in range(1, 11)]
    per = [b["real_time"] / b["atoms"] for b in per]
    print("%-46s %12s max/min time per atom %.2f" % ("", "", max(per) / min(per)))
    # The bounds: the orbit every call builds, and the bytes of the records
    # alone (copied, or streamed over a list already that long), beside the
    # same numpy times.
    if "BM_Supercell_Orbit" in ours:
        b = ours["BM_Supercell_Orbit"]
        print("%-46s %12.3f %12s %8s %14.2f" % ("bound: Supercell_Orbit (48 images)", b["real_time"], "", "",
                                                  b["real_time"] * 1e6 / b["atoms"]))
    for kind in ("Copy", "Stream"):
        for k in (1, 5, 10):
            name = "BM_Supercell_Record_%s/n:%d" % (kind, k)
            if name not in ours:
                continue
            b = ours[name]
            t_ours = b["real_time"] / 1e3
            print("%-46s %12.3f %12.3f %8.2f %14.2f" % ("bound: " + name[3:], t_ours * 1e3, numpy_times[k] * 1e3,
                                                        numpy_times[k] / t_ours, t_ours * 1e9 / b["atoms"]))
    for t in (2, 4, 8):
        name = "BM_Supercell_Record_Stream_Team/threads:%d" % t
        if name not in ours:
            continue
        b = ours[name]
        t_ours = b["real_time"] / 1e3
        print("%-46s %12.3f %12.3f %8.2f %14.2f" % ("bound: " + name[3:] + " (n:10)", t_ours * 1e3,
                                                    numpy_times[10] * 1e3, numpy_times[10] / t_ours,
                                                    t_ours * 1e9 / b["atoms"]))


main()
