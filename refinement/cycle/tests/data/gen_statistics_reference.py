#!/usr/bin/python3
"""Reference for test_pattern_statistics.cpp: the agreement statistics of a
500-point pattern computed in double precision from the definitions.

Points i = 1..500 at x = 10 + 0.05 (i-1) (float32), observed, calculated,
background and variance from the formulas below (float32, the same in the
test); two excluded regions [12.01, 13.03] and [30.02, 31.47]; no reflection
contributes on 20.0 < x < 23.0; point 300 observes 0. 13 refined parameters
over 2 patterns: p = 6. Items "A name value" (all non-excluded points) and
"B name value" (points with Bragg contribution), "S Scor value".
Run: /usr/bin/python3 gen_statistics_reference.py > statistics_reference.txt
"""
import math
import numpy as np

f32 = np.float32
n = 500
step, thmin = f32(0.05), f32(10.0)
i = np.arange(1, n + 1)
x = (thmin + step * (i - 1).astype(np.float32)).astype(np.float32)
xd = x.astype(np.float64)
bk = (100.0 + 0.5 * (xd - 10.0)).astype(np.float32).astype(np.float64)
peaks = 80.0 * np.exp(-((xd - 18.0) / 0.3) ** 2) + 60.0 * np.exp(-((xd - 27.0) / 0.25) ** 2)
yo = (bk + peaks + 3.0 * np.sin(7.3 * i)).astype(np.float32).astype(np.float64)
yo[299] = 0.0
ycb = (80.0 * np.exp(-((xd - 18.0) / 0.31) ** 2) + 0.97 * 60.0 * np.exp(-((xd - 27.0) / 0.25) ** 2)).astype(np.float32).astype(np.float64)
var = np.where(yo > 0, yo, 1.0)

def index(lim):
    return int((float(f32(lim)) - float(thmin)) / float(step) + 1.5)

excl = np.zeros(n + 1, bool)
for lo, hi in [(12.01, 13.03), (30.02, 31.47)]:
    excl[max(index(lo), 1):min(index(hi), n) + 1] = True
bragg = ~((xd > 20.0) & (xd < 23.0))

yc = bk + ycb
D = yo - yc
w = 1.0 / var
e = D * np.sqrt(w)
ynet = yo - bk
t = np.where((np.abs(yc) > 1e-10) & (np.abs(yo) > 1e-10), yo * np.log(np.abs(np.where(yo == 0, 1, yo) / yc)) - D, 0.0)

used = [k for k in range(n) if not excl[k + 1]]
dwterm = np.zeros(n)
prev = None
for k in used:
    if prev is not None:
        dwterm[k] = (e[k] - e[prev]) ** 2
    prev = k

P, NPATT = 13, 2
p = P // NPATT


def items(sel):
    sel = np.array(sel)
    N = len(sel)
    S1, S2, S3, S4 = np.abs(D[sel]).sum(), (w * D * D)[sel].sum(), yc[sel].sum(), yo[sel].sum()
    S5, S6, S7 = (w * yo * yo)[sel].sum(), ynet[sel].sum(), (w * ynet * ynet)[sel].sum()
    S8 = (1.0 / yc[sel]).sum() / 6.0
    dev = 2.0 * t[sel].sum()
    dof = abs(N - p)
    r = dict(SumYdif=S1, Residual=S2, SumYcal=S3, SumYobs=S4, SumwYobsSQ=S5, SumYnet=S6, SumwYnetSQ=S7,
             Deviance_Correction=S8, Rp=100 * S1 / S4, Rwp=100 * math.sqrt(S2 / S5), Conv_Rp=100 * S1 / S6,
             Conv_Rwp=100 * math.sqrt(S2 / S7), Deviance=dev, DW_Stat=dwterm[sel].sum() / S2,
             Rexp=100 * math.sqrt(dof / S5), DW_Exp=2 * ((N - 1) / dof - 3.0902 / math.sqrt(N + 2)),
             Dev_Star=dev / (S8 + dof), Dof=dof, Conv_Rexp=100 * math.sqrt(dof / S7), Count=N)
    r["Chi2"] = (r["Rwp"] / r["Rexp"]) ** 2
    r["N_Sigma_GoF"] = (r["Chi2"] - 1) * math.sqrt(dof / 2)
    return r

A = items(used)
B = items([k for k in used if bragg[k]])
for name, v in A.items():
    print("A %s %.10e" % (name, v))
for name, v in B.items():
    print("B %s %.10e" % (name, v))

# Berar-Lelann over the Bragg points from the second point on.
S = r = 0.0
inrun = False
dp, vp = 0.0, 1.0
for k in range(1, n):
    if excl[k + 1] or not bragg[k]:
        continue
    d, v = D[k], var[k]
    if dp * d > 0:
        if not inrun:
            S += r * r
            r = 0.0
            inrun = True
        a = dp * dp / vp
        xx = math.sqrt(2 * math.pi * (d * d / v + a))
        xx = xx / (2 + xx)
        r += math.sqrt(a) * xx
        S += a * (1 - xx * xx)
    else:
        S += r * r
        r = abs(dp) / math.sqrt(vp)
        inrun = False
    dp, vp = d, v
print("S Scor %.10e" % math.sqrt((S + r * r) / B["Residual"]))
