"""The job the Kelmora tables run: one rutile phase calculated ("calc")
against the neutron G(r) of examples/pdf_nickel, the atom lines the
table's own. Only Python's standard library."""
import os

HEAD = """PATTERN_1
TITLE  a neutron G(r)
RADIATION  N
PDFGETFILE  ni.gr
PDFFORMAT  xysigma
PDF_RANGE  1.50 0.01 20.00
PHASE_1  1.0
TITLE  rutile
Cell  4.594 4.594 2.959 90 90 90
Spgr  P 42/m n m
"""
ARGS = ["ti", "calc"]


def files(source, atom_lines):
    """The job ti.cfl with these atom lines (line 11 on), and the G(r) it reads."""
    return {"ti.cfl": HEAD + atom_lines, "ni.gr": ("copy", os.path.join(source, "examples", "pdf_nickel", "ni.gr"))}
