#!/usr/bin/python3
"""A regeneration check as it meets a machine without the module it compares
against: the import fails as a missing gemmi would (run_regen.py's own test),
or, with --own, as a missing module of the tree would; with --caught, the
script catches the ImportError of a gemmi it cannot find and ends with 77
itself, without a word."""
import sys

if "--caught" in sys.argv:
    sys.path = [p for p in sys.path if "-packages" not in p]  # no outside package is found
    try:
        import gemmi  # noqa: F401
    except ImportError:
        sys.exit(77)
    sys.exit(1)
name = "gen_tables_of_the_tree" if "--own" in sys.argv else "gemmi.cif"
raise ModuleNotFoundError("No module named '%s'" % name, name=name)
