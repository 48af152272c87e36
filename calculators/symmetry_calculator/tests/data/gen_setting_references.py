#!/usr/bin/python3
"""References of the setting changes: ten groups, twenty settings, each
changed by cctbx (space_group.change_basis) and its Wyckoff table taken
from cctbx. A setting "rows;origin" names the new axes in a, b, c and the
new origin p; the point transformation is x' = P^-1 (x - p), P the matrix
with the new axes as columns.

  orbit_counts.txt  Hall | x y z | the number of distinct positions of the
                    orbit (cctbx sym_equiv_sites), thirty positions in ten
                    groups, special ones among them

  generators.txt    Hall | generators by ";" (a smallest set found greedily
                    among cctbx's operators, centring translations
                    included) | every operator by ";"

  settings_changed.txt  one setting a line:
    Hall | setting | operators by ";" | Wyckoff positions by ";", each
    "letter,multiplicity,S" with S the special operator of cctbx as twelve
    numbers (rotation by rows, then translation)

Writes the file beside this script; --check compares instead and exits 1 on
a difference (77 when cctbx is missing).
"""
import os
import sys
from fractions import Fraction as F

try:
    from cctbx import sgtbx
    from scitbx import matrix
except ImportError:
    sys.exit(77)

CASES = [
    ("-P 2ybc", "b,c,a;0,0,0"), ("-P 2ybc", "c,a,b;1/4,0,0"), ("-P 2ybc", "a,b,c;0,0,1/2"),
    ("-P 2ybc", "a-b,a+b,c;0,0,0"), ("-P 2 2", "b,c,a;0,0,0"), ("-P 2 2", "a,b,c;1/4,1/4,0"),
    ("-C 2yc", "a,b,c;0,0,1/2"), ("-C 2yc", "-a-c,b,a;0,0,0"), ("-P 4 2", "a-b,a+b,c;0,0,0"),
    ("-P 4 2", "a,b,c;1/2,0,0"), ("-P 1", "a,b,c;0,0,1/4"), ("-P 1", "2a,b,c;0,0,0"),
    ("-F 4 2 3", "b/2+c/2,a/2+c/2,a/2+b/2;0,0,0"), ("-P 6c 2c", "a,b,c;0,0,1/4"),
    ("-P 6c 2c", "-b,a-b,c;0,0,0"), ("-I 4bd 2", "a,b,c;0,1/4,1/8"), ("-P 2ac 2n", "c,a,b;0,0,0"),
    ("-P 2ac 2n", "b,c,a;1/4,1/4,1/4"), ("-R 3 2\"", "a,b,c;0,0,1/2"), ("-R 3 2\"", "-a,-b,c;0,0,0"),
]

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "settings_changed.txt")


def parse_expr(e):
    """'a-b', 'b/2+c/2', '2a' into three coefficients of a, b, c."""
    coef = [F(0)] * 3
    e = e.replace(" ", "")
    terms = []
    cur = ""
    for ch in e:
        if ch in "+-" and cur:
            terms.append(cur)
            cur = ch
        else:
            cur += ch
    terms.append(cur)
    for t in terms:
        sign = -1 if t.startswith("-") else 1
        t = t.lstrip("+-")
        for k, s in enumerate("abc"):
            if s in t:
                num = t.replace(s, "")
                if num.startswith("/"):
                    val = F(1, int(num[1:]))
                elif "/" in num:
                    p, q = num.split("/")
                    val = F(int(p) if p else 1, int(q))
                else:
                    val = F(num) if num else F(1)
                coef[k] += sign * val
    return coef


def point_op(setting):
    axes, origin = setting.split(";")
    rows = [parse_expr(e) for e in axes.split(",")]
    p = [F(x) for x in origin.split(",")]
    P = matrix.sqr([float(rows[j][i]) for i in range(3) for j in range(3)])  # columns = new axes
    Pf = [[rows[j][i] for j in range(3)] for i in range(3)]
    # exact inverse
    m = [row[:] + [F(int(i == k)) for k in range(3)] for i, row in enumerate(Pf)]
    for c in range(3):
        piv = next(r for r in range(c, 3) if m[r][c] != 0)
        m[c], m[piv] = m[piv], m[c]
        d = m[c][c]
        m[c] = [v / d for v in m[c]]
        for r in range(3):
            if r != c and m[r][c] != 0:
                f = m[r][c]
                m[r] = [a - f * b for a, b in zip(m[r], m[c])]
    inv = [row[3:] for row in m]
    t = [-sum(inv[i][k] * p[k] for k in range(3)) for i in range(3)]
    parts = []
    for i in range(3):
        s = ""
        for k, v in enumerate("xyz"):
            c = inv[i][k]
            if c != 0:
                s += ("+" if c > 0 and s else "") + ("-" if c < 0 else "") + \
                     ("" if abs(c) == 1 else str(abs(c)) + "*") + v
        if t[i] != 0:
            s += ("+" if t[i] > 0 else "-") + str(abs(t[i]))
        parts.append(s)
    return ",".join(parts)


def num(v):
    return "%.10g" % v


def lines():
    out = []
    for hall, setting in CASES:
        sg = sgtbx.space_group(hall)
        cb = sgtbx.change_of_basis_op(point_op(setting))
        ng = sg.change_basis(cb)
        ops = ";".join(op.as_xyz().replace("*", "") for op in ng.all_ops())
        sgi = sgtbx.space_group_info(group=ng)
        wt = sgi.wyckoff_table()
        wy = []
        for i in range(wt.size()):
            pos = wt.position(i)
            if pos.multiplicity() == ng.order_z():
                continue  # the general position
            so = pos.special_op()
            r = so.r().as_double()
            t = so.t().as_double()
            wy.append(",".join([pos.letter(), str(pos.multiplicity())] + [num(v) for v in r] + [num(v) for v in t]))
        out.append("|".join([hall, setting, ops, ";".join(wy)]))
    return "\n".join(out) + "\n"


ORBIT_GROUPS = ["P 1", "-P 1", "-P 2ybc", "-C 2yc", "-P 2 2", "P 2ac 2ab", "-P 4 2", "-I 4bd 2",
                "-P 6c 2c", "-F 4 2 3"]


def orbit_lines():
    import random
    from cctbx import crystal
    rnd = random.Random(20261228)
    out = []
    for k, hall in enumerate(ORBIT_GROUPS):
        for j in range(3):
            if j == 0:
                x = (0.0, 0.25, 0.5)
            elif j == 1:
                v = round(rnd.random(), 4)
                x = (v, v, 0.0)
            else:
                x = tuple(round(rnd.random(), 4) for _ in range(3))
            sgi = sgtbx.space_group_info(group=sgtbx.space_group(hall))
            cs = crystal.symmetry(unit_cell=sgi.any_compatible_unit_cell(volume=1000), space_group_info=sgi)
            n = len(sgtbx.sym_equiv_sites(cs.special_position_settings(min_distance_sym_equiv=0.001).site_symmetry(x)).coordinates())
            out.append("|".join([hall, " ".join("%.4f" % c for c in x), str(n)]))
    return "\n".join(out) + "\n"


GENERATOR_GROUPS = ["P 1", "-P 1", "P 2y", "-P 2ybc", "-C 2yc", "P 2 2ab", "-P 2ac 2n", "-F 2 2", "I 2 -2",
                    "P 4", "-I 4bd 2", "P 4n 2n", "P 3", "-R 3", "P 6c -2c", "-P 6 2", "P 2 2 3", "-F 4 2 3",
                    "I 4bd 2c 3", "-P 4n 2 3"]


def generator_lines():
    out = []
    for hall in GENERATOR_GROUPS:
        sg = sgtbx.space_group(hall)
        ops = list(sg.all_ops())
        chosen = []
        current = sgtbx.space_group()
        for op in ops:
            if current.contains(op):
                continue
            chosen.append(op)
            current = sgtbx.space_group()
            for c in chosen:
                current.expand_smx(c)
            if current.order_z() == sg.order_z():
                break
        if not chosen:
            chosen = [ops[0]]  # the identity alone
        assert current.order_z() == sg.order_z() and len(chosen) <= 10, hall
        fix = lambda o: o.as_xyz().replace("*", "")
        out.append("|".join([hall, ";".join(fix(o) for o in chosen), ";".join(fix(o) for o in ops)]))
    return "\n".join(out) + "\n"


def main():
    outputs = [(OUT, lines()), (os.path.join(HERE, "orbit_counts.txt"), orbit_lines()),
               (os.path.join(HERE, "generators.txt"), generator_lines())]
    for path, text in outputs:
        if "--check" in sys.argv:
            if open(path).read() != text:
                print(os.path.basename(path) + " differs from what cctbx gives")
                sys.exit(1)
        else:
            open(path, "w").write(text)


main()
