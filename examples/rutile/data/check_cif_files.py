#!/usr/bin/python3
"""Reads the CIF files of a rutile run with Rpa -1 (the run folder of the
example_rutile_cif_files_written test) with gemmi and cctbx, and compares
them with the run's rewritten control file, data file and .prf file:

  structure CIF: both files parse; the cell, the operator set (against
  cctbx's P 42/m n m), the coordinates (to the written digits), the
  occupancies and Uiso = B/8pi^2;
  profile CIF: the point rows against _pd_proc_number_of_points, the
  observed intensities against the data file, the calculated ones against
  the .prf file, the reflection d-spacings against cctbx unit_cell.d.

Usage: check_cif_files.py <run folder> [--perturb]  (--perturb moves the
reference x(O) by 2e-4 and must fail). Prints its results; exit 77 when
gemmi or cctbx is missing. Results of the committed run: check_cif_files.txt.
"""
import math
import os
import sys

try:
    import gemmi
    from cctbx import sgtbx, uctbx
except ImportError:
    sys.exit(77)


def pcr_reference(path):
    lines = open(path).read().split('\n')
    cell = atoms = None
    atoms = {}
    for i, l in enumerate(lines):
        if l.startswith('!     a'):
            cell = [float(x) for x in lines[i + 1].split()[:6]]
        if l.startswith('!Atom'):
            for j in (i + 1, i + 3):
                v = lines[j].split()
                atoms[v[0]] = ([float(x) for x in v[2:5]], float(v[5]), float(v[6]))
    return cell, atoms


def main():
    run = sys.argv[1]
    perturb = 2e-4 if '--perturb' in sys.argv else 0.0
    failures = []

    def expect(ok, what):
        print(('ok    ' if ok else 'FAIL  ') + what)
        if not ok:
            failures.append(what)

    cell, atoms = pcr_reference(os.path.join(run, 'rutile.pcr'))
    atoms['O'][0][0] += perturb
    doc = gemmi.cif.read(os.path.join(run, 'rutile.cif'))
    expect([b.name for b in doc] == ['global', 'Rutile'], 'structure CIF parses: blocks global, Rutile')
    st = gemmi.make_small_structure_from_block(doc[1])
    got = [st.cell.a, st.cell.b, st.cell.c, st.cell.alpha, st.cell.beta, st.cell.gamma]
    expect(all(abs(a - b) < 6e-6 for a, b in zip(got, cell)), 'cell equals the rewritten control file: %s' % got)
    ops = set(gemmi.Op(gemmi.cif.as_string(o)).wrap().triplet() for o in doc[1].find_loop('_symmetry_equiv_pos_as_xyz'))
    ref = set(gemmi.Op(o.as_xyz()).wrap().triplet() for o in sgtbx.space_group_info('P 42/m n m').group())
    expect(ops == ref, 'operator set equals cctbx P 42/m n m (%d operators)' % len(ref))
    for s in st.sites:
        x, b, _ = atoms[s.label]
        expect(all(abs(p - q) < 6e-6 for p, q in zip(s.fract.tolist(), x)), '%s coordinates %s' % (s.label, s.fract.tolist()))
        expect(abs(s.occ - 1.0) < 1e-6, '%s occupancy per site 1' % s.label)
        expect(abs(s.u_iso - b / (8 * math.pi ** 2)) < 6e-6, '%s Uiso = B/8pi^2 (%.5f)' % (s.label, s.u_iso))

    prof = gemmi.cif.read(os.path.join(run, 'rutile_prof.cif'))
    expect(len(prof) == 1, 'profile CIF parses: one block')
    b = prof[0]
    pts = b.find('_pd_proc_', ['point_id', '2theta_corrected', 'intensity_total'])
    calc = list(b.find_loop('_pd_calc_intensity_total'))
    n = int(b.find_value('_pd_proc_number_of_points'))
    expect(len(pts) == n, 'point rows %d equal _pd_proc_number_of_points %d' % (len(pts), n))
    # The points by their number: the data file's rows and the .prf rows in order.
    obs = []
    for l in open(os.path.join(run, 'rutile.dat')):
        v = l.split()
        if len(v) == 3 and not l.startswith(('XYDATA', 'TITLE', 'COMM')):
            obs.append(float(v[1]))
    prf = []
    for l in open(os.path.join(run, 'rutile.prf')).read().split('\n')[4:]:
        v = l.split('\t')
        if len(v) >= 5 and v[1].strip():
            prf.append(float(v[2]))
    bad_obs = sum(1 for r in pts if abs(gemmi.cif.as_number(r[2]) - obs[int(r[0]) - 1]) > 0.5)
    expect(bad_obs == 0, 'observed intensities equal the data file (%d differ)' % bad_obs)
    bad_calc = sum(1 for r, c in zip(pts, calc) if abs(float(c) - prf[int(r[0]) - 1]) > 0.051)
    expect(bad_calc == 0, 'calculated intensities equal the .prf file to its digits (%d differ)' % bad_calc)
    uc = uctbx.unit_cell(cell)
    refl = b.find('_refln_', ['index_h', 'index_k', 'index_l', 'd_spacing'])
    worst = max(abs(uc.d((int(r[0]), int(r[1]), int(r[2]))) - float(r[3])) for r in refl)
    expect(worst < 2e-5, '%d reflection d-spacings equal cctbx unit_cell.d within 2e-5 (worst %.2e)' % (len(refl), worst))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
