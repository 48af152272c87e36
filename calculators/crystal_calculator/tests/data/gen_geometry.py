#!/usr/bin/python3
"""References of the geometry options, made with numpy, scipy and cctbx.

geometry_directions.txt  200 seeded cells of the seven systems, in the frames
    A (x along a) and C (z along c), each with two direct directions u1, u2
    and two reciprocal directions h1, h2: per line the cell, the frame, the
    four directions, then their views (reciprocal-axis, Cartesian and
    direct-axis components; the metric tensors from cctbx's
    metrical_matrix(), the Cartesian frame from its
    orthogonalization_matrix(), turned for frame C), the angles
    (u1,u2), (h1,h2), (h1,u1) and the unit vectors of u1 and h1.
geometry_planes.txt  50 planes of a triclinic and a hexagonal cell, in the
    direct and the reciprocal mode: the cell, the mode, e1, e2, the limit and
    every primitive i1 e1 + i2 e2 within it, in the order i1 then i2 (numpy
    brute force over the same bounds).
geometry_zone_angle.txt  searches of option [11]: the cell, the plane, the
    axis, the range, dmin and every plane found with its angle (numpy over
    the same bounds and in the same order).
geometry_zones.txt  option [9]: the cell, the direction, dmin and every
    primitive plane h with h . d = 0 and d(hkl) >= dmin (numpy), sorted.
geometry_basis.txt  30 cells and changes of basis: the cell, the text, the
    matrix rows and the new cell from cctbx's unit_cell.change_basis.
geometry_trapezoids.txt  twelve convex quadrilaterals with their corners on
    lattice points of a plane of a cubic, tetragonal, hexagonal and
    monoclinic cell: the cell, the plane, the three observed angles (the
    interior angles at corners 2, 3 and 4; the fourth is 360 minus them), the
    longest edge, and the four edge directions (primitive, numpy).
geometry_euler.txt  angle triples chi, phi, theta and the columns u, v, w of
    scipy's Rotation.from_euler("ZYZ", [phi, theta, chi], degrees=True).

Run with --check to compare with the committed files (exit 1 on a
difference, 77 when a module is missing).
"""
import io
import math
import sys
from pathlib import Path

try:
    import numpy as np
    from scipy.spatial.transform import Rotation
    from cctbx import uctbx
except ImportError:
    sys.exit(77)

HERE = Path(__file__).resolve().parent
rng = np.random.default_rng(20261227)


def f(values, fmt="{:.8f}"):
    return " ".join(fmt.format(v) for v in values)


def random_cell(system, longest=9.0):
    a, b, c = rng.uniform(3.0, longest, size=3)
    if system == "cubic":
        return (a, a, a, 90, 90, 90)
    if system == "tetragonal":
        return (a, a, c, 90, 90, 90)
    if system == "orthorhombic":
        return (a, b, c, 90, 90, 90)
    if system == "hexagonal":
        return (a, a, c, 90, 90, 120)
    if system == "trigonal":
        al = rng.uniform(60, 100)
        return (a, a, a, al, al, al)
    if system == "monoclinic":
        return (a, b, c, 90, rng.uniform(95, 120), 90)
    while True:
        al, be, ga = rng.uniform(70, 110, size=3)
        cell = (a, b, c, al, be, ga)
        try:
            uctbx.unit_cell(cell)
            return cell
        except Exception:
            continue


def round_cell(cell):
    return tuple(round(float(x), 4) for x in cell)


def metric(cell):
    m = uctbx.unit_cell(cell).metrical_matrix()
    g = np.array([[m[0], m[3], m[4]], [m[3], m[1], m[5]], [m[4], m[5], m[2]]])
    return g, np.linalg.inv(g)


def cart_matrix(cell, frame):
    """Fractional to Cartesian: A frame from cctbx; C frame: z along c, x
    along a*, y completing."""
    o = np.array(uctbx.unit_cell(cell).orthogonalization_matrix()).reshape(3, 3)
    if frame == "A":
        return o
    a, b, c = o[:, 0], o[:, 1], o[:, 2]
    astar = np.cross(b, c)
    ez = c / np.linalg.norm(c)
    ex = astar / np.linalg.norm(astar)
    ey = np.cross(ez, ex)
    return np.vstack([ex, ey, ez]) @ o


def views(v, reciprocal, g, gr, m):
    """Reciprocal-axis, Cartesian and direct-axis components."""
    v = np.asarray(v, float)
    if reciprocal:
        d = gr @ v
        return v, m @ d, d
    return g @ v, m @ v, v


def angle(x, y):
    c = np.dot(x, y) / np.linalg.norm(x) / np.linalg.norm(y)
    return math.degrees(math.acos(max(-1.0, min(1.0, c))))


def directions_text():
    systems = ["cubic", "tetragonal", "orthorhombic", "hexagonal", "trigonal", "monoclinic", "triclinic"]
    out = io.StringIO()
    out.write("# cell | frame | u1 u2 h1 h2 | views of u1 u2 h1 h2 (9 each) | angles (u1,u2) (h1,h2) (h1,u1) |"
              " unit vector of u1: v/L, vc/L, w/L2 | of h1\n")
    for i in range(200):
        # axes below 5.5 and indices of -1 to 1 keep every view inside the
        # options' fields (F8.4 holds -99.9999 to 999.9999)
        cell = round_cell(random_cell(systems[i % 7], 5.5))
        frame = "A" if i % 2 == 0 else "C"
        g, gr = metric(cell)
        m = cart_matrix(cell, frame)
        dirs = [rng.integers(-1, 2, size=3) for _ in range(4)]
        for k in range(4):
            while not dirs[k].any():
                dirs[k] = rng.integers(-1, 2, size=3)
        u1, u2, h1, h2 = dirs
        vw = [views(u1, False, g, gr, m), views(u2, False, g, gr, m), views(h1, True, g, gr, m), views(h2, True, g, gr, m)]
        a_uu = angle(vw[0][1], vw[1][1])
        a_hh = angle(vw[2][1], vw[3][1])
        a_hu = angle(vw[2][1], vw[0][1])
        units = []
        for v, (rv, cv, dv), reciprocal in ((u1, vw[0], False), (h1, vw[2], True)):
            length = np.linalg.norm(cv)
            w = dv if reciprocal else rv
            wc = views(w, not reciprocal, g, gr, m)[1]
            units += list(v / length) + list(cv / length) + list(w / np.linalg.norm(wc))
        line = [f(cell, "{:.4f}"), frame, f(np.concatenate(dirs), "{:d}")]
        line += [f(np.concatenate(x)) for x in vw]
        line += [f((a_uu, a_hh, a_hu)), f(units)]
        out.write(" ".join(line) + "\n")
    return out.getvalue()


def coprime(p):
    return math.gcd(math.gcd(abs(int(p[0])), abs(int(p[1]))), abs(int(p[2]))) == 1


def plane_list(e1, e2, value, g, direct):
    """Get_Plane_Lattice_Vectors by brute force over its own bounds (the
    norms and the limit in single precision, as the program forms them)."""
    g32 = g.astype(np.float32)
    limit = np.float32(value) if direct else np.float32(1.0) / np.float32(value)
    n1 = np.sqrt(np.float32(e1 @ g32 @ e1))
    n2 = np.sqrt(np.float32(e2 @ g32 @ e2))
    m1, m2 = int(round(float(limit / n1))), int(round(float(limit / n2)))
    out = []
    for i1 in range(-(m1 + 1), m1 + 2):
        for i2 in range(-(m2 + 1), m2 + 2):
            if i1 == 0 and i2 == 0:
                continue
            p = i1 * np.asarray(e1) + i2 * np.asarray(e2)
            if not coprime(p):
                continue
            length = math.sqrt(p @ g @ p)
            # keep well away from the limit: the program compares in single precision
            if abs(length - float(limit)) < 1e-4 * float(limit):
                return None
            if length <= float(limit):
                out.append(tuple(int(x) for x in p))
    return out


def planes_text():
    out = io.StringIO()
    out.write("# cell | mode (D direct, R reciprocal) | e1 e2 | value | count | the vectors in order\n")
    cells = [round_cell(random_cell("triclinic")), round_cell(random_cell("hexagonal"))]
    n = 0
    while n < 50:
        cell = cells[n % 2]
        direct = (n // 2) % 2 == 0
        g, gr = metric(cell)
        metric_used = g if direct else gr
        e1 = rng.integers(-2, 3, size=3)
        e2 = rng.integers(-2, 3, size=3)
        if not np.cross(e1, e2).any() or not coprime(e1) or not coprime(e2):
            continue
        value = float(rng.uniform(6.0, 16.0)) if direct else float(rng.uniform(0.6, 1.6))
        value = round(value, 3)
        lst = plane_list(e1, e2, value, metric_used, direct)
        if lst is None:
            continue
        out.write(f"{f(cell, '{:.4f}')} {'D' if direct else 'R'} {f(e1, '{:d}')} {f(e2, '{:d}')} {value:.3f} {len(lst)} "
                  + " ".join(f"{p[0]} {p[1]} {p[2]}" for p in lst) + "\n")
        n += 1
    return out.getvalue()


def zone_angle_search(cell, plane, axis, ang1, ang2, dmin):
    g, gr = metric(cell)
    m = cart_matrix(cell, "C")
    nint = lambda x: int(math.floor(x + 0.5))
    hmax, kmax, lmax = (nint(x / dmin + 1) for x in cell[:3])
    g0 = m @ (gr @ np.asarray(plane, float))
    out = []
    for h in range(0, hmax + 1):
        for k in range(kmax, -kmax - 1, -1):
            for l in range(lmax, -lmax - 1, -1):
                if (h, k, l) == (0, 0, 0) or not coprime((h, k, l)):
                    continue
                z = np.cross(plane, (h, k, l))
                if not z.any() or np.cross(z, axis).any() or np.dot(z, axis) == 0:
                    continue
                gv = m @ (gr @ np.array([h, k, l], float))
                a = 180.0 - angle(g0, gv)
                if ang1 <= a <= ang2:
                    out.append((h, k, l, a))
    return out


def zone_angle_text():
    out = io.StringIO()
    out.write("# cell | plane | axis | ang1 ang2 | dmin | count | h k l angle ...\n")
    cases = [((5, 5, 5, 90, 90, 90), (1, 0, 0), (0, 0, 1), 0, 180, 2.5),
             ((5, 5, 5, 90, 90, 90), (1, 0, 0), (0, 0, 1), 100, 140, 2.5),
             ((24.0, 4.0, 6.0, 90, 90, 90), (0, 1, 0), (0, 0, 1), 0, 180, 2.0),
             ((5, 6, 7, 90, 90, 90), (1, 0, 0), (1, 1, 1), 0, 180, 1.5),
             ((5, 5, 5, 90, 90, 90), (1, 0, 0), (0, 0, 1), 140, 100, 2.5),
             ((6.1, 7.3, 8.2, 82.0, 97.0, 104.0), (1, 1, 0), (1, -1, 2), 20, 160, 1.2),
             ((4.9, 4.9, 13.1, 90, 90, 120), (1, 0, 0), (0, 0, 1), 0, 180, 1.0),
             ((9.8, 5.4, 11.2, 90.0, 112.4, 90.0), (1, 0, -1), (1, 2, 1), 30, 150, 1.5)]
    for cell, plane, axis, a1, a2, dmin in cases:
        found = zone_angle_search(cell, plane, axis, a1, a2, dmin)
        out.write(f"{f(cell, '{:.4f}')} {f(plane, '{:d}')} {f(axis, '{:d}')} {a1} {a2} {dmin} {len(found)} "
                  + " ".join(f"{h} {k} {l} {a:.6f}" for h, k, l, a in found) + "\n")
    return out.getvalue()


def zones_text():
    out = io.StringIO()
    out.write("# cell | direction | dmin | count | the planes of the zone with d >= dmin, sorted\n")
    cases = [((5, 5, 5, 90, 90, 90), (0, 0, 1), 1.2), ((4.9, 4.9, 13.1, 90, 90, 120), (0, 0, 1), 1.0),
             ((6.1, 7.3, 8.2, 82.0, 97.0, 104.0), (1, -1, 2), 1.1), ((9.8, 5.4, 11.2, 90.0, 112.4, 90.0), (0, 1, 0), 2.0),
             ((5, 6, 7, 90, 90, 90), (1, 1, 1), 1.3)]
    for cell, d, dmin in cases:
        g, gr = metric(cell)
        lim = 1.0 / dmin
        n = int(lim * max(cell[:3]) * 2) + 2
        planes = []
        for h in range(-n, n + 1):
            for k in range(-n, n + 1):
                for l in range(-n, n + 1):
                    p = np.array([h, k, l])
                    if not p.any() or p @ np.asarray(d) != 0 or not coprime(p):
                        continue
                    if math.sqrt(p @ gr @ p) <= lim:
                        planes.append((h, k, l))
        planes.sort()
        out.write(f"{f(cell, '{:.4f}')} {f(d, '{:d}')} {dmin} {len(planes)} "
                  + " ".join(f"{h} {k} {l}" for h, k, l in planes) + "\n")
    return out.getvalue()


def basis_text():
    out = io.StringIO()
    out.write("# cell | text | matrix rows | new a b c alpha beta gamma (cctbx)\n")
    changes = [("a,b,c", [[1, 0, 0], [0, 1, 0], [0, 0, 1]]), ("2a+b,c,-b", [[2, 1, 0], [0, 0, 1], [0, -1, 0]]),
               ("a+b,-a+b,c", [[1, 1, 0], [-1, 1, 0], [0, 0, 1]]), ("-a,-b,c", [[-1, 0, 0], [0, -1, 0], [0, 0, 1]]),
               ("a,b,a+b+c", [[1, 0, 0], [0, 1, 0], [1, 1, 1]]), ("b,c,a", [[0, 1, 0], [0, 0, 1], [1, 0, 0]]),
               ("a-b,a+b,2c", [[1, -1, 0], [1, 1, 0], [0, 0, 2]]), ("A,B,C", [[1, 0, 0], [0, 1, 0], [0, 0, 1]]),
               ("a+c,b,-a+c", [[1, 0, 1], [0, 1, 0], [-1, 0, 1]]), ("2a,2b,c", [[2, 0, 0], [0, 2, 0], [0, 0, 1]]),
               ("a,-a+b,c", [[1, 0, 0], [-1, 1, 0], [0, 0, 1]]), ("-b,a,c", [[0, -1, 0], [1, 0, 0], [0, 0, 1]]),
               ("a+b+c,b,c", [[1, 1, 1], [0, 1, 0], [0, 0, 1]]), ("1/2a,b,c", [[0.5, 0, 0], [0, 1, 0], [0, 0, 1]]),
               ("a,1/2b+1/2c,c", [[1, 0, 0], [0, 0.5, 0.5], [0, 0, 1]])]
    systems = ["cubic", "tetragonal", "orthorhombic", "hexagonal", "monoclinic", "triclinic"]
    for i in range(30):
        cell = round_cell(random_cell(systems[i % 6]))
        text, rows = changes[i % len(changes)]
        mat = np.array(rows)
        new = uctbx.unit_cell(cell).change_basis(tuple(float(x) for x in mat.T.ravel()))
        # cctbx takes the matrix whose columns are the new vectors: the
        # metric is then M G M^T of the rows, as the option forms it
        g = metric(cell)[0]
        assert np.allclose(metric(new.parameters())[0], mat @ g @ mat.T)
        out.write(f"{f(cell, '{:.4f}')} {text} {f(mat.ravel(), '{:.5f}')} {f(new.parameters())}\n")
    return out.getvalue()


def trapezoids_text():
    out = io.StringIO()
    out.write("# cell | hkl | alpha1 alpha2 alpha3 | dmax | four edge directions [uvw]\n")
    faces = [((5, 5, 5, 90, 90, 90), (0, 0, 1), ((1, 0, 0), (0, 1, 0))),
             ((4.2, 4.2, 6.9, 90, 90, 90), (1, 0, 0), ((0, 1, 0), (0, 0, 1))),
             ((4.6, 4.6, 7.3, 90, 90, 120), (0, 0, 1), ((1, 0, 0), (0, 1, 0))),
             ((5.3, 6.1, 7.4, 90, 106.5, 90), (0, 1, 0), ((1, 0, 0), (0, 0, 1)))]
    for cell, hkl, (b1, b2) in faces:
        g, _ = metric(cell)
        made = 0
        while made < 3:
            corners = [np.array(rng.integers(-3, 4, size=2)) for _ in range(4)]
            pts = [c[0] * np.array(b1) + c[1] * np.array(b2) for c in corners]
            edges = [pts[(k + 1) % 4] - pts[k] for k in range(4)]
            if any(not e.any() for e in edges):
                continue
            chol = np.linalg.cholesky(g).T  # a Cartesian frame of the metric
            cart = lambda v: chol @ v
            ang = lambda u, v: angle(cart(u), cart(v))
            # interior angles at corners 1..3 and 0, between the two edges met there
            inner = [ang(-edges[k], edges[(k + 1) % 4]) for k in range(4)]
            # convex: every turn the same way about the plane's normal
            normal = cart(np.cross(b1, b2))
            turn = [np.dot(np.cross(cart(edges[k]), cart(edges[(k + 1) % 4])), normal) for k in range(4)]
            if not (all(c > 1e-6 for c in turn) or all(c < -1e-6 for c in turn)):
                continue
            if abs(sum(inner) - 360.0) > 1e-6 or min(inner) < 20 or max(inner) > 160:
                continue
            a = inner[:3]
            # codes by the lowest matching angle: alpha1, alpha2 and alpha3 apart
            if min(abs(a[0] - a[1]), abs(a[0] - a[2]), abs(a[1] - a[2]), abs(a[2] - inner[3]), abs(a[0] - inner[3])) < 4:
                continue
            dirs = [e // math.gcd(math.gcd(abs(int(e[0])), abs(int(e[1]))), abs(int(e[2]))) for e in edges]
            dmax = max(math.sqrt(d @ g @ d) for d in dirs) + 0.5
            if dmax > 16:
                continue
            out.write(f"{f(cell, '{:.4f}')} {f(hkl, '{:d}')} {f(a, '{:.4f}')} {dmax:.3f} "
                      + " ".join(f(d, "{:d}") for d in dirs) + "\n")
            made += 1
    return out.getvalue()


def euler_text():
    out = io.StringIO()
    out.write("# chi phi theta | u | v | w (the columns of Rz(phi) Ry(theta) Rz(chi), scipy)\n")
    triples = [(0, 0, 0), (0, 0, 90), (90, 0, 0)] + [tuple(np.round(rng.uniform(-180, 180, size=3), 3)) for _ in range(27)]
    for chi, phi, theta in triples:
        r = Rotation.from_euler("ZYZ", [phi, theta, chi], degrees=True).as_matrix()
        out.write(f"{f((chi, phi, theta), '{:.3f}')} {f(r[:, 0])} {f(r[:, 1])} {f(r[:, 2])}\n")
    return out.getvalue()


def main():
    files = {"geometry_directions.txt": directions_text(), "geometry_planes.txt": planes_text(),
             "geometry_zone_angle.txt": zone_angle_text(), "geometry_zones.txt": zones_text(),
             "geometry_basis.txt": basis_text(), "geometry_euler.txt": euler_text(),
             "geometry_trapezoids.txt": trapezoids_text()}
    bad = 0
    for name, text in files.items():
        path = HERE / name
        if "--check" in sys.argv:
            if not path.exists() or path.read_text() != text:
                print(f"{name}: differs from what the script makes")
                bad = 1
        else:
            path.write_text(text)
    sys.exit(bad)


if __name__ == "__main__":
    main()
