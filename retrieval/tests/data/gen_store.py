#!/usr/bin/python3
"""Writes the small numor store of the retrieval tests, in the ASCII numor
layout that library/instruments reads (library/instruments/tests/data/
numor_layout.py writes it):

  store/y5r/   numors 012341..012350 of Y5R, 012343 missing, 012345 only as
               012345.Z (its plain text: the tests' archiver copies it), and a
               user's file 012345.dat beside it
  store/y83/   numors 000101..000112 of Y83 (sample temperatures 10.0, 10.4,
               11.5, 14.2, then 20.0 K and up), 000201..000202 at 10.0 and 11.0 K
  store/y3k/   numors 000301..000302 of Y3K (single crystal)
  store/y8r/   numor 000401 of Y8R
  store/lzw/   numor 012345 of Y5R as 012345.Z compressed by compress(1)
               (LZW, as the instruments' stores keep old numors), for the
               real archiver, and a user's file 012345.dat beside it
  y5r.cal      a calibration of Y5R, 4 detectors of one cell
  y8r.cal      a calibration of Y8R, 128 x 128: detector 1 cell 1 at 1.0625,
               detector 2 cell 5 (the file's order) inactive, detector 3
               cell 128 at 1.25, every other cell 1.0

  /usr/bin/python3 gen_store.py [OUT]

OUT defaults to the folder of this script. Nothing random: the same files on
every run."""
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "library/instruments/tests/data"))
import numor_layout as nl  # noqa: E402


def powder(code, numor, temperature, title, time=60.0, monitor=123456.0, wave=1.5938):
    frames = [[0.5, monitor, time, 10.0]]
    counts = [[(numor * 7 + 13 * i) % 1000 for i in range(8)]]
    header = "%-12s%-12s%-12s%s" % (code, "userA", "lcB", "12-Mar-14 10:11:12")
    reals = [wave, monitor, time, temperature - 0.5, temperature - 0.25, temperature, 0.0, 10.0, 0.05, 5.0]
    return dict(numor=numor, header=header, title=title, scan_type="2theta", reals=reals, frames=frames,
                counts=counts)


def sxtal(code, numor, temperature):
    frames = [[1.0, 50000.0, 800.0, 0.0, 20.0]]
    counts = [[(numor + 3 * i) % 50 for i in range(16)]]
    header = "%-12s%-10s%s" % (code, "userC", "01-Feb-14")
    ub = [0.1, 0.0, 0.0, 0.0, 0.1, 0.0, 0.0, 0.0, 0.1]
    reals = [1.18, 50000.0, 2.0, temperature - 0.5, temperature - 0.25, temperature, 0.0, 1.5,
             20.0, 0.05, 2.5, 1.0, 0.0, 0.0, 2.0, 0.5, 0.25, 40.0, 20.0, 10.0, 5.0] + ub
    return dict(numor=numor, header=header, title="sx test crystal %d" % numor, scan_type="omega", reals=reals,
                frames=frames, counts=counts)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else HERE
    store = os.path.join(out, "store")
    for d in ("y5r", "y83", "y3k", "y8r"):
        os.makedirs(os.path.join(store, d), exist_ok=True)
    for numor in range(12341, 12351):
        if numor == 12343:
            continue
        rec = powder("Y5R", numor, 300.04 + 0.01 * (numor - 12341), "ymn2 at room temperature %d" % numor)
        name = "%06d" % numor
        if numor == 12345:
            name += ".Z"
        nl.write_numor(os.path.join(store, "y5r", name), rec)
    with open(os.path.join(store, "y5r", "012345.dat"), "w", newline="\n") as f:
        f.write("a file of the user: it must survive\n")
    # The same numor compressed for real; compress(1) writes no name or date
    # into the file, so the bytes are the same on every run.
    os.makedirs(os.path.join(store, "lzw"), exist_ok=True)
    with open(os.path.join(store, "y5r", "012345.Z"), "rb") as f:
        plain = f.read()
    packed = subprocess.run(["compress", "-c"], input=plain, stdout=subprocess.PIPE, check=True).stdout
    with open(os.path.join(store, "lzw", "012345.Z"), "wb") as f:
        f.write(packed)
    with open(os.path.join(store, "lzw", "012345.dat"), "w", newline="\n") as f:
        f.write("a file of the user: it must survive\n")
    temps = [10.0, 10.4, 11.5, 14.2] + [20.0 + k for k in range(8)]
    for k, t in enumerate(temps):
        nl.write_numor(os.path.join(store, "y83", "%06d" % (101 + k)), powder("Y83", 101 + k, t, "y83 scan %d" % k))
    for k, t in enumerate([10.0, 11.0]):
        nl.write_numor(os.path.join(store, "y83", "%06d" % (201 + k)), powder("Y83", 201 + k, t, "y83 pair %d" % k))
    for k in range(2):
        nl.write_numor(os.path.join(store, "y3k", "%06d" % (301 + k)), sxtal("Y3K", 301 + k, 4.0))
    nl.write_numor(os.path.join(store, "y8r", "000401"), powder("Y8R", 401, 300.0, "y8r ring"))
    nl.write_lines(os.path.join(out, "y5r.cal"),
                   nl.calibration_lines("Y5R", [10.0, 10.05, 10.1, 10.15], {1: [1.0], 2: [0.9], 3: [1.1], 4: [1.0]}, 1))

    eff = {1: [1.0625] + [1.0] * 127, 2: [1.0] * 4 + [-1.0] + [1.0] * 123, 3: [1.0] * 127 + [1.25]}
    nl.write_lines(os.path.join(out, "y8r.cal"),
                   nl.calibration_lines("Y8R", [-10.0 + 1.25 * k for k in range(128)], eff, 128))


if __name__ == "__main__":
    main()
