#!/usr/bin/python3
"""Writes gaussian_hill.txt, the height grid of the 3-D model tests.

A Gaussian hill on a grid of NX = 21 values along x (0 to 2) and NP = 16
patterns along p (10 to 25): V = 100 exp(-((x - 0.8)^2 / 0.18 + (p - 16)^2 / 18)) + 5.
The first line holds NX and NP, the second the x values, the third the p
values; then NP lines of NX values, pattern by pattern. Run from this
directory; commit the file with this script.
"""
import math

NX, NP = 21, 16
xs = [2.0 * i / (NX - 1) for i in range(NX)]
ps = [10.0 + j for j in range(NP)]
with open("gaussian_hill.txt", "w") as f:
    f.write(f"{NX} {NP}\n")
    f.write(" ".join(f"{x:.4f}" for x in xs) + "\n")
    f.write(" ".join(f"{p:.1f}" for p in ps) + "\n")
    for p in ps:
        row = [100.0 * math.exp(-((x - 0.8) ** 2 / 0.18 + (p - 16.0) ** 2 / 18.0)) + 5.0 for x in xs]
        f.write(" ".join(f"{v:.6f}" for v in row) + "\n")
