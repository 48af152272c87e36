#!/usr/bin/python3
"""Checks that the tables of magnetic_data.txt describe the groups they
claim, over all 1651 groups, in exact fractions (the C++ test makes the same
checks on the loaded database):

1. the general position, with the time inversion of each entry's moment
   matrix and the lattice centrings, is spglib's operator set after the
   group's change of setting in setting_transformations.txt (groups marked
   "none" are listed);
2. the operators of the group (with their time inversions and the
   centrings) are the general position's;
3. every Wyckoff site is the orbit of its first position: each operator of
   the general position, with its time inversion and each centring, carries
   that position's affine map (x -> M x + t, moment Mm -> theta det(W) W Mm)
   onto a listed position modulo the lattice, and every listed position is
   reached; the multiplicity is the position count times the centrings;
4. for type 4 the OG operators carried into the BNS cell, W' = T^-1 W T and
   w' = T^-1 (w + (W - I) o) with T and o the BNS-OG transformation, are the
   BNS operators modulo the BNS lattice, and the OG lattice is carried onto
   the BNS lattice.

Each check is first shown to fail on a perturbed copy of its input.
Exit status 1 when a check fails.
"""
import os
import sys
from fractions import Fraction

import database_text as dt
import gen_setting_transformations as st

HERE = os.path.dirname(os.path.abspath(__file__))
ZERO = (Fraction(0),) * 3


def read_transformations():
    out = {}
    for line in open(os.path.join(HERE, 'setting_transformations.txt')):
        w = line.split()
        if w[0] == '#':
            continue
        out[int(w[0])] = None if w[2] == 'none' else (tuple(map(int, w[2:11])), tuple(int(x) * 3 for x in w[11:14]))
    return out


def spglib_matches(g, ref_ops, transformation):
    ops, bad = st.database_ops(g)
    if bad:
        return False
    p, shift = transformation
    p_inv = tuple(int(x) for x in dt.inverse(p))
    return st.transformed(ops, p, p_inv, shift) == ref_ops


def reduced(t, cents):
    """t modulo the lattice: the least of t + c modulo 1 over the centrings."""
    return min(dt.mod1(dt.add(t, c)) for c in cents)


def operators_are_general_position(g):
    s = g.bns_setting
    cents = dt.centrings(s.lattice)
    listed = {(w, reduced(t, cents), th) for w, t, th in s.ops}
    general = set()
    for offset, w, moment in s.sites[0][2]:
        theta = dt.theta_of(w, moment)
        for th in ((1, -1) if theta is None and g.type == 2 else (theta,)):
            general.add((w, reduced(offset, cents), th))
    return listed == general


def general_ops(s, grey):
    out = []
    for offset, w, moment in s.sites[0][2]:
        theta = dt.theta_of(w, moment)
        for th in ((1, -1) if theta is None and grey else (theta,)):
            out.append((w, offset, th))
    return out


def orbit_problems(g, s, bns=True):
    """(images checked, problems) for the Wyckoff sites of setting s. The
    shared multiplicities count the BNS cell."""
    cents = dt.centrings(s.lattice)
    ops = general_ops(s, g.type == 2)
    images, problems = 0, []
    for k, (mult, letter, positions) in enumerate(s.sites, start=1):
        listed = {(m, reduced(t, cents), mm) for t, m, mm in positions}
        reached = set()
        if bns and mult != len(positions) * len(cents):
            problems.append('site %d: multiplicity %d is not %d x %d' % (k, mult, len(positions), len(cents)))
        t0, m0, mm0 = positions[0]
        for w, wt, th in ops:
            m = dt.mul(w, m0)
            mm = dt.mul(dt.scale(th * dt.det(w), w), mm0)
            for c in cents:
                image = (m, reduced(dt.add(dt.add(dt.apply(w, t0), wt), c), cents), mm)
                images += 1
                if image not in listed:
                    problems.append('site %d: image %s is not listed' % (k, image))
                reached.add(image)
        if reached != listed:
            problems.append('site %d: %d listed positions are not reached' % (k, len(listed - reached)))
    return images, problems


def lattice_member(v, basis, cents):
    b_inv = dt.inverse(basis)
    return any(all(x.denominator == 1 for x in dt.apply(b_inv, dt.sub(v, c))) for c in cents)


def lattice_parts(lattice):
    basis = tuple(lattice[j][i] for i in range(3) for j in range(3))  # the first three as columns
    return basis, [ZERO] + [v for v in lattice[3:]]


def og_problems(g):
    t, o = g.transform
    t_inv = dt.inverse(t)
    bns, og = g.bns_setting, g.og_setting
    cents = dt.centrings(bns.lattice)
    want = {(w, reduced(x, cents), th) for w, x, th in bns.ops}
    got = set()
    for w, x, th in og.ops:
        w2 = dt.mul(t_inv, dt.mul(w, t))
        assert all(Fraction(e).denominator == 1 for e in w2)
        x2 = dt.apply(t_inv, dt.add(x, dt.apply(dt.sub(w, dt.IDENTITY), o)))
        got.add((tuple(int(e) for e in w2), reduced(x2, cents), th))
    problems = [] if got == want else ['OG operators carried into the BNS cell differ']
    b_basis, b_cents = lattice_parts(bns.lattice)
    o_basis, o_cents = lattice_parts(og.lattice)
    for v in og.lattice:
        if not lattice_member(dt.apply(t_inv, v), b_basis, b_cents):
            problems.append('OG lattice vector %s is no BNS lattice vector' % (v,))
    for v in bns.lattice:
        if not lattice_member(dt.apply(t, v), o_basis, o_cents):
            problems.append('BNS lattice vector %s is no OG lattice vector' % (v,))
    return problems


def self_test(groups, ref, trans):
    """Each check fails once on a perturbed input."""
    g = groups[61 * 8]  # any group with a few sites and a transformation
    gi = next(x for x in groups if x.bns == '62.441')
    r = ref[gi.uni - 1]
    flipped = set(r['ops'])
    w, t, th = sorted(flipped)[1]
    flipped.discard((w, t, th))
    flipped.add((w, t, -th))
    assert spglib_matches(gi, r['ops'], trans[gi.uni]) and not spglib_matches(gi, flipped, trans[gi.uni])
    saved = gi.bns_setting.ops
    gi.bns_setting.ops = saved[:-1] + [(saved[-1][0], saved[-1][1], -saved[-1][2])]
    assert not operators_are_general_position(gi)
    gi.bns_setting.ops = saved
    site = gi.bns_setting.sites[0]
    positions = site[2]
    t0, m0, mm0 = positions[-1]
    gi.bns_setting.sites[0] = (site[0], site[1], positions[:-1] + [(t0, m0, dt.scale(-1, mm0))])
    assert orbit_problems(gi, gi.bns_setting)[1]
    gi.bns_setting.sites[0] = site
    g4 = next(x for x in groups if x.bns == '62.456')
    saved = g4.og_setting.ops
    g4.og_setting.ops = [(w, dt.add(x, (Fraction(1, 2), 0, 0)) if i == 1 else x, th)
                         for i, (w, x, th) in enumerate(saved)]
    assert og_problems(g4)
    g4.og_setting.ops = saved
    assert not og_problems(g4) and not orbit_problems(g, g.bns_setting)[1]


def main():
    _, _, groups = dt.read()
    ref = st.read_reference()
    trans = read_transformations()
    self_test(groups, ref, trans)
    failed = []
    unmatched = []
    images = [0, 0]  # OG, BNS
    for g, r in zip(groups, ref):
        where = '%d (BNS %s)' % (g.uni, g.bns)
        if (g.bns, g.og, g.type, g.bns_parts[0]) != (r['bns'], r['og'], r['type'], r['number']):
            failed.append(where + ': numbers or type differ from spglib')
        if trans[g.uni] is None:
            unmatched.append(g.bns)
        elif not spglib_matches(g, r['ops'], trans[g.uni]):
            failed.append(where + ': not spglib\'s operator set')
        if not operators_are_general_position(g):
            failed.append(where + ': the operators are not the general position')
        for s in [g.bns_setting] + ([g.og_setting] if g.type == 4 else []):
            n, problems = orbit_problems(g, s, s is g.bns_setting)
            images[s is g.bns_setting] += n
            failed += [where + ': ' + p for p in problems]
        if g.type == 4:
            failed += [where + ': ' + p for p in og_problems(g)]
    print('Wyckoff images checked: %d BNS, %d OG' % (images[1], images[0]))
    print('groups without a change of setting to spglib\'s:', ' '.join(unmatched))
    for f in failed[:50]:
        print(f)
    print(len(failed), 'problems')
    sys.exit(1 if failed else 0)


if __name__ == '__main__':
    main()
