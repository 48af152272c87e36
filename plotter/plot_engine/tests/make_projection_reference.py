#!/usr/bin/python3
"""The pixels of the eight corners of the surface box in the 1200 x 800
main window (plot frame 180..1020 across, 120..680 down from the top), by
an orthographic projection rotated by the azimuth about the vertical and
tilted by the elevation, the box (x, y from -0.5 to 0.5, z from 0 to 0.6)
fitted at 0.9 into the frame. Angles as the views take them: rotation at or
beyond +-360 counts 0, negative + 360; elevation held to 0..45.
Writes tests/data/projection_reference.txt: per line rotation, elevation,
then x, y of corners 0..7 (corner k at the upper x end if k & 1, y if k & 2,
z if k & 4). With --check compares instead."""
import os
import sys

try:
    import numpy as np
except ImportError:
    sys.exit(77)

CASES = [(0, 22), (45, 22), (-90, 22), (360, 22), (0, 60), (45, 60), (-90, 60), (360, 60)]


def corners(rot, el):
    rot = 0.0 if abs(rot) >= 360 else (rot + 360 if rot < 0 else rot)
    el = min(max(el, 0.0), 45.0)
    a, e = np.radians(rot), np.radians(el)
    k = np.arange(8)
    bx = np.where(k & 1, 0.5, -0.5)
    by = np.where(k & 2, 0.5, -0.5)
    bz = np.where(k & 4, 0.6, 0.0)
    u = bx * np.cos(a) - by * np.sin(a)
    v = bz * np.cos(e) + (bx * np.sin(a) + by * np.cos(a)) * np.sin(e)
    scale = 0.9 * min(840.0 / (u.max() - u.min()), 560.0 / (v.max() - v.min()))
    px = 600.0 + (u - 0.5 * (u.max() + u.min())) * scale
    py = 400.0 - (v - 0.5 * (v.max() + v.min())) * scale
    return px, py


def text():
    lines = []
    for rot, el in CASES:
        px, py = corners(rot, el)
        lines.append("%g %g " % (rot, el) + " ".join("%.4f %.4f" % (x, y) for x, y in zip(px, py)))
    return "\n".join(lines) + "\n"


path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data", "projection_reference.txt")
if "--check" in sys.argv:
    sys.exit(0 if open(path).read() == text() else 1)
open(path, "w").write(text())
