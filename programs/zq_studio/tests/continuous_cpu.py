#!/usr/bin/python3
"""zq_studio reading its scene file continuously, on the Qt backend in real time.

    xvfb-run -a -s "-screen 0 1280x1024x24" continuous_cpu.py ZQ_STUDIO SCENE.kvs WORK

The program is started by argument vector on a copy of the scene in WORK with
no script (the kit's clock follows the wall clock), the check box "Read
continuous" is set as a user would (xdotool), and then:
  - over 5 s of an unchanged file the program's CPU time (utime + stime of
    /proc/PID/stat) stays under 1 % of the wall time and the file is opened
    at most once (inotify on its folder);
  - a rewrite by this process (a new file renamed over the old one) is opened
    again within 1 s and the view's pixels change.
Exit 77 (a skip) without an X display or xdotool.
"""
import ctypes
import ctypes.util
import os
import select
import shutil
import struct
import subprocess
import sys
import time

IN_OPEN = 0x20
IN_NONBLOCK = 0o4000


def fail(text):
    print("continuous reading: " + text, file=sys.stderr)
    sys.exit(1)


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat", "rb") as f:
        fields = f.read().rsplit(b")", 1)[1].split()
    # After the name: state is field 3, utime 14 and stime 15 (1-based).
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


class Opens:
    """Counts the openings of one file name in a folder."""

    def __init__(self, folder, name):
        self.libc = ctypes.CDLL(ctypes.util.find_library("c"), use_errno=True)
        self.fd = self.libc.inotify_init1(IN_NONBLOCK)
        if self.fd < 0:
            fail("inotify_init1 failed")
        if self.libc.inotify_add_watch(self.fd, folder.encode(), IN_OPEN) < 0:
            fail("inotify_add_watch failed on " + folder)
        self.name = name.encode()

    def count(self, wait=0.0):
        n = 0
        while True:
            ready, _, _ = select.select([self.fd], [], [], wait)
            if not ready:
                return n
            data = os.read(self.fd, 65536)
            i = 0
            while i < len(data):
                _, mask, _, size = struct.unpack_from("iIII", data, i)
                name = data[i + 16:i + 16 + size].rstrip(b"\0")
                if mask & IN_OPEN and name == self.name:
                    n += 1
                i += 16 + size
            if n:
                return n


def xdotool(*args):
    r = subprocess.run(["xdotool", *args], capture_output=True, text=True, timeout=30)
    if r.returncode != 0:
        fail("xdotool " + " ".join(args) + ": " + r.stderr.strip())
    return r.stdout.strip()


def window_pixels(window):
    r = subprocess.run(["import", "-window", window, "rgb:-"], capture_output=True, timeout=30)
    return r.stdout if r.returncode == 0 else b""


def main():
    if len(sys.argv) != 4:
        fail("usage: continuous_cpu.py ZQ_STUDIO SCENE.kvs WORK")
    program, scene, work = sys.argv[1:]
    if not os.environ.get("DISPLAY") or shutil.which("xdotool") is None:
        print("no X display or no xdotool (package xdotool): skipped")
        sys.exit(77)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(os.path.join(work, "home"))
    name = os.path.basename(scene)
    shutil.copy(scene, os.path.join(work, name))
    env = dict(os.environ, GUIKIT_BACKEND="qt", HOME=os.path.join(work, "home"), QUORVANE=work)
    env.pop("GUIKIT_SCRIPT", None)
    child = subprocess.Popen([program, name], cwd=work, env=env)
    try:
        run(child, work, name)
    finally:
        child.terminate()
        try:
            child.wait(timeout=10)
        except subprocess.TimeoutExpired:
            child.kill()
            child.wait()


def run(child, work, name):
    xdotool("search", "--sync", "--onlyvisible", "--name", "^ZqStudio Ver-2.0$")
    time.sleep(3.0)  # the splash's two seconds, the first frame
    # The window is made again when the view is put in it: look once more.
    window = xdotool("search", "--onlyvisible", "--name", "^ZqStudio Ver-2.0$").split()[-1]
    # The main dialog's pane is too short to show the check box: the user
    # clicks "Rotate" and tabs on to it (past the other radio buttons and the centre button).
    xdotool("mousemove", "--window", window, "49", "72")
    xdotool("click", "1")
    xdotool("key", "Tab", "Tab", "Tab", "Tab", "space")
    with open(os.path.join(work, name), encoding="latin-1") as f:
        text = f.read()
    opens = Opens(work, name)
    # The first tick after the check box may find the stamp the start-up read
    # left: let it pass.
    time.sleep(1.0)
    opens.count()
    t0, c0 = time.monotonic(), cpu_seconds(child.pid)
    time.sleep(5.0)
    t1, c1 = time.monotonic(), cpu_seconds(child.pid)
    reads = opens.count()
    share = (c1 - c0) / (t1 - t0)
    print(f"idle with continuous reading: {c1 - c0:.3f} s CPU in {t1 - t0:.3f} s "
          f"({100 * share:.3f} %), the file opened {reads} times")
    if child.poll() is not None:
        fail(f"zq_studio ended with {child.returncode} while idle")
    if share >= 0.01:
        fail(f"{100 * share:.3f} % of the wall time in CPU (under 1 % expected)")
    if reads > 1:
        fail(f"the unchanged file was opened {reads} times in 5 s (at most once expected)")
    before = window_pixels(window)
    # Another program rewrites the file: a yellow background now.
    temp = os.path.join(work, name + ".new")
    with open(temp, "w", encoding="latin-1") as f:
        f.write(text + "BKG 1.0 1.0 0.0 1.0\n")
    t = time.monotonic()
    os.replace(temp, os.path.join(work, name))
    if opens.count(wait=1.0) == 0:
        fail("the rewritten file was not read again within 1 s")
    seen = time.monotonic() - t
    time.sleep(0.3)
    after = window_pixels(window)
    print(f"the rewrite was read after {seen:.3f} s")
    if before and after and before == after:
        fail("the view did not change after the rewritten file was read")


if __name__ == "__main__":
    main()
