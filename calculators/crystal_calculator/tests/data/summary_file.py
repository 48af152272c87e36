"""The summary file of a check script: written (and printed), or with
--check on the command line compared with what it already holds (exit 1 when
it differs)."""
import sys


def write_or_check(path, text):
    if "--check" in sys.argv:
        with open(path) as f:
            sys.exit(0 if f.read() == text else 1)
    with open(path, "w") as f:
        f.write(text)
    print(text, end="")
