#!/usr/bin/python3
"""Writes the fake numor store of the plotter's numor tests into
tests/numor_store (or OUT): numors in the instrument module's numor layout,
through that module's own writer (library/instruments/tests/data).

  /usr/bin/python3 make_numor_store.py [OUT] [--check]

  data/Y5R/000100 ... 000105   000101 and 000104 only as gzip'd .Z files
  081/Y83/000100 ... 000105    000102 only as .Z
  data/Y8R/000100              a Y8R numor (its pattern has no points)
  data/Y74/000100              a single-crystal numor
  data/Y5R/readme              not a numor

The .Z files are gzip streams with no name and time stamp, so the same
bytes come out on every run. (Debian's ncompress is not installed here;
the decompression program of the tests is "gzip -d", which reads both.)
--check writes into a scratch folder and compares with the committed one."""
import filecmp
import gzip
import os
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
FOLDER = os.path.dirname(HERE)  # plotter/datafiles
LAYOUT = os.path.join(FOLDER, "..", "..", "library", "instruments", "tests", "data")
sys.path.insert(0, LAYOUT)
import gen_numors as gn  # noqa: E402
import numor_layout as nl  # noqa: E402

COMPRESSED = {("data", "Y5R"): (101, 104), ("081", "Y83"): (102,)}


def write(out):
    for (top, code) in (("data", "Y5R"), ("081", "Y83")):
        d = os.path.join(out, top, code)
        os.makedirs(d, exist_ok=True)
        for numor in range(100, 106):
            rec = gn.powder(code, numor, 1, 12, 4, "%s numor %d" % (code, numor))
            text = ("\n".join(nl.numor_lines(rec)) + "\n").encode()
            name = os.path.join(d, "%06d" % numor)
            if numor in COMPRESSED[(top, code)]:
                with open(name + ".Z", "wb") as f:
                    f.write(gzip.compress(text, mtime=0))
            else:
                with open(name, "wb") as f:
                    f.write(text)
    with open(os.path.join(out, "data", "Y5R", "readme"), "w") as f:
        f.write("Numors of the plotter's tests.\n")
    d = os.path.join(out, "data", "Y8R")
    os.makedirs(d, exist_ok=True)
    nl.write_numor(os.path.join(d, "000100"), gn.powder("Y8R", 100, 2, 16, 5, "Y8R multidetector"))
    d = os.path.join(out, "data", "Y74")
    os.makedirs(d, exist_ok=True)
    nl.write_numor(os.path.join(d, "000100"), gn.sxtal("Y74", 100, 2, 24, 8, "Y74 q-scan", "q-scan"))


def main():
    args = [a for a in sys.argv[1:] if a != "--check"]
    committed = os.path.join(FOLDER, "tests", "numor_store")
    if "--check" not in sys.argv:
        write(args[0] if args else committed)
        return 0
    with tempfile.TemporaryDirectory() as tmp:
        write(tmp)
        ok = True
        for folder, _, files in os.walk(tmp):
            for name in files:
                rel = os.path.relpath(os.path.join(folder, name), tmp)
                same = filecmp.cmp(os.path.join(tmp, rel), os.path.join(committed, rel), shallow=False) \
                    if os.path.exists(os.path.join(committed, rel)) else False
                if not same:
                    print("%s: differs from the committed file" % rel)
                ok = ok and same
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
