#!/usr/bin/python3
"""A regeneration check as it meets a clone with nothing beside it: the
reference file it compares against is in no folder above the checkout
(run_regen.py's own test)."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "library", "spacegroups",
                                "tests", "data"))
from shared_reference import reference_file  # noqa: E402

open(reference_file("no_such_table.json"))
