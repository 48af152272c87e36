#!/usr/bin/python3
"""The programs of the build's bin/ folder starting one another, used by hand
(real input events), with PATH cut to the system's folders and QUORVANE
unset, so that each program finds the others only beside its own file:

    flow_peers.py BIN EXAMPLES CIF WORK        (under xvfb-run)

1. wzq2k runs the rutile job of its command line; Edit PCR (menu bar) opens
   the control-file editor ViGOL on rutile.pcr, which its Exit closes;
   Exit ends wzq2k.
2. The launcher toolbar on the data-reduction job coso4.red: Programs ->
   Dicvol, a console program the build does not have, is named in an error
   box and opens no terminal; Programs -> VenoKal starts VenoKal in a
   terminal (xterm, from the system's folders) on the job's code; VenoKal
   writes coso4.int and waits for Enter, which the terminal gets; File ->
   Exit ends the launcher.
3. Grelland: File -> Open and a CIF typed in the chooser fill the form;
   "Pattern Calculation" computes the pattern and opens it in the plotter
   Serapont-2006 (its first-start note answered), whose window comes up
   titled with the pattern; the plotter's close request ends the plotter,
   File -> Exit ends Grelland.
Pictures of each step are left in WORK for review.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import flow  # noqa: E402

SYSTEM_PATH = "/usr/local/bin:/usr/bin:/bin"

# Client pixels, as the Qt backend lays the windows out on a 1280x800 screen.
WZQ2K_EDIT_PCR, WZQ2K_EXIT = (72, 8), (213, 8)
VIGOL_EXIT = (267, 8)  # the menu bar's Exit
TOOLBAR_FILE, TOOLBAR_PROGRAMS = (10, 8), (60, 8)
# Items of the launcher's Programs menu, opened, in the launcher's pixels.
PROGRAMS_VENOKAL, PROGRAMS_DICVOL = (92, 183), (87, 227)
GRELLAND_FILE, GRELLAND_OPEN, GRELLAND_EXIT, GRELLAND_CALCULATE = (20, 8), (50, 73), (50, 189), (101, 8)


def terminal_windows():
    rc, out, _ = flow._run(["xdotool", "search", "--onlyvisible", "--class", "xterm"])
    return out.split() if rc == 0 else []


def environment(work):
    return {"PATH": SYSTEM_PATH, "QUORVANE": None, "GUIKIT_RUNNER": "spawn", "HOME": os.path.join(work, "home")}


def step(name, work):
    os.makedirs(work, exist_ok=True)
    print(f"flow_peers: {name}", flush=True)


def editor_from_wzq2k(bin_dir, examples, work):
    step("wzq2k's Edit PCR opens ViGOL", work)
    files = [os.path.join(examples, "rutile", n) for n in ("rutile.pcr", "rutile.dat")]
    flow.start([os.path.join(bin_dir, "wzq2k"), "rutile"], work, files, env=environment(work))
    flow.wait_file(os.path.join(work, "rutile.out"), "Run finished at", timeout=180)
    w = flow.find("Quorvane Program - rutile")
    flow.click(w, *WZQ2K_EDIT_PCR)
    v = flow.find("Editor of PCR Files", timeout=60, settle=1.5)
    flow.grab(os.path.join(work, "vigol_from_wzq2k.png"))
    flow.click(v, *VIGOL_EXIT)
    flow.gone("Editor of PCR Files")
    w = flow.find("Quorvane Program - rutile")
    flow.click(w, *WZQ2K_EXIT)
    flow.ended_cleanly("wzq2k")


def console_program_from_the_launcher(bin_dir, examples, work):
    step("the launcher starts VenoKal in its terminal", work)
    job = os.path.join(examples, "data_reduction")
    files = [os.path.join(job, n) for n in ("coso4.red", "coso4.col")]
    flow.start([os.path.join(bin_dir, "toolbar"), os.path.join(work, "coso4.red")], work, files,
               env=environment(work))
    w = flow.find("Quorvane Suite ToolBar", settle=1.0)
    # Dicvol, a console program that is not in the build: named in a box,
    # and no terminal opens for it.
    flow.click(w, *TOOLBAR_PROGRAMS)
    flow.click(w, *PROGRAMS_DICVOL)
    flow.find("Error Message", timeout=30, settle=1.0)
    flow.grab(os.path.join(work, "dicvol_not_there.png"))
    if terminal_windows():
        flow.fail("a terminal opened for Dicvol, which is not there")
    flow.keys("Return")
    flow.gone("Error Message")
    w = flow.find("Quorvane Suite ToolBar")
    flow.click(w, *TOOLBAR_PROGRAMS)
    flow.click(w, *PROGRAMS_VENOKAL)
    # VenoKal runs in the terminal and waits for Enter at its end.
    flow.wait_file(os.path.join(work, "coso4.int"), timeout=120)
    flow.wait_file(os.path.join(work, "coso4.out"), "R-internal", timeout=60)
    flow.find("xterm|VenoKal.*|.*/VenoKal.*", timeout=30)
    flow.grab(os.path.join(work, "venokal_in_xterm.png"))
    flow.keys("Return")
    flow.gone("xterm|VenoKal.*|.*/VenoKal.*", timeout=30)
    with open(os.path.join(work, "coso4.int"), encoding="latin-1") as f:
        reflections = [line for line in f.read().splitlines()[3:] if line.strip()]
    if len(reflections) != 298:
        flow.fail(f"coso4.int holds {len(reflections)} reflections, not 298")
    w = flow.find("Quorvane Suite ToolBar")
    flow.click(w, *TOOLBAR_FILE)
    flow.keys("e")
    flow.ended_cleanly("the launcher")


def plotter_from_grelland(bin_dir, cif, work):
    step("Grelland opens its pattern in the plotter", work)
    flow.start([os.path.join(bin_dir, "Grelland")], work, [cif], env=environment(work))
    name = os.path.splitext(os.path.basename(cif))[0]
    w = flow.find("Powder Pattern Calculator", settle=1.0)
    flow.click(w, *GRELLAND_FILE)
    flow.click(w, *GRELLAND_OPEN)
    flow.choose_file(os.path.basename(cif), "Powder Pattern Calculation")
    w = flow.find("Powder Pattern Calculator")
    flow.click(w, *GRELLAND_CALCULATE)
    flow.wait_file(os.path.join(work, name + "_velnar.xys"), timeout=120)
    # The plotter's first start in this HOME: its preferences note first.
    flow.find("Loading preferences file", timeout=60, settle=1.0)
    flow.keys("Return")
    flow.gone("Loading preferences file")
    p = flow.find("Serapont-2006.*", timeout=60, settle=2.0)
    flow.grab(os.path.join(work, "plotter_from_grelland.png"))
    flow.close(p)
    flow.gone("Serapont-2006.*")
    # The plotter keeps the pattern it opened in its recent-file list.
    flow.wait_file(os.path.join(work, "home", ".zqs", "serapont.mlf"), name + "_velnar.xys", timeout=30)
    w = flow.find("Powder Pattern Calculator")
    flow.click(w, *GRELLAND_FILE)
    flow.click(w, *GRELLAND_EXIT)
    flow.ended_cleanly("Grelland")


def main():
    bin_dir, examples, cif, work = sys.argv[1:]
    for program in ("wzq2k", "ViGOL", "toolbar", "VenoKal", "Grelland", "Serapont-2006"):
        if not os.access(os.path.join(bin_dir, program), os.X_OK):
            flow.fail(f"{program} is not in {bin_dir}: build it first")
    editor_from_wzq2k(bin_dir, examples, os.path.join(work, "wzq2k"))
    console_program_from_the_launcher(bin_dir, examples, os.path.join(work, "toolbar"))
    plotter_from_grelland(bin_dir, cif, os.path.join(work, "Grelland"))
    print("flow_peers: ViGOL from wzq2k, VenoKal in the launcher's terminal, the plotter from Grelland")


if __name__ == "__main__":
    main()
