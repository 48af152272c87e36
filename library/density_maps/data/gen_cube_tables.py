#!/usr/bin/python3
"""Writes the marching-cubes case table of the isosurface routine,
cube_table_data.cpp, and its log, cube_table.log, beside this script.

    /usr/bin/python3 gen_cube_tables.py [--check]

--check compares with the committed files instead of writing them (exit 1
on a difference).

The cube has corners 1..8 at (0,0,0) (1,0,0) (1,1,0) (0,1,0) (0,0,1) (1,0,1)
(1,1,1) (0,1,1) and edges 1..12 joining 1-2 2-3 4-3 1-4 5-6 6-7 8-7 5-8 1-5
2-6 4-8 3-7. Case c flags corner n when bit n-1 of c is set. For every case
the script finds the edges whose corners differ, joins them face by face into
closed loops around the cube (one segment on a face with two such edges, two
on a face with four), and writes each row from its loops:

- On a face with four crossing edges (flags alternating around it) the
  segments cut off the minority corners of the cube, the flagged ones when
  fewer than five corners are flagged and the unflagged ones otherwise; with
  four of each, the flagged ones. The minority rule is the same for c and
  255 - c, so at most four triangles ever cover a cube.
- Rows 0..127 (polygon mode) write loops as groups of one type a row:
  triangles only, type 1 (1 to 4 triangles); quadrilaterals only, type 2
  (corners in cyclic order), a hexagon also as two quadrilaterals, type 2;
  a pentagon (as a triangle and a quadrilateral) or a triangle and a
  quadrilateral, type 3; a triangle and a pentagon, type 4 (two triangles
  and a quadrilateral).
- Rows 128..255 (triangle mode) triangulate the loops of row 255 - c, each
  by a fan whose diagonals lie inside the cube (no diagonal joins two edges
  of one face), so that c and 255 - c give the same surface.

A few rows are fixed as they are published with the scheme (PINNED below):
the script checks that each uses exactly the crossing edges of its case and,
for groups of types 1 to 4, that they tile the case's loops (every loop side
once, every diagonal twice), and writes them slot for slot.
"""
import os
import sys

CORNERS = [(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0), (0, 0, 1), (1, 0, 1), (1, 1, 1), (0, 1, 1)]
EDGES = [(1, 2), (2, 3), (4, 3), (1, 4), (5, 6), (6, 7), (8, 7), (5, 8), (1, 5), (2, 6), (4, 8), (3, 7)]
# The six faces, corners in cyclic order.
FACES = [(1, 2, 3, 4), (5, 6, 7, 8), (1, 2, 6, 5), (4, 3, 7, 8), (1, 4, 8, 5), (2, 3, 7, 6)]
POINTS = {1: 3, 2: 4, 3: 7, 4: 10, 5: 4, 6: 7}

# Rows as published: index -> (groups, type, edge slots). Row 25 keeps the
# 8 of its eighth slot, which no group reads. Row 228's second triangle is
# 3 5 8: written 2 5 8 it overlaps 2 3 5 and leaves the hexagon of the case
# open, so that a triangle-mode surface through such a cube has a hole.
PINNED = {
    1: (1, 1, [1, 4, 9]),
    2: (1, 1, [1, 2, 10]),
    3: (1, 2, [2, 4, 9, 10]),
    4: (1, 1, [2, 3, 12]),
    7: (1, 3, [9, 10, 12, 3, 4, 9, 12]),
    15: (1, 2, [9, 10, 12, 11]),
    25: (1, 3, [1, 3, 5, 3, 11, 8, 5, 8]),
    27: (2, 5, [2, 5, 10, 3, 8, 11, 3, 5]),
    30: (1, 4, [5, 8, 9, 10, 11, 12, 1, 10, 11, 4]),
    31: (1, 6, [5, 10, 8, 11, 12, 10, 8]),
    60: (2, 2, [2, 4, 11, 12, 6, 8, 9, 10]),
    105: (2, 2, [1, 3, 11, 9, 5, 7, 12, 10]),
    127: (1, 1, [7, 8, 11]),
    128: (1, 1, [7, 8, 11]),
    224: (3, 1, [5, 8, 10, 8, 10, 11, 10, 11, 12]),
    228: (4, 1, [2, 3, 5, 3, 5, 8, 2, 5, 10, 3, 8, 11]),
}

# Rows of each type in rows 1..127, and rows of 1..4 triangles in rows
# 128..254, as published with the scheme; the log sets the script's beside.
PUBLISHED_TYPES = {1: 45, 2: 18, 3: 45, 4: 12, 5: 4, 6: 3}
PUBLISHED_TRIANGLES = {1: 8, 2: 31, 3: 68, 4: 20}


def flags_of(c):
    return [(c >> n) & 1 for n in range(8)]


def edge_between(a, b):
    for e, (p, q) in enumerate(EDGES, 1):
        if {p, q} == {a, b}:
            return e
    raise ValueError((a, b))


def crossing_edges(c):
    f = flags_of(c)
    return {e for e, (p, q) in enumerate(EDGES, 1) if f[p - 1] != f[q - 1]}


def face_of_edges(e1, e2):
    """True when the two edges lie on one face."""
    s = set(EDGES[e1 - 1]) | set(EDGES[e2 - 1])
    return any(s <= set(face) for face in FACES)


def loops_of(c):
    """The closed loops of crossing edges of case c (0..127 by the minority
    rule; 128..255 as those of 255 - c), each started at its smallest edge
    and run towards the smaller of that edge's two neighbours; the loops in
    the order of their first edges."""
    if c >= 128:
        return loops_of(255 - c)
    f = flags_of(c)
    cut = 1 if sum(f) <= 4 else 0  # the flag of the corners cut off on a four-edge face
    links = {}
    for face in FACES:
        fl = [f[k - 1] for k in face]
        sides = [edge_between(face[i], face[(i + 1) % 4]) for i in range(4)]
        crossing = [sides[i] for i in range(4) if fl[i] != fl[(i + 1) % 4]]
        if len(crossing) == 2:
            pairs = [tuple(crossing)]
        elif len(crossing) == 4:
            # around corner i lie side i - 1 and side i
            pairs = [(sides[(i - 1) % 4], sides[i]) for i in range(4) if fl[i] == cut]
        else:
            assert not crossing
            pairs = []
        for a, b in pairs:
            links.setdefault(a, []).append(b)
            links.setdefault(b, []).append(a)
    assert set(links) == crossing_edges(c) and all(len(v) == 2 for v in links.values())
    loops, seen = [], set()
    for start in sorted(links):
        if start in seen:
            continue
        loop = [start]
        prev, cur = start, min(links[start])
        while cur != start:
            loop.append(cur)
            nxt = [e for e in links[cur] if e != prev]
            prev, cur = cur, nxt[0] if nxt else links[cur][0]
        seen.update(loop)
        loops.append(loop)
    return loops


def fan(loop):
    """Triangles of a loop by a fan whose diagonals do not lie on a face."""
    n = len(loop)
    if n == 3:
        return [list(loop)]
    for apex in range(n):
        v = loop[apex:] + loop[:apex]
        if all(not face_of_edges(v[0], v[k]) for k in range(2, n - 1)):
            return [[v[0], v[k], v[k + 1]] for k in range(1, n - 1)]
    raise ValueError("no fan inside the cube for loop %s" % loop)


def split_pentagon(p):
    """A pentagon as a triangle and a quadrilateral."""
    return [p[0], p[1], p[2]], [p[2], p[3], p[4], p[0]]


def polygon_row(c):
    loops = loops_of(c)
    sizes = sorted(len(l) for l in loops)
    by = lambda n: [l for l in loops if len(l) == n]
    if sizes == [3] * len(sizes):
        return len(loops), 1, [e for l in loops for e in l]
    if sizes in ([4], [4, 4]):
        return len(loops), 2, [e for l in loops for e in l]
    if sizes == [6]:
        h = loops[0]
        return 2, 2, [h[0], h[1], h[2], h[3], h[3], h[4], h[5], h[0]]
    if sizes == [5]:
        t, q = split_pentagon(loops[0])
        return 1, 3, t + q
    if sizes == [3, 4]:
        return 1, 3, by(3)[0] + by(4)[0]
    if sizes == [3, 5]:
        t, q = split_pentagon(by(5)[0])
        return 1, 4, by(3)[0] + t + q
    raise ValueError("case %d: loops %s fit no type" % (c, loops))


def triangle_row(c):
    tris = [t for l in loops_of(c) for t in fan(l)]
    assert 1 <= len(tris) <= 4
    return len(tris), 1, [e for t in tris for e in t]


def groups_of(row):
    n, t, slots = row
    p = POINTS[t]
    return [slots[g * p:(g + 1) * p] for g in range(n)]


def polygons_of(row):
    """The faces a row's groups of types 1 to 4 draw, as edge lists."""
    n, t, slots = row
    out = []
    for g in groups_of(row):
        if t in (1, 2):
            out.append(g)
        elif t == 3:
            out += [g[0:3], g[3:7]]
        elif t == 4:
            out += [g[0:3], g[3:6], g[6:10]]
    return out


def sides(poly):
    return [frozenset((poly[i], poly[(i + 1) % len(poly)])) for i in range(len(poly))]


def check_row(c, row):
    n, t, slots = row
    assert 1 <= t <= 6 and len(slots) <= 12, c
    used = slots[:n * POINTS[t]]
    assert set(used) == crossing_edges(c), "row %d does not use exactly the crossing edges" % c
    assert all(1 <= e <= 12 for e in used), c
    if c >= 128:
        assert t == 1, "row %d is not made of triangles" % c
    if t <= 4:
        # The groups tile the loops: each loop side once, each diagonal twice.
        loop_sides = {s for l in loops_of(c) for s in sides(l)}
        count = {}
        for poly in polygons_of(row):
            assert len(set(poly)) == len(poly), "row %d: a polygon repeats an edge" % c
            for s in sides(poly):
                count[s] = count.get(s, 0) + 1
        for s in loop_sides:
            assert count.get(s) == 1, "row %d: loop side %s used %s times" % (c, sorted(s), count.get(s))
        for s, k in count.items():
            assert s in loop_sides or k == 2, "row %d: diagonal %s used %d times" % (c, sorted(s), k)


def make_rows():
    """(row written, row of the generic rule) for c = 0..255."""
    rows = []
    for c in range(256):
        if c in (0, 255):
            rows.append(((0, 0, []), (0, 0, [])))
            continue
        generic = polygon_row(c) if c < 128 else triangle_row(c)
        check_row(c, generic)
        row = PINNED.get(c, generic)
        check_row(c, row)
        rows.append((row, generic))
    return rows


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    made = make_rows()
    rows = [row for row, _ in made]
    lines = [
        "// Generated by data/gen_cube_tables.py (the marching-cubes cases: the",
        "// crossing edges of every corner configuration joined into polygons",
        "// around the cube faces).",
        "// Do not edit: change the script, rerun it with /usr/bin/python3, commit",
        "// the script, this file and its log together.",
        '#include "library/density_maps/data/cube_table_rows.h"',
        "",
        "namespace qv::density_maps::data {",
        "",
        "// Groups, type, edge slots 1..12; the case index at the end of the line.",
        "const int cube_table_rows[n_cube_rows][14] = {",
    ]
    for c, (n, t, slots) in enumerate(rows):
        s = slots + [0] * (12 - len(slots))
        lines.append("    {%d, %d, %s},  // %3d" % (n, t, ", ".join("%2d" % e for e in s), c))
    lines += ["};", "", "}  // namespace qv::density_maps::data", ""]
    source = "\n".join(lines)

    types = {t: 0 for t in POINTS}
    tris = {k: 0 for k in range(1, 5)}
    for c in range(1, 128):
        types[rows[c][1]] += 1
    for c in range(128, 255):
        tris[rows[c][0]] += 1
    log = ["Rows per type in rows 1..127 (this table, as published):"]
    log += ["  type %d: %3d %3d" % (t, types[t], PUBLISHED_TYPES[t]) for t in sorted(types)]
    log += ["Rows of 1..4 triangles in rows 128..254 (this table, as published):"]
    log += ["  %d triangles: %3d %3d" % (k, tris[k], PUBLISHED_TRIANGLES[k]) for k in sorted(tris)]
    log += ["Published rows kept where this script writes others (row: published | script):"]
    for c in sorted(PINNED):
        row, generic = made[c]
        if row != generic:
            log.append("  %3d: %d %d %s | %d %d %s" % (c, row[0], row[1], " ".join(map(str, row[2])),
                                                      generic[0], generic[1], " ".join(map(str, generic[2]))))
    log = "\n".join(log) + "\n"

    outputs = {"cube_table_data.cpp": source, "cube_table.log": log}
    if "--check" in sys.argv:
        same = True
        for name, text in outputs.items():
            with open(os.path.join(here, name)) as f:
                ok = f.read() == text
            print("%s: %s" % (name, "reproduced" if ok else "differs from the committed file"))
            same = same and ok
        sys.exit(0 if same else 1)
    for name, text in outputs.items():
        with open(os.path.join(here, name), "w") as f:
            f.write(text)
    sys.stdout.write(log)


if __name__ == "__main__":
    main()
