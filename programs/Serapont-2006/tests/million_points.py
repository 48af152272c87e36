"""The observed pattern of a calculated-profile file of layout 3 as an
X,Y,sigma file (Ins 10): python3 million_points.py CALC.prf SCAN.dat.
Every point's abscissa and calculated intensity, rounded to whole counts,
with the square root of the counts as sigma; standard library only."""
import math
import sys


def main(prf, dat):
    with open(prf) as f:
        lines = f.read().split("\n")
    npts = int(lines[1].split()[1])
    first = next(i for i, l in enumerate(lines) if l.startswith(" 2Theta\t")) + 1
    out = ["XYDATA", "TITLE points of " + prf, "COMM", "COMM", "COMM", "COMM"]
    for l in lines[first:first + npts]:
        c = l.split("\t")
        y = max(round(float(c[2])), 1)
        out.append("%10.4f %8d %8.3f" % (float(c[0]), y, math.sqrt(y)))
    with open(dat, "w") as f:
        f.write("\n".join(out) + "\n")
    return 0 if len(out) - 6 == npts else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
