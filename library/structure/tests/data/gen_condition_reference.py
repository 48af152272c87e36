#!/usr/bin/python3
"""The general reflection conditions of the 530 cctbx settings, found with
cctbx's own absence test on the trial reflections of each condition (read
without Python).

Usage: gen_condition_reference.py [--check] [PATH/spacegroups.json]
       (default: shared/reference/spacegroups.json beside the repository;
       with --check, exit 1 when the committed file differs from a fresh run,
       77 when cctbx or the json is not at hand)

reflection_conditions.txt, one line per setting in the json's order:
  index <tab> Hall symbol <tab> integral numbers <tab> zonal numbers <tab> serial numbers
  (numbers blank-separated, "-" for none). A condition holds when
  space_group.is_sys_absent is true for every trial reflection (indices -6..6
  that break its rule). The tests made follow the crystal system, the
  hexagonal family (trigonal and hexagonal systems) and Laue class 6/m or
  6/mmm.
"""
import json
import os
import sys

try:
    from cctbx import sgtbx
except ImportError:
    print('gen_condition_reference.py: needs cctbx (/usr/bin/python3)', file=sys.stderr)
    sys.exit(77)

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', '..', '..', 'spacegroups', 'tests', 'data'))
from shared_reference import shared_reference  # noqa: E402

R = range(-6, 7)


def holds(g, trials):
    trials = list(trials)
    assert trials and (0, 0, 0) not in trials
    return all(g.is_sys_absent(h) for h in trials)


def cube(rule):
    return [(h, k, l) for h in R for k in R for l in R if rule(h, k, l)]


def zone(index, rule):
    return [index(p, q) for p in R for q in R if rule(p, q)]


def axis(a, rule):
    return [tuple(p if i == a else 0 for i in range(3)) for p in R if rule(p)]


def odd(v):
    return v % 2 != 0


def conditions(g, system, laue):
    mono, ortho, tetra, cubic = (system == s for s in ('Monoclinic', 'Orthorhombic', 'Tetragonal', 'Cubic'))
    hexf = system in ('Trigonal', 'Hexagonal')
    six_m = laue in ('6/m', '6/mmm')
    motc, oc, tc, moc = mono or ortho or tetra or cubic, ortho or cubic, tetra or cubic, mono or ortho or cubic
    integral = [n for n, rule in enumerate([
        lambda h, k, l: odd(h + k), lambda h, k, l: odd(k + l), lambda h, k, l: odd(h + l),
        lambda h, k, l: odd(h + k + l), lambda h, k, l: not (h % 2 == k % 2 == l % 2),
        lambda h, k, l: (-h + k + l) % 3 != 0], 1) if holds(g, cube(rule))]
    first = lambda p, q: odd(p)  # noqa: E731
    second = lambda p, q: odd(q)  # noqa: E731
    z = {
        7: (motc, lambda p, q: (0, p, q), first), 8: (motc, lambda p, q: (0, p, q), second),
        9: (motc, lambda p, q: (0, p, q), lambda p, q: odd(p + q)),
        10: (oc, lambda p, q: (0, p, q), lambda p, q: (p + q) % 4 != 0),
        11: (motc, lambda p, q: (p, 0, q), first), 12: (motc, lambda p, q: (p, 0, q), second),
        13: (motc, lambda p, q: (p, 0, q), lambda p, q: odd(p + q)),
        14: (oc, lambda p, q: (p, 0, q), lambda p, q: (p + q) % 4 != 0),
        15: (motc, lambda p, q: (p, q, 0), first), 16: (motc, lambda p, q: (p, q, 0), second),
        17: (motc, lambda p, q: (p, q, 0), lambda p, q: odd(p + q)),
        18: (oc, lambda p, q: (p, q, 0), lambda p, q: (p + q) % 4 != 0),
        19: (hexf, lambda p, q: (p, -p, q), second), 20: (hexf, lambda p, q: (0, p, q), second),
        21: (hexf, lambda p, q: (p, 0, q), second), 22: (hexf, lambda p, q: (p, p, q), second),
        23: (hexf, lambda p, q: (2 * p, -p, q), second), 24: (hexf, lambda p, q: (p, -2 * p, q), second),
        25: (True, lambda p, q: (p, p, q), second), 26: (True, lambda p, q: (p, q, q), first),
        27: (True, lambda p, q: (p, q, p), second),
        28: (tc, lambda p, q: (p, p, q), second), 29: (tc, lambda p, q: (p, p, q), lambda p, q: (2 * p + q) % 4 != 0),
        30: (tc, lambda p, q: (p, -p, q), second),
        31: (tc, lambda p, q: (p, -p, q), lambda p, q: (2 * p + q) % 4 != 0),
        32: (cubic, lambda p, q: (p, q, q), first), 33: (cubic, lambda p, q: (p, q, q), lambda p, q: (p + 2 * q) % 4 != 0),
        34: (cubic, lambda p, q: (p, q, -q), first),
        35: (cubic, lambda p, q: (p, q, -q), lambda p, q: (p + 2 * q) % 4 != 0),
        36: (cubic, lambda p, q: (p, q, p), second), 37: (cubic, lambda p, q: (p, q, p), lambda p, q: (2 * p + q) % 4 != 0),
        38: (cubic, lambda p, q: (p, q, -p), second),
        39: (cubic, lambda p, q: (p, q, -p), lambda p, q: (2 * p + q) % 4 != 0),
    }
    numbers = range(19, 28) if hexf else [n for n in range(7, 40) if not 19 <= n <= 24]
    zonal = [n for n in numbers if z[n][0] and holds(g, zone(z[n][1], z[n][2]))]
    s = [([40], motc, 0, odd), ([41], cubic, 0, odd), ([42, 43], cubic, 0, lambda p: p % 4 != 0),
         ([44], motc, 1, odd), ([45], cubic, 1, odd), ([46, 47], cubic, 1, lambda p: p % 4 != 0),
         ([48], moc, 2, odd), ([49], tc, 2, odd), ([50, 51], tc, 2, lambda p: p % 4 != 0),
         ([52], hexf, 2, odd), ([53, 54] + ([55, 56] if six_m else []), hexf, 2, lambda p: p % 3 != 0),
         ([57, 58], hexf and six_m, 2, lambda p: p % 6 != 0)]
    serial = [n for texts, gate, a, rule in s if gate and holds(g, axis(a, rule)) for n in texts]
    return integral, zonal, serial


def main():
    args = sys.argv[1:]
    check = args[:1] == ['--check']
    if check:
        args = args[1:]
    path = args[0] if args else shared_reference('spacegroups.json')
    if path is None or not os.path.exists(path):
        print('gen_condition_reference.py: no ' + (path or 'shared/reference/spacegroups.json'), file=sys.stderr)
        sys.exit(77 if check else 1)
    data = json.load(open(path))
    assert len(data) == 530
    out = ['# Generated by gen_condition_reference.py from spacegroups.json (cctbx sgtbx).\n']
    for k, s in enumerate(data, 1):
        g = sgtbx.space_group(s['hall'])
        lists = conditions(g, s['crystal_system'], s['laue'])
        out.append('%d\t%s\t%s\n' % (k, s['hall'], '\t'.join(' '.join(map(str, x)) or '-' for x in lists)))
    text = ''.join(out)
    target = os.path.join(HERE, 'reflection_conditions.txt')
    if check:
        old = open(target).read() if os.path.exists(target) else ''
        if old != text:
            sys.exit('reflection_conditions.txt is stale: rerun tests/data/gen_condition_reference.py')
    else:
        with open(target, 'w') as f:
            f.write(text)


if __name__ == '__main__':
    main()
