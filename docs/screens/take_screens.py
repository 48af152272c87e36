#!/usr/bin/python3
"""Pictures of four windows for review, taken the same way from two builds:

    xvfb-run -a -s "-screen 0 1280x800x24" \\
        docs/screens/take_screens.py BUILD_DIR LABEL PRF [OUT_DIR]

BUILD_DIR is a build tree holding ViGOL, gtoluvern, zq_studio and
Serapont-2006; LABEL names the build in the file names ("before" or
"after"); PRF is a profile file of the rutile example (what `zq2k rutile`
writes in examples/rutile). Each program runs on the Qt backend in a fresh
folder, with no window manager, and is driven by real input events
(xdotool):

  ViGOL on rutile.pcr, its Refinement button        -> ViGOL_refinement_LABEL.png
  gtoluvern's form as it opens                       -> gtoluvern_form_LABEL.png
  zq_studio on rocksalt.cfl, Structure -> Bonds      -> zq_studio_bonds_LABEL.png
  Serapont-2006 on the profile file (the first start's
  preferences box answered by Return)                -> Serapont-2006_prf_LABEL.png

Each picture is of the one window (ImageMagick's import -window), written
to OUT_DIR (default: this script's folder). The places clicked are client
pixels of the windows, which differ between builds where the layout
changed: they are in PLACES below.
"""
import os
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SRC = os.path.normpath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(SRC, "programs", "tests"))
import flow  # noqa: E402

# Client pixels of the buttons and menus clicked, per build.
PLACES = {
    "before": {"vigol_refinement": (318, 312), "zq_structure": (72, 8), "zq_bonds": (87, 117)},
    "after": {"vigol_refinement": (336, 312), "zq_structure": (72, 8), "zq_bonds": (87, 117)},
}


def shot(window, path):
    time.sleep(1.0)  # let the window draw itself whole
    r = subprocess.run(["import", "-window", str(window), path], capture_output=True, text=True, timeout=60)
    if r.returncode != 0 or not os.path.exists(path):
        flow.fail("import could not take " + path + ": " + r.stderr)
    print("wrote", path)


def end_program():
    flow.stop()
    flow._child = None


def main():
    if len(sys.argv) not in (4, 5):
        sys.exit(__doc__)
    build, label, prf = sys.argv[1:4]
    out = os.path.abspath(sys.argv[4]) if len(sys.argv) == 5 else HERE
    if label not in PLACES:
        sys.exit("LABEL is one of: " + ", ".join(PLACES))
    places = PLACES[label]
    work = os.path.join(os.environ.get("TMPDIR", "/tmp"), "quorvane_screens_" + label)
    programs = os.path.join(os.path.abspath(build), "programs")
    rutile = os.path.join(SRC, "examples", "rutile")
    os.environ["ASAN_OPTIONS"] = "detect_leaks=0"  # a sanitised build ended by a signal

    # ViGOL: Refinement Information from the main panel.
    flow.start([os.path.join(programs, "ViGOL", "ViGOL"), "rutile.pcr"], os.path.join(work, "vigol"),
               [os.path.join(rutile, n) for n in ("rutile.pcr", "rutile.dat")])
    w = flow.find("Editor of PCR Files", settle=2.0)
    flow.click(w, *places["vigol_refinement"])
    d = flow.find("Refinement Information", settle=1.0)
    shot(d, os.path.join(out, f"ViGOL_refinement_{label}.png"))
    end_program()

    # gtoluvern: the form.
    flow.start([os.path.join(programs, "gtoluvern", "gtoluvern")], os.path.join(work, "gtoluvern"))
    w = flow.find("TolUvern Gui Interface", settle=2.0)
    shot(w, os.path.join(out, f"gtoluvern_form_{label}.png"))
    end_program()

    # zq_studio: the bonds dialog of the rock-salt structure.
    cfl = os.path.join(SRC, "examples", "crystal_calculator", "rocksalt.cfl")
    flow.start([os.path.join(programs, "zq_studio", "zq_studio"), "rocksalt.cfl"], os.path.join(work, "zq_studio"),
               [cfl])
    title = "ZqStudio Ver-2.0"
    flow.find(title, settle=3.0)  # the splash's two seconds
    w = flow.find(title, settle=1.0)  # the window is made again when the view is put in it
    flow.click(w, *places["zq_structure"])
    flow.click(w, *places["zq_bonds"])
    d = flow.find("Bonds...", settle=1.0)
    shot(d, os.path.join(out, f"zq_studio_bonds_{label}.png"))
    end_program()

    # Serapont-2006 with the profile file.
    folder = os.path.join(work, "serapont")
    flow.start([os.path.join(programs, "Serapont-2006", "Serapont-2006"), os.path.basename(prf)], folder, [prf],
               env={"QUORVANE": os.path.join(folder, "install")}, dirs=["install"])
    flow.find("Loading preferences file")
    flow.keys("Return")
    w = flow.find("Serapont-2006 Version: 0.50-2012", settle=2.0)
    shot(w, os.path.join(out, f"Serapont-2006_prf_{label}.png"))
    end_program()
    shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
