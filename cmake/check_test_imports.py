#!/usr/bin/python3
"""No test needs a Python module that the README's install line does not
install: every script a test runs (named in the test's command, in the
CMake script it runs, or as a path in a test program's source), and every
module of the tree those scripts import,
may import only Python's standard library and the python3-* packages of the
README's "apt-get install" line.

    check_test_imports.py CTEST BUILD_DIR SOURCE_DIR README
        the scripts of every test of the build (as `ctest --show-only` lists them)
    check_test_imports.py --scripts README SCRIPT...
        the scripts named, the tree being the README's folder (the check's own test)

Exit status 0 when every import is allowed, 1 with each offender named."""
import ast
import json
import os
import re
import subprocess
import sys
import tempfile

SKIP_DIRS = {".git", "build", "build-tests", "build-fuzz", "__pycache__"}


def readme_modules(readme):
    """The modules of the python3-* packages of the install line."""
    with open(readme) as f:
        text = f.read()
    mods = set()
    for line in text.splitlines():
        if "apt-get install" not in line:
            continue
        for word in line.split():
            if word.startswith("python3-"):
                mods.add(word[len("python3-"):].replace("-", "_"))
    return mods


def tree_modules(source):
    """Module name -> file, for every .py of the tree."""
    found = {}
    for top, dirs, files in os.walk(source):
        dirs[:] = [d for d in dirs if d not in SKIP_DIRS and not d.startswith("build")]
        for f in files:
            if f.endswith(".py"):
                found.setdefault(f[:-3], []).append(os.path.join(top, f))
    return found


def optional(handlers):
    """A try whose handlers catch ImportError: what it imports may be missing."""
    for h in handlers:
        names = [h.type] if not isinstance(h.type, ast.Tuple) else list(h.type.elts)
        if any(isinstance(n, ast.Name) and n.id in ("ImportError", "ModuleNotFoundError") for n in names):
            return True
    return False


def imports_of(path):
    """The modules a script imports, but for those it tries and does without."""
    with open(path, encoding="utf-8") as f:
        tree = ast.parse(f.read(), path)
    names = set()

    def visit(node, guarded):
        if isinstance(node, ast.Try):
            inner = guarded or optional(node.handlers)
            for child in node.body:
                visit(child, inner)
            for child in node.handlers + node.orelse + node.finalbody:
                visit(child, guarded)
            return
        if not guarded and isinstance(node, ast.Import):
            names.update(a.name.split(".")[0] for a in node.names)
        elif not guarded and isinstance(node, ast.ImportFrom) and node.level == 0 and node.module:
            names.add(node.module.split(".")[0])
        for child in ast.iter_child_nodes(node):
            visit(child, guarded)

    visit(tree, False)
    return names


# Modules of Python's standard library that Debian ships in packages of
# their own (python3-tk for tkinter): allowed only when the README installs
# that package, by the package's name.
SPLIT_STDLIB = {"tkinter": "tk", "_tkinter": "tk", "lib2to3": "lib2to3", "distutils": "distutils"}


def check_scripts(scripts, allowed, local):
    """(script, module, by) for every import that is not allowed; local
    modules of the tree are followed."""
    bad, seen = [], set()
    todo = [(s, s) for s in scripts]
    while todo:
        path, by = todo.pop()
        path = os.path.abspath(path)
        if path in seen:
            continue
        seen.add(path)
        here = os.path.dirname(path)
        for m in sorted(imports_of(path)):
            if m in SPLIT_STDLIB:
                if SPLIT_STDLIB[m] in allowed:
                    continue
            elif m in sys.stdlib_module_names or m in allowed:
                continue
            beside = os.path.join(here, m + ".py")
            if os.path.exists(beside):
                todo.append((beside, by))
            elif m in local:
                todo.extend((p, by) for p in local[m])
            else:
                bad.append((path, m, by))
    return bad


def test_scripts(ctest, build):
    """Script -> the tests that run it."""
    # The listing runs from a folder of its own that names the build's tests:
    # a ctest run on the build itself would rewrite the suite's own
    # Testing/Temporary/LastTest.log, which the running suite is writing.
    with tempfile.TemporaryDirectory(prefix="qv-import-check-") as top:
        with open(os.path.join(top, "CTestTestfile.cmake"), "w") as f:
            f.write('subdirs("%s")\n' % os.path.abspath(build).replace("\\", "/").replace('"', '\\"'))
        out = subprocess.run([ctest, "--show-only=json-v1", "--test-dir", top], capture_output=True, text=True,
                             check=True).stdout
    runs = {}
    for test in json.loads(out).get("tests", []):
        # A test that must fail (the check's own, on a script that imports
        # numpy) needs nothing to pass.
        props = {p.get("name"): p.get("value") for p in test.get("properties", [])}
        if props.get("WILL_FAIL") in (True, "TRUE", "ON", "1"):
            continue
        words = list(test.get("command") or [])
        for i, w in enumerate(list(words)):
            if w == "-P" and i + 1 < len(words) and os.path.exists(words[i + 1]):
                cmake_script = words[i + 1]
                with open(cmake_script, encoding="utf-8", errors="replace") as f:
                    # What the script runs, not what its comments mention.
                    text = "\n".join(l for l in f.read().splitlines() if not l.lstrip().startswith("#"))
                for name in re.findall(r"[A-Za-z0-9_./${}-]*?([A-Za-z0-9_-]+\.py)\b", text):
                    candidate = os.path.join(os.path.dirname(cmake_script), name)
                    if os.path.exists(candidate):
                        words.append(candidate)
        for w in words:
            value = w.split("=", 1)[1] if w.startswith("-D") and "=" in w else w
            if value.endswith(".py") and os.path.isfile(value):
                runs.setdefault(os.path.abspath(value), []).append(test["name"])
    return runs


def program_scripts(source, local):
    """Script -> the test sources that run it: the test programs start some
    scripts themselves (a path literal ending in .py in a tests/*.cpp)."""
    runs = {}
    for top, dirs, files in os.walk(source):
        dirs[:] = [d for d in dirs if d not in SKIP_DIRS and not d.startswith("build")]
        if os.path.basename(top) != "tests":
            continue
        for f in files:
            if not f.endswith(".cpp"):
                continue
            with open(os.path.join(top, f), encoding="utf-8", errors="replace") as src:
                text = src.read()
            for literal in re.findall(r'"(/?[A-Za-z0-9_./-]*\.py)"', text):
                for path in local.get(os.path.basename(literal)[:-3], []):
                    runs.setdefault(os.path.abspath(path), []).append(f)
    return runs


def main():
    if len(sys.argv) >= 3 and sys.argv[1] == "--scripts":
        allowed = readme_modules(sys.argv[2])
        runs = {os.path.abspath(s): ["(named)"] for s in sys.argv[3:]}
        local = tree_modules(os.path.dirname(os.path.abspath(sys.argv[2])))
    elif len(sys.argv) == 5:
        ctest, build, source, readme = sys.argv[1:]
        allowed = readme_modules(readme)
        local = tree_modules(source)
        runs = test_scripts(ctest, build)
        for path, by in program_scripts(source, local).items():
            runs.setdefault(path, []).extend(by)
    else:
        sys.exit(__doc__)
    bad = check_scripts(sorted(runs), allowed, local)
    for path, module, by in bad:
        print("%s imports %s (run by %s), which is neither in Python's standard library nor installed by the "
              "README's install line (python3-%s)" % (path, module, ", ".join(runs.get(by, ["?"])[:3]),
                                                      " python3-".join(sorted(allowed)) or "none"))
    print("%d scripts run by tests, %d imports not allowed" % (len(runs), len(bad)))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
