#!/usr/bin/python3
"""Reads the magnetic-atoms files of whole cells (Jdi 2) that
structure_exports_test_magnetic_atoms_file leaves in its test output folder
(atm_output/full_*1.atm) and checks, for every atom, that its positions as
a set modulo 1 (within 2e-4) are cctbx's distinct images of the atom
(sgtbx.sym_equiv_sites of its site_symmetry).

Usage: check_magnetic_atoms.py <test output folder> [--perturb]  (--perturb
moves one atom of the reference and must fail). Exit 77 when cctbx is
missing. Results of the committed run: check_magnetic_atoms.txt.
"""
import os
import sys

try:
    from cctbx import crystal, sgtbx
except ImportError:
    sys.exit(77)

GROUPS = {'full_p1bar': 'P -1', 'full_c2m': 'C 1 2/m 1', 'full_fm3m': 'F m -3 m'}
ATOMS = {'G': (0.11, 0.23, 0.37), 'Z': (0.5, 0.5, 0.5), 'H': (0.25, 0.0, 0.0)}


def reduce(p):
    return tuple(round(v - int(v // 1) if abs(v - round(v)) > 2e-4 else 0.0, 4) % 1.0 for v in p)


def same(a, b):
    return all(abs(((x - y) + 0.5) % 1.0 - 0.5) < 2e-4 for x, y in zip(a, b))


def distinct(points):
    out = []
    for p in points:
        if not any(same(p, q) for q in out):
            out.append(p)
    return out


def main():
    folder = os.path.join(sys.argv[1], 'atm_output')
    perturb = '--perturb' in sys.argv
    failures = []
    for name, symbol in GROUPS.items():
        path = os.path.join(folder, name + '1.atm')
        if not os.path.exists(path):
            print('FAIL  ' + path + ' exists')
            failures.append(path)
            continue
        lines = open(path).read().splitlines()
        cs = crystal.symmetry(unit_cell=(4, 4, 4, 90, 90, 90),  # the test's cell
                              space_group_symbol=symbol)
        for label, site in ATOMS.items():
            if perturb and name == 'full_c2m' and label == 'G':
                site = (site[0] + 0.01, site[1], site[2])
            got = []
            for l in lines:
                if l.startswith(label + '_'):
                    got.append(tuple(float(l[9 + 8 * d:17 + 8 * d]) for d in range(3)))
            got = distinct(got)
            ss = cs.special_position_settings(min_distance_sym_equiv=0.01).site_symmetry(site)
            ref = distinct(sgtbx.sym_equiv_sites(ss).coordinates())
            ok = len(got) == len(ref) and all(any(same(p, q) for q in ref) for p in got)
            print(('ok    ' if ok else 'FAIL  ') + '%s %s: %d images' % (name, label, len(got)))
            if not ok:
                failures.append(name + label)
    print('%d failures' % len(failures))
    sys.exit(1 if failures else 0)


if __name__ == '__main__':
    main()
