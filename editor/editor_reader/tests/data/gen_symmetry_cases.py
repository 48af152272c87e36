#!/usr/bin/python3
"""Writes the symmetry-block fixtures of the editor's reader and the groups
that cctbx builds from the same operator texts.

For each space group and each operator form (matrix lines, SYMM lines, GEN
lines, Shubnikov lines) one phase header with its symmetry block goes to
symmetry/<group>_<form>.phase; symmetry/cctbx_groups.txt holds, per case,
the order of the group that cctbx builds from the texts of the block
(completed, for the forms read as a fixed list, by the inversion of a Cen 2
header and the centring translations of the symbol's lattice; generated
from the listed generators for GEN) and each of its operators as nine
rotation entries and three translation components in twelfths (modulo 1).
An Isy 0 case per group gives the group of its symbol.

Run with /usr/bin/python3 (cctbx); the tests only read the files.
"""
import os
from fractions import Fraction

from cctbx import sgtbx

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "symmetry")

# symbol of the space-group line, Laue class number of the header
GROUPS = [
    ("p21c", "P 1 21/c 1", 2),
    ("i41amd", "I 41/a m d:2", 5),
    ("r3m", "R -3 m:H", 9),
    ("p63mmc", "P 63/m m c", 12),
    ("fd3m", "F d -3 m:2", 14),
]
# the moment word of the Shubnikov lines, by group
SHUBNIKOV_STYLE = {"p21c": "sign3", "i41amd": "sign2", "r3m": "mxyz", "p63mmc": "uvw", "fd3m": "sign3"}


def twelfths(op):
    r = op.r().num()
    den = op.r().den()
    assert all(x % den == 0 for x in r)
    t = [Fraction(x, op.t().den()) % 1 for x in op.t().num()]
    tw = []
    for f in t:
        v = f * 12
        assert v.denominator == 1
        tw.append(int(v) % 12)
    return [x // den for x in r] + tw


def group_line(g):
    ops = sorted(twelfths(op) for op in g.all_ops())
    return str(g.order_z()) + " " + ";".join(" ".join(str(x) for x in o) for o in ops)


def closure(texts):
    g = sgtbx.space_group()
    for t in texts:
        g.expand_smx(sgtbx.rt_mx(t))
    return g


def lattice_texts(g):
    out = []
    for t in g.ltr():
        s = str(t)
        if s == "0,0,0":
            continue
        v = [Fraction(x) for x in s.split(",")]
        out.append(sgtbx.rt_mx(sgtbx.rot_mx(), sgtbx.tr_vec([int(x * 12) for x in v], 12)).as_xyz())
    return out


def rows(op):
    r = op.r().num()
    t = [float(Fraction(x, op.t().den())) for x in op.t().num()]
    return "".join("%4d%4d%4d%10.5f" % (r[3 * i], r[3 * i + 1], r[3 * i + 2], t[i]) for i in range(3))


def moment_text(op, style):
    r = op.r().num()
    det = op.r().determinant()
    m = [det * x for x in r]
    names = ("mx", "my", "mz") if style == "mxyz" else ("u", "v", "w")
    out = []
    for i in range(3):
        s = ""
        for j in range(3):
            c = m[3 * i + j]
            if c == 0:
                continue
            s += ("+" if c > 0 and s else "") + ("-" if c < 0 else "") + names[j]
        out.append(s)
    return ",".join(out)


def phase_head(name, jbt, isy, symbol):
    return [name, "   0   0   0 0.0 0.0 1.0%4d   0%4d   0   0   0.0   0   0   0" % (jbt, isy), symbol]


def main():
    os.makedirs(HERE, exist_ok=True)
    expected = []
    for key, symbol, laue in GROUPS:
        g = sgtbx.space_group_info(symbol).group()
        cen = 2 if g.is_origin_centric() else 1
        reduced = [op for op in g.smx()]
        texts = [op.as_xyz() for op in reduced]
        completed = texts + (["-x,-y,-z"] if cen == 2 else []) + lattice_texts(g)
        full = closure(completed)
        assert full.order_z() == g.order_z()
        cases = {}
        n = len(reduced)
        cases["matrix"] = phase_head("Matrix form " + symbol, 0, 1, symbol) + ["%4d%4d%4d%4d" % (n, cen, laue, 0)] + [
            rows(op) for op in reduced]
        cases["symm"] = phase_head("SYMM form " + symbol, 0, -1, symbol) + ["%4d%4d%4d%4d" % (n, cen, laue, 0)] + [
            "SYMM " + t for t in texts]
        # a generating set: each candidate kept when the group so far lacks it
        gens, g_now = [], sgtbx.space_group()
        for t in lattice_texts(g) + (["-x,-y,-z"] if cen == 2 else []) + texts[1:]:
            if sgtbx.rt_mx(t).mod_positive() in [o.mod_positive() for o in g_now.all_ops()]:
                continue
            gens.append(t)
            g_now.expand_smx(sgtbx.rt_mx(t))
        assert g_now.order_z() == g.order_z()
        gens = ["x,y,z"] + gens
        cases["gen"] = phase_head("GEN form " + symbol, 0, -1, symbol) + ["%4d%4d%4d%4d" % (len(gens), cen, laue, 0)] + [
            "GEN  " + t for t in gens]
        style = SHUBNIKOV_STYLE[key]
        lines = []
        for k, op in enumerate(reduced, 1):
            if style == "sign2":
                lines.append("%d %s,+1" % (k, op.as_xyz()))
            elif style == "sign3":
                lines.append("%d %s +1" % (k, op.as_xyz()))
            else:
                lines.append("%d %s %s" % (k, op.as_xyz(), moment_text(op, style)))
        cases["shubnikov"] = phase_head("Shubnikov form " + symbol, 1, 2, symbol) + [
            "%4d%4d%4d%4d" % (n, cen, laue, 1)] + lines
        cases["isy0"] = phase_head("Symbol " + symbol, 0, 0, symbol)
        for form, body in cases.items():
            name = "%s_%s" % (key, form)
            with open(os.path.join(HERE, name + ".phase"), "w") as f:
                f.write("\n".join(body) + "\n")
            ref = g if form in ("isy0",) else (closure(gens) if form == "gen" else full)
            expected.append(name + " " + group_line(ref))
    with open(os.path.join(HERE, "cctbx_groups.txt"), "w") as f:
        f.write("# case order ops (r11 r12 r13 r21 r22 r23 r31 r32 r33 t1 t2 t3, t in twelfths mod 1)\n")
        f.write("# written by gen_symmetry_cases.py from cctbx\n")
        f.write("\n".join(expected) + "\n")


if __name__ == "__main__":
    main()
