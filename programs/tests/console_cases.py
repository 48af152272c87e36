"""Table tests of the console programs as a user runs them: each case starts
the built program by argument vector in a fresh folder, with its input files
and its console input, and checks the exit status, a text of standard error
and of standard output, and the files the run must not leave behind.

A program's script holds its table and calls run_table():

    import console_cases as cc
    CASES = [cc.Case("calibration of the wrong contents", files={"t.cal": "hello\\n"},
                     args=["-ins", "y5r", ...], status=1, err="t.cal: line 1", absent=["r_0001.xys"])]
    sys.exit(cc.run_table(sys.argv[1], sys.argv[2], CASES))

Only Python's standard library.
"""
import os
import shutil
import subprocess


class Case:
    """One run. `files` maps a name in the folder to its text (str or bytes)
    or to ("copy", path) for a file or folder copied from the tree; `args`
    are the program's arguments; `stdin` its console input; `status` the exit
    status it must end with; `err` and `out` texts (or lists of texts)
    standard error and standard output must hold; `not_err` a text standard
    error must not hold; `absent` files the run must not make and `present`
    files it must leave. `check(folder, out, err)` may return a list of
    further faults."""

    def __init__(self, name, args=(), files=None, stdin="", status=0, err=(), out=(), not_err=(),
                 absent=(), present=(), check=None, env=None, timeout=120):
        self.name = name
        self.args = list(args)
        self.files = files or {}
        self.stdin = stdin
        self.status = status
        self.err = [err] if isinstance(err, str) else list(err)
        self.out = [out] if isinstance(out, str) else list(out)
        self.not_err = [not_err] if isinstance(not_err, str) else list(not_err)
        self.absent = list(absent)
        self.present = list(present)
        self.check = check
        self.env = env or {}
        self.timeout = timeout


def _prepare(folder, files):
    for name, what in files.items():
        path = os.path.join(folder, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        if isinstance(what, tuple) and what[0] == "copy":
            if os.path.isdir(what[1]):
                shutil.copytree(what[1], path)
            else:
                shutil.copyfile(what[1], path)
        else:
            with open(path, "wb") as f:
                f.write(what.encode() if isinstance(what, str) else what)


def run_case(program, work, case):
    """The faults of one case, as texts (none when it passes)."""
    folder = os.path.join(work, "".join(c if c.isalnum() else "_" for c in case.name))
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    _prepare(folder, case.files)
    env = dict(os.environ)
    env.update(case.env)
    try:
        r = subprocess.run([program] + case.args, cwd=folder, input=case.stdin.encode(), capture_output=True,
                           env=env, timeout=case.timeout)
    except subprocess.TimeoutExpired:
        return ["no end within %d s" % case.timeout]
    out = r.stdout.decode(errors="replace")
    err = r.stderr.decode(errors="replace")
    faults = []
    if r.returncode != case.status:
        faults.append("exit status %d, not %d" % (r.returncode, case.status))
    for t in case.err:
        if t not in err:
            faults.append("standard error lacks %r" % t)
    for t in case.not_err:
        if t in err:
            faults.append("standard error holds %r" % t)
    for t in case.out:
        if t not in out:
            faults.append("standard output lacks %r" % t)
    for f in case.absent:
        if os.path.lexists(os.path.join(folder, f)):
            faults.append("%s was written" % f)
    for f in case.present:
        if not os.path.exists(os.path.join(folder, f)):
            faults.append("%s was not written" % f)
    if case.check is not None:
        faults += case.check(folder, out, err) or []
    if faults:
        faults.append("standard error:\n" + err[-3000:] + "\nstandard output (end):\n" + out[-3000:])
    return faults


def run_table(program, work, cases):
    """Every case; the exit status of the test: 0 when all pass."""
    program, work = os.path.abspath(program), os.path.abspath(work)
    os.makedirs(work, exist_ok=True)
    failed = 0
    for case in cases:
        faults = run_case(program, work, case)
        if faults:
            failed += 1
            print("FAIL %s:\n  %s" % (case.name, "\n  ".join(faults)))
        else:
            print("ok   %s" % case.name)
    print("%d of %d cases failed" % (failed, len(cases)))
    return 1 if failed else 0
