#!/usr/bin/python3
"""F^2 of quartz.cif's structure from cctbx, for the example's check of
zq2k's calculated intensities: the Friedel average |F(h)|^2 + |F(-h)|^2 over
2 of the X-ray structure factors (algorithm "direct", it1992 coefficients;
f' and f'' of the suite's anomalous table at Cu K-alpha: Si 0.244, 0.330,
O 0.046, 0.032), for every index h k l of the full sphere with d above
0.88 A (2 theta 120 degrees at 1.54056 A). The displacements are the CIF's
own: the control file keeps five significant figures of every beta.
Writes quartz_f2_reference.txt beside this script; --check compares instead."""
import pathlib
import sys

from cctbx import adptbx, crystal, miller, xray
from cctbx.array_family import flex

here = pathlib.Path(__file__).parent
cs = crystal.symmetry(unit_cell=(4.9134, 4.9134, 5.4052, 90, 90, 120), space_group_symbol="P 32 2 1")
sc = flex.xray_scatterer([xray.scatterer("Si1", site=(0.4697, 0.0, 0.66667), u=0.0066, scattering_type="Si"),
                          xray.scatterer("O12", site=(0.4135, 0.2669, 0.1191), scattering_type="O")])
ustar = adptbx.u_cif_as_u_star(cs.unit_cell(), (0.016, 0.011, 0.013, 0.009, -0.003, -0.005))
sc[1].u_star = ustar
sc[1].flags.set_use_u_iso(False)
sc[1].flags.set_use_u_aniso(True)
sc[0].fp, sc[0].fdp = 0.244, 0.33
sc[1].fp, sc[1].fdp = 0.046, 0.032
xs = xray.structure(crystal_symmetry=cs, scatterers=sc)
xs.scattering_type_registry(table="it1992")
p1 = miller.build_set(cs, anomalous_flag=True, d_min=0.88).expand_to_p1()
full = miller.set(cs, p1.indices(), anomalous_flag=True)
fp = full.structure_factors_from_scatterers(xs, algorithm="direct").f_calc().data()
minus = miller.set(cs, -full.indices(), anomalous_flag=True)
fm = minus.structure_factors_from_scatterers(xs, algorithm="direct").f_calc().data()
lines = ["%4d%4d%4d %16.6f" % (h[0], h[1], h[2], (abs(a) ** 2 + abs(b) ** 2) / 2)
         for h, a, b in zip(full.indices(), fp, fm)]
text = "\n".join(sorted(lines)) + "\n"
out = here / "quartz_f2_reference.txt"
if "--check" in sys.argv:
    sys.exit(0 if out.read_text() == text else 1)
out.write_text(text)
