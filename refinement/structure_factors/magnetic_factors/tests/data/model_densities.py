"""Densities of the form-factor models and their Fourier transforms by
direct integration, shared by the reference scripts of this folder.

F(Q) = integral of rho(r) exp(i Q.r) d^3r. With u the unit vector of Q and
c = u . r/|r|, F = integral over c in [-1, 1] of B(c) G(Q c) dc, where B(c)
is the integral of the angular density over the ring of polar cosine c
about u (a uniform rule in the azimuth) and G(q) = integral of R(r)^2
exp(i q r) r^2 dr (Gauss-Legendre in r). Neither the Gaunt coefficients nor
the spherical Bessel functions enter. Results carry the factor 0.269542.
"""
import math

import numpy as np
from scipy.special import genlaguerre, lpmv

A0 = 0.52917725
MAG = 0.269542

C_NODES, C_WEIGHTS = np.polynomial.legendre.leggauss(200)
R_NODES, R_WEIGHTS = np.polynomial.legendre.leggauss(4000)
N_PHI = 96


def norm(l, m):
    if m == 0:
        return math.sqrt((2 * l + 1) / (4 * math.pi))
    return math.sqrt((2 * l + 1) / (2 * math.pi) * math.factorial(l - m) / math.factorial(l + m))


def real_y(l, m, p, d):
    """Orthonormal real harmonic with the Condon-Shortley phase at unit rows d."""
    x = np.clip(d[..., 2], -1.0, 1.0)
    phi = np.arctan2(d[..., 1], d[..., 0])
    ang = np.cos(m * phi) if p > 0 else np.sin(m * phi)
    return norm(l, m) * lpmv(m, l, x) * ang


_density_factor = {}


def density_y(l, m, p, d):
    """Density-normalised harmonic: integral of |d| over the sphere 1 (l = 0) or 2."""
    key = (l, m, p)
    if key not in _density_factor:
        x, w = np.polynomial.legendre.leggauss(1000)
        f = 2 * math.pi * (np.arange(2000) + 0.5) / 2000
        dd = np.stack(np.broadcast_arrays(np.sqrt(1 - x[:, None] ** 2) * np.cos(f)[None, :],
                                          np.sqrt(1 - x[:, None] ** 2) * np.sin(f)[None, :], x[:, None]), axis=-1)
        s = np.sum(w[:, None] * np.abs(real_y(l, m, p, dd))) * 2 * math.pi / 2000
        _density_factor[key] = (1.0 if l == 0 else 2.0) / s
    return _density_factor[key] * real_y(l, m, p, d)


def orbitals(l):
    out = []
    for m in range(l, -1, -1):
        out.append((l, m, 1))
        if m > 0:
            out.append((l, m, -1))
    return out


def ring_directions(u):
    """Directions on the rings of polar cosine C_NODES about u: (nc, nphi, 3)."""
    u = np.asarray(u, float) / np.linalg.norm(u)
    t = np.array([1.0, 0.0, 0.0]) if abs(u[0]) < 0.9 else np.array([0.0, 1.0, 0.0])
    e1 = np.cross(u, t)
    e1 /= np.linalg.norm(e1)
    e2 = np.cross(u, e1)
    f = 2 * math.pi * (np.arange(N_PHI) + 0.5) / N_PHI
    s = np.sqrt(1 - C_NODES ** 2)
    return (C_NODES[:, None, None] * u + s[:, None, None] * (np.cos(f)[None, :, None] * e1 +
                                                             np.sin(f)[None, :, None] * e2))


def ring_average(values):
    """The azimuthal integral over each ring: (nc,)."""
    return values.sum(axis=1) * 2 * math.pi / N_PHI


def hydrogen_r(n, l, Z, zeta_scale=2.0):
    """R_nl(r), zeta = 2 Z / (n a0) in rho = zeta r."""
    z = zeta_scale * Z / (n * A0)
    L = genlaguerre(n - l - 1, 2 * l + 1)
    N = math.sqrt(z ** 3 * math.factorial(n - l - 1) / (2.0 * n * math.factorial(n + l)))
    return lambda r: N * (z * r) ** l * np.exp(-z * r / 2) * L(z * r), z


def slater_r(n, zeta):
    N = math.sqrt((2 * zeta) ** (2 * n + 3) / math.factorial(2 * n + 2))
    return lambda r: N * r ** n * np.exp(-zeta * r), 2 * zeta


def G(f, Q, decay):
    """integral of f(r) exp(i Q c r) r^2 dr for every c of C_NODES."""
    rmax = 90.0 / decay
    r = 0.5 * rmax * (R_NODES + 1)
    w = 0.5 * rmax * R_WEIGHTS
    fr = f(r) * r * r * w
    return np.exp(1j * Q * np.outer(C_NODES, r)) @ fr


def transform(terms, Q):
    """terms: (B(c) values on C_NODES, f, decay) -> F(Q)."""
    return sum(np.sum(C_WEIGHTS * B * G(f, Q, d)) for B, f, d in terms)


def orbital_radial(l, sel, zeff):
    if sel < 0:
        return slater_r(-sel, zeff)
    return hydrogen_r(sel, l, zeff)


def orbital_ff(l, v, sel, u, s2):
    """DIPO, QUAD, HXAP: v the slot values 19 .. 19 + 2(2l+1)."""
    no = 2 * l + 1
    amp = [v[20]] + [v[21 + 2 * (j - 1)] for j in range(1, no)]
    ph = [0.0] + [v[22 + 2 * (j - 1)] for j in range(1, no)]
    t = math.sqrt(sum(a * a for a in amp))
    d = ring_directions(u)
    psi = sum((a / t) * np.exp(1j * math.radians(p)) * real_y(L, m, par, d)
              for a, p, (L, m, par) in zip(amp, ph, orbitals(l)))
    B = ring_average(np.abs(psi) ** 2)
    R, decay = orbital_radial(l, sel, v[19 + 2 * no])
    F = v[19] * transform([(B, lambda r: R(r) ** 2, decay)], 4 * math.pi * math.sqrt(s2))
    return MAG * F.real, MAG * F.imag


def disp_ff(v, ints, u, s2):
    np_, ns, sel = abs(ints[0]), abs(ints[1]), ints[2]
    amp = [v[20], v[21], v[23], v[25]]
    t = math.sqrt(sum(a * a for a in amp))
    a1, a2, a3, a0 = [a / t for a in amp]
    p1, p2, p0 = (math.radians(v[k]) for k in (22, 24, 26))
    d = ring_directions(u)
    psi_p = (a1 * real_y(1, 1, 1, d) + a2 * np.exp(1j * p1) * real_y(1, 1, -1, d) +
             a3 * np.exp(1j * p2) * real_y(1, 0, 1, d))
    psi_s = a0 * np.exp(1j * p0) * real_y(0, 0, 1, d)
    zp, zs = v[27], v[28]
    if sel < 0:
        Rp, dp = slater_r(np_, zp)
        Rs, ds = slater_r(ns, zs)
        Rpx, Rsx = Rp, Rs
        dx = zp + zs
    else:
        Rp, dp = hydrogen_r(np_, 1, zp)
        Rs, ds = hydrogen_r(ns, 0, zs)
        # The cross term takes both functions with the principal number ns.
        Rpx, _ = hydrogen_r(ns, 1, zp)
        Rsx = Rs
        dx = (zp + zs) / (ns * A0)
    terms = [(ring_average(np.abs(psi_p) ** 2), lambda r: Rp(r) ** 2, dp),
             (ring_average(np.abs(psi_s) ** 2), lambda r: Rs(r) ** 2, ds),
             (ring_average(2 * np.real(np.conj(psi_p) * psi_s)), lambda r: Rpx(r) * Rsx(r), dx)]
    F = v[19] * transform(terms, 4 * math.pi * math.sqrt(s2))
    return MAG * F.real, MAG * F.imag


def slater_density(n, zeta):
    """zeta^(n+3)/(n+2)! r^n exp(-zeta r): unit integral over space."""
    c = zeta ** (n + 3) / math.factorial(n + 2)
    return lambda r: c * r ** n * np.exp(-zeta * r)


def mult_ff(v, ints, u, s2):
    d = ring_directions(u)
    terms = []
    for w, z, n in ((v[19], v[20], ints[0]), (v[21], v[22], ints[1])):
        if z > 0:
            terms.append((ring_average(w * density_y(0, 0, 1, d)), slater_density(n, z / A0), z / A0))
    for l, first in ((1, 23), (2, 27), (3, 33), (4, 41)):
        z = v[first + 2 * l + 1]
        if z <= 0:
            continue
        ang = sum(v[first + m + l] * density_y(l, abs(m), -1 if m < 0 else 1, d) for m in range(-l, l + 1))
        terms.append((ring_average(ang), slater_density(ints[1 + l], z / A0), z / A0))
    F = transform(terms, 4 * math.pi * math.sqrt(s2)) if terms else 0j
    return MAG * F.real, MAG * F.imag
