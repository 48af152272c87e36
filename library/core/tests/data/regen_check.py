"""Shared by the opt-in regeneration checks of every library folder: each
reruns generators in a scratch folder and compares what they write with the
committed files byte for byte. Scripts of other folders put this folder on
sys.path first; HERE is the folder of the check that runs."""
import filecmp
import importlib
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(sys.argv[0]))


def require(*modules):
    """Exits 77 (the check is skipped) unless every module imports."""
    for name in modules:
        try:
            importlib.import_module(name)
        except ImportError:
            sys.exit(77)


def rerun(generators, quiet=False):
    """Runs each generator of the check's folder (script -> the files it writes in
    its working folder) with this interpreter in a scratch folder, and prints
    for each file whether it is reproduced. True when every one is. `quiet`
    drops the generators' own output. A generator that ends with 77 (an
    input it needs is not at hand, which it says) skips the whole check."""
    ok = True
    with tempfile.TemporaryDirectory() as tmp:
        for script, outputs in generators.items():
            run = subprocess.run([sys.executable, os.path.join(HERE, script)], cwd=tmp,
                                 stdout=subprocess.DEVNULL if quiet else None)
            if run.returncode == 77:
                sys.exit(77)
            if run.returncode != 0:
                raise subprocess.CalledProcessError(run.returncode, run.args)
            for out in outputs:
                same = filecmp.cmp(os.path.join(tmp, out), os.path.join(HERE, out), shallow=False)
                print("%s: %s" % (out, "reproduced" if same else "differs from the committed file"))
                ok = ok and same
    return ok
