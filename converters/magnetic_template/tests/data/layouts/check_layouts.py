#!/usr/bin/python3
"""pymatgen's reading of the magnetic CIF files of this folder, the
independent values that test_magnetic_template.cpp (Tarmelo.RealLayouts)
holds: per file, per element, the number of positions in the cell and
their occupancy, and the moment of the first position (along a, b, c).

Usage: check_layouts.py   (needs python3-pymatgen; prints, writes nothing)
"""
import os
import warnings
from collections import defaultdict

warnings.filterwarnings('ignore')
from pymatgen.io.cif import CifParser  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
for name in sorted(os.listdir(HERE)):
    if not name.endswith('.mcif'):
        continue
    try:
        s = CifParser(os.path.join(HERE, name)).get_structures(primitive=False)[0]
    except Exception as e:  # a file pymatgen does not read either
        print(name, 'not read:', str(e).splitlines()[0][:80])
        continue
    sites = defaultdict(list)
    for site in s:
        sites[str(site.species.elements[0])].append(site)
    print(name, len(s), 'positions')
    for label, group in sorted(sites.items()):
        m = group[0].properties.get('magmom')
        moment = [round(float(x), 4) for x in m.moment] if m is not None and abs(m) > 0 else None
        occ = round(sum(sp.species.num_atoms for sp in group) / len(group), 4)
        print('  ', label, len(group), 'occ', occ, 'moment', moment)
