#!/usr/bin/python3
"""Writes the numor, instrument-definition and calibration files of the
instrument module's tests, the description of every good numor
(numors/expected.txt), and the fuzz corpora.

  /usr/bin/python3 gen_numors.py [ROOT]

ROOT is the folder library/instruments (the default: two levels above this
script); files go to ROOT/tests/data/numors and ROOT/fuzz/corpus/*. Nothing
random: the same files on every run."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import numor_layout as nl  # noqa: E402


def powder(code, numor, n_frames, n_counts, n_values, title, scan="2theta", run_text=(), labels=None):
    frames, counts = [], []
    for f in range(n_frames):
        # value 2 the monitor, value 4 the angle of the frame
        row = [0.5 * (f + 1), 100000.0 + 250 * f, 1234.0 + f, 10.0 + 0.125 * f]
        row += [0.25 * k - 1.0 for k in range(n_values - 4)]
        frames.append(row[:n_values])
        counts.append([(37 * (f + 1) + 11 * i) % 1000 for i in range(n_counts)])
    header = "%-12s%-12s%-12s%s" % (code, "userA", "lcB", "12-Mar-24 10:11:12")
    if code == "Y5R":
        header = header.ljust(84, "*")  # two text lines
    reals = [1.2345, 100000.0, 60.0, 1.5, 1.625, 1.75, 0.5, 10.0, 0.125, 5.0]
    return dict(numor=numor, header=header, title=title, scan_type=scan, reals=reals, frames=frames,
                counts=counts, run_text=list(run_text), labels=labels or {})


def sxtal(code, numor, n_frames, n_counts, n_values, title, scan):
    frames, counts = [], []
    for f in range(n_frames):
        row = [1.0, 50000.0 + f, 800.0 + 10 * f, 0.0, 20.0 + 0.5 * f, 21.0, -3.5, 45.25]
        frames.append(row[:n_values] + [0.0] * max(0, n_values - len(row)))
        counts.append([(13 * (f + 1) + 7 * i) % 500 for i in range(n_counts)])
    header = "%-12s%-10s%s" % (code, "userC", "01-Feb-24")
    ub = [0.1, 0.02, -0.03, -0.01, 0.15, 0.005, 0.04, -0.02, 0.12]
    reals = [1.18, 50000.0, 2.0, 10.0, 10.25, 10.5, 0.0, 1.5,
             20.0, 0.05, 2.5, 1.0, 0.0, 0.0, 2.0, 0.0, 0.0, 40.0, 20.0, 10.0, 5.0] + ub
    return dict(numor=numor, header=header, title=title, scan_type=scan, reals=reals, frames=frames, counts=counts)


GOOD = [
    ("Y5K", "y5k_000101", powder("Y5K", 101, 3, 10, 4, "Y5K powder scan")),
    ("Y5R", "y5r_000102", powder("Y5R", 102, 1, 25, 6, "Y5R banana, two header lines", run_text=["run text"])),
    ("Y8R", "y8r_000103", powder("Y8R", 103, 2, 16, 5, "Y8R multidetector")),
    ("Y1K", "y1k_000104", powder("Y1K", 104, 4, 3, 4, "Y1K with labels",
                                 labels={"I": ["frames counts values"], "F": ["lambda mon time", "t1 t2 t3"]})),
    ("Y83", "y83_000105", powder("Y83", 105, 1, 12, 4, "Y83 one frame")),
    ("Y3K", "y3k_000201", sxtal("Y3K", 201, 3, 16, 5, "Y3K omega scan", "omega")),
    ("Y47", "y47_000202", sxtal("Y47", 202, 2, 9, 6, "Y47 phi scan", "phi")),
    ("Y28", "y28_000203", sxtal("Y28", 203, 1, 20, 5, "Y28 omega", "omega")),
    ("Y74", "y74_000204", sxtal("Y74", 204, 2, 24, 8, "Y74 q-scan", "q-scan")),
]


def expected_lines(code, name, rec):
    family = "powder" if code in ("Y5K", "Y5R", "Y8R", "Y1K", "Y83") else "sxtal"
    out = ["numor %s %s %s" % (name, code, family), "number %d" % rec["numor"],
           "text header|%s|" % rec["header"], "text title|%s|" % rec["title"],
           "text scan_type|%s|" % rec["scan_type"], "text instrument|%s|" % rec["header"][:12].strip(),
           "reals %d %s" % (len(rec["reals"]), " ".join(nl.real_text(v).strip() for v in rec["reals"])),
           "sizes %d %d %d" % (len(rec["frames"]), len(rec["counts"][0]), len(rec["frames"][0]))]
    out.append("frames " + " ".join(nl.real_text(v).strip() for row in rec["frames"] for v in row))
    out.append("counts " + " ".join(str(c) for col in rec["counts"] for c in col))
    out.append("end")
    return out


def bad_numors(write):
    """Each departure from the layout, made from one good numor; the tests
    hold the message each one gives."""
    base = nl.numor_lines(powder("Y5K", 301, 2, 12, 4, "Bad numors start here"))
    sx = nl.numor_lines(sxtal("Y74", 302, 1, 6, 8, "Bad single crystal", "q-scan"))
    # Line numbers (from 1) of the base: R 1-2, A 3-5, A 6-8, I 9-11, F 12-15,
    # S 16-17, frame 1 F 18-20, I 21-23 (values 23: 2 lines 23-24).
    def with_line(lines, k, text):
        out = list(lines)
        out[k - 1] = text
        return out
    write("bad_no_r_block", base[2:])
    write("bad_a_counts", with_line(base, 4, "%8d%8d" % (80, 2)))
    write("bad_long_line", with_line(base, 7, base[6] + " " * (81 - len(base[6]))))
    i_line = base.index(nl.marker("I"), 10) + 2  # first value line of frame 1's counts
    write("bad_i_value", with_line(base, i_line + 1, base[i_line][:16] + "     12a" + base[i_line][24:]))
    f_line = 14  # first value line of the header reals
    write("bad_f_value", with_line(base, f_line, base[f_line - 1][:16] + "   1.0E+0x.00000" + base[f_line - 1][32:]))
    write("bad_truncated", base[:-1])
    # the frame's I block announces 22 values (3 lines) where 12 (2 lines) follow
    k = base.index(nl.marker("I"), 10) + 1
    write("bad_i_count", with_line(base, k + 1, "%8d%8d" % (22, 0)))
    # the header's I block announces 13 values where 3 follow
    write("bad_header_count", with_line(base, 10, "%8d%8d" % (13, 0)))
    # the header announces a million frames
    write("bad_huge_frames", with_line(base, 11, "%8d%8d%8d" % (1000000, 12, 4)))
    # the second data set claims to be the first
    s2 = [i for i, l in enumerate(base) if l == nl.marker("S")][1]
    write("bad_set_number", with_line(base, s2 + 2, "%8d%8d" % (1, 0)))
    write("bad_trailing", base + ["", "left over"])
    write("bad_sxtal_row", with_line(sx, 11, "%8d%8d%8d" % (1, 6, 5)))
    return base, sx


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(HERE))
    data = os.path.join(root, "tests", "data", "numors")
    corpus = os.path.join(root, "fuzz", "corpus")
    for d in ("powder_numor", "sxtal_numor", "calibration", "instrument"):
        os.makedirs(os.path.join(corpus, d), exist_ok=True)
    os.makedirs(data, exist_ok=True)
    expected = ["# Written by gen_numors.py: what each good numor holds. Do not edit."]
    for code, name, rec in GOOD:
        nl.write_numor(os.path.join(data, name), rec)
        expected += expected_lines(code, name, rec)
        kind = "powder_numor" if name[:3] in ("y5k", "y5r", "y8r", "y1k", "y83") else "sxtal_numor"
        nl.write_numor(os.path.join(corpus, kind, name), rec)
    nl.write_lines(os.path.join(data, "expected.txt"), expected)

    def write_bad(name, lines):
        nl.write_lines(os.path.join(data, name), lines)
        nl.write_lines(os.path.join(corpus, "powder_numor", name), lines)
    bad_numors(write_bad)
    with open(os.path.join(data, "bad_binary"), "wb") as f:
        f.write(nl.marker("R").encode() + b"\n\x00\x01\x02\xff binary\n")
    with open(os.path.join(corpus, "sxtal_numor", "binary"), "wb") as f:
        f.write(b"\x00\x00\x7fELF\x02\x01" + bytes(range(256)))

    # Instrument definitions.
    inst = {
        "inst_y74.def": nl.instrument_lines("Y74 four-circle with a banana", (1600.0, 400.0, 640, 256), 760.0,
                                            (1.5625, 2.5), "ipsd 3", (1.5, -2.0, 0.25)),
        "inst_flat.def": ["QV_INSTRUMENT   flat detector", "! a comment line", "",
                          "name  Flat 2D   ! a comment after the name", "DIM_XY 100.0 100.0",
                          "       32 32", "SOMETHING 1 2 3 is skipped", "DIST_DET 488.0", "GAPS_DET 2.0 2.0"],
        "bad_inst_few_values.def": ["QV_INSTRUMENT", "NAME X", "DIM_XY 1.0 2.0 3", "DIST_DET 5.0"],
        "bad_inst_unreadable.def": ["QV_INSTRUMENT", "NAME X", "DIST_DET 5.0x"],
        "bad_inst_zero_pixels.def": ["QV_INSTRUMENT", "NAME X", "DIM_XY 1.0 2.0 0 256"],
        "bad_inst_negative_pixels.def": ["QV_INSTRUMENT", "NAME X", "DIM_XY 1.0 2.0 640 -256"],
        "bad_inst_ends_inside.def": ["QV_INSTRUMENT", "NAME X", "DIM_XY 1 2 3 4", "DIST_DET 1", "GAPS_DET 1 1",
                                     "DET_OFF 0.5", "! only a comment follows"],
        "bad_inst_signature.def": ["NAME X", "DIM_XY 1 2 3 4"],
        "bad_inst_missing.def": ["QV_INSTRUMENT", "NAME X", "DIM_XY 1 2 3 4", "GAPS_DET 1 1"],
    }
    for name, lines in inst.items():
        nl.write_lines(os.path.join(data, name), lines)
        nl.write_lines(os.path.join(corpus, "instrument", name), lines)
    with open(os.path.join(data, "bad_inst_binary.def"), "wb") as f:
        f.write(b"QV_INSTRUMENT\nNAME \x00\x01\x02\n")
    with open(os.path.join(corpus, "instrument", "binary"), "wb") as f:
        f.write(b"QV_INSTRUMENT\n" + bytes(range(256)))

    # Calibrations: a small Y5R bank and a Y8R one with a few detectors given.
    y5r = nl.calibration_lines("Y5R", [-5.0 + 0.5 * d for d in range(10)],
                               {1: [0.9, 1.1, -1.0], 2: [1.2, 1.3, 1.4], 7: [0.5, 0.6, 0.7]}, 3)
    y8r = nl.calibration_lines("Y8R", [-63.5 + d for d in range(128)],
                               {1: [1.0 + 0.001 * c for c in range(128)], 2: [2.0 + 0.001 * c for c in range(128)]},
                               128)
    cals = {
        "cal_y5r.dat": y5r,
        "cal_y8r.dat": y8r,
        "bad_cal_short.dat": y5r[:5] + ["EFFICIENCY 2 1.0 x 1.0"],
        "bad_cal_ends.dat": y5r[:4],
        "bad_cal_instrument.dat": ["QV_CALIBRATION Y5K"] + y5r[1:],
        "bad_cal_order.dat": ["QV_CALIBRATION Y5R", "ANGLES 1 2 3"],
        "bad_cal_y8r_size.dat": nl.calibration_lines("Y8R", [1.0, 2.0], {}, 4),
        "bad_cal_huge.dat": ["QV_CALIBRATION Y5R", "DETECTORS 100000", "CELLS 100000", "ANGLES 1"],
    }
    for name, lines in cals.items():
        nl.write_lines(os.path.join(data, name), lines)
        nl.write_lines(os.path.join(corpus, "calibration", name), lines)
    with open(os.path.join(corpus, "calibration", "binary"), "wb") as f:
        f.write(b"QV_CALIBRATION Y5R\n\x00" + bytes(range(256)))


if __name__ == "__main__":
    main()
