#!/usr/bin/env python3
"""The control files the suite ships, listed from the source tree: every .pcr
under examples/ and every .pcr among the test fixtures (a folder named tests,
at any depth; fuzz corpora, benchmarks and the copies broken on purpose
apart). One line each: the file, a
tab, and the data file that zq2k is given for it on its command line, or
nothing when it finds its own (CODE.dat and the other names it tries) or the
job has none. A job without a data file of its own is given the one data file
of its folder (a .dat, or else an .int), or else, in an example's sub-folder, the example's own data
file (examples/NAME/NAME.dat), as the example's runs give them.

    list_control_files.py SOURCE_DIR
"""
import os
import sys

# The extensions zq2k tries for a job's own data file.
DATA_EXTENSIONS = (".dat", ".uxd", ".int", "1.int", ".udf", ".csv", ".xrdml", ".xys")


def data_for(pcr, source):
    folder, name = os.path.split(pcr)
    code = name[: -len(".pcr")]
    if any(os.path.isfile(os.path.join(folder, code + e)) for e in DATA_EXTENSIONS):
        return ""
    beside = sorted(f for f in os.listdir(folder) if f.endswith(".dat"))
    if not beside:
        beside = sorted(f for f in os.listdir(folder) if f.endswith(".int"))
    if len(beside) == 1:
        return os.path.join(folder, beside[0])
    parts = os.path.relpath(pcr, source).split(os.sep)
    if parts[0] == "examples" and len(parts) > 2:
        own = os.path.join(source, "examples", parts[1], parts[1] + ".dat")
        if os.path.isfile(own):
            return own
    return ""


def control_files(source):
    found = []
    for top, dirs, files in os.walk(source):
        rel = os.path.relpath(top, source)
        parts = [] if rel == "." else rel.split(os.sep)
        # Build trees, hidden folders, fuzz corpora and benchmarks hold no
        # fixtures of the tests; "broken" folders hold copies made unreadable
        # or unwritable on purpose, to show that a check fails.
        dirs[:] = sorted(d for d in dirs if not d.startswith(".") and not (not parts and d.startswith("build"))
                         and d not in ("fuzz", "bench", "broken"))
        if not parts:
            continue
        if parts[0] != "examples" and "tests" not in parts:
            continue
        for f in sorted(files):
            if f.endswith(".pcr"):
                found.append(os.path.join(top, f))
    return found


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 3
    source = os.path.abspath(sys.argv[1])
    for pcr in control_files(source):
        print(pcr + "\t" + data_for(pcr, source))
    return 0


if __name__ == "__main__":
    sys.exit(main())
