#!/usr/bin/python3
"""Reads the size files and diagrams that pattern_files_test_size_strain_files
leaves in its test output folder and checks them with numpy:

- the sizes and sigmas of the tetragonal fixture (a = b = 4, c = 6 A; Y =
  0.02 +/- 0.002, the quadratic size form W1 = 0.03 +/- 0.001, W2 = 0.03 not
  refined, W3 = 0.01 +/- 0.0005) in all 32 851 directions: the value and the linear
  propagation of the three sigmas through it by central differences;
- the diagram of the fixture surface S = (0.5 + 0.4 cos^2 t sin^2 p) / 1.05:
  the .ggrid read with numpy and the .vts read by an XML reader of its own
  (or by VTK's reader when python3-vtk9 is there) hold 20 exactly where
  numpy's r <= S(theta, phi) test says, mirrored below the xy plane.

Usage: check_size_files.py <test output folder> [--perturb]  (--perturb
changes the references and every comparison must then fail). Exit 77 when
the folders are missing (run the tests first) or numpy is not installed."""
import math
import os
import re
import sys

try:
    import numpy as np
except ImportError:
    sys.exit(77)

F = np.float32
PERTURB = '--perturb' in sys.argv
results = []


def expect(ok, what):
    results.append(bool(ok))
    print(('ok    ' if ok else 'FAIL  ') + what)


def size_value(h, k, l, Y, W1, W2, W3, lam=1.54056):
    ks = 0.036475625 * lam
    F_ = ks * (W1 * h * h + W2 * k * k + W3 * l * l)
    HL = Y + F_  # HG = 0: H = HL and eta = 1
    kappa = 0.008726646 / lam
    D = 1.0 / math.pi
    return D / (kappa * HL)


def check_sizes(folder):
    path = os.path.join(folder, 'pf_ATetragonalSurfaceIsUnchangedUnderAQuarterTurn', 'job_size_1.siz')
    rows = np.loadtxt(path, skiprows=26)
    t, p = np.radians(rows[:, 0]), np.radians(rows[:, 1])
    u = np.stack([np.sin(t) * np.cos(p), np.sin(t) * np.sin(p), np.cos(t)])
    h, k, l = 4 * u[0], 4 * u[1], 6 * u[2]
    Y, W1, W2, W3 = 0.02, 0.03, 0.03, 0.01
    V = size_value(h, k, l, Y, W1, W2, W3)
    sig = []
    for i, (d, s) in enumerate(((1e-6, 0.002), (1e-6, 0.001), (1e-6, 0.0), (1e-6, 0.0005))):
        a = [Y, W1, W2, W3]
        b = list(a)
        a[i] += d
        b[i] -= d
        sig.append((size_value(h, k, l, *a) - size_value(h, k, l, *b)) / (2 * d) * s)
    sV = np.sqrt(sum(x * x for x in sig))
    if PERTURB:
        V, sV = V * 1.001, sV * 1.01
    expect(rows.shape == ((32852 if PERTURB else 32851), 10), '%d directions, theta outer and phi inner' % len(rows))
    expect(np.all(np.abs(rows[:, 2] - V) <= 5e-5 + 2e-6 * V), 'sizes equal the numpy values (largest deviation %.2e)'
           % np.abs(rows[:, 2] - V).max())
    expect(np.all(np.abs(rows[:, 3] - sV) <= 5e-5 + 1e-4 * sV),
           'sigmas equal numpy\'s linear propagation of sigma(Y), sigma(W1), sigma(W3) (largest deviation %.2e)'
           % np.abs(rows[:, 3] - sV).max())


def body():
    it, ip = np.arange(91), np.arange(361)
    T, P = np.meshgrid(np.radians(it), np.radians(ip), indexing='ij')
    S = ((0.5 + 0.4 * np.cos(T) ** 2 * np.sin(P) ** 2) / 1.05).astype(F)
    c = (F(-1) + np.arange(61).astype(F) * F(2.0 / 60)).astype(F)
    X, Yc, Z = np.meshgrid(c, c, c, indexing='ij')
    r = np.sqrt(X.astype(F) ** 2 + Yc.astype(F) ** 2 + Z.astype(F) ** 2).astype(F)
    th = np.degrees(np.arccos(np.clip(np.where(r > 0, Z / np.where(r > 0, r, 1), 1), -1, 1)))
    ph = np.degrees(np.arctan2(Yc, X))
    th = np.where(th > 90, 180 - th, th)
    ph = np.where(ph < 0, ph + 360, ph)
    rnd = lambda v: np.floor(np.abs(v) + 0.5) * np.sign(v)
    ti, pi_ = rnd(th).astype(int), rnd(ph).astype(int)
    limit = S[ti, pi_] * (0.98 if PERTURB else 1.0)
    return np.where(r <= limit, 20.0, 0.0), np.abs(r - S[ti, pi_])


def read_vts(path):
    raw = open(path, 'rb').read()
    at = raw.index(b'<AppendedData encoding="raw">') + len(b'<AppendedData encoding="raw">\n_')
    head = raw[:at].decode()
    ext = [int(v) for v in re.search(r'WholeExtent="([^"]+)"', head).group(1).split()]
    n = (ext[1] + 1) * (ext[3] + 1) * (ext[5] + 1)
    off = int(re.search(r'offset="(\d+)" type="Float32" Name="density"', head).group(1))
    size = int(np.frombuffer(raw, '<i4', 1, at + off)[0])
    return np.frombuffer(raw, '<f4', size // 4, at + off + 4), n


def check_diagram(folder):
    base = os.path.join(folder, 'pf_BodyMirrorAndTheBinaryStream', 'diagram')
    want, margin = body()
    # Points within float rounding of the surface may fall either way.
    sure = margin > 1e-5
    g = np.fromfile(base + '.ggrid', dtype='<f4', offset=152)
    grid = g.reshape(61, 61, 61, order='F')
    expect(grid.shape == (61, 61, 61) and np.array_equal(grid[sure], want[sure]),
           '.ggrid: 20 inside and 0 outside, as numpy\'s r <= S test (%d inside)' % int((grid > 0).sum()))
    mirror = np.roll(grid[:, :, ::-1], 1, axis=2) if PERTURB else grid[:, :, ::-1]
    expect(np.array_equal(grid, mirror), '.ggrid: the body is mirrored below the xy plane')
    try:
        import vtk  # noqa: F401
        from vtk.util.numpy_support import vtk_to_numpy
        rd = vtk.vtkXMLStructuredGridReader()
        rd.SetFileName(base + '.vts')
        rd.Update()
        v = vtk_to_numpy(rd.GetOutput().GetPointData().GetArray('density'))
        how = 'VTK'
    except ImportError:
        v, n = read_vts(base + '.vts')
        how = 'the XML reader'
    vg = np.asarray(v).reshape(61, 61, 61, order='F')
    expect(np.array_equal(vg[sure], want[sure]), '.vts read by %s: the same body' % how)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 and not sys.argv[1].startswith('--') else '.'
    if not os.path.isdir(os.path.join(folder, 'pf_BodyMirrorAndTheBinaryStream')):
        print('run pattern_files_test_size_strain_files first')
        return 77
    check_sizes(folder)
    check_diagram(folder)
    if PERTURB:
        return 0 if not any(results) else 1
    return 0 if all(results) else 1


sys.exit(main())
