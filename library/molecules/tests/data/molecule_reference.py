"""numpy reference of the molecule coordinate conversions, written from the
formulas alone in double precision (no code shared with the library). A
molecule is a dict: kind, placed, has_conn, has_euler, atype, angles (3),
centre (3), euler (3x3), labels, types, X (N x 3), K (N x 3 int)."""
import copy

import numpy as np

D2R = np.pi / 180.0


def f32(v):
    return np.asarray(v, dtype=np.float32).astype(np.float64)


def cosd(a):
    return np.cos(a * D2R)


def sind(a):
    return np.sin(a * D2R)


def acosd(c):
    return 0.0 if c > 1 else (180.0 if c < -1 else np.degrees(np.arccos(c)))


def rz(a):
    c, s = cosd(a), sind(a)
    return np.array([[c, -s, 0], [s, c, 0], [0, 0, 1.0]])


def ry(a):
    c, s = cosd(a), sind(a)
    return np.array([[c, 0, s], [0, 1.0, 0], [-s, 0, c]])


def orientation(code, a):
    a1, a2, a3 = a
    if code == "E":
        a1, a3 = a1 + 90.0, a3 - 90.0
    return rz(a1) @ ry(a2) @ rz(a3)


def phithechi(m):
    if abs(m[2, 2] - 1) < 1e-5:
        return 0.0, 0.0, acosd(m[0, 0])
    if abs(m[2, 2] + 1) < 1e-5:
        return 0.0, 180.0, acosd(-m[0, 0])
    return (np.degrees(np.arctan2(m[1, 2], m[0, 2])), acosd(m[2, 2]),
            np.degrees(np.arctan2(m[2, 1], -m[2, 0])))


def cell_matrix(p):
    """Crystal to Cartesian, x along a, y in the ab plane."""
    a, b, c, al, be, ga = p
    ca, cb, cg, sg = cosd(al), cosd(be), cosd(ga), sind(ga)
    v = np.sqrt(1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg)
    return np.array([[a, b * cg, c * cb], [0, b * sg, c * (ca - cb * cg) / sg], [0, 0, c * v / sg]])


def dihedral(p1, p2, p3, p4):
    """Sign of -b1.(b2 x b3)."""
    b1, b2, b3 = p2 - p1, p3 - p2, p4 - p3
    n1, n2 = np.cross(b1, b2), np.cross(b2, b3)
    if np.linalg.norm(n1) < 1e-5 or np.linalg.norm(n2) < 1e-5:
        return 0.0
    x = np.dot(n1, n2)
    y = np.dot(np.cross(n1, n2), b2 / np.linalg.norm(b2))
    return -np.degrees(np.arctan2(y, x))


def place(t, p1, p2, p3):
    """Atom at distance d from p1, angle theta with p2, torsion tau about
    p1-p2 from p3 (in the right-handed sense from the side of p3)."""
    d, th, tau = t
    u = (p2 - p1) / np.linalg.norm(p2 - p1)
    n = np.cross(p2 - p1, p3 - p2)
    n /= np.linalg.norm(n)
    m = np.cross(n, u)
    return p1 + d * (cosd(th) * u + sind(th) * (cosd(tau) * m + sind(tau) * n))


def triple(x, p1, p2, p3):
    a, b = x - p1, p2 - p1
    t = dihedral(x, p1, p2, p3)
    if abs(t + 180) <= 1e-3:
        t = 180.0
    return [np.linalg.norm(a), acosd(np.dot(a, b) / np.linalg.norm(a) / np.linalg.norm(b)), t]


def z2c(m):
    m = copy.deepcopy(m)
    X, K, n = m["X"], m["K"], len(m["X"])
    r2 = X[1, 0] if n > 1 else 0.0
    X[0], K[0] = 0, 0
    if n > 1:
        X[1] = [r2, 0, 0]
        K[1] = [1, 0, 0]
    if n > 2:
        r3, t3 = X[2, 0], X[2, 1]
        if K[2, 0] == 1:
            K[2] = [1, 2, 0]
            X[2] = [r3 * cosd(t3), r3 * sind(t3), 0]
        else:
            K[2] = [2, 1, 0]
            X[2] = [r2 - r3 * cosd(t3), r3 * sind(t3), 0]
    for i in range(3, n):
        k = K[i] - 1
        X[i] = place(X[i], X[k[0]], X[k[1]], X[k[2]])
    m["kind"] = "C"
    return m


def c2z(m, cell_p=None):
    """m with a valid connectivity; cell_p the cell parameters or None."""
    r = m["X"]
    w = copy.deepcopy(m)
    X, K = w["X"], w["K"]
    X[0], K[0] = 0, 0
    X[1], K[1] = [np.linalg.norm(r[1] - r[0]), 0, 0], [1, 0, 0]
    if m["K"][2, 0] == 1:
        K[2], a, b = [1, 2, 0], r[2] - r[0], r[1] - r[0]
    else:
        K[2], a, b = [2, 1, 0], r[2] - r[1], r[0] - r[1]
    X[2] = [np.linalg.norm(a), acosd(np.dot(a, b) / np.linalg.norm(a) / np.linalg.norm(b)), 0]
    if m["placed"]:
        e = m["euler"] if m["has_euler"] else orientation(m["atype"], m["angles"])
        u = (r[1] - r[0]) / np.linalg.norm(r[1] - r[0])
        ww = np.cross(u, r[2] - r[0])
        ww /= np.linalg.norm(ww)
        f = np.column_stack([u, np.cross(ww, u), ww])
        w["euler"] = e @ f
        w["angles"] = np.array(phithechi(w["euler"]))
        if m["atype"] == "E":  # kept in the kind of the angles
            w["angles"] += [-90.0, 0.0, 90.0]
        if cell_p is not None:
            w["centre"] = m["centre"] + np.linalg.inv(cell_matrix(cell_p)) @ (e @ r[0])
    for i in range(3, len(r)):
        k = m["K"][i] - 1
        X[i] = triple(r[i], r[k[0]], r[k[1]], r[k[2]])
    w["kind"] = "Z"
    return w


def c2f(m, cell_p):
    w = copy.deepcopy(m)
    e = m["euler"] if m["has_euler"] else orientation(m["atype"], m["angles"])
    w["euler"], w["has_euler"] = e, True
    w["X"] = (np.linalg.inv(cell_matrix(cell_p)) @ (e @ m["X"].T)).T + m["centre"]
    w["kind"] = "F"
    return w


def f2c(m, cell_p):
    w = copy.deepcopy(m)
    c = cell_matrix(cell_p)
    if m["placed"]:
        e = m["euler"] if m["has_euler"] else orientation(m["atype"], m["angles"])
        w["euler"], w["has_euler"] = e, True
        w["X"] = (e.T @ (c @ (m["X"] - m["centre"]).T)).T
    else:
        w["X"] = (c @ m["X"].T).T
        w = fix_orient(w)
    w["kind"] = "C"
    return w


def c2s(m):
    w = copy.deepcopy(m)
    x = m["X"]
    r = np.linalg.norm(x, axis=1)
    th = np.where(r > 0, np.degrees(np.arccos(np.clip(x[:, 2] / np.where(r > 0, r, 1), -1, 1))), 0.0)
    ph = np.degrees(np.arctan2(x[:, 1], x[:, 0]))
    ph[(r <= 0) | (th < 1e-5 * 57.29577951308232) | (np.abs(180 - th) < 1e-5 * 57.29577951308232)] = 0
    w["X"] = np.column_stack([r, th, ph])
    w["kind"] = "S"
    return w


def s2c(m):
    w = copy.deepcopy(m)
    r, th, ph = m["X"][:, 0], m["X"][:, 1], m["X"][:, 2]
    w["X"] = np.column_stack([r * sind(th) * cosd(ph), r * sind(th) * sind(ph), r * cosd(th)])
    w["kind"] = "C"
    return w


def reorder(m, order):
    """The atoms of m in the order of the 0-based list `order`."""
    w = copy.deepcopy(m)
    w["X"], w["K"] = m["X"][order], m["K"][order]
    w["labels"] = [m["labels"][i] for i in order]
    w["types"] = [m["types"][i] for i in order]
    return w


def fix_reference(m, o=1, x=2, p=3):
    n = len(m["X"])
    order = [o - 1, x - 1, p - 1] + [i for i in range(n) if i not in (o - 1, x - 1, p - 1)]
    order = order[:n] if n >= 3 else list(range(n))
    w = reorder(m, order)
    if m["has_conn"]:
        new = {old + 1: k + 1 for k, old in enumerate(order)}
        w["K"] = np.vectorize(lambda e: new.get(e, e))(w["K"]).astype(int)
    return w


def fix_orient(m, o=1, x=2, p=3):
    w = fix_reference(m, o, x, p)
    X = w["X"] - w["X"][0]
    u = X[1] / np.linalg.norm(X[1])
    ww = np.cross(u, X[2])
    ww /= np.linalg.norm(ww)
    t = np.cross(ww, u)
    w["axes"] = np.column_stack([u, t, ww])
    w["X"] = X @ w["axes"]
    return w


def is_h(t):
    return t.strip() == "H" and t.lstrip()[0] == "H"


def connectivity(m, dmin=0.6, dmax=3.0):
    """(reordered molecule with K set)."""
    def tables(x, types):
        n = len(x)
        d = np.linalg.norm(x[:, None, :] - x[None, :, :], axis=2)
        hh = np.array([is_h(t) for t in types])
        bond = (d >= dmin) & (d <= dmax) & ~(hh[:, None] & hh[None, :])
        np.fill_diagonal(bond, False)
        return np.where(bond, d, 0.0), bond

    x, n = m["X"], len(m["X"])
    D, B = tables(x, m["types"])
    if n > 1 and not all(B[k, :k].any() for k in range(1, n)):
        order = [0]
        for p in range(n):
            for q in range(n):
                if B[p, q] and q not in order:
                    order.append(q)
        order += [q for q in range(n) if q not in order]
        m = reorder(m, order)
        D, B = tables(m["X"], m["types"])
    K = np.zeros((n, 3), dtype=int)

    def nearest(row, k, excl):
        c = [(D[row, s], s) for s in range(k) if s not in excl and D[row, s] > 0]
        return min(c)[1] if c else None

    def lowest(k, excl):
        return next(s for s in range(k) if s not in excl)

    for k in range(1, n):
        n1 = nearest(k, k, ())
        n1 = 0 if n1 is None else n1
        n2 = n3 = -1
        if k >= 2:
            if B[n1, :min(n1, k)].any():
                n2 = nearest(n1, k, (n1,))
            elif any(B[k, s] for s in range(k) if s != n1):
                n2 = nearest(k, k, (n1,))
            if n2 is None or n2 < 0:
                n2 = lowest(k, (n1,))
        if k >= 3:
            ex = (n1, n2)
            if any(B[n2, s] for s in range(min(n2, k)) if s != n1):
                n3 = nearest(n2, k, ex)
            elif any(B[n1, s] for s in range(min(n1, k)) if s != n2):
                n3 = nearest(n1, k, ex)
            elif any(B[k, s] for s in range(k) if s not in ex):
                n3 = nearest(k, k, ex)
            if n3 is None or n3 < 0:
                n3 = lowest(k, ex)
        K[k] = [n1 + 1, n2 + 1, n3 + 1]
    w = copy.deepcopy(m)
    w["K"] = K
    return w


def new_molecule(rng, n, kind, placed, cell_p=None):
    """A random molecule: a random tree Z-matrix (N1 any earlier atom)."""
    K = np.zeros((n, 3), dtype=int)
    Z = np.zeros((n, 3))
    X = np.zeros((n, 3))

    def sine(a, b, c):
        u, v = a - b, c - b
        return np.linalg.norm(np.cross(u, v)) / np.linalg.norm(u) / np.linalg.norm(v)

    for i in range(1, n):
        # Partners drawn at random, kept when the atom's bond, angle and
        # torsion are well conditioned (no near-coincident or collinear
        # partners), so that single and double precision agree closely.
        for _ in range(200):
            Z[i] = [rng.uniform(1.0, 1.7), rng.uniform(95, 130), rng.uniform(-180, 180)]
            K[i, 0] = rng.integers(1, i + 1)
            if i >= 2:
                K[i, 1] = rng.choice([j for j in range(1, i + 1) if j != K[i, 0]])
            if i < 3:
                break
            K[i, 2] = rng.choice([j for j in range(1, i + 1) if j not in K[i, :2]])
            p1, p2, p3 = X[K[i] - 1]
            if np.linalg.norm(p2 - p1) < 0.8 or np.linalg.norm(p3 - p2) < 0.8 or sine(p1, p2, p3) < 0.3:
                continue
            x = place(Z[i], p1, p2, p3)
            if min(np.linalg.norm(X[:i] - x, axis=1)) > 0.8:
                break
        if i == 1:
            X[1] = [Z[1, 0], 0, 0]
        elif i == 2:
            X[2] = z2c(dict(kind="Z", X=Z[:3].copy(), K=K[:3].copy()))["X"][2]
        else:
            X[i] = place(Z[i], *X[K[i] - 1])
    Z = f32(Z)
    m = dict(kind="Z", placed=placed, has_conn=True, has_euler=bool(rng.integers(0, 2)) and placed,
             atype="E" if rng.integers(0, 2) else "P", angles=f32(rng.uniform(-180, 180, 3)),
             centre=f32(rng.uniform(0, 1, 3)), euler=np.zeros((3, 3)),
             labels=["A%d" % (i + 1) for i in range(n)], types=["C"] * n, X=f32(Z), K=K)
    if m["has_euler"]:
        m["euler"] = f32(orientation(m["atype"], f32(rng.uniform(-180, 180, 3))))
    c = z2c(m)
    c["X"] = f32(c["X"])
    c["K"] = m["K"].copy()
    if kind == "Z":
        return m
    if kind == "C":
        return c
    if kind == "S":
        s = c2s(c)
        s["X"] = f32(s["X"])
        return s
    f = c2f(c, cell_p) if placed else dict(copy.deepcopy(c), kind="F", X=(np.linalg.inv(cell_matrix(cell_p)) @ c["X"].T).T)
    f["X"] = f32(f["X"])
    f["has_euler"] = m["has_euler"]
    f["euler"] = m["euler"]
    return f
