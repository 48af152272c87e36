#!/usr/bin/python3
"""Reference data for the rigid-body tests: a P 1 21/c 1 phase with free
atoms, standard groups of internal-coordinate kinds 0, 1 and 2 (the last a
TLS group with its origin at the centre of mass), a satellite with two
reference atoms and one with one.

  /usr/bin/python3 gen_rigid_body_reference.py     writes rigid_body_reference.txt here

The expansion is placed independently with numpy (R = Rz(phi) Ry(theta)
Rz(chi), x = Orth_Cr R u + centre; a satellite's frame from the bond of its
reference atoms), the TLS atoms' U from mmtbx.tls.tools.u_cart_from_tls
(L passed in square degrees, S in degree angstroms, S_ij in the same row and
column layout), and F(h), F(-h) by cctbx direct summation over the expanded
atoms with the it1992 form factors and the given f', f''.

Rows of the input atoms: label, species, KIND, P1..P18, f', f'', nine it1992
coefficients a1 b1 a2 b2 a3 b3 a4 b4 c. Rows of the expansion: label, x, y,
z, U11 U22 U33 U12 U13 U23 (Cartesian; zero for non-TLS atoms).
"""
import math
import os

import numpy as np
from cctbx import adptbx, crystal, miller, xray
from cctbx.array_family import flex
from cctbx.eltbx import sasaki, xray_scattering
from mmtbx.tls import tools

CELL = (7.1, 9.3, 11.2, 90.0, 104.5, 90.0)
GROUP = "P 1 21/c 1"
TLS = [0.021, 0.017, 0.026, 0.002, -0.003, 0.001,            # T, A^2
       0.0031, 0.0024, 0.0042, 0.0006, -0.0004, 0.0002,      # L, rad^2
       0.0011, 0.0, -0.0016, 0.0021, -0.0013, 0.0007,       # S11 S22 S33 S12 S13 S23
       -0.0009, 0.0018, 0.0005]                              # S21 S31 S32


def rz(a):
    c, s = math.cos(a), math.sin(a)
    return np.array([[c, -s, 0], [s, c, 0], [0, 0, 1.0]])


def ry(b):
    c, s = math.cos(b), math.sin(b)
    return np.array([[c, 0, s], [0, 1.0, 0], [-s, 0, c]])


def rot(theta, phi, chi):
    return rz(phi) @ ry(theta) @ rz(chi)


def internal(kind, q):
    if kind == 0:
        r, t, p = q
        return np.array([r * math.sin(t) * math.cos(p), r * math.sin(t) * math.sin(p), r * math.cos(t)])
    if kind == 1:
        return np.array(q, dtype=float)
    rho, p, z = q
    return np.array([rho * math.cos(p), rho * math.sin(p), z])


def atom(label, typ, kind, p):
    """p: dict of slot -> value (1-based slots)."""
    P = [0.0] * 19
    P[5] = 1.0
    for k, v in p.items():
        P[k] = v
    return dict(label=label, type=typ, kind=kind, P=P)


def fixture():
    atoms = [
        atom("CU", "Cu", 0, {1: 0.137, 2: 0.221, 3: 0.314, 13: 0.0041, 14: 0.0028, 15: 0.0019, 16: 0.0003,
                             17: 0.0006, 18: -0.0002}),
        atom("OW", "O", 0, {1: 0.402, 2: 0.118, 3: 0.567, 4: 1.3, 5: 0.8}),
    ]
    # Group 1: a six-ring of KIND 0 (spherical internal coordinates).
    for i in range(6):
        p = {4: 2.0, 9: 1.39, 10: math.pi / 2, 11: i * math.pi / 3}
        if i == 0:
            p.update({6: 1.0, 7: 0.7, 8: 1.1, 15: 0.4, 12: 0.31, 13: 0.22, 14: 0.18})
        atoms.append(atom("C%d" % (i + 1), "C", 0, p))
    # Group 2: KIND 1 (Cartesian).
    for i, q in enumerate([(1.0, 0.2, -0.3), (-0.6, 0.9, 0.4), (0.1, -0.8, 1.1)]):
        p = {4: 1.5, 9: q[0], 10: q[1], 11: q[2]}
        if i == 0:
            p.update({6: 1.0, 7: 1.9, 8: -0.6, 15: 2.2, 12: 0.62, 13: 0.45, 14: 0.71})
        atoms.append(atom("N%d" % (i + 1), "N", 1, p))
    # Group 3: KIND 2 (cylindrical), TLS with the origin at the centre of mass.
    for i, q in enumerate([(1.2, 0.3, 0.5), (0.9, 2.4, -0.7), (1.5, -1.9, 0.2)]):
        p = {9: q[0], 10: q[1], 11: q[2]}
        if i == 0:
            p.update({6: 5.01, 7: 0.9, 8: 2.5, 15: -1.2, 12: 0.12, 13: 0.73, 14: 0.44})
        atoms.append(atom("S%d" % (i + 1), "S", 2, p))
    # Group 4: satellite of group 1 on C1 (atom 3), its z axis along C4 -> C1.
    for i, q in enumerate([(1.08, 0.5, 0.3), (1.08, 1.2, 2.0)]):
        p = {4: 3.0, 9: q[0], 10: q[1], 11: q[2]}
        if i == 0:
            p.update({6: 2.01, 15: 0.25, 16: 3.06})
        atoms.append(atom("H%d" % (i + 1), "H", 0, p))
    # Group 5: satellite of group 2 on N2 (atom 10), no second reference atom.
    for i, q in enumerate([(0.4, 0.5, 0.9), (-0.7, 0.2, 0.6)]):
        p = {4: 2.5, 9: q[0], 10: q[1], 11: q[2]}
        if i == 0:
            p.update({6: 2.02, 15: 0.3, 16: 10.0})
        atoms.append(atom("D%d" % (i + 1), "H", 1, p))
    return atoms


def expand(atoms, uc):
    cr = np.array(uc.orthogonalization_matrix()).reshape(3, 3)
    oc = np.array(uc.fractionalization_matrix()).reshape(3, 3)
    x = {}
    groups = {}
    frame = {}
    for n, a in enumerate(atoms, start=1):
        P = a["P"]
        lab = a["label"]
        if not lab[-1].isdigit():
            x[n] = np.array(P[1:4])
            continue
        el, num = lab[0], int(lab[1:])
        if num == 1:
            opt = int(round(P[6]))
            if opt in (1, 5):
                frame[el] = dict(R=rot(P[7], P[8], P[15]), c=np.array(P[12:15]), theta=P[7], phi=P[8], members=[])
            else:
                i = int(round(P[16]))
                j = int(round((P[16] - i) * 100))
                ci = x[i]
                if j:
                    d = cr @ (x[i] - x[j])
                    th = math.acos(d[2] / np.linalg.norm(d))
                    ph = math.atan2(d[1], d[0])
                else:
                    main = [g for g in frame.values() if i in g["members"]][0]
                    th, ph = main["theta"], main["phi"]
                frame[el] = dict(R=rot(th, ph, P[15]), c=ci, theta=th, phi=ph, members=[])
        f = frame[el]
        u = internal(a["kind"], P[9:12])
        x[n] = oc @ (f["R"] @ u) + f["c"]
        f["members"].append(n)
        groups.setdefault(el, []).append(n)
    return [x[n] for n in range(1, len(atoms) + 1)], groups, cr, oc


def main():
    cs = crystal.symmetry(unit_cell=CELL, space_group_symbol=GROUP)
    uc = cs.unit_cell()
    atoms = fixture()
    pos, groups, cr, oc = expand(atoms, uc)
    # TLS of group S: origin at the centre of mass (equal masses: the mean).
    s_atoms = groups["S"]
    sites = flex.vec3_double([tuple(cr @ pos[n - 1]) for n in s_atoms])
    origin = np.mean([cr @ pos[n - 1] for n in s_atoms], axis=0)
    T = TLS[0:6]
    L = [v * (180 / math.pi) ** 2 for v in TLS[6:12]]
    S = list(TLS[12:21])
    S[1] = -(S[0] + S[2])
    Sm = [S[0], S[3], S[4], S[6], S[1], S[5], S[7], S[8], S[2]]
    tl = tools.tlso(t=tuple(T), l=tuple(L), s=tuple(v * 180 / math.pi for v in Sm), origin=tuple(origin))
    ucart = tools.u_cart_from_tls(sites_cart=sites, selections=[flex.bool(len(s_atoms), True)], tlsos=[tl])
    u_of = {n: ucart[k] for k, n in enumerate(s_atoms)}
    # cctbx structure over the expanded atoms.
    sps = crystal.special_position_settings(cs, min_distance_sym_equiv=0)
    sc = flex.xray_scatterer()
    fpp = {"Cu": sasaki.table("Cu").at_angstrom(1.5406), "S": sasaki.table("S").at_angstrom(1.5406)}
    for n, a in enumerate(atoms, start=1):
        P = a["P"]
        xyz = tuple(pos[n - 1])
        if n in u_of:
            s = xray.scatterer(a["label"], xyz, u=adptbx.u_cart_as_u_star(uc, u_of[n]), occupancy=P[5],
                               scattering_type=a["type"])
        elif a["label"] == "CU":
            ustar = [b / (2 * math.pi ** 2) for b in P[13:19]]
            s = xray.scatterer(a["label"], xyz, u=tuple(ustar), occupancy=P[5], scattering_type=a["type"])
        else:
            s = xray.scatterer(a["label"], xyz, u=adptbx.b_as_u(P[4]), occupancy=P[5], scattering_type=a["type"])
        if a["type"] in fpp:
            s.fp = fpp[a["type"]].fp()
            s.fdp = fpp[a["type"]].fdp()
        sc.append(s)
    xs = xray.structure(sps, scatterers=sc)
    xs.scattering_type_registry(table="it1992")
    ms = miller.build_set(cs, anomalous_flag=False, d_min=1.1).sort(by_value="resolution")
    ms = ms.select(flex.size_t(range(0, ms.size(), max(1, ms.size() // 80))))
    plus = miller.set(cs, ms.indices().deep_copy(), anomalous_flag=True)
    minus = miller.set(cs, -ms.indices(), anomalous_flag=True)
    fp = plus.structure_factors_from_scatterers(xs, algorithm="direct").f_calc().data()
    fm = minus.structure_factors_from_scatterers(xs, algorithm="direct").f_calc().data()
    out = ["cell " + " ".join("%.6f" % v for v in CELL),
           "crorth " + " ".join("%.12g" % v for v in cr.flatten()),
           "orthcr " + " ".join("%.12g" % v for v in oc.flatten()),
           "group " + GROUP,
           "tls " + " ".join("%.9g" % v for v in TLS),
           "atoms %d" % len(atoms)]
    for a, s in zip(atoms, xs.scatterers()):
        g = xray_scattering.it1992(a["type"]).fetch()
        aa, bb = g.array_of_a(), g.array_of_b()
        vals = a["P"][1:19] + [s.fp, s.fdp, aa[0], bb[0], aa[1], bb[1], aa[2], bb[2], aa[3], bb[3], g.c()]
        out.append("%s %s %d " % (a["label"], a["type"], a["kind"]) + " ".join("%.9g" % v for v in vals))
    out.append("expanded %d" % len(atoms))
    for n, a in enumerate(atoms, start=1):
        u = u_of.get(n, (0, 0, 0, 0, 0, 0))
        out.append(a["label"] + " " + " ".join("%.9g" % v for v in list(pos[n - 1]) + list(u)))
    d_star_sq = ms.d_star_sq().data()
    out.append("refl %d" % ms.size())
    for h, ds, a, b in zip(ms.indices(), d_star_sq, fp, fm):
        out.append("%d %d %d %.9g %.9g %.9g %.9g %.9g" % (h[0], h[1], h[2], ds / 4.0, a.real, a.imag, b.real, b.imag))
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "rigid_body_reference.txt"), "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
