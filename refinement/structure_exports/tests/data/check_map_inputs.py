#!/usr/bin/python3
"""Reads the map-program inputs that structure_exports_test_map_inputs leaves
in its test output folder (map_inputs_output/) with cctbx:

- each SHELX file of the round trip (rt_*.ins) through
  xray.structure.from_shelx: the cell, the group (sgtbx, against the group of
  the fixture's symbol or generators), the sites within 1e-5, the
  occupancies within 2e-4 and U or Uij (from the fixture's betas) within
  1e-5; the UNIT counts equal unit_cell_content() rounded;
- each Superflip file: its symmetry lines turned back into operators (two
  blanks become ",") build the fixture's group, and its composition equals
  unit_cell_content() of the same fixture with the names the file uses.

Usage: check_map_inputs.py <test output folder> [--perturb]  (--perturb
moves one reference coordinate and must fail). Exit 77 when cctbx is
missing. Results of the committed run: check_map_inputs.txt.
"""
import math
import os
import sys

try:
    from cctbx import sgtbx, xray, adptbx
except ImportError:
    sys.exit(77)

# The fixtures of the test: symbol or generators, cell, atoms (label,
# species, x, y, z, B, occupancy, betas or None).
FIXTURES = {
    'p212121': ('P 21 21 21', None, (5.1, 6.2, 7.3, 90, 90, 90),
                [('Fe1', 'Fe', 0.1, 0.2, 0.3, 0.5, 1.0, (0.004, 0.003, 0.002, 0.0005, -0.0003, 0.0002)),
                 ('O1', 'O', 0.31, 0.12, 0.83, 0.8, 0.5, None)]),
    'fd3m': ('F d -3 m :2', None, (8.4, 8.4, 8.4, 90, 90, 90),
             [('Mg', 'Mg', 0.125, 0.125, 0.125, 0.3, 1.0, None), ('Al', 'Al', 0.5, 0.5, 0.5, 0.4, 0.75, None),
              ('O', 'O', 0.2625, 0.2625, 0.2625, 0.5, 1.0, None)]),
    'p1bar': ('P -1', None, (5.0, 6.0, 7.0, 80, 95, 100),
              [('C1', 'C', 0.1, 0.2, 0.3, 1.0, 1.0, None), ('N1', 'N', 0.4, 0.1, 0.7, 1.1, 1.0, None),
               ('C2', 'C', 0.6, 0.6, 0.1, 1.2, 1.0, None)]),
    'thirds': (None, ['x+1/3,y+2/3,z', '-x,-y,-z'], (5.0, 6.0, 7.0, 80, 95, 100),
               [('Si', 'Si', 0.1, 0.2, 0.3, 0.6, 1.0, None)]),
    'rutile': ('P 42/m n m', None, (4.5937, 4.5937, 2.9587, 90, 90, 90),
               [('Ti', 'Ti', 0, 0, 0, 0.45, 1.0, None), ('O', 'O', 0.3048, 0.3048, 0, 0.6, 1.0, None)]),
}


def group_of(symbol, gens):
    if symbol:
        return sgtbx.space_group_info(symbol).group()
    g = sgtbx.space_group()
    for t in gens:
        g.expand_smx(sgtbx.rt_mx(t))
    return g


def op_keys(g):
    return sorted(op.mod_positive().as_xyz() for op in g.all_ops())


def main():
    folder = os.path.join(sys.argv[1], 'map_inputs_output')
    perturb = '--perturb' in sys.argv
    failures = []

    def expect(ok, what):
        print(('ok    ' if ok else 'FAIL  ') + what)
        if not ok:
            failures.append(what)

    for name in ('p212121', 'fd3m', 'p1bar', 'thirds'):
        symbol, gens, cell, atoms = FIXTURES[name]
        path = os.path.join(folder, 'rt_' + name + '.ins')
        if not os.path.exists(path):
            expect(False, path + ' exists')
            continue
        s = xray.structure.from_shelx(filename=path)
        ref_cell = list(cell)
        if perturb and name == 'p212121':
            ref_cell[0] += 0.01
        expect(all(abs(a - b) < 1e-4 for a, b in zip(s.unit_cell().parameters(), ref_cell)), name + ' cell')
        g = group_of(symbol, gens)
        expect(op_keys(s.space_group()) == op_keys(g), name + ' group of %d operators' % g.order_z())
        sc = s.scatterers()
        expect(len(sc) == len(atoms), name + ' %d atoms' % len(atoms))
        uc = s.unit_cell()
        rl = uc.reciprocal_parameters()
        for a, b in zip(atoms, sc):
            label, _, x, y, z, biso, occ, beta = a
            expect(max(abs(p - q) for p, q in zip(b.site, (x, y, z))) < 1e-5, name + ' ' + label + ' site')
            expect(abs(b.occupancy - occ) < 2e-4, name + ' ' + label + ' occupancy %.5f' % b.occupancy)
            if beta:
                pairs = [(0, 0), (1, 1), (2, 2), (0, 1), (0, 2), (1, 2)]
                u_ref = [beta[k] / (2 * math.pi ** 2 * rl[i] * rl[j]) for k, (i, j) in enumerate(pairs)]
                u_cif = adptbx.u_star_as_u_cif(uc, b.u_star)
                expect(max(abs(p - q) for p, q in zip(u_cif, u_ref)) < 1e-5, name + ' ' + label + ' Uij')
            else:
                expect(abs(b.u_iso - biso / (8 * math.pi ** 2)) < 1e-5, name + ' ' + label + ' Uiso')
        lines = open(path).read().splitlines()
        sfac = [l for l in lines if l.startswith('SFAC')][0].split()[1:]
        unit = [int(v) for v in [l for l in lines if l.startswith('UNIT')][0].split()[1:]]
        content = s.unit_cell_content()
        want = [int(math.floor(content[e.capitalize()] + 0.5)) for e in sfac]
        expect(unit == want, name + ' UNIT %s' % unit)

    for tag, name in (('sf_', 'rutile'), ('sn_', 'fd3m'), ('sn_', 'p1bar'), ('sn_', 'thirds')):
        symbol, gens, cell, atoms = FIXTURES[name]
        path = os.path.join(folder, tag + name + '.spf')
        if not os.path.exists(path):
            expect(False, path + ' exists')
            continue
        lines = open(path).read().splitlines()
        b, e = lines.index('symmetry'), lines.index('endsymmetry')
        g = sgtbx.space_group()
        ops = [l.strip().replace('  ', ',') for l in lines[b + 1:e]]
        for t in ops:
            g.expand_smx(sgtbx.rt_mx(t))
        ref = group_of(symbol, gens)
        expect(op_keys(g) == op_keys(ref) and len(ops) == ref.order_z(),
               name + ' Superflip symmetry, %d operators' % len(ops))
        # The composition against cctbx's cell content of the fixture.
        from cctbx import crystal
        cs = crystal.symmetry(unit_cell=cell, space_group=ref)
        st = xray.structure(crystal_symmetry=cs)
        for label, sp, x, y, z, biso, occ, _ in atoms:
            st.add_scatterer(xray.scatterer(label=label, site=(x, y, z), occupancy=occ, scattering_type=sp))
        content = st.unit_cell_content()
        comp = [l for l in lines if l.startswith('composition')][0].split()[1:]
        want = []
        for sp in dict.fromkeys(a[1] for a in atoms):
            want.append(sp + str(int(math.floor(content[sp] + 0.5))))
        expect(comp == want, name + ' composition ' + ' '.join(comp))

    print('%d failures' % len(failures))
    sys.exit(1 if failures else 0)


if __name__ == '__main__':
    main()
