#!/usr/bin/python3
"""gemmi reads the two golden files of the magnetic CIF writer: every item
and loop the writer writes is there, with the values of the tests.

Usage: check_written_mcif.py [--check]   (77 when gemmi is not at hand)
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))

PAIRS = ['_citation_journal_abbrev', '_citation_year', '_atomic_positions_source_database_code_ICSD',
         '_atomic_positions_source_other', '_Neel_temperature', '_magn_diffrn_temperature',
         '_exptl_crystal_magnetic_properties_details', '_active_magnetic_irreps_details',
         '_magnetic_space_group_standard_setting', '_parent_space_group.name_H-M',
         '_parent_space_group.IT_number', '_magnetic_space_group.transform_from_parent_Pp_abc',
         '_magnetic_space_group.transform_to_standard_Pp_abc']
LOOPS = [('_citation_author_name', 1), ('_irrep_id', None), ('_space_group_symop_magn_operation.id', 16),
         ('_atom_site_label', 2), ('_atom_site_moment_label', 1)]

EXPECT = {
    'written_no_cell.mcif': {
        '_magnetic_space_group_standard_setting': 'no', '_parent_space_group.name_H-M': 'P 4/m m m',
        '_parent_space_group.IT_number': '123', '_space_group.magn_number_BNS': '123.345',
        '_space_group.magn_name_BNS': "P4/mm'm'", '_cell_length_a': None},
    'written_cell_irreps.mcif': {
        '_magnetic_space_group_standard_setting': 'yes', '_cell_length_a': '5.4321(12)',
        '_cell_length_c': '7.891(3)', '_cell_angle_gamma': '90.0000', '_space_group.magn_number_OG': '123.5.1005',
        '_space_group.magn_name_OG': "P4/mm'm'"},
}


def main():
    check = sys.argv[1:2] == ['--check']
    try:
        import gemmi
    except ImportError:
        sys.exit(77 if check else 1)
    bad = []
    for name, values in EXPECT.items():
        block = gemmi.cif.read_file(os.path.join(HERE, name)).sole_block()
        for tag in PAIRS:
            if block.find_value(tag) is None:
                bad.append('%s: no %s' % (name, tag))
        for tag, rows in LOOPS:
            col = block.find_values(tag)
            if col is None or len(col) == 0 or (rows is not None and len(col) != rows):
                bad.append('%s: loop %s' % (name, tag))
        for tag, v in values.items():
            got = block.find_value(tag)
            if (gemmi.cif.as_string(got) if got is not None else None) != v:
                bad.append('%s: %s is %r, not %r' % (name, tag, got, v))
        table = block.find(['_atom_site_label', '_atom_site_occupancy', '_atom_site_symmetry_multiplicity'])
        rows = [list(r) for r in table]
        if rows[0] != ['Fe1abcd', '1.00(5)', '2']:
            bad.append('%s: atom row %r' % (name, rows[0]))
        ops = block.find_values('_space_group_symop_magn_operation.xyz')
        if gemmi.cif.as_string(ops[0]) != 'x,y,z,+1':
            bad.append('%s: first operator %s' % (name, ops[0]))
        m = block.find(['_atom_site_moment_label', '_atom_site_moment_crystalaxis_z'])
        if [list(r) for r in m] != [['Fe1abcd', '3.25(5)']]:
            bad.append('%s: moments %r' % (name, [list(r) for r in m]))
    for b in bad:
        print(b)
    print('written files:', 'ok' if not bad else '%d problems' % len(bad))
    sys.exit(1 if bad else 0)


if __name__ == '__main__':
    main()
