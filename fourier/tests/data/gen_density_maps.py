#!/usr/bin/python3
"""Density maps for the tests of the density-file reader, written with
cctbx, numpy and scipy and packed with Python's struct straight from the
block tables of the binary density file (no code of this project).

Two structures: the rutile truth structure of examples/rutile (neutron
scattering lengths) and a triclinic P 1 structure of two atoms (X-ray
factors). For each: the Fcalc synthesis of cctbx's fft_map (resolution
factor 1/4) as <name>.bin (blocks 1 to 11, the peaks of
peak_search(...).all() as block 11) and as the MAP text file <name>.map;
<name>.f32 holds the same densities as raw float32 (x fastest),
<name>_ref.txt the grid, the statistics (numpy), the operators of the
group (cctbx, as matrices), the atoms and the peak sites. For rutile,
rutile_box_<k>.f32 holds scipy.ndimage.map_coordinates(order=1,
mode='grid-wrap') of the map over the displayed nodes of four boxes.

  /usr/bin/python3 gen_density_maps.py            writes the files here
  /usr/bin/python3 gen_density_maps.py --check    compares them
"""
import io
import os
import struct
import sys

import numpy as np
from cctbx import crystal, maptbx, xray
from cctbx.array_family import flex
from scipy import ndimage

HERE = os.path.dirname(os.path.abspath(__file__))


def text(s, n):
    b = s.encode("ascii")[:n]
    return b + b" " * (n - len(b))


def i32(*v):
    return struct.pack("<%di" % len(v), *v)


def r32(*v):
    return struct.pack("<%df" % len(v), *v)


def logical(v):
    return i32(-1 if v else 0)


def cell_block(uc):
    p = uc.parameters()
    r = uc.reciprocal_parameters()
    g = np.array(uc.metrical_matrix())  # a.a b.b c.c a.b a.c b.c
    gd = np.array([[g[0], g[3], g[4]], [g[3], g[1], g[5]], [g[4], g[5], g[2]]])
    gr = np.linalg.inv(gd)
    orth = np.array(uc.orthogonalization_matrix()).reshape(3, 3)
    frac = np.array(uc.fractionalization_matrix()).reshape(3, 3)
    blm = np.linalg.inv(orth).T
    out = r32(*p[:3]) + r32(*p[3:]) + r32(0, 0, 0) + r32(0, 0, 0) + r32(*r[:3]) + r32(*r[3:])
    for m in (gd, gr, orth, frac, blm, np.linalg.inv(blm)):
        out += r32(*m.T.ravel())  # column after column
    out += r32(uc.volume(), 1.0 / uc.volume()) + b"A"
    assert len(out) == 297
    return out


def group_block(sg, hm):
    info = sg.info()
    ltr = [tuple(float(x) for x in t.as_double()) for t in sg.ltr_elements()] if hasattr(sg, "ltr_elements") else None
    vectors = [tuple(float(c) / sg.t_den() for c in sg(i, 0, 0).t().num()) for i in range(sg.n_ltr())]
    ops = [sg(0, ic, ismx) for ic in range(sg.f_inv()) for ismx in range(sg.n_smx())]
    out = i32(info.type().number()) + text(hm, 20) + text(info.type().hall_symbol(), 16) + text("", 12)
    out += text("", 5) * 3 + text("", 90) + logical(False) + text(hm[0], 1) + text("a" + hm[0], 2)
    out += i32(len(vectors))
    for v in vectors:
        out += r32(*v)
    out += text("", 51) + text("", 80) + i32(0 if sg.is_centric() else 1) + r32(0, 0, 0)
    out += i32(sg.n_smx()) + i32(len(ops)) + i32(0)
    mats = []
    for op in ops:
        rot = np.array(op.r().num()).reshape(3, 3) // op.r().den()
        tr = [float(x) / op.t().den() for x in op.t().num()]
        mats.append((rot, tr))
        out += i32(*rot.T.ravel()) + r32(*tr) + text(op.as_xyz(), 50)
    out += r32(0, 0, 0, 1, 1, 1) + i32(0)
    return out, mats


def atom_record(label, symbol, xyz, occ, biso):
    out = text(label, 20) + text(symbol, 2) + text(symbol, 4) + logical(True) + i32(0, 0)
    out += r32(*xyz) + r32(0, 0, 0) + r32(0, 0, 0) + i32(0, 0, 0)
    out += r32(occ, 0, 0) + i32(0) + r32(biso, 0, 0) + i32(0)
    out += text("none", 4) + text("isotr", 5) + r32(*[0] * 6) * 2 + r32(0) + r32(*[0] * 6) + i32(*[0] * 6)
    out += r32(0, 0) + i32(0, 0, 0, 0, 0) + i32(0) + r32(*[0] * 25) * 2 + i32(*[0] * 25) + text("None", 40)
    assert len(out) == 599
    return out


def make(name, title, cell, hm, sites, scattering, d_min):
    cs = crystal.symmetry(unit_cell=cell, space_group_symbol=hm)
    scatterers = flex.xray_scatterer()
    for label, symbol, xyz, occ, biso in sites:
        scatterers.append(xray.scatterer(label=label, scattering_type=symbol, site=xyz, u=biso / (8 * np.pi ** 2),
                                         occupancy=occ))
    xs = xray.structure(crystal_symmetry=cs, scatterers=scatterers)
    xs.scattering_type_registry(table=scattering)
    fc = xs.structure_factors(d_min=d_min, algorithm="direct").f_calc()
    fmap = fc.fft_map(resolution_factor=0.25, symmetry_flags=maptbx.use_space_group_symmetry)
    fmap.apply_volume_scaling()
    m = fmap.real_map_unpadded().as_numpy_array().astype(np.float32)
    peaks = fmap.peak_search(parameters=maptbx.peak_search_parameters(min_distance_sym_equiv=0.5)).all(max_clusters=5)
    psites = [tuple(float(c) for c in s) for s in peaks.sites()]
    pheights = [float(h) for h in peaks.heights()]
    n = m.shape
    uc = cs.unit_cell()
    gblock, mats = group_block(cs.space_group(), hm)
    body = text(title, 80) + text("f2.0", 5) + cell_block(uc) + gblock
    body += i32(len(sites)) + b"".join(atom_record(s[0], s[1], s[2], s[3], s[4]) for s in sites)
    body += text("", 150) + text(name + ".bin", 150) + text(name + ".fou", 150) + text("", 150)
    body += i32(1, 2, 3, 4, 5, 6, 7, 0, 0) + i32(0) + r32(0, 0, 0)
    body += r32(0, 1) + i32(2) + r32(0, 0, 0) + i32(len(psites))
    body += i32(*n) + r32(float(m.min()), float(m.max())) + r32(0, 1, 0, 1, 0, 1) + r32(*(1.0 / np.float32(k) for k in n))
    body += r32(float(m.mean(dtype=np.float64)), float(m.std(dtype=np.float64)))
    body += m.ravel(order="F").tobytes()
    body += i32(len(psites)) + b"".join(
        atom_record("PK%d" % (i + 1), "", s, h, 0) for i, (s, h) in enumerate(zip(psites, pheights)))
    files = {name + ".bin": body, name + ".f32": m.ravel(order="F").tobytes()}
    ref = io.StringIO()
    ref.write("grid %d %d %d\n" % n)
    ref.write("stats %.9g %.9g\n" % (m.astype(np.float64).mean(), m.astype(np.float64).std()))
    ref.write("cell %s\n" % " ".join("%.6f" % p for p in uc.parameters()))
    for rot, tr in mats:
        ref.write("op %s %s\n" % (" ".join("%d" % x for x in rot.ravel()), " ".join("%.6f" % t for t in tr)))
    for s in sites:
        ref.write("atom %s %.6f %.6f %.6f %.6f\n" % (s[0], s[2][0], s[2][1], s[2][2], s[3]))
    for s, h in zip(psites, pheights):
        ref.write("peak %.7g %.7g %.7g %.7g\n" % (s[0], s[1], s[2], h))
    files[name + "_ref.txt"] = ref.getvalue().encode()
    mp = io.StringIO()
    mp.write("MAP file of %s\n" % title)
    mp.write("%s\n" % title)
    mp.write("Cell %s\n" % " ".join("%.6f" % p for p in uc.parameters()))
    mp.write("Spgr %s\n" % hm)
    for s in sites:
        mp.write("Atom %s %s %.6f %.6f %.6f %.4f %.4f\n" % (s[0], s[1], s[2][0], s[2][1], s[2][2], s[4], s[3]))
    mp.write("GRID %d %d %d 0 0 0 %d %d %d\n" % (n + n))
    mp.write("DENSITY_MAP\n")
    flat = m.ravel(order="F")
    for i in range(0, flat.size, 6):
        mp.write(" ".join("%.9g" % v for v in flat[i:i + 6]) + "\n")
    files[name + ".map"] = mp.getvalue().encode()
    return m, files


def box_nodes(n, lo, step):
    k = np.arange(n + 1, dtype=np.float32)
    return k * np.float32(step) + np.float32(lo)


def main():
    files = {}
    rutile, f = make("rutile", "Rutile TiO2, neutrons: the truth of the example job", (4.5937, 4.5937, 2.9587, 90, 90, 90),
                     "P 42/m n m", [("Ti", "Ti", (0.0, 0.0, 0.0), 1.0, 0.45), ("O", "O", (0.3048, 0.3048, 0.0), 1.0, 0.6)],
                     "neutron", 1.2)
    files.update(f)
    _, f = make("triclinic", "Two atoms in P 1, X-rays", (5.1, 5.9, 6.3, 81.0, 97.0, 105.0), "P 1",
                [("Fe1", "Fe", (0.11, 0.23, 0.37), 1.0, 0.5), ("O1", "O", (0.42, 0.61, 0.18), 1.0, 0.8)], "it1992", 1.5)
    files.update(f)
    n = rutile.shape
    boxes = [((0, 0, 0), (1.0 / n[0], 1.0 / n[1], 1.0 / n[2])),
             ((-0.5, -0.5, -0.5), (1.0 / n[0], 1.0 / n[1], 1.0 / n[2])),
             ((0.1, 0.1, 0.1), (0.8 / n[0], 0.7 / n[1], 0.9 / n[2])),
             ((-1.3, -1.3, -1.3), (2.0 / n[0], 2.0 / n[1], 2.0 / n[2]))]
    for k, (lo, step) in enumerate(boxes):
        axes = [box_nodes(n[a], lo[a], step[a]) for a in range(3)]
        gx, gy, gz = np.meshgrid(*axes, indexing="ij")
        coords = np.array([gx.astype(np.float64) * n[0], gy.astype(np.float64) * n[1], gz.astype(np.float64) * n[2]])
        v = ndimage.map_coordinates(rutile.astype(np.float64), coords, order=1, mode="grid-wrap").astype(np.float32)
        files["rutile_box_%d.f32" % (k + 1)] = v.ravel(order="F").tobytes()
    check = "--check" in sys.argv
    bad = 0
    for name, data in sorted(files.items()):
        path = os.path.join(HERE, name)
        if check:
            if not os.path.exists(path) or open(path, "rb").read() != data:
                print("differs:", name)
                bad += 1
        else:
            open(path, "wb").write(data)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
