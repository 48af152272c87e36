#!/usr/bin/python3
"""The table of the peaks of synthetic.xy that the detection (default
conditions) and scipy.signal.find_peaks(y, prominence=4*sqrt(y)) find and
miss on the same windows, the true list (synthetic_peaks.txt) the reference.

  detection_table.py <test_output> [--check | --perturb]

Reads the detection's positions from <test_output>/detection_peaks.txt (left
there by Detection.FoundAndMissedPeaksAgreeWithTheRecordedTable: lines
"window lo hi n" and n positions). Writes detection_table.txt beside this
script; --check compares instead and exits 1 when it differs; --perturb moves
one detected position by 0.06 degrees and exits 1 when the table still
matches.

A true peak is found by a method when an unclaimed reported position lies
within 0.05 degrees (half its FWHM), the true peaks taken in order, each
claiming the nearest; the other reported positions are extra, and "far" counts
those 0.2 degrees (2 FWHM) or more from every true peak.
"""
import os
import sys

try:
    import numpy as np
    from scipy.signal import find_peaks
except ImportError:
    sys.exit(77)

HERE = os.path.dirname(os.path.abspath(__file__))
RADIUS = 0.05
FAR = 0.2
K = 4.0


def rows(name):
    with open(os.path.join(HERE, name)) as f:
        return [[float(v) for v in l.split()] for l in f if l.strip()]


def detection_output(path):
    windows = []
    with open(path) as f:
        lines = [l.split() for l in f if l.strip()]
    i = 0
    while i < len(lines):
        key, lo, hi, n = lines[i]
        assert key == "window", lines[i]
        n = int(n)
        windows.append((float(lo), float(hi), [float(l[0]) for l in lines[i + 1:i + 1 + n]]))
        i += 1 + n
    return windows


def match(truth, reported, lo, hi):
    used = [False] * len(reported)
    found = []
    for t in truth:
        if t[0] < lo or t[0] > hi:
            continue
        best = None
        for i, x in enumerate(reported):
            d = abs(x - t[0])
            if not used[i] and d < RADIUS and (best is None or d < abs(reported[best] - t[0])):
                best = i
        if best is not None:
            used[best] = True
        found.append(None if best is None else reported[best])
    extra = [x for i, x in enumerate(reported) if not used[i]]
    far = sum(1 for x in extra if min(abs(x - t[0]) for t in truth) >= FAR)
    return found, extra, far


def scipy_peaks(x, y, lo, hi):
    sel = (x >= lo - 1e-9) & (x <= hi + 1e-9)
    xw, yw = x[sel], y[sel]
    idx, _ = find_peaks(yw, prominence=K * np.sqrt(np.maximum(yw, 1.0)))
    return [float(xw[i]) for i in idx]


def table(windows):
    pattern = np.array(rows("synthetic.xy"))
    x, y = pattern[:, 0], pattern[:, 1]
    truth = rows("synthetic_peaks.txt")
    out = [
        "# Peaks of synthetic.xy (made by make_patterns.py) found and missed by the",
        "# detection with its default conditions (peak_threshold 3.2 deviations, shoulder_threshold",
        "# 2.0, bkg_threshold 0.05, 3 smoothing passes at least, single peaks) and by scipy's",
        "# signal.find_peaks(y, prominence=4*sqrt(y)) on the same windows. Written by",
        "# detection_table.py from the detection's positions; do not edit.",
        "# A true peak is found when a reported position lies within 0.05 deg (half its",
        "# FWHM); \"extra\" lists the other reported positions, \"far\" counts those 0.2 deg",
        "# (2 FWHM) or more from every true peak. Positions in degrees 2-theta.",
    ]
    summary = []
    for lo, hi, ours in windows:
        sp = scipy_peaks(x, y, lo, hi)
        f_ours, e_ours, far_ours = match(truth, ours, lo, hi)
        f_sp, e_sp, far_sp = match(truth, sp, lo, hi)
        inside = [t for t in truth if lo <= t[0] <= hi]
        out.append("#")
        out.append("window %.2f %.2f" % (lo, hi) + ("   (background only)" if not inside else ""))
        if inside:
            out.append("#      true    sigma      ours     scipy")
        for t, a, b in zip(inside, f_ours, f_sp):
            out.append("peak %9.4f %6.1f %9s %9s" % (t[0], t[4], "missed" if a is None else "%.4f" % a,
                                                     "missed" if b is None else "%.2f" % b))
        out.append("extra ours %d far %d:" % (len(e_ours), far_ours) + "".join(" %.4f" % v for v in e_ours))
        out.append("extra scipy %d far %d:" % (len(e_sp), far_sp) + "".join(" %.2f" % v for v in e_sp))
        if inside:
            strong = [i for i, t in enumerate(inside) if t[4] > 10.0]
            summary.append("# %.0f-%.0f deg: of %d true peaks ours finds %d, scipy %d; of the %d above 10 sigma"
                           " ours %d, scipy %d; worst position error ours %.4f, scipy %.4f deg" % (
                               lo, hi, len(inside), sum(a is not None for a in f_ours),
                               sum(b is not None for b in f_sp), len(strong),
                               sum(f_ours[i] is not None for i in strong), sum(f_sp[i] is not None for i in strong),
                               max(abs(a - t[0]) for t, a in zip(inside, f_ours) if a is not None),
                               max(abs(b - t[0]) for t, b in zip(inside, f_sp) if b is not None)))
        summary.append("# %.0f-%.0f deg: extra ours %d (far %d), scipy %d (far %d)" % (
            lo, hi, len(e_ours), far_ours, len(e_sp), far_sp))
    out.append("#")
    out += summary
    return "".join(l + "\n" for l in out)


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    if len(args) != 1:
        raise SystemExit(__doc__)
    windows = detection_output(os.path.join(args[0], "detection_peaks.txt"))
    path = os.path.join(HERE, "detection_table.txt")
    if "--perturb" in sys.argv:
        lo, hi, ours = windows[0]
        windows[0] = (lo, hi, [ours[0] + 0.06] + ours[1:])
        if open(path).read() == table(windows):
            raise SystemExit("perturbed detection still gives the recorded table")
        print("perturbed detection gives another table, as it must")
        return
    text = table(windows)
    if "--check" in sys.argv:
        if open(path).read() != text:
            raise SystemExit("detection_table.txt differs from what the detection and scipy give now")
        print("detection_table.txt agrees")
        return
    with open(path, "w") as f:
        f.write(text)


if __name__ == "__main__":
    main()
