#!/usr/bin/python3
"""Writes the seed corpora of the instrument and laboratory readers into
corpus/<reader>/: for each format a sound file, the same file cut short,
with a NaN and an overflowing number, with a point count it cannot hold,
with NUL and non-ASCII bytes, and a line of 3 10^4 characters. The
pattern_file corpus takes one sound file of every format.

    /usr/bin/python3 gen_corpus.py      (writes into ./corpus/)"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))


def pairs(n, cw, yw, first=1):
    rows, line = [], ""
    for i in range(n):
        line += "%*d%*d" % (cw, first + i % 3, yw, 100 + 7 * i)
        if i % 10 == 9 or i == n - 1:
            rows.append(line)
            line = ""
    return "\n".join(rows) + "\n"


def f8(values, per_line=10, fmt="%8.1f"):
    rows = []
    for k in range(0, len(values), per_line):
        rows.append("".join(fmt % v for v in values[k:k + per_line]))
    return "\n".join(rows) + "\n"


def y5r_line4():
    l4 = list(" " * 112)
    for col, text in ((1, "       1000.0"), (24, "   10000"), (77, "      100")):
        l4[col - 1:col - 1 + len(text)] = text
    return "".join(l4)


SOUND = {
    "gsas": "GSAS test\nBANK 1 25 3 CONST 1000.00 5.00 0 0 STD\n" + pairs(25, 2, 6) +
            "BANK 2 8 2 RALF 32000 64 0 0 ALT\n" +
            "".join("%8.0f%7.1f%5.1f" % (32000 + 64 * i, 50 + i, 2) + ("\n" if i % 4 == 3 else "") for i in range(8)),
    "y5r": "x\nY5R title\nsecond\n" + y5r_line4() + "\n  23\n" + pairs(23, 2, 8) + "end\n",
    "nls": "! NLS test\n5.00 0.02 5.24\n" + f8([100 + i for i in range(10)]) + f8([10] * 10) +
           f8([110, 111, 112]) + f8([0, -3, 2.5]),
    "cell_counts": "Cell counts\n" + " " * 19 + "0.500\n   10.00\n   2000.   1000.\n" + pairs(30, 2, 6, 0) +
                   " 0 -1000\n",
    "cell_counts_old": "10.0 0.1 11.0\n" + pairs(11, 2, 6, 0),
    "dmc": "DMC test\nfree\n10.0 0.1 12.4\n" + f8([1000 + 3 * i for i in range(25)]) + f8([30 + i for i in range(25)]),
    "socabim": "_2THETA=10.00\n_STEPSIZE=0.02\n_STEPTIME=2\n_WL1=1.5406\n_2THETACOUNTS\n" +
               "".join("%.2f\t%d\t%d\n" % (10 + 0.04 * i, 100 + i, 200 + i) for i in range(15)),
    "panalytical_csv": "Title 1,CSV test\nK-Alpha1 wavelength,1.5406\nData angle range,10.00,10.28\n"
                       "Scan step size,0.02\nNo. of points,15\n[Scan points]\nAngle,Intensity\n" +
                       "".join("%.2f,%d\n" % (10 + 0.02 * i, 100 + i) for i in range(15)),
    "jcp": "##TITLE= JCP test\n## FIRSTX=10.000\n## LASTX= 10.280\n## DELTAX=0.020\n## NPOINTS=15\n"
           "## XYDATA= X++<Y..Y>\n" +
           "".join("%9.3f %s\n" % (10 + 0.1 * k, "".join("%11.3f" % (100 + 5 * k + j) for j in range(5)))
                   for k in range(3)) + "## END=\n",
    "udf": "SampleIdent,UDF test ,/\nLabdaAlpha1,          1.54060,/\nDataAngleRange,  10.0000,  10.2800,/\n"
           "ScanStepSize,    0.020,/\nRawScan\n" +
           "".join("%8d%s" % (100 + i, "\n" if i % 8 == 7 or i == 14 else ",") for i in range(15)),
    "xrdml": "<?xml version=\"1.0\"?>\n<kAlpha1 unit=\"Angstrom\">1.5406</kAlpha1>\n"
             "<kAlpha2 unit=\"Angstrom\">1.5444</kAlpha2>\n<kBeta unit=\"Angstrom\">1.3922</kBeta>\n"
             "<ratioKAlpha2KAlpha1>0.5</ratioKAlpha2KAlpha1>\n<positions axis=\"2Theta\" unit=\"deg\">\n"
             "<startPosition>10.00</startPosition>\n<endPosition>10.28</endPosition>\n</positions>\n" +
             "".join("<intensities unit=\"counts\">%s</intensities>\n" % " ".join(str(100 * s + i) for i in range(15))
                     for s in range(1, 3)) + "</xrdMeasurement>\n",
    "time_variable": "Time variable\na\nb\nc\n10.0 0.02 10.18\n" +
                     "".join("%6.1f%10d" % (1 + i % 3, 100 + i) + ("\n" if i % 5 == 4 else "") for i in range(10)),
    "isis": "ISIS test fac_y 1.0\nBANK 1 RALF\n1000 50 7\n1010 60 8\n1030 0 1\n\nBANK 2\n! c\n2000 1 0.1\n2010 2 0.1\n"
            "0 0 0\nBANK 3\n3000 5 0\n3010 6 0\n",
}

# A count the file cannot hold, for each format that announces one.
HUGE = {
    "gsas": ("BANK 1 25 ", "BANK 1 2000000000 "),
    "y5r": ("\n  23\n", "\n9999\n"),
    "nls": ("5.24", "99999.0"),
    "cell_counts": (" " * 19 + "0.500", " " * 19 + "0.000001"),
    "cell_counts_old": ("11.0", "1e9"),
    "dmc": ("12.4", "1e8"),
    "socabim": ("_STEPTIME=2", "_STEPCOUNT=2000000000"),
    "panalytical_csv": ("No. of points,15", "No. of points,2000000000"),
    "jcp": ("## NPOINTS=15", "## NPOINTS=2000000000"),
    "udf": ("10.2800", "1.0e9"),
    "xrdml": ("</positions>", "</positions>"),
    "time_variable": ("10.18", "1e9"),
    "isis": ("BANK 3", "BANK 3\nBANK 4\nBANK 5\nBANK 6\nBANK 7\nBANK 8"),
}


def write(folder, name, data):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as out:
        out.write(data if isinstance(data, bytes) else data.encode("latin-1"))


def main():
    for reader, text in SOUND.items():
        folder = os.path.join(HERE, "corpus", reader)
        write(folder, "sound", text)
        lines = text.split("\n")
        write(folder, "cut-half", "\n".join(lines[:len(lines) // 2]) + "\n")
        write(folder, "cut-mid-line", text[:len(text) * 2 // 3])
        write(folder, "nan", text.replace("100", " NaN", 1).replace("101", "1e999", 1))
        old, new = HUGE[reader]
        write(folder, "huge-count", text.replace(old, new, 1))
        write(folder, "bytes", text.encode("latin-1").replace(b"1", b"\x00", 3).replace(b"0", b"\xe9", 2))
        write(folder, "long-line", lines[0] + "\n" + "7 " * 15000 + "\n" + "\n".join(lines[1:]))
        write(os.path.join(HERE, "corpus", "pattern_file"), reader, text)
    write(os.path.join(HERE, "corpus", "pattern_file"), "binary", bytes(range(256)) * 4)


if __name__ == "__main__":
    main()
