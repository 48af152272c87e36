#!/usr/bin/python3
"""Orbits and moment freedoms of Wyckoff sites of a few magnetic groups in
other settings, from independent libraries, for the tests of the change of
setting (the group carried into a setting, and the Wyckoff listing of an
entry in a setting).

Usage: gen_setting_orbits.py [--check]
       (with --check, exit 1 when the committed file differs from a fresh run;
       exit 77 without pymatgen, numpy or cctbx)

A setting text "a,a+b,c;1/4,0,0" gives each new basis vector in terms of the
old ones and the new origin in the old cell. pymatgen reads it
(JonesFaithfulTransformation) and carries the BNS operators of its ISO-MAG
tables into the setting; the lattice translations of the new cell are added
here. cctbx (sgtbx.change_of_basis_op of the same text) carries the
operators without their time inversion, and the two operator sets must
agree. Hand-derived points of the settings of Pn'ma' (BNS 62.448) are
checked too: in a,a+b,c the site 4c is (x,1/4,z) with moment (-v,v,0).

For every case: a generic point of the site (its first listed position at
x, y, z = 0.1371, 0.2914, 0.4127) carried into the new setting, its orbit
in the new cell, the moment of each orbit point for one allowed moment of
the first point (the stabilizer's average applied to (0.31, -0.47, 0.83)),
and at each point the projector onto the moments its stabilizer allows (the
average of det(W) W times the time inversion over the stabilizer).

setting_orbits.txt, per case:
  case <BNS number> <setting> <inverse setting> <site> <number of points>
  lattice <n> then n lines of the lattice translations of the new cell
      (reduced into [0,1), the null vector first)
  then per orbit point: x y z  mx my mz  the projector row by row
"""
import os
import re
import sys
from fractions import Fraction

try:
    import numpy as np
    import pymatgen.core  # noqa: F401  (loads pymatgen in the order its modules need)
    from cctbx import sgtbx
    from pymatgen.symmetry.maggroups import MagneticSpaceGroup
    from pymatgen.symmetry.settings import JonesFaithfulTransformation
except ImportError:
    sys.exit(77)

HERE = os.path.dirname(os.path.abspath(__file__))
TOL = 1e-6
GENERIC = {'x': 0.1371, 'y': 0.2914, 'z': 0.4127}
TEST_MOMENT = np.array([0.31, -0.47, 0.83])

# (BNS number, settings, sites): a cyclic permutation, an origin shift, a
# non-orthogonal sum, centring changes (det 1: C to I; det 2: P to C).
CASES = (
    ((62, 441), ('b,c,a;0,0,1/2', 'c,a,b;0,-1/2,0', '-b,a,c;0,0,1/2'), ('8d', '4c', '4b', '4a')),
    ((62, 448), ('a,a+b,c;0,0,0', 'c,a,b;1/4,0,0', 'a,b,c;1/4,1/4,1/4', 'a-b,a+b,c;0,0,0'), ('8d', '4c', '4a')),
    ((136, 499), ('c,a,b;0,0,0', 'a-b,a+b,c;0,0,0', 'a,a+b,c;0,0,1/2'), ('2a', '4f', '8j')),
    ((15, 89), ('-a-c,b,a;0,0,0', 'a,b,c;0,1/2,0', 'c,a,b;0,0,0'), ('8f', '4e', '4a')),
    ((62, 456), ('c,a,b;0,0,1/2', 'a,a+b,c;0,0,0', 'b,c,a;0,0,1/2'), ('8i', '4a')),
    ((166, 101), ('a,a+b,c;0,0,1/2', '-b,a-b,c;1/3,2/3,0'), ('18g', '18f', '3a')),
    # a quarter turn about c with an origin shift, as Tor_Pelu's session of
    # edge cases types it (direct, and typed as the inverse)
    ((45, 237), ('-b,a,c;0,0,1/2', 'b,-a,c;0,0,-1/2'), ('8c', '4b', '4a')),
    ((230, 149), ('-b,a,c;0,0,1/2',), ('96h', '48g', '48f', '32e', '24d', '24c', '16b', '16a')),
)


def mod1(v):
    w = np.mod(np.asarray(v, dtype=float), 1.0)
    w[np.abs(w - 1.0) < TOL] = 0.0
    w[np.abs(w) < TOL] = 0.0
    return w


def same_mod1(a, b):
    d = np.asarray(a) - np.asarray(b)
    return np.all(np.abs(d - np.round(d)) < 1e-5)


def evaluate(expr):
    """One coordinate of a Wyckoff position ("-x+1/2", "2x") at the generic values."""
    e = re.sub(r'(\d)([xyz])', r'\1*\2', expr)
    return float(eval(e, {'__builtins__': {}}, dict(GENERIC)))


def first_position(group, label):
    for site in group._data['bns_wyckoff']:
        if site['label'] == label:
            first = site['str'].split(' ')[0]
            xyz = first[1:first.index(';')].split(',')
            return np.array([evaluate(c) for c in xyz])
    raise SystemExit('no site %s in %s' % (label, group._data['bns_label']))


def standard_operators(group):
    """The BNS operators with the lattice centrings: (W, w, time inversion)."""
    ops = [(o['op'].rotation_matrix, o['op'].translation_vector, o['op'].time_reversal)
           for o in group._data['bns_operators']]
    vectors = [np.array(l['vector']) for l in group._data['bns_lattice']]
    centrings = [np.zeros(3)] + [v for v in vectors if not np.allclose(v, np.round(v))]
    return ops, centrings


def new_lattice(jf, centrings):
    """The lattice translations of the new cell, reduced into [0,1)."""
    q = np.linalg.inv(jf.P)
    det = int(round(abs(np.linalg.det(jf.P))))
    found = [np.zeros(3)]
    box = range(-det - 1, det + 2)
    for c in centrings:
        for i in box:
            for j in box:
                for k in box:
                    v = mod1(q @ (c + np.array([i, j, k])))
                    if not any(same_mod1(v, u) for u in found):
                        found.append(v)
    assert len(found) == det * len(centrings), (len(found), det, len(centrings))
    return found


def carried_operators(group, jf):
    ops, centrings = standard_operators(group)
    lattice = new_lattice(jf, centrings)
    std = []
    for W, w, t in ops:
        for c in centrings:
            std.append((W, w + c, t))
    out = []
    for W, w, t in std:
        op = jf.transform_symmop(
            type(group._data['bns_operators'][0]['op']).from_rotation_and_translation_and_time_reversal(
                rotation_matrix=W, translation_vec=w, time_reversal=t))
        W2 = np.round(op.rotation_matrix, 6)
        assert np.allclose(W2, np.round(W2)), W2
        for L in lattice:
            w2 = mod1(op.translation_vector + L)
            if not any(np.allclose(W2, X) and same_mod1(w2, x) and t == s for X, x, s in out):
                out.append((W2, w2, t))
    return out, lattice


def cctbx_operators(group, setting):
    """The same operators without time inversion, carried by cctbx."""
    matrix, origin = setting.split(';')
    ops, centrings = standard_operators(group)
    sg = sgtbx.space_group()
    for W, w, _ in ops:
        for c in centrings:
            sg.expand_smx(sgtbx.rt_mx(sgtbx.rot_mx([int(round(x)) for x in W.flatten()], 1),
                                      sgtbx.tr_vec([int(round(x * 12)) for x in (w + c)], 12)))
    # x' = x - p: the new origin at p of the old cell
    terms = []
    for letter, x in zip('xyz', origin.split(',')):
        p = -Fraction(x)
        terms.append(letter + ('' if p == 0 else ('+%s' % p if p > 0 else '%s' % p)))
    shift = sgtbx.change_of_basis_op(','.join(terms))
    cb = sgtbx.change_of_basis_op(matrix) * shift
    out = []
    for op in sg.change_basis(cb).all_ops():
        r = np.array(op.r().as_double()).reshape(3, 3)
        t = mod1(np.array(op.t().as_double()))
        out.append((r, t))
    return out


def check_against_cctbx(ops, cct):
    plain = []
    for W, w, _ in ops:
        if not any(np.allclose(W, X) and same_mod1(w, x) for X, x in plain):
            plain.append((W, w))
    assert len(plain) == len(cct), (len(plain), len(cct))
    for W, w in cct:
        assert any(np.allclose(W, X) and same_mod1(w, x) for X, x in plain), (W, w)


def magnetic_matrix(W, t):
    return t * np.linalg.det(W) * W


def projector(ops, q):
    stab = [magnetic_matrix(W, t) for W, w, t in ops if same_mod1(W @ q + w, q)]
    return sum(stab) / len(stab)


def orbit(ops, p, m):
    points = []
    for W, w, t in ops:
        q = mod1(W @ p + w)
        if not any(same_mod1(q, u) for u, _ in points):
            points.append((q, magnetic_matrix(W, t) @ m))
    return points


def hand_checks(rows):
    """Pn'ma' in a,a+b,c: 4c is (x,1/4,z) with moment (-v,v,0); in c,a,b with
    the origin at (1/4,0,0) of the old cell it is (x,y,1/4) moved by -1/4
    along the new b, with the moment along the new c."""
    for (bns, setting, site), points in rows.items():
        if bns != (62, 448) or site != '4c':
            continue
        for q, m, proj in points:
            if setting == 'a,a+b,c;0,0,0':
                assert abs(q[1] - 0.25) < TOL or abs(q[1] - 0.75) < TOL, q
                assert abs(m[0] + m[1]) < TOL and abs(m[2]) < TOL and abs(m[1]) > 0.1, m
            if setting == 'c,a,b;1/4,0,0':
                assert abs(q[2] - 0.25) < TOL or abs(q[2] - 0.75) < TOL, q
                assert abs(m[0]) < TOL and abs(m[1]) < TOL and abs(m[2]) > 0.1, m


def fmt(x):
    s = '%.6f' % x
    return '0.000000' if s == '-0.000000' else s


def main():
    check = sys.argv[1:2] == ['--check']
    out = ['# Generated by gen_setting_orbits.py (pymatgen, cctbx). Do not edit.\n']
    rows = {}
    for bns, settings, sites in CASES:
        group = MagneticSpaceGroup(list(bns))
        for setting in settings:
            jf = JonesFaithfulTransformation.from_transformation_string(setting)
            ops, lattice = carried_operators(group, jf)
            check_against_cctbx(ops, cctbx_operators(group, setting))
            inverse = jf.inverse.transformation_string
            for site in sites:
                p = np.array(jf.transform_coords([first_position(group, site)])[0])
                p = mod1(p)
                m1 = projector(ops, p) @ TEST_MOMENT
                points = [(q, m, projector(ops, q)) for q, m in orbit(ops, p, m1)]
                rows[(bns, setting, site)] = points
                out.append('case %d.%d %s %s %s %d\n' % (bns[0], bns[1], setting, inverse, site, len(points)))
                out.append('lattice %d\n' % len(lattice))
                for L in lattice:
                    out.append(' '.join(fmt(x) for x in L) + '\n')
                for q, m, proj in points:
                    out.append(' '.join(fmt(x) for x in list(q) + list(m) + list(proj.flatten())) + '\n')
    hand_checks(rows)
    text = ''.join(out)
    target = os.path.join(HERE, 'setting_orbits.txt')
    if check:
        old = open(target).read() if os.path.exists(target) else ''
        if old != text:
            sys.exit('setting_orbits.txt is stale: rerun tests/data/gen_setting_orbits.py')
        print('setting_orbits.txt: reproduced')
        return
    with open(target, 'w') as f:
        f.write(text)
    print(len(rows), 'cases')


if __name__ == '__main__':
    main()
