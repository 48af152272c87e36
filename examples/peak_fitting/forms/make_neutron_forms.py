#!/usr/bin/python3
"""A neutron powder pattern of a real crystal structure whose lines are not
all of one width, for the plotter's automatic path in every form
(check_forms.py), from a generator that is not the one the path was built
on: the lines are pymatgen's (NDCalculator, its positions and relative
intensities), the profile and the counts are drawn here.

- zirconium_neutron: zirconium, P 63/mmc, a 3.232, c 5.147 A (Zr 1/3 2/3
  1/4), wavelength 1.594 A, 10 to 158 deg in steps of 0.05, Debye-Waller B
  0.5 A^2, strongest line 8,000 counts over a flat background of about 200.
  Every line is a pseudo-Voigt (mixing 0.15) of the FWHM of a Caglioti law,
  sqrt(0.10 tan^2 - 0.22 tan + 0.20), broadened along c as by faults or
  strain: times 1 + 1.05 (l/|hkl|)^2 in hexagonal indices, so that 00l
  lines are about twice as broad as their neighbours. The detection may
  read such a line as two tops, and a fit that keeps both reports one
  line as two. Poisson counts from a fixed seed.

<name>.truth lists every line: position, FWHM, height over the deviation
of the background under it, and how far a fitted peak may lie from it (a
quarter of its FWHM, 0.1 deg at least); its first line says that each line
is one peak.

    make_neutron_forms.py OUTDIR    writes every file
    make_neutron_forms.py --check   compares a fresh draw with the committed
                                    files
"""
import math
import sys
import warnings

import numpy as np

from make_forms import write_or_check
from make_powder_forms import pseudo_voigt, truth_text

# Its lines are each one peak (no K-alpha2 companion, no side): check_forms.py
# then also holds that no line alone is fitted as two peaks.
ONE_PEAK = "# each line one peak\n"

SEED = 2


def pattern():
    from pymatgen.analysis.diffraction.neutron import NDCalculator
    from pymatgen.core import Lattice, Structure
    zr = Structure.from_spacegroup("P6_3/mmc", Lattice.hexagonal(3.232, 5.147), ["Zr"], [[1 / 3, 2 / 3, 0.25]])
    x = np.round(np.arange(10.0, 158.0 + 1e-9, 0.05), 5)
    bg = 200.0 + 40.0 * np.exp(-(x - 10.0) / 15.0)
    calc = NDCalculator(wavelength=1.594, debye_waller_factors={"Zr": 0.5}).get_pattern(zr, two_theta_range=(9.5, 158.5))
    model = bg.copy()
    truth = []
    for t, rel, hkls in zip(calc.x, calc.y, calc.hkls):
        if rel <= 0.05:
            continue
        hkl = hkls[0]["hkl"]
        along_c = (hkl[-1] / math.sqrt(sum(v * v for v in hkl))) ** 2
        tn = math.tan(math.radians(t / 2.0))
        w = math.sqrt(0.10 * tn * tn - 0.22 * tn + 0.20) * (1.0 + 1.05 * along_c)
        area = 8000.0 / 100.0 * 0.25 * rel
        model += area * pseudo_voigt(x, t, w, 0.15)
        h = area * (0.15 * 2.0 / (math.pi * w) + 0.85 * 2.0 * math.sqrt(math.log(2.0) / math.pi) / w)
        truth.append((t, w, h / math.sqrt(np.interp(t, x, bg)), max(0.1, 0.25 * w)))
    counts = np.random.default_rng(SEED).poisson(model).astype(float)
    return x, counts, truth


def files():
    """Every file's name and text."""
    warnings.filterwarnings("ignore")
    x, y, truth = pattern()
    return {"zirconium_neutron.xy": "".join("%.2f %d\n" % (a, b) for a, b in zip(x, y)),
            "zirconium_neutron.truth": ONE_PEAK + truth_text(truth)}


def main():
    write_or_check(files, __doc__, sys.argv[1:])


if __name__ == "__main__":
    main()
