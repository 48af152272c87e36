#!/usr/bin/python3
"""Writes the reference files of the instrument and laboratory readers into
readers/, each from the layout of its format, with the points each should
give (readers/<file>.expected: bank, x, y and variance a line, computed here
in single precision as the format's rules say), and records in
readers/cases.txt how each file is read:

    <file> <mode of the pattern-file reader> <xylib type, or ->

For the files that xylib also reads, xyconv (Debian's libxy-bin) is run with
that type and its output kept as readers/<file>.<type>.txt; the script
prints how xylib took each file. Exit 77 without numpy or xyconv.

    /usr/bin/python3 gen_reader_references.py      (writes into ./readers/)"""
import os
import shutil
import subprocess
import sys

try:
    import numpy as np
except ImportError:
    sys.exit(77)
if shutil.which("xyconv") is None:
    sys.exit(77)

f32 = np.float32
OUT = "readers"
CASES = []
DISAGREE = []


def counts(n, seed, base=100):
    return [base + (i * 37 + seed * 11) % 251 for i in range(n)]


def write(name, text, mode, xylib, points):
    """points: (bank, x, y, variance) rows."""
    with open(os.path.join(OUT, name), "w", newline="\n") as f:
        f.write(text)
    with open(os.path.join(OUT, name + ".expected"), "w") as f:
        for b, x, y, v in points:
            f.write("%d %.9g %.9g %.9g\n" % (b, float(x), float(y), float(v)))
    CASES.append((name, mode, xylib))


def grid(xmin, step, n):
    return [f32(f32(xmin) + f32(i) * f32(step)) for i in range(n)]


def uxd_files():
    # xylib reads "_START" (not "_2THETA") and needs "_DRIVE" in the header.
    head = "; Quartz, Cu K-alpha\n_FILEVERSION=1\n_DRIVE=COUPLED\n_START=10.00\n_STEPSIZE=0.02\n_STEPTIME=2.0\n"
    n = 40
    y = counts(n, 1)
    x = grid(10.0, 0.02, n)
    rows = lambda var: [(1, a, b, var(b)) for a, b in zip(x, y)]
    blank = "".join(" ".join("%d" % v for v in y[k:k + 8]) + "\n" for k in range(0, n, 8))
    write("uxd_counts_blank.uxd", head + "_COUNTS\n" + blank, "SOCABIM", "uxd", rows(lambda b: f32(abs(b))))
    tab = "".join("\t".join("%d" % v for v in y[k:k + 5]) + "\n" for k in range(0, n, 5))
    write("uxd_cps_tab.uxd", head + "_CPS\n" + tab, "SOCABIM", "uxd", rows(lambda b: f32(abs(b)) / f32(2.0)))
    semi = "".join("%d;\n" % v for v in y)
    write("uxd_counts_semicolon.uxd", head + "_COUNTS\n" + semi, "SOCABIM", "uxd", rows(lambda b: f32(abs(b))))
    two = "".join("%.2f %d\n" % (10 + 0.02 * i, v) for i, v in enumerate(y))
    write("uxd_2thetacounts_blank.uxd", head + "_2THETACOUNTS\n" + two, "SOCABIM", "uxd",
          rows(lambda b: f32(abs(b))))
    two_tab = "".join("%.2f\t%d\n" % (10 + 0.02 * i, v) for i, v in enumerate(y))
    write("uxd_2thetacounts_tab.uxd", head + "_2THETACOUNTS\n" + two_tab, "SOCABIM", "uxd",
          rows(lambda b: f32(abs(b))))
    # No "_START" and no "_STEPSIZE": the 2theta column, rounded to four
    # decimals, gives the first angle and the step over the whole scan.
    head = ("; DIFFRAC export\r\n_FILEVERSION=1\r\n_SAMPLE='Al2O3 plate'\r\n_WL1=1.540600\r\n"
            "; (Data for Range number 1)\r\n_DRIVE='COUPLED'\r\n_STEPTIME=0.5\r\n")
    angles = ["%.4f" % (20 + 0.0102 * i) for i in range(n)]
    step = f32((f32(angles[-1]) - f32(angles[0])) / f32(n - 1))
    cols = "".join("%s\t%d\r\n" % (a, v) for a, v in zip(angles, y))
    write("uxd_2thetacounts_no_range.uxd", head + "_2THETACOUNTS\r\n" + cols, "SOCABIM", "uxd",
          [(1, f32(f32(angles[0]) + f32(i) * step), b, f32(b)) for i, b in enumerate(y)])


def uxd_disagreements():
    """Files on which xylib reads otherwise than the format's rules; the test
    names each and follows the rules. Their xylib output is kept all the same."""
    n = 30
    y = counts(n, 15)
    x = grid(10.0, 0.02, n)
    rows = [(1, a, b, abs(b)) for a, b in zip(x, y)]
    # "_2THETA" gives the start; xylib takes only "_START" and begins at 0.
    head = "; Quartz\n_DRIVE=COUPLED\n_2THETA=10.00\n_STEPSIZE=0.02\n"
    write("uxd_2theta_key.uxd", head + "_COUNTS\n" + "".join("%d\n" % v for v in y), "SOCABIM", "-", rows)
    DISAGREE.append(("uxd_2theta_key.uxd", "uxd"))
    # Several counts a line separated by ";": xylib keeps the first of each line.
    head = "; Quartz\n_DRIVE=COUPLED\n_START=10.00\n_STEPSIZE=0.02\n"
    semi = "".join(";".join("%d" % v for v in y[k:k + 3]) + "\n" for k in range(0, n, 3))
    write("uxd_counts_semicolons.uxd", head + "_COUNTS\n" + semi, "SOCABIM", "-", rows)
    DISAGREE.append(("uxd_counts_semicolons.uxd", "uxd"))


def udf_file():
    n = 61  # INT(60 + 1.2)
    y = counts(n, 2, 1000)
    text = ("SampleIdent,Quartz ,/\nTitle1,UDF reference,/\nLabdaAlpha1,          1.54060,/\n"
            "LabdaAlpha2,          1.54439,/\nRatioAlpha21,0.50000,/\nDataAngleRange,  20.0000,  21.2000,/\n"
            "ScanStepSize,    0.020,/\nScanType,CONTINUOUS,/\nRawScan\n")
    for k in range(0, n, 8):
        part = y[k:k + 8]
        text += ",".join("%8d" % v for v in part) + ("/\n" if k + 8 >= n else ",\n")
    q = int(f32(f32(f32(21.2) - f32(20.0)) / f32(0.02)) + f32(1.2))
    assert q == n, q
    write("philips.udf", text, "PANALYTICAL", "philips_udf",
          [(1, a, b, abs(b)) for a, b in zip(grid(20.0, 0.02, n), y)])


def xrdml_file(name, scans, n=30, listed=False):
    """`listed`: the 2theta axis as the list of the positions of the counts,
    at a step that grows along the scan, as for a scan of no constant step."""
    positions = ["%.4f" % (15.0 + 0.02 * i + 0.0004 * i * i) for i in range(n)]
    axis = ('          <listPositions>%s</listPositions>\n' % " ".join(positions) if listed else
            '          <startPosition>15.00</startPosition>\n'
            '          <endPosition>15.58</endPosition>\n')
    text = ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<xrdMeasurements xmlns="http://www.xrdml.com/XRDMeasurement/1.0">\n'
            '  <xrdMeasurement measurementType="Scan" status="Completed">\n'
            '    <usedWavelength intended="K-Alpha 1">\n'
            '      <kAlpha1 unit="Angstrom">1.5405980</kAlpha1>\n'
            '      <kAlpha2 unit="Angstrom">1.5444260</kAlpha2>\n'
            '      <kBeta unit="Angstrom">1.3922500</kBeta>\n'
            '      <ratioKAlpha2KAlpha1>0.5000</ratioKAlpha2KAlpha1>\n'
            '    </usedWavelength>\n')
    total = [0] * n
    for s in range(scans):
        c = counts(n, 3 + s)
        total = [a + b for a, b in zip(total, c)]
        text += ('    <scan appendNumber="%d" mode="Continuous" scanAxis="Gonio" status="Completed">\n'
                 '      <dataPoints>\n'
                 '        <positions axis="2Theta" unit="deg">\n' + axis +
                 '        </positions>\n'
                 '        <commonCountingTime unit="seconds">1.0</commonCountingTime>\n'
                 '        <intensities unit="counts">%s</intensities>\n'
                 '      </dataPoints>\n'
                 '    </scan>\n') % (s, " ".join(str(v) for v in c))
    text += "  </xrdMeasurement>\n</xrdMeasurements>\n"
    step = f32(f32(f32(15.58) - f32(15.0)) / f32(n - 1))
    x = [f32(v) for v in positions] if listed else grid(15.0, step, n)
    write(name, text, "PANALYTICAL", "xrdml", [(1, a, b, abs(b)) for a, b in zip(x, total)])


def dmc_files():
    n = 41
    y = counts(n, 5, 2000)
    head = "Y2O3, 1.5 K, DMC\nlambda 2.4500\n  5.000  0.100  9.000\n"
    block = "".join("".join("%8.1f" % v for v in y[k:k + 10]) + "\n" for k in range(0, n, 10))
    x = grid(5.0, 0.1, n)
    write("dmc.dat", head + block, "DMC", "riet7", [(1, a, b, abs(b)) for a, b in zip(x, y)])
    sd = [f32(np.sqrt(v)) for v in y]
    sblock = "".join("".join("%8.2f" % v for v in sd[k:k + 10]) + "\n" for k in range(0, n, 10))
    write("dmc_sigma.dat", head + block + sblock, "DMC", "-",
          [(1, a, b, f32(f32("%.2f" % s) * f32("%.2f" % s))) for a, b, s in zip(x, y, sd)])


def csv_file():
    n = 50
    y = counts(n, 6)
    xs = ["%.4f" % (30 + 0.0167 * i) for i in range(n)]
    text = ("[Measurement conditions]\nTitle 1,CSV reference\nK-Alpha1 wavelength,1.5405980\n"
            "K-Alpha2 wavelength,1.5444260\nRatio K-Alpha2/K-Alpha1,0.5\nData angle range,30.0000,30.8183\n"
            "Scan step size,0.0167\nNo. of points,%d\n[Scan points]\nAngle,Intensity\n" % n)
    text += "".join("%s,%d\n" % (a, b) for a, b in zip(xs, y))
    write("panalytical.csv", text, "PANALYTICAL", "text", [(1, f32(a), b, abs(b)) for a, b in zip(xs, y)])


def gsas_files():
    # Constant wavelength STD, coefficients 1000 and 5: 10.0 degrees, steps of 0.05.
    n = 45
    y = counts(n, 7)
    c = [(i % 4) for i in range(n)]  # counter 0 written blank every fourth point
    body = ""
    for k in range(0, n, 10):
        body += "".join(("  " if c[i] == 0 and i % 8 == 0 else "%2d" % c[i]) + "%6d" % y[i]
                        for i in range(k, min(k + 10, n))) + "\n"
    text = "GSAS reference, constant wavelength\nBANK 1 %d %d CONST 1000.00 5.00 0 0 STD\n" % (n, (n + 9) // 10)
    start, step = f32(f32(1000) / f32(100)), f32(f32(5) / f32(100))
    write("gsas_cw.gsa", text + body, "GSAS", "-",
          [(1, f32(start + f32(i) * step), y[i], f32(abs(y[i])) / f32(max(c[i], 1))) for i in range(n)])
    # Two banks, time of flight; bank 2 in ESD pairs.
    n1, n2 = 30, 35
    y1, y2 = counts(n1, 8), counts(n2, 9)
    s2 = ["%.1f" % (1 + 0.5 * (i % 7)) for i in range(n2)]
    text = "GSAS reference, two banks\nInstrument parameters test.prm\n"
    text += "BANK 1 %d %d CONST 1000.0 5.0 0 0 STD\n" % (n1, 3)
    text += "".join("".join("%8d" % v for v in y1[k:k + 10]) + "\n" for k in range(0, n1, 10))
    text += "BANK 2 %d %d CONST 2000.0 8.0 0 0 ESD\n" % (n2, 7)
    text += "".join("".join("%8d%8s" % (y2[i], s2[i]) for i in range(k, min(k + 5, n2))) + "\n" for k in range(0, n2, 5))
    write("gsas_tof_bank2.gsa", text, "GSASTOF2", "-",
          [(1, f32(f32(2000) + f32(i) * f32(8)), y2[i], f32(s2[i]) * f32(s2[i])) for i in range(n2)])
    # ALT RALF, 100 points: 99.
    n = 100
    X = [32000 + 32 * (3 * i + i % 2) for i in range(n)]  # uneven bins of 2 and 4
    Y = ["%.1f" % (40 + (i * 13) % 29) for i in range(n)]
    S = ["%.1f" % (1 + (i % 5) * 0.5) for i in range(n)]
    text = "GSAS reference, RALF\nBANK 1 %d %d RALF 32000 96 0 0 ALT\n" % (n, 25)
    text += "".join("".join("%8d%7s%5s" % (X[i], Y[i], S[i]) for i in range(k, k + 4)) + "\n" for k in range(0, n, 4))
    rows = []
    for i in range(n - 1):
        x0, x1 = f32(f32(X[i]) / f32(32)), f32(f32(X[i + 1]) / f32(32))
        fac = f32(f32(1000) / f32(x1 - x0))
        s = f32(f32(S[i]) * fac)
        rows.append((1, x0, f32(f32(Y[i]) * fac), f32(s * s)))
    write("gsas_ralf.gsa", text, "GSASTOF", "-", rows)
    # The same bank with the intensities and deviations written without a
    # decimal point, four implied decimals (F7.4, F5.4), the fields touching.
    YI = [int(round(float(v) * 10000)) for v in Y]
    SI = [int(round(float(v) * 10000)) for v in S]
    text = "GSAS reference, RALF, implied decimals\nBANK 1 %d %d RALF 32000 96 0 0 ALT\n" % (n, 25)
    text += "".join("".join("%8d%7d%5d" % (X[i], YI[i], SI[i]) for i in range(k, k + 4)) + "\n"
                    for k in range(0, n, 4))
    rows = []
    for i in range(n - 1):
        x0, x1 = f32(f32(X[i]) / f32(32)), f32(f32(X[i + 1]) / f32(32))
        fac = f32(f32(1000) / f32(x1 - x0))
        s = f32(f32(SI[i] / 10000) * fac)
        rows.append((1, x0, f32(f32(YI[i] / 10000) * fac), f32(s * s)))
    write("gsas_ralf_implied.gsa", text, "GSASTOF", "-", rows)
    # GSAS-II's FXYE bank, binning "CONS": x in hundredths of a degree, free
    # format, a blank line among the points.
    n = 40
    y = counts(n, 10)
    s = ["%.3f" % (1.5 + 0.25 * (i % 6)) for i in range(n)]
    text = "GSAS-II reference, FXYE\nInstrument parameter file:reference.prm\n"
    text += "BANK 1 %d %d CONS %.2f %.2f 0 0 FXYE\n" % (n, n, 1250.0, 2.5)
    text += "".join("%15.6g %15.6g %15s\n" % (1250.0 + 2.5 * i, y[i], s[i]) + ("\n" if i == 19 else "")
                    for i in range(n))
    write("gsas2_cw.fxye", text, "GSAS", "-",
          [(1, f32(f32("%.6g" % (1250.0 + 2.5 * i)) / f32(100)), y[i], f32(s[i]) * f32(s[i])) for i in range(n)])


def y5r_file():
    n = 57
    y = counts(n, 10)
    cells = [1 + i % 3 for i in range(n)]
    l4 = list(" " * 112)
    for col, t in ((1, "     250000.0"), (24, "   12500"), (77, "       50"), (86, "    4.000"), (104, "    4.200")):
        l4[col - 1:col - 1 + len(t)] = t
    text = "Y5R run 1234\nNickel powder\n4.2 K\n" + "".join(l4) + "\n%4d\n" % n
    text += "".join("".join("%2d%8d" % (cells[i], y[i]) for i in range(k, min(k + 10, n))) + "\n" for k in range(0, n, 10))
    text += "  end\n"
    write("y5r.dat", text, "Y5R", "-",
          [(1, a, y[i], f32(abs(y[i])) / f32(cells[i])) for i, a in enumerate(grid(12.5, 0.05, n))])


def cell_count_files():
    # Current format, step 0.05: 200 full lines and the marker give 1990 points; c = 2.
    lines = 200
    y = counts(10 * lines, 11)
    cells = [i % 3 for i in range(10 * lines)]
    text = "Cell counts reference\n" + " " * 16 + "   0.050\n" + "  10.000\n" + "  20000.  10000.\n"
    text += "".join("".join("%2d%6d" % (cells[i], y[i]) for i in range(k, k + 10)) + "\n" for k in range(0, 10 * lines, 10))
    text += " 0 -1000 0     0\n"
    x = grid(10.0, 0.05, 1990)
    write("cells_y5k.dat", text, "Y5K", "-",
          [(1, x[i], y[i], f32(f32(2.0) * f32(abs(y[i]))) / f32(max(cells[i], 1))) for i in range(1990)])
    # Old format: 10, 0.1, 20 give 101 points.
    n = 101
    y = counts(n, 12)
    cells = [(i + 1) % 3 for i in range(n)]
    text = "  10.0  0.1\n  20.0\n"
    text += "".join("".join("%2d%6d" % (cells[i], y[i]) for i in range(k, min(k + 10, n))) + "\n" for k in range(0, n, 10))
    write("cells_old.dat", text, "Y5KOLD", "-",
          [(1, a, y[i], f32(abs(y[i])) / f32(max(cells[i], 1))) for i, a in enumerate(grid(10.0, 0.1, n))])


def nls_file():
    n = 33  # INT(32 + 1.5)
    y = counts(n, 13)
    sd = ["%.2f" % (0 if i == 3 else 1.5 + 0.25 * (i % 6)) for i in range(n)]
    text = "! NLS reference, corundum\n! second comment\n   5.00   0.04   6.28\n"
    for k in range(0, n, 10):
        text += "".join("%8d" % v for v in y[k:k + 10]) + "\n" + "".join("%8s" % v for v in sd[k:k + 10]) + "\n"
    var = [f32(1.0) if f32(s) < f32(1e-5) else f32(f32(s) * f32(s)) for s in sd]
    write("nls.dat", text, "NLS", "-", [(1, a, y[i], var[i]) for i, a in enumerate(grid(5.0, 0.04, n))])


def jcp_file():
    n = 48  # the last line holds three points
    y = counts(n, 14)
    text = ("##TITLE= JCP reference\n##JCAMP-DX= 4.24\n##$WAVELENGTH ALPHA1=1.54060\n##$WAVELENGTH ALPHA2=1.54439\n"
            "##$INTENSITY RATIO ALPHA2/ALPHA1=0.5\n## FIRSTX=20.000\n## LASTX= 20.940\n## DELTAX=0.020\n"
            "## NPOINTS=%d\n## XYDATA= X++<Y..Y>\n" % n)
    rows = []
    for k in range(0, n, 5):
        x0 = "%9.3f" % (20 + 0.02 * k)
        vals = [y[i] if i < n else 0 for i in range(k, k + 5)]
        text += x0 + " " + "".join("%11.3f" % v for v in vals) + "\n"
        for j in range(5):
            if k + j < n:
                rows.append((1, f32(f32(x0) + f32(j) * f32(0.02)), y[k + j], abs(y[k + j])))
    text += "## END=\n"
    write("panalytical.jcp", text, "PANALYTICAL", "-", rows)


def time_variable_file():
    n = 31  # INT(30 + 1.5)
    t = [1 + (i % 3) for i in range(n)]
    y = [100 * ti + (i * 7) % 13 for i, ti in enumerate(t)]
    text = "Time variable reference\nline 2\nline 3\nline 4\n  10.00  0.02  10.60\n"
    text += "".join("".join("%6.1f%10d" % (t[i], y[i]) for i in range(k, min(k + 5, n))) + "\n" for k in range(0, n, 5))
    mean = f32(sum(t) / n)
    # Brought to the mean time T: y = c T/t, and the variance of the counts
    # so scaled, c (T/t)^2 (the ratio T/t formed first, in single precision).
    ratio = [f32(mean / f32(t[i])) for i in range(n)]
    ys = [f32(f32(y[i]) * ratio[i]) for i in range(n)]
    var = [f32(abs(ys[i]) * ratio[i]) for i in range(n)]
    for i in range(n):
        assert abs(var[i] - y[i] * (mean / t[i]) ** 2) <= 1e-5 * var[i]
    write("time_variable.dat", text, "TIMEVARIABLE", "-",
          [(1, a, ys[i], var[i]) for i, a in enumerate(grid(10.0, 0.02, n))])


def isis_file():
    text = "HRPD reference run\n"
    rows = []
    for b, n in ((1, 40), (2, 30), (3, 25)):
        text += "BANK %d %d %d SLOG 10000 100000 0.0005 0 FXYE\n" % (b, n, n)
        for i in range(n):
            x = "%.1f" % (10000 * b + 12.5 * i * b)
            yv = "%.4f" % (0.2 + 0.01 * ((i * 7) % 17))
            sv = "%.4f" % (0.01 + 0.001 * (i % 9))
            text += "%s %s %s\n" % (x, yv, sv)
            v = f32(f32(sv) * f32(1000)) ** 2
            rows.append((b, f32(x), f32(f32(yv) * f32(1000)), v if v >= f32(0.1) else f32(1000)))
    write("isis_three_banks.txt", text, "ISIS", "-", rows)


def main():
    os.makedirs(OUT, exist_ok=True)
    uxd_files()
    uxd_disagreements()
    udf_file()
    xrdml_file("xrdml_one.xrdml", 1)
    xrdml_file("xrdml_three.xrdml", 3)
    xrdml_file("xrdml_list.xrdml", 2, listed=True)
    dmc_files()
    csv_file()
    gsas_files()
    y5r_file()
    cell_count_files()
    nls_file()
    jcp_file()
    time_variable_file()
    isis_file()
    for name, mode, xylib in CASES + [(a, "", b) for a, b in DISAGREE]:
        if xylib == "-":
            continue
        out = os.path.join(OUT, "%s.%s.txt" % (name, xylib))
        subprocess.run(["xyconv", "-s", "-t", xylib, os.path.join(OUT, name), out], check=True,
                       stdout=subprocess.DEVNULL)
        with open(out) as f:
            pts = [l for l in f if l.strip() and not l.startswith("#")]
        blocks = sum(1 for l in open(out) if l.startswith("### block"))
        print("%-28s xylib %-12s %4d points%s%s" % (name, xylib, len(pts), " in %d blocks" % blocks if blocks else "",
                                                  ", otherwise than the format" if not mode else ""))
    with open(os.path.join(OUT, "cases.txt"), "w") as f:
        f.write("# Generated by gen_reader_references.py: file, mode, xylib type.\n")
        f.write("".join("%s %s %s\n" % c for c in CASES))


if __name__ == "__main__":
    main()
