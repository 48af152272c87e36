#!/usr/bin/python3
"""References of Zandilo's tests, made with numpy, scipy, ase and openbabel.

frames.txt     200 seeded random frames (P1, P2, P3) in a triclinic, a
               monoclinic and a hexagonal cell and two frames whose z axis
               lies along the Cartesian z axis: per line the cell, the three
               points, the frame matrix E (numpy: z = A(P1-P3), y = z x v,
               x = y x z, columns x, y, z; row by row) and the angles phi,
               theta, chi of E = Rz(phi) Ry(theta) Rz(chi) (scipy's intrinsic
               "ZYZ"; for the two parallel frames by hand, phi 0).
chain.cfl      a twelve-atom molecule (a six-ring and a chain) in fractional
               coordinates of a monoclinic cell, as a MOLEX block with its
               Z-matrix connectivity and an xyz_frame line.
chain.txt      per atom of chain.cfl: label, N1 N2 N3, the Cartesian
               coordinates in the frame's axes (numpy), the spherical r,
               theta, phi from them (numpy), the distance, bond angle and
               torsion for N1, N2, N3 from ase and from openbabel; then the
               frame's centre P3 and angles phi, theta, chi (scipy).
three.cfl      three small MOLEX molecules given in Cartesian, spherical and
               Z-matrix coordinates, each with a frame (the golden file's input).

Run with --check to compare with the committed files (exit 1 on a
difference, 77 when a module is missing).
"""
import io
import sys
from pathlib import Path

try:
    import numpy as np
    from scipy.spatial.transform import Rotation
    from ase import Atoms
    from openbabel import openbabel as ob
except ImportError:
    sys.exit(77)

HERE = Path(__file__).resolve().parent


def cr_orth(a, b, c, al, be, ga):
    """Fractional to Cartesian, x along a, y in the ab plane."""
    al, be, ga = np.radians([al, be, ga])
    ca, cb, cg, sg = np.cos(al), np.cos(be), np.cos(ga), np.sin(ga)
    v = np.sqrt(1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg)
    return np.array([[a, b * cg, c * cb], [0, b * sg, c * (ca - cb * cg) / sg], [0, 0, c * v / sg]])


def frame(A, p1, p2, p3):
    z = A @ (p1 - p3)
    z /= np.linalg.norm(z)
    v = A @ (p2 - p3)
    v /= np.linalg.norm(v)
    y = np.cross(z, v)
    y /= np.linalg.norm(y)
    x = np.cross(y, z)
    return np.column_stack([x, y, z])


def fmt(values):
    return " ".join(f"{v:.8f}" for v in values)


def frames_text():
    rng = np.random.default_rng(20261227)
    cells = [(5.1, 6.3, 7.2, 81.0, 97.5, 103.2), (9.8, 5.4, 11.2, 90.0, 112.4, 90.0), (4.9, 4.9, 13.1, 90.0, 90.0, 120.0)]
    out = io.StringIO()
    out.write("# a b c alpha beta gamma | P1 P2 P3 | E row by row | phi theta chi (degrees)\n")
    for i in range(200):
        cell = cells[i % 3]
        A = cr_orth(*cell)
        while True:
            p = rng.uniform(-0.5, 1.5, size=(3, 3))
            z, v = A @ (p[0] - p[2]), A @ (p[1] - p[2])
            if np.linalg.norm(z) > 0.5 and np.linalg.norm(np.cross(z / np.linalg.norm(z), v)) > 0.5:
                break
        E = frame(A, *p)
        ang = Rotation.from_matrix(E).as_euler("ZYZ", degrees=True)
        out.write(f"{fmt(cell)} {fmt(p.ravel())} {fmt(E.ravel())} {fmt(ang)}\n")
    # z along the Cartesian z axis (c of the hexagonal cell), x along a+b at
    # 60 degrees: theta 0, chi 60; and against it: theta 180, chi 120.
    cell = cells[2]
    A = cr_orth(*cell)
    for dz, ang in ((0.2, (0.0, 0.0, 60.0)), (-0.2, (0.0, 180.0, 120.0))):
        p3 = np.array([0.3, 0.4, 0.5])
        p = np.array([p3 + [0, 0, dz], p3 + [0.1, 0.1, 0.0], p3])
        E = frame(A, *p)
        out.write(f"{fmt(cell)} {fmt(p.ravel())} {fmt(E.ravel())} {fmt(ang)}\n")
    return out.getvalue()


def place(d, ang, tor, a, b, c):
    """Atom at distance d from a, bond angle d-a-b, torsion d-a-b-c."""
    u = (b - a) / np.linalg.norm(b - a)
    n = np.cross(b - a, c - b)
    n /= np.linalg.norm(n)
    m = np.cross(n, u)
    th, tau = np.radians(ang), np.radians(tor)
    return a + d * (np.cos(th) * u + np.sin(th) * np.cos(tau) * m + np.sin(th) * np.sin(tau) * n)


def chain_molecule():
    """Six-ring C1..C6, a chain C7-C8-C9-O1 from C1, N1 on C4, Cl1 on C3."""
    r = 1.39
    ring = [np.array([r * np.cos(np.radians(60 * k)), r * np.sin(np.radians(60 * k)), 0.02 * (-1) ** k]) for k in range(6)]
    pos = {f"C{k + 1}": ring[k] for k in range(6)}
    pos["C7"] = place(1.51, 121.0, 178.0, pos["C1"], pos["C2"], pos["C3"])
    pos["C8"] = place(1.53, 112.0, 74.0, pos["C7"], pos["C1"], pos["C2"])
    pos["C9"] = place(1.52, 110.5, -63.0, pos["C8"], pos["C7"], pos["C1"])
    pos["O1"] = place(1.43, 109.0, 171.0, pos["C9"], pos["C8"], pos["C7"])
    pos["N1"] = place(1.40, 119.0, -179.0, pos["C4"], pos["C3"], pos["C2"])
    pos["Cl1"] = place(1.74, 120.5, 179.5, pos["C3"], pos["C2"], pos["C1"])
    # Label, type, N1 N2 N3 (earlier atoms, bonded path).
    conn = [("C1", "C", 0, 0, 0), ("C2", "C", 1, 0, 0), ("C3", "C", 2, 1, 0), ("C4", "C", 3, 2, 1),
            ("C5", "C", 4, 3, 2), ("C6", "C", 5, 4, 3), ("C7", "C", 1, 2, 3), ("C8", "C", 7, 1, 2),
            ("C9", "C", 8, 7, 1), ("O1", "O", 9, 8, 7), ("N1", "N", 4, 3, 2), ("Cl1", "Cl", 3, 2, 1)]
    xyz = np.array([pos[c[0]] for c in conn])
    return conn, xyz


def openbabel_internal(xyz, types, conn):
    """Distance, bond angle and torsion of each atom from openbabel's own
    geometry routines, for the same reference atoms."""
    mol = ob.OBMol()
    table = {"C": 6, "N": 7, "O": 8, "Cl": 17}
    for t, x in zip(types, xyz):
        a = mol.NewAtom()
        a.SetAtomicNum(table[t])
        a.SetVector(*map(float, x))
    out = []
    for j, (_, _, n1, n2, n3) in enumerate(conn):
        me = mol.GetAtom(j + 1)
        d = me.GetDistance(mol.GetAtom(n1)) if n1 else 0.0
        a = mol.GetAngle(me, mol.GetAtom(n1), mol.GetAtom(n2)) if n2 else 0.0
        t = mol.GetTorsion(me, mol.GetAtom(n1), mol.GetAtom(n2), mol.GetAtom(n3)) if n3 else 0.0
        out.append((d, a, t))
    return out


def chain_files():
    conn, mol_xyz = chain_molecule()
    cell = (10.4, 7.9, 12.6, 90.0, 104.3, 90.0)
    A = cr_orth(*cell)
    rot = Rotation.from_euler("ZYZ", [37.0, 63.0, -148.0], degrees=True).as_matrix()
    centre = np.array([0.31, 0.27, 0.44])
    # The coordinates as the file gives them (six decimals): every reference
    # is computed from these.
    frac = np.round(np.array([centre + np.linalg.solve(A, rot @ x) for x in mol_xyz]), 6)
    # The frame: origin at the ring's centroid, z towards C4, x towards C2.
    ring = frac[:6].mean(axis=0)
    p1, p2, p3 = frac[3], frac[1], np.round(ring, 6)
    E = frame(A, p1, p2, p3)
    ang = Rotation.from_matrix(E).as_euler("ZYZ", degrees=True)
    xc = np.array([E.T @ (A @ (f - p3)) for f in frac])

    cfl = io.StringIO()
    cfl.write("Title  twelve atoms: a six-ring and a chain\n")
    cfl.write(f"Cell  {cell[0]:.4f} {cell[1]:.4f} {cell[2]:.4f} {cell[3]:.3f} {cell[4]:.3f} {cell[5]:.3f}\n")
    cfl.write("Spgr  P 21/c\n")
    cfl.write("MOLEX  12  Chain  Fractional\n")
    cfl.write("  0.0 0.0 0.0   0.0 0.0 0.0   P  0\n")
    cfl.write("  0 0 0 0 0 0\n")
    for (lab, typ, n1, n2, n3), f in zip(conn, frac):
        cfl.write(f"  {lab:<4s} {typ:<3s} {f[0]:.6f} {f[1]:.6f} {f[2]:.6f}  {n1} {n2} {n3}  1.500 1.000\n")
    cfl.write("xyz_frame " + " ".join(f"{v:.6f}" for v in (*p1, *p2, *p3)) + "\n")

    atoms = Atoms([c[1] for c in conn], positions=xc)
    obic = openbabel_internal(xc, [c[1] for c in conn], conn)
    txt = io.StringIO()
    txt.write("# label N1 N2 N3 | xc yc zc | r theta phi | ase: dist angle torsion | openbabel: dist angle torsion\n")
    for j, (lab, _, n1, n2, n3) in enumerate(conn):
        x = xc[j]
        r = np.linalg.norm(x)
        th = np.degrees(np.arccos(np.clip(x[2] / r, -1, 1))) if r > 0 else 0.0
        ph = np.degrees(np.arctan2(x[1], x[0])) if r > 0 and 1e-5 < np.radians(th) < np.pi - 1e-5 else 0.0
        d = atoms.get_distance(j, n1 - 1) if n1 else 0.0
        a = atoms.get_angle(j, n1 - 1, n2 - 1) if n2 else 0.0
        t = atoms.get_dihedral(j, n1 - 1, n2 - 1, n3 - 1) if n3 else 0.0
        od, oa, ot = obic[j]
        txt.write(f"{lab} {n1} {n2} {n3} {fmt(x)} {fmt((r, th, ph))} {fmt((d, a, t))} {fmt((od, oa, ot))}\n")
    txt.write(f"frame {fmt(p3)} {fmt(ang)}\n")
    return cfl.getvalue(), txt.getvalue()


def three_cfl():
    return """Title  three molecules in Cartesian, spherical and Z-matrix form
Cell   7.5000  8.2000  9.1000  90.000  98.500  90.000
Spgr   P 21/c
! A pyramidal AB3 group in Cartesian coordinates
MOLEX  4  Pyramid  Cartesian
  0.0 0.0 0.0   0.0 0.0 0.0   P  0
  0 0 0 0 0 0
  N1   N    0.000000  0.000000  0.000000   0 0 0   1.200 1.000
  H1   H    0.940000  0.000000  0.380000   0 0 0   2.500 1.000
  H2   H   -0.470000  0.814064  0.380000   0 0 0   2.500 1.000
  H3   H   -0.470000 -0.814064  0.380000   0 0 0   2.500 1.000
xyz_frame  0.20 0.30 0.45   0.33 0.25 0.40   0.21 0.24 0.40
! A bent triatomic in spherical coordinates
molex  3  Bent  Spherical
  0.0 0.0 0.0   0.0 0.0 0.0   P  0
  0 0 0 0 0 0
  S1   S    0.000000   0.000   0.000   0 0 0   1.800 1.000
  O1   O    1.450000  90.000   0.000   0 0 0   2.100 1.000
  O2   O    1.450000  90.000 119.000   0 0 0   2.100 0.500
   XYZ_FRAME  0.60, 0.55, 0.30,  0.70, 0.52, 0.25,  0.62, 0.50, 0.25
! A four-atom chain as a Z-matrix
MOLEX  4  Zigzag  Zmatrix
  0.0 0.0 0.0   0.0 0.0 0.0   P  0
  0 0 0 0 0 0
  C1   C    0.000000    0.000    0.000   0 0 0   1.000 1.000
  C2   C    1.540000    0.000    0.000   1 0 0   1.100 1.000
  C3   C    1.540000  109.470    0.000   2 1 0   1.200 1.000
  C4   C    1.540000  109.470  -60.000   3 2 1   1.300 1.000
xyz_frame  0.10 0.80 0.70   0.12 0.90 0.62   0.05 0.85 0.62
"""


def main():
    files = {"frames.txt": frames_text(), "three.cfl": three_cfl()}
    files["chain.cfl"], files["chain.txt"] = chain_files()
    check = "--check" in sys.argv
    bad = 0
    for name, text in files.items():
        path = HERE / name
        if check:
            if not path.exists() or path.read_text() != text:
                print(f"{name}: differs from what the script makes")
                bad = 1
        else:
            path.write_text(text)
    sys.exit(bad)


if __name__ == "__main__":
    main()
