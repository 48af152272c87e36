#!/usr/bin/python3
"""The space-group numbers that cctbx lists with an origin-choice-2 setting
(a ":2" extension among its tabulated settings). Writes origin_choice_2.txt,
one number a line; with --check compares against the committed file."""
import sys
from pathlib import Path

try:
    from cctbx import sgtbx
except ImportError:
    sys.exit(77)

out = Path(__file__).with_name("origin_choice_2.txt")
numbers = sorted({s.number() for s in sgtbx.space_group_symbol_iterator() if s.extension() == "2"})
text = "".join(f"{n}\n" for n in numbers)
if "--check" in sys.argv:
    sys.exit(0 if out.read_text() == text else 1)
out.write_text(text)
