#!/usr/bin/python3
"""Reference columns of the pattern-by-pattern G(r) and its derivatives.

The reduced model of the spare derivative routine, written again in numpy
(double precision), for the rutile job of test_pdf_derivatives_by_pattern
(rutile_job: X-rays, anisotropic U, delta2 1.5, rcut 2.2 with sratio 0.9,
Qdamp 0.03, Qbroad 0.02, scale 0.9, r from 0.5 to 8.0 in steps of 0.01):

  - cctbx expands the cell (expand_to_p1, U* rotated and given as U_cart);
  - every pair (i, j, T) of cell atoms with 0.1 <= d <= Rmax + 0.5 and
    d >= Rmin - 0.5;
  - sigma^2 = u.(U_i + U_j).u, corr = 1 + (Qbroad d)^2 - delta1/d - delta2/d^2,
    H = 2.35482 sqrt(sigma^2 corr), times sratio below rcut;
  - a unit-area Gaussian of FWHM H over the window
    nint((d - Rmin -+ 2.12 H)/dr + 1), cut at the grid, nothing when empty;
  - weight q_i q_j Z_i Z_j / <b>^2, G = sum / (N r) - 4 pi rho0 r, with
    <b> and rho0 those of the starting model (the job keeps them);
  - times the fraction, the scale and exp(-(Qdamp r)^2 / 2); for Qmax 20
    the curve calculated so on the program's grid wider by 24 ripples of
    2 pi / Qmax on each side, the pairs complete to half an angstrom beyond
    it, tapered over the outer quarter of each extension (odd about r = 0
    where it reaches it), every Fourier component above Qmax removed, and
    cut back to the job's points.

The columns are five-point central differences of that curve in the
parameters of the job, in the order of its refinable vector (ties as the
tetragonal cell and the sites impose them: b with a, y with x, U22 with
U11). The pairs and their windows are those of the starting model, so the
differences are those of the smooth model inside fixed windows (the
analytic derivative that the routine's columns stand for); the occupancy
entry is the reduced one, occ m / M.

Writes by_pattern_reference.txt beside this script: per case a line
"case rutile_qmax<Q> <N> <columns>", then N lines of r, G and the columns.
--check compares instead.
"""
import math
import os
import sys

try:
    import numpy as np
    from cctbx import adptbx, crystal, xray
    from cctbx.array_family import flex
except ImportError:
    sys.exit(77)

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "by_pattern_reference.txt")
Z = {"Ti": 22, "O": 8}

START = dict(scale=0.9, qdamp=0.03, qbroad=0.02, delta1=0.0, delta2=1.5, a=4.594, c=2.959, x_o=0.3048, occ_o=0.25,
             u_ti=[0.0066, 0.0066, 0.0042, 0.0003, 0.0, 0.0], u_o=[0.0053, 0.0053, 0.0035, -0.0017, 0.0, 0.0])
RCUT, SRATIO, FRACTION, M_GROUP = 2.2, 0.9, 1.0, 16

# Name, how a step h moves the model, step.
PARAMS = [
    ("scale", lambda p, h: p.update(scale=p["scale"] + h), 1e-3),
    ("qdamp", lambda p, h: p.update(qdamp=p["qdamp"] + h), 1e-4),
    ("qbroad", lambda p, h: p.update(qbroad=p["qbroad"] + h), 1e-4),
    ("delta2", lambda p, h: p.update(delta2=p["delta2"] + h), 1e-3),
    ("a", lambda p, h: p.update(a=p["a"] + h), 1e-4),
    ("c", lambda p, h: p.update(c=p["c"] + h), 1e-4),
    ("x_O", lambda p, h: p.update(x_o=p["x_o"] + h), 1e-5),
    ("occ_O", lambda p, h: p.update(occ_o=p["occ_o"] + h), 1e-4),
    ("U11_Ti", lambda p, h: p.update(u_ti=shift(p["u_ti"], (0, 1), h)), 1e-6),
    ("U33_Ti", lambda p, h: p.update(u_ti=shift(p["u_ti"], (2,), h)), 1e-6),
    ("U12_Ti", lambda p, h: p.update(u_ti=shift(p["u_ti"], (3,), h)), 1e-6),
    ("U11_O", lambda p, h: p.update(u_o=shift(p["u_o"], (0, 1), h)), 1e-6),
    ("U33_O", lambda p, h: p.update(u_o=shift(p["u_o"], (2,), h)), 1e-6),
    ("U12_O", lambda p, h: p.update(u_o=shift(p["u_o"], (3,), h)), 1e-6),
]


def shift(u, where, h):
    u = list(u)
    for k in where:
        u[k] += h
    return u


def grid():
    # The single-precision grid of the test: 0.5 + k 0.01, k = 0 .. 750.
    return np.array([np.float32(np.float32(0.5) + np.float32(k) * np.float32(0.01)) for k in range(751)], dtype=float)


def expand(p):
    cell = (p["a"], p["a"], p["c"], 90, 90, 90)
    cs = crystal.symmetry(unit_cell=cell, space_group_symbol="P 42/m n m")
    uc = cs.unit_cell()
    # The reduced occupancy occ m / M back to the site's occupancy.
    atoms = [("Ti1", "Ti", (0, 0, 0), 1.0, p["u_ti"]), ("O1", "O", (p["x_o"], p["x_o"], 0), p["occ_o"] * M_GROUP / 4, p["u_o"])]
    sc = flex.xray_scatterer()
    for label, elem, site, occ, u in atoms:
        s = xray.scatterer(label=label, site=site, u=adptbx.u_cif_as_u_star(uc, u), occupancy=occ, scattering_type=elem)
        s.flags.set_use_u_aniso_only()
        sc.append(s)
    sps = crystal.special_position_settings(cs, min_distance_sym_equiv=0.01)
    p1 = xray.structure(special_position_settings=sps, scatterers=sc).expand_to_p1()
    x = np.array(p1.sites_frac())
    q = np.array([s.occupancy for s in p1.scatterers()])
    z = np.array([Z[s.scattering_type] for s in p1.scatterers()], dtype=float)
    ucart = []
    for s in p1.scatterers():
        u = adptbx.u_star_as_u_cart(uc, s.u_star)
        ucart.append(np.array([[u[0], u[3], u[4]], [u[3], u[1], u[5]], [u[4], u[5], u[2]]]))
    orth = np.array(uc.orthogonalization_matrix()).reshape(3, 3)
    return orth, x, q, z, np.array(ucart), uc.volume()


def nint(v):
    return np.where(v >= 0, np.floor(v + 0.5), -np.floor(-v + 0.5)).astype(int)


RIPPLES = 24  # the extension on each side, in ripples of 2 pi / Qmax
PAIR_MARGIN = 0.5


def calculation_grid(r, qmax, dr):
    """The program's wider grid of a terminated curve: r extended by whole
    steps, RIPPLES * 2 pi / Qmax on each side (below, at most down to the
    first point above r = 0); the index of the first job point, the points
    of the two tapers and whether the curve is odd about r = 0 (1: the grid
    starts one step above it, 2: half a step, 0: neither). Qmax and the step
    as the single-precision values of the program."""
    dr = float(np.float32(dr))
    qmax = float(np.float32(qmax))
    r = [float(np.float32(v)) for v in r]
    wanted = math.ceil(RIPPLES * 2 * math.pi / qmax / dr)
    r0 = r[0]
    room = math.ceil(r0 / dr - 1e-3) - 1 if r0 > 1e-3 * dr else 0
    lo, hi = min(wanted, max(room, 0)), wanted
    odd, taper_lo = 0, 0
    if lo == room:
        lowest = r0 - lo * dr
        if abs(lowest - dr) < 1e-3 * dr:
            odd = 1
        elif abs(lowest - 0.5 * dr) < 1e-3 * dr:
            odd = 2
    else:
        taper_lo = (lo + 3) // 4
    taper_hi = (hi + 3) // 4
    below = [float(np.float32(r0 - (lo - k) * dr)) for k in range(lo)]
    above = [float(np.float32(r[-1] + k * dr)) for k in range(1, hi + 1)]
    return np.array(below + r + above), lo, taper_lo, taper_hi, odd


def transform_length(n):
    m = max(n, 1)
    while True:
        v = m
        for p in (2, 3, 5):
            while v % p == 0:
                v //= p
        if v == 1:
            return m
        m += 1


def terminate(g, qmax, dr, taper_lo, taper_hi, odd):
    """Every Fourier component above Qmax removed, in double precision: the
    tapers (sin^2 rising, cos^2 falling), the odd reflection about r = 0 or
    zeros, the transform, the cut and back."""
    g = np.array(g, dtype=float)
    n = len(g)
    for i in range(taper_lo):
        g[i] *= math.sin(0.5 * math.pi * (i + 1) / (taper_lo + 1)) ** 2
    for i in range(taper_hi):
        g[n - taper_hi + i] *= math.cos(0.5 * math.pi * (i + 1) / (taper_hi + 1)) ** 2
    lead = 1 if odd == 1 else 0
    m = transform_length(4 * (n + lead))
    c = np.zeros(m)
    c[lead:lead + n] = g
    if odd == 1:
        c[m - n:] = -g[::-1]
    elif odd == 2:
        c[m - n:] = -g[::-1]
    spec = np.fft.fft(c)
    keep = math.floor(float(np.float32(qmax)) * m * float(np.float32(dr)) / (2 * math.pi))
    q = np.arange(m)
    spec[np.minimum(q, m - q) > keep] = 0
    return np.real(np.fft.ifft(spec))[lead:lead + n]


class Model:
    def __init__(self, job, qmax):
        self.qmax = qmax
        self.first, self.n = 0, len(job)
        r = job
        rmin, rmax, dr = r[0], r[-1], 0.01
        lo_d, hi_d = max(rmin - 0.5, 0.1), rmax + 0.5
        if qmax > 3.0:
            # The wider grid and the pairs complete to half an angstrom beyond it.
            r, self.first, self.taper_lo, self.taper_hi, self.odd = calculation_grid(job, qmax, dr)
            rmin = r[0]
            lo_d = max(min(job[0], r[0] - PAIR_MARGIN), 0.1)
            hi_d = max(job[-1], r[-1] + PAIR_MARGIN)
        self.r = r
        orth, x, q, z, _, volume = expand(START)
        self.bmean = float(np.sum(q * z) / np.sum(q))
        self.rho0 = float(np.sum(q)) / volume
        box = [int(math.ceil(hi_d / length)) + 2 for length in (START["a"], START["a"], START["c"])]
        t = np.array([(i, j, k) for i in range(-box[0], box[0] + 1) for j in range(-box[1], box[1] + 1)
                      for k in range(-box[2], box[2] + 1)], dtype=float)
        pairs = []
        for i in range(len(q)):
            for j in range(len(q)):
                d = np.linalg.norm((t - x[i] + x[j]) @ orth.T, axis=1)
                for k in np.nonzero((d >= lo_d) & (d <= hi_d))[0]:
                    pairs.append((i, j, k))
        self.t = t
        self.pairs = np.array(pairs)
        # Windows of the starting model, kept for every step.
        d, fwhm = self.peaks(START)
        n = len(r)
        lo = np.maximum(1, nint((d - rmin - 2.12 * fwhm) / dr + 1))
        hi = np.minimum(n, nint((d - rmin + 2.12 * fwhm) / dr + 1))
        self.windows = [(a - 1, b) for a, b in zip(lo, hi)]  # 0-based, end excluded

    def peaks(self, p):
        orth, x, q, z, ucart, _ = expand(p)
        i, j, k = self.pairs[:, 0], self.pairs[:, 1], self.pairs[:, 2]
        cart = (self.t[k] - x[i] + x[j]) @ orth.T
        d = np.linalg.norm(cart, axis=1)
        u = cart / d[:, None]
        sigma2 = np.einsum("pk,pkl,pl->p", u, ucart[i] + ucart[j], u)
        corr = 1 + (p["qbroad"] * d) ** 2 - p["delta1"] / d - p["delta2"] / d ** 2
        fwhm = 2.35482 * np.sqrt(sigma2 * corr)
        fwhm = np.where(d < RCUT, fwhm * SRATIO, fwhm)
        self.weight = q[i] * q[j] * z[i] * z[j] / self.bmean ** 2
        self.ncell = len(q)
        return d, fwhm

    def curve(self, p):
        r = self.r
        d, fwhm = self.peaks(p)
        acc = np.zeros_like(r)
        for (lo, hi), dd, hh, w in zip(self.windows, d, fwhm, self.weight):
            if hi <= lo:
                continue
            x = r[lo:hi] - dd
            acc[lo:hi] += w * (0.93943727 / hh) * np.exp(-(2.7725887 / (hh * hh)) * x * x)
        g = FRACTION * (acc / (self.ncell * r) - 4 * math.pi * self.rho0 * r)
        g = p["scale"] * np.exp(-0.5 * (p["qdamp"] * r) ** 2) * g
        if self.qmax > 3.0:
            g = terminate(g, self.qmax, 0.01, self.taper_lo, self.taper_hi, self.odd)
        return g[self.first:self.first + self.n]


def columns(model):
    out = []
    for name, move, h in PARAMS:
        def at(t):
            p = {k: (list(v) if isinstance(v, list) else v) for k, v in START.items()}
            move(p, t)
            return model.curve(p)
        out.append((8 * (at(h) - at(-h)) - (at(2 * h) - at(-2 * h))) / (12 * h))
    return out


def text():
    r = grid()
    lines = []
    for qmax in (0.0, 20.0):
        model = Model(r, qmax)
        g = model.curve(START)
        cols = columns(model)
        lines.append("case rutile_qmax%g %d %s" % (qmax, len(r), " ".join(n for n, _, _ in PARAMS)))
        for k in range(len(r)):
            lines.append("%.4f %.8e " % (r[k], g[k]) + " ".join("%.6e" % c[k] for c in cols))
    return "\n".join(lines) + "\n"


def main():
    new = text()
    if "--check" in sys.argv:
        with open(OUT) as f:
            if f.read() != new:
                print("by_pattern_reference.txt differs from what the script computes now")
                return 1
        return 0
    with open(OUT, "w") as f:
        f.write(new)
    return 0


if __name__ == "__main__":
    sys.exit(main())
