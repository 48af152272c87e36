"""Runs a program and grabs the X screen (ImageMagick's import, started by
argument vector) while its main window is up, until a grab holds a given
colour (the title screen of the plotter or VLumeria); ends with the
program's status, or 1 when no grab showed the colour. The program is
stopped (SIGSTOP) while each grab is taken and runs a twentieth of a second
between them, so a window that its script shows for a moment is grabbed
however slow the grabs are on a loaded machine.

    grab_screen.py OUT.ppm R G B PROGRAM [ARGS...]
"""
import os
import signal
import subprocess
import sys
import time


def grab():
    r = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], capture_output=True, timeout=20)
    return r.stdout if r.returncode == 0 else b""


def holds(body, want):
    at = body.find(want)
    while at >= 0:
        if at % 3 == 0:
            return True
        at = body.find(want, at + 1)
    return False


def main():
    out = sys.argv[1]
    want = bytes(int(c) for c in sys.argv[2:5])
    argv = sys.argv[5:]
    prog = subprocess.Popen(argv)
    kept = b""
    while not kept and prog.poll() is None:
        time.sleep(0.05)
        try:
            os.kill(prog.pid, signal.SIGSTOP)
        except ProcessLookupError:
            break
        try:
            shot = grab()
        finally:
            os.kill(prog.pid, signal.SIGCONT)
        if shot and holds(shot[shot.find(b"\n255\n") + 5:], want):
            kept = shot
    status = prog.wait()
    if not kept:
        print("no grab showed the colour %d %d %d" % tuple(want), file=sys.stderr)
        return 1 if status == 0 else status
    with open(out, "wb") as f:
        f.write(kept)
    return status


if __name__ == "__main__":
    sys.exit(main())
