#!/usr/bin/python3
"""Calculated-profile files of the plotter's reader tests, written line by
line from the refinement program's two layouts, the fitted-profile,
intensity-list and G(r) layouts, with the values a reader must find.

Writes into tests/prf:
  *.prf, *.qkx, *.pai   the files (known values, see the table FILES below)
  expected.txt          per file: "file NAME", then "num FIELD TOL v1 v2 ...",
                        "text FIELD value" and "label K text" lines; a file
                        that must be refused has "refused MESSAGE-START"
  codes.txt             the packed reflection codes: phase, wavelength,
                        h, k, l, code (bit arithmetic of the layout)
and into tests/rutile:
  rutile_reference.txt  what a parser of the two layouts reads from the
                        committed rutile files written by zq2k: the header
                        values, the reflections and, per point column, the
                        printed values as integers (value x 10^decimals)
                        with their count, sum and FNV-1a digest
and into tests/data:
  prefs_golden.set      the preferences file of the start values (Linux)
With --check the files are compared with what the script would write.
"""
import math
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
TESTS = os.path.join(HERE, "..", "tests")
PRF = os.path.join(TESTS, "prf")
TAB = "\t"


# ---- edit formats -----------------------------------------------------------

def F(v, w, d):
    s = f"{v:{w}.{d}f}"
    if len(s) > w and s.startswith("-0."):
        s = "-" + s[2:]
    elif len(s) > w and s.startswith("0."):
        s = s[1:]
    return s if len(s) <= w else "*" * w


def I(v, w):
    s = f"{v:{w}d}"
    return s if len(s) <= w else "*" * w


def records(values, per_line, field):
    out = []
    for k in range(0, len(values), per_line):
        out.append("".join(field(v) for v in values[k:k + per_line]))
    return out


def decimals_for(ymax):
    return 4 if ymax < 1e2 else 3 if ymax < 1e3 else 2 if ymax < 1e4 else 1 if ymax < 1e5 else 0


# ---- packed codes -------------------------------------------------------------

def encode(p, w, h, k, l):
    field = p if p <= 8 else p - 8
    m = (field << 27) + (w << 24) + ((h + 128) << 16) + ((k + 128) << 8) + (l + 128)
    return m if p <= 8 else -m


def shift(x, g1, g8, g9):
    t = np.radians(np.asarray(x, dtype=np.float64) / 2.0)
    return g1 + g8 * np.cos(t) + g9 * np.sin(t)


def title_line(title, cell=(4.5, 4.5, 3.0, 90.0, 90.0, 90.0), group="P 1", temp=295.0):
    return (title + "  " + "  CELL: " + "".join(F(c, 10, 5) for c in cell[:3]) +
            "".join(F(c, 10, 4) for c in cell[3:]) + "   SPGR: " + f"{group:<20}" + "   TEMP:  " + F(temp, 8, 2))


# ---- expected values ---------------------------------------------------------

class Expect:
    def __init__(self):
        self.lines = []

    def file(self, name):
        self.lines.append(f"file {name}")

    def num(self, field, tol, values):
        values = list(np.atleast_1d(values))
        self.lines.append(f"num {field} {tol!r} " + " ".join(repr(float(v)) for v in values))

    def text(self, field, value):
        self.lines.append(f"text {field} {value}")

    def label(self, k, value):
        self.lines.append(f"label {k} {value}")

    def refused(self, start):
        self.lines.append(f"refused {start}")


def points(n, x0, step, peak_at, height, seed):
    x = x0 + step * np.arange(n)
    g = np.exp(-0.5 * ((x - peak_at) / (3 * step)) ** 2)
    yc = 40.0 + height * g
    y = yc + 5.0 * np.sin(seed + np.arange(n))
    bk = np.full(n, 40.0)
    return x, y, yc, bk


def label_plain(h, k, l, p, w):
    return f" ({I(h, 3)}{I(k, 3)}{I(l, 3)}) ph:{I(p, 2)}  Lambda: {I(w, 2)}"


def label_vector(h, k, l, p, v, w, fixed):
    sep = "]    Lambda: " if fixed else "]  Lambda: "
    return f" ({I(h, 3)}{I(k, 3)}{I(l, 3)}) ph:{I(p, 2)}, nvk[{''.join(F(c, 7, 4) for c in v)}{sep}{I(w, 2)}"


def label_contribution(h, k, l, p, c):
    return f" ({I(h, 3)}{I(k, 3)}{I(l, 3)}) ph:{I(p, 2)} -> " + ["  Nuc.", "   Mag.", "Nuc.+Mag."][c]


# ---- fixed-column files -------------------------------------------------------

def fixed_file(ex, name, phases, npts=20, thmin=10.0, step=0.1, g=(0.02, 0.05, -0.03), nex_regions=(),
               lam=(1.5406, 1.5444), vectors=None, kvec=None, title="Fixed-column file", expect=True):
    """phases: per phase a list of (h, k, l, w, position); vectors: per phase a list of 3-vectors."""
    nph = len(phases)
    thmax = thmin + step * (npts - 1)
    x0, y, yc, bk = points(npts, thmin, step, thmin + step * npts / 2, 800.0, nph)
    ymax = max(y.max(), yc.max())
    d = decimals_for(ymax)
    lines = [title_line(title), "3111   1.0000" + F(g[0], 9, 4),
             F(thmax, 8, 3) + F(thmin, 8, 3) + F(step, 8, 5) + I(8, 8) + I(0, 8),
             I(nph, 3) + I(npts, 7) + "".join(F(v, 10, 5) for v in (lam[0], lam[1], g[0], g[1], g[2]))]
    vectors = vectors or [[] for _ in phases]
    ic = [len(p) for p in phases]
    nv = [len(v) for v in vectors]
    if nph <= 8:
        lines.append("".join(I(v, 5) for v in ic + nv))
    else:
        lines.append("".join(I(v, 5) for v in ic[:8] + nv[:8]))
        lines.append("".join(I(v, 5) for v in ic[8:] + nv[8:]))
    lines += records(list(y), 8, lambda v: F(v, 7, d) + " ")
    lines += records(list(yc), 8, lambda v: F(v, 7, d) + " ")
    refl = [(p + 1, r) for p, ph in enumerate(phases) for r in ph]
    codes = [encode(p, r[3], r[0], r[1], r[2]) for p, r in refl]
    if refl:
        lines += records(codes, 8, lambda v: I(v, 10))
        lines += records([r[4] for _, r in refl], 10, lambda v: F(v, 8, 3))
    lines.append(I(len(nex_regions), 8))
    for lo, hi in nex_regions:
        lines.append(F(lo, 8, 2) + F(hi, 8, 2))
    if sum(nv):
        for vs in vectors:
            for v in vs:
                lines.append("".join(F(c, 10, 5) for c in v))
        if refl:
            lines += records(kvec, 24, lambda v: I(v, 3))
    write(name, lines)
    if not expect:
        return
    tof = thmin > 180.0
    ex.file(name)
    ex.text("scat_var", "TOF" if tof else "2theta")
    ex.num("npts", 0, npts)
    ex.num("n_phases", 0, nph)
    ex.num("n_refl", 0, len(refl))
    ex.num("wave", 1e-5, [g[1], g[2]] if tof else list(lam))
    xr = np.round(x0, 3)
    xc = xr - (g[0] if tof else shift(xr, *g))
    ex.num("x", 1e-4, xc)
    ex.num("y", 0.6 * 10 ** -d, y)
    ex.num("y_calc", 0.6 * 10 ** -d, yc)
    ex.num("y_back", 0, np.zeros(npts))
    ex.num("xmin", 1e-4, thmin)
    ex.num("xmax", 1e-4, thmax)
    yr, ycr = np.round(y, d), np.round(yc, d)
    lo = np.array([c[0] for c in nex_regions]); hi = np.array([c[1] for c in nex_regions])
    if len(nex_regions):
        lo = np.round(lo, 2) - (g[0] if tof else shift(np.round(lo, 2), *g))
        hi = np.round(hi, 2) - (g[0] if tof else shift(np.round(hi, 2), *g))
    inside = np.zeros(npts, bool)
    for a, b in zip(lo, hi):
        inside |= (xc >= a) & (xc <= b)
    out = ~inside
    ex.num("ymax", 0.6 * 10 ** -d, max(0.0, yr[out].max(), ycr[out].max()) if out.any() else 0.0)
    ex.num("ymin", 0.6 * 10 ** -d, min(yr.min(), ycr.min()))
    ex.num("n_excl", 0, len(nex_regions))
    if len(nex_regions):
        ex.num("excl_low", 1e-4, lo)
        ex.num("excl_high", 1e-4, hi)
    if refl:
        ex.num("refl_code", 0, codes)
        ex.num("refl_phase", 0, [p for p, _ in refl])
        ex.num("refl_pos", 6e-4, [r[4] for _, r in refl])
        ex.num("refl_kvec", 0, kvec if sum(nv) else [0] * len(refl))
    ex.num("phase_nvk", 0, nv)
    for n, (p, r) in enumerate(refl):
        kv = kvec[n] if sum(nv) else 0
        if kv == 0:
            ex.label(n + 1, label_plain(r[0], r[1], r[2], p, r[3]))
        else:
            ex.label(n + 1, label_vector(r[0], r[1], r[2], p, vectors[p - 1][kv - 1], r[3], True))


# ---- tab-separated files -------------------------------------------------------

def tab_file(ex, name, phases, npts=24, x0=20.0, step=0.05, g=(0.03, 0.04, 0.02), nex_regions=(),
             lam=(1.5406, 1.5406), vectors=None, kind_code=0, numbers=8, minus=False, heading=None, height=800.0,
             expect=True, ticks=None, title="Tab-separated file"):
    """phases: per phase a list of (h, k, l, kvec, w, position); kind 1 TOF.
    numbers: the numbers of line 2: 8 as zq2k writes it (read as "col=7",
    TOF by glb8 > 10), 9 with one more (read as "col=8", TOF by the kind)."""
    nph = len(phases)
    xs, y, yc, bk = points(npts, x0, step, x0 + step * npts / 2, height, nph + 7)
    if height == 1000.0:
        # The largest written intensity exactly 1000.
        y = np.minimum(y, 999.0); yc = yc * (1000.0 / yc.max())
    d = min(decimals_for(max(y.max(), yc.max())), 2)
    vectors = vectors or [[] for _ in phases]
    ic = [len(p) for p in phases]
    nv = [len(v) for v in vectors]
    head = I(nph, 3) + I(npts, 7) + "".join(F(v, 12, 5) for v in (lam[0], lam[1], g[0], g[1], g[2]))
    head += I(kind_code, 5) + (I(0, 5) if numbers == 9 else "")
    lines = [title_line(title), head]
    if nph <= 8:
        lines.append("".join(I(v, 6) for v in ic + nv + [len(nex_regions)]))
    else:
        lines.append("".join(I(v, 6) for v in ic[:8] + nv[:8]))
        lines.append("".join(I(v, 6) for v in ic[8:] + nv[8:] + [len(nex_regions)]))
    for vs in vectors:
        for v in vs:
            lines.append("".join(F(c, 10, 5) for c in v))
    for lo, hi in nex_regions:
        lines.append(F(lo, 14, 5) + F(hi, 14, 5))
    xname = " T.O.F." if kind_code == 1 else " 2Theta"
    if heading is None:
        cols = [xname, "Yobs", "Ycal", "Yobs-Ycal", "Backg"] + (["Bragg"] if minus else []) + ["Posr", "(hkl)", "K"]
        heading = TAB.join(cols)
    lines.append(heading)
    ymax_written = max(np.round(y, d).max(), np.round(yc, d).max())
    T = math.floor(ymax_written * 0.0625)
    refl = [(p + 1, r) for p, ph in enumerate(phases) for r in ph]
    marks = ticks(T) if ticks is not None else [-(p - 1) * T for p, _ in refl]
    diff = y - yc - ymax_written / 4

    def point(i):
        return F(xs[i], 12, 4) + "".join(TAB + F(v, 8, d) for v in (y[i], yc[i], diff[i], bk[i]))

    def reflection_tail(n):
        p, r = refl[n]
        return TAB + I(marks[n], 8) + TAB + "(" + I(r[0], 3) + I(r[1], 3) + I(r[2], 3) + ")" + TAB + I(r[3], 3) + I(r[4], 3)

    if not minus:
        lines += [point(i) for i in range(npts)]
        for n, (p, r) in enumerate(refl):
            lines.append(F(r[5], 12, 4) + (TAB + " " * 8) * 4 + reflection_tail(n))
    else:
        m = min(npts, len(refl))
        for i in range(npts):
            lines.append(point(i) + (TAB + F(refl[i][1][5], 12, 4) + reflection_tail(i) if i < m else ""))
    write(name, lines)
    if not expect:
        return
    tof = (kind_code == 1) if numbers == 9 else g[1] > 10.0
    ex.file(name)
    rlu = "r.l.u." in heading
    ex.text("scat_var", "r.l.u." if rlu else "TOF" if tof else "2theta")
    if rlu:
        ex.text("x_legend", "Reciprocal Lattice Units (r.l.u.)")
        ex.text("y_legend", "Log(Intensity)(arb. units)" if "Log" in heading else " Intensity (arb. units)")
    ex.num("npts", 0, npts)
    ex.num("n_phases", 0, nph)
    nref = min(npts, len(refl)) if minus else len(refl)
    ex.num("n_refl", 0, nref)
    ex.num("wave", 1e-5, [g[1], g[2]] if tof else list(lam))
    corr = (lambda v: v - g[0]) if tof else (lambda v: v - shift(v, *g))
    xr = np.round(xs, 4)
    xc = corr(xr)
    ex.num("x", 2e-4, xc)
    ex.num("y", 0.6 * 10 ** -d, y)
    ex.num("y_calc", 0.6 * 10 ** -d, yc)
    ex.num("y_back", 0.6 * 10 ** -d, bk)
    ex.num("xmin", 2e-4, xc[0])
    ex.num("xmax", 2e-4, xc[-1])
    lo = np.array([np.round(c[0], 5) for c in nex_regions]); hi = np.array([np.round(c[1], 5) for c in nex_regions])
    if len(nex_regions):
        lo, hi = corr(lo), corr(hi)
        ex.num("excl_low", 2e-4, lo)
        ex.num("excl_high", 2e-4, hi)
    ex.num("n_excl", 0, len(nex_regions))
    inside = np.zeros(npts, bool)
    for a, b in zip(lo, hi):
        inside |= (xc >= a) & (xc <= b)
    yr, ycr = np.round(y, d), np.round(yc, d)
    ex.num("ymax", 0.6 * 10 ** -d, max(0.0, yr[~inside].max(), ycr[~inside].max()))
    ex.num("ymin", 0.6 * 10 ** -d, min(yr.min(), ycr.min()))
    ex.num("phase_nvk", 0, nv)
    phase_of = []
    last = 1
    offsets = [-(j - 1) * T for j in range(1, nph + 1)]
    for n in range(nref):
        if marks[n] in offsets:
            last = offsets.index(marks[n]) + 1
        phase_of.append(last)
    if nref:
        ex.num("refl_phase", 0, phase_of)
        ex.num("refl_pos", 2e-4, [corr(np.round(refl[n][1][5], 4)) for n in range(nref)])
        ex.num("refl_kvec", 0, [refl[n][1][3] for n in range(nref)])
        ex.num("refl_code", 0, [encode(phase_of[n], 1, *refl[n][1][:3]) for n in range(nref)])
    for n in range(nref):
        p = phase_of[n]
        h, k, l, kv, w, _ = refl[n][1]
        if kv == 0:
            ex.label(n + 1, label_plain(h, k, l, p, w))
        elif sum(nv):
            ex.label(n + 1, label_vector(h, k, l, p, vectors[p - 1][kv - 1], w, False))
        else:
            ex.label(n + 1, label_contribution(h, k, l, p, kv))


# ---- the other kinds ----------------------------------------------------------

def qkx_files(ex):
    pts = [(12.40, 900, 910, -10, 100), (12.45, 1200, 1190, 10, 100)]
    peaks = [((12.50, 1500, 1480, 20, 100, 12.51, 0.0, 2345.6, 0.123, 0.456), "(1 1 0) Ka1"),
             ((13.10, 800, 790, 10, 101, 13.12, 0.0, 512.25, 0.2, 0.5), "")]
    lines = ["Fit of two peaks", "qkxt file of the peak fitter", "Scattering Variable:  Distance",
             "Number of points : 5", "Number of peaks: 2", "  X   Yobs  Ycalc  Diff  Back  Pos  D  Int  Fwhm  Eta"]
    for v, lab in peaks:
        lines.append(" ".join(f"{a:g}" for a in v) + ("  " + lab if lab else ""))
    for v in pts + [(13.5, 300, 310, -10, 99)]:
        lines.append("  ".join(f"{a:g}" for a in v))
    write("peaks.qkx", lines)
    xs = [p[0][0] for p in peaks] + [p[0] for p in pts] + [13.5]
    ys = [p[0][1] for p in peaks] + [p[1] for p in pts] + [300]
    yc = [p[0][2] for p in peaks] + [p[2] for p in pts] + [310]
    ex.file("peaks.qkx")
    ex.text("scat_var", "Distance")
    ex.text("x_legend", "Distance (Pixels)")
    ex.text("y_legend", "Intensity (arb.units)")
    ex.num("npts", 0, 5)
    ex.num("n_refl", 0, 2)
    ex.num("wave", 0, [1.0, 1.0])
    ex.num("x", 1e-5, xs)
    ex.num("y", 1e-3, ys)
    ex.num("y_calc", 1e-3, yc)
    ex.num("y_back", 1e-3, [100, 101, 100, 100, 99])
    ex.num("refl_pos", 1e-5, [12.51, 13.12])
    ex.num("refl_code", 0, [encode(1, 1, 0, 0, 0)] * 2)
    ex.num("refl_phase", 0, [1, 1])
    ex.num("xmin", 1e-5, 12.50)
    ex.num("xmax", 1e-5, 13.5)
    ex.num("ymax", 1e-3, 1500)
    ex.num("ymin", 1e-3, 300)
    ex.label(1, " (1 1 0) Ka1 Int.:" + F(2345.6, 10, 1) + " Fwhm:" + F(0.123, 8, 2) + " Eta:" + F(0.456, 7, 3))
    ex.label(2, "  Int.:" + F(512.25, 10, 1) + " Fwhm:" + F(0.2, 8, 2) + " Eta:" + F(0.5, 7, 3))
    bad = lines[:8] + ["12.40 900 x10 -10 100"] + lines[9:]
    write("bad_third.qkx", bad)
    ex.file("bad_third.qkx")
    ex.refused("ERROR: Reading numeric line #     3 in QKX file")
    write("no_points.qkx", lines[:3] + ["Number of points : 0", "Number of peaks: 0", lines[5]])
    ex.file("no_points.qkx")
    ex.refused("ERROR: Reading npts in QKX file, npts < 1")
    write("more_peaks.qkx", lines[:3] + ["Number of points : 2", "Number of peaks: 3"] + lines[5:8])
    ex.file("more_peaks.qkx")
    ex.refused("ERROR: Reading npeaks in QKX file, more peaks than points")
    write("two_theta.prf", ["Fit", "qkxt", "no variable here", "points: 1", "peaks: 0", "heading",
                            "30.0 5 6 -1 2"])
    ex.file("two_theta.prf")
    ex.text("scat_var", "2Theta")
    ex.text("x_legend", "")
    ex.num("npts", 0, 1)
    ex.num("n_refl", 0, 0)


def intensity_lists(ex):
    refl = [(0.1234, 100.0, 98.5, 2.0, 0.75, 1, 0, 0, 1), (0.2012, 55.5, 57.0, 1.5, -1.0, 1, 1, 0, 1),
            (0.2468, 20.25, 19.0, 1.0, 1.25, 1, 1, 1, 1), (0.3301, 8.0, 9.5, 0.8, -1.875, 2, 0, 0, 1),
            (0.3702, 3.5, 3.25, 0.5, 0.5, -2, 1, -1, 1)]
    heading = " Sinthet/lamb       Gobs        Gcal      Sigma     DIF/Sigma  h   k   l   iv"
    body = [f"{r[0]:12.6f}{r[1]:12.4f}{r[2]:12.4f}{r[3]:11.4f}{r[4]:12.4f}{r[5]:4d}{r[6]:4d}{r[7]:4d}{r[8]:4d}"
            for r in refl]
    write("intensities.prf", ["Integrated intensities of a job"] + [heading] + body + ["", ""])
    ex.file("intensities.prf")
    ex.text("scat_var", "mono")
    ex.text("origin", "MONO")
    ex.num("npts", 0, 5)
    ex.num("n_phases", 0, 1)
    ex.num("n_refl", 0, 5)
    ex.num("x", 1e-6, [r[0] for r in refl])
    ex.num("y", 1e-4, [r[1] for r in refl])
    ex.num("y_calc", 1e-4, [r[2] for r in refl])
    ex.num("sigma", 1e-4, [r[3] for r in refl])
    ex.num("refl_pos", 1e-6, [r[0] for r in refl])
    ex.num("refl_phase", 0, [1] * 5)
    ex.num("refl_code", 0, [encode(1, 1, r[5], r[6], r[7]) for r in refl])
    ex.num("xmin", 1e-6, 0.1234)
    ex.num("xmax", 1e-6, 0.3702)
    ex.num("ymax", 1e-4, 100.0)
    ex.num("ymin", 1e-4, 3.25)
    for n, r in enumerate(refl):
        ex.label(n + 1, f" ({I(r[5], 3)}{I(r[6], 3)}{I(r[7], 3)}) ph:{I(1, 2)}")
    write("intensities_empty.prf", ["Nothing listed", heading])
    ex.file("intensities_empty.prf")
    ex.num("npts", 0, 0)
    ex.text("scat_var", "")
    ex.text("origin", "PRF")
    write("intensities_bad.prf", ["A bad list", heading] + body[:2] + ["  0.2468   20.25   19.0  1.0   x  1 1 1"])
    ex.file("intensities_bad.prf")
    ex.refused("ERROR: Reading reflection")


def pdf_files(ex):
    pairs = {"pairs_a.pai": [("PhaseA", [(2.1, 4), (2.5, 2), (3.0, 8)]), ("PhaseB", [(1.9, 1), (2.8, 6)])],
             "pairs_b.pai": [("PhaseC", [(2.2, 2), (2.4, 4), (3.3, 12)]), ("PhaseD", [(2.0, 3), (3.1, 1)])]}
    for name, phases in pairs.items():
        lines = ["Pair distances", f"Number of phases: {len(phases)}", "Distances per phase"]
        lines += [I(len(d), 8) for _, d in phases]
        for ph, dist in phases:
            lines += ["Phase name:", f"  {ph} (from the CFL file)", "  n   d   d-dev   mult"]
            lines += [f"{m + 1:4d}{d:10.4f}{0.0:8.4f}{mult:5d}" for m, (d, mult) in enumerate(dist)]
        write(name, lines)
    r = np.arange(1, 9) * 0.5
    gobs = np.sin(r); sig = np.full(8, 0.01); gcal = np.sin(r) * 0.98
    body = [f"{a:10.4f}{b:14.6f}{c:14.6f}{d:14.6f}" for a, b, c, d in zip(r, gobs, sig, gcal)]
    head = ["Title: Observed-Calculated PDF(r) for two phases",
            "# R           Gobs(R)       Sigma(Gobs)    Gcalc(R)",
            "Pairs file for phase 'A' : pairs_a.pai", "Pairs file for phase 'C' : pairs_b.pai"]
    legends = ["Legend_X    Distance(Angstroms)", "Legend_Y      G(R)"]
    write("gr.prf", head + ["NPOINTS:  8"] + legends + body)
    ex.file("gr.prf")
    ex.text("scat_var", "Distance")
    ex.text("origin", "PRF")
    ex.num("npts", 0, 8)
    ex.num("n_phases", 0, 2)
    ex.num("n_refl", 0, 10)
    ex.num("x", 1e-5, r)
    ex.num("y", 2e-3, 1000 * np.round(gobs, 6))
    ex.num("sigma", 2e-3, 1000 * sig)
    ex.num("y_calc", 2e-3, 1000 * np.round(gcal, 6))
    ex.num("refl_phase", 0, [1] * 5 + [2] * 5)
    ex.num("refl_code", 0, [1, 1, 1, 2, 2] * 2)
    dists = [d for ph in pairs.values() for _, dd in ph for d, _ in dd]
    ex.num("refl_pos", 1e-5, dists)
    ex.num("xmin", 1e-5, 0.5)
    ex.num("xmax", 1e-5, 4.0)
    k = 1
    for ph in pairs.values():
        for name, dd in ph:
            for d, mult in dd:
                ex.label(k, " d=" + F(d, 8, 4) + " " + name + " mult=" + I(mult, 4))
                k += 1
    # Fewer data lines than the count: the points read, the ranges over them
    # (not over the announced ones, whose zeros gave a range from 0).
    write("gr_short.prf", head[:2] + ["NPOINTS:  8"] + legends + body[:5])
    ex.file("gr_short.prf")
    ex.num("npts", 0, 5)
    ex.num("n_refl", 0, 0)
    ex.num("n_phases", 0, 1)
    ex.num("xmin", 1e-5, 0.5)
    ex.num("xmax", 1e-5, 2.5)
    # A record beyond the reals is refused, not read as the end of the points.
    write("gr_overflow.prf", head[:2] + ["NPOINTS:  8"] + legends + body[:3] +
          ["    1.7500      1e39      0.010000      0.469837"] + body[4:8])
    ex.file("gr_overflow.prf")
    ex.refused("ERROR: Reading a point (r, Gobs, Sigma, Gcalc) in PDF file")
    write("gr_nocolon.prf", head[:2] + ["NPOINTS 8"] + legends + body)
    ex.file("gr_nocolon.prf")
    ex.refused("ERROR: Reading npts in PDF file, ':' is missing")
    write("gr_zero.prf", head[:2] + ["NPOINTS: 0"] + legends)
    ex.file("gr_zero.prf")
    ex.refused("ERROR: Reading npts in PDF file, npts < 1")
    write("gr_huge.prf", head[:2] + ["NPOINTS: 1000000000"] + legends + body)
    ex.file("gr_huge.prf")
    ex.refused("ERROR: Reading npts in PDF file, more points than the file holds")
    write("gr_17.prf", head[:2] + [f"Pairs file for phase 'P{k}' : p{k}.pai" for k in range(17)] + ["NPOINTS: 8"])
    ex.file("gr_17.prf")
    ex.refused("ERROR: more than 16 pair files in PDF file")


# ---- the fixture table ---------------------------------------------------------

def refinement_files(ex):
    # Two phases with propagation vectors, three excluded regions.
    fixed_file(ex, "fixed_vectors.prf",
               [[(1, 0, 0, 1, 11.1), (1, 1, 0, 1, 11.4), (2, 0, 0, 2, 11.75)], [(0, 0, 1, 1, 10.55), (1, 0, 1, 1, 11.9)]],
               nex_regions=[(9.5, 10.15), (10.95, 11.05), (11.85, 12.5)],
               vectors=[[(0.5, 0.0, 0.0)], [(0.0, 0.5, 0.5), (0.25, 0.25, 0.0)]], kvec=[0, 1, 1, 2, 0])
    # Ten phases: two count records; phases 9 and 10 negative codes.
    fixed_file(ex, "fixed_ten.prf", [[(p, 1, -p, 1, 10.2 + 0.1 * p)] for p in range(1, 10)] +
               [[(-3, 2, 1, 2, 11.5), (4, -4, 0, 1, 11.6)]], g=(0.0, 0.0, 0.0))
    # Time of flight: thmin above 180, corrected by the zero alone.
    fixed_file(ex, "fixed_tof.prf", [[(1, 1, 1, 1, 1020.0), (2, 0, 0, 1, 1056.0)]], npts=16, thmin=1000.0,
               step=5.0, g=(-5.5, 7000.5, -2.25), nex_regions=[(1010.0, 1030.0)])
    # Tab-separated: col=7 TOF header (glb8 = 10.5; the kind code is not
    # read), Prf=+3, two phases.
    tab_file(ex, "tab_col7_tof.prf", [[(1, 0, 0, 0, 1, 20.3), (1, 1, 0, 0, 1, 20.6)], [(1, 1, 1, 0, 1, 20.9)]],
             g=(1.5, 10.5, -0.75), nex_regions=[(20.0, 20.1)], kind_code=1)
    # col=7 with glb8 = 10.0 exactly: 2theta, whatever the kind code.
    tab_file(ex, "tab_col7_angle.prf", [[(1, 0, 0, 0, 1, 20.3)]], g=(0.01, 10.0, 0.0), kind_code=1)
    # col=8 with kind code 1: TOF (glb8 below 10); kind 2 (energy) reads as
    # 2theta (glb8 above 10).
    tab_file(ex, "tab_col8_tof.prf", [[(2, 1, 0, 0, 1, 20.45)]], kind_code=1, g=(2.0, 6.0, -1.5), numbers=9)
    tab_file(ex, "tab_col8_energy.prf", [[(2, 1, 0, 0, 1, 20.45)]], kind_code=2, g=(0.0, 10.5, 0.0), numbers=9)
    # r.l.u. heading of any length: Prf=+3.
    tab_file(ex, "tab_rlu.prf", [[(0, 0, 1, 0, 1, 20.5)]], heading=" r.l.u.\tLog(Yobs)\tYcal")
    # Prf=-3, three phases, ymax 1000: offsets 0, -62, -124; fewer
    # reflections than points; contribution texts; an excluded region.
    tab_file(ex, "tab_minus3.prf", [[(1, 0, 0, 0, 1, 20.2), (1, 1, 0, 1, 1, 20.4)], [(2, 0, 0, 2, 2, 20.5)],
                                    [(2, 1, 1, 0, 1, 20.8)]], minus=True, height=1000.0,
             nex_regions=[(20.48, 20.52)])
    # Propagation vectors with vector texts, Prf=+3.
    tab_file(ex, "tab_vectors.prf", [[(1, 0, 0, 1, 1, 20.2), (1, 0, 0, 0, 1, 20.3)], [(0, 1, 0, 2, 1, 20.6)]],
             vectors=[[(0.5, 0, 0)], [(0, 0, 0.5), (0.5, 0.5, 0.5)]])
    # Ten phases: two count lines, phases 9 and 10 encoded negative; the
    # first reflection matches no offset (phase 1), the fourth neither
    # (the phase of the third).
    ten = [[(p, 0, 0, 0, 1, 20.2 + 0.02 * p)] for p in range(1, 11)]
    tab_file(ex, "tab_ten.prf", ten, ticks=lambda T: [-7, -T, -2 * T, -7] + [-(p - 1) * T for p in range(5, 11)])
    # Faults: refused with the field, line and file.
    tab_file(ex, "tab_17.prf", [[(1, 0, 0, 0, 1, 20.2)] for _ in range(17)], expect=False)
    ex.file("tab_17.prf"); ex.refused("ERROR: more than 16 phases in line 2 of tab_17.prf")
    tab_file(ex, "tab_contribution3.prf", [[(1, 0, 0, 3, 1, 20.2)]], expect=False)
    ex.file("tab_contribution3.prf"); ex.refused("ERROR: contribution index 3 of reflection 1 outside 0..2")
    fixed_file(ex, "fixed_kvec.prf", [[(1, 0, 0, 1, 11.1), (1, 1, 0, 1, 11.4)]], vectors=[[(0.5, 0, 0)]],
               kvec=[1, 2], expect=False)
    ex.file("fixed_kvec.prf"); ex.refused("ERROR: propagation-vector index 2 of reflection 2 outside the vectors")
    fixed_file(ex, "fixed_101.prf", [[(1, 0, 0, 1, 11.1)]], nex_regions=[(1.0 + k, 1.5 + k) for k in range(101)],
               expect=False)
    ex.file("fixed_101.prf"); ex.refused("ERROR: more than 100 excluded regions")
    write("fixed_npts0.prf", [title_line("empty"), "3111   1.0000   0.0000", F(10, 8, 3) + F(10, 8, 3) +
                              F(0.1, 8, 5) + I(8, 8) + I(0, 8), I(1, 3) + I(0, 7) + "".join(F(0, 10, 5) for _ in range(5))])
    ex.file("fixed_npts0.prf"); ex.refused("ERROR: npts <= 0 in line 4")
    write("fixed_huge.prf", [title_line("huge"), "3111   1.0000   0.0000", F(10, 8, 3) + F(10, 8, 3) +
                             F(0.1, 8, 5) + I(8, 8) + I(0, 8), I(1, 3) + I(999999, 7) + "".join(F(0, 10, 5) for _ in range(5)),
                             I(5, 5) + I(0, 5)])
    ex.file("fixed_huge.prf"); ex.refused("ERROR: more points than the file holds")
    write("tab_words.prf", [title_line("seven numbers"), "  1     20     1.54060     1.54060     0.00000     0.00000     0.00000",
                            "     1     0     0"])
    ex.file("tab_words.prf"); ex.refused("Error in number of columns")
    write("igor.prf", ["IGOR", "WAVES x y"])
    ex.file("igor.prf"); ex.refused("ERROR: file type IGOR")
    write("igor_lower.prf", ["igor", "WAVES x y"])
    ex.file("igor_lower.prf"); ex.refused("Error in number of columns")
    write("nan.prf", [title_line("nan"), "3111   1.0000   0.0000", "     NaN  10.000 0.10000       8       0"])
    ex.file("nan.prf"); ex.refused("ERROR: thmax,thmin,ste,ivers")


def write(name, lines):
    OUT[name] = "\n".join(lines) + "\n"


# ---- the packed codes and the rutile files ------------------------------------

def code_table():
    rows = []
    for p in range(1, 17):
        for w in (1, 2):
            for h, k, l in ((-127, 0, 127), (127, -127, 0), (0, 127, -127), (p - 9, 2 * p - 17, 17 - p), (0, 0, 0)):
                rows.append(f"{p} {w} {h} {k} {l} {encode(p, w, h, k, l)}")
    return "\n".join(rows) + "\n"


def fnv(values):
    h = 0xcbf29ce484222325
    for b in ",".join(str(v) for v in values).encode():
        h = ((h ^ b) * 0x100000001b3) & 0xffffffffffffffff
    return f"{h:016x}"


def as_int(text):
    """A printed decimal as an integer of its last decimal place, and the places."""
    t = text.strip()
    d = len(t) - t.index(".") - 1 if "." in t else 0
    return int(t.replace(".", "")), d


def digest(name, column, texts, out):
    vals = [as_int(t) for t in texts]
    d = vals[0][1]
    ints = [v for v, _ in vals]
    out.append(f"column {name} {column} {d} {len(ints)} {sum(ints)} {fnv(ints)}")


def parse_rutile(name, out):
    lines = open(os.path.join(TESTS, "rutile", name)).read().split("\n")
    cell = [float(v) for v in lines[0].split("CELL:")[1].split("SPGR:")[0].split()]
    out.append(f"file {name} cell {' '.join(repr(c) for c in cell)}")
    if lines[1].startswith("3111"):
        rec3 = lines[2]
        thmax, thmin, step = float(rec3[0:8]), float(rec3[8:16]), float(rec3[16:24])
        rec4 = lines[3]
        nph, npts = int(rec4[0:3]), int(rec4[3:10])
        vals = [float(rec4[10 + 10 * k:20 + 10 * k]) for k in range(5)]
        out.append(f"header {name} {nph} {npts} " + " ".join(repr(v) for v in vals))
        ic = [int(lines[4][5 * k:5 * k + 5]) for k in range(nph)]
        nref = sum(ic)
        pos = 5
        nl = (npts + 7) // 8

        def fields(block, width, count):
            t = []
            for ln in block:
                t += [ln[k:k + width] for k in range(0, len(ln.rstrip("\n")), width) if ln[k:k + width].strip()]
            return t[:count]

        yo = fields([ln[:64] for ln in lines[pos:pos + nl]], 8, npts)
        yc = fields([ln[:64] for ln in lines[pos + nl:pos + 2 * nl]], 8, npts)
        pos += 2 * nl
        codes = [int(v) for v in fields(lines[pos:pos + (nref + 7) // 8], 10, nref)]
        pos += (nref + 7) // 8
        ppos = fields(lines[pos:pos + (nref + 9) // 10], 8, nref)
        digest(name, "y", yo, out)
        digest(name, "y_calc", yc, out)
        xs = [f"{thmin + i * step:.3f}" for i in range(npts)]
        digest(name, "x_raw", xs, out)
        for n, c in enumerate(codes):
            m = abs(c)
            p = int(c / 2 ** 27)
            p = 8 - p if p < 0 else p
            out.append(f"refl {name} {n + 1} {p} {(m >> 24) % 8} {((m >> 16) & 255) - 128} {((m >> 8) & 255) - 128} "
                       f"{(m & 255) - 128} {ppos[n].strip()}")
        return
    head = lines[1].split()
    nph, npts = int(head[0]), int(head[1])
    out.append(f"header {name} {nph} {npts} " + " ".join(repr(float(v)) for v in head[2:7]))
    counts = [int(v) for v in lines[2].split()]
    nref, nex = sum(counts[:nph]), counts[-1]
    pos = 3 + nex
    heading = lines[pos]
    minus = len(heading.rstrip()) == 52
    pts = [ln.split(TAB) for ln in lines[pos + 1:pos + 1 + npts]]
    for col, k in (("x_raw", 0), ("y", 1), ("y_calc", 2), ("y_back", 4)):
        digest(name, col, [p[k] for p in pts], out)
    if minus:
        refl = [p[5:] for p in pts[:min(npts, nref)]]
    else:
        refl = [ln.split(TAB) for ln in lines[pos + 1 + npts:pos + 1 + npts + nref]]
        refl = [[r[0]] + r[5:] for r in refl]
    for n, r in enumerate(refl):
        pos_text, tick, hkl, kw = r[0], int(r[1]), r[2].strip("()").split(), r[3].split()
        out.append(f"refl {name} {n + 1} tick{tick} {kw[1]} {hkl[0]} {hkl[1]} {hkl[2]} {pos_text.strip()}")


# ---- the preferences file --------------------------------------------------------

def rgb(r, g, b):
    return r + 256 * g + 65536 * b


def prefs_golden():
    L = lambda v: "  T" if v else "  F"
    I10 = lambda *v: "".join(I(x, 10) for x in v)
    slot = [rgb(255, 0, 0), rgb(0, 0, 255), rgb(204, 102, 0), rgb(0, 140, 0), rgb(192, 0, 192), rgb(0, 128, 128)]
    custom = [rgb(0, 0, 191), rgb(0, 0, 251), rgb(23, 23, 255), rgb(62, 62, 255), rgb(31, 131, 184), rgb(78, 176, 214),
              rgb(128, 128, 255), rgb(3, 222, 222), rgb(103, 254, 213), rgb(10, 245, 169), rgb(10, 245, 128),
              rgb(16, 248, 33), rgb(135, 222, 18), rgb(199, 247, 53), rgb(234, 234, 0), rgb(255, 255, 0),
              rgb(255, 62, 62), rgb(255, 60, 60), rgb(255, 0, 0), rgb(223, 0, 0)]
    w = lambda t, n: f"{t:<{n}}"
    lines = ["<<<<< Preferences setting file (do not edit and modify) >>>>>",
             "Serapont-2006 Version: 0.50 June 2013",
             "<-- Main window Preferences -->",
             I(800, 5) + I(500, 5) + I10(rgb(130, 200, 130), rgb(0, 0, 255)) + L(True),
             "<-- Environment Preferences -->",
             L(False) + L(True),
             "",
             w("gedit", 200), w("firefox", 200), w("acroread", 200), w("", 200), w("", 200), w("gzip", 200),
             "wzq2k", "xterm -e",
             "<-- Profile Data Preferences -->"]
    for s in range(12):
        c = slot[s % 6]
        lines.append(I10(c, 0, 1, c, 2, 5) + L(True))
    lines += ["<-- Graph 2D Preferences -->", w("", 50), w("Plot multi file", 50),
              I10(rgb(150, 200, 150), rgb(235, 235, 235), rgb(192, 192, 192)) + L(True),
              I10(rgb(128, 0, 64), 3, 1, 1, 20), I10(rgb(0, 64, 128), 3, 1, 1, 15), I10(rgb(0, 64, 128), 7, 1, 1, 15),
              I10(3, 1, 1, 10), I10(0, 0, 1, 1, 12), I10(0, 0, 1, 1, 12),
              "<-- Preferences Profile PRF-->",
              I10(0, 0, 1, 2, 5), I10(rgb(0, 0, 255), 0, 1, 2, 5), I10(rgb(0, 128, 0), 1) + L(False),
              I10(rgb(192, 192, 192)) + L(True) + L(False) + L(True) + L(True),
              "<-- Graph 2D Contour Preferences -->", w("Plot 2D contour multi file", 120),
              I10(rgb(214, 214, 214), rgb(255, 255, 202), rgb(50, 50, 235), rgb(235, 50, 50)), I10(1, 20, 30),
              I10(*custom),
              "<-- Graph 3D Preferences -->", w("Plot 3D multi file", 50), I10(rgb(220, 200, 253)),
              "<-- Graph 3D Surface Preferences -->", w("Plot 3D surface multi file", 50),
              I10(rgb(193, 193, 132), rgb(198, 255, 198), rgb(128, 0, 0), rgb(255, 255, 0)), I10(1),
              "<-- QuickView PRF Preferences -->", I10(rgb(164, 202, 246), rgb(255, 255, 255)), L(True),
              I10(rgb(192, 192, 192))]
    assert len(lines) == 59
    return "\n".join(lines) + "\n"


def main():
    global OUT
    OUT = {}
    ex = Expect()
    refinement_files(ex)
    qkx_files(ex)
    intensity_lists(ex)
    pdf_files(ex)
    files = {os.path.join(PRF, n): t for n, t in OUT.items()}
    files[os.path.join(PRF, "expected.txt")] = "\n".join(ex.lines) + "\n"
    files[os.path.join(PRF, "codes.txt")] = code_table()
    ref = []
    for n in ("rutile_prf1.prf", "rutile_prf3.prf", "rutile_prf-3.prf"):
        parse_rutile(n, ref)
    files[os.path.join(TESTS, "rutile", "rutile_reference.txt")] = "\n".join(ref) + "\n"
    files[os.path.join(TESTS, "data", "prefs_golden.set")] = prefs_golden()
    check = "--check" in sys.argv[1:]
    bad = 0
    for path, text in sorted(files.items()):
        if check:
            try:
                old = open(path, newline="").read()
            except OSError:
                old = None
            if old != text:
                print("differs:", os.path.relpath(path, TESTS))
                bad += 1
        else:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", newline="") as f:
                f.write(text)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
