#!/usr/bin/python3
"""The G(r) of fcc nickel terminated at Qmax, as the reference of the
termination test, in numpy (double precision), independent of the program.

The textbook model (tests of the engine and examples/pdf_nickel): a = 3.524
angstrom, Biso 0.4, G(r) = (1/(N r)) sum_i sum_{j != i} g(r - r_ij) - 4 pi
rho0 r with g the unit-area Gaussian of variance (B_i + B_j) / 8 pi^2,
times exp(-(Qdamp r)^2 / 2). It is summed over every pair out to 260
angstrom (the shells of the fcc lattice counted from its points), taken as
odd about r = 0, brought to zero between 180 and 250 angstrom by a cos^2
window, padded with zeros and cut above Qmax with numpy.fft (every
component with |Q| > Qmax removed), then read on the job's grid 1.50 to
20.00 in steps of 0.01. So the reference holds the termination ripples of
the structure far beyond the job's range; moving the window from 150-220 to
180-250 angstrom changes it by less than 3e-4 of its largest value.

Writes termination_reference.txt beside this script: per case a line
"case <name> <qmax> <qdamp> <biso> <N>", then N lines of r and G.
--check compares instead.
"""
import math
import os
import sys

try:
    import numpy as np
except ImportError:
    sys.exit(77)

A = 3.524
STEP = 0.01
RMIN, NPTS = 1.5, 1851
REACH, WINDOW = 260.0, (180.0, 250.0)
CASES = [("ni_qmax25", 25.0, 0.0, 0.4), ("ni_qmax25_damped", 25.0, 0.03, 0.4)]


def shells(rmax):
    """The distances from an atom of the fcc lattice to the others up to
    rmax, with their numbers: the points (u, v, w) a / 2 with u + v + w even."""
    n = int(math.ceil(2 * rmax / A)) + 1
    u = np.arange(-n, n + 1)
    v, w = np.meshgrid(u, u, indexing="ij")
    v, w = v.ravel(), w.ravel()
    counts = {}
    for uu in u:
        keep = (uu + v + w) % 2 == 0
        s = uu * uu + v[keep] ** 2 + w[keep] ** 2
        s = s[(s > 0) & (s * A * A / 4 <= rmax * rmax)]
        for k, c in zip(*np.unique(s, return_counts=True)):
            counts[int(k)] = counts.get(int(k), 0) + int(c)
    ks = np.array(sorted(counts))
    return np.sqrt(ks * A * A / 4), np.array([counts[k] for k in ks])


def curve(qmax, qdamp, biso):
    d, c = shells(REACH + 1)
    r = np.arange(0.0, REACH + STEP / 2, STEP)
    sig = math.sqrt(2 * biso / (8 * math.pi ** 2))
    acc = np.zeros_like(r)
    for dd, cc in zip(d, c):
        lo, hi = int((dd - 8 * sig) / STEP), int((dd + 8 * sig) / STEP) + 2
        x = r[lo:hi]
        acc[lo:hi] += cc * np.exp(-0.5 * ((x - dd) / sig) ** 2) / (sig * math.sqrt(2 * math.pi))
    rho0 = 4 / A ** 3
    g = np.zeros_like(r)
    g[1:] = acc[1:] / r[1:] - 4 * math.pi * rho0 * r[1:]
    g *= np.exp(-0.5 * (qdamp * r) ** 2)
    t = (r - WINDOW[0]) / (WINDOW[1] - WINDOW[0])
    win = np.where(t <= 0, 1.0, np.where(t >= 1, 0.0, np.cos(0.5 * math.pi * np.clip(t, 0, 1)) ** 2))
    g *= win
    n = len(g)
    full = np.concatenate([g, np.zeros(2 * n), -g[:0:-1]])
    spec = np.fft.fft(full)
    q = 2 * math.pi * np.fft.fftfreq(len(full), d=STEP)
    spec[np.abs(q) > qmax] = 0
    out = np.real(np.fft.ifft(spec))[:n]
    first = int(round(RMIN / STEP))
    return r[first:first + NPTS], out[first:first + NPTS]


def text():
    lines = []
    for name, qmax, qdamp, biso in CASES:
        r, g = curve(qmax, qdamp, biso)
        lines.append("case %s %g %g %g %d" % (name, qmax, qdamp, biso, len(r)))
        lines.extend("%.2f %.7e" % (a, v) for a, v in zip(r, g))
    return "\n".join(lines) + "\n"


def main():
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "termination_reference.txt")
    new = text()
    if "--check" in sys.argv:
        with open(path) as f:
            return 0 if f.read() == new else 1
    with open(path, "w") as f:
        f.write(new)
    return 0


if __name__ == "__main__":
    sys.exit(main())
