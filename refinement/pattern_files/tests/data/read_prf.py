#!/usr/bin/python3
"""Reads a calculated-profile file (.prf) back, independently of the writer:
layout 3 by TAB split, layout 1 by fixed columns. With --check it reads the
committed layout3.prf and layout1.prf of the profile-file tests and compares
them with the fixture's arrays (recomputed here in single precision) to the
precision of each field. As a module, read_layout3/read_layout1 serve other
checks (the shipped example's .prf)."""
import math
import os
import sys


def read_layout3(path):
    with open(path) as f:
        lines = f.read().split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    head = lines[1].split()
    nph, npts = int(head[0]), int(head[1])
    counts = [int(v) for v in lines[2].split()]
    at = 3
    if nph > 8:
        counts += [int(v) for v in lines[3].split()]
        at = 4
    nex = counts[-1]
    nvk = sum(counts[nph:2 * nph]) if nph <= 8 else sum(counts[8:16]) + sum(counts[16 + nph - 8:16 + 2 * (nph - 8)])
    at += nvk
    excluded = []
    for _ in range(nex):
        lo, hi = lines[at].split()
        excluded.append((float(lo), float(hi)))
        at += 1
    titles = lines[at].split("\t")
    at += 1
    points, refl = [], []
    for line in lines[at:]:
        cols = line.split("\t")
        if cols[1].strip() == "":
            refl.append((float(cols[0]), int(cols[5]), cols[6], cols[7]))
            continue
        points.append([float(c) for c in cols[:5]])
        if len(cols) > 5:
            refl.append((float(cols[5]), int(cols[6]), cols[7], cols[8]))
    return {"nph": nph, "npts": npts, "counts": counts, "excluded": excluded, "titles": titles,
            "points": points, "reflections": refl}


def fixed(line, width):
    return [line[i:i + width] for i in range(0, len(line), width)]


def read_layout1(path):
    with open(path) as f:
        lines = f.read().split("\n")
    head = lines[3].split()
    nph, npts = int(head[0]), int(head[1])
    at = 5 if nph <= 8 else 6
    counts = []
    for line in lines[4:at]:
        counts += [int(v) for v in fixed(line, 5)]
    nref = sum(counts[:min(nph, 8)]) + (sum(counts[16:16 + nph - 8]) if nph > 8 else 0)
    rows = (npts + 7) // 8

    def values(start):
        out = []
        for line in lines[start:start + rows]:
            out += [float(v) for v in fixed(line.ljust(64), 8)[:len(line) // 8 + 1] if v.strip()]
        return out[:npts]

    y = values(at)
    yc = values(at + rows)
    at += 2 * rows
    codes = []
    while len(codes) < nref:
        codes += [int(v) for v in fixed(lines[at], 10)]
        at += 1
    pos = []
    while len(pos) < nref:
        pos += [float(v) for v in fixed(lines[at], 8)]
        at += 1
    return {"nph": nph, "npts": npts, "counts": counts, "y": y, "yc": yc, "codes": codes, "positions": pos}


def fixture(npts, np):
    f = np.float32
    i = np.arange(1, npts + 1, dtype=f)
    x = f(10.0) + f(0.05) * (i - f(1))
    bk = f(20.0) + f(0.1) * i
    y = bk + f(60.0) + f(15.0) * np.sin(f(0.3) * i)
    yc = bk + f(60.0) + f(14.0) * np.sin(f(0.3) * i)
    return x, y, yc, bk


def check():
    try:
        import numpy as np
    except ImportError:
        return 77
    here = os.path.dirname(os.path.abspath(__file__))
    bad = 0
    x, y, yc, bk = fixture(20, np)
    p3 = read_layout3(os.path.join(here, "layout3.prf"))
    assert p3["npts"] == 20 and len(p3["points"]) == 20 and len(p3["reflections"]) == 6
    for k, row in enumerate(p3["points"]):
        diff = 0.0 if 10.30 <= x[k] <= 10.40 else float(y[k] - yc[k])
        want = [x[k], y[k], yc[k], diff - 24.0, bk[k] - 20.1 / 4]
        for got, w, tol in zip(row, want, [5e-5, 5e-5, 5e-5, 6e-5, 6e-5]):
            if abs(got - w) > tol:
                print("layout 3 point", k + 1, got, w)
                bad += 1
    for r, (pos, mark, hkl, rest) in enumerate(p3["reflections"], start=1):
        phase = 1 if r <= 3 else 2
        j = r if r <= 3 else r - 3
        r2 = 10.1 + 0.037 * r
        tth = r2 / 57.2958
        want = r2 + 0.01 + 0.002 * math.cos(tth / 2) - 0.001 * math.sin(tth)
        if abs(pos - want) > 6e-5 or mark != 6 * (1 - phase):
            print("layout 3 reflection", r, pos, want, mark)
            bad += 1
        h, k_, l_ = (int(v) for v in (hkl[1:4], hkl[4:7], hkl[7:10]))
        if (h, k_, l_) != (j, 1 - phase, phase % 3):
            print("layout 3 indices", r, hkl)
            bad += 1
    p1 = read_layout1(os.path.join(here, "layout1.prf"))
    for k in range(20):
        if abs(p1["y"][k] - y[k]) > 5e-5 or abs(p1["yc"][k] - yc[k]) > 5e-5:
            print("layout 1 point", k + 1, p1["y"][k], y[k])
            bad += 1
    for r, code in enumerate(p1["codes"], start=1):
        c = abs(code)
        phase = code // 2**27 if code >= 0 else 8 - (-(-code // 2**27))
        if (c >> 24) % 8 != 1 or phase != (1 if r <= 3 else 2):
            print("layout 1 code", r, code)
            bad += 1
    print("prf files read back:", "ok" if bad == 0 else f"{bad} mismatches")
    return 1 if bad else 0


if __name__ == "__main__":
    if "--check" in sys.argv:
        sys.exit(check())
    import json
    path = sys.argv[1]
    print(json.dumps(read_layout3(path) if "\t" in open(path).read() else read_layout1(path))[:2000])
