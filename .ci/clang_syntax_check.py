#!/usr/bin/python3
"""Every source of the tree compiles with clang++ as well as with g++: each
translation unit of a build's compile_commands.json is parsed by clang++
with -fsyntax-only and the unit's own include paths, definitions and
standard (no code is generated, so it takes a fraction of a build).

    clang_syntax_check.py BUILD_DIR [CLANG] [JOBS]

Exit status 0 when every unit parses, 1 with the failures listed, 2 when
the compiler or the commands file is missing."""
import json
import os
import shlex
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

# What clang is given of the g++ command: the places and meanings of names.
KEPT_WITH_VALUE = ("-I", "-isystem", "-D", "-U", "-include")
KEPT = ("-std=",)


def clang_args(command):
    words = shlex.split(command)
    out, i = [], 1
    while i < len(words):
        w = words[i]
        if w in KEPT_WITH_VALUE and i + 1 < len(words):
            out += [w, words[i + 1]]
            i += 2
            continue
        if w.startswith(KEPT) or any(w.startswith(k) and len(w) > len(k) for k in KEPT_WITH_VALUE):
            out.append(w)
        i += 1
    return out


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    build = sys.argv[1]
    clang = sys.argv[2] if len(sys.argv) > 2 else "clang++-16"
    jobs = int(sys.argv[3]) if len(sys.argv) > 3 else (os.cpu_count() or 4)
    try:
        with open(os.path.join(build, "compile_commands.json")) as f:
            units = json.load(f)
    except OSError as e:
        print("no compile commands: %s" % e)
        return 2
    try:
        subprocess.run([clang, "--version"], capture_output=True, check=True)
    except (OSError, subprocess.CalledProcessError) as e:
        print("%s cannot be run: %s" % (clang, e))
        return 2

    def check(u):
        # As the fuzz build compiles: the generated tables need more
        # constant-evaluation steps than clang's default.
        cmd = [clang, "-fsyntax-only", "-w", "-fconstexpr-steps=100000000"] + clang_args(u["command"]) + [u["file"]]
        r = subprocess.run(cmd, cwd=u["directory"], capture_output=True, text=True)
        return u["file"], r.returncode, r.stderr

    failed = []
    with ThreadPoolExecutor(max_workers=jobs) as pool:
        for file, rc, err in pool.map(check, units):
            if rc != 0:
                failed.append(file)
                print("FAILED %s\n%s" % (file, err))
    print("clang syntax check: %d of %d translation units failed" % (len(failed), len(units)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
