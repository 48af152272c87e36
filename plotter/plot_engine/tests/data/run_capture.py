#!/usr/bin/python3
"""Runs a command (an argument vector, no shell) and writes what it printed
on both streams into a file, so that a test can read an outside reader's
answer:  run_capture.py OUT PROGRAM ARG...  The exit status is the
program's (127 when it cannot be started)."""
import subprocess
import sys


def main():
    out, argv = sys.argv[1], sys.argv[2:]
    try:
        r = subprocess.run(argv, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    except OSError as e:
        with open(out, "w") as f:
            f.write(str(e))
        return 127
    with open(out, "wb") as f:
        f.write(r.stdout)
    return r.returncode


if __name__ == "__main__":
    sys.exit(main())
