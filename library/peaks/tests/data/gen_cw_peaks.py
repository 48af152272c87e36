#!/usr/bin/python3
"""Reference values of the axially divergent pseudo-Voigt peak.

Written from the geometry of van Laar & Yelon (J. Appl. Cryst. 17 (1984) 47)
as used by Finger, Cox & Jephcoat (J. Appl. Cryst. 27 (1994) 892), with the
detector distance L = 1: a ray leaving the sample at height z and seen at the
equatorial angle 2phi lies on the Debye cone of 2theta0 at the height offset
  h(2phi) = sqrt(cos^2(2phi)/cos^2(2theta0) - 1).
The sample has half-height S and the detector half-height D; the fraction of
sample heights seen through the detector is the overlap length of
[h - S, h + S] with [-D, D]. The intensity per unit 2phi is that overlap
times |d chi/d 2phi| = 1/(h·|cos 2phi|) (chi the azimuth on the cone). The
profile is this weight convolved with the pseudo-Voigt and divided by the
weight's integral:
  P(2theta) = int W(d) PV(2theta - d) dd / int W(d) dd.
Both integrals by scipy.integrate.quad with d = 2theta0 -+ s^2, which removes
the 1/sqrt singularity at 2theta0.

Derivatives by central differences of P itself: with respect to 2theta (the
peak moved rigidly), 2theta0 (moved with its change of shape), H, eta, S, D.

Output: cw_peaks.txt, block "cw" with the columns
  tth0 H eta S D tth  P  dP/dtth dP/dtth0 dP/dH dP/deta dP/dS dP/dD
Inputs are rounded to single precision first, as the routine sees them.
Run in this folder: /usr/bin/python3 gen_cw_peaks.py
"""
import math
import warnings

import numpy as np
import sys
import os
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../core/tests/data"))
from refdata import Writer
from scipy.integrate import quad

LN2 = math.log(2.0)


def f32(x):
    return float(np.float32(x))


def pv(d, H, eta):
    g = 2.0 * math.sqrt(LN2 / math.pi) / H * math.exp(-4.0 * LN2 * d * d / (H * H))
    l = 2.0 / (math.pi * H) / (1.0 + 4.0 * d * d / (H * H))
    return (1.0 - eta) * g + eta * l


def overlap(h, S, D):
    return max(0.0, min(D, h + S) - max(-D, h - S))


def weight(o, tth0, S, D):
    """Weight at 2phi = tth0 + o (degrees), from the offset o itself. With one
    height 0 the overlap vanishes everywhere; its limit divided by the smaller
    height, 2 wherever h < the other height, keeps the shape."""
    r0, ro = math.radians(tth0), math.radians(o)
    c0 = math.cos(r0)
    # cos^2(r0 + ro) - cos^2 r0 = -sin(ro)·sin(2 r0 + ro), without cancellation.
    q = -math.sin(ro) * math.sin(2.0 * r0 + ro) / (c0 * c0)
    if q <= 0.0:
        return 0.0
    h = math.sqrt(q)
    ov = overlap(h, S, D) if min(S, D) > 0 else (2.0 if h < max(S, D) else 0.0)
    return ov / (h * abs(math.cos(r0 + ro)))


def range_end(tth0, S, D):
    # Where the overlap closes: h = S + D.
    c0 = math.cos(math.radians(tth0))
    c = abs(c0) * math.sqrt((S + D) ** 2 + 1.0)
    a = math.degrees(math.acos(min(1.0, c)))
    return a if tth0 < 90 else 180.0 - a


def knee(tth0, S, D):
    # Where the overlap stops being complete: h = |S - D|.
    c0 = math.cos(math.radians(tth0))
    c = abs(c0) * math.sqrt((S - D) ** 2 + 1.0)
    a = math.degrees(math.acos(min(1.0, c)))
    return a if tth0 < 90 else 180.0 - a


def profile(tth, tth0, H, eta, S, D):
    end = range_end(tth0, S, D)
    sgn = -1.0 if tth0 < 90 else 1.0  # direction of the range from tth0
    smax = math.sqrt(abs(end - tth0))
    pts = [math.sqrt(abs(knee(tth0, S, D) - tth0))]
    if sgn * (tth - tth0) > 0 and abs(tth - tth0) < abs(end - tth0):
        pts.append(math.sqrt(abs(tth - tth0)))
    pts = sorted(p for p in pts if 0 < p < smax)

    def wt(s):
        return weight(sgn * s * s, tth0, S, D) * 2.0 * s

    def num(s):
        return weight(sgn * s * s, tth0, S, D) * 2.0 * s * pv((tth - tth0) - sgn * s * s, H, eta)

    kw = dict(limit=400, epsabs=0.0, epsrel=1e-12, points=pts or None)
    with warnings.catch_warnings():
        # quad warns when roundoff stops it short of 1e-10; its own error
        # estimate is checked instead.
        warnings.simplefilter("ignore")
        a, ea = quad(num, 0.0, smax, **kw)
        b, eb = quad(wt, 0.0, smax, **kw)
    assert ea <= 1e-9 * abs(a) + 1e-300 and eb <= 1e-9 * b, (tth, tth0, ea / a, eb / b)
    return a / b


def main():
    angles = [5, 20, 45, 88, 100, 150]
    heights = [(0.01, 0.03), (0.03, 0.01), (0.02, 0.02), (0.005, 0.012)]
    widths = [(0.05, 0.0), (0.12, 0.4), (0.3, 1.0)]
    rows = []
    for tth0 in angles:
        for S, D in heights:
            for H, eta in widths:
                tth0f, Hf, etaf, Sf, Df = map(f32, (tth0, H, eta, S, D))
                span = range_end(tth0f, Sf, Df) - tth0f  # signed: towards the divergence side
                dirn = math.copysign(1.0, span)
                offs = [-2.0 * dirn * Hf, -0.5 * dirn * Hf, 0.0, 0.25 * span, 0.5 * span, span,
                        span + dirn * Hf, span + 3.0 * dirn * Hf]
                for off in offs:
                    tth = f32(tth0f + off)

                    def P(tth_=tth, tth0_=tth0f, H_=Hf, eta_=etaf, S_=Sf, D_=Df):
                        return profile(tth_, tth0_, H_, eta_, S_, D_)

                    e = 1e-4
                    d_tth = (P(tth_=tth + e * Hf) - P(tth_=tth - e * Hf)) / (2 * e * Hf)
                    d_tth0 = (P(tth0_=tth0f + e * Hf) - P(tth0_=tth0f - e * Hf)) / (2 * e * Hf)
                    d_H = (P(H_=Hf * (1 + e)) - P(H_=Hf * (1 - e))) / (2 * e * Hf)
                    d_eta = P(eta_=1.0) - P(eta_=0.0)  # P is linear in eta
                    d_S = (P(S_=Sf * (1 + e)) - P(S_=Sf * (1 - e))) / (2 * e * Sf)
                    d_D = (P(D_=Df * (1 + e)) - P(D_=Df * (1 - e))) / (2 * e * Df)
                    rows.append([tth0f, Hf, etaf, Sf, Df, tth, P(), d_tth, d_tth0, d_H, d_eta, d_S, d_D])
    # One height going to 0: the profile must run continuously into its limit.
    # Block "cw_one_height", columns tth0 H eta S D tth P dP/dtth dP/dtth0,
    # with S (then D) at 0, 1e-7, 1e-6 and 1e-4 and the other height 0.03.
    small = []
    tth0f, Hf, etaf = f32(30.0), f32(0.1), f32(0.5)
    for small_h in (0.0, 1e-7, 1e-6, 1e-4):
        for S, D in ((small_h, 0.03), (0.03, small_h)):
            Sf, Df = f32(S), f32(D)
            span = range_end(tth0f, Sf, Df) - tth0f
            for off in (-2.0 * Hf, -0.5 * Hf, 0.0, 0.25 * span, 0.5 * span, span, span - Hf, span - 3.0 * Hf):
                tth = f32(tth0f + off)
                e = 1e-4 * Hf
                d_tth = (profile(tth + e, tth0f, Hf, etaf, Sf, Df) - profile(tth - e, tth0f, Hf, etaf, Sf, Df)) / (2 * e)
                d_tth0 = (profile(tth, tth0f + e, Hf, etaf, Sf, Df) - profile(tth, tth0f - e, Hf, etaf, Sf, Df)) / (2 * e)
                small.append([tth0f, Hf, etaf, Sf, Df, tth, profile(tth, tth0f, Hf, etaf, Sf, Df), d_tth, d_tth0])
    w = Writer("cw_peaks.txt", "gen_cw_peaks.py",
               "axial-divergence pseudo-Voigt by scipy quad; columns tth0 H eta S D tth P "
               "dP/dtth dP/dtth0 dP/dH dP/deta dP/dS dP/dD")
    w.block("cw", np.array(rows))
    w.block("cw_one_height", np.array(small))
    w.close()


if __name__ == "__main__":
    main()
