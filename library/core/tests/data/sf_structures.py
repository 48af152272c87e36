"""Structures for the structure-factor references and benchmarks, shared by
every folder that compares with cctbx: the builder of a cctbx structure with
its lowest-angle reflections, and the six benchmark structures (5, 50 and
200 atoms in P 1 21/c 1 and F m -3 m, 500 reflections each).

Import it with /usr/bin/python3 (cctbx loads only there):
  sys.path.insert(0, "<tree>/library/core/tests/data"); import sf_structures
"""
import random

from cctbx import adptbx, crystal, miller, xray
from cctbx.array_family import flex

BENCH_REFLECTIONS = 500


def build(cell, symbol, atoms, n_refl):
    """The cctbx structure and the n_refl lowest-angle allowed reflections.

    Each atom is a dict: label, type (cctbx scattering type, "Fe3+"), xyz;
    optionally uiso (A^2), ucart (U11 U22 U33 U12 U13 U23, A^2, for an
    anisotropic atom), occ (cctbx's weight, occupancy times multiplicity over
    the group order), fp and fdp. special_position_settings with
    min_distance_sym_equiv=0, so that no atom is treated as special. Returns
    (crystal symmetry, structure with the it1992 table, miller set sorted by
    resolution)."""
    cs = crystal.symmetry(unit_cell=cell, space_group_symbol=symbol)
    sps = crystal.special_position_settings(cs, min_distance_sym_equiv=0)
    scatterers = flex.xray_scatterer()
    for a in atoms:
        sc = xray.scatterer(a["label"], a["xyz"], u=a.get("uiso", 0.0), occupancy=a.get("occ", 1.0),
                            scattering_type=a["type"])
        if "ucart" in a:
            sc = xray.scatterer(a["label"], a["xyz"], u=adptbx.u_cart_as_u_star(cs.unit_cell(), a["ucart"]),
                                occupancy=a.get("occ", 1.0), scattering_type=a["type"])
        sc.fp = a.get("fp", 0.0)
        sc.fdp = a.get("fdp", 0.0)
        scatterers.append(sc)
    xs = xray.structure(sps, scatterers=scatterers)
    xs.scattering_type_registry(table="it1992")
    d_min = 3.0
    while True:
        ms = miller.build_set(cs, anomalous_flag=False, d_min=d_min)
        if ms.size() >= n_refl:
            break
        d_min *= 0.9
    ms = ms.sort(by_value="resolution")
    ms = ms.select(flex.size_t(range(n_refl)))
    return cs, xs, ms


def bench_cases():
    """(symbol, cell, atoms) of the six benchmark structures: 5, 50 and 200
    atoms in general positions, isotropic, mixed species."""
    rnd = random.Random(20261219)
    types = ["Fe3+", "O", "Ga", "As", "Na", "Cl", "C", "N"]
    cases = []
    for symbol, cell in (("P 1 21/c 1", (10.5, 11.8, 12.1, 90, 101.5, 90)),
                         ("F m -3 m", (16.0, 16.0, 16.0, 90, 90, 90))):
        for n in (5, 50, 200):
            atoms = [dict(label="A%d" % i, type=types[i % len(types)],
                          xyz=(rnd.random(), rnd.random(), rnd.random()), uiso=0.005 + 0.02 * rnd.random())
                     for i in range(n)]
            cases.append((symbol, cell, atoms))
    return cases
