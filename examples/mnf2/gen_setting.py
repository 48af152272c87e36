#!/usr/bin/python3
"""The MnF2 job in another setting: writes mnf2_setting.pcr from mnf2.pcr
(gen_mnf2.py), the same phase described in the setting c,a,b;1/2,0,0 of
its magnetic group, for the check that both refine alike.

The setting text gives the new basis vectors in the old ones (a' = c,
b' = a, c' = b: the columns of P) and the new origin p in the old cell; a
point x of the old cell is P^-1 (x - p) in the new one. Carried here: the
cell (the lengths of the new axes, which stay orthogonal), Mn at (0,0,0), F
at (x,x,0) and the moment of Mn along c, with their codes, which move with
the axes; the rest of the job is that of mnf2.pcr.

    /usr/bin/python3 gen_setting.py            # rewrites mnf2_setting.pcr
    /usr/bin/python3 gen_setting.py --check    # compares with it (status 1 on a difference)
"""
import os
import sys

try:
    import numpy as np
except ImportError:
    sys.exit(77)

HERE = os.path.dirname(os.path.abspath(__file__))
SETTING = "c,a,b;1/2,0,0"
P = np.array([[0, 1, 0], [0, 0, 1], [1, 0, 0]])
ORIGIN = np.array([0.5, 0.0, 0.0])


def f(v, w, d):
    return ("%" + str(w) + "." + str(d) + "f") % v


def in_setting(x):
    return np.mod(np.linalg.solve(P, np.asarray(x, dtype=float) - ORIGIN), 1.0)


def along_new_axes(v):
    """Components along the old axes carried to the new ones: P permutes
    the axes, so components and codes go as the axes do."""
    return np.linalg.solve(P, np.asarray(v, dtype=float)) + 0.0


def fields(line, widths):
    out, at = [], 0
    for w in widths:
        out.append(line[at:at + w])
        at += w
    return out


def carried(text):
    lines = text.split("\n")
    i_mn = next(i for i, l in enumerate(lines) if l.startswith("Mn "))
    i_f = next(i for i, l in enumerate(lines) if l.startswith("F "))
    i_cell = next(i for i, l in enumerate(lines) if l.startswith("!     a          b         c")) + 1
    # Cell and codes: new lengths from the metric P^T G P.
    cell = [float(x) for x in lines[i_cell].split()]
    codes = [float(x) for x in lines[i_cell + 1].split()]
    g = np.diag(np.array(cell[:3]) ** 2)
    g2 = P.T @ g @ P
    assert np.allclose(g2, np.diag(np.diag(g2))), "the new axes stay orthogonal"
    lines[i_cell] = "".join(f(v, 11, 6) for v in np.sqrt(np.diag(g2))) + lines[i_cell][33:]
    lines[i_cell + 1] = "".join(f(v, 9, 2) for v in along_new_axes(codes[:3])) + lines[i_cell + 1][27:]
    # Mn: position, its moment line and the codes of the moment.
    head = lines[i_mn][:20]
    xyz = [float(x) for x in fields(lines[i_mn][20:50], (10, 10, 10))]
    lines[i_mn] = head + "".join(f(v, 10, 5) for v in in_setting(xyz)) + lines[i_mn][50:]
    moment = [float(x) for x in lines[i_mn + 2].split()[:3]]
    rest = lines[i_mn + 2][32:]
    lines[i_mn + 2] = "  " + "".join(f(v, 10, 5) for v in along_new_axes(moment)) + rest
    m_codes = [float(x) for x in lines[i_mn + 3].split()[:3]]
    lines[i_mn + 3] = "  " + "".join(f(v, 10, 2) for v in along_new_axes(m_codes)) + lines[i_mn + 3][32:]
    # F: position and codes.
    xyz = [float(x) for x in fields(lines[i_f][20:50], (10, 10, 10))]
    lines[i_f] = lines[i_f][:20] + "".join(f(v, 10, 5) for v in in_setting(xyz)) + lines[i_f][50:]
    f_codes = [float(x) for x in fields(lines[i_f + 1][20:50], (10, 10, 10))]
    lines[i_f + 1] = lines[i_f + 1][:20] + "".join(f(v, 10, 2) for v in along_new_axes(f_codes)) + lines[i_f + 1][50:]
    # The group line and the title.
    swaps = [("Transform from standard: a,b,c;0,0,0", "Transform from standard: " + SETTING),
             (": the example job, from perturbed starting values",
              " in the setting " + SETTING + ": the example job in a non-standard cell, from perturbed starting values")]
    text = "\n".join(lines)
    for old, new in swaps:
        assert text.count(old) == 1, old
        text = text.replace(old, new)
    return text


def main():
    check = sys.argv[1:2] == ["--check"]
    text = carried(open(os.path.join(HERE, "mnf2.pcr")).read())
    target = os.path.join(HERE, "mnf2_setting.pcr")
    if check:
        if not os.path.exists(target) or open(target).read() != text:
            sys.exit("mnf2_setting.pcr is stale: rerun gen_setting.py")
        print("mnf2_setting.pcr: reproduced")
        return
    with open(target, "w") as out:
        out.write(text)
    print("gen_setting: wrote mnf2_setting.pcr")


if __name__ == "__main__":
    main()
