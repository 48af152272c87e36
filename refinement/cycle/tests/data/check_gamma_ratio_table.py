#!/usr/bin/python3
"""Regen check: the generator still writes the committed gamma_ratio_table.cpp."""
import pathlib, subprocess, sys
try:
    import scipy  # noqa: F401
except ImportError:
    sys.exit(77)
here = pathlib.Path(__file__).resolve().parents[2]
out = subprocess.run(["/usr/bin/python3", str(here / "tools/gen_gamma_ratio_table.py")],
                     check=True, capture_output=True, text=True).stdout
sys.exit(0 if out == (here / "gamma_ratio_table.cpp").read_text() else 1)
