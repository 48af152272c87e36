#!/usr/bin/python3
"""Opt-in check: reruns gen_getnum_words.py in a scratch folder and compares
its table with the committed one. Exits 77 (skipped) without numpy."""
import sys

from regen_check import require, rerun

require("numpy")
sys.exit(0 if rerun({"gen_getnum_words.py": ["getnum_words.txt"]}) else 1)
