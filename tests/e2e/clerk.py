"""Drives the real quillmark program on an X display as a clerk would: real key
presses and mouse clicks through XTest (xdotool), windows found by their
titles, the result read from the data folder's database afterwards.

The display comes from QUILLMARK_TEST_DISPLAY (scripts/test.sh starts one with
scripts/x-session.sh); QUILLMARK_TEST_SCREEN names the XWD file Xvfb keeps the
screen in, from which failures are saved as PNG pictures.
"""
import os
import re
import shutil
import signal
import sqlite3
import struct
import subprocess
import time
import zlib


class Failure(AssertionError):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def poll(condition, timeout, what):
    """Calls condition until it returns something true, and returns that; fails after timeout seconds."""
    until = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > until:
            raise Failure(f"timed out after {timeout}s waiting for {what}")
        time.sleep(0.05)


def stays_false(condition, seconds):
    """True when condition stays false for the given (short) time."""
    until = time.monotonic() + seconds
    while time.monotonic() < until:
        if condition():
            return False
        time.sleep(0.05)
    return True


def xwd_to_png(xwd_path, png_path):
    """Saves Xvfb's 24-bit XWD screen file as a PNG picture."""
    data = open(xwd_path, "rb").read()
    header = struct.unpack(">25I", data[:100])
    header_size, width, height = header[0], header[4], header[5]
    byte_order, bits_per_pixel, bytes_per_line, ncolors = header[7], header[11], header[12], header[19]
    if bits_per_pixel != 32:
        raise ValueError(f"{bits_per_pixel} bits per pixel")
    start = header_size + 12 * ncolors
    r, g, b = (2, 1, 0) if byte_order == 0 else (1, 2, 3)
    raw = bytearray()
    for y in range(height):
        line = data[start + y * bytes_per_line:start + y * bytes_per_line + 4 * width]
        rgb = bytearray(3 * width)
        rgb[0::3], rgb[1::3], rgb[2::3] = line[r::4], line[g::4], line[b::4]
        raw += b"\0" + rgb

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    with open(png_path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(bytes(raw), 6)) + chunk(b"IEND", b""))


class Clerk:
    """One run of quillmark on a fresh demo data folder, and the hands that work it."""

    def __init__(self, name, app, cli, out):
        self.name = name
        self.app, self.cli = app, cli
        self.out = os.path.join(out, name)
        shutil.rmtree(self.out, ignore_errors=True)
        os.makedirs(self.out)
        self.data = os.path.join(self.out, "data")
        self.home = os.path.join(self.out, "home")
        os.makedirs(os.path.join(self.home, "runtime"), mode=0o700)
        self.env = dict(os.environ)
        for var in ("QUILLMARK_HOME", "QUILLMARK_DB", "QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "QT_SCALE_FACTOR"):
            self.env.pop(var, None)
        # Grid layouts and other per-user files go to a home of this run's own.
        self.env.update(DISPLAY=os.environ["QUILLMARK_TEST_DISPLAY"], QT_QPA_PLATFORM="xcb", HOME=self.home,
                        XDG_CONFIG_HOME=os.path.join(self.home, ".config"),
                        XDG_DATA_HOME=os.path.join(self.home, ".local", "share"),
                        XDG_RUNTIME_DIR=os.path.join(self.home, "runtime"), LANG="C.UTF-8")
        self.shots = 0
        self.process = None
        init = subprocess.run([cli, "--data-dir", self.data, "init", "--demo"], env=self.env, capture_output=True,
                              text=True)
        if init.returncode != 0:
            raise RuntimeError(f"quillmark-cli init --demo: {init.stderr.strip()}")

    # ------------------------------------------------------------ the program

    def start(self):
        self.log = open(os.path.join(self.out, "quillmark.log"), "w")
        self.process = subprocess.Popen([self.app, "--data-dir", self.data], env=self.env, stdout=self.log,
                                        stderr=subprocess.STDOUT)
        return self

    def running(self):
        return self.process is not None and self.process.poll() is None

    def stop(self):
        if self.running():
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()

    def log_in(self):
        """The login dialog of a fresh data folder: account admin, empty password."""
        self.activate(self.wait_window(r"^登录系统"))
        self.type("admin")
        self.key("Return")
        self.main = self.wait_window(r"Quillmark v2017$", exclude=r"^登录系统|—")
        poll(lambda: not self.find(r"^登录系统"), 10, "the login dialog to close")
        self.wait_active(self.main)
        return self.main

    # ------------------------------------------------------------ windows

    def xdotool(self, *args, check=True):
        result = subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True)
        if check and result.returncode != 0:
            raise Failure(f"xdotool {' '.join(args)}: {result.stderr.strip()}")
        return result.stdout.strip()

    def windows(self):
        """The program's visible windows with a title: [(id, title)]."""
        if not self.running():
            raise Failure(f"quillmark is no longer running (exit code {self.process.returncode})")
        ids = self.xdotool("search", "--onlyvisible", "--pid", str(self.process.pid), check=False).split()
        result = []
        for wid in ids:
            title = self.xdotool("getwindowname", wid, check=False)
            if title:
                result.append((wid, title))
        return result

    def find(self, pattern, exclude=None):
        return [w for w, t in self.windows() if re.search(pattern, t) and not (exclude and re.search(exclude, t))]

    def wait_window(self, pattern, timeout=15, exclude=None):
        return poll(lambda: (self.find(pattern, exclude) or [None])[0], timeout, f"a window titled /{pattern}/")

    def wait_gone(self, wid, timeout=10):
        poll(lambda: wid not in [w for w, _ in self.windows()], timeout, f"window {self.title(wid)!r} to close")

    def title(self, wid):
        return self.xdotool("getwindowname", wid, check=False)

    def active(self):
        return self.xdotool("getactivewindow", check=False)

    def wait_active(self, wid, timeout=10):
        poll(lambda: self.active() == wid, timeout, f"window {self.title(wid)!r} to have the focus")

    def activate(self, wid):
        if self.active() != wid:
            self.xdotool("windowactivate", "--sync", wid, check=False)
            self.wait_active(wid)

    def geometry(self, wid):
        """(x, y, width, height) of the window's inside on the screen."""
        out = dict(line.split("=") for line in self.xdotool("getwindowgeometry", "--shell", wid).splitlines())
        return int(out["X"]), int(out["Y"]), int(out["WIDTH"]), int(out["HEIGHT"])

    def stacking(self):
        """The window manager's windows, bottom first."""
        out = subprocess.run(["xprop", "-root", "_NET_CLIENT_LIST_STACKING"], env=self.env, capture_output=True,
                             text=True).stdout
        return [str(int(w, 16)) for w in re.findall(r"0x[0-9a-f]+", out)]

    # ------------------------------------------------------------ hands

    def key(self, *keys):
        self.xdotool("key", "--clearmodifiers", "--delay", "60", *keys)

    def type(self, text):
        self.xdotool("type", "--clearmodifiers", "--delay", "60", text)

    def click(self, x, y, double=False):
        self.xdotool("mousemove", str(x), str(y))  # XTest keeps the order: no need to wait
        self.xdotool("click", *(["--repeat", "2", "--delay", "80"] if double else []), "1")

    def menu(self, menu_key, item_key):
        """A main-window command through its menu's mnemonics (Alt+menu, item)."""
        self.activate(self.main)
        self.key(f"alt+{menu_key}", item_key)

    # ------------------------------------------------------------ evidence

    def screenshot(self, label):
        screen = os.environ.get("QUILLMARK_TEST_SCREEN")
        if not screen or not os.path.isfile(screen):
            return None
        self.shots += 1
        path = os.path.join(self.out, f"{self.shots:02d}-{label}.png")
        try:
            xwd_to_png(screen, path)
        except (OSError, ValueError, struct.error) as e:
            print(f"no screenshot: {e}")
            return None
        return path

    def db(self):
        return sqlite3.connect(f"file:{os.path.join(self.data, 'SalesDB.db')}?mode=ro", uri=True)

    def notes(self):
        with self.db() as db:
            return db.execute("SELECT Code, ClientCode, ClientName, Total FROM Xsfh ORDER BY sid").fetchall()

    def lines(self, code):
        with self.db() as db:
            return db.execute("SELECT itemcode, itemname, countt, price, money, zk FROM Xsfh_Content "
                              "WHERE mainform = ? ORDER BY sid", (code,)).fetchall()

    def customer(self, code):
        with self.db() as db:
            return db.execute("SELECT Code, Name FROM Client WHERE Code = ?", (code,)).fetchone()

    def product_name(self, code):
        with self.db() as db:
            row = db.execute("SELECT Name FROM itemcode WHERE Code = ?", (code,)).fetchone()
            return row[0] if row else None
