#!/usr/bin/python3
"""References of gvark_nel's tests, made with cctbx:
  - rutile.cif, SrTiO3.cif, forsterite.cif and LiFePO4.cif, each written by
    cctbx's as_cif_simple from the structures below;
  - bvs_reference.txt (from the CIFs as written): per structure the BVPARM lines of its cation-anion
    pairs (R0 and B from the first row of bvparm2011.cif for the pair with
    its oxidation states), then per site its bond-valence sum
    sum(exp((R0 - d)/B)) over the neighbours within Dmax 3.2 found by
    cctbx's pair search, and the sum again with R0 of the first pair raised
    by 0.05;
  - lifepo4_reference.txt: the cell, the group's order and the sites that
    cctbx reads from LiFePO4.cif.
With --check, compares the committed files with fresh ones instead.
bvparm2011.cif is read from the shared reference folder (generator input only)."""
import io
import math
import sys
from pathlib import Path

import iotbx.cif
from cctbx import crystal, xray
from cctbx.array_family import flex

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.joinpath("..", "..", "..", "..", "library", "spacegroups", "tests", "data")))
from shared_reference import reference_file  # noqa: E402
DMAX = 3.2
SHIFT = 0.05

# name, cell, space group, sites (label, type with charge, x, y, z, Uiso)
STRUCTURES = [
    ("rutile", (4.5937, 4.5937, 2.9587, 90, 90, 90), "P 42/m n m",
     [("Ti1", "Ti4+", 0.0, 0.0, 0.0, 0.006), ("O1", "O2-", 0.30479, 0.30479, 0.0, 0.008)]),
    ("SrTiO3", (3.9050, 3.9050, 3.9050, 90, 90, 90), "P m -3 m",
     [("Sr1", "Sr2+", 0.0, 0.0, 0.0, 0.007), ("Ti1", "Ti4+", 0.5, 0.5, 0.5, 0.005),
      ("O1", "O2-", 0.5, 0.5, 0.0, 0.009)]),
    ("forsterite", (10.1900, 5.9780, 4.7560, 90, 90, 90), "P n m a",
     [("Mg1", "Mg2+", 0.0, 0.0, 0.0, 0.006), ("Mg2", "Mg2+", 0.27740, 0.25, 0.99150, 0.006),
      ("Si1", "Si4+", 0.09400, 0.25, 0.42620, 0.004), ("O1", "O2-", 0.09130, 0.25, 0.76570, 0.006),
      ("O2", "O2-", 0.44740, 0.25, 0.22150, 0.006), ("O3", "O2-", 0.16280, 0.03310, 0.27770, 0.006)]),
    ("LiFePO4", (10.3320, 6.0100, 4.6920, 90, 90, 90), "P n m a",
     [("Li1", "Li1+", 0.0, 0.0, 0.0, 0.012), ("Fe1", "Fe2+", 0.28220, 0.25, 0.97470, 0.006),
      ("P1", "P5+", 0.09490, 0.25, 0.41820, 0.005), ("O1", "O2-", 0.09710, 0.25, 0.74280, 0.008),
      ("O2", "O2-", 0.45710, 0.25, 0.20600, 0.008), ("O3", "O2-", 0.16560, 0.04650, 0.28480, 0.008)]),
]


def structure(cell, group, sites):
    sym = crystal.symmetry(unit_cell=cell, space_group_symbol=group)
    scat = flex.xray_scatterer()
    for label, kind, x, y, z, u in sites:
        scat.append(xray.scatterer(label=label, site=(x, y, z), u=u, scattering_type=kind))
    return xray.structure(crystal_symmetry=sym, scatterers=scat)


def element_charge(kind):
    el = kind.rstrip("+-0123456789")
    q = int(kind[len(el):-1] or 1) * (1 if kind.endswith("+") else -1)
    return el, q


def bv_table():
    rows = {}
    in_loop = False
    for line in Path(reference_file("bond_valence/bvparm2011.cif")).read_text(errors="replace").splitlines():
        w = line.split()
        if len(w) >= 6 and not line.startswith(("_", "#", ";")):
            try:
                key = (w[0], int(w[1]), w[2], int(w[3]))
                r0, b = float(w[4]), float(w[5])
            except ValueError:
                continue
            rows.setdefault(key, (r0, b))
    return rows


def sums(xs, params, shift_pair=None):
    """Per site: sum of exp((R0 - d)/B) over the cation-anion neighbours within DMAX."""
    pat = xs.pair_asu_table(distance_cutoff=DMAX)
    table = pat.extract_pair_sym_table(skip_j_seq_less_than_i_seq=False, all_interactions_from_inside_asu=True)
    uc = xs.unit_cell()
    frac = xs.sites_frac()
    scat = xs.scatterers()
    out = []
    for i, pairs in enumerate(table):
        ei, qi = element_charge(scat[i].scattering_type)
        v = 0.0
        for j, ops in pairs.items():
            ej, qj = element_charge(scat[j].scattering_type)
            if qi * qj >= 0:
                continue
            key = (ei, qi, ej, qj) if qi > 0 else (ej, qj, ei, qi)
            r0, b = params[key]
            if shift_pair == key:
                r0 += SHIFT
            for op in ops:
                d = uc.distance(frac[i], op * frac[j])
                if d <= DMAX:
                    v += math.exp((r0 - d) / b)
        out.append(v)
    return out


def make():
    files = {}
    table = bv_table()
    bvs = io.StringIO()
    bvs.write("# name n_bvparm n_sites; BVPARM lines; label sum sum_with_first_R0_plus_%.2f\n" % SHIFT)
    for name, cell, group, sites in STRUCTURES:
        xs = structure(cell, group, sites)
        cif = io.StringIO()
        xs.as_cif_simple(out=cif, data_name=name, format="coreCIF")
        files[name + ".cif"] = cif.getvalue()
        # Everything below from the CIF as written (its rounded numbers).
        xs = iotbx.cif.reader(input_string=cif.getvalue()).build_crystal_structures()[name]
        if name == "LiFePO4":
            ref = io.StringIO()
            ref.write("cell %s\n" % " ".join("%.6f" % v for v in xs.unit_cell().parameters()))
            ref.write("order %d\n" % xs.space_group().order_z())
            for sc in xs.scatterers():
                ref.write("site %s %.6f %.6f %.6f\n" % ((sc.label,) + tuple(sc.site)))
            files["lifepo4_reference.txt"] = ref.getvalue()
            continue
        cations = sorted({element_charge(s[1]) for s in sites if element_charge(s[1])[1] > 0})
        anions = sorted({element_charge(s[1]) for s in sites if element_charge(s[1])[1] < 0})
        pairs = [(c[0], c[1], a[0], a[1]) for c in cations for a in anions]
        params = {k: table[k] for k in pairs}
        lines = ["%s%+d %s%+d %.3f %.3f" % (k[0], k[1], k[2], k[3], params[k][0], params[k][1]) for k in pairs]
        lines = [l.replace("+", "+").upper() for l in lines]
        plain = sums(xs, params)
        shifted = sums(xs, params, pairs[0])
        bvs.write("case %s %d %d\n" % (name, len(lines), len(sites)))
        for l in lines:
            bvs.write("bvparm %s\n" % l)
        for s, v, w in zip(sites, plain, shifted):
            bvs.write("site %s %.5f %.5f\n" % (s[0], v, w))
    files["bvs_reference.txt"] = bvs.getvalue()
    return files


def main():
    files = make()
    bad = 0
    for name, text in files.items():
        p = HERE / name
        if "--check" in sys.argv:
            if not p.exists() or p.read_text() != text:
                print("%s differs from what %s makes" % (p, Path(__file__).name))
                bad = 1
        else:
            p.write_text(text)
    return bad


if __name__ == "__main__":
    sys.exit(main())
