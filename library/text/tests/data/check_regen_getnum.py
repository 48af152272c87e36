#!/usr/bin/python3
"""Opt-in check: reruns gen_getnum_words.py in a scratch folder and compares
its table with the committed one. Exits 77 (skipped) without numpy."""
import sys

import os
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../core/tests/data"))
from regen_check import require, rerun

require("numpy")
sys.exit(0 if rerun({"gen_getnum_words.py": ["getnum_words.txt"]}) else 1)
