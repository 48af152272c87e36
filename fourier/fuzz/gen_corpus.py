#!/usr/bin/python3
"""Writes the seed corpora of the program's fuzz targets from the test maps:
density files cut at every block boundary and with counts of 0, -1 and
2^31 - 1, a grid of 10^6 x 10^6 x 10^6, one whose point count wraps to 0
in 32 bits, and NaN densities; MAP files
without their lines and with binary bytes; input files of every directive,
with binary bytes and with 10^5 lines; settings files of the three modes;
bond lists beyond their tables.

  /usr/bin/python3 fourier/fuzz/gen_corpus.py
"""
import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "..", "tests", "data")


def out(kind, name, data):
    d = os.path.join(HERE, "corpus", kind)
    os.makedirs(d, exist_ok=True)
    open(os.path.join(d, name), "wb").write(data if isinstance(data, bytes) else data.encode("latin-1"))


def put_i(b, at, v):
    return b[:at] + struct.pack("<i", v) + b[at + 4:]


def put_f(b, at, v):
    return b[:at] + struct.pack("<f", v) + b[at + 4:]


tri = open(os.path.join(DATA, "triclinic.bin"), "rb").read()
# Block ends of the P 1 file of two atoms: title, version, cell, group,
# atoms, files, variables, grid, statistics.
ends = [80, 85, 382, 847, 2049, 2701, 2729, 2785, 2793]
out("density_file", "whole.bin", tri)
for i, e in enumerate(ends):
    out("density_file", "cut_block_%d.bin" % (i + 1), tri[:e])
    out("density_file", "cut_inside_%d.bin" % (i + 1), tri[:e + 3])
for v, tag in ((0, "0"), (-1, "minus1"), (2 ** 31 - 1, "max")):
    out("density_file", "atoms_%s.bin" % tag, put_i(tri, 847, v))
    out("density_file", "operators_%s.bin" % tag, put_i(tri, 382 + 4 + 20 + 16 + 12 + 15 + 90 + 4 + 3 + 4 + 12 + 51 + 80 + 4 + 12 + 8, v))
    out("density_file", "peaks_%s.bin" % tag, put_i(tri, 2729 - 4, v))
    out("density_file", "grid_%s.bin" % tag, put_i(tri, 2729, v))
huge = tri
for a in range(3):
    huge = put_i(huge, 2729 + 4 * a, 10 ** 6)
out("density_file", "grid_1e6.bin", huge)
# Counts whose product wraps to 0 in 32 bits (65536 x 65536 x 1): the size
# refused must be the true one, not the wrapped one.
wraps = put_i(put_i(put_i(tri, 2729, 65536), 2733, 65536), 2737, 1)
out("density_file", "grid_wraps_to_0.bin", wraps)
out("density_file", "nan_density.bin", put_f(tri, 2793 + 40, math.nan))
out("density_file", "inf_step.bin", put_f(tri, 2729 + 44, math.inf))
out("density_file", "shifted_box.bin", put_f(put_f(tri, 2729 + 20, -1.3), 2729 + 24, 0.7))

rmap = open(os.path.join(DATA, "rutile.map"), "r").read().splitlines(True)
small = "".join(rmap[:8]) + "".join(rmap[8:20])
head = "".join(rmap[:6])
out("map_file", "small_cut.map", small)
out("map_file", "no_grid.map", head)
out("map_file", "no_density.map", head + rmap[6])
out("map_file", "lower_case.map", head + rmap[6] + "density_map\n1 2 3\n")
out("map_file", "grid_short.map", head + "GRID 4 4 4 0 0 0 4 4\nDENSITY_MAP\n" + "1 " * 64 + "\n")
out("map_file", "grid_1e6.map", head + "GRID 1000000 1000000 1000000 0 0 0 0 0 0\nDENSITY_MAP\n1\n")
out("map_file", "four.map", head + "GRID 4 4 4 0 0 0 4 4 4\nDENSITY_MAP\n" + " ".join(str(i % 5) for i in range(64)) + "\n")
out("map_file", "nan.map", head + "GRID 2 2 2 0 0 0 2 2 2\nDENSITY_MAP\n1 2 nan 4 5 6 7 8\n")
out("map_file", "binary.map", (head + "GRID 2 2 2 0 0 0 2 2 2\nDENSITY_MAP\n").encode() + bytes(range(256)))

inp = ["titl A title", "cell 4.59 4.59 2.96 90 90 90", "spgr P 42/m n m", "f000 10 2", "atom Ti 0 0 0 1",
       "atom O .3 .3 0", "four patt fosq", "tran matr 1 0 0", "0 1 0", "0 0 1", "refl sran 0.1 0.9",
       "refl sigm 2", "grid 32 32 20", "form h k l fo sig ph", "file bin", "file fou r.fou", "file atom r.atm",
       "scan 5", "list atom", "list dist 0.6 2.6 2.2", "end"]
out("input_file", "every_directive.inp", "\n".join(inp) + "\n")
out("input_file", "bad_atom.inp", "atom 12 0 0 0\n")
out("input_file", "tran_short.inp", "tran matr\n1 2\n")
out("input_file", "binary.inp", bytes(range(256)) * 4)
out("input_file", "many_lines.inp", "a\n" * 100000)
out("input_file", "many_atoms.inp", "".join("atom c%d 0.1 0.2 0.3\n" % i for i in range(805)))

mode = "!---- Background /Foreground ----!\n%20d%20d\n!---- Levels ----!\n%3d\n"
out("settings", "mode1.set", mode % (0, 16777215, 1) + "    3    2\n" * 20 + "!---- Browser ----!\n  Browser = x\n \n")
out("settings", "mode3.set", mode % (1, 2, 3) + "%15d    1    2\n" % (2 ** 31 - 1) * 20)
out("settings", "short.set", mode % (1, 2, 2) + "5\n")
out("settings", "ziv.set", "LastDirectory =\nLastDirectory = /nonexistent/dir\n")
out("settings", "binary.set", bytes(range(256)))

# Bond lists: a good one, without a comment line, 11 links, atom and
# operator numbers of 0 and 10^6, 25 numbers and more, binary bytes.
out("bond_list", "good.enl", "! atoms and links\n1 1 1 2\n2 2 1 1\n3 1 0\n")
out("bond_list", "no_comment.enl", "1 1 1 2\n2 1 1 1\n3 1 0\n")
out("bond_list", "links_11.enl", "!\n1 1 11" + " 1" * 11 + "\n2 1 0\n")
out("bond_list", "atom_0.enl", "!\n0 1 0\n1 1 0\n")
out("bond_list", "atom_1e6.enl", "!\n1000000 1 0\n1 1 0\n")
out("bond_list", "op_0.enl", "!\n1 0 0\n1 1 0\n")
out("bond_list", "op_1e6.enl", "!\n1 1000000 0\n1 1 0\n")
out("bond_list", "numbers_25.enl", "!\n1 1 10" + " 1" * 22 + "\n2 1 0\n")
out("bond_list", "numbers_40.enl", "!\n1 1 10" + " 1" * 37 + "\n2 1 0\n")
out("bond_list", "binary.enl", b"!\n" + bytes(range(256)) + b"\n1 1 0\n")
