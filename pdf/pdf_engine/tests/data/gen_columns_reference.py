#!/usr/bin/python3
"""Well-formed column files and the values numpy.loadtxt reads from them.

Three files of random numbers in several layouts (a header, blanks and tabs
between fields, commas) and, per file, every value numpy.loadtxt gives as
a 32-bit float, written as its bit pattern. Writes columns_*.dat and
columns_reference.txt beside this script; --check compares instead.
"""
import io
import os
import sys

try:
    import numpy as np
except ImportError:
    sys.exit(77)

HERE = os.path.dirname(os.path.abspath(__file__))


def files():
    rng = np.random.default_rng(20261227)
    out = {}
    a = rng.normal(size=(40, 3)) * [10.0, 1e-3, 5e4]
    s = io.StringIO()
    s.write("# r  G  sigma\n# written by the test generator\n")
    for row in a:
        s.write("  %.6e\t%.9g   %.3f\n" % tuple(row))
    out["columns_blanks.dat"] = (s.getvalue(), None)
    b = rng.uniform(-100, 100, size=(25, 4))
    s = io.StringIO()
    s.write("! header\n")
    for row in b:
        s.write(",".join("%.7g" % v for v in row) + "\n")
    out["columns_commas.dat"] = (s.getvalue(), ",")
    c = np.column_stack([np.arange(0.01, 5.0, 0.01), rng.normal(size=499)])
    s = io.StringIO()
    s.write("r G\n")
    for row in c:
        s.write("%.2f %.8f\n" % tuple(row))
    out["columns_grid.dat"] = (s.getvalue(), None)
    return out


def reference(contents):
    lines = []
    for name, (text, sep) in sorted(contents.items()):
        comments = ["#", "!", "_", ";"]
        skip = 1 if name == "columns_grid.dat" else 0  # the line of column names
        v = np.loadtxt(io.StringIO(text), dtype=np.float32, delimiter=sep, comments=comments, skiprows=skip, ndmin=2)
        lines.append("file %s %d %d %s" % (name, v.shape[0], v.shape[1], "comma" if sep else "blank"))
        for row in v:
            lines.append(" ".join("%08x" % x for x in row.view(np.uint32)))
    return "\n".join(lines) + "\n"


def main():
    contents = files()
    ref = reference(contents)
    outputs = {k: t for k, (t, _) in contents.items()}
    outputs["columns_reference.txt"] = ref
    if "--check" in sys.argv:
        for k, t in outputs.items():
            with open(os.path.join(HERE, k)) as f:
                if f.read() != t:
                    print("%s differs from what the script computes now" % k)
                    return 1
        return 0
    for k, t in outputs.items():
        with open(os.path.join(HERE, k), "w") as f:
            f.write(t)
    return 0


if __name__ == "__main__":
    sys.exit(main())
