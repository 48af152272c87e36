#!/usr/bin/python3
"""Writes the basis functions that the projection-operator reference of the
representation-analysis tests (gen_given_irreps.py, numpy and cctbx) gives
on the FULL_GROUP_IR block that the front end writes for P 4/m m m at Gamma
from the database fixture (p4mmm_gamma_full_block.txt), with one atom at a
general position.

Layout of p4mmm_gamma_block_functions.txt:
  I <irrep> <number of functions>
  V re im re im ...        one function of 3N components per line

  gen_block_functions.py           write the file beside this script
  gen_block_functions.py --check   exit 1 when the committed file differs
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "representation_analysis", "tests", "data"))
import gen_given_irreps as ref  # noqa: E402

HEAD = "TITLE fixture block\nSPGR  P 4/m m m\n"
TAIL = "KVEC 0.0 0.0 0.0 GM\nBASIR\nATOM Fe1 Fe 0.1 0.2 0.3\n"


def smb_text():
    with open(os.path.join(HERE, "p4mmm_gamma_full_block.txt")) as f:
        return HEAD + f.read() + TAIL


def main():
    lines = []
    for t, fs in ref.functions(smb_text()):
        lines.append("I %d %d" % (t, len(fs)))
        for v in fs:
            lines.append("V " + " ".join("%s %s" % (ref.num(z.real), ref.num(z.imag)) for z in v))
    text = "\n".join(lines) + "\n"
    path = os.path.join(HERE, "p4mmm_gamma_block_functions.txt")
    if "--check" in sys.argv:
        with open(path) as f:
            if f.read() != text:
                print("p4mmm_gamma_block_functions.txt differs from the generated functions")
                return 1
        return 0
    with open(path, "w") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
