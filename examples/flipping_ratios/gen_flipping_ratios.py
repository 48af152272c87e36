#!/usr/bin/python3
"""Flipping ratios of a paramagnet in a field, from the textbook formulas.

An invented orthorhombic perovskite in P n m a (Mn2+ on the A site, Ni2+ on
the B site, two oxygens) in a vertical field: the induced moments lie along
the field on every site. For every unique reflection up to sin(theta)/lambda
= 0.7 A^-1 the script sums, over all the atoms of the cell,

  FN(h) = sum_j b_j exp(-B_j s^2) exp(2 pi i h.r_j)
  FM(h) = sum_j 0.269542 mu_j f_j(s) exp(-B_j s^2) exp(2 pi i h.r_j)

with the dipole form factor f_j = <j0> + (mu_L/mu) <j2> (the <j0> and <j2>
coefficients of the International Tables, taken from the periodictable
package), forms the magnetic interaction vector M_perp = M - (M.e) e of
M = FM p (p the field direction, e the unit scattering vector of the
crystal's orientation matrix), and the two intensities

  I+- = |FN|^2 + |M_perp|^2 +- P+- 2 Re(FN* M_perp.p),
  P+ = P, P- = P (2 e_f - 1)

with the beam polarisation P and the flipper efficiency e_f (no extinction).
R = I+/I-. Counts proportional to I+ and I- give sigma(R) = R sqrt(1/N+ +
1/N-); Gaussian noise from a fixed seed; reflections with fewer than 2000
counts in I- or q = sin^2(alpha) below 0.05 are left out.

The scattering lengths are those of the program's element table (Mn -0.373,
Ni 1.03, O 0.5803, 10^-12 cm).

Writes, beside this script:
  flipping_ratios.int         the data (header with P+, P- and the UB matrix)
  flipping_ratios.pcr         the refinement from perturbed moments and form
                              factors (Cry 1, Fou 4: the spin-density map)
  flipping_ratios_sim.pcr     the truth with NCY 0: the calculated ratios
  flipping_ratios_search.pcr  simulated annealing of the two moments from a
                              random start (form-factor terms at 0)
  data/reference.txt          the truth, the sigmas of a least-squares fit
                              at the truth (numpy, central differences) and
                              the noiseless ratio of every reflection
  ./gen_flipping_ratios.py [--check]   (--check: compare with the committed files)
"""
import os
import sys

try:
    import numpy as np
    import periodictable as pt
except ImportError:  # the opt-in check is skipped without them
    sys.exit(77)

HERE = os.path.dirname(os.path.abspath(__file__))

CELL = (5.55, 7.62, 5.38)  # a, b, c (A), orthorhombic
LAMBDA = 0.84
POL, FLIPPER = 0.95, 0.98
P_PLUS, P_MINUS = POL, POL * (2 * FLIPPER - 1)
S_MAX = 0.7
SEED = 20260517
MU_B = 0.269542  # 10^-12 cm per Bohr magneton

# P n m a: the eight operators (rotation rows, translation).
OPS = [
    ((1, 0, 0), (0, 1, 0), (0, 0, 1), (0, 0, 0)),
    ((-1, 0, 0), (0, -1, 0), (0, 0, 1), (0.5, 0, 0.5)),
    ((-1, 0, 0), (0, 1, 0), (0, 0, -1), (0, 0.5, 0)),
    ((1, 0, 0), (0, -1, 0), (0, 0, -1), (0.5, 0.5, 0.5)),
    ((-1, 0, 0), (0, -1, 0), (0, 0, -1), (0, 0, 0)),
    ((1, 0, 0), (0, 1, 0), (0, 0, -1), (0.5, 0, 0.5)),
    ((1, 0, 0), (0, -1, 0), (0, 0, 1), (0, 0.5, 0)),
    ((-1, 0, 0), (0, 1, 0), (0, 0, 1), (0.5, 0.5, 0.5)),
]

# label, element, b, x, y, z, B, Occ of the control file (site multiplicity / 8)
ATOMS = [
    ("Mn2", "Mn", -0.373, 0.0475, 0.25, 0.9902, 0.50, 0.5),
    ("Ni2", "Ni", 1.03, 0.0, 0.0, 0.5, 0.35, 0.5),
    ("O1", "O", 0.5803, 0.4795, 0.25, 0.0868, 0.60, 0.5),
    ("O2", "O", 0.5803, 0.3002, 0.0475, 0.7006, 0.65, 1.0),
]
# Induced moments (mu) and their orbital parts (mu_L), Bohr magnetons.
TRUTH = {"Mn2": (1.45, 0.05), "Ni2": (0.85, 0.12)}
START = {"Mn2": (1.30, 0.0), "Ni2": (0.95, 0.0)}
ION = {"Mn2": (pt.Mn, 2), "Ni2": (pt.Ni, 2)}


def orbit(x):
    """The distinct positions of x in the cell."""
    out = []
    for r0, r1, r2, t in OPS:
        R = np.array([r0, r1, r2], float)
        y = (R @ np.asarray(x) + np.asarray(t)) % 1.0
        if not any(np.allclose((y - z + 0.5) % 1.0 - 0.5, 0, atol=1e-6) for z in out):
            out.append(y)
    return out


def j_integrals(label, s2):
    el, charge = ION[label]
    ff = el.magnetic_ff[charge]
    A, a, B, b, C, c, D = ff.j0
    j0 = A * np.exp(-a * s2) + B * np.exp(-b * s2) + C * np.exp(-c * s2) + D
    A, a, B, b, C, c, D = ff.j2
    j2 = s2 * (A * np.exp(-a * s2) + B * np.exp(-b * s2) + C * np.exp(-c * s2) + D)
    return j0, j2


def orientation():
    """U B of the crystal: B = diag(1/a, 1/b, 1/c), U three rotations."""
    def rot(axis, deg):
        t = np.radians(deg)
        c, s = np.cos(t), np.sin(t)
        i, j = [(1, 2), (2, 0), (0, 1)][axis]
        m = np.eye(3)
        m[i, i] = m[j, j] = c
        m[i, j], m[j, i] = -s, s
        return m
    U = rot(2, 25.0) @ rot(0, 40.0) @ rot(1, 15.0)
    return U @ np.diag([1 / CELL[0], 1 / CELL[1], 1 / CELL[2]])


def reflections():
    hmax = [int(2 * S_MAX * L) + 1 for L in CELL]
    out = []
    for h in range(0, hmax[0] + 1):
        for k in range(0, hmax[1] + 1):
            for l in range(0, hmax[2] + 1):
                if h == k == l == 0:
                    continue
                s = 0.5 * np.sqrt((h / CELL[0]) ** 2 + (k / CELL[1]) ** 2 + (l / CELL[2]) ** 2)
                if s <= S_MAX:
                    out.append((h, k, l, s))
    return out


def amplitudes(hkl, s, moments):
    h = np.asarray(hkl, float)
    s2 = s * s
    FN = 0j
    FM = 0j
    for label, _, b, x, y, z, B, _ in ATOMS:
        dw = np.exp(-B * s2)
        phase = sum(np.exp(2j * np.pi * h @ r) for r in orbit((x, y, z)))
        FN += b * dw * phase
        if label in moments:
            mu, mu_l = moments[label]
            j0, j2 = j_integrals(label, s2)
            # mu f = mu <j0> + mu_L <j2>
            FM += MU_B * (mu * j0 + mu_l * j2) * dw * phase
    return FN, FM


def ratio(hkl, s, UB, moments):
    FN, FM = amplitudes(hkl, s, moments)
    p = np.array([0.0, 0.0, 1.0])  # the field, vertical
    e = UB @ np.asarray(hkl, float)
    e /= np.linalg.norm(e)
    M = FM * p
    M_perp = M - (M @ e) * e
    cross = 2.0 * np.real(np.conj(FN) * (M_perp @ p))
    I_perp = np.real(np.vdot(M_perp, M_perp))
    I_plus = abs(FN) ** 2 + I_perp + P_PLUS * cross
    I_minus = abs(FN) ** 2 + I_perp - P_MINUS * cross
    return I_plus / I_minus, I_plus, I_minus, 1.0 - (e @ p) ** 2


def fmt_line(fmt, *v):
    return fmt % v


def atom_block(label, moments, codes):
    """The lines of the phase's atoms: moments (W0, W2) for Mn2 and Ni2."""
    lines = []
    for lab, el, b, x, y, z, B, occ in ATOMS:
        if lab in moments:
            w0, w2 = moments[lab]
            c0, c2 = codes.get(lab, (0, 0))
            lines.append("%-6s MPOL     1  0 %9.5f %9.5f %9.5f %9.5f %9.5f    4    0" % (lab, x, y, z, B, occ))
            lines.append("                  0.00      0.00      0.00      0.00      0.00")
            lines.append("%10.5f%10.5f%10.5f%10.5f%10.5f%10.5f%10.5f <-FormFactor" % (w0, w2, 0, 0, 0, 0, 0))
            lines.append("%10.2f%10.2f%10.2f%10.2f%10.2f%10.2f%10.2f" % (c0, c2, 0, 0, 0, 0, 0))
            lines.append("%10.5f" % 0 * 7)
            lines.append("%10.2f" % 0 * 7)
        else:
            lines.append("%-6s %-4s     0  0 %9.5f %9.5f %9.5f %9.5f %9.5f    0    0" % (lab, el.upper(), x, y, z, B, occ))
            lines.append("                  0.00      0.00      0.00      0.00      0.00")
    return lines


def control_file(title, moments, codes, npar, ncy, cry=1, fou=4, search=None):
    L = []
    L.append(title)
    L.append("!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut")
    nre = 0 if search is None else len(search)
    L.append("   1   0   1   0   0   0   0   0   0   0   0   0   0%4d%4d   0   0   0   0" % (nre, cry))
    L.append("!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana")
    L.append("   0   0   1   0   1   0   0   0   0   1   0   0   0   0%4d   0   0" % fou)
    L.append("!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0")
    L.append("%3d  0.01  1.00  1.00  1.00  1.00    0.0000   0.050000    90.0000   0.000   0.000" % ncy)
    L.append("!")
    L.append("%8d    !Number of refined parameters" % npar)
    L.append("!" + "-" * 79)
    L.append("Invented perovskite (Mn,Ni)O3 in a field: induced moments along the field")
    L.append("!")
    L.append("!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More")
    L.append("   4   0   0 0.0 0.0 0.0  10   4   0   0   0          0.000   0   0   0")
    L.append("!")
    L.append("P n m a                   <--Space group symbol")
    L.append("!Atom   Typ  Mag Vek    X         Y         Z       Biso      Occ   N_t  Spc")
    L.extend(atom_block(None, moments, codes))
    L.append("!-------> Scale, Extinction and  Cell Parameters for Pattern #  1")
    L.append("!  Scale Factors ")
    L.append("!   Sc1        Sc2         Sc3         Sc4         Sc5         Sc6")
    L.append("  1.00000     0.00000     0.00000     0.00000     0.00000     0.00000")
    L.append("     0.00        0.00        0.00        0.00        0.00        0.00")
    L.append("!  Extinction Parameters ")
    L.append("! Ext1       Ext2       Ext3       Ext4       Ext5       Ext6       Ext7   Ext-Model")
    L.append("  0.0000     0.0000     0.0000     0.0000     0.0000     0.0000     0.0000   0")
    L.append("    0.00       0.00       0.00       0.00       0.00       0.00       0.00")
    L.append("!     a          b         c        alpha      beta       gamma      #Cell Info")
    L.append("%11.6f%11.6f%11.6f  90.000000  90.000000  90.000000" % CELL)
    L.append("    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000")
    L.append("! x-Lambda/2  +          Not yet used parameters")
    L.append("     0.00000     0.00000     0.00000     0.00000     0.00000")
    L.append("        0.00        0.00        0.00        0.00        0.00")
    if search is not None:
        L.append("! Limits for selected parameters (+ steps & BoundCond for SA):")
        for k, (lo, hi, step, name) in enumerate(search, 1):
            L.append("%4d  %10.4f  %10.4f  %10.4f   1  %s" % (k, lo, hi, step, name))
        L.append("!  T_ini    Anneal   Accept  NumTemps NumThCyc InitConf  Seed_Random")
        L.append("  5.00000   0.8500  0.00200       40        0        0           17")
        L.append("! NCyclM   Nsolu Num_Ref Nscalef  NAlgor")
        L.append("      40       3       0       0       0")
        L.append("! ISwap     Var-Real/Imag")
        L.append("       0       0")
    return "\n".join(L) + "\n"


def main():
    check = "--check" in sys.argv[1:]
    UB = orientation()
    rng = np.random.default_rng(SEED)
    rows = []
    refl = reflections()
    Imax = max(ratio(x[:3], x[3], UB, TRUTH)[2] for x in refl)
    for h, k, l, s in refl:
        R, Ip, Im, q = ratio((h, k, l), s, UB, TRUTH)
        Np, Nm = 4.0e6 * Ip / Imax, 4.0e6 * Im / Imax
        if Nm < 2000 or q < 0.05:
            continue
        sig = R * np.sqrt(1 / Np + 1 / Nm)
        rows.append((h, k, l, s, R, sig, q))
    obs = [r[4] + r[5] * rng.standard_normal() for r in rows]

    # The sigmas of a weighted least-squares fit of the four parameters at the
    # truth (central differences of R, weights 1/sigma^2).
    names = [("Mn2", 0), ("Mn2", 1), ("Ni2", 0), ("Ni2", 1)]
    J = np.zeros((len(rows), 4))
    for p, (lab, i) in enumerate(names):
        d = 1e-5
        up = {a: list(v) for a, v in TRUTH.items()}
        dn = {a: list(v) for a, v in TRUTH.items()}
        up[lab][i] += d
        dn[lab][i] -= d
        for r, (h, k, l, s, *_rest) in enumerate(rows):
            J[r, p] = (ratio((h, k, l), s, UB, up)[0] - ratio((h, k, l), s, UB, dn)[0]) / (2 * d)
    w = np.array([1 / r[5] ** 2 for r in rows])
    cov = np.linalg.inv(J.T @ (w[:, None] * J))
    sig = np.sqrt(np.diag(cov))

    files = {}
    data = ["Flipping ratios of an invented perovskite (Mn,Ni)O3 in a field, P = 0.95, flipper 0.98",
            "(3i4,2f10.6,i5,5f8.3)",
            "!  Lambda Itypdata iPow  polarp  polarm UB_mat Ext nuclear",
            "%8.4f%5d%5d%10.5f%10.5f%5d%5d%5d" % (LAMBDA, 2, 0, P_PLUS, P_MINUS, 1, 0, 0)]
    for row in UB:
        data.append("%14.8f%14.8f%14.8f" % tuple(row))
    data.append("!   h   k   l       R     sigma  cod")
    for (h, k, l, s, R, sg, q), o in zip(rows, obs):
        data.append("%4d%4d%4d%10.6f%10.6f%5d%8.3f%8.3f%8.3f%8.3f%8.3f" % (h, k, l, o, sg, 1, 0, 0, 0, 0, 0))
    files["flipping_ratios.int"] = "\n".join(data) + "\n"
    codes = {"Mn2": (11, 21), "Ni2": (31, 41)}
    files["flipping_ratios.pcr"] = control_file(
        "Flipping-ratio example: moments and form factors of (Mn,Ni)O3 from perturbed values", START, codes, 4, 20)
    files["flipping_ratios_sim.pcr"] = control_file(
        "Flipping-ratio example: the calculated ratios of the truth (NCY 0)", TRUTH, {}, 0, 0, fou=0)
    search_start = {"Mn2": (0.0, 0.0), "Ni2": (0.0, 0.0)}
    files["flipping_ratios_search.pcr"] = control_file(
        "Flipping-ratio example: the moments searched by simulated annealing", search_start,
        {"Mn2": (11, 0), "Ni2": (21, 0)}, 2, 1, cry=3, fou=0,
        search=[(-3.0, 3.0, 0.3, "W0_Mn2"), (-3.0, 3.0, 0.3, "W0_Ni2")])
    ref = ["# Flipping-ratio example: truth and sigmas of a least-squares fit at the truth",
           "# parameter  truth  sigma",
           "# cell %.4f %.4f %.4f" % CELL]
    for (lab, i), sg in zip(names, sig):
        ref.append("%s_%s %.6f %.6e" % ("W0" if i == 0 else "W2", lab, TRUTH[lab][i], sg))
    ref.append("# noiseless ratios: R h k l R |FN|/max|FN|")
    fn = [abs(amplitudes((h, k, l), s, TRUTH)[0]) for h, k, l, s, *_rest in rows]
    for (h, k, l, s, R, sg, q), f in zip(rows, fn):
        ref.append("R %d %d %d %.9f %.4f" % (h, k, l, R, f / max(fn)))
    files[os.path.join("data", "reference.txt")] = "\n".join(ref) + "\n"

    bad = 0
    for name, text in files.items():
        path = os.path.join(HERE, name)
        if check:
            with open(path) as f:
                if f.read() != text:
                    print("differs:", name)
                    bad += 1
        else:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text)
    print("%d reflections; sigmas %s" % (len(rows), " ".join("%.2e" % x for x in sig)))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
