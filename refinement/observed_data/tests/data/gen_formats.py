#!/usr/bin/python3
"""Writes the small fixtures of the newer pattern formats into formats/, the
expected values that numpy gives for the RALF banks (formats/*_expected.txt),
and, for the formats the xylib library reads, its conversion of each fixture
(formats/*.xylib, made with xyconv from Debian's libxy-bin). Run from this
directory; the tests never need numpy or xylib. With --check the files are
written to a scratch directory and compared with the committed ones."""
import os
import shutil
import subprocess
import sys
import tempfile

try:
    import numpy as np
except ImportError:
    sys.exit(77)

OUT = "formats"


def write(name, text):
    with open(os.path.join(OUT, name), "w", newline="\n") as f:
        f.write(text)


def rows(values, per_line, fmt):
    return "".join("".join(fmt.format(v) for v in values[i:i + per_line]) + "\n"
                   for i in range(0, len(values), per_line))


def fixtures(limit_points=101):
    # ---- Multi-bank time of flight (Ins 14) --------------------------------
    write("tof_two.dat", "GEM test sample T=300.0K\n"
          "Instrument: GEM\nRun number : GEM 12345\nsome comment\n"
          "BANK 1\n1000.0 1.5 0.1\n# comment\n1010.0 2.0 0.2\n1020.0 3.0 0.3\n"
          "BANK 2\n2000.0 5.0 0.5\n2020.0 6.0 0.6\n")
    t = np.array([1000.0, 1008.0, 1020.0, 1036.0, 1050.0])
    y = np.array([2.0, 3.0, 5.0, 4.0, 1.0])
    s = np.array([0.2, 0.3, 0.4, 0.3, 0.1])
    write("tof_ralf.dat", "RALF bank\nfac_y 1000.0\nBANK 1 RALF\n" +
          "".join("{:.1f} {:.2f} {:.2f}\n".format(*r) for r in zip(t, y, s)))
    w = np.diff(t)
    ey = 1000.0 * y[:-1] / w
    ev = (1000.0 * s[:-1]) ** 2 / w ** 2
    write("tof_ralf_expected.txt", "".join("{:.4f} {:.8e} {:.8e}\n".format(*r) for r in zip(t[:-1], ey, ev)))
    write("tof_zero_sigma.dat", "no sigma\nTEMP2 295.0\nBANK 1\n1000 5 0\n1010 6 0\n1020 7 0\n")
    write("tof_notemp.dat", "plain title\nTSAMP 12.5\nBANK 1\n1000 5 1\n1010 6 1\n")

    # ---- PANalytical csv and JCP (Ins 13) -----------------------------------
    csv = ("Title 1,Corundum test\nK-Alpha1 wavelength,1.54060\nK-Alpha2 wavelength,1.54443\n"
           "Ratio K-Alpha2/K-Alpha1,0.5\nData angle range,10.0000,10.0800\nScan step size,0.020\n"
           "No. of points,5\n[Scan points]\nAngle,Intensity\n10.00,153\n10.02 160\n10.04,0\n10.06,250\n10.08,7\n")
    for ext in (".csv", ".Csv", ".CSv", ".csV"):
        write("pan" + ext, csv)
    def jcp(lastx):
        recs = "".join("{:9.3f} {:11.3f}{:11.3f}{:11.3f}{:11.3f}{:11.3f}\n".format(
            10.0 + 0.1 * k, *[float(5 * k + j + 1) for j in range(5)]) for k in range(3))
        return ("## TITLE= JCP test\n##$WAVELENGTH ALPHA1= 1.5406\n## FIRSTX= 10.0\n" + lastx +
                "## DELTAX= 0.02\n## NPOINTS= 12\n## XYDATA= X++<Y..Y>\n" + recs + "## END=\n")
    write("pan.jcp", jcp("## LASTX= 10.22\n"))
    write("pan_nolast.jcp", jcp("## LASTX=10.22\n"))

    # ---- Multi-detector formats (Ins 1 to 6, -4) ---------------------------
    pairs = [(2, 100.0), (0, 0.0), (3, 300.0), (1, 50.0)]
    write("code1.dat", " 10.0 0.1 10.3\n" + "".join("{:2d}{:6.0f}".format(*p) for p in pairs) + "\n")
    recs = "".join("{:7.3f}".format(2.5 + 1.0 * r) + "".join("{:6.0f}".format(10 * r + c + 1) for c in range(10)) + "\n"
                   for r in range(40))
    write("code2.dat", "12-JAN-86\ncode 2 title\n 7 4321\nline four\nline five\n" + recs)
    write("code3.dat", "    1\n ident-one-18-chars ident-ten title of code 3\n 1 5678\n" +
          "{:13.0f}{:9.0f} ".format(100000, 2000) +
          "".join("{:8.3f} ".format(v) for v in (20.0, 0.0, 1.0, 2.0, 3.0, 4.0, 0.1, 5.0, 6.0, 4.2)) + "\n" +
          "  20 points of code 3\n" +
          "".join("".join("{:2d}{:8.0f}".format(1 + (i % 2), 100.0 + i) for i in range(10 * r, 10 * r + 10)) + "\n"
                  for r in range(2)) + "         0\n")
    write("code4_zero.dat", "NLS title\n 10.0 0.1 10.3\n" +
          "".join("{:8.0f}".format(v) for v in (0, 100, 200, 300)) + "\n" +
          "".join("{:8.1f}".format(v) for v in (0, 10, 0, 17.3)) + "\n")
    def nls(date, layout):
        head = "{:<5s}{:<56s}\n".format(date, "dated NLS title") + "second title\n" + \
               "{:8d}{:8.0f}{:10.0f}\n".format(3, 1000, 60) + "".join("{:8.2f}".format(v) for v in (20, 0.5, 0, 0, 0, 0)) + "\n"
        data = "".join(layout.format(y, sd) + "\n" for y, sd in ((100.0, 10.0), (400.0, 20.0), (0.0, 1.0)))
        return head + data
    write("codem4_oct85.dat", nls("OCT85", " " * 24 + "{:7.0f} {:7.0f}"))
    write("codem4_feb86.dat", nls("FEB86", " " * 24 + "{:7.0f} {:7.0f}"))
    write("codem4_aug86.dat", nls("AUG86", " " * 51 + "{:10.0f} {:10.0f}"))
    write("codem4_bad.dat", nls("MAY99", " " * 24 + "{:7.0f} {:7.0f}"))
    write("code5.dat", "H71 title\nsecond\nthird\n! comment line\n 4 1.5 2.0 0 0 0\n 10.0 0.1 10.3\n 10 20 30 40\n")
    write("code5_sigma.dat", "t1\nt2\nt3\n 3 1.5 2.0 1 1000 500\n 10.0 0.1 10.2\n 0 20 30\n 0 2 3\n")
    recs6 = "".join("".join("{:2d}{:6.0f}".format(1, 10.0 * r + c) for c in range(10)) + "\n" for r in range(3))
    write("code6.dat", "Y8R title TSAMP 4.2\n" + " " * 16 + "{:8.3f}\n".format(0.1) + "{:8.3f}\n".format(5.0) +
          "{:8.0f}{:8.0f}\n".format(1000, 0) + recs6 + "{:2d}{:6.0f}\n".format(0, -1000))

    # ---- UXD (Ins 9) -------------------------------------------------------
    uxd_head = ("; UXD test\n_FILEVERSION=1\n_WL1=1.54056\n; (Data for Range number 1)\n_DRIVE='COUPLED'\n"
                "_STEPTIME=2.0\n_STEPSIZE=0.02\n_STEPMODE='C'\n_START=10.0\n_2THETA=10.0\n")
    write("counts8.uxd", uxd_head + "_STEPCOUNT=16\n_COUNTS\n" + rows(list(range(1, 17)), 8, " {:d}"))
    write("cps.uxd", uxd_head + "_STEPCOUNT=3\n_CPS\n 1.5 2.5 0\n")
    write("tabs.uxd", uxd_head + "_STEPCOUNT=6\n_2THETACOUNTS\n" +
          "10.00\t1\t2\t3\n10.06\t4\t5\t6\n")
    write("thetacps.uxd", uxd_head + "_STEPCOUNT=3\n_2THETACPS\n10.00 5\n10.02 0\n10.04 0.25\n")
    write("tworanges.uxd", uxd_head + "_STEPCOUNT=3\n_2THETACOUNTS\n10.00 7\n10.02 8\n10.04 9\n"
          "; (Data for Range number 2)\n_2THETA=20.0\n_COUNTS\n 99 99\n")
    write("comma2.uxd", "_START=10.0\n_STEPSIZE=0.02\n_COUNTS\n11,12\n13,14\n")
    write("bigcount.uxd", "_START=10.0\n_STEPSIZE=0.02\n_STEPCOUNT=5000\n_COUNTS\n1 2\n")
    write("noequal.uxd", "_START 10.0\n_COUNTS\n1 2\n")

    # ---- GSAS (Ins 12) -----------------------------------------------------
    def bank(*items):
        return "BANK " + " ".join(str(i) for i in items)
    cw = [(1, 100.0 + i) if i != 2 else (0, 0.0) for i in range(12)]
    write("cw_std.gsa", "GSAS CW test\n" + bank(1, 12, 2, "CONST", 1000, 5, 0, 0, "STD").ljust(80) + "\n" +
          rows(["{:2d}{:6.0f}".format(*p) for p in cw], 10, "{}"))
    write("tof_std.gsa", "GSAS TOF test\n" + bank(1, 5, 1, "CONST", 2000, 10, 0, 0) + "\n" +
          rows([50.0, 60.0, 70.0, 80.0, 90.0], 10, "{:8.0f}"))
    esd = [(1500.0 + 1000.0 * i, 10.0 * (i + 1), 2.0 if i != 3 else 0.0) for i in range(20)]
    write("esd.gsa", "GSAS ESD test\n" + bank(1, 20, 4, "CONST", 1500, 1000, 0, 0, "ESD") + "\n" +
          rows(["{:8.0f}{:8.0f}".format(y, s) for _, y, s in esd], 5, "{}"))
    tr = np.array([32000.0, 32640.0, 33600.0, 34880.0, 36480.0])
    yr = np.array([0.5, 0.75, 1.0, 0.8, 0.2])
    sr = np.array([0.05, 0.07, 0.08, 0.06, 0.02])
    write("ralf.gsa", "GSAS RALF test\n" + bank(1, 5, 2, "RALF", 32000, 640, 0, 0, "ALT") + "\n" +
          rows(["{:8.0f}{:7.4f}{:5.3f}".format(*r) for r in zip(tr, yr, sr)], 4, "{}"))
    xr = tr / 32.0
    wr = np.diff(xr)
    write("ralf_gsa_expected.txt", "".join("{:.6f} {:.8e} {:.8e}\n".format(*r) for r in zip(
        xr[:-1], 1000.0 * yr[:-1] / wr, (1000.0 * sr[:-1] / wr) ** 2)))
    write("two_banks.gsa", "two banks\n" + bank(1, 3, 1, "CONST", 1000, 5, 0, 0, "STD") + "\n" +
          " 1   10. 1   20. 1   30.\n" + bank(2, 2, 1, "CONST", 2000, 10, 0, 0, "STD") + "\n" + " 2   40. 2   60.\n")
    write("bank8.gsa", "".join("comment {}\n".format(i) for i in range(1, 8)) + bank(1, 2, 1, "CONST", 1000, 5, 0, 0) +
          "\n 1   10. 1   20.\n")
    write("dattyp.gsa", "title\n" + bank(1, 2, 1, "CONST", 1000, 5, 0, 0, "OTHER") + "\n 1 2 3 4\n")
    write("badword.gsa", "title\n" + bank(1, "x12", 1, "CONST", 1000, 5, 0, 0) + "\n")

    # ---- XRDML (Ins 13) ----------------------------------------------------
    def xrdml(start, end, scans):
        body = ""
        for k, counts in enumerate(scans):
            body += ('  <scan appendNumber="{}" mode="Continuous" scanAxis="Gonio" status="Completed">\n'
                     '   <dataPoints>\n    <positions axis="2Theta" unit="deg">\n'
                     '     <startPosition>{:.4f}</startPosition>\n     <endPosition>{:.4f}</endPosition>\n'
                     '    </positions>\n    <commonCountingTime unit="seconds">1.00</commonCountingTime>\n'
                     '    <intensities unit="counts">{}</intensities>\n   </dataPoints>\n  </scan>\n'
                     ).format(k, start, end, " ".join(str(c) for c in counts))
        return ('<?xml version="1.0" encoding="UTF-8"?>\n<xrdMeasurements xmlns="http://www.xrdml.com/XRDMeasurement/1.3">\n'
                ' <xrdMeasurement measurementType="Scan" status="Completed">\n'
                '  <usedWavelength intended="K-Alpha 1">\n   <kAlpha1 unit="Angstrom">1.5405980</kAlpha1>\n'
                '  </usedWavelength>\n' + body + ' </xrdMeasurement>\n</xrdMeasurements>\n')
    rng = np.random.default_rng(7)
    three = [list(rng.integers(0, 500, 1000)) for _ in range(3)]
    three[0][5] = three[1][5] = three[2][5] = 0
    write("three.xrdml", xrdml(10.0, 90.0, three))
    write("three_sum.txt", "".join("{}\n".format(int(v)) for v in np.sum(three, axis=0)))
    write("step.xrdml", xrdml(10.0, 90.0, [list(range(4001))]))
    write("short.xrdml", xrdml(10.0, 20.0, [[1, 2, 3], [4, 5]]))
    write("one.xrdml", xrdml(10.0, 20.0, [[7]]))
    write("noclose.xrdml", xrdml(10.0, 20.0, [[1, 2]]).replace("</endPosition>", ""))

    # ---- UDF (Ins 13) ------------------------------------------------------
    counts = [int(v) for v in rng.integers(0, 2000, 3501)]
    counts[3] = 0
    def udf(step_first):
        rng_line = "DataAngleRange,  10.0000,  80.0000,/\n"
        step_line = "ScanStepSize,    0.0200,/\n"
        head = "SampleIdent,udf test ,/\nLabdaAlpha1,          1.54060,/\nRatioAlpha21,0.50000,/\n"
        head += (step_line + rng_line) if step_first else (rng_line + step_line)
        data = ""
        for i in range(0, len(counts), 8):
            chunk = counts[i:i + 8]
            data += ",".join("{:8d}".format(c) for c in chunk) + ("/" if i + 8 >= len(counts) else ",") + "\n"
        return head + "RawScan\n" + data
    write("scan.udf", udf(False))
    write("stepfirst.udf", udf(True))
    write("scan_counts.txt", "".join("{}\n".format(c) for c in counts))
    write("short.udf", "DataAngleRange,  10.0000,  10.1000,/\nScanStepSize,    0.0200,/\nRawScan\n"
          "      10,      20,      30/\n")

    # ---- One point beyond MaxPOINT 100 (the point limit is 99) --------------
    n = limit_points
    write("limit_tof.dat", "title\nBANK 1\n" + "".join("{} 5 1\n".format(1000 + i) for i in range(n)))
    write("limit.csv", "No. of points,{}\n[Scan points]\nAngle,Intensity\n".format(n) +
          "".join("{:.2f},5\n".format(10 + 0.02 * i) for i in range(n)))
    write("limit.jcp", "## DELTAX= 0.02\n## NPOINTS= {}\n## END=\n".format(n))
    write("limit_code1.dat", " 10.0 0.1 {:.1f}\n".format(10.0 + 0.1 * (n - 1)) + rows(["{:2d}{:6.0f}".format(1, 5)] * n, 10, "{}"))
    write("limit.uxd", "_START=10.0\n_STEPSIZE=0.02\n_COUNTS\n" + rows([5] * n, 8, " {}"))
    write("limit.gsa", "t\n" + bank(1, n, 11, "CONST", 1000, 5, 0, 0) + "\n" + rows(["{:2d}{:6.0f}".format(1, 5)] * n, 10, "{}"))
    write("limit.xrdml", xrdml(10.0, 12.0, [[5] * n]))
    write("limit.udf", "DataAngleRange,  10.0000,  12.0000,/\nScanStepSize,    0.0200,/\nRawScan\n" +
          "".join(",".join("{:8d}".format(5) for _ in range(8)) + ",\n" for _ in range(13)))


def xylib():
    """xylib's reading of the fixtures it knows, when xyconv is there."""
    if shutil.which("xyconv") is None:
        print("xyconv not found: the .xylib files are left as they are")
        return
    for name, kind in (("counts8.uxd", "uxd"), ("three.xrdml", "xrdml"),
                       ("step.xrdml", "xrdml"), ("scan.udf", "philips_udf")):
        out = subprocess.run(["xyconv", "-s", "-t", kind, os.path.join(OUT, name), "-"],
                             check=True, capture_output=True, text=True).stdout
        write(name + ".xylib", "".join(l + "\n" for l in out.splitlines() if l and not l.startswith("#")))


def main():
    global OUT
    os.chdir(os.path.dirname(os.path.abspath(__file__)))
    if "--check" in sys.argv:
        committed = OUT
        OUT = tempfile.mkdtemp()
        fixtures()
        bad = [f for f in sorted(os.listdir(OUT))
               if open(os.path.join(OUT, f)).read() != open(os.path.join(committed, f)).read()]
        print("differ:", bad) if bad else print("all fixtures as committed")
        sys.exit(1 if bad else 0)
    os.makedirs(OUT, exist_ok=True)
    fixtures()
    xylib()


if __name__ == "__main__":
    main()
