#!/usr/bin/python3
"""Compares what two builds of the refinement program make of the same
control files: the round trip of pcr_tool (with and without --codes, and
--head-only for the head fixtures, as the tests run them) on every control
file of refinement/control_file/tests/data and on examples/rutile, and a run
of zq2k on the rutile example job. Prints one row per case: the exit status
of each build and whether the written files are byte for byte equal.

    compare_builds.py <old build dir> <new build dir> <source tree> <scratch dir>

A build dir holds refinement/control_file/pcr_tool and programs/zq2k/zq2k.
The control files and their data files are copied from the source tree into
the scratch dir first (pcr_tool and zq2k work in the file's folder), once for
each build, so neither build reads what the other wrote. The g1 and g2 files
of a round trip are compared byte for byte; of the zq2k run every file it
leaves is compared, its listings (.out, .sum, zq2k.log) with lines of dates
and times left out. Exit status 0 when every case agrees, 1 otherwise."""
import filecmp
import re
import shutil
import subprocess
import sys
from pathlib import Path

FIXTURE_DIRS = ["roundtrip", "phases", "codes", "codes_errors"]
LISTINGS = {".out", ".sum", ".log"}
# Lines with a date or a clock time as the listings write them (28/12/2026,
# 2026-12-28, 05:42:17.848) and the CPU time of a run with its minutes.
DATE_TIME = re.compile(r"\b\d{1,2}/\d{1,2}/\d{4}\b|\b\d{4}-\d{2}-\d{2}\b|\b\d{1,2}:\d{2}:\d{2}|CPU Time:|"
                       r"^\W*\s+[\d.]+ minutes\s*$")


def run(argv, cwd):
    p = subprocess.run(argv, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=900)
    return p.returncode, p.stdout + p.stderr


def copy_inputs(source, scratch, side):
    base = scratch / side
    if base.exists():
        shutil.rmtree(base)
    data = source / "refinement/control_file/tests/data"
    for d in FIXTURE_DIRS:
        shutil.copytree(data / d, base / d)
    shutil.copytree(source / "examples/rutile", base / "rutile_job",
                    ignore=shutil.ignore_patterns("*.cpp", "*.cmake", "CMakeLists.txt", "README.md"))
    return base


def cases(base):
    for d in FIXTURE_DIRS:
        for f in sorted((base / d).glob("*.pcr")):
            modes = [[], ["--codes"]]
            if d == "roundtrip":
                modes += [["--head-only"], ["--head-only", "--codes"]]
            for m in modes:
                yield d + "/" + f.name, f.relative_to(base), m
    yield "rutile/rutile.pcr", Path("rutile_job/rutile.pcr"), []
    yield "rutile/rutile.pcr", Path("rutile_job/rutile.pcr"), ["--codes"]


def masked(path):
    lines = path.read_text(errors="replace").splitlines()
    return [l for l in lines if not DATE_TIME.search(l)]


def same_files(a, b):
    """Names of the files that differ or exist on one side only."""
    names = sorted({p.name for p in a.iterdir()} | {p.name for p in b.iterdir()})
    bad = []
    for n in names:
        pa, pb = a / n, b / n
        if not pa.exists() or not pb.exists():
            bad.append(n + " (one side only)")
        elif pa.suffix in LISTINGS:
            la, lb = masked(pa), masked(pb)
            if la != lb:
                only_a = [l for l in la if l not in lb]
                only_b = [l for l in lb if l not in la]
                bad.append("%s (old only: %s; new only: %s)" % (n, only_a[:2] or "-", only_b[:2] or "-"))
        elif not filecmp.cmp(pa, pb, shallow=False):
            bad.append(n)
    return bad


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    builds = {"old": Path(sys.argv[1]).resolve(), "new": Path(sys.argv[2]).resolve()}
    source, scratch = Path(sys.argv[3]).resolve(), Path(sys.argv[4]).resolve()
    scratch.mkdir(parents=True, exist_ok=True)
    bases = {side: copy_inputs(source, scratch, side) for side in builds}
    failures = 0
    print("%-44s %-22s %4s %4s  %s" % ("control file", "options", "old", "new", "g1 / g2"))
    for k, (name, rel, mode) in enumerate(cases(bases["old"])):
        status, files = {}, {}
        for side, build in builds.items():
            out = bases[side] / ("out_%03d" % k)
            out.mkdir()
            status[side], _ = run([str(build / "refinement/control_file/pcr_tool"), "roundtrip",
                                   str(bases[side] / rel), *mode, "--out", str(out)], bases[side] / rel.parent)
            files[side] = out
        bad = same_files(files["old"], files["new"])
        written = len(list(files["old"].iterdir()))
        verdict = ("identical (%d files)" % written if written else "none written") if not bad else \
            "DIFFER: " + ", ".join(bad)
        if bad or status["old"] != status["new"]:
            failures += 1
        print("%-44s %-22s %4d %4d  %s" % (name, " ".join(mode) or "-", status["old"], status["new"], verdict))

    # The rutile job: zq2k in a folder holding only the job's two files.
    runs = {}
    for side, build in builds.items():
        d = bases[side] / "rutile_run"
        d.mkdir()
        for f in ("rutile.pcr", "rutile.dat"):
            shutil.copy(bases[side] / "rutile_job" / f, d)
        rc, _ = run([str(build / "programs/zq2k/zq2k"), "rutile", "rutile.dat", "zq2k.log"], d)
        runs[side] = (rc, d)
    bad = same_files(runs["old"][1], runs["new"][1])
    names = sorted(p.name for p in runs["new"][1].iterdir())
    print()
    print("zq2k rutile: status old %d new %d; files %s: %s" % (
        runs["old"][0], runs["new"][0], " ".join(names),
        "identical (listings without date and time lines)" if not bad else "DIFFER: " + ", ".join(bad)))
    if bad or runs["old"][0] != runs["new"][0]:
        failures += 1
    print("%d case(s) differ" % failures)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
