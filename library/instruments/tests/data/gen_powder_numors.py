#!/usr/bin/python3
"""Writes the synthetic powder numors of the adder's tests: numors of Y5R,
Y83, Y5K and Y1K counted from one known pattern, with their calibrations,
into tests/data/powder, and a few small numors into the reader's fuzz
corpus (fuzz/corpus/powder_numor/add_*).

  /usr/bin/python3 gen_powder_numors.py [ROOT]

ROOT is the folder library/instruments (the default: two levels above this
script). numpy draws the counts; the files are the same on every run.

The known pattern (model.txt holds it for the tests):
  I(2theta) = 50 + sum of Gaussian peaks (position, height, FWHM)
counts per cell of efficiency 1 for a frame of monitor M0 = 10000; a frame
of monitor m counts I e m / M0 in a cell of efficiency e, Poisson deviates.
Every frame's monitor is its counting time t times M0 / 60, so a count of
t0 = 60 seconds is one of monitor M0.

  y5r_001001..001003  Y5R, 200 cells 0.1 degrees apart, two positions
                      (20.00 and 20.05 degrees), cal_y5r_synth.dat: cell
                      efficiencies 0.8 to 1.2, cell 57 inactive (-1) and
                      cell 120 of efficiency 0
  y5r_001004          as 001001, wavelength 1.60 instead of 1.54
  y83_001101..001102  Y83, 150 cells wired out of order: count i comes from
                      the cell at position wiring[i]; cal_y83_synth.dat
                      gives each count's angle (position - 1) x 0.1 and
                      efficiency 1; one frame at 25 degrees
  y5k_001201..001202  Y5K, 6 detectors 1.25 degrees apart stepped 40 times
                      by 0.05 degrees from 20 degrees: neighbouring
                      detectors overlap by 15 steps; cal_y5k_synth.dat with
                      the nominal angles and efficiencies
  y1k_001301          Y1K, 3 detectors at 0, 10.02 and 20 degrees (the
                      second off the 0.05 grid by 0.4 of a step), 60 steps
                      from 15 degrees; cal_y1k_synth.dat"""
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import numor_layout as nl  # noqa: E402

M0, T0 = 10000.0, 60.0
BACKGROUND = 50.0
PEAKS = [(21.3, 1800.0, 0.40), (27.75, 2600.0, 0.45), (33.1, 1200.0, 0.50), (38.45, 3000.0, 0.55),
         (44.2, 900.0, 0.60)]
SEED = 20240611


def intensity(x):
    x = np.asarray(x, dtype=float)
    y = np.full_like(x, BACKGROUND)
    for p, h, w in PEAKS:
        y += h * np.exp(-4.0 * np.log(2.0) * ((x - p) / w) ** 2)
    return y


def numor_record(code, numor, title, frames, counts, wave=1.54, step=0.0, temperature=300.0):
    """frames: rows (value 1, monitor, time, angle)."""
    header = "%-12s%-12s%-12s%s" % (code, "synthetic", "lcA", "11-Jun-24 09:00:00")
    f0 = frames[0]
    reals = [wave, f0[1], f0[2], temperature - 0.5, temperature - 0.25, temperature, 0.0, f0[3], step,
             step * max(len(frames) - 1, 1)]
    return dict(numor=numor, header=header, title=title, scan_type="2theta", reals=reals,
                frames=[list(r) for r in frames], counts=[[int(c) for c in row] for row in counts])


def frame_row(time, angle):
    return [0.5, time * M0 / T0, time, angle]


def draw(rng, rate):
    return rng.poisson(np.maximum(rate, 0.0))


def y5r_set(rng):
    n = 200
    eff = np.round(0.8 + 0.4 * rng.random(n), 4)  # as the calibration file writes them
    eff[56] = -1.0  # cell 57: inactive
    eff[119] = 0.0  # cell 120: no efficiency
    alive = np.clip(eff, 0.0, None)
    numors = {}
    times = {1001: (60.0, 61.5), 1002: (58.0, 63.0), 1003: (62.0, 59.0), 1004: (60.0, 61.5)}
    for numor, (ta, tb) in times.items():
        frames, counts = [], []
        for t, a in ((ta, 20.0), (tb, 20.05)):
            x = a + 0.1 * np.arange(n)
            frames.append(frame_row(t, a))
            counts.append(draw(rng, intensity(x) * alive * (t / T0)))
        wave = 1.60 if numor == 1004 else 1.54
        numors["y5r_%06d" % numor] = numor_record("Y5R", numor, "Synthetic Y5R, two positions", frames, counts,
                                                  wave=wave)
    cal = nl.calibration_lines("Y5R", [0.1 * k for k in range(n)], {k + 1: [eff[k]] for k in range(n)}, 1)
    return numors, {"cal_y5r_synth.dat": cal}


def y83_set(rng):
    n = 150
    wiring = rng.permutation(n) + 1  # count i comes from the cell at position wiring[i]
    numors = {}
    for numor, t in ((1101, 60.0), (1102, 90.0)):
        x = 25.0 + 0.1 * (wiring - 1)
        counts = [draw(rng, intensity(x) * (t / T0))]
        numors["y83_%06d" % numor] = numor_record("Y83", numor, "Synthetic Y83, cells out of order",
                                                  [frame_row(t, 25.0)], counts)
    cal = nl.calibration_lines("Y83", [0.1 * (w - 1) for w in wiring], {}, 1)
    return numors, {"cal_y83_synth.dat": cal}


def bank_scan(rng, offsets, eff, start, steps, times):
    frames, counts = [], []
    for k in range(steps):
        a = start + 0.05 * k
        frames.append(frame_row(times[k], a))
        counts.append(draw(rng, intensity(a + np.asarray(offsets)) * np.asarray(eff) * (times[k] / T0)))
    return frames, counts


def y5k_set(rng):
    offsets = [1.25 * d for d in range(6)]
    eff = [1.0, 0.9, 1.1, 0.7, 1.05, 0.95]
    numors = {}
    for numor in (1201, 1202):
        times = 50.0 + 20.0 * rng.random(40)
        frames, counts = bank_scan(rng, offsets, eff, 20.0, 40, times)
        numors["y5k_%06d" % numor] = numor_record("Y5K", numor, "Synthetic Y5K bank", frames, counts, step=0.05)
    cal = nl.calibration_lines("Y5K", offsets, {d + 1: [eff[d]] for d in range(6)}, 1)
    return numors, {"cal_y5k_synth.dat": cal}


def y1k_set(rng):
    offsets = [0.0, 10.02, 20.0]
    eff = [1.0, 0.8, 1.2]
    frames, counts = bank_scan(rng, offsets, eff, 15.0, 60, [60.0] * 60)
    numors = {"y1k_001301": numor_record("Y1K", 1301, "Synthetic Y1K", frames, counts, step=0.05)}
    cal = nl.calibration_lines("Y1K", offsets, {d + 1: [eff[d]] for d in range(3)}, 1)
    return numors, {"cal_y1k_synth.dat": cal}


def corpus_entries():
    """Small numors for the reader's fuzz corpus, each taking the adder down
    another path."""
    def rec(code, numor, frames, counts, step=0.0):
        return numor_record(code, numor, "fuzz " + code, frames, counts, step=step)
    return {
        "add_y5r_two_positions": rec("Y5R", 1, [frame_row(60, 10.0), frame_row(60, 10.05)],
                                     [[5, 0, 7, 9], [3, 4, 0, 2]]),
        "add_y83_one_frame": rec("Y83", 2, [frame_row(30, 12.5)], [[1, 2, 3, 4, 5, 6]]),
        "add_y5k_steps": rec("Y5K", 3, [frame_row(10, 20.0 + 0.05 * k) for k in range(5)],
                             [[k, k + 1, k + 2] for k in range(5)], step=0.05),
        "add_y1k_offsets": rec("Y1K", 4, [frame_row(10, 5.0 + 0.1 * k) for k in range(4)],
                               [[10, 20] for _ in range(4)], step=0.1),
        "add_negative_count": rec("Y5R", 5, [frame_row(60, 10.0)], [[4, -3, 2]]),
        "add_zero_monitor": rec("Y5K", 6, [[0.5, 0.0, 0.0, 20.0], [0.5, 100.0, 10.0, 20.05]], [[1], [2]],
                                step=0.05),
    }


def model_lines():
    out = ["# The known pattern of gen_powder_numors.py. Do not edit.",
           "monitor %.1f" % M0, "time %.1f" % T0, "background %.1f" % BACKGROUND]
    out += ["peak %.4f %.1f %.4f" % p for p in PEAKS]
    return out


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(HERE))
    out = os.path.join(root, "tests", "data", "powder")
    corpus = os.path.join(root, "fuzz", "corpus", "powder_numor")
    os.makedirs(out, exist_ok=True)
    os.makedirs(corpus, exist_ok=True)
    rng = np.random.default_rng(SEED)
    for make in (y5r_set, y83_set, y5k_set, y1k_set):
        numors, cals = make(rng)
        for name, rec in numors.items():
            nl.write_numor(os.path.join(out, name), rec)
        for name, lines in cals.items():
            nl.write_lines(os.path.join(out, name), lines)
    nl.write_lines(os.path.join(out, "model.txt"), model_lines())
    for name, rec in corpus_entries().items():
        nl.write_numor(os.path.join(corpus, name), rec)


if __name__ == "__main__":
    main()
