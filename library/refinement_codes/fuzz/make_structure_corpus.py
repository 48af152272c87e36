#!/usr/bin/python3
"""Writes the corpus of fuzz_structure_code_lines from the tables of the
magnetic, molecule and crystal tests: one file per table row, its first
byte choosing the reader ("0" magnetic, "1" molecule, "2" crystal), then the
row's text. Run it after changing a table.

Usage: make_structure_corpus.py
"""
import re
from pathlib import Path

HERE = Path(__file__).resolve().parent
TESTS = HERE.parent / "tests"
OUT = HERE / "corpus" / "structure_code_lines"
SOURCES = [("0", "magnetic", "test_magnetic_codes.cpp"), ("1", "molecule", "test_molecule_codes.cpp"),
           ("2", "crystal", "test_crystal_codes.cpp")]
ROW = re.compile(r'^\s*\{"((?:[^"\\]|\\.)*)",', re.M)


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    for old in OUT.iterdir():
        old.unlink()
    for selector, name, source in SOURCES:
        text = (TESTS / source).read_text()
        for i, m in enumerate(ROW.finditer(text), 1):
            body = m.group(1).encode().decode("unicode_escape")
            (OUT / f"{name}_{i:02d}").write_bytes((selector + body).encode())


if __name__ == "__main__":
    main()
