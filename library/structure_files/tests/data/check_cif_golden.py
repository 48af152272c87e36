#!/usr/bin/python3
"""Parses every golden CIF of cif/ with gemmi.cif.read and iotbx.cif.reader
and, for the structure files, reads the cell, the operators and the atom
sites back with gemmi. Writes cif/check_report.txt; --check compares
instead (exit 77 when gemmi or cctbx is missing).
"""
import glob
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))

try:
    import gemmi
    import iotbx.cif
except ImportError:
    sys.exit(77)


def report_of(path):
    name = os.path.basename(path)
    lines = []
    doc = gemmi.cif.read(path)
    blocks = [b.name for b in doc]
    lines.append("%s gemmi: blocks %s" % (name, " ".join(blocks)))
    model = iotbx.cif.reader(file_path=path, strict=True).model()
    lines.append("%s iotbx: blocks %s" % (name, " ".join(model.keys())))
    for b in doc:
        if b.find_value("_cell_length_a") is None:
            continue
        st = gemmi.make_small_structure_from_block(b)
        c = st.cell
        lines.append("%s cell %.4f %.4f %.4f %.3f %.3f %.3f" % (name, c.a, c.b, c.c, c.alpha, c.beta, c.gamma))
        ops = list(b.find_loop("_symmetry_equiv_pos_as_xyz"))
        lines.append("%s operators %d: %s" % (name, len(ops), " ".join(ops)))
        for site in st.sites:
            f = site.fract
            lines.append("%s site %s %.5f %.5f %.5f occ %.5f u_iso %.5f aniso %s" % (
                name, site.label, f.x, f.y, f.z, site.occ, site.u_iso,
                " ".join("%.4f" % v for v in site.aniso.elements_pdb()) if site.aniso.nonzero() else "-"))
    return lines


def main():
    out = ["# Made by check_cif_golden.py (gemmi %s, iotbx)." % gemmi.__version__]
    for path in sorted(glob.glob(os.path.join(HERE, "cif", "*.cif"))):
        out.extend(report_of(path))
    text = "\n".join(out) + "\n"
    target = os.path.join(HERE, "cif", "check_report.txt")
    if "--check" in sys.argv:
        if open(target).read() != text:
            sys.stderr.write("cif/check_report.txt differs\n")
            return 1
        return 0
    open(target, "w").write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
