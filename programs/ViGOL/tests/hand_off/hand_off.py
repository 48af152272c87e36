#!/usr/bin/env python3
"""Every control file the suite ships, handed between the editor and zq2k:
the files listed by list_control_files.py, each through vigol_hand_off in a
folder of its own (several at a time), and the table of the rows written to
WORK/hand_off_table.md and printed. Exit status 0 when every row passes.
With --shard K/N only every N-th file from the K-th (K from 0) is handed,
and the table goes to WORK/hand_off_table_K.md: N tests of one processor
each share the files, which a test scheduler starts beside the short tests.

    hand_off.py --tool VIGOL_HAND_OFF --zq2k ZQ2K --source SOURCE_DIR --work WORK [--jobs N] [--only TEXT]
                [--shard K/N]
"""
import argparse
import concurrent.futures
import os
import shutil
import subprocess
import sys

import list_control_files

# Files the table must hold: the jobs whose hand-off once failed.
MUST_HAVE = ("examples/rutile/rutile.pcr", "examples/mnf2/data/mnf2_modes.pcr",
             "examples/mnf2/data/mnf2_modes_truth.pcr", "examples/anneal/anneal.pcr",
             "examples/single_crystal/single_crystal.pcr")


def one(args, pcr, data, index):
    work = os.path.join(args.work, "%03d_%s" % (index, os.path.basename(pcr)[:-4]))
    shutil.rmtree(work, ignore_errors=True)
    command = [args.tool, pcr, "--zq2k", args.zq2k, "--work", work, "--toggles"]
    if data:
        command += ["--data", data]
    try:
        done = subprocess.run(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                              timeout=1800, cwd=args.work)
        text = done.stdout.decode("utf-8", "replace")
        status = done.returncode
    except subprocess.TimeoutExpired:
        text, status = pcr + "|?|?|?|?|?|?\n  the hand-off did not end within 1800 s\n", 1
    return pcr, status, text


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--tool", required=True)
    p.add_argument("--zq2k", required=True)
    p.add_argument("--source", required=True)
    p.add_argument("--work", required=True)
    p.add_argument("--jobs", type=int, default=4)
    p.add_argument("--only", default="")
    p.add_argument("--shard", default="0/1")
    args = p.parse_args()
    try:
        shard, shards = (int(x) for x in args.shard.split("/"))
        if shards < 1 or not 0 <= shard < shards:
            raise ValueError
    except ValueError:
        p.error("--shard takes K/N with 0 <= K < N, not %r" % args.shard)
    args.work = os.path.abspath(args.work)
    args.tool = os.path.abspath(args.tool)
    args.zq2k = os.path.abspath(args.zq2k)
    source = os.path.abspath(args.source)
    os.makedirs(args.work, exist_ok=True)
    files = [(f, d) for f in list_control_files.control_files(source)
             for d in [list_control_files.data_for(f, source)] if args.only in f]
    listed = {os.path.relpath(f, source) for f, _ in files}
    # The listing itself is checked once, by the first shard.
    missing = [m for m in MUST_HAVE if not args.only and shard == 0 and m not in listed]
    mine = [(i, f) for i, f in enumerate(files) if i % shards == shard]
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(args.jobs, 1)) as pool:
        results = list(pool.map(lambda x: one(args, x[1][0], x[1][1], x[0]), mine))
    rows = ["| file | zq2k reads | editor | saved | run | same results | refine boxes |", "|---|---|---|---|---|---|---|"]
    failed = 0
    for pcr, status, text in results:
        lines = text.splitlines()
        head = lines[0].split("|") if lines and lines[0].count("|") == 6 else [pcr] + ["?"] * 6
        head[0] = os.path.relpath(head[0], source)
        rows.append("| " + " | ".join(head) + (" |" if status == 0 else " | FAILS"))
        if status != 0:
            failed += 1
            print(text, file=sys.stderr)
    for m in missing:
        print("not listed: " + m, file=sys.stderr)
        failed += 1
    table = "\n".join(rows) + "\n"
    name = "hand_off_table.md" if shards == 1 else "hand_off_table_%d.md" % shard
    with open(os.path.join(args.work, name), "w") as out:
        out.write(table)
    print(table)
    print("%d files, %d failing" % (len(results), failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
