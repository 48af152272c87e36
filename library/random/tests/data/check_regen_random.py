#!/usr/bin/python3
"""Opt-in check: reruns gen_random_reference.py in a scratch folder and
compares its bins with the committed random_reference.txt, and checks the
edge seeds of random_test_support.h against find_edge_seeds.py. Exits 77
(skipped) without numpy or scipy."""
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../core/tests/data"))
from regen_check import HERE, require, rerun

require("numpy", "scipy")
same = rerun({"gen_random_reference.py": ["random_reference.txt"]})
seeds = subprocess.run([sys.executable, os.path.join(HERE, "find_edge_seeds.py")],
                       check=True, capture_output=True, text=True).stdout.split("\n")
with open(os.path.join(os.path.dirname(HERE), "random_test_support.h")) as f:
    support = f.read()
for line in filter(None, seeds):
    name, s1, s2 = line.split()
    found = re.search(r"seed_first_uniform_%s\(\) \{ runtime::Set_Random_Seed\(%s, %s\)" % (name, s1, s2), support)
    print("seed %s: " % name + ("matches" if found else "differs"))
    same = same and bool(found)
sys.exit(0 if same else 1)
