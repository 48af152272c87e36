#!/usr/bin/python3
"""Reference values of the interpolation, resampling and section tests, by
scipy.ndimage.map_coordinates(order=1, mode='grid-wrap') on a random periodic
map. All files are little-endian float32:

- interp_map.f32: the map, 12 x 10 x 8, values in [1, 2), first index
  fastest;
- interp_points.f32: 1000 points (x, y, z fractional in [-0.5, 1.5), then
  the interpolated value);
- interp_boxes.f32: the map resampled over the boxes of BOXES, each
  13 x 11 x 9 values, first index fastest (element (i, j, k) at
  x = xmin + (i - 1)|xmax - xmin|/12, and likewise);
- interp_sections.f32: the sections of axis codes 1, 2 and 3 at index 3,
  limits (umin, vmin, umax, vmax) = LIMITS, PU x PV values each, first index
  fastest.

    /usr/bin/python3 gen_interp_reference.py [--check]

--check compares with the committed files (exit 1 on a difference, 77
without numpy or scipy).
"""
import os
import sys

try:
    import numpy as np
    from scipy.ndimage import map_coordinates
except ImportError:
    sys.exit(77)

HERE = os.path.dirname(os.path.abspath(__file__))
N = (12, 10, 8)
BOXES = [(0.0, 1.0, 0.0, 1.0, 0.0, 1.0), (0.25, 0.75, 0.0, 1.0, 0.0, 1.0), (-0.25, 0.25, 0.1, 0.6, 0.9, 0.4)]
INDEX = 3
LIMITS = (-0.3, 0.1, 1.2, 0.9)
PU, PV = 7, 9


def interp(m, x, y, z):
    """Values at fractional coordinates (arrays) of the periodic map m[i, j, k]."""
    coords = np.array([np.asarray(x) * N[0], np.asarray(y) * N[1], np.asarray(z) * N[2]], dtype=np.float64)
    return map_coordinates(m, coords, order=1, mode="grid-wrap")


def make():
    rng = np.random.default_rng(11)
    m32 = (1.0 + rng.random(N)).astype(np.float32)
    m = m32.astype(np.float64)
    out = {"interp_map.f32": m32.transpose(2, 1, 0)}
    p = (rng.random((1000, 3)) * 2.0 - 0.5).astype(np.float32).astype(np.float64)
    v = interp(m, p[:, 0], p[:, 1], p[:, 2])
    out["interp_points.f32"] = np.column_stack([p, v])
    boxes = []
    for b in BOXES:
        axes = [b[2 * a] + np.arange(N[a] + 1) * abs(b[2 * a + 1] - b[2 * a]) / N[a] for a in range(3)]
        X, Y, Z = np.meshgrid(*axes, indexing="ij")
        boxes.append(interp(m, X.ravel(), Y.ravel(), Z.ravel()).reshape(X.shape).transpose(2, 1, 0))
    out["interp_boxes.f32"] = np.concatenate([b.ravel() for b in boxes])
    umin, vmin, umax, vmax = LIMITS
    u = umin + np.arange(PU) * (umax - umin) / (PU - 1)
    w = vmin + np.arange(PV) * (vmax - vmin) / (PV - 1)
    U, V = np.meshgrid(u, w, indexing="ij")
    fixed = [(INDEX - 1) / N[2], (INDEX - 1) / N[0], (INDEX - 1) / N[1]]
    sections = [interp(m, U, V, np.full(U.shape, fixed[0])),   # xy at z
                interp(m, np.full(U.shape, fixed[1]), U, V),   # yz at x
                interp(m, V, np.full(U.shape, fixed[2]), U)]   # zx at y
    out["interp_sections.f32"] = np.concatenate([s.T.ravel() for s in sections])
    return {k: np.ascontiguousarray(a, dtype="<f4").tobytes() for k, a in out.items()}


def main():
    files = make()
    if "--check" in sys.argv:
        same = True
        for name, data in files.items():
            with open(os.path.join(HERE, name), "rb") as f:
                ok = f.read() == data
            print("%s: %s" % (name, "reproduced" if ok else "differs from the committed file"))
            same = same and ok
        sys.exit(0 if same else 1)
    for name, data in files.items():
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
