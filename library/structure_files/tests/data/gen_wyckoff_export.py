#!/usr/bin/python3
"""Extracts the Wyckoff multiplicities that the export check needs (F m -3 m
4a, 8c, 192l; P -1 1a, 2i) from shared/reference/spacegroups.json into
wyckoff_export.txt. --check compares with the committed file."""
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "spacegroups", "tests", "data"))
from shared_reference import reference_file  # noqa: E402
OUT = os.path.join(HERE, "wyckoff_export.txt")
WANT = {"F m -3 m": "acl", "P -1": "ai"}


def table():
    lines = []
    for g in json.load(open(reference_file("spacegroups.json"))):
        if g["hm"] in WANT and g["ext"].strip("\x00 ") == "":
            for w in g["wyckoff"]:
                if w["letter"] in WANT[g["hm"]]:
                    lines.append(f"{g['hm'].replace(' ', '_')} {w['letter']} {w['mult']}")
    return "\n".join(sorted(lines)) + "\n"


def main():
    text = table()
    if "--check" in sys.argv:
        same = open(OUT).read() == text
        print("regen: identical" if same else "regen: DIFFERENT")
        return 0 if same else 1
    open(OUT, "w").write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
