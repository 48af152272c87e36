#!/usr/bin/python3
"""Reads the committed files of the pattern-writer tests back with numpy,
independently of the writers, and compares them with the fixtures of
tests/pattern_fixture.h recomputed here in single precision:

- the pattern blocks (blocks_*.out) column by column;
- the calculated patterns (calc_*.calc) with numpy.loadtxt;
- the plot-file pairs (plot4/5/6.pl1, .pl2) with numpy.loadtxt;
- the Grace projects (grace_*.agr): the four sets of points;
- the IGOR text files (igor_*.prf) with the parser of the IGOR text grammar
  below (WAVES/BEGIN/END blocks and X commands), to their waves;
- the anomalous-difference plot file (anomalous_21.pgf): its three curves
  and limits from Part-for-Part numpy: Lorentz-polarisation, the sum
  normalisation, the common grid and numpy.interp;
- the microstructure lines (mic_anisotropic.mic) from the strain and size
  terms written beside them.

Usage: check_pattern_files.py [--perturb]  (--perturb changes every
reference by a little and each comparison must then fail). Exit 0 when all
comparisons hold (without --perturb) or all fail (with it); 77 (skipped)
without numpy."""
import math
import os
import re
import sys

try:
    import numpy as np
except ImportError:
    sys.exit(77)

HERE = os.path.dirname(os.path.abspath(__file__))
F = np.float32
PERTURB = '--perturb' in sys.argv
results = []


def expect(ok, what):
    results.append((bool(ok), what))
    print(('ok    ' if ok else 'FAIL  ') + what)


def bump(a):
    """The reference, perturbed when asked."""
    return a + (1.0 + 1e-3 * np.abs(a) if PERTURB else 0.0)


class Spec:
    def __init__(self, npts, uni=0, x0=10.0, step=0.05, scale=1.0, nref=0):
        self.npts, self.uni, self.x0, self.step, self.scale, self.nref = npts, uni, F(x0), F(step), F(scale), nref
        i = np.arange(1, npts + 1)
        self.x = (self.x0 + self.step * (i - 1).astype(F)).astype(F)
        self.y = (self.scale * (50 + (37 * i) % 101).astype(F)).astype(F)
        self.yc = (self.scale * (53 + (37 * i) % 101 - i % 7).astype(F)).astype(F)
        self.bk = (F(20) + F(0.5) * (i % 9).astype(F)).astype(F)
        self.var = (self.y + F(1)).astype(F)


def read(name):
    return open(os.path.join(HERE, name)).read().split('\n')[:-1]


def close(a, b, tol):
    a, b = np.asarray(a, float), np.asarray(b, float)
    return a.shape == b.shape and bool(np.all(np.abs(a - b) <= tol))


def check_blocks():
    cases = [(240, 0, 10.0, 0.05, 'blocks_240.out'), (300, 1, 2000.0, 7.5, 'blocks_300.out'),
             (100, 2, 5.0, 0.125, 'blocks_100.out'), (500, 0, 10.0, 0.05, 'blocks_500.out')]
    for npts, uni, x0, step, name in cases:
        s = Spec(npts, uni, x0, step)
        got = {}
        for line in read(name):
            if line.startswith('1 ') or line.strip() == '':
                continue
            v = [float(t) for t in line.split()]
            for k in range(0, len(v), 4):
                got.setdefault(round(v[k], 3), []).append(v[k:k + 4])
        pts = []
        lines = [l for l in read(name)]
        # Column-wise order: rebuild the point sequence block by block.
        blocks, cur = [], []
        for l in lines:
            if l.startswith('1 '):
                if cur:
                    blocks.append(cur)
                cur = []
            elif l.strip():
                cur.append([float(t) for t in l.split()])
        blocks.append(cur)
        for b in blocks:
            rows = [r for r in b]
            ncol = max(len(r) // 4 for r in rows)
            for c in range(ncol):
                for r in rows:
                    if len(r) >= 4 * (c + 1):
                        pts.append(r[4 * c:4 * c + 4])
        pts = np.array(pts)
        dx = 0.0005 if uni == 0 else 0.5
        ok = len(pts) == npts and close(pts[:, 0], bump(s.x), dx) and close(pts[:, 1], s.y, 0.5) \
            and close(pts[:, 2], s.yc, 0.5) and close(pts[:, 3], s.var, 0.5)
        expect(ok, '%s: %d points x, Yobs, Ycalc, variance in column order' % (name, len(pts)))


def check_calc():
    for name, scale, first, last in [('calc_whole.calc', 2000.0, 1, 100), ('calc_outside.calc', 3.0, 1, 100),
                                     ('calc_part.calc', 0.5, 11, 21)]:
        s = Spec(100, 0, 10.0, 0.05, scale)
        path = os.path.join(HERE, name)
        rows = len(read(name)) - 3
        v = np.loadtxt(path, skiprows=3, max_rows=rows - 1, ndmin=2).ravel()
        v = np.concatenate([v, np.loadtxt(path, skiprows=3 + rows - 1, ndmin=1)])
        head = np.loadtxt(path, skiprows=2, max_rows=1, usecols=(0, 1, 2))
        ok = close(v, bump(s.yc[first - 1:last]), 0.5e-4 * max(1, s.yc.max()) + 0.5) and head.size == 3
        expect(ok, '%s: YC(%d..%d) by numpy.loadtxt' % (name, first, last))
    s = Spec(60, 1, 1000.0, 12.5)
    xy = np.loadtxt(os.path.join(HERE, 'calc_xy.calc'), skiprows=6)
    j = np.searchsorted(s.x, F(1100.0)) - 1  # the interval below the limit
    ok = close(xy[:, 0], bump(s.x[j:]), 5e-5) and close(xy[:, 1], s.yc[j:], 5e-5)
    expect(ok, 'calc_xy.calc: XY pairs from the plot range to the last point')


def check_plot_pairs():
    s = Spec(60, 0, 10.0, 0.05, 1.0, 3)
    lo, hi, ymax, bmin = F(10.5), F(10.8), F(150.0), F(20.0)
    ex = (s.x >= lo) & (s.x <= hi)
    for prf in (5, 6):
        a = np.loadtxt(os.path.join(HERE, 'plot%d.pl1' % prf))
        if prf == 5:
            d = np.where(ex, 0, np.trunc(s.y - s.yc)) - np.trunc(0.25 * ymax)
            want = np.column_stack([s.x, np.trunc(s.y), np.trunc(s.yc), d, np.trunc(s.bk) - np.trunc(0.25 * bmin)])
            tol = 0.5
        else:
            d = np.where(ex, 0, s.y - s.yc) - F(0.25) * ymax
            want = np.column_stack([s.x, s.y, s.yc, d, s.bk - F(0.25) * bmin])
            tol = 5e-5
        expect(close(a, bump(want), tol), 'plot%d.pl1: x, Yobs, Ycalc, shifted difference and background' % prf)
        rows = [l.replace('(', ' ').replace(')', ' ').split() for l in read('plot%d.pl2' % prf)]
        levels = np.array([float(r[1]) for r in rows])
        phases = np.repeat([1, 2], 3)
        S = math.trunc(150.0 / 16)
        want = S - phases * S if prf == 5 else np.trunc((phases - 1) * (-150.0 / 16))
        expect(close(levels, bump(want), 0), 'plot%d.pl2: tick levels by phase' % prf)
    a = np.loadtxt(os.path.join(HERE, 'plot4.pl1'))
    pts = a[~np.all(a[:, 1:] == 0, axis=1) | np.isin(a[:, 0], s.x[ex])]
    inside = np.isin(np.round(a[:, 0], 4), np.round(s.x[ex], 4))
    ok = np.all(a[inside, 1:] == 0) and close(a[~inside & (a[:, 1] != 0), 1] - a[~inside & (a[:, 1] != 0), 2],
                                               bump(a[~inside & (a[:, 1] != 0), 3]), 1e-5)
    expect(ok and len(pts) > 0, 'plot4.pl1: zeros inside the excluded region, Yobs - Ycalc elsewhere')


def grace_sets(name):
    sets, cur = {}, None
    for l in read(name):
        m = re.match(r'@target G0\.S(\d)', l)
        if m:
            cur = int(m.group(1))
            sets[cur] = []
        elif cur is not None and not l.startswith('@'):
            sets[cur].append([float(t) for t in l.split()])
    return {k: np.array(v) for k, v in sets.items()}


def check_grace():
    s = Spec(80, 0, 10.0, 0.05, 1.0, 6)
    keep = ~((s.x >= F(10.5)) & (s.x <= F(11.0)))
    g = grace_sets('grace_angle.agr')
    d = (np.where(keep, s.y - s.yc, 0) - F(0.25) * F(1000)).astype(F)
    ok = close(g[0], np.column_stack([s.x, bump(s.y)])[keep], 5e-4) and \
        close(g[1], np.column_stack([s.x, s.yc])[keep], 5e-4) and close(g[2], np.column_stack([s.x, d])[keep], 5e-4)
    expect(ok, 'grace_angle.agr: sets s0 to s2 without the excluded points')
    t = Spec(100, 1, 1000.0, 202.0202, 40.0, 4)
    g = grace_sets('grace_tof.agr')
    ok = close(g[0], np.column_stack([t.x, bump(t.y)]), 5e-3) and len(g[3]) == 4
    expect(ok, 'grace_tof.agr: observed set and four Bragg marks')


def parse_igor(name):
    """The IGOR text grammar: 'IGOR', then WAVES <names> / BEGIN / rows / END
    blocks and X <command> lines."""
    lines = read(name)
    if lines[0] != 'IGOR':
        raise ValueError('no IGOR line')
    waves, commands, i = {}, [], 1
    while i < len(lines):
        l = lines[i]
        if l.startswith('WAVES'):
            names = [n.strip() for n in l[5:].split(',')]
            if lines[i + 1] != 'BEGIN':
                raise ValueError('WAVES without BEGIN at line %d' % (i + 1))
            rows, i = [], i + 2
            while lines[i] != 'END':
                rows.append([float(t) for t in lines[i].split()])
                i += 1
            cols = np.array(rows).reshape(-1, len(names)).T if rows else np.zeros((len(names), 0))
            for n, c in zip(names, cols):
                if n in waves:
                    raise ValueError('wave %s defined twice' % n)
                waves[n] = c
        elif l.startswith('X '):
            commands.append(l[2:])
        else:
            raise ValueError('line %d: %s' % (i + 1, l))
        i += 1
    return waves, commands


def check_igor():
    s = Spec(60, 0, 10.0, 0.05, 1.0, 2)
    for name, obs, nph, nex in [('igor_obs_0.prf', True, 1, 0), ('igor_tof_1.prf', True, 2, 1),
                                ('igor_obs_10.prf', True, 10, 10), ('igor_calc.prf', False, 1, 0),
                                ('igor_calc_noise.prf', False, 1, 1)]:
        try:
            w, x = parse_igor(name)
        except ValueError as e:
            expect(False, '%s: %s' % (name, e))
            continue
        axis = 'TOF' if 'tof' in name else 'TwoTheta'
        ok = close(w[axis], s.x, 5e-4) and close(w['Icalc'], bump(s.yc), 5e-3)
        if obs:
            ok = ok and close(w['Iobs'], s.y, 5e-3) and close(w['Diff'], s.y - s.yc, 5e-3)
        ok = ok and all(('Phase%d' % k) in w and ('tik%d' % k) in w for k in range(1, nph + 1))
        ok = ok and all(('Excrg%d' % k) in w for k in range(1, nex + 1))
        ok = ok and any(c.startswith('Display') for c in x) and x[-1] == 'Beep'
        expect(ok, '%s: %d waves and %d commands read back' % (name, len(w), len(x)))


def check_anomalous():
    """Resonant pattern 2 against the reference 1, as in the test fixture."""
    ref, res = Spec(401, 0, 20.0, 0.1), Spec(301, 0, 25.0, 0.15, 2.0)
    # In single precision as the file's abscissae are: the curves are
    # jagged from point to point, so the grid must fall where the writer's
    # falls.
    def prep(s, zero, lam, P):
        th = ((s.x - F(zero)) * F(0.5)).astype(F)
        rad = (th / F(57.29578)).astype(F)
        c, sn = np.cos(rad).astype(F), np.sin(rad).astype(F)
        lp = 0.5 / (c.astype(float) * sn * sn) * (1 - P + P * (1 - 2 * sn.astype(float) * sn) ** 2)
        return (sn / F(lam)).astype(F), (s.y - s.bk) / lp, s.yc / lp
    s1, o1, c1 = prep(res, 0.02, 1.6, 0.0)
    s2, o2, c2 = prep(ref, 0.0, 1.54056, 0.5)
    f = c2.sum() / c1.sum()
    o1, c1 = o1 * f, c1 * f
    N = max(len(s1), len(s2))
    x0, xe = max(s1[0], s2[0]), min(s1[-1], s2[-1])
    h = F((xe - x0) / F(N - 1))
    x = (np.arange(N).astype(F) * h + x0).astype(F)
    O1, O2, C1, C2 = (np.interp(x, a, b) for a, b in ((s1, o1), (s2, o2), (s1, c1), (s2, c2)))
    dO, dC = O1 - O2, C1 - C2
    K = 1.2 * dO.min()
    curves = [dO, dC, K + dO - dC]
    lines = read('anomalous_21.pgf')
    lim = [float(t) for t in lines[8].split()[3:7]] + [float(t) for t in lines[9].split()[3:7]]
    expect(close(lim[:2], bump(np.array([x0, xe])), 2e-6) and close(lim[4:6], [(dO - dC).min() + K, dO.max()], 2e-3),
           'anomalous_21.pgf: x limits over the overlap, y limits from the curves')
    data, cur = [], None
    for l in lines:
        if l.startswith('#        DATA'):
            cur = []
            data.append(cur)
        elif cur is not None and l and not l.startswith('#'):
            cur.append([float(t) for t in l.split()])
    for k, (got, want) in enumerate(zip(data, curves)):
        got = np.array(got)
        tol = 1e-4 * (want.max() - want.min()) + 2e-6
        expect(close(got[:, 0], x, 2e-6) and close(got[:, 1], bump(want), tol),
               'anomalous_21.pgf: curve %d on the common grid (%d points)' % (k + 1, len(got)))


def check_microstructure():
    """The lines of mic_anisotropic.mic recomputed step by step with
    the fixture of test_microstructure.cpp and the strain and size terms of
    mic_anisotropic_inputs.txt."""
    lam, IG, Y, U, X, z = 1.54056, 0.002, 0.03, 0.01, 0.02, 0.4
    # The positions of the cubic cell of a = 4 A, as the test sets them.
    tths = [2 * math.degrees(math.asin(lam / (2 * 4 / math.sqrt(h * h + k * k + l * l))))
            for h, k, l in ((1, 1, 0), (2, 0, 0), (2, 1, 1), (3, 1, 0))]
    terms = [[float(t) for t in l.split()] for l in read('mic_anisotropic_inputs.txt')]
    lines = [l for l in read('mic_anisotropic.mic') if not l.startswith('!')]
    def tch(HG, HL):
        H = (HG ** 5 + 2.69269 * HG ** 4 * HL + 2.42843 * HG ** 3 * HL ** 2 + 4.47163 * HG ** 2 * HL ** 3 +
             0.07842 * HG * HL ** 4 + HL ** 5) ** 0.2
        q = HL / H
        return H, max(1.36603 * q - 0.47719 * q * q + 0.11116 * q ** 3, 1e-6)
    br = lambda H, eta: 0.5 * H / (eta / math.pi + (1 - eta) / 2.1289341)
    for (r, DST2, FSz), tth, line in zip(terms, tths, lines):
        th = math.radians(tth / 2)
        c, t, d = math.cos(th), math.tan(th), lam / (2 * math.sin(th))
        HGi, HLi = 0.04, 0.02
        HGo = math.sqrt(HGi ** 2 + IG / c ** 2 + (U + (1 - z) ** 2 * DST2) * t * t)
        HLo = HLi + (Y + FSz) / c + (X + z * math.sqrt(abs(DST2))) * t
        HpVo, eta = tch(HGo, HLo)
        HG2, HL = HGo ** 2 - HGi ** 2, HLo - HLi
        Ht, et = tch(math.sqrt(abs(HG2)), HL)
        Hgz, Hlz = math.sqrt(IG) / c, (FSz + Y) / c
        Hgs, Hls = math.sqrt(abs(U + (1 - z) ** 2 * DST2)) * t, (X + z * math.sqrt(abs(DST2))) * t
        Hs, es = tch(Hgs, Hls)
        Hz, ez = tch(Hgz, Hlz)
        f = math.pi / 180 * c / lam
        bG = math.sqrt(abs((0.018578455 * HGo) ** 2 - (0.018578455 * HGi) ** 2)) * c / lam
        bL = HL * 0.027415568 * c / lam
        k = abs(bL / (1.7724539 * bG))
        b = bG / ((-0.88622695 - 0.234 * math.exp(-2.176 * k)) * k + 0.5 * math.sqrt(math.pi * k * k + 4))
        size = 1 / (f * br(Hz, ez))
        strain = 0.5 * f * br(Hs, es) * d * 1e4
        want = [1 / d, HGo, HGi, HLo, HLi, 1000 * bG, 1000 * bL, 1000 * b, 1000 * f * br(HpVo, eta), size, strain]
        got = [float(v) for v in line.split()[:11]]
        tol = [2e-4] * 9 + [0.02 + 2e-4 * size, 2e-4 + 2e-4 * strain]
        ok = all(abs(g - bump(w) if i == 9 else g - w) <= tl for i, (g, w, tl) in enumerate(zip(got, want, tol)))
        expect(ok, 'mic_anisotropic.mic: reflection %d (size %.2f, strain %.4f)' % (r, size, strain))


def main():
    for check in (check_blocks, check_calc, check_plot_pairs, check_grace, check_igor, check_anomalous,
                  check_microstructure):
        check()
    held = [ok for ok, _ in results]
    if PERTURB:
        print('%d of %d comparisons fail on the perturbed references' % (held.count(False), len(held)))
        return 0 if not any(held) else 1
    return 0 if all(held) else 1


sys.exit(main())
