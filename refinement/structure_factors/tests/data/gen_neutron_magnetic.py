#!/usr/bin/python3
"""Reference values of the neutron and magnetic species of the scattering
tests, from libraries kept apart from ours:

  neutron_lengths.txt  bound coherent scattering lengths (fm) of cctbx's
                       eltbx.neutron.neutron_news_1992_table;
  magnetic_ff.txt      <j0>, <j2> and <j4> coefficients A a B b C c D of
                       periodictable's magnetic_ff (Fe3+ and V3+).

With --check, compares with the committed files instead (exit 1 on a
difference, 77 when cctbx or periodictable is missing)."""
import pathlib
import sys

try:
    from cctbx.eltbx import neutron
    import periodictable
except ImportError:
    sys.exit(77)

ELEMENTS = ["Fe", "O", "Ti", "Ga", "As", "Mn", "Cu"]
IONS = [("MFE3", "Fe", 3), ("MV3", "V", 3)]


def lengths():
    lines = ["# element  bound coherent scattering length (fm), cctbx neutron_news_1992_table"]
    for e in ELEMENTS:
        b = neutron.neutron_news_1992_table(e).bound_coh_scatt_length()
        lines.append("%-2s %.4f" % (e, b.real))
    return "\n".join(lines) + "\n"


def magnetic():
    lines = ["# symbol block  A a B b C c D, periodictable magnetic_ff"]
    for symbol, element, charge in IONS:
        ff = getattr(periodictable, element).magnetic_ff[charge]
        for block in ("j0", "j2", "j4"):
            lines.append("%s %s %s" % (symbol, block, " ".join("%.4f" % v for v in getattr(ff, block))))
    return "\n".join(lines) + "\n"


here = pathlib.Path(__file__).parent
files = {"neutron_lengths.txt": lengths(), "magnetic_ff.txt": magnetic()}
if "--check" in sys.argv:
    sys.exit(0 if all((here / name).read_text() == text for name, text in files.items()) else 1)
for name, text in files.items():
    (here / name).write_text(text)
