"""Shared by the cctbx reference generators of this folder: an operator as
the tests read it, the blocks of the operator reference files, and the
write-or-check ending. Needs no cctbx itself (the generators import it and
exit 77 without it)."""
import sys


def op_line(op):
    """A cctbx rt_mx as 12 integers: the rotation row by row, then the
    translation in 24ths reduced to 0..23."""
    assert op.r().den() == 1
    num, den = op.t().num(), op.t().den()
    assert 24 % den == 0, op.as_xyz()
    t = [(x * (24 // den)) % 24 for x in num]
    return ' '.join(str(v) for v in list(op.r().num()) + t)


def read_op_blocks(path, tag):
    """The blocks of spacegroups_ref.txt ('S') or settings_reference.txt
    ('R'): for each, the tab-separated fields of its tag line and the set of
    its operator lines (as op_line writes them)."""
    blocks = []
    with open(path) as f:
        for line in f:
            if line.startswith('#'):
                continue
            if line.startswith(tag + '\t'):
                blocks.append((line.rstrip('\n').split('\t'), set()))
            else:
                blocks[-1][1].add(line.strip())
    return blocks


def write_or_check(path, text):
    """Writes `text` to `path`; with --check on the command line, exits 0
    when the file already holds exactly `text`, else 1."""
    if '--check' in sys.argv:
        with open(path) as f:
            sys.exit(0 if f.read() == text else 1)
    with open(path, 'w') as f:
        f.write(text)
