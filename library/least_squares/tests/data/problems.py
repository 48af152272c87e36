"""The test problems of the least-squares tests, shared by the generators:
six NIST StRD nonlinear regression problems (data, starts and certified
values as published by NIST's Statistical Reference Datasets, public domain)
and five Moré-Garbow-Hillstrom test functions (ACM TOMS 7, 1981, 17-41).

Residuals are f_i = model(x_i) - y_i. Every value is computed element by
element with Python's math module (the C library's exp, log and pow), in the
same order of operations as the C++ models of tests/problems.h, so that the
double instances of our engines and MINPACK see the same numbers."""
import math

import numpy as np

np.seterr(all="ignore")


# The C library's functions with C's results where Python raises: inf on
# overflow, nan outside the domain. Values are numpy doubles, so that a
# division by zero gives inf as in C.
def cexp(v):
    try:
        return np.float64(math.exp(v))
    except OverflowError:
        return np.float64(math.inf)


def cpow(a, b):
    try:
        return np.float64(math.pow(a, b))
    except OverflowError:
        return np.float64(math.inf)
    except ValueError:
        return np.float64(math.nan) if a < 0 else np.float64(math.inf)


def clog(v):
    if v > 0:
        return np.float64(math.log(v))
    return np.float64(-math.inf) if v == 0 else np.float64(math.nan)

NIST = {
    "Misra1a": dict(
        x=[77.6, 114.9, 141.1, 190.8, 239.9, 289.0, 332.8, 378.4, 434.8, 477.3, 536.8, 593.1, 689.1, 760.0],
        y=[10.07, 14.73, 17.94, 23.93, 29.61, 35.18, 40.02, 44.82, 50.76, 55.05, 61.01, 66.40, 75.47, 81.78],
        starts=[[500.0, 1.0e-4], [250.0, 5.0e-4]],
        certified=[2.3894212918e02, 5.5015643181e-04], rss=1.2455138894e-01),
    "DanWood": dict(
        x=[1.309, 1.471, 1.490, 1.565, 1.611, 1.680],
        y=[2.138, 3.421, 3.597, 4.340, 4.882, 5.660],
        starts=[[1.0, 5.0], [0.7, 4.0]],
        certified=[7.6886226176e-01, 3.8604055871e00], rss=4.3173084083e-03),
    "BoxBOD": dict(
        x=[1.0, 2.0, 3.0, 5.0, 7.0, 10.0],
        y=[109.0, 149.0, 149.0, 191.0, 213.0, 224.0],
        starts=[[1.0, 1.0], [100.0, 0.75]],
        certified=[2.1380940889e02, 5.4723748542e-01], rss=1.1680088766e03),
    "Rat42": dict(
        x=[9.0, 14.0, 21.0, 28.0, 42.0, 57.0, 63.0, 70.0, 79.0],
        y=[8.93, 10.8, 18.59, 22.33, 39.35, 56.11, 61.73, 64.62, 67.08],
        starts=[[100.0, 1.0, 0.1], [75.0, 2.5, 0.07]],
        certified=[7.2462237576e01, 2.6180768402e00, 6.7359200066e-02], rss=8.0565229338e00),
    "MGH09": dict(
        x=[4.0, 2.0, 1.0, 0.5, 0.25, 0.167, 0.125, 0.1, 0.0833, 0.0714, 0.0625],
        y=[0.1957, 0.1947, 0.1735, 0.1600, 0.0844, 0.0627, 0.0456, 0.0342, 0.0323, 0.0235, 0.0246],
        starts=[[25.0, 39.0, 41.5, 39.0], [0.25, 0.39, 0.415, 0.39]],
        certified=[1.9280693458e-01, 1.9128232873e-01, 1.2305650693e-01, 1.3606233068e-01],
        rss=3.0750560385e-04),
    "Rat43": dict(
        x=[float(i) for i in range(1, 16)],
        y=[16.08, 33.83, 65.80, 97.20, 191.55, 326.20, 386.87, 520.53, 590.03, 651.92, 724.93, 699.56,
           689.96, 637.56, 717.41],
        starts=[[100.0, 10.0, 1.0, 1.0], [700.0, 5.0, 0.75, 1.3]],
        certified=[6.9964151270e02, 5.2771253025e00, 7.5962938329e-01, 1.2792483859e00], rss=8.7864049080e03),
}

# Moré-Garbow-Hillstrom: start, the minimum's sum of squares and its point.
MEYER_Y = [34780.0, 28610.0, 23650.0, 19630.0, 16370.0, 13720.0, 11540.0, 9744.0, 8261.0, 7030.0, 6005.0,
           5147.0, 4427.0, 3820.0, 3307.0, 2872.0]
MGH = {
    "Rosenbrock": dict(m=2, start=[-1.2, 1.0], rss=0.0, xmin=[1.0, 1.0]),
    "PowellSingular": dict(m=4, start=[3.0, -1.0, 0.0, 1.0], rss=0.0, xmin=[0.0, 0.0, 0.0, 0.0]),
    "FreudensteinRoth": dict(m=2, start=[0.5, -2.0], rss=48.98425, xmin=[11.4128, -0.896805]),
    "Meyer": dict(m=16, start=[0.02, 4000.0, 250.0], rss=87.94586, xmin=[0.0056096, 6181.35, 345.224]),
    "Box3D": dict(m=10, start=[0.0, 10.0, 20.0], rss=0.0, xmin=[1.0, 10.0, 1.0]),
}


def nist_model(name, b, x):
    """Value and gradient of the NIST model at one abscissa."""
    if name in ("Misra1a", "BoxBOD"):
        e = cexp(-b[1] * x)
        return b[0] * (1.0 - e), [1.0 - e, b[0] * x * e]
    if name == "DanWood":
        p = cpow(x, b[1])
        return b[0] * p, [p, b[0] * p * clog(x)]
    if name == "Rat42":
        e = cexp(b[1] - b[2] * x)
        u = 1.0 + e
        return b[0] / u, [1.0 / u, -b[0] * e / (u * u), b[0] * x * e / (u * u)]
    if name == "MGH09":
        num = x * x + x * b[1]
        den = x * x + x * b[2] + b[3]
        return b[0] * num / den, [num / den, b[0] * x / den, -b[0] * num * x / (den * den),
                                  -b[0] * num / (den * den)]
    if name == "Rat43":
        e = cexp(b[1] - b[2] * x)
        u = 1.0 + e
        p = cpow(u, 1.0 / b[3])
        return b[0] / p, [1.0 / p, -b[0] * e / (b[3] * u * p), b[0] * x * e / (b[3] * u * p),
                          b[0] * clog(u) / (b[3] * b[3] * p)]
    raise KeyError(name)


def residuals(name, b):
    """(f, J) of a problem at b: lists of m values and m rows of n."""
    b = [np.float64(v) for v in b]
    if name in NIST:
        d = NIST[name]
        f, J = [], []
        for x, y in zip(d["x"], d["y"]):
            x, y = np.float64(x), np.float64(y)
            v, g = nist_model(name, b, x)
            f.append(v - y)
            J.append(g)
        return f, J
    x = b
    if name == "Rosenbrock":
        return [10.0 * (x[1] - x[0] * x[0]), 1.0 - x[0]], [[-20.0 * x[0], 10.0], [-1.0, 0.0]]
    if name == "PowellSingular":
        s5, s10 = np.float64(math.sqrt(5.0)), np.float64(math.sqrt(10.0))
        a, c = x[1] - 2.0 * x[2], x[0] - x[3]
        return ([x[0] + 10.0 * x[1], s5 * (x[2] - x[3]), a * a, s10 * (c * c)],
                [[1.0, 10.0, 0.0, 0.0], [0.0, 0.0, s5, -s5], [0.0, 2.0 * a, -4.0 * a, 0.0],
                 [2.0 * s10 * c, 0.0, 0.0, -2.0 * s10 * c]])
    if name == "FreudensteinRoth":
        t = x[1]
        return ([-13.0 + x[0] + ((5.0 - t) * t - 2.0) * t, -29.0 + x[0] + ((t + 1.0) * t - 14.0) * t],
                [[1.0, (10.0 - 3.0 * t) * t - 2.0], [1.0, (3.0 * t + 2.0) * t - 14.0]])
    if name == "Meyer":
        f, J = [], []
        for i in range(16):
            t = 45.0 + 5.0 * (i + 1)
            d = t + x[2]
            e = cexp(x[1] / d)
            f.append(x[0] * e - MEYER_Y[i])
            J.append([e, x[0] * e / d, -x[0] * x[1] * e / (d * d)])
        return f, J
    if name == "Box3D":
        f, J = [], []
        for i in range(10):
            t = 0.1 * (i + 1)
            c = cexp(-t) - cexp(-10.0 * t)
            e1, e2 = cexp(-t * x[0]), cexp(-t * x[1])
            f.append(e1 - e2 - x[2] * c)
            J.append([-t * e1, t * e2, -c])
        return f, J
    raise KeyError(name)


def starts(name):
    return NIST[name]["starts"] if name in NIST else [MGH[name]["start"]]


NAMES = list(NIST) + list(MGH)
