#!/usr/bin/python3
"""Checks the record of option [8] for the 230 first settings
(setting_options.txt, written by the test
ConvertGroupSettings.EveryFirstSettingAsTheCommittedCheckedRecord with
QV_SETTING_OPTIONS_OUT set) with numpy and cctbx, and writes the summary
setting_options_check.txt. For each conversion of each group:

- the applied text, read as x' = M x + m, turns every operator (W, w) of
  cctbx's group (built from the Hall symbol the record gives) into
  (M W M^-1, M w + m - M W M^-1 m), modulo whole cells of the new setting;
  every operator listed must be one of these, no two listed alike, and the
  listed count times the new setting's lattice points (times 2 when the
  group holds -1) must be the number of these operators;
- the inverse text (Q, q) undoes it: Q M = I and Q m + q = 0.

  /usr/bin/python3 check_setting_options.py [--check]

With --check the summary must already hold exactly what would be written
(exit 1 otherwise); exit 77 without numpy or cctbx."""
import os
import re
import sys
from fractions import Fraction as F

try:
    import numpy as np
    from cctbx import sgtbx
except ImportError:
    sys.exit(77)

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from summary_file import write_or_check  # noqa: E402
TERM = re.compile(r"([+-]?)(\d*)([xyz]?)(?:/(\d+))?")


def parse(text):
    rows, shift = [], []
    for coord in text.replace(" ", "").split(","):
        row, t = [F(0)] * 3, F(0)
        for m in TERM.finditer(coord):
            if not m.group(0):
                continue
            value = F(int(m.group(2))) if m.group(2) else F(1)
            if m.group(4):
                value /= int(m.group(4))
            if m.group(1) == "-":
                value = -value
            if m.group(3):
                row["xyz".index(m.group(3))] += value
            else:
                t += value
        rows.append(row)
        shift.append(t)
    return np.array(rows, dtype=object), np.array(shift, dtype=object)


def exact(values):
    return np.array([F(v).limit_denominator(96) for v in values], dtype=object)


def inverse(m):
    return np.array([exact(r) for r in np.linalg.inv(np.array(m, dtype=float))], dtype=object)


def mod1(v):
    return tuple(x - (x.numerator // x.denominator) for x in v)


def key(w, t):
    return (tuple(tuple(r) for r in w), mod1(t))


def check(number, hall, code, applied, inv_text, listed):
    problems = []
    group = sgtbx.space_group(hall)
    if group.type().number() != number:
        problems.append("Hall symbol %s is group %d" % (hall, group.type().number()))
    m_rot, m_shift = parse(applied)
    m_inv = inverse(m_rot)
    new_ops = set()
    for op in group.all_ops():
        w = np.array([exact(op.r().as_double()[3 * i:3 * i + 3]) for i in range(3)], dtype=object)
        t = exact(op.t().as_double())
        wn = m_rot.dot(w).dot(m_inv)
        new_ops.add(key(wn, m_rot.dot(t) + m_shift - wn.dot(m_shift)))
    identity = np.array([[F(int(i == j)) for j in range(3)] for i in range(3)], dtype=object)
    lattice = sum(1 for k in new_ops if k[0] == key(identity, [F(0)] * 3)[0])
    seen = set()
    for text in listed:
        k = key(*parse(text))
        if k not in new_ops:
            problems.append("listed %s is no operator of the transformed group" % text)
        if k in seen:
            problems.append("listed %s twice" % text)
        seen.add(k)
    factor = 2 if group.is_centric() else 1
    if len(listed) * lattice * factor != len(new_ops):
        problems.append("%d listed x %d lattice points x %d != %d operators" % (len(listed), lattice, factor, len(new_ops)))
    q_rot, q_shift = parse(inv_text)
    if not (q_rot.dot(m_rot) == identity).all() or any(x != 0 for x in q_rot.dot(m_shift) + q_shift):
        problems.append("the inverse %s does not undo %s" % (inv_text, applied))
    return ["%d %s: %s" % (number, code, p) for p in problems]


def main():
    lines, conversions = [], 0
    with open(os.path.join(HERE, "setting_options.txt")) as f:
        for record in f:
            parts = [p.strip() for p in record.split("|")]
            number, hall, code, applied, inv_text = int(parts[0]), parts[1], parts[2], parts[3], parts[4]
            conversions += 1
            lines += check(number, hall, code, applied, inv_text, parts[5].split())
    text = "# Option [8] of the calculator checked with numpy and cctbx (check_setting_options.py).\n"
    text += "conversions %d, problems %d\n" % (conversions, len(lines))
    text += "".join(l + "\n" for l in lines)
    write_or_check(os.path.join(HERE, "setting_options_check.txt"), text)


if __name__ == "__main__":
    main()
