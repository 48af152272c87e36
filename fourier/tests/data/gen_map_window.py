#!/usr/bin/python3
"""References of the map window's numbers, from numpy and scipy.

Reads the rutile map of gen_density_maps.py (rutile.f32, rutile_ref.txt) and
writes, beside this script:
  hex_map.f32        a 4 x 4 x 3 map of a smooth function (x fastest);
  hex_oblique.f32    the 9 x 9 oblique z-layer 2 of it in the cell
                     5, 5, 7, 90, 90, 120 (Cartesian x along a*, z along c),
                     sampled by scipy.ndimage.map_coordinates (order 1,
                     grid-wrap) at the fractions numpy finds for the grid;
  rutile_plane.f32   the 50 x 50 plane through O (0.3048,0.3048,0), Ti (0.5,0.5,0.5)
                     and O (0.8048,0.1952,0.5) (window radius 5), by map_coordinates;
  rutile_sums.f32    the layer sums of view 1 for four From/To pairs and the
                     three filters (17 x 17 each), as numpy sums;
  map_window_ref.txt the plane's angles, window and offset, the levels for
                     1 and 20 levels, and the atom marks of two sections.
With --check nothing is written: the files are compared and any difference
is named (status 1).
"""
import os
import sys

import numpy as np
from scipy import ndimage

HERE = os.path.dirname(os.path.abspath(__file__))
F32 = np.float32


def cell_matrix(a, b, c, al, be, ga):
    """Columns: the cell vectors, z along c, y in the bc-plane, x along a*."""
    al, be, ga = np.radians([al, be, ga])
    cv = np.array([0.0, 0.0, c])
    bv = np.array([0.0, b * np.sin(al), b * np.cos(al)])
    az = a * np.cos(be)
    ay = a * (np.cos(ga) - np.cos(al) * np.cos(be)) / np.sin(al)
    ax = np.sqrt(a * a - ay * ay - az * az)
    return np.array([[ax, 0, 0], [ay, bv[1], 0], [az, bv[2], c]])


def clean(v):
    v = np.array(v, dtype=np.float64)
    v[np.abs(v) <= 1e-4] = 0.0
    return v


def wrap(t):
    s = t + 10.0
    return s - np.floor(s)


def hex_case(files):
    n = (4, 4, 3)
    i, j, k = np.meshgrid(*[np.arange(m) / m for m in n], indexing="ij")
    rho = (1.0 + np.cos(2 * np.pi * i) + 0.5 * np.sin(2 * np.pi * (j + 0.25)) + 0.3 * np.cos(2 * np.pi * (i + j))
           + 0.2 * np.sin(2 * np.pi * k)).astype(F32)
    files["hex_map.f32"] = rho.ravel(order="F").tobytes()
    m = cell_matrix(5.0, 5.0, 7.0, 90.0, 90.0, 120.0)
    minv = np.linalg.inv(m)
    layer = 2
    lc = (layer - 1) / n[2]
    corners = [clean(m @ np.array(p)) for p in ((0, 0, lc), (0, 1, lc), (1, 1, lc), (1, 0, lc))]
    xs = [p[0] for p in corners]
    ys = [p[1] for p in corners]
    x0, x1, y0, y1 = min(xs), max(xs), min(ys), max(ys)
    sx = (x1 - x0) / (2 * n[0])
    sy = (y1 - y0) / (2 * n[1])
    z0 = corners[0][2]
    out = np.zeros((9, 9))
    lay = rho[:, :, layer - 1].astype(np.float64)
    for a in range(9):
        for b in range(9):
            f = clean(minv @ np.array([x0 + a * sx, y0 + b * sy, z0]))
            u, v = wrap(f[0]), wrap(f[1])
            out[a, b] = ndimage.map_coordinates(lay, [[u * n[0]], [v * n[1]]], order=1, mode="grid-wrap")[0]
    files["hex_oblique.f32"] = out.astype(F32).ravel(order="F").tobytes()


def plane_case(files, rho, m, ref):
    p = [np.array(x) for x in ((0.3048, 0.3048, 0), (0.5, 0.5, 0.5), (0.8048, 0.1952, 0.5))]
    c = [clean(m @ x) for x in p]
    nv = np.cross(c[1] - c[0], c[2] - c[0])
    phi = np.fmod(np.degrees(np.arctan2(nv[1], nv[0])) + 360.0, 360.0)
    theta = np.fmod(np.degrees(np.arccos(nv[2] / np.linalg.norm(nv))) + 360.0, 360.0)
    c1, s1 = np.cos(np.radians(phi)), np.sin(np.radians(phi))
    c2, s2 = np.cos(np.radians(theta)), np.sin(np.radians(theta))

    def to_plane(r):
        mm = c1 * r[0] + s1 * r[1]
        nn = -s1 * r[0] + c1 * r[1]
        return np.array([c2 * mm - s2 * r[2], nn, s2 * mm + c2 * r[2]])

    def from_plane(q):
        mm = c2 * q[0] + s2 * q[2]
        return np.array([c1 * mm - s1 * q[1], s1 * mm + c1 * q[1], -s2 * q[0] + c2 * q[2]])

    q = [to_plane(x) for x in c]
    mx = 0.5 * (min(x[0] for x in q) + max(x[0] for x in q))
    my = 0.5 * (min(x[1] for x in q) + max(x[1] for x in q))
    r = 5.0
    win = (mx - r, mx + r, my - r, my + r)
    off = q[2][2]
    ref.write("plane %.7g %.7g %.7g %.7g %.7g %.7g %.7g\n" % ((phi, theta) + win + (off,)))
    minv = np.linalg.inv(m)
    n = rho.shape
    out = np.zeros((50, 50))
    du = (win[1] - win[0]) / 49
    dv = (win[3] - win[2]) / 49
    for a in range(50):
        for b in range(50):
            f = wrap(clean(minv @ from_plane([win[0] + a * du, win[2] + b * dv, off])))
            g = f * np.array(n)
            if np.any(np.abs(g - np.round(g)) <= 1e-4 * np.array(n)):
                # Within 1e-4 of a node the map window takes the node's own interval.
                ref.write("plane_near %d %d\n" % (a + 1, b + 1))
            out[a, b] = ndimage.map_coordinates(rho.astype(np.float64), [[f[0] * n[0]], [f[1] * n[1]], [f[2] * n[2]]],
                                                order=1, mode="grid-wrap")[0]
    files["rutile_plane.f32"] = out.astype(F32).ravel(order="F").tobytes()


def ranges_of(a, b):
    """The layer-sum ranges of a From/To pair, as the map window takes them."""
    if a >= 0 and b >= 0:
        if a > 1 and b > 1:
            a, b = a - np.trunc(a), b - np.trunc(b)
        lo, hi = min(a, b), max(a, b)
        return [(lo, 1.0), (0.0, hi - np.trunc(hi))] if hi > 1 else [(lo, hi)]
    if a < 0 and b < 0:
        return [(min(a, b) + 1, max(a, b) + 1)]
    c, d = max(a, b), min(a, b)
    return [(0.0, c), (d + 1, 1.0)]


def sums_case(files, rho):
    n = rho.shape
    ext = np.pad(rho, ((0, 1), (0, 1), (0, 1)), mode="wrap").astype(np.float64)
    step = np.float32(1.0) / np.float32(n[2])
    out = []
    for a, b in ((0.8, 1.3), (1.2, 1.7), (-0.4, -0.1), (-0.3, 0.4)):
        for filt in ("all", "positive", "negative"):
            s = np.zeros((n[0] + 1, n[1] + 1))
            for lo, hi in ranges_of(np.float32(a), np.float32(b)):
                first = int(np.clip(np.floor(np.float32(lo) / step + 0.5), 1, n[2]))
                last = int(np.clip(np.floor(np.float32(hi) / step + 0.5), 1, n[2]))
                for L in range(first, last + 1):
                    lay = ext[:, :, L - 1]
                    if filt == "positive":
                        lay = np.where(lay >= 0, lay, 0.0)
                    elif filt == "negative":
                        lay = np.where(lay < 0, lay, 0.0)
                    s += lay
            out.append(s)
    files["rutile_sums.f32"] = np.array([o.ravel(order="F") for o in out]).astype(F32).tobytes()


def levels_case(rho, ref):
    lo, hi = float(rho.min()), float(rho.max())
    sigma = float(rho.astype(np.float64).std())
    for name, a, b in (("map", lo, hi), ("density", 0.25, 1.75), ("sigma", 1.0 * sigma, 3.0 * sigma)):
        for n in (1, 20):
            v = [np.float32(a) + (np.float32(b) - np.float32(a)) * np.float32(i) / np.float32(n + 1)
                 for i in range(1, n + 1)]
            ref.write("levels %s %d %s\n" % (name, n, " ".join("%.9g" % x for x in v)))


def marks_case(ref):
    ops, sites = [], []
    for line in open(os.path.join(HERE, "rutile_ref.txt")):
        w = line.split()
        if w[0] == "op":
            r = np.array([int(x) for x in w[1:10]]).reshape(3, 3)
            ops.append((r, np.array([float(x) for x in w[10:13]])))
        elif w[0] == "atom":
            sites.append((w[1], np.array([float(x) for x in w[2:5]])))
    k = 0
    for line in open(os.path.join(HERE, "rutile_ref.txt")):
        w = line.split()
        if w[0] == "peak":
            k += 1
            sites.append(("PK%d" % k, np.array([float(x) for x in w[1:4]])))
    sites.append(("pk12", np.array([0.25, 0.25, 0.5])))
    images = []
    for label, x in sites:
        kept = []
        for r, t in ops:
            y = (r @ x + t) % 1.0
            y[np.abs(y - 1.0) < 1e-5] = 0.0
            if not any(np.all(np.abs(((y - z) + 0.5) % 1.0 - 0.5) < 1e-4) for z in kept):
                kept.append(y)
        images += [(label, y) for y in kept]
    nz = 10
    for layer in (1, 6):
        for peaks in (0, 1):
            lc = np.float32(layer - 1) * np.float32(0.1)
            lo, hi = lc - np.float32(0.1), lc + np.float32(0.1) + np.float32(1e-4)
            for label, y in images:
                if not peaks and label.upper().startswith("PK"):
                    continue
                for tx in (-1, 0, 1):
                    for ty in (-1, 0, 1):
                        for tz in (-1, 0, 1):
                            p = y + np.array([tx, ty, tz])
                            if not (0 <= p[0] <= 1 + 1e-4 and 0 <= p[1] <= 1 + 1e-4 and lo <= p[2] <= hi):
                                continue
                            d = p[2] - lc
                            col = 16 if abs(d) <= 1e-4 else (128 if d < 0 else 192)
                            ref.write("mark %d %d %.6f %.6f %d %s\n" % (layer, peaks, p[0], p[1], col, label))
    del nz


def main():
    files = {}
    rho = np.frombuffer(open(os.path.join(HERE, "rutile.f32"), "rb").read(), dtype=F32).reshape((16, 16, 10), order="F")
    import io
    ref = io.StringIO()
    hex_case(files)
    plane_case(files, rho, cell_matrix(4.5937, 4.5937, 2.9587, 90, 90, 90), ref)
    sums_case(files, rho)
    levels_case(rho, ref)
    marks_case(ref)
    files["map_window_ref.txt"] = ref.getvalue().encode()
    check = "--check" in sys.argv
    bad = 0
    for name, data in sorted(files.items()):
        path = os.path.join(HERE, name)
        if check:
            if not os.path.exists(path) or open(path, "rb").read() != data:
                print("differs:", name)
                bad += 1
        else:
            open(path, "wb").write(data)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
