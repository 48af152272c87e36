"""Shared by the opt-in gfortran checks of this folder: builds a Fortran
program in a scratch folder, runs it there and compares the files it
writes with the committed ones byte for byte."""
import filecmp
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


def files_differing(source, outputs, flags=()):
    """The names among `outputs` that the program built from `source` (with
    the gfortran `flags`; its module files go to the scratch folder too)
    writes differently from the committed files. Exits 77 (the check is
    skipped) without gfortran."""
    gfortran = shutil.which("gfortran")
    if gfortran is None:
        sys.exit(77)
    with tempfile.TemporaryDirectory() as tmp:
        exe = os.path.join(tmp, os.path.splitext(source)[0])
        subprocess.run([gfortran, *flags, "-J", tmp, "-o", exe, os.path.join(HERE, source)],
                       check=True)
        subprocess.run([exe], cwd=tmp, check=True)
        return [f for f in outputs
                if not filecmp.cmp(os.path.join(tmp, f), os.path.join(HERE, f), shallow=False)]
