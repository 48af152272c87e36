#!/usr/bin/python3
"""Writes the .gdf and .seq fixtures of the generic-graphics tests into
tests/data, and gdf_numbers.txt: every number of the data lines as numpy
parses them (float32), one line "file block row x y sigma" each, so that the
reader's values are checked against an independent parse.

Run: /usr/bin/python3 tools/make_gdf_fixtures.py   (from the folder)
"""
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "tests", "data")


def block(label, rows, options=(), n_points=None, close=True):
    out = ["{/ " + label if label and not label.startswith("{") else (label or "{/")]
    out.append("N_POINTS %d" % (len(rows) if n_points is None else n_points))
    out += rows
    out += list(options)
    if close:
        out.append("/}")
    return out


FILES = {
    # The main table: types, labels, options, short lines, unequal blocks.
    "basic.gdf": ["! a comment line: N_PLOTS 7 is not read here",
                  "TITLE Cu powder series",
                  "N_PLOTS 2",
                  "LEGEND_X Temperature (K)",
                  "LEGEND_Y Cell volume",
                  "PLOT_TYPE Scatter"]
                 + block("Sample A", ["1.5 2.25 0.125", "2.0 -3.5E1 1e-2", "2.5 4.75 0.5"],
                         ["errbar", "legend on", "markers"])
                 + ["{/Sample B", "N_POINTS 10"]
                 + ["%g %g" % (0.1 * i, 1.0 / (i + 1)) for i in range(9)] + ["7.25"]
                 + ["Scatter", "/}"],
    "lines.gdf": ["TITLE kept type", "N_PLOTS 1", "PLOT_TYPE lines"] + block("one", ["1 2", "2 3"]),
    "notype.gdf": ["N_PLOTS 1"] + block("plain", ["1 1", "2 4", "3 9"]),
    "three_blocks.gdf": ["N_PLOTS 2"] + block("a", ["1 1"]) + block("b", ["2 2"]) + block("c", ["3 3"]),
    "missing_close.gdf": ["N_PLOTS 2"] + block("a", ["1 1"]) + block("b", ["2 2"], close=False),
    "not_a_number.gdf": ["N_PLOTS 1"] + block("a", ["1 1", "x 2", "3 3"]),
    "past_block.gdf": ["N_PLOTS 1"] + block("a", ["1 1", "2 2"], n_points=5),
    "past_file.gdf": ["N_PLOTS 1", "{/ a", "N_POINTS 4", "1 1", "2 2"],
    "huge_count.gdf": ["N_PLOTS 1"] + block("a", ["1 1"], n_points=1000000000),
    # The first line's count sizes the arrays, the second one is the block's.
    "count_moves.gdf": ["N_PLOTS 1", "{/ a N_POINTS 1", "N_POINTS 3", "1 1", "2 2", "3 3", "/}"],
    "no_plots.gdf": ["TITLE nothing", "N_PLOTS 0"],
    "two_counts.gdf": ["N_PLOTS 1 2"] + block("a", ["1 1"]),
    "too_many_blocks.gdf": ["TITLE too many", "N_PLOTS 41", "PLOT_TYPE polar"]
                           + sum((block("p%d" % b, ["1 %d" % b]) for b in range(41)), []),
    "pie.gdf": ["TITLE Phases", "N_PLOTS 2", "PLOT_TYPE piechart"]
               + block("fractions", ["1 10.0 Fe", "2 30 Ni", "3 60.5 Cu", "4 -1 Zn"], ["legend"])
               + block("ignored", ["1 99 Au"]),
    "pie_word.gdf": ["N_PLOTS 1", "PLOT_TYPE piechart"] + block("f", ["1 ten Fe"]),
    "pie_many.gdf": ["N_PLOTS 1", "PLOT_TYPE piechart"] + block("f", ["%d 1 s%d" % (i, i) for i in range(41)]),
    "histo.gdf": ["N_PLOTS 2", "PLOT_TYPE histogram", "TITLE bars"]
                 + block("a", ["1 2", "2 5", "3 1"], ["legend"]) + block("b", ["1 4", "2 3"]),
    "histo_neg.gdf": ["N_PLOTS 1", "PLOT_TYPE histogram"] + block("a", ["1 2", "2 -3", "3 1"]),
    "polar.gdf": ["N_PLOTS 2", "PLOT_TYPE polar", "TITLE around"]
                 + block("a", ["2 90", "1 0", "0.5 45"]) + block("b", ["1.5 180", "1 270"]),
    "xy.gdf": ["TITLE Thirteen curves", "N_PLOTS 13", "LEGEND_X x", "LEGEND_Y y"]
              + sum((block("c%d" % k, ["%d %g %g" % (i, k + 0.5 * i, 0.2 * (k % 3)) for i in range(4)],
                           ["errbar"] if k == 2 else (["Scatter", "legend"] if k == 3 else [])) for k in range(13)), []),
}


def seq_blocks():
    """Three refinements of two phases and three parameters, laid out as the
    refinement program's sequential summary writes them."""
    temps = ["0.0000", "300.0000", "450.5000"]
    lines = []
    for j in range(3):
        lines.append("NEW_REFINEMENT       series_%d.dat" % (j + 1))
        lines.append("NUMPAR     3")
        lines.append("N_PATT     1")
        lines.append("NPHASE     2")
        lines.append("PARVAL     %d  %s    1.0000        1" % (j + 1, temps[j]))
        lines.append("GLOBAL_CHI_2          %.6g" % (2.5 + j))
        for ph in (1, 2):
            lines.append("%6d%s%18.8g%18.8g" % (ph, "         R_Bragg(%):", 3.0 + j + ph, 0.1 * ph))
            lines.append("%6d%s%18.8g%18.8g" % (ph, "   Unit_Cell_Volume:", 62.0 + j * 0.25 + ph, 0.01 * ph))
            lines.append("%6d%s%18.8g%18.8g" % (ph, "    Weight_Fraction:", 40.0 + 10 * ph - j, 0.5))
        for p, name in enumerate(["Scale_ph1", "Cell_a_ph1", "Cell_c_ph1"], 1):
            lines.append("%6d%21s%18.8g%18.8g" % (p, name, 1.0 + 0.125 * p + 0.01 * j, 0.001 * p))
    return lines


def seq_values(lines):
    """Quantity r of block j: (j, r, value, sigma), read from the words as
    the offsets name them, by numpy."""
    starts = [i for i, l in enumerate(lines) if l.strip().lower().startswith("new_ref")]
    out = []
    for j, s in enumerate(starts, 1):
        w = lines[s + 4].split()
        out.append((j, 1, np.float32(w[1] if w[2] == "0.0000" else w[2]), np.float32(0)))
        out.append((j, 2, np.float32(lines[s + 5].split()[1]), np.float32(0)))
        for r in range(3, 6):
            w = lines[s + r + 3].split()
            out.append((j, r, np.float32(w[2]), np.float32(w[3])))
        for r in range(6, 9):
            w = lines[s + 3 * 2 + r].split()
            out.append((j, r, np.float32(w[2]), np.float32(w[3])))
    return out


def numbers(name, lines):
    """(block, row, x, y, sigma) of every data line, by numpy."""
    out = []
    b = 0
    i = 0
    while i < len(lines):
        t = lines[i].strip()
        if t.startswith("{/"):
            b += 1
        if t.upper().startswith("N_POINTS"):
            n = int(t.split()[1])
            for r in range(1, n + 1):
                words = lines[i + r].split()
                if name.startswith("pie"):
                    v = np.array(words[:2], dtype=np.float32)
                    x, y, s = v[0], v[1], np.float32(0)
                else:
                    v = np.zeros(3, dtype=np.float32)
                    got = np.array(words[:3], dtype=np.float32)
                    v[:len(got)] = got
                    x, y, s = v
                out.append((b, r, x, y, s))
            i += n
        i += 1
    return out


def main():
    os.makedirs(OUT, exist_ok=True)
    ref = []
    for name, lines in sorted(FILES.items()):
        with open(os.path.join(OUT, name), "w") as f:
            f.write("\n".join(lines) + "\n")
        if name in ("basic.gdf", "pie.gdf", "xy.gdf"):
            for b, r, x, y, s in numbers(name, lines):
                ref.append("%s %d %d %r %r %r" % (name, b, r, float(x), float(y), float(s)))
    seq = seq_blocks()
    with open(os.path.join(OUT, "series.seq"), "w") as f:
        f.write("\n".join(seq) + "\n")
    # The last block cut short and a value word that is no number.
    with open(os.path.join(OUT, "short_block.seq"), "w") as f:
        f.write("\n".join(seq[:-2]) + "\n")
    bad = list(seq)
    bad[15 + 12] = bad[15 + 12].replace("1.135", "one")
    with open(os.path.join(OUT, "bad_value.seq"), "w") as f:
        f.write("\n".join(bad) + "\n")
    with open(os.path.join(OUT, "seq_values.txt"), "w") as f:
        f.write("# block quantity value sigma, parsed by numpy as float32 (tools/make_gdf_fixtures.py)\n")
        for j, r, v, e in seq_values(seq):
            f.write("%d %d %r %r\n" % (j, r, float(v), float(e)))
    with open(os.path.join(OUT, "gdf_numbers.txt"), "w") as f:
        f.write("# file block row x y sigma, parsed by numpy as float32 (tools/make_gdf_fixtures.py)\n")
        f.write("\n".join(ref) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
