#!/usr/bin/python3
"""Runs one opt-in regeneration check (`ctest -C Regen`): the script with its
arguments, as if it had been started itself. A check that needs a Python
module which is not installed (numpy, scipy, cctbx, pymatgen, gemmi, spglib
and the like, packages the README's install line leaves out) is skipped:
exit status 77, which CTest reports as skipped, with the module named. So is
a check whose reference file of shared/reference/ (beside the checkout) a
clone without it does not hold: the script asks for it through
shared_reference.reference_file, which names the file and ends with 77.
Any other failure, a missing module of the tree's own among them, fails.

    run_regen.py SCRIPT [ARGUMENT...]"""
import os
import runpy
import sys

# The outside modules the checks compare against; a script of the tree that
# fails to import one of its own is a fault, not a skip.
OPTIONAL = {"numpy", "scipy", "cctbx", "iotbx", "scitbx", "mmtbx", "libtbx", "boost_adaptbx", "pymatgen",
            "gemmi", "spglib", "fityk", "ase", "matplotlib", "PIL", "sympy", "monty", "ruamel", "mpmath",
            "periodictable", "pyFAI", "skimage", "uncertainties", "vtk", "openbabel"}


class Missing_Modules:
    """Last of the import finders: it sees only the imports no other finder
    resolves, and keeps the outside packages among them, so that a script
    that catches the ImportError and ends with 77 itself is still reported
    with the package it needs."""

    def __init__(self):
        self.names = []

    def find_spec(self, name, path=None, target=None):
        if name in OPTIONAL and name not in self.names:  # a package, not a module it probes for
            self.names.append(name)
        return None


def main():
    if len(sys.argv) < 2:
        print("usage: run_regen.py SCRIPT [ARGUMENT...]", file=sys.stderr)
        return 2
    script = sys.argv[1]
    sys.argv = sys.argv[1:]
    sys.path.insert(0, os.path.dirname(os.path.abspath(script)))
    missing = Missing_Modules()
    sys.meta_path.append(missing)
    try:
        runpy.run_path(script, run_name="__main__")
    except ModuleNotFoundError as e:
        top = (e.name or "").split(".")[0]
        if top not in OPTIONAL:
            raise
        print("%s: skipped: the Python module %s is not installed" % (script, e.name), file=sys.stderr)
        return 77
    except SystemExit as e:
        if e.code is None:
            return 0
        if isinstance(e.code, int):
            if e.code == 77 and missing.names:
                print("%s: skipped: the Python module %s is not installed" % (script, missing.names[0]),
                      file=sys.stderr)
            return e.code
        print(e.code, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
