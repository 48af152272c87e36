#!/usr/bin/python3
"""Runs the commands of a README as a newcomer types them: every fenced
block of the README in order, in a folder of its own, with the build's
bin/ folder on PATH and no display.

Every code block of a README is fenced and says what it is by the words
after its opening fence:

    ```text                  a synopsis, a formula or a program's output: not run
    ```sh setup              a set-up command (the install line, a whole build): not run
    ```sh display            a command that needs a display: not run
    ```sh regen              a regeneration from outside packages: not run
    ```sh [copy=P,...] [in=P]
                             a command, run: copy= first copies those files or
                             folders of the README's folder (. for the whole
                             folder) into the work folder, at the same relative
                             paths; in= names the folder the command runs in,
                             relative to the work folder (its top by default)

The blocks of one README share its work folder, so that a block may use
what an earlier one wrote. Each runs through bash -e, its standard input
empty, HOME in the work folder, QUORVANE, DISPLAY and the kit's variables
unset, and must end with status 0. A block fenced otherwise, or an
indented code block, is an error: a command the test cannot see.

    run_readme_commands.py --bin BIN_DIR --work WORK_DIR README

Exit status 0 when every block that runs ends with status 0, 1 otherwise."""
import os
import re
import shutil
import subprocess
import sys

KINDS = {"text", "sh"}
FLAGS = {"setup": "a set-up command", "display": "needs a display",
         "regen": "a regeneration from packages the install line leaves out"}
TIMEOUT = 900  # seconds a block may take
DROPPED = ("QUORVANE", "DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY")


class Block:
    def __init__(self, line, words, body):
        self.line = line            # the line of its opening fence
        self.kind = words[0] if words else ""
        self.words = words[1:]
        self.body = body
        self.skip = None            # why it is not run
        self.copy = []
        self.folder = "."


def parse(path):
    """The README's fenced blocks, and the faults of its markup."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    blocks, faults = [], []
    i = 0
    previous_blank = True
    while i < len(lines):
        line = lines[i]
        m = re.match(r" {0,3}```(.*)$", line)
        if m:
            start = i + 1
            words = m.group(1).split()
            body = []
            i += 1
            while i < len(lines) and not re.match(r" {0,3}```\s*$", lines[i]):
                body.append(lines[i])
                i += 1
            if i == len(lines):
                faults.append("line %d: the block is not closed" % start)
            blocks.append(Block(start, words, "\n".join(body) + "\n"))
            i += 1
            previous_blank = False
            continue
        if previous_blank and line.startswith("    ") and line.strip() and not re.match(r"\s*([-*+]|\d+[.)])\s", line):
            faults.append("line %d: an indented code block: fence it as ```sh or ```text" % (i + 1))
        previous_blank = not line.strip()
        i += 1
    for b in blocks:
        if b.kind not in KINDS:
            faults.append("line %d: a block fenced '%s': say ```sh or ```text" % (b.line, " ".join([b.kind] + b.words)))
            continue
        for w in b.words:
            if b.kind == "sh" and w in FLAGS:
                b.skip = FLAGS[w]
            elif b.kind == "sh" and w.startswith("copy="):
                b.copy = [p for p in w[len("copy="):].split(",") if p]
            elif b.kind == "sh" and w.startswith("in="):
                b.folder = w[len("in="):]
            else:
                faults.append("line %d: '%s' means nothing after ```%s" % (b.line, w, b.kind))
        for p in b.copy + [b.folder]:
            if os.path.isabs(p) or ".." in p.split("/"):
                faults.append("line %d: '%s' is not a path inside the README's folder" % (b.line, p))
    return blocks, faults


def copy_into(source, work, rel):
    """Copies source/rel to work/rel, a file or a whole folder."""
    src = os.path.normpath(os.path.join(source, rel))
    dst = os.path.normpath(os.path.join(work, rel))
    if os.path.isdir(src):
        shutil.copytree(src, dst, dirs_exist_ok=True, ignore=shutil.ignore_patterns("__pycache__"))
    elif os.path.isfile(src):
        os.makedirs(os.path.dirname(dst), exist_ok=True)
        shutil.copy2(src, dst)
    else:
        raise FileNotFoundError(src)


def environment(bin_dir, work):
    env = {k: v for k, v in os.environ.items() if k not in DROPPED and not k.startswith("GUIKIT_")}
    env["HOME"] = os.path.join(work, "home")
    os.makedirs(env["HOME"], exist_ok=True)
    env["PATH"] = bin_dir + os.pathsep + os.environ.get("PATH", "/usr/bin:/bin")
    return env


def main(argv):
    args = argv[1:]
    opts = {}
    while len(args) >= 2 and args[0] in ("--bin", "--work"):
        opts[args[0]] = args[1]
        args = args[2:]
    if len(args) != 1 or set(opts) != {"--bin", "--work"}:
        print("usage: run_readme_commands.py --bin BIN_DIR --work WORK_DIR README", file=sys.stderr)
        return 2
    readme = os.path.abspath(args[0])
    bin_dir = os.path.abspath(opts["--bin"])
    work = os.path.abspath(opts["--work"])
    blocks, faults = parse(readme)
    for fault in faults:
        print("%s: %s" % (readme, fault))
    if faults:
        return 1
    if os.path.exists(work):
        shutil.rmtree(work)
    os.makedirs(work)
    env = environment(bin_dir, work)
    source = os.path.dirname(readme)
    failed = 0
    for b in blocks:
        if b.kind != "sh":
            continue
        where = "%s:%d" % (os.path.basename(readme), b.line)
        if b.skip:
            print("%s: not run (%s)" % (where, b.skip))
            continue
        try:
            for rel in b.copy:
                copy_into(source, work, rel)
        except FileNotFoundError as e:
            print("%s: FAILED: no %s to copy" % (where, e))
            failed += 1
            continue
        cwd = os.path.normpath(os.path.join(work, b.folder))
        print("%s: in %s:\n%s" % (where, os.path.relpath(cwd, work), b.body.rstrip()))
        if not os.path.isdir(cwd):
            print("%s: FAILED: the folder %s is not there" % (where, b.folder))
            failed += 1
            continue
        try:
            run = subprocess.run(["bash", "-e", "-c", b.body], cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                                 stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=TIMEOUT)
            status, output = run.returncode, run.stdout
        except subprocess.TimeoutExpired as e:
            status, output = "none: stopped after %d s" % TIMEOUT, e.stdout or b""
        text = output.decode("utf-8", "replace")
        if status == 0:
            tail = text.rstrip().splitlines()[-3:]
            print("%s: status 0%s" % (where, "".join("\n  | " + t for t in tail)))
        else:
            print("%s: FAILED with status %s; its output:\n%s" % (where, status, text))
            failed += 1
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
