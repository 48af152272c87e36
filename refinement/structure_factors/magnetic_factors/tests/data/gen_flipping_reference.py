#!/usr/bin/python3
"""Reference flipping ratios of a P 21/c phase with a QUAD, a DISP and an MPOL
atom and two oxygen atoms.

FN by cctbx's direct summation with its neutron scattering lengths; FM
summed over the four operators with each model atom's form factor from the
direct transform of its density (model_densities.py) along the scattering
vector in the atom's rotated local frame, qloc = Cr_Orth R Orth_Cr M u, and
the MPOL atom's weighted radial functions; I+, I- and R for the extinction
models 0 to 4 (numpy of their formulas); the centric sums (cfactor 2, two
operators) with the amplitude solved from the observed ratio.

  gen_flipping_reference.py [--out FILE]  write flipping_reference.txt
  gen_flipping_reference.py --check       recompute and compare
  gen_flipping_reference.py --perturb     the comparison must fail
  gen_flipping_reference.py --quad [...]  the same for quad_flipping_data.txt: one QUAD
                                          atom and an oxygen, observed ratios with 0.5 % noise
"""
import math
import os
import sys

try:
    import numpy as np
    from cctbx import crystal, miller, xray
    from cctbx.array_family import flex
    from cctbx.eltbx import neutron
    import periodictable as pt
    import model_densities as md
except ImportError:
    sys.exit(77)

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "flipping_reference.txt")

CELL = (5.10, 6.30, 7.20, 90.0, 103.5, 90.0)
OPS = [  # rotation rows, translation
    ((1, 0, 0, 0, 1, 0, 0, 0, 1), (0.0, 0.0, 0.0)),
    ((-1, 0, 0, 0, 1, 0, 0, 0, -1), (0.0, 0.5, 0.5)),
    ((-1, 0, 0, 0, -1, 0, 0, 0, -1), (0.0, 0.0, 0.0)),
    ((1, 0, 0, 0, -1, 0, 0, 0, 1), (0.0, 0.5, 0.5)),
]
LAMBDA = 0.84
POLARP, POLARM = 0.95, 0.93
SCALES = {1: 1.0, 2: 0.9, 3: 1.1, 4: 1.0, 5: 1.0, 6: 0.95}  # Sc1..Sc5, Sc6
EXT1 = {1: [0.08], 2: [0.3, 0.02], 3: [0.3, 0.02], 4: [0.02, 0.03, 0.01, 0.004, -0.003, 0.002]}
GEOM = (1.0e-3, 0.2, 0.1)  # REFS columns 1, 2, 3: K, A, B of the Becker-Coppens form


def rotation(axis, angle):
    a = np.asarray(axis, float)
    a /= np.linalg.norm(a)
    c, s = math.cos(math.radians(angle)), math.sin(math.radians(angle))
    K = np.array([[0, -a[2], a[1]], [a[2], 0, -a[0]], [-a[1], a[0], 0]])
    return c * np.eye(3) + (1 - c) * np.outer(a, a) + s * K


# label, code, element (neutron b), x, y, z, Biso, Occ, radial ints, slots 19.., frame matrix
ATOMS = [
    ("Ni1", "QUAD", "Ni", (0.12, 0.23, 0.31), 0.4, 1.0, [0, 3, 0, 0, 0, 0],
     [0.9, 0.6, 0.3, 40.0, 0.2, 110.0, -0.4, 250.0, 0.5, 15.0, 5.5], rotation((1, 1, 0), 30.0)),
    ("Cu1", "DISP", "Cu", (0.41, 0.07, 0.18), 0.5, 1.0, [3, 3, 0, 0, 0, 0],
     [0.7, 0.5, 0.3, 30.0, 0.6, 60.0, 0.4, 20.0, 4.0, 3.5], rotation((0, 1, 2), -50.0)),
    ("Fe1", "MPOL", "Fe", (0.71, 0.38, 0.62), 0.3, 1.0, [0, 0, 0, 0, 0, 0], [1.0, 0.3, -0.1, 0.05], np.eye(3)),
    ("O1", "O", "O", (0.25, 0.61, 0.05), 0.6, 1.0, None, None, None),
    ("O2", "O", "O", (0.93, 0.85, 0.44), 0.7, 1.0, None, None, None),
]


# The data set of the refinement check: one QUAD atom and an oxygen atom.
QUAD_ATOMS = [ATOMS[0], ATOMS[3]]
QUAD_OUT = os.path.join(HERE, "quad_flipping_data.txt")


def cart_matrices():
    a, b, c, al, be, ga = CELL
    ca, cb, cg = (math.cos(math.radians(x)) for x in (al, be, ga))
    sa = math.sin(math.radians(al))
    av = np.array([0.0, a * (cg - cb * ca) / sa, a * cb])
    av[0] = math.sqrt(a * a - av[1] ** 2 - av[2] ** 2)
    bv = np.array([0.0, b * sa, b * ca])
    cv = np.array([0.0, 0.0, c])
    CO = np.column_stack([av, bv, cv])  # x_cart = CO x_frac, z along c
    return CO, np.linalg.inv(CO)


def mpol_coeffs():
    ff = pt.Fe.magnetic_ff[3]
    return [list(ff.j0), list(ff.j2), list(ff.j4), [0.0] * 7]


def tabulated(c, s2):
    A, a, B, b, C, cc, D = c
    return A * math.exp(-a * s2) + B * math.exp(-b * s2) + C * math.exp(-cc * s2) + D


def reflections(rng):
    out = []
    while len(out) < 120:
        h = rng.integers(-4, 5, size=3)
        if not h.any():
            continue
        out.append(tuple(int(x) for x in h))
    return out


def nuclear(hkls):
    xs = xray.structure(crystal_symmetry=crystal.symmetry(unit_cell=CELL, space_group_symbol="P 1 21/c 1"))
    for lab, code, el, x, B, occ, *_ in ATOMS:
        xs.add_scatterer(xray.scatterer(label=lab, site=x, b=B, occupancy=occ, scattering_type=el))
    xs.scattering_type_registry(table="neutron")
    ms = miller.set(xs.crystal_symmetry(), flex.miller_index(hkls), anomalous_flag=True)
    f = ms.structure_factors_from_scatterers(xs, algorithm="direct").f_calc().data()
    return [complex(z) for z in f], {el: neutron.neutron_news_1992_table(el).bound_coh_scatt_length().real
                                     for _, _, el, *_ in ATOMS}


def magnetic(h, s2, CO, OC, nops, cf):
    G = OC @ OC.T  # reciprocal metric
    hv = np.array(h, float)
    u = CO @ (G @ hv)
    u /= np.linalg.norm(u)
    FM = 0j
    for lab, code, el, x, B, occ, ints, v, M in ATOMS:
        if v is None:
            continue
        slots = {19 + i: float(np.float32(t)) for i, t in enumerate(v)}
        DW = math.exp(-B * s2)
        A1 = A2 = B1 = B2 = 0.0
        F1 = 1.0
        if code == "MPOL":
            J = [tabulated(c, s2) * (1 if k == 0 else s2) for k, c in enumerate(mpol_coeffs())]
            F1 = md.MAG * sum(slots[19 + k] * J[k] for k in range(4))
        for R, t in OPS[:nops]:
            Rm = np.array(R, float).reshape(3, 3)
            hp = hv @ Rm
            phi = 2 * math.pi * (np.dot(x, hp) + np.dot(t, hv))
            if code == "MPOL":
                f1, f2 = 1.0, 0.0
            else:
                q = CO @ (Rm @ (OC @ (M @ u)))
                if code == "QUAD":
                    f1, f2 = md.orbital_ff(2, slots, ints[1], q, s2)
                else:
                    f1, f2 = md.disp_ff(slots, ints, q, s2)
            A1 += f1 * math.cos(phi)
            A2 += f2 * math.cos(phi)
            if cf == 1:
                B1 += f1 * math.sin(phi)
                B2 += f2 * math.sin(phi)
        w = occ * DW
        FM += F1 * w * complex(A1 - B2, B1 + A2)
    return FM


def ratio(FN, FM, q, s2, h, model):
    FN2, FM2 = abs(FN) ** 2, abs(FM) ** 2
    X = (FN.conjugate() * FM).real
    F = [FN2 + q * (FM2 + 2 * X), FN2 + q * (FM2 - 2 * X), q * (1 - q) * FM2]
    y = [1.0, 1.0, 1.0]
    k = LAMBDA ** 3 * 0.001
    sl2 = s2 * LAMBDA ** 2
    if model in (1, 2, 3):
        sin2t = 2 * math.sqrt(sl2 * (1 - sl2))
        for j in range(3):
            if model == 1:
                y[j] = 1 / math.sqrt(1 + EXT1[1][0] * k * F[j] / sin2t)
            else:
                p1, p2 = EXT1[model]
                K, A, Bc = GEOM
                L = LAMBDA / sin2t
                f = 1.5 * p1 / L
                g = 1.5 * p2
                hh = 1 / math.sqrt(1 + f * f / (2 * p2 * p2)) if model == 2 else 1 / (1 + f / g)
                xx = K * F[j] * f * hh / 1.5
                y[j] = (1 + 2 * xx + A * xx * xx / (1 + Bc * xx)) ** -0.5
    elif model == 4:
        sin2t = math.sin(2 * math.asin(math.sqrt(s2) * LAMBDA))
        t = (h[0] ** 2, h[1] ** 2, h[2] ** 2, h[0] * h[1], h[0] * h[2], h[1] * h[2])
        Ea = sum(e * tt for e, tt in zip(EXT1[4], t))
        for j in range(3):
            y[j] = 1 / math.sqrt(1 + Ea * k * F[j] / sin2t * 0.25 / s2)
    Pp, Pm = POLARP, POLARM
    Kp = (y[0] * (1 + Pp) + y[1] * (1 - Pp)) / 2
    Lp = (y[0] * (1 + Pp) - y[1] * (1 - Pp)) / 2
    Km = (y[0] * (1 - Pm) + y[1] * (1 + Pm)) / 2
    Lm = (y[0] * (1 - Pm) - y[1] * (1 + Pm)) / 2
    Ip = (FN2 + q * q * FM2) * Kp + 2 * q * Lp * X + y[2] * q * (1 - q) * FM2
    Im = (FN2 + q * q * FM2) * Km + 2 * q * Lm * X + y[2] * q * (1 - q) * FM2
    return Ip / Im, (Kp, Lp, Km, Lm, y[2])


def solve(Ro, q, coeffs, ggi, asfa, sigm):
    Kp, Lp, Km, Lm, y3 = coeffs
    c0 = Km * Ro - Kp
    b0 = 2 * (Lm * Ro - Lp)
    a0 = c0 + (1 - q) * y3 * (Ro - 1)
    D = max(b0 * b0 - 4 * a0 * c0, 0.0)
    sD = math.sqrt(D)
    x1, x2 = (sD - b0) / (2 * a0), -(b0 + sD) / (2 * a0)
    r1, r2 = abs(x1 * ggi) / md.MAG, abs(x2 * ggi) / md.MAG
    target = abs(asfa) / md.MAG
    second = abs(r2 - target) < abs(r1 - target)
    sg = 1.0 if second else -1.0
    G = (Km * (2 * sg * a0 * c0 + (sg * sD + b0) * sD) / (2 * a0 * a0 * sD) + Lm * (-sD - sg * b0) / (sD * a0) +
         sg * Km / (sD * q))
    return (r2 if second else r1), abs(sigm * ggi * G) / md.MAG, r1, r2


def rows(noise=0.01):
    rng = np.random.default_rng(79)
    CO, OC = cart_matrices()
    hkls = reflections(rng)
    FNs, b = nuclear(hkls)
    G = OC @ OC.T
    out = ["CELL " + " ".join("%.6f" % x for x in CELL),
           "CRORTH " + " ".join("%.9g" % x for x in CO.flatten()),
           "RUN %.4f %.4f %.4f" % (LAMBDA, POLARP, POLARM),
           "SCALES " + " ".join("%.4f" % SCALES[k] for k in range(1, 7)),
           "GEOM " + " ".join("%.6g" % g for g in GEOM)]
    for m in (1, 2, 3, 4):
        out.append("EXT %d " % m + " ".join("%.6g" % e for e in EXT1[m]))
    for R, t in OPS:
        out.append("OP " + " ".join(str(r) for r in R) + " " + " ".join("%.3f" % x for x in t))
    for lab, code, el, x, B, occ, ints, v, M in ATOMS:
        line = "ATOM %s %s %.6f %.4f %.4f %.4f %.3f %.3f" % (lab, code, b[el], x[0], x[1], x[2], B, occ)
        if v is not None:
            line += " INTS " + " ".join(str(i) for i in ints) + " SLOTS %d " % len(v) + " ".join("%.6g" % t for t in v)
            line += " FRAME " + " ".join("%.9g" % t for t in np.asarray(M).flatten())
        out.append(line)
    out.append("MPOL " + " ".join("%.6g" % c for row in mpol_coeffs() for c in row))
    for i, (h, FN) in enumerate(zip(hkls, FNs)):
        hv = np.array(h, float)
        s2 = float(hv @ G @ hv) / 4
        q = float(np.float32(rng.uniform(0.2, 1.0)))
        icod = [1, 1, 1, 2, 6, -3][i % 6]
        sc = SCALES[abs(icod)]
        FM = sc * magnetic(h, s2, CO, OC, 4, 1)
        Rs = [ratio(FN, FM, q, s2, h, m)[0] for m in range(5)]
        fobs = float(np.float32(Rs[0] * (1 + noise * rng.normal())))
        sigm = float(np.float32(noise * fobs))
        # The centric sums: two operators, cosine terms, N = 2.
        FMc = sc * magnetic(h, s2, CO, OC, 2, 2)
        FNc = FN / 2
        Rc, coeffs = ratio(FNc, FMc, q, s2, h, 0)
        alfi, beti, r1, r2 = solve(fobs, q, coeffs, 2 * FNc.real, 2 * FMc.real, sigm)
        out.append("REFL %d %d %d %.9g %.9g %d %.9g %.9g %.10e %.10e %.10e %.10e %s FMC %.10e %.10e %.10e %.8e %.8e %.8e %.8e" % (
            h[0], h[1], h[2], s2, q, icod, fobs, sigm, FN.real, FN.imag, FM.real, FM.imag,
            " ".join("%.10e" % r for r in Rs), FMc.real, FMc.imag, Rc, alfi, beti, r1, r2))
    return out


def main():
    global ATOMS, OUT
    args = sys.argv[1:]
    noise = 0.01
    if "--quad" in args:
        ATOMS, OUT, noise = QUAD_ATOMS, QUAD_OUT, 0.005
    new = rows(noise)
    if "--check" in args or "--perturb" in args:
        with open(OUT) as fh:
            old = [l for l in fh.read().split("\n") if l]
        if "--perturb" in args:
            i = len(new) - 5
            p = new[i].split()
            p[14] = "%.10e" % (float(p[14]) * (1 + 1e-4))
            new[i] = " ".join(p)
        def close(a, b):
            if a == b:
                return True
            x, y = a.split(), b.split()
            if len(x) != len(y):
                return False
            for s, t in zip(x, y):
                try:
                    if abs(float(s) - float(t)) > 1e-7 * max(1.0, abs(float(s))):
                        return False
                except ValueError:
                    if s != t:
                        return False
            return True
        bad = sum(1 for a, b in zip(old, new) if not close(a, b)) + abs(len(old) - len(new))
        if "--perturb" in args:
            if bad == 0:
                raise SystemExit("perturbed reference still matches")
            print("perturbed reference differs, as it must")
            return
        if bad:
            raise SystemExit("%d reference lines differ" % bad)
        print("flipping reference reproduced")
        return
    with open(OUT, "w") as fh:
        fh.write("\n".join(new) + "\n")


if __name__ == "__main__":
    main()
