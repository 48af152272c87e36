"""Runs a program and grabs the X screen (ImageMagick's import, started by
argument vector) while its main window is up, keeping the last grab that
shows the title screen's background; ends with the program's status.

    grab_screen.py OUT.ppm PROGRAM [ARGS...]
"""
import subprocess
import sys
import time

WANT = bytes((130, 200, 130))


def grab():
    r = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], capture_output=True, timeout=20)
    return r.stdout if r.returncode == 0 else b""


def holds(body):
    at = body.find(WANT)
    while at >= 0:
        if at % 3 == 0:
            return True
        at = body.find(WANT, at + 1)
    return False


def main():
    out, argv = sys.argv[1], sys.argv[2:]
    prog = subprocess.Popen(argv)
    best = b""
    while prog.poll() is None:
        shot = grab()
        body = shot[shot.find(b"\n255\n") + 5:] if shot else b""
        if holds(body):
            best = shot
        time.sleep(0.05)
    if best:
        with open(out, "wb") as f:
            f.write(best)
    else:
        print("no grab showed the title screen", file=sys.stderr)
        return 1 if prog.returncode == 0 else prog.returncode
    return prog.returncode


if __name__ == "__main__":
    sys.exit(main())
