#!/usr/bin/python3
"""Kelmora on the occupancies of a phase as users write them. The first
atom is the reference: it is taken as filling its site (its occupancy
becomes m/M) and the others are scaled with it. Rutile with Ti at 90 %
written first (0.1125, then O at 0.25) keeps that rule, so O is made to
fill 1.111 of its site: the run goes on, as ever, and warns naming O on the
console and on standard error. Written with the full O first, or with both
sites full, or off by the rounding of four decimals, no warning. Each job
is a calculation ("calc") against the G(r) of examples/pdf_nickel.

    occupancies.py KELMORA SOURCE_DIR WORK
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests"))
import console_cases as cc  # noqa: E402
import rutile_job  # noqa: E402

program, source, work = sys.argv[1], sys.argv[2], sys.argv[3]
TI = "Atom  Ti  Ti  0.0 0.0 0.0 0.4 %s\n"
O = "Atom  O   O   0.3048 0.3048 0.0 0.5 %s\n"
WARNING = " => Warning! Atom "


def job(*atoms):
    return rutile_job.files(source, "".join(atoms))


CASES = [
    cc.Case("a partly filled first atom", files=job(TI % "0.1125", O % "0.25"), args=rutile_job.ARGS, status=0,
            err=WARNING + "O of phase 1 fills 1.111 of its site: occupancies are read relative to the first atom "
                          "(Ti), which is taken as filling its site; put a fully occupied atom first",
            out=[" => The calculated formula is: Ti2.000O4.444", WARNING + "O of phase 1 fills 1.111"],
            not_err=WARNING + "Ti"),
    cc.Case("the full atom first", files=job(O % "0.25", TI % "0.1125"), args=rutile_job.ARGS, status=0,
            out=" => The calculated formula is: O4.000Ti1.800", not_err=WARNING),
    cc.Case("both sites full", files=job(TI % "0.125", O % "0.25"), args=rutile_job.ARGS, status=0,
            out=" => The calculated formula is: Ti2.000O4.000", not_err=WARNING),
    cc.Case("four decimals off their fraction", files=job(TI % "0.1250", O % "0.2501"), args=rutile_job.ARGS,
            status=0, not_err=WARNING),
]

sys.exit(cc.run_table(program, work, CASES))
