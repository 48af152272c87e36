#!/usr/bin/python3
"""cctbx's Euclidean model matching of the annealing example's result onto
its truth: the atoms of the control file the run rewrote (<run folder>/
anneal.pcr) against data/truth.txt, allowing the origin shifts of
P 21 21 21 and the enantiomorph (the models are not taken as diffraction-
index equivalent, so the inverted hand is tried). Passes when all three
atoms pair, each with its own label, within 0.1 A.
  check_matching.py <run folder> [--perturb]
--perturb moves the true x of O1 by 0.05, to show that the check fails."""
import os
import sys

from cctbx import crystal
from cctbx import euclidean_model_matching as emma

HERE = os.path.dirname(os.path.abspath(__file__))


def truth():
    cell, atoms = None, []
    for line in open(os.path.join(HERE, "data", "truth.txt")):
        w = line.split()
        if w[:2] == ["#", "cell"]:
            cell = tuple(float(v) for v in w[2:8])
        elif w and w[0] != "#":
            atoms.append((w[0], tuple(float(v) for v in w[1:4])))
    return cell, atoms


def found(run):
    atoms = []
    for line in open(os.path.join(run, "anneal.pcr")):
        w = line.split()
        if len(w) >= 5 and w[0] in ("Fe1", "O1", "O2"):
            atoms.append((w[0], tuple(float(v) for v in w[2:5])))
    return atoms


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    cell, t = truth()
    if "--perturb" in sys.argv:
        t[1] = (t[1][0], (t[1][1][0] + 0.05, t[1][1][1], t[1][1][2]))
    f = found(sys.argv[1])
    sym = crystal.symmetry(unit_cell=cell, space_group_symbol="P 21 21 21").special_position_settings()
    m1 = emma.model(sym, [emma.position(lab, xyz) for lab, xyz in t])
    m2 = emma.model(sym, [emma.position(lab, xyz) for lab, xyz in f])
    matches = emma.model_matches(m1, m2, tolerance=0.1, models_are_diffraction_index_equivalent=False)
    for m in matches.refined_matches:
        labels = [(m1.positions()[i].label, m2.positions()[j].label) for i, j in m.pairs]
        if len(m.pairs) == 3 and all(a == b for a, b in labels):
            print("matched: rms %.4f A, pairs %s" % (m.rms, labels))
            return 0
    print("no match of all three atoms within 0.1 A")
    return 1


if __name__ == "__main__":
    sys.exit(main())
