#!/usr/bin/python3
"""An independent check of a time-of-flight fit of the plotter:

    refit_tof_fit.py PEAK_FILE LM_FIT

PEAK_FILE is the .pik the fit wrote and LM_FIT its LM_fit.xy (the fitted
points with their sigmas). The fitter's model is written again here with
numpy and scipy: back-to-back exponentials (the global rise and decay)
convoluted with a Gaussian of variance Sig-2 d^4 + Sig-1 d^2 + Sig-0
(d = position / the file's d to T.O.F. coefficient), on the straight lines
through the background points. The script prints how far that model, on
the file's values, lies from the fitter's calculated points, the
chi-square it gives there (the sum of squares over points less refined
values), and the chi-square scipy's least_squares reaches from there on
the same points, refining what the file flags. A fit that stopped short
of its minimum shows as a lower second chi-square. Files with a Lorentzian
part or with shifts of single peaks are refused: the check covers the
Gaussian form alone.
"""
import sys

import numpy as np
from scipy.optimize import least_squares

from make_tof_cubic import peak


def read_peak_file(name):
    lines = open(name).read().splitlines()
    head = lines[2].split()
    nb, npk = int(head[2]), int(head[3])
    d2tof = float(lines[3].split()[0])
    glob = [(float(t.split()[0]), int(t.split()[1])) for t in lines[5:11]]
    back = [(float(t.split()[0]), float(t.split()[1]), int(t.split()[2])) for t in lines[13:13 + nb]]
    peaks = []
    for t in lines[15 + nb:15 + nb + npk]:
        w = t.split()
        if any(float(s) != 0 for s in w[2:6]):
            sys.exit(f"{name}: a peak with shifts of its own ({t.strip()}): not covered")
        peaks.append((float(w[0]), float(w[1]), int(w[6]), int(w[7])))
    if glob[5][0] != 0:
        sys.exit(f"{name}: a Lorentzian part (eta {glob[5][0]}): not covered")
    return d2tof, glob, back, peaks


def main():
    d2tof, glob, back, peaks = read_peak_file(sys.argv[1])
    x, yo, yc_fitter, sigma = np.loadtxt(sys.argv[2], comments="!", unpack=True)
    bx = np.array([b[0] for b in back])
    # Every value of the model, and which of them the file refines.
    values = np.array([g[0] for g in glob[:5]] + [b[1] for b in back] + [v for p in peaks for v in p[:2]])
    free = np.array([g[1] != 0 for g in glob[:5]] + [b[2] != 0 for b in back] +
                    [f != 0 for p in peaks for f in p[2:]])
    nb, npk = len(back), len(peaks)

    def model(v):
        alpha, beta, sig2, sig1, sig0 = v[:5]
        y = np.interp(x, bx, v[5:5 + nb])
        for pos, area in v[5 + nb:].reshape(npk, 2):
            d2 = (pos / d2tof) ** 2
            y = y + area * peak(x - pos, alpha, beta, sig2 * d2 * d2 + sig1 * d2 + sig0)
        return y

    def residuals(u):
        v = values.copy()
        v[free] = u
        return (yo - model(v)) / sigma

    dof = len(x) - int(free.sum())
    r0 = residuals(values[free])
    at = model(values)
    print(f"points {len(x)}, refined values {int(free.sum())}")
    print(f"the model on the file's values against the fitter's points: largest relative difference "
          f"{np.max(np.abs(at - yc_fitter) / np.maximum(1.0, np.abs(yc_fitter))):.1e}")
    print(f"chi-square on the file's values: {r0 @ r0 / dof:.5f}")
    fit = least_squares(residuals, values[free], method="lm", x_scale="jac", max_nfev=20000)
    print(f"chi-square of scipy's least_squares from there: {fit.fun @ fit.fun / dof:.5f}")


if __name__ == "__main__":
    main()
