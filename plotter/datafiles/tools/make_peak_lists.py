#!/usr/bin/python3
"""Golden peak lists for the indexing programs, written from the layouts and
edit formats of the five files by this script alone (the programs DICVOL06,
ITO15 and TREOR90 are not at hand: the files follow the layouts only).

The fixture: 20 peaks (position, intensity, background in single
precision, from seed 130), a first profile "rutile_cu.dat" in "/data/xrd"
with the title "Rutile check CELL: 4.5940 4.5940 2.9590 90 90 90 SPGR:
P 42/m n m", instrument "XYDATA", scat_var "2theta", lambda 1.540599, the
x-space "----", Cu doublets (peak type 2), the clock at 3 July 2026
09:05:04. Writes, in tests/peak_lists (with --check: compares and exits 1
when any differs):
- peaks.txt: the fixture's peaks, "position intensity background" (%.9g);
- free.aps: the free format;
- q_velmor.sat: the dialog's presets;
- rutile_cu.dic: the presets with 12 lines used;
- rutile_cu.ito: the presets;
- rutile_cu.inp: cell edge 0, Beta_max 0 and figure of merit 0.
"""
import os
import sys

try:
    import numpy as np
except ImportError:
    sys.exit(77)

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "peak_lists")
f32 = np.float32


def F(v, w, d):
    """Fortran Fw.d of a value (single precision values passed as floats)."""
    s = "%.*f" % (d, v)
    if d == 0:
        s += "."
    if s.startswith("0.") and len(s) > w:
        s = s[1:]
    if s.startswith("-0.") and len(s) > w:
        s = "-" + s[2:]
    return "*" * w if len(s) > w else s.rjust(w)


def I(v, w):
    s = "%d" % v
    return "*" * w if len(s) > w else s.rjust(w)


def fixture():
    rng = np.random.default_rng(130)
    pos = np.sort(rng.uniform(20.0, 110.0, 20)).astype(f32)
    inten = rng.uniform(150.0, 20000.0, 20).astype(f32)
    back = rng.uniform(40.0, 120.0, 20).astype(f32)
    return [(float(a), float(b), float(c)) for a, b, c in zip(pos, inten, back)]


DATE = " 3/ 7/2026 at  9: 5: 4"
TITLE = "Rutile check CELL: 4.5940 4.5940 2.9590 90 90 90 SPGR: P 42/m n m"
L1 = float(f32(1.540599))
W1, W2, R = 1.540599, 1.54439, 0.5


def lines3(peaks):
    return ["".join(F(v, 15, 5) for v in p) for p in peaks]


def wave_header():
    return "! WAVE: " + "".join(" " + F(v, 8, 5) for v in (W1, W2, R))


def files():
    peaks = fixture()
    out = {"peaks.txt": "".join("%.9g %.9g %.9g\n" % p for p in peaks)}
    free = ["! Data file : /data/xrd/rutile_cu.dat", "! Format    : XYDATA",
            "! peak_position   peak_intensity    peak_background"] + lines3(peaks)
    c = TITLE.find("CELL:")
    s = TITLE.find("SPGR:")
    head = TITLE[:c].rstrip()
    cell = TITLE[c + 5:s].rstrip()  # trimmed at the end only
    lattice = TITLE[s + 5:].rstrip()
    wl = F(L1, 14, 5).rstrip()
    qv = ["! Input file for Q_VELMOR", "! created by Serapont-2006:" + DATE,
          "! Data file : /data/xrd/rutile_cu.dat", "TITLE " + head, "SPGR    " + lattice, "CELL    " + cell,
          "SHORT-OUTPUT", "CWTOL " + wl.rstrip() + "  " + "  0.300", "K_RANGE " + "   0.0  0.5    0.0  0.5    0.0  0.5",
          "K_DIV   " + "      100         100         100", "! peak_position  peak_intensity  peak_background",
          "2THETA_LIST  " + I(20, 5)] + lines3(peaks)
    t30 = TITLE[:30].rstrip()
    dic = ["# Input file for WDICVOL06", "# created by Serapont-2006:" + DATE, "! DATA FILE: rutile_cu.dat",
           "! INSTRM: XYDATA", wave_header(), " " + t30,
           "".join(" " + I(v, 3) for v in (12, 2, 1, 1, 1, 1, 0, 0)) + " " * 22 + "! N,ITYPE,JC,JT,JH,JO,JM,JTR",
           F(25, 6, 1) * 3 + F(0, 9, 1) + F(2500, 9, 1) + F(90, 6, 1) + F(125, 6, 1) + " " * 6 +
           "! AMAX,BMAX,CMAX,VOLMIN,VOLMAX,BEMIN,BEMAX",
           " " + F(1.540599, 8, 5) + "".join(" " + F(0, 8, 3) for _ in range(3)) + " " * 18 + "! WAVE,POIMOL,DENS,DELDEN",
           " " + F(0.03, 8, 3) + " " + F(10, 8, 3) + "".join(I(v, 4) for v in (0, 0, 1, 0, 2)) + " " * 16 +
           "! EPS,FOM, N_IMP, ZERO_search, ZERO_refinement, DICVOL06_OPTION, ISUP"]
    dic += [F(p[0], 14, 5) + F(p[1], 16, 3) + F(p[2], 16, 3) for p in peaks]
    ito = [t30, "0" + "0" + " " + "4" + I(0, 2) * 3 + F(3.0, 5, 2) + F(4.5, 5, 2) + F(1.540599, 10, 5) + I(0, 2) +
           "0" + "0" + "".join(I(v, 2) for v in (3, 6, 6, 6, 0)),
           F(0, 10, 5) + F(4, 10, 5) + F(14, 10, 5) + F(0, 10, 5)]
    ito += [F(p[0], 10, 5) for p in peaks] + ["0.0 ", "END"]
    inp = ["! DATA FILE: rutile_cu.dat", "! INSTRM: XYDATA", wave_header(), t30]
    inp += ["".join("  " + F(v, 12, 5) for v in p) for p in peaks]
    inp += [" ", "  CHOICE=3,", "  WAVE=" + F(1.540599, 8, 5) + ",", "  VOL=" + F(1500, 7, 0) + ",",
            "  CEM=" + F(20, 5, 0) + ",", "  END*"]
    for name, lines in (("free.aps", free), ("q_velmor.sat", qv), ("rutile_cu.dic", dic), ("rutile_cu.ito", ito),
                        ("rutile_cu.inp", inp)):
        out[name] = "".join(l + "\n" for l in lines)
    return out


def main():
    check = "--check" in sys.argv[1:]
    os.makedirs(OUT, exist_ok=True)
    bad = 0
    for name, text in files().items():
        path = os.path.join(OUT, name)
        if check:
            old = open(path).read() if os.path.exists(path) else None
            if old != text:
                print("differs:", name)
                bad = 1
        else:
            with open(path, "w") as f:
                f.write(text)
    sys.exit(bad)


if __name__ == "__main__":
    main()
