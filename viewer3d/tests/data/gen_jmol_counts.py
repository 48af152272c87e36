#!/usr/bin/python3
"""Writes jmol_counts.txt: the atoms, per element, that Jmol shows of each of
the forty structures of structures40.py loaded as a CIF with
`load FILE {1 1 1} packed 0.15` (Jmol 14.32, Debian's jmol, headless
JmolData.jar); the viewer's default box (-0.15 to 1.15) must show as many.
The symmetry operators are written into each CIF by cctbx.

Run from viewer3d/tests/data: /usr/bin/python3 gen_jmol_counts.py [--check]
Exit status 77 without Java, Jmol or cctbx.
"""
import os
import shutil
import subprocess
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
from structures40 import STRUCTURES  # noqa: E402

JAR = "/usr/share/jmol/JmolData.jar"
try:
    from cctbx import sgtbx
except ImportError:
    sys.exit(77)
java = shutil.which("java")
if java is None or not os.path.exists(JAR):
    print("gen_jmol_counts.py: skipped: java and %s (Debian's jmol) are not both installed" % JAR, file=sys.stderr)
    sys.exit(77)

work = tempfile.mkdtemp()
script = []
for name, symbol, cell, atoms in STRUCTURES:
    sg = sgtbx.space_group_info(symbol).group()
    lines = ["data_%s" % name.replace("-", "m")]
    for key, v in zip(("length_a", "length_b", "length_c", "angle_alpha", "angle_beta", "angle_gamma"), cell):
        lines.append("_cell_%s %g" % (key, v))
    lines += ["loop_", "_symmetry_equiv_pos_as_xyz"] + ["'%s'" % op.as_xyz() for op in sg]
    lines += ["loop_", "_atom_site_label", "_atom_site_type_symbol", "_atom_site_fract_x", "_atom_site_fract_y",
              "_atom_site_fract_z"]
    lines += ["%s %s %.7f %.7f %.7f" % a for a in atoms]
    path = os.path.join(work, name + ".cif")
    open(path, "w").write("\n".join(lines) + "\n")
    elements = sorted(set(a[1] for a in atoms))
    script.append('load "%s" {1 1 1} packed 0.15' % path)
    script.append('print "COUNT %s" + %s' % (name, " + ".join('" %s " + {_%s}.size' % (e, e) for e in elements)))
spt = os.path.join(work, "counts.spt")
open(spt, "w").write("\n".join(script) + "\n")
run = subprocess.run([java, "-jar", JAR, "-n", "-s", spt, "-x"], capture_output=True, text=True, timeout=600)
shutil.rmtree(work)
counts = [l[6:].strip() for l in run.stdout.splitlines() if l.startswith("COUNT ")]
if len(counts) != len(STRUCTURES):
    sys.exit("Jmol gave %d counts for %d structures:\n%s" % (len(counts), len(STRUCTURES), run.stdout[-2000:]))
text = ("# Atoms per element shown by Jmol 14.32 with `load FILE {1 1 1} packed 0.15`.\n"
        "# Written by gen_jmol_counts.py; do not edit.\n" + "\n".join(counts) + "\n")
target = os.path.join(here, "jmol_counts.txt")
if len(sys.argv) > 1 and sys.argv[1] == "--check":
    sys.exit(0 if open(target).read() == text else 1)
open(target, "w").write(text)
