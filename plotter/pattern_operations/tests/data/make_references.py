#!/usr/bin/python3
"""Reference data of the smoothing, arithmetic and correction tests, computed
by numpy and scipy from inputs drawn from fixed seeds.

Writes, in the folder of this script (with --check: compares what it would
write with the committed files and exits 1 when any differs):
- sg5.txt: the five-point filter. A line "coeffs" with 35 times
  scipy.signal.savgol_coeffs(5, 2); then blocks "case NAME N" followed by
  N lines "y savgol": the single-precision input (1000 uniform random values,
  and a noisy two-peak pattern of 700 points) and
  scipy.signal.savgol_filter(y, 5, 2) of it in double precision.
- fourier.txt: the Fourier window filter written in numpy from its nine
  steps (rfft of the zero-padded L points, the weights, the end-point rule).
  Blocks "case N PTS COUNT MAXABS" and COUNT lines "i value" (a sample of
  the points for the long cases, every point of the short ones); the inputs
  are the first N values of fourier_input.f32 (little-endian float32,
  uniform in 0..1000).
- profiles.txt: three profiles on one grid (x, y and variance in float32)
  and numpy's float32 sum, average and difference of them, with the
  variances combined: columns x y1 y2 y3 v1 v2 v3 sum avg diff vsum vavg vdiff.
- corrections.eff, corrections.txt: an efficiency file (lines in any order,
  a repeated point, efficiencies 0 and -2) and numpy's correction of two
  profiles of 12 and 8 points by it: blocks "profile K N", lines "x y x' y'".
- two_peaks.txt, two_peaks_golden.eff: a two-peak pattern of 256 points
  (lines "x y") and the efficiency file of its Fourier smoothing with a
  window of 10 points, written by numpy ("%5d%14.5f%14.5f" of i, 0 and the
  ratio raw/smoothed, 1 where the smoothed value is 0 or below);
  two_peaks_ties.txt lists the lines whose ratio lies within 2e-6 of a
  rounding boundary of the fifth decimal, where single precision may round
  the other way.
"""
import io
import os
import sys

try:
    import numpy as np
    from scipy.signal import savgol_coeffs, savgol_filter
except ImportError:
    sys.exit(77)

HERE = os.path.dirname(os.path.abspath(__file__))
f32 = np.float32


def g9(v):
    return "%.9g" % v


def g17(v):
    return "%.17g" % v


def fourier_filter(y, pts):
    """The window filter, step by step, in double precision."""
    y = np.asarray(y, dtype=np.float64)
    n = y.size
    t = int(f32(2.0) * f32(n) + f32(2.0) * f32(pts))
    m = 2
    while m < t:
        m *= 2
    L = m // 2
    w = np.zeros(L)
    w[:n] = y
    F = np.conj(np.fft.rfft(w))  # F(k) = sum_j w_j exp(+2 pi i jk/L), k = 0 .. L/2
    c = (pts / m) ** 2
    weight = np.zeros(L // 2 + 1)
    weight[0] = 1.0 / L
    f = 1.0
    for j in range(1, L // 2):
        if abs(f) <= 1e-8:
            weight[j] = 0.0
        else:
            f = max(0.0, (1.0 - j * j * c) / L)
            weight[j] = f
    weight[L // 2] = max(0.0, (1.0 - 0.25 * pts * pts) / L)
    G = F * weight
    # The packed inverse returns L/2 times the inverse transform; doubled.
    back = L * np.fft.irfft(np.conj(G), L)
    out = y.copy()
    out[1:n - 1] = back[1:n - 1]
    out[0] = out[1]
    out[n - 1] = out[n - 2]
    return out


def sg5_file(rng):
    s = io.StringIO()
    s.write("coeffs " + " ".join("%.12g" % v for v in savgol_coeffs(5, 2) * 35.0) + "\n")
    random = rng.uniform(-1000.0, 1000.0, 1000).astype(f32)
    x = np.linspace(20.0, 90.0, 700)
    shape = 150.0 + 4000.0 * np.exp(-0.5 * ((x - 41.3) / 0.35) ** 2) + 2500.0 * np.exp(-0.5 * ((x - 63.8) / 0.5) ** 2)
    pattern = (shape + rng.normal(0.0, 1.0, x.size) * np.sqrt(shape)).astype(f32)
    for name, y in (("random", random), ("pattern", pattern)):
        ref = savgol_filter(y.astype(np.float64), 5, 2)
        s.write("case %s %d\n" % (name, y.size))
        for a, b in zip(y, ref):
            s.write("%s %s\n" % (g9(a), g17(b)))
    return s.getvalue()


def fourier_files(rng):
    pool = rng.uniform(0.0, 1000.0, 4097).astype(f32)
    s = io.StringIO()
    for n in (2, 3, 100, 1000, 4097):
        for pts in (1, 5, 250):
            out = fourier_filter(pool[:n], float(pts))
            if n <= 100:
                idx = np.arange(n)
            else:
                idx = np.unique(np.concatenate([np.arange(4), np.arange(n - 4, n),
                                                rng.choice(n, 120, replace=False)]))
            s.write("case %d %d %d %s\n" % (n, pts, idx.size, g17(np.max(np.abs(out)))))
            for i in idx:
                s.write("%d %s\n" % (i + 1, g17(out[i])))
    return pool.astype("<f4").tobytes(), s.getvalue()


def profiles_file(rng):
    n = 50
    x = (f32(5.0) + f32(0.05) * np.arange(n, dtype=f32)).astype(f32)
    ys = [rng.uniform(10.0, 5000.0, n).astype(f32) for _ in range(3)]
    vs = [(y * f32(1.1)).astype(f32) for y in ys]
    total = ((ys[0] + ys[1]).astype(f32) + ys[2]).astype(f32)
    avg = (total / f32(3)).astype(f32)
    diff = (ys[0] - ys[1]).astype(f32)
    vsum = ((vs[0] + vs[1]).astype(f32) + vs[2]).astype(f32)
    vavg = (vsum / (f32(3) * f32(3))).astype(f32)
    vdiff = (vs[0] + vs[1]).astype(f32)
    s = io.StringIO()
    s.write("# x y1 y2 y3 v1 v2 v3 sum avg diff vsum vavg vdiff\n")
    for row in zip(x, *ys, *vs, total, avg, diff, vsum, vavg, vdiff):
        s.write(" ".join(g9(v) for v in row) + "\n")
    return s.getvalue()


def corrections_files():
    # point, additive correction, efficiency; in any order, point 4 twice
    # (the later line holds), efficiencies 0 and -2 taken as 1.
    lines = [(7, 0.02, 0.8), (2, -0.01, 0.0), (4, 0.5, 3.0), (11, 0.0, 1.25), (1, 0.1, 0.5),
             (4, 0.03, 2.0), (9, 0.0, -2.0), (12, -0.2, 4.0), (5, 0.0, 1.0e-5)]
    eff_text = "".join("%d %s %s\n" % (j, repr(a), repr(e)) if k % 2 else "%5d,%14.5f,%14.5f\n" % (j, a, e)
                       for k, (j, a, e) in enumerate(lines))
    npmax = 12
    add = np.zeros(npmax, dtype=f32)
    eff = np.ones(npmax, dtype=f32)
    for j, a, e in lines:
        add[j - 1] = f32(a)
        eff[j - 1] = f32(e)
    eff = np.where(eff < f32(0.0001), f32(1.0), eff).astype(f32)
    s = io.StringIO()
    for k, n in ((1, 12), (2, 8)):
        x = (f32(10.0) + f32(0.25) * np.arange(n, dtype=f32) + f32(k)).astype(f32)
        y = (f32(100.0) * np.arange(1, n + 1, dtype=f32) + f32(7 * k)).astype(f32)
        xc = (x + add[:n]).astype(f32)
        yc = (y / eff[:n]).astype(f32)
        s.write("profile %d %d\n" % (k, n))
        for row in zip(x, y, xc, yc):
            s.write(" ".join(g9(v) for v in row) + "\n")
    return eff_text, s.getvalue()


def two_peak_files():
    n = 256
    x = (f32(20.0) + f32(0.1) * np.arange(n, dtype=f32)).astype(f32)
    xd = x.astype(np.float64)
    y = np.round(800.0 + 3000.0 * np.exp(-0.5 * ((xd - 29.0) / 0.25) ** 2)
                 + 1800.0 * np.exp(-0.5 * ((xd - 36.5) / 0.4) ** 2)).astype(f32)
    smooth = fourier_filter(y, 10.0)
    pattern = "".join("%s %s\n" % (g9(a), g9(b)) for a, b in zip(x, y))
    golden, ties = io.StringIO(), io.StringIO()
    for i in range(n):
        r = float(y[i]) / smooth[i] if smooth[i] > 0 else 1.0
        golden.write("%5d%14.5f%14.5f\n" % (i + 1, 0.0, r))
        scaled = r * 1e5
        if abs(scaled - np.floor(scaled) - 0.5) < 0.05:  # within 5e-7 of a boundary
            ties.write("%d\n" % (i + 1))
    return pattern, golden.getvalue(), ties.getvalue()


def outputs():
    rng = np.random.default_rng(20261228)
    files = {"sg5.txt": sg5_file(rng)}
    pool, fourier = fourier_files(rng)
    files["fourier_input.f32"] = pool
    files["fourier.txt"] = fourier
    files["profiles.txt"] = profiles_file(rng)
    files["corrections.eff"], files["corrections.txt"] = corrections_files()
    files["two_peaks.txt"], files["two_peaks_golden.eff"], files["two_peaks_ties.txt"] = two_peak_files()
    return files


def main():
    check = "--check" in sys.argv[1:]
    ok = True
    for name, content in outputs().items():
        data = content if isinstance(content, bytes) else content.encode()
        path = os.path.join(HERE, name)
        if check:
            with open(path, "rb") as f:
                same = f.read() == data
            print("%s: %s" % (name, "reproduced" if same else "differs from the committed file"))
            ok = ok and same
        else:
            with open(path, "wb") as f:
                f.write(data)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
