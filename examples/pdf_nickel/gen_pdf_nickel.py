#!/usr/bin/python3
"""Writes the shipped PDF example: ni.gr (r, G, sigma; the XYSIGMA form),
ni_truth.txt and the job ni.cfl.

fcc Ni, a = 3.5240 A, Biso 0.40 A^2, scale 1, neutrons, r from 1.50 to
20.00 A in steps of 0.01 (1851 points), noise sigma = 0.005 max|G| drawn
with numpy's generator of seed 1. The job starts from a = 3.50, Biso 0.8
and scale 0.8 and refines the three. --check compares instead of writing.
"""
import os
import sys

try:
    import numpy as np
except ImportError:
    sys.exit(77)

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pdf_nickel_model import gr  # noqa: E402

A, BISO, SCALE = 3.5240, 0.40, 1.0

JOB = """! Kelmora example: fcc nickel from a simulated neutron G(r)
PATTERN_1
TITLE  Simulated neutron G(r) of fcc nickel
RADIATION  N
PDFGETFILE  ni.gr
PDFFORMAT  xysigma
PDF_RANGE  1.50 0.01 20.00
SCALE_FACTOR  0.8
GVARY  scalef
PHASE_1  1.0
TITLE  Ni fcc
Cell  3.50 3.50 3.50 90 90 90
Spgr  F m -3 m
Atom  Ni1  Ni  0.0 0.0 0.0 0.8 1.0
DNS  8.9098
GVARY  cell
VARY  biso Ni1
lsq_conditions
  corrmax 50
  maxfun 200
  tol 1.0e-6
end
"""


def outputs():
    r = np.round(1.50 + 0.01 * np.arange(1851), 2)
    g = gr(r, A, BISO, SCALE)
    noise = 0.005 * np.abs(g).max()
    gobs = g + np.random.default_rng(1).normal(0.0, noise, r.size)
    data = "".join("%8.3f %12.6f %10.6f\n" % (x, y, noise) for x, y in zip(r, gobs))
    truth = "a %.4f\nbiso %.2f\nscale %.1f\nnoise %.6f\npoints %d\n" % (A, BISO, SCALE, noise, r.size)
    return {"ni.gr": data, "ni_truth.txt": truth, "ni.cfl": JOB}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = outputs()
    if "--check" in sys.argv:
        for name, text in out.items():
            with open(os.path.join(here, name)) as f:
                if f.read() != text:
                    print("differs:", name)
                    sys.exit(1)
        return
    for name, text in out.items():
        with open(os.path.join(here, name), "w") as f:
            f.write(text)


main()
