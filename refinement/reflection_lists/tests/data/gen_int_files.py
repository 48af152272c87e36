#!/usr/bin/python3
"""Integrated-intensity fixtures from an independent writer: cctbx writes the
reflection lines (miller_array.export_as_shelx_hklf, 3I4,2F8.2,I4 with the
batch column) of a P 21/c crystal; this script puts the title, format and
header lines in front. Also writes the expected h k l F2 sigma of every line
as cctbx holds them. With --check, compares against the committed files.
"""
import io
import random
import sys
from pathlib import Path

try:
    from cctbx import crystal, miller
    from cctbx.array_family import flex
except ImportError:
    sys.exit(77)

here = Path(__file__).parent
sym = crystal.symmetry(unit_cell=(5.0, 6.0, 7.0, 90, 100, 90), space_group_symbol="P 1 21/c 1")
ms = miller.build_set(sym, anomalous_flag=False, d_min=1.6)
rng = random.Random(7)
data = flex.double([round(rng.uniform(1.0, 900.0), 2) for _ in range(ms.size())])
sig = flex.double([round(rng.uniform(0.5, 20.0), 2) for _ in range(ms.size())])
arr = miller.array(ms, data=data, sigmas=sig)
buf = io.StringIO()
arr.export_as_shelx_hklf(file_object=buf)
lines = buf.getvalue().splitlines()
# The writer closes with a 0 0 0 line; keep it (it ends the list).
text = "P 21/c test crystal, written by cctbx\n(3i4,2f8.2,i4)\n  1.54060   0   0\n" + "\n".join(lines) + "\n"
expected = "".join(f"{h} {k} {l} {d:.2f} {s:.2f}\n" for (h, k, l), d, s in zip(ms.indices(), data, sig))
files = {"cctbx_p21c.int": text, "cctbx_p21c_expected.txt": expected}
if "--check" in sys.argv:
    sys.exit(0 if all((here / f).read_text() == t for f, t in files.items()) else 1)
for f, t in files.items():
    (here / f).write_text(t)
