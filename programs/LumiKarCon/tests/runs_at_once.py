#!/usr/bin/python3
"""Two LumiKarCon runs at once in one folder, as two terminals on one data
folder give: each lists a space group many times (P n m a in one, F m -3 m
in the other), and both append to the one LumiKarCon.log. Every entry of
both runs must be there whole: the log is the two headers and the two
runs' listings, each exactly as a run alone writes it, none lost, none cut
into by the other run's lines.

    runs_at_once.py LUMIKARCON WORK
"""
import os
import re
import shutil
import subprocess
import sys

program, work = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
REPEATS = 150
GROUPS = {"a": "62", "b": "225"}
DATE = re.compile(r" => Date: \d\d/\d\d/\d{4}  Time: \d\d:\d\d:\d\d\.\d{3}\n")


def script(group):
    # Space groups, information; the group and the pause after its listing,
    # again and again; then back out of both menus and past the last pause.
    return "1\n1\n" + (group + "\n\n") * REPEATS + "\n0\n0\n\n"


def start(folder, key):
    return subprocess.Popen([program], cwd=folder, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE)


def finish(p, key):
    _, err = p.communicate(script(GROUPS[key]).encode(), timeout=300)
    if p.returncode != 0:
        sys.exit("run %s ended with status %d: %s" % (key, p.returncode, err.decode(errors="replace")))


def masked_log(folder):
    with open(os.path.join(folder, "LumiKarCon.log")) as f:
        return DATE.sub(" => Date: dd/mm/yyyy  Time: hh:mm:ss.sss\n", f.read())


def fresh(name):
    folder = os.path.join(work, name)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    return folder


# Each run alone: its header and its listing, which it writes REPEATS times.
header, entries = None, {}
for key in GROUPS:
    folder = fresh("alone_" + key)
    p = start(folder, key)
    finish(p, key)
    log = masked_log(folder)
    head = log[:log.index("dd/mm/yyyy")]
    head = log[:log.index("\n", len(head)) + 1] + "  \n"
    if header is not None and head != header:
        sys.exit("the runs' headers differ:\n%r\n%r" % (header, head))
    header = head
    body = log[len(head):]
    entry = body[:len(body) // REPEATS]
    if not entry or entry * REPEATS != body:
        sys.exit("run %s alone: its log is not its header and %d equal listings" % (key, REPEATS))
    entries[key] = entry

# Both at once, three times over in fresh folders.
faults = []
for attempt in range(3):
    folder = fresh("together_%d" % attempt)
    runs = {key: start(folder, key) for key in GROUPS}
    for key, p in runs.items():
        finish(p, key)
    log = masked_log(folder)
    counts = {"header": log.count(header)}
    rest = log.replace(header, "")
    for key, entry in entries.items():
        counts[key] = rest.count(entry)
        rest = rest.replace(entry, "")
    want = {"header": 2, "a": REPEATS, "b": REPEATS}
    if counts != want or rest:
        faults.append("attempt %d: %s entries whole, not %s; %d characters of cut or mixed entries"
                      % (attempt + 1, counts, want, len(rest)))
for f in faults:
    print("FAIL " + f)
print("ok   both runs' entries whole" if not faults else "%d of 3 attempts failed" % len(faults))
sys.exit(1 if faults else 0)
