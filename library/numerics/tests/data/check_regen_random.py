#!/usr/bin/python3
"""Opt-in check: reruns gen_random_reference.py in a scratch folder and
compares its bins with the committed random_reference.txt, and checks the
edge seeds of random_test_support.h against find_edge_seeds.py. Exits 77
(skipped) without numpy or scipy."""
import filecmp
import os
import re
import subprocess
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
try:
    import numpy  # noqa: F401
    import scipy  # noqa: F401
except ImportError:
    sys.exit(77)
with tempfile.TemporaryDirectory() as tmp:
    subprocess.run([sys.executable, os.path.join(here, "gen_random_reference.py")], cwd=tmp, check=True)
    same = filecmp.cmp(os.path.join(tmp, "random_reference.txt"),
                       os.path.join(here, "random_reference.txt"), shallow=False)
print("random_reference.txt: " + ("reproduced" if same else "differs from the committed file"))
seeds = subprocess.run([sys.executable, os.path.join(here, "find_edge_seeds.py")],
                       check=True, capture_output=True, text=True).stdout.split("\n")
with open(os.path.join(os.path.dirname(here), "random_test_support.h")) as f:
    support = f.read()
for line in filter(None, seeds):
    name, s1, s2 = line.split()
    found = re.search(r"seed_first_uniform_%s\(\) \{ runtime::Set_Random_Seed\(%s, %s\)" % (name, s1, s2), support)
    print("seed %s: " % name + ("matches" if found else "differs"))
    same = same and bool(found)
sys.exit(0 if same else 1)
