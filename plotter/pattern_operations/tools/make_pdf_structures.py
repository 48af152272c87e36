#!/usr/bin/python3
"""Writes the structure files that the tests of dialog 184 import, from
cctbx: tests/data/rutile_cctbx.cif (xray.structure.as_cif_simple, in its coreCIF form) and
tests/data/rutile_cctbx.res (iotbx.shelx.writer), and
tests/data/rutile_cctbx.txt, the cell, symbol and atoms that the panels
must show. --check compares with the committed files (exit 77 without
cctbx)."""
import io
import os
import sys

try:
    from cctbx import crystal, xray
except ImportError:
    sys.exit(77)

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(os.path.dirname(HERE), "tests", "data")


def structure():
    cs = crystal.symmetry(unit_cell=(4.5937, 4.5937, 2.9587, 90, 90, 90), space_group_symbol="P 42/m n m")
    sites = [xray.scatterer("Ti1", (0.0, 0.0, 0.0), b=0.42, occupancy=1.0),
             xray.scatterer("O1", (0.3048, 0.3048, 0.0), b=0.61, occupancy=1.0)]
    from cctbx.array_family import flex
    xs = xray.structure(crystal_symmetry=cs, scatterers=flex.xray_scatterer(sites))
    return xs


def files():
    xs = structure()
    cif = io.StringIO()
    xs.as_cif_simple(out=cif, data_name="rutile", format="coreCIF")
    import iotbx.shelx.writer
    res = "".join(iotbx.shelx.writer.generator(xs, title="rutile", wavelength=1.54056,
                                               full_matrix_least_squares_cycles=0))
    uc = xs.unit_cell().parameters()
    txt = ["cell %.5f %.5f %.5f %.4f %.4f %.4f" % uc,
           "symbol %s" % xs.space_group_info().type().lookup_symbol()]
    for sc in xs.scatterers():
        txt.append("atom %s %.5f %.5f %.5f %.5f %.5f" % ((sc.label,) + tuple(sc.site) + (sc.b_iso(), sc.occupancy)))
    return {"rutile_cctbx.cif": cif.getvalue(), "rutile_cctbx.res": res,
            "rutile_cctbx.txt": "\n".join(txt) + "\n"}


def main():
    out = files()
    if "--check" in sys.argv:
        ok = True
        for name, text in out.items():
            with open(os.path.join(DATA, name)) as f:
                if f.read() != text:
                    print("%s: differs from the committed file" % name)
                    ok = False
        return 0 if ok else 1
    for name, text in out.items():
        with open(os.path.join(DATA, name), "w", newline="\n") as f:
            f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
