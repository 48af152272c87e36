#!/usr/bin/python3
"""Every source of the tree compiles with clang++ as well as with g++: each
translation unit of a build's compile_commands.json is parsed by clang++
with -fsyntax-only and the unit's own include paths, definitions and
standard (no code is generated, so it takes a fraction of a build).

The standard library's headers (and, for the units of the test programs,
GoogleTest's) are parsed once, into a precompiled header that every unit
starts from; its own includes of them then cost nothing, which halves the
time. A unit so sees every standard name: a unit that leaves a header out
is still refused by g++, which compiles with the same libstdc++; and an
unqualified call that a standard function would take over by
argument-dependent lookup (std::quoted for a local quoted(s) on a string)
is refused here, as it would be by any library that includes that header
on the way.

    clang_syntax_check.py BUILD_DIR [CLANG] [JOBS]

Exit status 0 when every unit parses, 1 with the failures listed, 2 when
the compiler or the commands file is missing."""
import json
import os
import shlex
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

# What clang is given of the g++ command: the places and meanings of names.
KEPT_WITH_VALUE = ("-I", "-isystem", "-D", "-U", "-include")
KEPT = ("-std=",)

# The standard headers the sources include, for the precompiled headers.
STANDARD_HEADERS = (
    "algorithm array atomic bit cassert cctype cerrno cfloat charconv chrono climits cmath complex "
    "condition_variable csetjmp csignal cstdarg cstddef cstdint cstdio cstdlib cstring ctime deque exception "
    "filesystem fstream functional initializer_list iomanip iosfwd iostream istream iterator limits map memory "
    "mutex new numbers numeric optional ostream random regex set source_location span sstream stdexcept "
    "string string_view system_error thread tuple type_traits unordered_map utility variant vector"
).split()
# The definition that marks a unit of a test program (GoogleTest's), and
# the standard the precompiled headers are built for (the project's; a
# unit of another is parsed whole).
TEST_UNIT = "-DGTEST_HAS_PTHREAD=1"
STANDARD = "-std=c++20"
# As the fuzz build compiles: the generated tables need more
# constant-evaluation steps than clang's default.
PARSE = ["-w", "-fconstexpr-steps=100000000"]
FLAGS = ["-fsyntax-only"] + PARSE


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


def standard_of(args):
    std = [a for a in args if a.startswith("-std=")]
    return std[-1] if std else None


def precompile(clang, folder):
    """The precompiled headers, by whether they are for the units of the
    test programs: the standard headers, and GoogleTest's beside them for
    the tests. A header that does not build is left out (its units are
    parsed whole)."""
    out = {}
    for tests in (False, True):
        lines = ["#include <%s>" % h for h in STANDARD_HEADERS]
        if tests:
            lines += ["#include <gtest/gtest.h>", "#include <gmock/gmock.h>"]
        name = os.path.join(folder, "start_tests" if tests else "start")
        with open(name + ".h", "w") as f:
            f.write("\n".join(lines) + "\n")
        cmd = [clang, "-x", "c++-header"] + PARSE + [STANDARD]
        cmd += ([TEST_UNIT] if tests else []) + [name + ".h", "-o", name + ".pch"]
        r = subprocess.run(cmd, capture_output=True, text=True)
        if r.returncode == 0:
            out[tests] = name + ".pch"
        else:
            print("no precompiled header %s: %s" % (name, r.stderr.strip()[:300]))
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

    work = tempfile.TemporaryDirectory(prefix="clang_check_")
    headers = precompile(clang, work.name)

    def check(u):
        args = clang_args(u["command"])
        pch = headers.get(TEST_UNIT in args) if standard_of(args) == STANDARD else None
        start = ["-include-pch", pch] if pch else []
        cmd = [clang] + FLAGS + start + args + [u["file"]]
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
