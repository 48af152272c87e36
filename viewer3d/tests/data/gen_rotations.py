#!/usr/bin/python3
"""Writes rotations.txt: rotation matrices by scipy.spatial.transform.Rotation
for 1000 random unit quaternions q1, q2 (stored scalar first: w x y z), their
product q1 q2 and an axis and angle; then the view lines of the scene file
(VIEW, ROTXYZ, ROTAX, SPHER) as the rotations they stand for.

Run from viewer3d/tests/data: /usr/bin/python3 gen_rotations.py [--check]
"""
import os
import sys

try:
    import numpy as np
    from scipy.spatial.transform import Rotation
except ImportError:
    sys.exit(77)

here = os.path.dirname(os.path.abspath(__file__))
rng = np.random.default_rng(20261227)


def wxyz(r):
    x, y, z, w = r.as_quat()
    return (w, x, y, z)


def fmt(v):
    return " ".join("%.9f" % x for x in v)


out = ["# q1 (w x y z) q2 axis angle(deg) | R(q1) R(q1 q2) R(axis, angle), each by rows",
       "# Written by gen_rotations.py; do not edit."]
for _ in range(1000):
    q1, q2 = Rotation.random(random_state=rng), Rotation.random(random_state=rng)
    axis = rng.normal(size=3)
    angle = rng.uniform(-360, 360)
    ra = Rotation.from_rotvec(np.radians(angle) * axis / np.linalg.norm(axis))
    out.append("rot %s %s %s %.9f | %s %s %s" % (fmt(wxyz(q1)), fmt(wxyz(q2)), fmt(axis), angle,
                                                 fmt(q1.as_matrix().ravel()), fmt((q1 * q2).as_matrix().ravel()),
                                                 fmt(ra.as_matrix().ravel())))
z = np.array([0.0, 0.0, 1.0])


def aligned(d):
    # The shortest turn of z onto the direction d.
    d = np.asarray(d, float) / np.linalg.norm(d)
    axis = np.cross(z, d)
    return Rotation.from_rotvec(np.arccos(np.dot(z, d)) * axis / np.linalg.norm(axis))


views = []
for d in [(1, 0, 0), (0, 1, 1), (1, 2, 3), (-1, 0.5, -2)]:
    views.append(("VIEW %g %g %g" % d, aligned(d)))
for a in [(90, 0, 0), (10, 20, 30), (-45, 60, 120)]:
    views.append(("ROTXYZ %g %g %g" % a, Rotation.from_euler("xyz", a, degrees=True)))
for angle, axis in [(90, (0, 0, 1)), (33, (1, 1, 0)), (-120, (1, -2, 0.5))]:
    axis = np.asarray(axis, float)
    views.append(("ROTAX %g %g %g %g" % ((angle,) + tuple(axis)),
                  Rotation.from_rotvec(np.radians(angle) * axis / np.linalg.norm(axis))))
for theta, phi in [(30, 0), (60, 45), (120, -30)]:
    t, p = np.radians(theta), np.radians(phi)
    views.append(("SPHER %g %g" % (theta, phi), aligned((np.sin(t) * np.cos(p), np.sin(t) * np.sin(p), np.cos(t)))))
for line, r in views:
    out.append("view %s | %s" % (line, fmt(r.as_matrix().ravel())))
text = "\n".join(out) + "\n"
target = os.path.join(here, "rotations.txt")
if len(sys.argv) > 1 and sys.argv[1] == "--check":
    sys.exit(0 if open(target).read() == text else 1)
open(target, "w").write(text)
