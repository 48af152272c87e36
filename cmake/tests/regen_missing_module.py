#!/usr/bin/python3
"""A regeneration check as it meets a machine without the module it compares
against: the import fails as a missing gemmi would (run_regen.py's own test),
or, with --own, as a missing module of the tree would."""
import sys

name = "gen_tables_of_the_tree" if "--own" in sys.argv else "gemmi.cif"
raise ModuleNotFoundError("No module named '%s'" % name, name=name)
