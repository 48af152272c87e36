"""The user's hands for the flow tests: a windowed program started by argument
vector on the Qt backend with no script (the kit follows the wall clock),
driven by real input events (xdotool) and looked at from outside.

A flow script imports this module, calls start(), drives the windows with
find/click/keys/type_text and checks the files the program wrote. Any fault
ends the test with status 1 and a screen grab in the work folder; without an
X display or xdotool it exits 77 (a skip).
"""
import atexit
import ctypes
import ctypes.util
import os
import shutil
import subprocess
import sys
import time

_work = None
_child = None

# Every wait of a flow is for a state (a window shown or gone, a file
# written, the program ended) and lasts at least this long before it fails:
# on a machine loaded by a whole test run a window can take tens of seconds
# to show, and a wait that is met returns at once.
DEADLINE = 180.0


def _deadline(timeout):
    return time.monotonic() + max(timeout, DEADLINE)


def fail(text):
    print("flow: " + text, file=sys.stderr)
    if _work is not None:
        grab(os.path.join(_work, "failure.png"))
    if _child is not None and _child.poll() is not None:
        print(f"flow: the program had ended with status {_child.returncode}", file=sys.stderr)
    stop()
    sys.exit(1)


def _run(argv, timeout=30):
    r = subprocess.run(argv, capture_output=True, text=True, timeout=timeout)
    return r.returncode, r.stdout.strip(), r.stderr.strip()


def xdotool(*args):
    rc, out, err = _run(["xdotool", *[str(a) for a in args]])
    if rc != 0:
        fail("xdotool " + " ".join(str(a) for a in args) + ": " + err)
    return out


def grab(path, window="root"):
    """A picture of a window (or the screen) for review; never fails."""
    try:
        _run(["import", "-window", str(window), path])
    except (OSError, subprocess.SubprocessError):
        pass


class Picture:
    """A picture file (or the part `crop` of it, ImageMagick's geometry
    "WxH+X+Y") as ImageMagick's convert reads it: its width, height and
    pixels of red, green and blue bytes."""

    def __init__(self, path, crop=None):
        argv = ["convert", path] + (["-crop", crop, "+repage"] if crop else []) + ["-depth", "8", "ppm:-"]
        ppm = subprocess.run(argv, check=True, capture_output=True, timeout=60).stdout
        # P6, width, height, maximum, then the pixels' bytes.
        fields, at = [], 0
        while len(fields) < 4:
            while ppm[at:at + 1].isspace():
                at += 1
            end = at
            while not ppm[end:end + 1].isspace():
                end += 1
            fields.append(ppm[at:end])
            at = end
        self.width, self.height = int(fields[1]), int(fields[2])
        self.data = ppm[at + 1:]

    def pixel(self, x, y):
        i = 3 * (y * self.width + x)
        return self.data[i], self.data[i + 1], self.data[i + 2]

    def pixels(self):
        return [tuple(self.data[i:i + 3]) for i in range(0, len(self.data) - 2, 3)]


def start(argv, work, files=(), env=None, dirs=()):
    """Copies `files` into a fresh `work` folder, makes the folders `dirs` in
    it and starts argv there, with HOME inside it and QUORVANE naming it
    unless `env` says otherwise."""
    global _work, _child
    if not os.environ.get("DISPLAY") or shutil.which("xdotool") is None:
        print("no X display or no xdotool (package xdotool): skipped")
        sys.exit(77)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(os.path.join(work, "home"))
    for d in dirs:
        os.makedirs(os.path.join(work, d), exist_ok=True)
    for f in files:
        shutil.copy(f, work)
    _work = work
    e = dict(os.environ, GUIKIT_BACKEND="qt", HOME=os.path.join(work, "home"), QUORVANE=work)
    for k in ("GUIKIT_SCRIPT", "GUIKIT_TRANSCRIPT", "GUIKIT_RUNNER"):
        e.pop(k, None)
    for k, v in (env or {}).items():  # None: the variable unset
        if v is None:
            e.pop(k, None)
        else:
            e[k] = v
    _child = subprocess.Popen(argv, cwd=work, env=e)
    atexit.register(stop)  # also when the flow script itself fails
    return _child


def stop():
    """Ends the program if it still runs (after the flow or on a fault)."""
    if _child is None or _child.poll() is not None:
        return
    _child.terminate()
    try:
        _child.wait(timeout=10)
    except subprocess.TimeoutExpired:
        _child.kill()
        _child.wait()


def running():
    if _child.poll() is not None:
        fail(f"the program ended with status {_child.returncode}")


def find(title, timeout=30.0, settle=0.5):
    """The last visible window whose whole title is `title` (a regular
    expression), waited for; it is raised and given the focus."""
    end = _deadline(timeout)
    while time.monotonic() < end:
        running()
        rc, out, _ = _run(["xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"])
        if rc == 0 and out:
            w = out.split()[-1]
            time.sleep(settle)
            _run(["xdotool", "windowactivate", "--sync", w])
            _run(["xdotool", "windowfocus", "--sync", w])
            return w
        time.sleep(0.2)
    fail(f"no window titled '{title}' within {max(timeout, DEADLINE):.0f} s")


def visible_windows():
    """The program's visible windows: its main window, its dialogs and the
    menus and submenus it has open."""
    if _child is None:
        return []
    rc, out, _ = _run(["xdotool", "search", "--onlyvisible", "--pid", str(_child.pid), "."])
    return out.split() if rc == 0 else []


def heights(title):
    """The heights of the program's visible windows whose whole title is
    `title` (plain text): a chooser and the question it leads to may share
    one title, and only their sizes tell them apart."""
    out = []
    for w in visible_windows():
        rc, name, _ = _run(["xdotool", "getwindowname", w])
        if rc == 0 and name == title:
            rc, geometry, _ = _run(["xdotool", "getwindowgeometry", w])
            if rc == 0 and "Geometry:" in geometry:
                out.append(int(geometry.split("Geometry:")[1].split("x")[1]))
    return out


def chooser_open(title, others=0):
    """A file chooser titled `title` is shown: a tall window of that title
    besides the `others` (a main window titled as its choosers are)."""
    return sum(h > 250 for h in heights(title)) > others


def question_open(title, others=0):
    """A message box titled `title` is shown (a short window), and no chooser
    of that title."""
    return any(h < 250 for h in heights(title)) and not chooser_open(title, others)


def gone(title, timeout=30.0):
    """Waits until no visible window has the title `title`."""
    end = _deadline(timeout)
    while time.monotonic() < end:
        rc, out, _ = _run(["xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"])
        if rc != 0 or not out:
            return
        time.sleep(0.2)
    fail(f"the window '{title}' is still shown after {max(timeout, DEADLINE):.0f} s")


def size(window):
    """The width and height of a window, in pixels."""
    geometry = xdotool("getwindowgeometry", window)
    w, h = geometry.split("Geometry:")[1].split()[0].split("x")
    return int(w), int(h)


def click(window, x, y, button=1, double=False):
    """A click at (x, y) inside the window (pixels of its client area)."""
    xdotool("mousemove", "--window", window, x, y)
    time.sleep(0.1)
    xdotool("click", "--repeat", 2 if double else 1, button)
    time.sleep(0.3)


def drag(window, x0, y0, x1, y1, button=1):
    xdotool("mousemove", "--window", window, x0, y0)
    xdotool("mousedown", button)
    for i in range(1, 6):
        xdotool("mousemove", "--window", window, x0 + (x1 - x0) * i // 5, y0 + (y1 - y0) * i // 5)
        time.sleep(0.05)
    xdotool("mouseup", button)
    time.sleep(0.3)


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 24)]


def close(window):
    """The close request a window manager sends for its close button (the
    WM_DELETE_WINDOW message of the window's WM_PROTOCOLS)."""
    x = ctypes.CDLL(ctypes.util.find_library("X11"))
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XInternAtom.restype = ctypes.c_ulong
    x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    x.XFlush.argtypes = x.XCloseDisplay.argtypes = [ctypes.c_void_p]
    d = x.XOpenDisplay(None)
    if not d:
        fail("the X display cannot be opened to send a close request")
    e = _ClientMessage()
    e.type, e.send_event, e.display, e.window, e.format = 33, 1, d, int(window), 32  # ClientMessage
    e.message_type = x.XInternAtom(d, b"WM_PROTOCOLS", 0)
    e.data[0] = x.XInternAtom(d, b"WM_DELETE_WINDOW", 0)
    x.XSendEvent(d, int(window), 0, 0, ctypes.byref(e))
    x.XFlush(d)
    x.XCloseDisplay(d)
    time.sleep(0.3)


def keys(*names):
    """Keys pressed in turn on the window with the focus (xdotool key names)."""
    for k in names:
        xdotool("key", "--clearmodifiers", k)
        time.sleep(0.15)


def type_text(text):
    xdotool("type", "--delay", 20, text)
    time.sleep(0.2)


def choose_file(path, title=".*"):
    """Answers the file chooser that is open: its name field has the focus;
    the whole path is typed over what it shows."""
    find(title)
    keys("ctrl+a")
    type_text(path)
    keys("Return")


def clipboard():
    """The clipboard's text, "" when it holds none."""
    import tkinter

    root = tkinter.Tk()
    root.withdraw()
    try:
        return root.clipboard_get()
    except tkinter.TclError:
        return ""
    finally:
        root.destroy()


def copy_text(window, x, y, path):
    """The text of the field at (x, y) as a user copies it (a click, Ctrl+A,
    Ctrl+C), read from the clipboard and written to `path`; returns it."""
    click(window, x, y)
    keys("ctrl+a", "ctrl+c")
    time.sleep(0.3)
    text = clipboard()
    if not text:
        fail(f"nothing was copied from ({x}, {y})")
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    return text


def wait_for(what, test, timeout=60.0):
    """Waits until test() is true, the program still running."""
    end = _deadline(timeout)
    while time.monotonic() < end:
        if test():
            return
        running()
        time.sleep(0.2)
    fail(f"{what}: not seen within {max(timeout, DEADLINE):.0f} s")


def wait_file(path, text=None, timeout=60.0):
    """Waits until `path` exists (and holds `text`), and returns its content."""

    def ready():
        if not os.path.exists(path):
            return False
        if text is None:
            return True
        with open(path, encoding="latin-1") as f:
            return text in f.read()

    wait_for(path + (f" holding '{text}'" if text else ""), ready, timeout)
    time.sleep(0.3)
    with open(path, encoding="latin-1") as f:
        return f.read()


def ended(timeout=30.0):
    """Waits for the program to end; returns its status."""
    try:
        return _child.wait(timeout=max(timeout, DEADLINE))
    except subprocess.TimeoutExpired:
        fail(f"the program did not end within {max(timeout, DEADLINE):.0f} s")


def ended_cleanly(program, timeout=30.0):
    """Waits for the program, told to exit, to end; fails naming `program`
    unless its status is 0."""
    rc = ended(timeout)
    if rc != 0:
        fail(f"Exit ended {program} with status {rc}")
