#!/usr/bin/env python3
"""Big CIF files for measuring what Brisanto holds (peak RSS with
/usr/bin/time -v on a Release build): quartz.cif followed by
SIZE MiB of one kind of text.

    gen_big_cif.py KIND SIZE OUT [HEAD.cif]

KIND: short  a loop of one-character values, one to a line
      row    a loop of one-character values, 40 to a line
      refln  a reflection loop (h k l F2 sigma, 38 bytes a row)
      atoms  an atom-site loop of short rows (refused past 100000 sites)
      blank  blank lines
      tags   single items, one to a line (refused past 100000 names)
      field  one text field
      stray  values without a tag, one to a line, after a single item
"""
import os
import random
import sys

kind, mib, out = sys.argv[1], float(sys.argv[2]), sys.argv[3]
head = open(sys.argv[4] if len(sys.argv) > 4 else
            os.path.join(os.path.dirname(__file__), '../../../examples/cif_to_pcr/quartz.cif')).read()
target = int(mib * 1024 * 1024)


def repeat(f, line, size):
    n = max(0, (target - size) // len(line))
    block = line * 10000
    for _ in range(n // 10000):
        f.write(block)
    f.write(line * (n % 10000))


if kind == 'atoms':  # the atoms of the head give way to the loop written
    head = head[:head.index('loop_\n_atom_site_label')]
with open(out, 'w') as f:
    f.write(head)
    size = len(head)
    if kind == 'refln':
        f.write('\nloop_\n_refln_index_h\n_refln_index_k\n_refln_index_l\n'
                '_refln_F_squared_meas\n_refln_F_squared_sigma\n')
        rnd = random.Random(1)
        chunk = []
        while size < target:
            line = '%4d%4d%4d %12.4f %10.4f\n' % (rnd.randint(-30, 30), rnd.randint(-30, 30),
                                               rnd.randint(-30, 30), rnd.uniform(0, 1e5), rnd.uniform(0, 1e2))
            chunk.append(line)
            size += len(line)
            if len(chunk) == 10000:
                f.write(''.join(chunk))
                chunk = []
        f.write(''.join(chunk))
    elif kind in ('short', 'row'):
        f.write('\nloop_\n_refln_index_h\n')
        repeat(f, ' '.join(['1'] * (1 if kind == 'short' else 40)) + '\n', size)
    elif kind == 'atoms':
        f.write('\nloop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n')
        repeat(f, 'C 0 0 0\n', size)
    elif kind == 'blank':
        repeat(f, '\n', size)
    elif kind == 'tags':
        n = 0
        while size < target:
            chunk = ''.join('_t%d 1\n' % k for k in range(n, n + 10000))
            n += 10000
            f.write(chunk)
            size += len(chunk)
    elif kind == 'field':
        f.write('_publ_section_comment\n;\n')
        repeat(f, 'x' * 79 + '\n', size)
        f.write(';\n')
    elif kind == 'stray':
        f.write('_journal_year 2024\n')
        repeat(f, '1\n', size)
    else:
        sys.exit('unknown kind ' + kind)
