#!/usr/bin/python3
"""The Laue summary of a fixed phase: its rows (as the cycle leaves them) and
what the summary must make of them, computed here in single precision
(numpy.float32, in the order of the summary's sums) from the formulas:
Ical = scale FF CORR, groups of negative Fobs, the exclusion below RMub sigma
and of code 0, V = sigma^2 + 0.04 t^2 (Iwg 2), RF2, RF2w, RF, Chi2(Intens)
with the fundamental and satellite figures, and the texts of the final call
in their edit formats: the listing and the agreement block (.out), the block
(.sum), the .prf records sorted by sin(theta)/lambda, the bad reflections,
the Fourier lines of |Fou| 1 to 5 (indices of the generated reflection each
row was assigned to) and correction_file.inf by increasing wavelength.
Writes laue_summary.txt beside this script; --check compares instead."""
import math
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "laue_summary.txt")
f32 = np.float32

SCALE, RMUB, CODE = f32(0.5), f32(3.0), "scratch_laue"
TITLE = "Laue summary fixture"
# h k l ivk cod Fobs sigma FF CORR s lambda KR mag A B phase(rad)
ROWS = [
    (1, 0, 0, 0, 1, 900, 30, 1600, 1.25, 0.083333, 1.2, 1, 400, 38.0, 12.0, 0.3),
    (-1, 0, 0, 0, 1, 1400, 40, 1600, 1.75, 0.083333, 2.1, 1, 400, 38.0, 12.0, 0.3),
    (1, 1, 1, 0, 1, -1, 5, 256, 2.0, 0.12, 1.6, 2, 0, -14.0, 9.0, 2.5),
    (-1, -1, -1, 0, 1, -1, 5, 256, 1.5, 0.12, 2.4, 2, 0, -14.0, 9.0, 2.5),
    (1, -1, 1, 0, 1, 500, 20, 64, 3.0, 0.12, 0.9, 2, 0, 7.5, -3.0, 5.9),
    (0, 2, 0, 0, 1, 29.99, 10, 100, 1.0, 0.14, 1.9, 3, 0, 9.0, 4.0, 0.4),
    (0, -2, 0, 0, 0, 50, 15, 0, 1.0, 0.14, 1.1, 3, 0, 0.0, 0.0, 0.0),
    (2, 1, 0, 0, 1, 100, 1, 160, 1.25, 0.21, 2.8, 0, 0, 11.0, 6.0, 0.5),
    (2, 1, 0, 1, 1, 300, 18, 480, 1.5, 0.2, 1.3, 0, 0, 20.0, 5.0, 0.2),
    (1, 2, 3, 0, 1, 2000, 25, 4096, 0.5, 0.3, 1.5, 3, 0, 60.0, -20.0, 3.1),
]
GENERATED = [(1, 0, 0), (1, 1, 1), (0, 2, 0)]
# The Laue lists: h k l, lambda, flux, efficiency, extinction (out of order).
LISTS = [((1, 0, 0), 2.1, 1.4, 0.9, 0.98), ((1, 1, 1), 0.9, 0.6, 1.3, 0.97), ((0, 2, 0), 1.6, 1.1, 1.0, 0.99),
         ((2, 1, 0), 2.8, 1.9, 0.8, 0.96), ((1, 2, 3), 1.2, 1.2, 1.1, 0.95)]


def F(v, w, d):
    s = f"{float(v):{w}.{d}f}"
    if s.startswith("-0.") and float(f"{float(v):.{d}f}") == 0:
        s = s.replace("-0.", " 0.")
    if w >= 2 and s.startswith("0.") and len(s) > w:
        s = s[1:]
    return s if len(s) <= w else "*" * w


def I(v, w):
    s = f"{int(v):{w}d}"
    return s if len(s) <= w else "*" * w


def G(v, w, d):
    x = abs(float(v))
    if x == 0:
        return F(0, w - 4, d - 1) + "    "
    if 0.1 - 0.5 * 10 ** (-d - 1) <= x < 10 ** d - 0.5:
        k = 0
        while x >= 10 ** k - 0.5 * 10 ** (k - d):
            k += 1
        return F(v, w - 4, d - k) + "    "
    m, e = f"{float(v):.{d - 1}e}".split("e")
    mant = float(m) / 10
    ex = int(e) + 1
    body = f"{mant:.{d}f}".replace("0.", ".", 1) if w - 4 < d + 4 else f"{mant:.{d}f}"
    return f"{body}E{ex:+03d}".rjust(w)


def reader_sums():
    n = 0
    sf = sf2 = sff = sfs = s2f = s2s = f32(0)
    for r in ROWS:
        fo, sig, cod, ivk = f32(r[5]), f32(r[6]), r[4], r[3]
        if fo >= RMUB * sig and cod != 0:
            n += 1
            sf2 += fo
            (s2f, s2s) = (s2f + fo, s2s) if ivk == 0 else (s2f, s2s + fo)
    # sqrt(F2) from the lowest row up
    for r in reversed(ROWS):
        fo, sig, cod, ivk = f32(r[5]), f32(r[6]), r[4], r[3]
        if fo >= RMUB * sig and cod != 0:
            q = np.sqrt(fo)
            sf += q
            (sff, sfs) = (sff + q, sfs) if ivk == 0 else (sff, sfs + q)
    return n, sf, sf2, sff, sfs, s2f, s2s


def summary(fou):
    n_obs, SumF, SumF2, SumF_f, SumF_s, SumF2_f, SumF2_s = reader_sums()
    out, prf, bad, four = [], [], [], []
    out.append(" => Ical= scale*Corr*F2=scale*Lp*Flux*Abs*Eff*Ext*F2")
    out.append("   h   k   l ivk   cod      Iobs         Ical       Ical(mag)" +
               "     Dif/sig  Flux.Ext.Abs.Eff    Sinthet/lamb     Lambda ")
    bad += ["  LIST OF REFLECTIONS WITH DELTA/SIGMA > 0.60*max(DELTA/SIGMA)",
            "  ------------------------------------------------------------",
            f"  => PCR-file:{CODE}.pcr", "  => Ical= scale*Corr*F2=scale*Lp*Flux*Abs*Eff*Ext*F2",
            "   h   k   l ivk   cod       Iobs          Ical       Dif/sig   "]
    if abs(fou) in (1, 2):
        four.append(" Phase no.: " + I(1, 3) + " " + "Laue phase".ljust(30))
    # Two passes: the cycle's (the largest |dev|), then the final one.
    dmax = f32(0)
    for final in (False, True):
        AF = AI = X2 = AF_f = AI_f = X2_f = AF_s = AI_s = X2_s = f32(0)
        W2 = W2_f = W2_s = f32(0)
        Gs = f32(0)
        top = None
        for i, r in enumerate(ROWS):
            h, k, l, ivk, c = r[0], r[1], r[2], r[3], r[4]
            fo, sig, FF, CORR, s, lam = f32(r[5]), f32(r[6]), f32(r[7]), f32(r[8]), f32(r[9]), f32(r[10])
            mark = "     "
            if c != 0:
                Ical = SCALE * FF * CORR
                Imag = SCALE * f32(r[12]) * CORR
            else:
                Ical = Imag = f32(0)
                mark = " Excl"
            Gs = f32(Gs + Ical)
            if fo < 0:
                if top is None:
                    top = i
                if final:
                    out.append(I(h, 4) + I(k, 4) + I(l, 4) + I(ivk, 4) + I(c, 6) + " " * 13 + F(Ical, 13, 4) +
                               F(Imag, 14, 4) + " " * 14 + F(CORR, 12, 5) + mark + F(s, 14, 5) + F(lam, 14, 5))
                continue
            delta = f32(fo - Gs)
            V, q = f32(1e20), f32(1)
            used = fo >= RMUB * sig and c != 0
            if not used:
                delta = f32(0)
                mark = " Excl"
            else:
                dF = abs(np.sqrt(fo) - np.sqrt(abs(Gs)))
                dI = abs(delta)
                AF += dF
                AI += dI
                if ivk == 0:
                    AF_f += dF
                    AI_f += dI
                else:
                    AF_s += dF
                    AI_s += dI
                t = (f32(2) * Gs + fo) / f32(3)
                V = sig * sig + f32(0.04) * t * t
                V = max(V, f32(1e-10))
                x2 = q * delta * delta / V
                w2 = q * fo * fo / V
                X2 += x2
                W2 += w2
                if ivk == 0:
                    X2_f += x2
                    W2_f += w2
                else:
                    X2_s += x2
                    W2_s += w2
                mark = "     "
            dev = delta * np.sqrt(q / V)
            if not final and used:
                dmax = max(dmax, abs(dev))
            if final:
                out.append(I(h, 4) + I(k, 4) + I(l, 4) + I(ivk, 4) + I(c, 6) + F(fo, 13, 4) + F(Ical, 13, 4) +
                           F(Imag, 14, 4) + F(dev, 14, 4) + F(CORR, 12, 5) + mark + F(s, 14, 5) + F(lam, 14, 5))
                if mark == "     ":
                    prf.append((s, F(s, 12, 5) + F(fo, 12, 2) + F(Gs, 12, 2) + F(sig, 12, 2) + F(dev, 12, 2) +
                                I(h, 4) + I(k, 4) + I(l, 4) + I(ivk, 5)))
                if abs(dev) > f32(0.6) * dmax:
                    bad.append(I(h, 4) + I(k, 4) + I(l, 4) + I(ivk, 4) + I(c, 6) + F(fo, 13, 4) + F(Ical, 13, 4) +
                               F(dev, 14, 4))
                g = np.sqrt(fo / Gs) if Gs > 0 else f32(1)
                for m in range(top if top is not None else i, i + 1):
                    rm = ROWS[m]
                    if rm[4] == 0:
                        continue
                    hh = GENERATED[rm[11] - 1] if rm[11] else rm[:3]
                    Fc = np.sqrt(max(f32(rm[7]), f32(0)))
                    Fob = g * Fc
                    phi = f32(rm[15]) * f32(57.29578)
                    A, B, sm = f32(rm[13]), f32(rm[14]), f32(rm[9])
                    den = SCALE * f32(rm[8])
                    sF = max(f32(0.001) * abs(Fob), g * sig / (f32(2) * fo) / den if fo > 0 and den != 0 else f32(0))
                    ind = lambda w: I(hh[0], w) + I(hh[1], w) + I(hh[2], w)
                    if abs(fou) == 1:
                        four.append(ind(5) + F(Fc, 10, 4) + F(phi, 10, 4) + F(Fob, 10, 4) + F(sF, 10, 4))
                    elif abs(fou) == 2:
                        four.append(ind(4) + F(Fob, 8, 2) + F(sF, 8, 2))
                    elif abs(fou) == 3:
                        four.append(ind(4) + F(A, 10, 4) + F(B, 10, 4) + F(Fob, 10, 4) + F(sm, 8, 5))
                    elif abs(fou) == 4:
                        four.append(ind(4) + F(Fob, 12, 4) + F(Fc, 12, 4) + F(phi, 12, 4))
                    elif abs(fou) == 5:
                        four.append(ind(4) + F(Fc, 14, 6) + F(phi, 14, 6) + F(Fob, 14, 6) + F(sF, 14, 6) +
                                    F(sm, 14, 6))
            Gs = f32(0)
            top = None
    rf2w = f32(100) * np.sqrt(X2 / W2)
    chi = X2 / f32(n_obs)
    rf = f32(100) * (AF / SumF)
    rf2 = f32(100) * (AI / SumF2)
    rf2w_f = f32(100) * np.sqrt(X2_f / W2_f)
    rf_f = f32(100) * AF_f / SumF_f
    rf2_f = f32(100) * (AI_f / SumF2_f)
    rf2w_s = f32(100) * np.sqrt(X2_s / W2_s)
    rf_s = f32(100) * AF_s / SumF_s
    rf2_s = f32(100) * (AI_s / SumF2_s)
    head = ["", "     -----------------------------------------------------",
            "     R-Factors and Chi2 for Integrated Intensity Pattern #" + I(1, 3),
            "     -----------------------------------------------------"]
    block = [" => Phase:" + I(1, 3), " =>    RF2 -factor : " + G(rf2, 10, 3), " =>    RF2w-factor : " + G(rf2w, 10, 3),
             " =>    RF  -factor : " + G(rf, 10, 3), " =>    Chi2(Intens): " + G(chi, 10, 3)]
    fund = [" =>    RF2 - fundamental reflections: " + G(rf2_f, 10, 3),
            " =>    RF  - fundamental reflections: " + G(rf_f, 10, 3),
            " =>    RF2w- fundamental reflections: " + G(rf2w_f, 10, 3)]
    sats = [" =>    RF2 - satellite   reflections: " + G(rf2_s, 10, 3),
            " =>    RF  - satellite   reflections: " + G(rf_s, 10, 3),
            " =>    RF2w- satellite   reflections: " + G(rf2w_s, 10, 3)]
    out += head + block + fund + sats
    summ = head + block + fund + sats
    prf_lines = [TITLE, " Sinthet/lamb       Gobs        Gcal      Sigma     DIF/Sigma  h   k   l   iv" +
                 "        Additional information            "] + [t for _, t in sorted(prf, key=lambda x: x[0])]
    factors = [float(rf2), float(rf2w), float(rf), float(chi), float(dmax)]
    return out, summ, prf_lines, bad, four, factors, (n_obs, SumF, SumF2, SumF_f, SumF_s, SumF2_f, SumF2_s)


def correction_lines():
    out = ["   h   k   l      Lambda        Flux   Absorption   Efficiency   Extinction"]
    for h, lam, fl, ef, ex in sorted(LISTS, key=lambda x: x[1]):
        out.append(I(h[0], 4) + I(h[1], 4) + I(h[2], 4) + F(f32(lam), 12, 5) + F(f32(fl), 12, 5) + F(1.0, 12, 5) +
                   F(f32(ef), 12, 5) + F(f32(ex), 12, 5))
    return out


def lines():
    res = []
    for r in ROWS:
        res.append("row " + " ".join(repr(v) for v in r))
    for g in GENERATED:
        res.append("generated " + " ".join(str(v) for v in g))
    for h, lam, fl, ef, ex in LISTS:
        res.append(f"list {h[0]} {h[1]} {h[2]} {lam} {fl} {ef} {ex}")
    out, summ, prf, bad, _, factors, sums = summary(1)
    res.append("sums " + " ".join(f"{float(v):.9g}" for v in sums))
    res.append("factors " + " ".join(f"{v:.9g}" for v in factors))
    for name, block in (("out", out), ("sum", summ), ("prf", prf), ("bad", bad), ("correction", correction_lines())):
        res.append(f"{name} {len(block)}")
        res += block
    for fou in range(1, 6):
        four = summary(fou)[4]
        res.append(f"fourier{fou} {len(four)}")
        res += four
    return res


def main():
    text = "\n".join(lines()) + "\n"
    if "--check" in sys.argv:
        with open(OUT) as f:
            old = f.read()
        if old != text:
            print("laue_summary.txt differs from what numpy gives now")
            return 1
        return 0
    with open(OUT, "w") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
