#!/usr/bin/python3
"""Reruns every table generator of this folder into a scratch directory and
compares its outputs with the committed files byte for byte.

Exit status: 0 when all agree, 1 on any difference, 77 (skipped) when the
Python modules the generators need are missing.
"""
import filecmp
import os
import subprocess
import sys
import tempfile

GENERATORS = {
    "gen_element_table.py": ["element_table.cpp", "element_table.log"],
    "gen_xray_ff_table.py": ["xray_ff_table.cpp", "xray_ff_table.log"],
    "gen_anomalous_table.py": ["anomalous_table.cpp", "anomalous_table.log"],
    "gen_magff_tables.py": ["magff_tables.cpp", "magff_tables.log"],
}


def main():
    try:
        import cctbx.eltbx.neutron  # noqa: F401
        import numpy  # noqa: F401
        import periodictable  # noqa: F401
    except ImportError as e:
        print(f"skipped: {e}")
        return 77
    here = os.path.dirname(os.path.abspath(__file__))
    failed = False
    with tempfile.TemporaryDirectory() as tmp:
        for script, outputs in GENERATORS.items():
            run = subprocess.run([sys.executable, os.path.join(here, script), "--out", tmp],
                                 cwd=here, capture_output=True, text=True)
            if run.returncode != 0:
                print(f"{script} failed:\n{run.stdout}{run.stderr}")
                failed = True
                continue
            for name in outputs:
                if not filecmp.cmp(os.path.join(tmp, name), os.path.join(here, name), shallow=False):
                    print(f"{name}: differs from what {script} writes now")
                    failed = True
    print("differences found" if failed else "all generated tables reproduce")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
