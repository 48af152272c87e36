#!/usr/bin/python3
"""Independent reference for the rutile example: the unique reflections of
P 42/m n m with the true cell of rutile_truth.pcr down to d = lambda/2 (every
reflection a 1.5 A pattern can hold), with their multiplicity, d-spacing and
the nuclear F^2 from cctbx's direct summation with the neutron_news_1992
scattering lengths. F^2 is written in (10 fm)^2 = (1e-12 cm)^2, the unit of
the refinement's structure factors (cctbx gives fm).
    /usr/bin/python3 gen_rutile_reference.py            # rewrites rutile_reference.txt
    /usr/bin/python3 gen_rutile_reference.py --check    # compares with it (status 1 on a difference)
"""
import os
import sys

A, C, X_O, B_TI, B_O, LAMBDA = 4.5937, 2.9587, 0.3048, 0.45, 0.60, 1.5


def reference_text():
    from cctbx import crystal, miller, xray
    from cctbx.array_family import flex
    symmetry = crystal.symmetry(unit_cell=(A, A, C, 90, 90, 90), space_group_symbol="P 42/m n m")
    scatterers = flex.xray_scatterer([
        xray.scatterer(label="Ti", site=(0.0, 0.0, 0.0), b=B_TI, occupancy=1.0, scattering_type="Ti"),
        xray.scatterer(label="O", site=(X_O, X_O, 0.0), b=B_O, occupancy=1.0, scattering_type="O"),
    ])
    structure = xray.structure(crystal_symmetry=symmetry, scatterers=scatterers)
    structure.scattering_type_registry(table="neutron")
    indices = miller.build_set(symmetry, anomalous_flag=False, d_min=LAMBDA / 2.0)
    f = indices.structure_factors_from_scatterers(structure, algorithm="direct").f_calc()
    mult = indices.multiplicities().data()
    d = indices.d_spacings().data()
    lines = ["# h k l mult d(A) F2 in (10 fm)^2: cctbx direct summation, neutron_news_1992, P 42/m n m",
             "# a = %.4f c = %.4f x(O) = %.4f B(Ti) = %.2f B(O) = %.2f, %d reflections with d >= %.2f A"
             % (A, C, X_O, B_TI, B_O, f.size(), LAMBDA / 2.0)]
    rows = sorted(zip(f.indices(), mult, d, f.data()), key=lambda r: (-r[2], r[0]))
    for (h, k, l), m, dd, fc in rows:
        lines.append("%4d%4d%4d%5d%12.7f%16.9e" % (h, k, l, m, dd, abs(fc) ** 2 / 100.0))
    return "\n".join(lines) + "\n"


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    path = os.path.join(here, "rutile_reference.txt")
    try:
        text = reference_text()
    except ImportError:
        print("cctbx is not installed: skipped")
        return 77
    if "--check" in sys.argv:
        with open(path) as f:
            if f.read() != text:
                print("rutile_reference.txt differs from cctbx's values")
                return 1
        print("rutile_reference.txt agrees with cctbx")
        return 0
    with open(path, "w") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
