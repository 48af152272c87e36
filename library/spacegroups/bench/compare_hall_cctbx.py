#!/usr/bin/python3
"""Set_SpaceGroup from a Hall symbol beside cctbx's sgtbx.space_group(hall),
in one run, one thread: the time per group of ours over the 612 settings
rows (spacegroups_bench, BM_AllRowsByHallSymbol, processor time, median of 7
repetitions) and of cctbx over the 530 Hall symbols of its symbol iterator
(processor time, median of 7 passes), and their ratio (cctbx / ours: above 1
when ours is faster). Fails (exit 1) unless ours is at least TARGET (1) times
as fast; --target F sets the factor.

    QV_BUILD=build-bench /usr/bin/python3 compare_hall_cctbx.py [binary] [--target F]"""
import json
import os
import statistics
import subprocess
import sys
import time

try:
    from cctbx import sgtbx
except ImportError:
    sys.exit(77)


def ours(binary):
    out = subprocess.run([binary, "--benchmark_filter=^BM_AllRowsByHallSymbol$", "--benchmark_format=json",
                          "--benchmark_repetitions=7", "--benchmark_report_aggregates_only=true"],
                         check=True, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
    for b in json.loads(out)["benchmarks"]:
        if b.get("aggregate_name") == "median":
            # items_per_second is groups per second of processor time: 1 / (time a group).
            return 1.0 / b["items_per_second"]
    sys.exit("no median in the benchmark's output")


def theirs():
    symbols = [s.hall() for s in sgtbx.space_group_symbol_iterator()]
    passes = []
    for _ in range(7):
        t0 = time.process_time()
        for h in symbols:
            sgtbx.space_group(h)
        passes.append((time.process_time() - t0) / len(symbols))
    return len(symbols), statistics.median(passes)


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    target = 1.0
    if "--target" in sys.argv:
        target = float(sys.argv[sys.argv.index("--target") + 1])
        args = [a for a in args if a != sys.argv[sys.argv.index("--target") + 1]]
    binary = args[0] if args else os.path.join(os.environ.get("QV_BUILD", "build-bench"),
                                               "library/spacegroups/bench/spacegroups_bench")
    mine = ours(binary)
    n, cctbx = theirs()
    ratio = cctbx / mine
    ok = ratio >= target
    print("Set_SpaceGroup (Hall, 612 rows): %.1f us a group; cctbx space_group(hall) (%d symbols): %.1f us a group;"
          " %.2fx  %s" % (mine * 1e6, n, cctbx * 1e6, ratio, "ok" if ok else "MISSED target %.1fx" % target))
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
