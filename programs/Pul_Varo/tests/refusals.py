#!/usr/bin/python3
"""Pul_Varo on the inputs users get wrong: a calibration file that cannot
be read (of the wrong contents, of another instrument, missing, behind a
long path, cut short), and command-line arguments or directives lines that
hold a double quote that encloses no whole value. Each is refused with
status 1, its reason on standard error and on the console, and no pattern
written (an earlier one left as it was); the good calibration and quoted
values beside them still give their patterns. The numors are the Y5R rutile pair of examples/numor_retrieval.

    refusals.py PUL_VARO SOURCE_DIR WORK
"""
import glob
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests"))
import console_cases as cc  # noqa: E402

program, source, work = sys.argv[1], sys.argv[2], sys.argv[3]
data = os.path.join(source, "examples", "numor_retrieval", "data")
STORE = {"store/y5r": ("copy", os.path.join(data, "store", "y5r"))}
RUN = ["-ins", "y5r", "-num", "801", "802", "-dir", "store/y5r", "-nor", "100000", "-add", "-cod", "rutile"]
PROBLEM = " Problems reading Calibration File for Y5R Instrument: "
# A calibration 116 characters from the folder, as a user's deep data tree
# gives: the reason is kept whole, the name shortened.
LONG_DIR = "calibrations_of_the_y5r_detector_in_2014_v12"
LONG_CAL = LONG_DIR + "/y5r_banana_efficiencies_measured_on_vanadium_in_cycle_3_of_2014_old.cal"
assert len(LONG_CAL) == 116


def no_pattern(folder, out, err):
    made = glob.glob(os.path.join(folder, "*.xys")) + glob.glob(os.path.join(folder, "*.dat"))
    return ["a pattern was written: %s" % ", ".join(os.path.basename(m) for m in made)] if made else []


def reason_whole(reason):
    """The calibration reader's error line on standard error ends with the
    reason, whatever the length of the file's name."""
    def check(folder, out, err):
        faults = no_pattern(folder, out, err)
        lines = [l for l in err.splitlines() if l.startswith(" => Message Error: " + PROBLEM)]
        if not lines or not lines[0].endswith(reason):
            faults.append("the error line does not end with %r: %r" % (reason, lines))
        return faults
    return check


EARLIER = "an earlier pattern that must survive\n"


def earlier_kept(name):
    """The pattern of an earlier run is left as it was, and no other is written."""
    def check(folder, out, err):
        with open(os.path.join(folder, name)) as f:
            faults = [] if f.read() == EARLIER else ["%s was changed" % name]
        made = [m for m in glob.glob(os.path.join(folder, "*.xys")) + glob.glob(os.path.join(folder, "*.dat"))
                if os.path.basename(m) != name]
        return faults + (["a pattern was written: %s" % ", ".join(made)] if made else [])
    return check


def cut(path, lines):
    """The first `lines` lines of a file, as a transfer cut short leaves it."""
    with open(path) as f:
        return "".join(f.readlines()[:lines])


def with_store(**files):
    d = dict(STORE)
    d.update(files)
    return d


CASES = [
    cc.Case("a calibration of the wrong contents", files=with_store(**{"t.cal": "hello world\n"}),
            args=RUN + ["-cal", "t.cal"], status=1,
            err=PROBLEM + "t.cal: line 1: not the expected file (its first word must be QV_CALIBRATION)",
            out=" => The input cmdline was:", check=no_pattern),
    cc.Case("a calibration of another instrument",
            files=with_store(**{"y8r.cal": ("copy", os.path.join(data, "y8r.cal"))}),
            args=RUN + ["-cal", "y8r.cal"], status=1,
            err=PROBLEM + "y8r.cal: line 1: the file is a calibration of 'Y8R', not of Y5R", check=no_pattern),
    cc.Case("an empty calibration", files=with_store(**{"t.cal": ""}), args=RUN + ["-cal", "t.cal"], status=1,
            err=PROBLEM + "t.cal: line 1: the file is empty", check=no_pattern),
    cc.Case("a missing calibration", files=STORE, args=RUN + ["-cal", "nosuch.cal"], status=1,
            err="The calibration file is not found in nosuch.cal", check=no_pattern),
    cc.Case("a calibration of the wrong contents behind a long path",
            files=with_store(**{LONG_CAL: "hello world\n"}), args=RUN + ["-cal", LONG_CAL], status=1,
            check=reason_whole("_2014_old.cal: line 1: not the expected file (its first word must be QV_CALIBRATION)")),
    cc.Case("a calibration line past the line limit behind a long path",
            files=with_store(**{LONG_CAL: "QV_CALIBRATION Y5R\n" + "1 " * 600000 + "\n"}),
            args=RUN + ["-cal", LONG_CAL], status=1,
            check=reason_whole("_2014_old.cal: line 2 is longer than 1048576 characters")),
    # The example's calibration of 1400 one-cell detectors ending at line
    # 800, within its efficiencies: detectors 623 to 1400 would keep 1.0.
    cc.Case("a calibration cut short", files=with_store(**{"y5r.cal": cut(os.path.join(data, "y5r.cal"), 800),
                                                           "rutile_0001.xys": EARLIER}),
            args=RUN + ["-cal", "y5r.cal"], status=1,
            err=PROBLEM + "y5r.cal: line 800: EFFICIENCY: 622 of 1400 cells given, not cell 623: "
                          "the file is cut short", check=earlier_kept("rutile_0001.xys")),
    cc.Case("the calibration of the example gives its pattern",
            files=with_store(**{"y5r.cal": ("copy", os.path.join(data, "y5r.cal"))}),
            args=RUN + ["-cal", "y5r.cal"], status=0, out=" => Calibration file: y5r.cal",
            present=["rutile_0001.xys"]),
    # A quote of the code would open a quoted value in the command text and
    # take the options after it into the code.
    cc.Case("a code holding a double quote",
            files=STORE, args=["-ins", "y5r", "-num", "801", "802", "-dir", "store/y5r", "-add", "-cod", 'q"',
                               "-nor", "100000"], status=1,
            err='The argument q" holds a double quote, which the options cannot carry', check=no_pattern),
    cc.Case("a directory holding a double quote and a blank", files=STORE,
            args=["-ins", "y5r", "-num", "801", "-dir", 'store/y5r "x', "-add"], status=1,
            err='The argument store/y5r "x holds a double quote', check=no_pattern),
    # The same rule in a directives file: an open quote would take the
    # options after it into the code (a code 'q -nor 100000', an
    # unnormalised pattern), a quote inside a word is no value's own.
    cc.Case("a directives line with an open quote",
            files=with_store(**{"run.inp": "-ins y5r -num 801 802 -dir store/y5r -add &\n"
                                           "   -cod \"q -nor 100000 &\n   -fmt 1\n",
                                "rutile_0001.xys": EARLIER}),
            args=["-fil", "run.inp"], status=1,
            err='run.inp: line 2: "q -nor 100000 holds a double quote that does not enclose one whole value',
            check=earlier_kept("rutile_0001.xys")),
    cc.Case("a directives line with a quote inside a word",
            files=with_store(**{"run.inp": '-ins y5r -num 801 802 -dir store/y5r -add -cod q"x -nor 100000\n'}),
            args=["-fil", "run.inp"], status=1, err='run.inp: line 1: q"x holds a double quote', check=no_pattern),
    cc.Case("a directives line with a quote closed inside a word",
            files=with_store(**{"run.inp": '-ins y5r -num 801 802 -dir "store/y5r"x -add -nor 100000\n'}),
            args=["-fil", "run.inp"], status=1, err='run.inp: line 1: "store/y5r"x holds a double quote',
            check=no_pattern),
    cc.Case("a directives line too long after a continued one",
            files=with_store(**{"run.inp": "-ins y5r -num 801 802 &\n-dir store/y5r " + "-add " * 250 + "\n"}),
            args=["-fil", "run.inp"], status=1, err="run.inp: line 2: 1265 characters; a line holds at most 1024",
            check=no_pattern),
    # A quoted directory holding a blank, as the plotter writes its
    # directives, and a quoted code: read as before.
    cc.Case("a directives file with quoted values",
            files={"store/y 5r": ("copy", os.path.join(data, "store", "y5r")),
                   "run.inp": '-ins y5r -num 801 802 -dir "store/y 5r" -nor 100000 -add -cod "r-1" -fmt 1\n'},
            args=["-fil", "run.inp"], status=0, present=["r-1_0001.xys"]),
    cc.Case("a quoted code as a directives file writes it", files=STORE,
            args=["-ins", "y5r", "-num", "801", "802", "-dir", "store/y5r", "-add", "-cod", '"r-1"'], status=0,
            present=["r-1_0001.xys"]),
]

sys.exit(cc.run_table(program, work, CASES))
