#!/usr/bin/python3
"""Checks the bond analysis of the rutile job (WholeJob.RutileBondAnalysis,
which leaves rutile_bond_analysis.cfl and .dis in its test output folder):
every distance of the .dis listing around each atom equals cctbx's pair
table of the structure in the .cfl file within 1e-4 A, and the bond-valence
sums of Ti and O equal numpy's sum of exp((R0 - d)/B) over the Ti-O bonds
within 1e-3, with R0 and B of Ti4+-O2- from bvparm2011.cif (its first
entry for the pair).

Usage: check_bond_analysis.py <run test output folder> [--perturb]
(--perturb moves R0 by 0.01 A and must fail). Exit 77 without cctbx or
numpy. Results of the committed run: check_bond_analysis.txt.
"""
import io
import os
import re
import sys

try:
    import numpy as np
    from cctbx import crystal, xray
    from cctbx.array_family import flex
except ImportError:
    sys.exit(77)

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "..", "library", "spacegroups", "tests", "data"))
from shared_reference import reference_file  # noqa: E402


def value(text):
    return float(re.match(r"[-+0-9.]+", text).group(0))


def read_cfl(path):
    cell, group, atoms = None, None, []
    for line in open(path):
        w = line.split()
        if not w:
            continue
        if w[0] == "Cell":
            cell = [value(x) for x in w[1:7]]
        elif w[0] == "SpGR":
            group = line[6:].strip()
        elif w[0] == "Atom":
            atoms.append((w[1], w[2], [value(x) for x in w[3:6]]))
    return cell, group, atoms


def read_dis(path):
    text = open(path).read()
    blocks = {}
    for m in re.finditer(r"Distances less than\s+[0-9.]+\s+to atom:\s+(\S+)(.*?)(?=\n\s*-{5,}\n\s*-\s+Angles|\n\s*-{10,}\n\s*Distances|\{---)", text, re.S):
        label = m.group(1)
        d = [value(x) for x in re.findall(r"\):\s*([0-9.]+)", m.group(2))]
        blocks[label] = sorted(d)
    sums = {}
    for m in re.finditer(r"coordination of atom:\s+(\S+).*?Sums:\s+([0-9.]+)", text, re.S):
        sums[m.group(1)] = float(m.group(2))
    return blocks, sums


def bv_params():
    path = reference_file("bond_valence/bvparm2011.cif")
    for line in open(path):
        w = line.split()
        if len(w) >= 6 and w[0] == "Ti" and w[1] == "4" and w[2] == "O" and w[3] == "-2":
            return float(w[4]), float(w[5])
    raise SystemExit("Ti4+ O2- not in " + path)


def main():
    folder = sys.argv[1]
    perturb = "--perturb" in sys.argv
    cell, group, atoms = read_cfl(os.path.join(folder, "rutile_bond_analysis.cfl"))
    blocks, sums = read_dis(os.path.join(folder, "rutile_bond_analysis.dis"))
    cs = crystal.symmetry(unit_cell=cell, space_group_symbol=group)
    sc = flex.xray_scatterer([xray.scatterer(label, tuple(x)) for label, _, x in atoms])
    xs = xray.structure(crystal_symmetry=cs, scatterers=sc)
    info = xs.show_distances(distance_cutoff=3.0, out=io.StringIO()).distances_info
    per_atom = {label: [] for label, _, _ in atoms}
    for d in info:
        per_atom[atoms[d.i_seq][0]].append((d.distance, atoms[d.j_seq][0]))
    failures = []

    def expect(ok, what):
        print(("ok    " if ok else "FAIL  ") + what)
        if not ok:
            failures.append(what)

    for label, pairs in per_atom.items():
        want = sorted(d for d, _ in pairs)
        got = blocks.get(label, [])
        same = len(got) == len(want) and all(abs(a - b) <= 1e-4 for a, b in zip(got, want))
        expect(same, "%s: %d distances below 3 A, largest difference %.2e A" %
               (label, len(want), max((abs(a - b) for a, b in zip(got, want)), default=0.0)))
    r0, b = bv_params()
    if perturb:
        r0 += 0.01
    for label, pairs in per_atom.items():
        other = "O" if label.startswith("Ti") else "Ti"
        s = float(np.sum([np.exp((r0 - d) / b) for d, j in pairs if j.startswith(other)]))
        expect(abs(s - sums.get(label, -1.0)) <= 1e-3,
               "%s: bond-valence sum %.3f, numpy %.4f (R0 %.3f, B %.2f)" % (label, sums.get(label, -1.0), s, r0, b))
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
