#!/usr/bin/python3
"""The committed corpora of the two fuzz targets, made from the test
fixtures: magnetic CIF files cut and mangled (missing header lines,
unbalanced quotes, a huge loop, rows of one word, NaN values), and
mag_structure blocks with the limits of the records.

Usage: gen_corpus.py   (rewrites corpus/magnetic_cif and corpus/model_block)
"""
import os
import re

HERE = os.path.dirname(os.path.abspath(__file__))
MCIF = os.path.join(HERE, '..', 'tests', 'data', 'mcif')


def write(folder, name, text):
    d = os.path.join(HERE, 'corpus', folder)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, name), 'w') as f:
        f.write(text)


def main():
    files = sorted(f for f in os.listdir(MCIF) if f.endswith('.mcif'))
    picks = [files[i] for i in (0, 7, 33, 60, 95, 119)]
    # The first pick in the later spellings, with the core atom-site names.
    later = next(n for n, f in enumerate(picks)
                 if re.search(r'^_atom_site_label', open(os.path.join(MCIF, f)).read(), re.M))
    for n, f in enumerate(picks):
        text = open(os.path.join(MCIF, f)).read()
        lines = text.split('\n')
        write('magnetic_cif', 'whole_%d' % n, text)
        write('magnetic_cif', 'cut_%d' % n, text[:len(text) * (n + 2) // 9])
        no_header = [l for l in lines if 'operation.xyz' not in l and 'operation_xyz' not in l
                     and 'fract_y' not in l]
        write('magnetic_cif', 'missing_header_%d' % n, '\n'.join(no_header))
        write('magnetic_cif', 'quotes_%d' % n, text.replace("'", '"', 3).replace('Fe1 ', '"Fe1 '))
        one_word = [l.split()[0] if l and l[0].isalnum() and len(l.split()) > 1 else l for l in lines]
        write('magnetic_cif', 'one_word_%d' % n, '\n'.join(one_word))
        write('magnetic_cif', 'nan_%d' % n, text.replace('0.0123(4)', 'NaN').replace('1.25(3)', 'nan(3)')
              .replace('_cell_length_b', '_cell_length_b nan #'))
        if n == later:
            # the dotted spellings of the core names, two spellings that
            # disagree, an operator given twice, a multiplicity no site has
            dotted = text
            for a, b in (('_cell_length_', '_cell.length_'), ('_cell_angle_', '_cell.angle_'),
                         ('_atom_site_label', '_atom_site.label'), ('_atom_site_fract_', '_atom_site.fract_'),
                         ('_atom_site_type_symbol', '_atom_site.type_symbol'),
                         ('_atom_site_occupancy', '_atom_site.occupancy'),
                         ('_atom_site_moment_label', '_atom_site_moment.label'),
                         ('_atom_site_moment_crystalaxis_', '_atom_site_moment.crystalaxis_')):
                dotted = dotted.replace(a, b)
            write('magnetic_cif', 'dotted_names', dotted)
            write('magnetic_cif', 'dotted_clash', dotted.replace('_cell.length_a', '_cell_length_a 9.99\n_cell.length_a', 1))
            row = re.search(r'^ *\d+ +\S+,[+-]1.*$', text, re.M).group(0).strip()
            write('magnetic_cif', 'operator_twice', text.replace(row, row + '\n999 ' + row.split(' ', 1)[1], 1))
    # The layouts other programs write (Tarmelo's test files).
    layouts = os.path.join(HERE, '..', '..', '..', 'converters', 'magnetic_template', 'tests', 'data', 'layouts')
    for f in sorted(os.listdir(layouts)):
        if f.endswith('.mcif'):
            write('magnetic_cif', 'layout_' + f[:-5], open(os.path.join(layouts, f)).read())
    write('magnetic_cif', 'multiplicity_48',
          'loop_\n_space_group_symop_magn_operation.id\n_space_group_symop_magn_operation.xyz\n1 x,y,z,+1\n\n'
          'loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n'
          '_atom_site_symmetry_multiplicity\nFe1 0.1 0.2 0.3 48\n')
    # moment rows that name no atom and name one atom twice, a cell angle
    # below 1e-5 degrees
    moments = ('_cell_length_a 5\n_cell_length_b 5\n_cell_length_c 5\n_cell_angle_gamma %s\n'
               'loop_\n_space_group_symop_magn_operation.id\n_space_group_symop_magn_operation.xyz\n1 x,y,z,+1\n\n'
               'loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n'
               'Mn1 0.1 0.2 0.3\nMn2 0.4 0.5 0.6\n\nloop_\n_atom_site_moment_label\n_atom_site_moment_crystalaxis_x\n'
               '_atom_site_moment_crystalaxis_y\n_atom_site_moment_crystalaxis_z\n')
    write('magnetic_cif', 'moment_of_no_atom', moments % '90' + 'Mn1 1 0 0\nMn9 0 1 0\n')
    write('magnetic_cif', 'moment_twice', moments % '90' + 'Mn1 1 0 0\nMn2 0 1 0\nMn1 0 0 1\nMn2 0 1 0\n')
    write('magnetic_cif', 'angle_below_1e-5', moments % '1e-6' + 'Mn1 1 0 0\n')
    huge = ['loop_', '_space_group_symop_magn_operation.id', '_space_group_symop_magn_operation.xyz']
    huge += ['%d x+%d/2,y,z,+1' % (i + 1, i) for i in range(3000)]
    write('magnetic_cif', 'huge_loop', '\n'.join(huge) + '\n')
    atoms = ['loop_', '_space_group_symop_magn_operation.id', '_space_group_symop_magn_operation.xyz',
             '1 x,y,z,+1', '2 -x,-y,z,-1', '', 'loop_', '_atom_site_label', '_atom_site_fract_x', '_atom_site_fract_y',
             '_atom_site_fract_z']
    atoms += ['Fe%d 0.%04d 0.5 0.25' % (i, i) for i in range(1500)]
    write('magnetic_cif', 'many_atoms', '\n'.join(atoms) + '\n')

    base = ('mag_structure\nmagmod test\nlattice -C\nkvect 0.5 0 0\nirreps 1 2\nicomp 0 1\n'
            'symm x,y,z\nmsym u,v,w,0.0\nbasr 1 0 0 0 1 0\nsymm -x,-y,z\nmsym -u,-v,w,0.5\nbasr -1 0 0 0 -1 0\n'
            'matom Fe1 MFE3 0.1 0.2 0.3 0.5 1\nskp 1 1 1 0 0 0 1 0 0.25\nchi 1 1 1 0 0 0\n'
            'bfcoef 1 1 2 3 0\nmagdomt -x,-y,-z+1/2,1 : 0.4 0.6\nend_mag\n')
    write('model_block', 'base', base)
    write('model_block', 'shubnikov', 'S' + base.replace('magmod test\n', 'shubnikov P 21/m\' 21/m\' 2/m\n'))
    write('model_block', 'field', 'spg P 4/m\n' + base.replace('kvect', 'mag_field 1 0 0 1\nkvect'))
    write('model_block', 'spherical', base.replace('matom', 'spherical\nmatom'))
    write('model_block', 'kvect_13', 'mag_structure\n' + 'kvect 0 0 0\n' * 13 + 'end_mag\n')
    write('model_block', 'irreps_5', 'mag_structure\nirreps 5 1 1 1 1 1\nend_mag\n')
    write('model_block', 'basis_13', 'mag_structure\nirreps 1 13\nend_mag\n')
    write('model_block', 'msym_extra', 'mag_structure\nsymm x,y,z\nmsym u,v,w,0\nsymm -x,y,z\nmsym u,v,w,0\n'
          'msym u,v,w,0\nend_mag\n')
    write('model_block', 'basr_49', 'mag_structure\nirreps 1 1\n' + 'symm x,y,z\nbasr 1 0 0\n' * 49 + 'end_mag\n')
    write('model_block', 'coef_13', 'mag_structure\nmatom A Fe 0 0 0 0 1\nskp 13 1 0 0 0 0 0 0 0\nend_mag\n')
    write('model_block', 'bfcoef_irrep', 'mag_structure\nirreps 1 1\nmatom A Fe 0 0 0 0 1\nbfcoef 1 3 1 0\nend_mag\n')
    write('model_block', 'chi_first', 'mag_structure\nchi 1 1 1 0 0 0\nend_mag\n')
    write('model_block', 'domains_25', 'mag_structure\n' + 'magdom u,v,w,0 : 1\n' * 25 + 'end_mag\n')
    write('model_block', 'no_end', base.replace('end_mag\n', ''))


if __name__ == '__main__':
    main()
