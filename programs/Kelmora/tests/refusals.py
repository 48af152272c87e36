#!/usr/bin/python3
"""Kelmora on atom lines whose displacement or occupancy does not read, as
users mistype them: a letter O for a zero, a decimal comma, a deviation not
closed. Each is refused with status 1, the file, the line and the field
named on standard error, and the files of an earlier run (the profile, the
pairs list, the listing) left as they were; the same job written right runs.
Each job is the rutile calculation of rutile_job.py.

    refusals.py KELMORA SOURCE_DIR WORK
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests"))
import console_cases as cc  # noqa: E402
import rutile_job  # noqa: E402

program, source, work = sys.argv[1], sys.argv[2], sys.argv[3]
TI = "Atom  Ti  Ti  0.0 0.0 0.0 0.4 0.125\n"
EARLIER = {"ti.prf": "an earlier profile\n", "ti_pairs.lst": "an earlier pairs list\n",
           "ti_pdf.out": "an earlier listing\n"}


def earlier_kept(folder, out, err):
    faults = []
    for name, text in EARLIER.items():
        with open(os.path.join(folder, name)) as f:
            if f.read() != text:
                faults.append("%s was changed" % name)
    return faults


def job(o_line):
    files = rutile_job.files(source, TI + o_line + "\n")
    files.update(EARLIER)
    return files


def refused(name, o_line, field, word):
    return cc.Case(name, files=job(o_line), args=rutile_job.ARGS, status=1,
                   err=["ti.cfl", "Error reading atom O: field %s: '%s' is not a number at line 12" % (field, word)],
                   check=earlier_kept)


CASES = [
    refused("a letter O for a zero in Biso", "Atom  O   O   0.3048 0.3048 0.0 O.5 0.25", "Biso", "O.5"),
    refused("a letter O for a zero in Occ", "Atom  O   O   0.3048 0.3048 0.0 0.5 O.25", "Occ", "O.25"),
    refused("a decimal comma", "Atom  O   O   0.3048 0.3048 0.0 0,5 0.25", "Biso", "0,5"),
    refused("a deviation not closed", "Atom  O   O   0.3048 0.3048 0.0 0.5(3 0.25", "Biso", "0.5(3"),
    cc.Case("the atom written right", files=job("Atom  O   O   0.3048 0.3048 0.0 0.5 0.25"), args=rutile_job.ARGS,
            status=0, out=" => Kelmora Finished!", not_err="Error reading atom"),
]

sys.exit(cc.run_table(program, work, CASES))
