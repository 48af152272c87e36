#!/usr/bin/python3
"""Reference G(r) curves for the engine's tests: the textbook sum in numpy.

cctbx only expands the cell: every atom of the cell from expand_to_p1, with
its Cartesian U from adptbx. Then, with numpy in double precision:
every pair (i, j, T) of the cell with rlow <= d <= R and (j, T) != (i, 0),
R = rmax + Dmax and rlow = max(rmin - Dmax, 0.1), Dmax the longest body
diagonal; the weight q_i q_j b_i b_j / <b>^2 (b = Z, X-rays); the
mean-square displacement s^2 u.(U_i + U_j).u or s^2 (B_i + B_j) / 8 pi^2;
the width factor c = 1 + (Qbroad d)^2 - delta1 / d - delta2 / d^2, the FWHM
2.35482 sqrt(sigma2 c), times sratio below rcut; a full Gaussian of unit
area on the whole grid; G = sum / (N r) - 4 pi rho0 r (0 at r = 0), times
scale, fraction, exp(-(Qdamp r)^2 / 2) and the size envelope. With QMAX,
the curve is calculated as the program does on a grid wider by 24 ripples
of 2 pi / Qmax on each side, with the pairs complete to half an angstrom
beyond it, tapered over the outer quarter of each extension (odd about
r = 0 where it reaches it) and cut above Qmax with numpy.fft in double
precision, then cut back to the job's points.

The sharpening factor s applies, in P 1 with mode 3, to the pairs within
the one cell (T = 0): s = f, or 1 - exp(-f d) with the model EXPONENT.

Each case is written with its whole definition, which the tests read to set
up the same job. Writes pdf_reference.txt beside this script; --check
compares instead.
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

Z = {"Ni": 28, "Ti": 22, "O": 8, "Na": 11, "Cl": 17, "C": 6, "N": 7}

RUTILE_ATOMS = [  # label, element, x, y, z, occupancy, B, U_cif (11 22 33 12 13 23) or None
    ("Ti1", "Ti", 0.0, 0.0, 0.0, 1.0, 0.0, (0.0060, 0.0060, 0.0040, -0.0004, 0.0, 0.0)),
    ("O1", "O", 0.3048, 0.3048, 0.0, 1.0, 0.0, (0.0075, 0.0075, 0.0048, -0.0026, 0.0, 0.0)),
]
P1_ATOMS = [
    ("C1", "C", 0.10, 0.12, 0.15, 1.0, 0.8, None),
    ("C2", "C", 0.31, 0.16, 0.22, 1.0, 1.0, None),
    ("N1", "N", 0.22, 0.40, 0.31, 1.0, 1.2, None),
    ("O1", "O", 0.60, 0.55, 0.70, 1.0, 0.9, None),
]

BASE = dict(scale=1.0, fraction=1.0, qdamp=0.0, qbroad=0.0, qmax=0.0, delta1=0.0, delta2=0.0, rcut=0.0,
            sratio=1.0, size=0.0, order=0, sharpf=1.0, model="Factor", mode=4, supcel=(1, 1, 1))


def case(name, group, cell, atoms, radiation, grid, **kw):
    c = dict(BASE)
    c.update(kw)
    c.update(name=name, group=group, cell=cell, atoms=atoms, radiation=radiation, grid=grid)
    return c


RUTILE = ("P 42/m n m", (4.594, 4.594, 2.959, 90, 90, 90), RUTILE_ATOMS)
CASES = [
    case("ni_xray", "F m -3 m", (3.524, 3.524, 3.524, 90, 90, 90), [("Ni1", "Ni", 0, 0, 0, 1.0, 0.4, None)],
         0, (0.0, 0.01, 1001)),
    case("ni_neutron", "F m -3 m", (3.524, 3.524, 3.524, 90, 90, 90), [("Ni1", "Ni", 0, 0, 0, 1.0, 0.4, None)],
         1, (0.0, 0.01, 1001), scale=0.8),
    case("rutile", *RUTILE, 0, (0.5, 0.01, 951)),
    case("rutile_qdamp", *RUTILE, 0, (0.5, 0.01, 951), qdamp=0.08),
    case("rutile_qbroad", *RUTILE, 0, (0.5, 0.01, 951), qbroad=0.05),
    case("rutile_delta1", *RUTILE, 0, (0.5, 0.01, 951), delta1=0.6),
    case("rutile_delta2", *RUTILE, 0, (0.5, 0.01, 951), delta2=1.5),
    case("rutile_rcut", *RUTILE, 0, (0.5, 0.01, 951), rcut=3.2, sratio=0.7),
    case("rutile_size", *RUTILE, 0, (0.5, 0.01, 951), size=12.0, order=4),
    case("rutile_qmax", *RUTILE, 0, (0.5, 0.01, 951), qmax=18.0),
    case("rutile_all", *RUTILE, 0, (0.5, 0.01, 951), scale=0.9, fraction=0.7, qdamp=0.05, qbroad=0.03,
         delta1=0.4, delta2=0.8, rcut=3.2, sratio=0.8, size=15.0, order=5, qmax=20.0),
    case("nacl_supercell", "F m -3 m", (5.64, 5.64, 5.64, 90, 90, 90),
         [("Na1", "Na", 0, 0, 0, 1.0, 1.1, None), ("Cl1", "Cl", 0.5, 0.5, 0.5, 1.0, 0.9, None)],
         0, (1.0, 0.01, 901), supcel=(2, 2, 2)),
    case("p1_sharp_factor", "P 1", (5.0, 6.0, 7.0, 80, 95, 105), P1_ATOMS, 0, (0.5, 0.01, 751),
         sharpf=0.6, model="Factor", mode=3),
    case("p1_sharp_exponent", "P 1", (5.0, 6.0, 7.0, 80, 95, 105), P1_ATOMS, 0, (0.5, 0.01, 751),
         sharpf=0.9, model="EXPONENT", mode=3),
]


def grid_of(c):
    r0, dr, n = c["grid"]
    # The grid as the single-precision values the tests use.
    return np.array([np.float32(np.float32(r0) + np.float32(k) * np.float32(dr)) for k in range(n)], dtype=np.float64)


def expand(c):
    cs = crystal.symmetry(unit_cell=c["cell"], space_group_symbol=c["group"])
    uc = cs.unit_cell()
    scatterers = flex.xray_scatterer()
    for label, elem, x, y, z, occ, b, ucif in c["atoms"]:
        if ucif is None:
            s = xray.scatterer(label=label, site=(x, y, z), b=b, occupancy=occ, scattering_type=elem)
        else:
            s = xray.scatterer(label=label, site=(x, y, z), u=adptbx.u_cif_as_u_star(uc, ucif), occupancy=occ,
                               scattering_type=elem)
            s.flags.set_use_u_aniso_only()
        scatterers.append(s)
    sps = crystal.special_position_settings(cs, min_distance_sym_equiv=0.01)
    xs = xray.structure(special_position_settings=sps, scatterers=scatterers)
    p1 = xs.expand_to_p1()
    orth = np.array(uc.orthogonalization_matrix()).reshape(3, 3)
    sites, q, w, ucart, biso, aniso = [], [], [], [], [], []
    for sc in p1.scatterers():
        sites.append(sc.site)
        q.append(sc.occupancy)
        w.append(Z[sc.scattering_type])
        if sc.flags.use_u_aniso():
            u = adptbx.u_star_as_u_cart(uc, sc.u_star)
            ucart.append(np.array([[u[0], u[3], u[4]], [u[3], u[1], u[5]], [u[4], u[5], u[2]]]))
            aniso.append(True)
            biso.append(0.0)
        else:
            ucart.append(np.zeros((3, 3)))
            aniso.append(False)
            biso.append(adptbx.u_as_b(sc.u_iso))
    return orth, np.array(sites), np.array(q), np.array(w, dtype=float), ucart, np.array(biso), aniso, uc.volume()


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


def reference(c):
    job = grid_of(c)
    orth, x, q, b, ucart, biso, aniso, volume = expand(c)
    n = len(q)
    bmean = float(np.sum(q * b) / np.sum(q))
    rho0 = float(np.sum(q)) / volume
    rmin, rmax = job[0], job[-1]
    r, first = job, 0
    terminated = c["qmax"] > 3.0
    if terminated:
        r, first, taper_lo, taper_hi, odd = calculation_grid(job, c["qmax"], c["grid"][1])
        # The pairs complete over the wider grid and half an angstrom beyond.
        rmin, rmax = min(rmin, r[0] - PAIR_MARGIN), max(rmax, r[-1] + PAIR_MARGIN)
    diag = [orth @ np.array(v, dtype=float) for v in ((1, 1, 1), (-1, 1, 1), (1, -1, 1), (1, 1, -1))]
    dmax = max(np.linalg.norm(v) for v in diag)
    big_r = rmax + dmax
    rlow = max(rmin - dmax, 0.1)
    lengths = c["cell"][:3]
    box = [int(math.floor(big_r / a + 0.5)) + 2 for a in lengths]
    t = np.array([(i, j, k) for i in range(-box[0], box[0] + 1) for j in range(-box[1], box[1] + 1)
                  for k in range(-box[2], box[2] + 1)], dtype=float)
    origin = np.all(t == 0, axis=1)
    acc = np.zeros_like(r)
    f = c["sharpf"]
    for i in range(n):
        for j in range(n):
            delta = t - x[i] + x[j]
            cart = delta @ orth.T
            d = np.sqrt(np.sum(cart * cart, axis=1))
            keep = (d >= rlow) & (d <= big_r)
            d, cart, at_origin = d[keep], cart[keep], origin[keep]
            s = np.ones_like(d)
            if c["mode"] == 3:
                sharp = 1.0 - np.exp(-f * d) if c["model"] == "EXPONENT" else np.full_like(d, f)
                s = np.where(at_origin, sharp, 1.0)
            if aniso[i] or aniso[j]:
                u = cart / d[:, None]
                sigma2 = np.einsum("pk,kl,pl->p", u, ucart[i] + ucart[j], u)
            else:
                sigma2 = np.full_like(d, (biso[i] + biso[j]) / (8 * math.pi ** 2))
            sigma2 = s * s * sigma2
            cw = 1 + (c["qbroad"] * d) ** 2 - c["delta1"] / d - c["delta2"] / d ** 2
            ok = (cw >= 0) & (sigma2 >= 0)
            d, sigma2, cw = d[ok], sigma2[ok], cw[ok]
            fwhm = 2.35482 * np.sqrt(sigma2 * cw)
            fwhm = np.where(c["rcut"] > d, fwhm * c["sratio"], fwhm)
            sig = fwhm / (2 * math.sqrt(2 * math.log(2)))
            weight = q[i] * q[j] * b[i] * b[j] / bmean ** 2
            for lo in range(0, len(d), 2000):
                dd, ss = d[lo:lo + 2000], sig[lo:lo + 2000]
                g = np.exp(-0.5 * ((r[None, :] - dd[:, None]) / ss[:, None]) ** 2) / (ss[:, None] * math.sqrt(2 * math.pi))
                acc += weight * np.sum(g, axis=0)
    with np.errstate(divide="ignore", invalid="ignore"):
        gr = np.where(r > 0, acc / (n * r) - 4 * math.pi * rho0 * r, 0.0)
    damp = np.exp(-0.5 * (c["qdamp"] * r) ** 2) if c["qdamp"] > 0 else np.ones_like(r)
    env = np.ones_like(r)
    if c["size"] > 0.001:
        nn, xs = c["order"], r / c["size"]
        coef = [1.0] + [1 - (i / nn) * (1.5 + 0.5 * (i - 1) * (i - 2) / ((nn - 1) * (nn - 2))) for i in range(1, nn - 1)]
        env = sum(coef[i] * xs ** i / math.factorial(i) for i in range(nn - 1)) * np.exp(-xs)
    gr = c["scale"] * c["fraction"] * damp * gr * env
    if terminated:
        gr = terminate(gr, c["qmax"], c["grid"][1], taper_lo, taper_hi, odd)[first:first + len(job)]
    return job, gr, bmean, rho0


def text():
    out = []
    for c in CASES:
        r, g, bmean, rho0 = reference(c)
        out.append("case %s" % c["name"])
        out.append("group %s" % c["group"])
        out.append("cell %s" % " ".join("%.4f" % v for v in c["cell"]))
        out.append("supcel %d %d %d" % c["supcel"])
        out.append("radiation %d" % c["radiation"])
        out.append("pattern %.6g %.6g %.6g %.6g" % (c["scale"], c["qdamp"], c["qbroad"], c["qmax"]))
        out.append("phase %.6g %.6g %.6g %.6g %.6g %.6g %d %.6g %s %d" % (
            c["fraction"], c["delta1"], c["delta2"], c["rcut"], c["sratio"], c["size"], c["order"], c["sharpf"],
            c["model"], c["mode"]))
        out.append("density %.9g %.9g" % (bmean, rho0))
        for label, elem, x, y, z, occ, b, ucif in c["atoms"]:
            u = " ".join("%.6f" % v for v in ucif) if ucif is not None else "isotr"
            out.append("atom %s %s %.6f %.6f %.6f %.6f %.6f %s" % (label, elem, x, y, z, occ, b, u))
        out.append("grid %.6g %.6g %d" % c["grid"])
        out.extend("%.9g %.9g" % (a, v) for a, v in zip(r, g))
        out.append("end")
    return "\n".join(out) + "\n"


def main():
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "pdf_reference.txt")
    new = text()
    if "--check" in sys.argv:
        with open(path) as f:
            old = f.read()
        if old != new:
            print("pdf_reference.txt differs from what the script computes now")
            return 1
        return 0
    with open(path, "w") as f:
        f.write(new)
    return 0


if __name__ == "__main__":
    sys.exit(main())
