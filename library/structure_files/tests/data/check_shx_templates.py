#!/usr/bin/python3
"""Reads each committed SHELX template of shx_template/ with cctbx
(iotbx.shelx.crystal_symmetry_from_ins.extract_from: cell and space group;
cctbx's structure reader needs a U on every atom line, which the mode-2
lines do not carry) and writes shx_template/check_report.txt; --check
compares instead (exit 77 without cctbx).
"""
import glob
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
try:
    from iotbx.shelx import crystal_symmetry_from_ins
except ImportError:
    sys.exit(77)


def main():
    out = ["# Made by check_shx_templates.py (cctbx)."]
    for path in sorted(glob.glob(os.path.join(HERE, "shx_template", "*.ins"))):
        cs = crystal_symmetry_from_ins.extract_from(path)
        sgi = cs.space_group_info()
        out.append("%s cell %s group '%s' order %d" % (
            os.path.basename(path), " ".join("%.4f" % v for v in cs.unit_cell().parameters()),
            sgi.type().lookup_symbol(), sgi.group().order_z()))
    text = "\n".join(out) + "\n"
    target = os.path.join(HERE, "shx_template", "check_report.txt")
    if "--check" in sys.argv:
        if open(target).read() != text:
            sys.stderr.write("shx_template/check_report.txt differs\n")
            return 1
        return 0
    open(target, "w").write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
