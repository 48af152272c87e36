"""Writes the detector mode's fixtures: a fake data store of Y3K numors in
the ASCII numor layout (library/instruments/tests/data/numor_layout.py),
omega scans whose frames hold a Gaussian spot on a flat background with
Poisson noise, and the numpy references of the tests (grid_reference.txt).

The UB matrix is B = fractionalization_matrix()^T of a cctbx unit cell
(U the identity); the spot sits at the pixel and frame where (h, k, l) =
(1, 1, 0) meets the Ewald sphere. The reference is a numpy implementation of
the reciprocal-space grid (box, steps, rescale, nearest-cell binning of
truncated counts, mean, one pass of gap filling).

Run with /usr/bin/python3 (numpy, cctbx); `--check` compares with the
committed files instead of writing them.
"""
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "../../../.."))
sys.path.insert(0, os.path.join(ROOT, "library/instruments/tests/data"))
import numor_layout  # noqa: E402

try:
    from cctbx import uctbx
except ImportError:  # the reference needs it; say so
    uctbx = None

D, S1, S2, N1, N2 = 488.0, 2.0, 2.0, 32, 32
WAVE = 1.5
NF = 20
HKL = np.array([1.0, 1.0, 0.0])
SPOT_P1, SPOT_P2, SPOT_F = 16.5, 12.0, 10


def ub_matrix():
    cell = (5.0, 6.0, 7.0, 90.0, 90.0, 90.0)
    if uctbx is not None:
        f = np.array(uctbx.unit_cell(cell).fractionalization_matrix()).reshape(3, 3)
    else:
        raise SystemExit("make_fixtures.py needs python3-cctbx (run with /usr/bin/python3)")
    return f.T.astype(np.float32).astype(np.float64)


def lab_vectors(gamma):
    """z (before the rotations) of every pixel, shape (N2, N1, 3), [p2-1, p1-1]."""
    p1 = np.arange(1, N1 + 1)[None, :]
    p2 = np.arange(1, N2 + 1)[:, None]
    ca, cb = (N2 - 1) / 2.0, (N1 - 1) / 2.0
    X = (ca - (p2 - 1)) * S2 + 0 * p1
    Z = -S1 * (cb - (p1 - 1)) + 0 * p2
    Y = D
    g = np.radians(gamma) + np.arctan2(X, Y)
    n = np.arctan2(Z, np.sqrt(X * X + Y * Y))
    return np.stack([np.sin(g) * np.cos(n), np.cos(g) * np.cos(n) - 1, np.sin(n)], axis=-1) / WAVE


def rotate(z, omega, chi=0.0, phi=0.0):
    w, c, p = np.radians(omega), np.radians(chi), np.radians(phi)
    z1, z2, z3 = z[..., 0], z[..., 1], z[..., 2]
    z1, z2 = z1 * np.cos(w) - z2 * np.sin(w), z1 * np.sin(w) + z2 * np.cos(w)
    z1, z3 = z1 * np.cos(c) - z3 * np.sin(c), z1 * np.sin(c) + z3 * np.cos(c)
    z1, z2 = z1 * np.cos(p) - z2 * np.sin(p), z1 * np.sin(p) + z2 * np.cos(p)
    return np.stack([z1, z2, z3], axis=-1)


def spot_angles(ub):
    """gamma (detector centre) and the omega of the spot's frame."""
    z = ub @ HKL
    q = np.linalg.norm(z)
    g = np.degrees(np.arccos(1 - (q * WAVE) ** 2 / 2))
    target = np.array([np.sin(np.radians(g)), np.cos(np.radians(g)) - 1]) / WAVE
    # Pixel_To_Z1 turns the laboratory vector by omega into the phi frame.
    omega = np.degrees(np.arctan2(z[1], z[0]) - np.arctan2(target[1], target[0]))
    x_spot = ((N2 - 1) / 2.0 - (SPOT_P2 - 1)) * S2
    gamma = g - np.degrees(np.arctan2(x_spot, D))
    return gamma, omega


def make_numor(numor, ub, gamma, omega_spot, seed, amplitude=1000.0, background=5.0):
    rng = np.random.default_rng(seed)
    d_omega = 0.1
    omegas = omega_spot + (np.arange(1, NF + 1) - SPOT_F) * d_omega
    p1 = np.arange(1, N1 + 1)[None, :]
    p2 = np.arange(1, N2 + 1)[:, None]
    frames, counts = [], []
    for f in range(1, NF + 1):
        mean = background + amplitude * np.exp(-((p1 - SPOT_P1) ** 2 + (p2 - SPOT_P2) ** 2) / (2 * 1.5 ** 2)
                                               - (f - SPOT_F) ** 2 / 2.0)
        c = rng.poisson(mean).astype(int)  # [p2-1, p1-1]; the file runs p1 fastest
        flat = c.reshape(-1)
        counts.append([int(v) for v in flat])
        frames.append([1.0, 1000.0, float(flat.sum()), 0.0, float(np.float32(omegas[f - 1]))])
    ubf = ub.astype(np.float32)
    reals = [WAVE, 1000.0, 1.0, 300.0, 300.0, 300.0, 0.0, 0.0,
             float(omegas[0]), d_omega, NF * d_omega,
             1.0, 1.0, 0.0, 1.0, 1.0, 0.0,
             float(gamma), float(omegas[0]), 0.0, 0.0] + [float(v) for v in ubf.reshape(-1)]
    return {"numor": numor, "header": "Y3K".ljust(12) + "fake store", "title": "Y3K omega scan %d" % numor,
            "scan_type": "omega", "reals": [float(np.float32(v)) for v in reals], "frames": frames, "counts": counts}


def f32(x):
    return np.float32(x)


def numpy_grid(rec, ubi):
    """The grid of one numor as the mode builds it, in numpy."""
    wave = rec["reals"][0]
    assert wave == WAVE
    gamma = rec["reals"][17]
    omegas = [r[4] for r in rec["frames"]]
    lab = lab_vectors(gamma)

    def hkl(p1, p2, f):
        z = rotate(lab[p2 - 1, p1 - 1], omegas[f - 1]).astype(np.float32).astype(np.float64)
        return ubi @ z

    lo = np.array(rec["reals"][11:14], dtype=np.float64)
    hi = np.array(rec["reals"][14:17], dtype=np.float64)
    for p1 in (1, N1):
        for p2 in (1, N2):
            for f in (1, NF):
                h = hkl(p1, p2, f)
                lo, hi = np.minimum(lo, h), np.maximum(hi, h)
    c = (N1 // 2, N2 // 2, NF // 2)
    h0 = hkl(*c)
    step = np.zeros(3)
    for nb in ((c[0] + 1, c[1], c[2]), (c[0], c[1] + 1, c[2]), (c[0], c[1], c[2] + 1)):
        step = np.maximum(step, np.abs(hkl(*nb) - h0))
    gmin, gmax, step = lo.astype(np.float32), hi.astype(np.float32), step.astype(np.float32)
    rng = gmax - gmin
    d0 = np.round(rng.astype(np.float64) / step)
    r = np.cbrt(d0.prod() / (NF * N1 * N2))
    step = (r * step.astype(np.float64)).astype(np.float32)
    ndiv = np.round(rng.astype(np.float64) / step).astype(int)
    grid = np.zeros(ndiv[::-1])  # [l, k, h]
    hits = np.zeros_like(grid)
    for f in range(1, NF + 1):
        z = rotate(lab, omegas[f - 1]).astype(np.float32).astype(np.float64)  # [p2, p1, 3]
        h = z @ ubi.T
        idx = np.round((h - gmin.astype(np.float64)) / step.astype(np.float64)).astype(int)
        cnt = np.trunc(np.array(rec["counts"][f - 1], dtype=np.float64).reshape(N2, N1))
        ok = np.all((idx >= 1) & (idx <= ndiv), axis=-1)
        i, j, k = idx[ok][:, 0] - 1, idx[ok][:, 1] - 1, idx[ok][:, 2] - 1
        np.add.at(hits, (k, j, i), 1)
        np.add.at(grid, (k, j, i), cnt[ok])
    grid = np.where(hits != 0, grid / np.where(hits != 0, hits, 1), grid)
    if min(ndiv) >= 3:
        copy = grid.copy()
        inner = copy[1:-1, 1:-1, 1:-1]
        fill = (copy[:-2, 1:-1, 1:-1] + copy[2:, 1:-1, 1:-1] + copy[1:-1, :-2, 1:-1] + copy[1:-1, 2:, 1:-1]
                + copy[1:-1, 1:-1, :-2] + copy[1:-1, 1:-1, 2:]) / 6.0
        grid[1:-1, 1:-1, 1:-1] = np.where(inner < 0.001, fill, inner)
    return gmin, gmax, step, ndiv, grid


def cut_reference(rec):
    """scipy's map_coordinates (order 1) of frame 10 at 50 points of the line
    (3.25, 4.5) - (20.75, 17.0) of picture coordinates (column i = p1, row
    j = p2, from 1)."""
    from scipy import ndimage
    image = np.array(rec["counts"][SPOT_F - 1], dtype=np.float64).reshape(N2, N1)  # [j - 1, i - 1]
    t = np.arange(50) / 49.0
    x, y = 3.25 + t * 17.5, 4.5 + t * 12.5
    values = ndimage.map_coordinates(image, [y - 1, x - 1], order=1)
    return "# x y and scipy's bilinear value of frame 10, one point a line\n" + \
        "".join("%.9g %.9g %.9g\n" % v for v in zip(x, y, values))


def tiny_case(ub, gamma, omega_spot):
    """A numor of 2 x 2 pixels and 2 frames: every sample is a corner of the
    box, so the samples at Grid_Min are dropped, and the grid has 2 points
    along some axis and is not filled. The reference lists, for each sample
    (frame, p2, p1 order), its counts and its grid index (0 when dropped)."""
    global N1, N2, NF
    saved = N1, N2, NF
    N1 = N2 = NF = 2
    try:
        rec = make_numor(1, ub, gamma, omega_spot, 7, amplitude=0.0, background=40.0)
        rec["reals"][11:17] = [9.0, 9.0, 9.0, -9.0, -9.0, -9.0]  # HKL(Min.), HKL(Max.) inside out: the corners make the box
        ubf = np.array(rec["reals"][21:30], dtype=np.float32).reshape(3, 3).astype(np.float64)
        ubi = np.linalg.inv(ubf).astype(np.float32).astype(np.float64)
        gmin, gmax, step, ndiv, grid = numpy_grid(rec, ubi)
        lab = lab_vectors(rec["reals"][17])
        lines = ["# Grid_Min, Grid_Step, Grid_Ndiv; then frame p2 p1 count i j k of each sample (0 0 0: dropped);",
                 "# then the cells, h fastest",
                 " ".join("%.9g" % v for v in gmin), " ".join("%.9g" % v for v in step), " ".join(str(v) for v in ndiv)]
        for f in range(1, NF + 1):
            z = rotate(lab, rec["frames"][f - 1][4]).astype(np.float32).astype(np.float64)
            for p2 in range(1, N2 + 1):
                for p1 in range(1, N1 + 1):
                    h = ubi @ z[p2 - 1, p1 - 1]
                    idx = np.round((h - gmin.astype(np.float64)) / step.astype(np.float64)).astype(int)
                    if not np.all((idx >= 1) & (idx <= ndiv)):
                        idx = np.zeros(3, dtype=int)
                    c = rec["counts"][f - 1][(p2 - 1) * N1 + (p1 - 1)]
                    lines.append("%d %d %d %d %d %d %d" % ((f, p2, p1, c) + tuple(idx)))
        lines.append(" ".join("%.9g" % v for v in grid.reshape(-1)))
        return rec, "\n".join(lines) + "\n"
    finally:
        N1, N2, NF = saved


def main():
    check = "--check" in sys.argv
    ub = ub_matrix()
    gamma, omega_spot = spot_angles(ub)
    store = os.path.join(HERE, "store")
    os.makedirs(store, exist_ok=True)
    # 1016 lies 12 numbers past 1003: a step between them looks up 11 in vain.
    recs = [make_numor(1001, ub, gamma, omega_spot, 1), make_numor(1003, ub, gamma, omega_spot, 3, amplitude=600.0),
            make_numor(1016, ub, gamma, omega_spot, 16, amplitude=300.0)]
    outputs = {}
    for rec in recs:
        outputs[os.path.join(store, "%06d" % rec["numor"])] = "\n".join(numor_layout.numor_lines(rec)) + "\n"
    # A name that is not a number, and the same numor under a second name.
    outputs[os.path.join(store, "notes.txt")] = "not a numor\n"
    outputs[os.path.join(store, "1003")] = outputs[os.path.join(store, "001003")]
    ubf = np.array(recs[0]["reals"][21:30], dtype=np.float32).reshape(3, 3).astype(np.float64)
    ubi = np.linalg.inv(ubf).astype(np.float32).astype(np.float64)
    gmin, gmax, step, ndiv, grid = numpy_grid(recs[0], ubi)
    lines = ["# numor 1001: Grid_Min, Grid_Max, Grid_Step, Grid_Ndiv, then the cells h fastest",
             " ".join("%.9g" % v for v in gmin), " ".join("%.9g" % v for v in gmax),
             " ".join("%.9g" % v for v in step), " ".join(str(v) for v in ndiv)]
    flat = grid.reshape(-1)  # [l, k, h] flattened: h fastest
    lines += [" ".join("%.9g" % v for v in flat[k:k + 8]) for k in range(0, flat.size, 8)]
    # The cell of the chosen (h, k, l), and UB^-1 z of the spot's pixel.
    cell = np.round((HKL - gmin) / step).astype(int)
    lines.append("spot_cell %d %d %d" % tuple(cell))
    outputs[os.path.join(HERE, "grid_reference.txt")] = "\n".join(lines) + "\n"
    outputs[os.path.join(HERE, "cut_reference.txt")] = cut_reference(recs[0])
    tiny, tiny_text = tiny_case(ub, gamma, omega_spot)
    outputs[os.path.join(HERE, "tiny_000001")] = "\n".join(numor_layout.numor_lines(tiny)) + "\n"
    outputs[os.path.join(HERE, "tiny_reference.txt")] = tiny_text
    bad = []
    for path, text in outputs.items():
        if check:
            with open(path) as f:
                if f.read() != text:
                    bad.append(path)
        else:
            with open(path, "w", newline="\n") as f:
                f.write(text)
    if bad:
        print("differs:", *bad, sep="\n  ")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
