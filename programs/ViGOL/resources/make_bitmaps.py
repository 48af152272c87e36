#!/usr/bin/env python3
"""Writes the editor's bitmaps: the toolbar strip (17 buttons of 24 x 24
pixels, the suite's pictograms of platform/guikit/tools/pictograms.py), the
main window's job picture (a refined powder pattern: observed points,
calculated curve, difference and reflection ticks) and the About picture.
Run in any folder; with --check, compares the committed files with fresh
ones instead."""
import math
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[3] / "platform" / "guikit" / "tools"))
import pictograms as P  # noqa: E402

HERE = Path(__file__).parent


def profile(x):
    peaks = [(28, 60, 3.0), (52, 34, 2.5), (78, 48, 3.2), (101, 22, 2.8), (122, 30, 3.0), (140, 14, 2.6)]
    return sum(h * math.exp(-((x - c) / w) ** 2) for c, h, w in peaks)


def job_picture():
    base = 78
    shapes = [P.rect(0, 0, 160, 120, P.WHITE), P.line([(8, 4), (8, base), (156, base)], P.INK, 1.0)]
    xs = [10 + 0.75 * k for k in range(196)]
    calc = [(x, base - 2 - profile(x)) for x in xs]
    shapes.append(P.line(calc, P.INK, 1.1))
    for k in range(0, 196, 4):
        x = xs[k]
        wobble = 1.5 * math.sin(0.9 * k)
        shapes.append(P.circle(x, base - 2 - profile(x) - wobble, 1.3, P.RED))
    diff = [(x, 104 + 1.5 * math.sin(0.9 * k) - 0.02 * profile(x)) for k, x in enumerate(xs)]
    shapes.append(P.line(diff, P.BLUE, 0.9))
    for c in (28, 52, 78, 101, 122, 140):
        shapes.append(P.line([(c, 84), (c, 92)], P.GREEN, 1.2))
    return P.png(P.paint_shapes(shapes, 160, 120, 1.0, ss=2))


def about_picture():
    shapes = [P.rect(0, 0, 64, 64, (40, 60, 110))]
    for i in range(5):
        for j in range(5):
            shapes.append(P.circle(8 + 12 * i, 8 + 12 * j, 2.0 if (i + j) % 2 else 3.2, P.YELLOW if (i + j) % 2 else P.LBLUE))
    return P.png(P.paint_shapes(shapes, 64, 64, 1.0, ss=2))


def main():
    check = "--check" in sys.argv
    bad = P.write_strips(check, HERE)
    files = {HERE / "job_picture.png": job_picture(), HERE / "about.png": about_picture()}
    return bad | P.write_or_check(check, files, Path(__file__).name)


if __name__ == "__main__":
    sys.exit(main())
