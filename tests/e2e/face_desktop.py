"""The desktop face: the real Linux program with its GTK dialogs on a private X server.

A round starts an Xvfb server with a window manager (openbox) on it, a session bus (on which
the accessibility bus is started the way a desktop starts it) and desktop_probe.py. Each run starts the program with that display
and answers its boxes the way a user does: real key presses and mouse clicks through XTEST
(xdotool), and the close button as the window manager presses it (WM_DELETE_WINDOW). Each box is read back from the window:
title, text and buttons from the box's own Ctrl+C copy (read with xclip), checked against
the title and buttons the accessibility interface reports, and the icon kind from there.
The bell is heard through the X keyboard extension. Every box must come up on top of the
other windows with the keyboard focus, without being clicked first, unless the user was
typing in another window (a run with `typing`). A box's buttons answer only a moment after
it got the keyboard: the face waits until the accessibility interface shows them enabled
before it answers, as a user who reads the box first does.

The buttons stand in GTK's order, the default at the right end; a Box lists them in the
box's own order (the default first, as the scenarios name them) and `shown` as on the screen.

Answers: "yes", "no", "cancel", "ok" click that button; "enter" and "escape" press the key;
"close" closes the window. Desktop only: "key:<keys>" presses the keys given in xdotool's
notation, e.g. "key:n", "key:alt+y" or "key:Tab space". An answer with a callable `before`
attribute has it called first (to wait for a started command, say). Screenshots are named
after `label` when the caller sets it (a scenario's name).
"""

import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from face import Box, Face, RunResult
from harness import start_xvfb

TIMEOUT = 20
RULE = "---------------------------"
FAKETIME_LIB = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1"
TOOLS = ("Xvfb", "openbox", "xdotool", "xprop", "xwininfo", "xclip", "dbus-daemon", "setpriv", "xterm")
# The answers by their place in the box's own order, the default first.
BUTTON_INDEX = {3: {"yes": 0, "no": 1, "cancel": 2}, 2: {"yes": 0, "no": 1}, 1: {"ok": 0}}
# The window typed in while a box comes up: a terminal, in which `cat > file` runs.
TERMINAL = ("xterm", "-geometry", "110x45+0+0", "-e", "sh", "-c", 'exec cat > "$0"')
PROBE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "desktop_probe.py")


def parse_copy(copy):
    """Title, text and buttons of a box from its Ctrl+C copy (layout in dialog_gtk.c)."""
    lines = copy.split("\n")
    if len(lines) < 8 or lines[0] != RULE or lines[2] != RULE or lines[-4] != RULE or lines[-2] != RULE \
            or lines[-1] != "":
        raise AssertionError(f"the copy of the box is not in its layout: {copy!r}")
    return lines[1], "\n".join(lines[3:-4]), tuple(lines[-3].split("   "))


def probe_python():
    """A Python that has the accessibility bindings (the system's, where the package is)."""
    for candidate in ("/usr/bin/python3", sys.executable):
        if candidate and os.path.exists(candidate) and subprocess.run(
                [candidate, "-c", "import pyatspi"], capture_output=True).returncode == 0:
            return candidate
    return None


def as_user(cmd, user):
    if user is None:
        return cmd
    return ["setpriv", f"--reuid={user}", f"--regid={user}", "--clear-groups", *cmd]


class _Bus:
    """A session bus and a probe on it, for the program runs of one user."""

    def __init__(self, display, python, user, home, probe):
        # The bus is given no display: the accessibility bus it starts would advertise itself
        # on the display, where every user's programs would find it, and only its owner may
        # use it. Found through each user's session bus, it stays that user's.
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": home}
        self.daemon = subprocess.Popen(as_user(["dbus-daemon", "--session", "--nofork", "--print-address=1"], user),
                                       stdout=subprocess.PIPE, stdin=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env,
                                       start_new_session=True, text=True)
        self.address = self.daemon.stdout.readline().strip()
        if not self.address:
            raise RuntimeError("the session bus did not start")
        env.update(DBUS_SESSION_BUS_ADDRESS=self.address, DISPLAY=display)
        self.probe_log = tempfile.TemporaryFile()
        self.probe = subprocess.Popen(as_user([python, probe], user), stdin=subprocess.PIPE,
                                      stdout=subprocess.PIPE, stderr=self.probe_log, env=env, text=True,
                                      start_new_session=True)
        if json.loads(self.probe.stdout.readline() or "{}").get("ready") is not True:
            raise RuntimeError("the desktop probe did not start")

    def ask(self, **request):
        self.probe.stdin.write(json.dumps(request) + "\n")
        self.probe.stdin.flush()
        reply = self.probe.stdout.readline()
        if not reply:
            self.probe_log.seek(0)
            raise RuntimeError(f"the desktop probe ended ({self.probe.wait()}): "
                               + self.probe_log.read().decode("utf-8", "replace"))
        return json.loads(reply)

    def stop(self):
        for proc in (self.probe, self.daemon):
            # The bus's own group holds the accessibility services it started.
            try:
                os.killpg(proc.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
            try:
                proc.wait(timeout=5)
            except subprocess.TimeoutExpired:
                os.killpg(proc.pid, signal.SIGKILL)
                proc.wait()
        for stream in (self.probe.stdin, self.probe.stdout, self.daemon.stdout, self.probe_log):
            stream.close()


class DesktopFace(Face):
    name = "desktop"

    def __init__(self):
        self.exe = os.environ.get("MORVALEN_EXE", "")
        self.module = os.environ.get("MORVALEN_GTK_MODULE", "")
        self.screenshot_dir = os.environ.get("MORVALEN_SCREENSHOTS") or None
        self._xvfb = None
        self._wm = None
        self._buses = {}
        self._shots = 0
        self.label = None

    # -- the round

    def available(self):
        for var, path in (("MORVALEN_EXE", self.exe), ("MORVALEN_GTK_MODULE", self.module)):
            if not path or not os.path.exists(path):
                return False, f"{var} must name the built file"
        missing = [tool for tool in TOOLS if not shutil.which(tool)]
        if self.screenshot_dir and not shutil.which("import"):
            missing.append("import (imagemagick)")
        if missing:
            return False, "missing: " + ", ".join(missing)
        if not probe_python():
            return False, "no Python with pyatspi (python3-pyatspi)"
        return True, ""

    def start_round(self):
        self._home = tempfile.mkdtemp(prefix="morvalen-desktop-")
        os.chmod(self._home, 0o755)
        # Another user's probe may not reach into the checkout (a private clone folder).
        self._probe = shutil.copy(PROBE, self._home)
        os.chmod(self._probe, 0o644)
        self._xvfb, self.display = start_xvfb("1280x800x24", ["-noreset"], stdin=subprocess.DEVNULL,
                                              start_new_session=True)
        self._wm = subprocess.Popen(["openbox", "--sm-disable"], env={**os.environ, "DISPLAY": self.display},
                                    stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL, start_new_session=True)
        self._wait(lambda: "window id" in self._root_property("_NET_SUPPORTING_WM_CHECK"),
                   "the window manager did not start")
        self._python = probe_python()
        if self.screenshot_dir:
            os.makedirs(self.screenshot_dir, exist_ok=True)

    def end_round(self):
        for bus in self._buses.values():
            bus.stop()
        self._buses = {}
        if self._wm:
            self._wm.terminate()
            self._wm.wait(timeout=10)
            self._wm = None
        if self._xvfb:
            self._xvfb.terminate()
            self._xvfb.wait(timeout=10)
            self._xvfb = None
        shutil.rmtree(self._home, ignore_errors=True)

    def install(self, program_dir, exe_name="morvalen"):
        shutil.copy2(self.exe, os.path.join(program_dir, exe_name))
        shutil.copy2(self.module, os.path.join(program_dir, "morvalen-gtk.so"))

    def desktop_env(self):
        """The environment of another program on this round's desktop (display, session bus)."""
        return {**os.environ, "DISPLAY": self.display, "DBUS_SESSION_BUS_ADDRESS": self._bus(None).address}

    def probe(self, **request):
        """Asks desktop_probe.py on this round's bus (for programs not started by run())."""
        return self._bus(None).ask(**request)

    # -- one run

    def _bus(self, user):
        if user not in self._buses:
            self._buses[user] = _Bus(self.display, self._python, user, self._home, self._probe)
        return self._buses[user]

    def _x(self, *args, check=True):
        result = subprocess.run(["xdotool", *args], capture_output=True, text=True,
                                env={**os.environ, "DISPLAY": self.display})
        if check and result.returncode != 0:
            raise AssertionError(f"xdotool {' '.join(args)} failed: {result.stderr}")
        return result.stdout

    def _root_property(self, name):
        result = subprocess.run(["xprop", "-root", name], capture_output=True, text=True,
                                env={**os.environ, "DISPLAY": self.display})
        return result.stdout

    def _windows(self, pid):
        return set(self._x("search", "--onlyvisible", "--pid", str(pid), check=False).split())

    def run(self, program_dir, answers, args=(), clock=None, env=None, user=None, cwd=None,
            exe_name="morvalen", typing=None, keyboard_stays=True, typing_window=TERMINAL):
        """typing_window: the command of the window typed in (see Face.run), given the file to
        write what it was typed as its last argument (by default a terminal running
        `cat > file`). On this desktop the typed letters always stay in that window:
        keyboard_stays must be true."""
        if not keyboard_stays:
            raise ValueError("the desktop face leaves the keyboard where the user types")
        terminal = self._terminal(typing_window) if typing is not None else None
        try:
            return self._run(program_dir, answers, args, clock, env, user, cwd, exe_name, typing, terminal)
        finally:
            if terminal:
                terminal[0].kill()
                terminal[0].wait()
                shutil.rmtree(terminal[2], ignore_errors=True)

    def _run(self, program_dir, answers, args, clock, env, user, cwd, exe_name, typing, terminal):
        bus = self._bus(user)
        full_env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": cwd or program_dir,
                    "LC_ALL": "C.UTF-8", "DISPLAY": self.display,
                    "DBUS_SESSION_BUS_ADDRESS": bus.address}
        full_env.update(env or {})
        cmd = [os.path.join(program_dir, exe_name), *args]
        if clock is not None:
            # Set after the change of user: the clock library shares its state with the
            # processes it starts, and a program of another user could not open it.
            cmd = ["env", f"LD_PRELOAD={FAKETIME_LIB}", clock.strftime("FAKETIME=@%Y-%m-%d %H:%M:%S"),
                   "FAKETIME_DONT_FAKE_MONOTONIC=1", "NO_FAKE_STAT=1", *cmd]
        with tempfile.TemporaryFile() as log:
            proc = subprocess.Popen(as_user(cmd, user), cwd=cwd or program_dir, env=full_env,
                                    stdin=subprocess.DEVNULL, stdout=log, stderr=log, start_new_session=True)
            boxes, answers = [], list(answers)
            bus.ask(op="bells")  # forget the bells of earlier runs
            typer = None
            if typing is not None:
                typer = subprocess.Popen(["xdotool", "type", "--delay", "40", typing],
                                         env={**os.environ, "DISPLAY": self.display})
            try:
                while True:
                    window = self._next_window(proc)
                    if window is None:
                        break
                    if typer and not boxes:
                        self._typed_elsewhere(proc, window, bus, typer, typing, terminal, program_dir)
                    if typer:
                        self._early_answers(proc, window, bus)
                    box = self._read_box(proc, window, bus)
                    boxes.append(box)
                    if not answers:
                        raise AssertionError(f"unexpected box {box!r}; boxes so far {boxes[:-1]!r}")
                    self._answer(proc, window, answers.pop(0), bus)
                exit_code = proc.wait(timeout=TIMEOUT)
            finally:
                if typer and typer.poll() is None:
                    typer.kill()
                if typer:
                    typer.wait()
                if proc.poll() is None:
                    os.killpg(proc.pid, signal.SIGKILL)
                    proc.wait()
            log.seek(0)
            return RunResult(boxes, exit_code, log.read().decode("utf-8", "replace"))

    def _terminal(self, command):
        """The window the user types in, with the keyboard: (process, window, folder of the
        file it writes what it was typed to)."""
        folder = tempfile.mkdtemp(prefix="morvalen-typed-")
        path = os.path.join(folder, "typed.txt")
        proc = subprocess.Popen([*command, path], env=self.desktop_env(), stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        self._wait(lambda: self._windows(proc.pid), "the terminal window did not come up")
        window = int(sorted(self._windows(proc.pid))[0])
        self._x("mousemove", "200", "200", "click", "1")
        self._wait(lambda: int(self._x("getwindowfocus", check=False).strip() or 0) == window,
                   "the terminal window did not get the keyboard")
        self._wait(lambda: os.path.exists(path), "the terminal did not start cat")
        return proc, window, folder

    def _focus(self):
        return int(self._x("getwindowfocus", check=False).strip() or 0)

    def _typed_elsewhere(self, proc, window, bus, typer, typing, terminal, program_dir):
        """The first box came up while the user was typing a sentence into the terminal: it
        must come up in front but leave the keyboard where it was, so that the terminal gets
        every letter and nothing is answered. Then the user turns to the box with a click."""
        seen = self._seen(proc, window, bus)
        self._check_on_top(window, seen)
        ini = os.path.join(program_dir, "morvalen.ini")
        with open(ini, "rb") as f:
            settings = f.read()
        typer.wait(timeout=TIMEOUT)
        self._x("key", "Return")
        path = os.path.join(terminal[2], "typed.txt")

        def typed():
            with open(path, encoding="utf-8", errors="replace") as f:
                return f.read()
        self._wait(lambda: typed() == typing + "\n",
                   f"the terminal did not get every letter typed: {typed()!r} for {typing!r}")
        if self._focus() != terminal[1]:
            raise AssertionError(f"box {seen['title']!r} took the keyboard from the terminal")
        self._check_on_top(window, seen)
        now = bus.ask(op="box", pid=proc.pid)
        if now.get("title") != seen["title"] or str(window) not in self._windows(proc.pid):
            raise AssertionError(f"the typing answered box {seen['title']!r}")
        with open(ini, "rb") as f:
            if f.read() != settings:
                raise AssertionError("the typing changed the settings file")
        if os.path.exists(os.path.join(program_dir, "trace.txt")):
            raise AssertionError("the typing started a task's command")
        # The user turns to the box, clicking on its text.
        info = subprocess.run(["xwininfo", "-id", str(window)], capture_output=True, text=True,
                              env={**os.environ, "DISPLAY": self.display}).stdout
        left = int(re.search(r"Absolute upper-left X:\s+(-?\d+)", info).group(1))
        top = int(re.search(r"Absolute upper-left Y:\s+(-?\d+)", info).group(1))
        self._x("mousemove", str(left + 20), str(top + 20), "click", "1")

    def _early_answers(self, proc, window, bus):
        """Right after the box got the keyboard, Enter and a click on its default button
        answer nothing: the user may not even have seen it yet."""
        self._wait(lambda: self._focus() == window, "the box did not get the keyboard")
        seen = self._seen(proc, window, bus)
        x, y = self._button_place(proc, bus, "yes" if len(seen["buttons"]) > 1 else "ok")
        self._x("key", "Return")
        self._x("mousemove", str(x), str(y), "click", "1")
        time.sleep(0.2)
        if str(window) not in self._windows(proc.pid):
            raise AssertionError(f"box {seen['title']!r} answered a key or a click as it came up")

    def _next_window(self, proc):
        """The program's next mapped dialog window, or None once it has ended."""
        deadline = time.monotonic() + TIMEOUT
        while time.monotonic() < deadline:
            windows = self._windows(proc.pid)
            if windows:
                return int(sorted(windows)[0])
            if proc.poll() is not None:
                return None
            time.sleep(0.02)
        raise AssertionError(f"neither a box nor the end within {TIMEOUT}s")

    def _read_box(self, proc, window, bus):
        seen = self._seen(proc, window, bus)
        # The box must take the keyboard itself: the user types into it without clicking.
        deadline = time.monotonic() + TIMEOUT
        while int(self._x("getwindowfocus", check=False).strip() or 0) != window:
            if time.monotonic() > deadline:
                raise AssertionError(f"box {seen['title']!r} did not take the keyboard focus")
            time.sleep(0.02)
        self._check_on_top(window, seen)
        beeped = bus.ask(op="bells")["bells"] > 0
        # Ctrl+C copies the box even before its buttons answer.
        copy = self._copy(window)
        seen = self._settled(proc, bus, seen)
        if self.screenshot_dir:
            self._shots += 1
            name = re.sub(r"[^A-Za-z0-9]+", "-", seen["title"]).strip("-")
            path = os.path.join(self.screenshot_dir,
                                f"desktop-{self.label or os.getpid()}-{self._shots:03d}-{name}.png")
            subprocess.run(["import", "-silent", "-frame", "-window", str(window), path], check=True,
                           env={**os.environ, "DISPLAY": self.display})
        title, text, buttons = parse_copy(copy)
        # The buttons from left to right; the box's own order (the default first, as the
        # scenarios name them) is GTK's turned round: the default stands at the right end.
        shown = tuple(name for name, _, _ in sorted(seen["buttons"], key=lambda b: b[1]))
        if (title, buttons) != (seen["title"], shown):
            raise AssertionError(f"the copy ({title!r}, {buttons!r}) differs from the window "
                                 f"({seen['title']!r}, {shown!r})")
        return Box(title, text, seen["icon"], shown[::-1], beeped, copy=copy, window=self._window_facts(window),
                   shown=shown, texts=seen["texts"])

    @staticmethod
    def _box_when(proc, bus, ready, failure, seen=None):
        """The box as the accessibility interface shows it, once ready(box) holds."""
        deadline = time.monotonic() + TIMEOUT
        seen = seen or {}
        while not ready(seen):
            if time.monotonic() > deadline:
                raise AssertionError(failure)
            time.sleep(0.03)
            seen = bus.ask(op="box", pid=proc.pid)
        return seen

    def _seen(self, proc, window, bus):
        """The box once it shows its buttons."""
        return self._box_when(proc, bus, lambda box: box.get("buttons"),
                              f"the accessibility interface never showed the box of window {window}")

    def _check_on_top(self, window, seen):
        stacking = re.findall(r"0x[0-9a-f]+", self._root_property("_NET_CLIENT_LIST_STACKING"))
        if not stacking or int(stacking[-1], 16) != window:
            raise AssertionError(f"box {seen['title']!r} is not on top of the other windows")

    def _settled(self, proc, bus, seen):
        """The box once its buttons answer: a box ignores keys and clicks for a moment after
        it got the keyboard."""
        return self._box_when(proc, bus, lambda box: box.get("alive"),
                              f"the buttons of box {seen.get('title')!r} never came alive", seen)

    def _window_facts(self, window):
        """Whether the window asked to be modal and kept above, cannot be resized, sits in
        the middle of the screen, and has a window icon."""
        env = {**os.environ, "DISPLAY": self.display}
        props = subprocess.run(["xprop", "-id", str(window), "_NET_WM_STATE", "WM_NORMAL_HINTS"],
                               capture_output=True, text=True, env=env).stdout
        sizes = dict((kind, (w, h)) for kind, w, h in
                     re.findall(r"program specified (minimum|maximum) size: (\d+) by (\d+)", props))
        info = subprocess.run(["xwininfo", "-id", str(window)], capture_output=True, text=True, env=env).stdout
        number = lambda label: int(re.search(label + r":\s+(-?\d+)", info).group(1))
        screen = subprocess.run(["xdotool", "getdisplaygeometry"], capture_output=True, text=True,
                                env=env).stdout.split()
        centre_x = number("Absolute upper-left X") + number("Width") / 2
        centre_y = number("Absolute upper-left Y") + number("Height") / 2
        return {
            "modal": "_NET_WM_STATE_MODAL" in props,
            "above": "_NET_WM_STATE_ABOVE" in props,
            "fixed_size": "minimum" in sizes and sizes.get("minimum") == sizes.get("maximum"),
            "icon": self._icon_colour(window),
            # within the height of a title bar of the middle
            "centred": abs(centre_x - int(screen[0]) / 2) <= 40 and abs(centre_y - int(screen[1]) / 2) <= 40,
        }

    def _icon_colour(self, window):
        """The colour (RGB) of the window icon a third of the way down its middle, or None
        without one."""
        out = subprocess.run(["xprop", "-id", str(window), "-notype", "-f", "_NET_WM_ICON", "32c", "_NET_WM_ICON"],
                             capture_output=True, text=True, env={**os.environ, "DISPLAY": self.display}).stdout
        values = [int(v) for v in re.findall(r"\d+", out.partition("=")[2])]
        if len(values) < 3:
            return None
        width, height = values[0], values[1]
        pixel = values[2 + (height // 3) * width + width // 2]
        return f"#{pixel & 0xFFFFFF:06x}"

    @staticmethod
    def _wait(condition, failure):
        deadline = time.monotonic() + TIMEOUT
        while not condition():
            if time.monotonic() > deadline:
                raise AssertionError(failure)
            time.sleep(0.02)

    def _copy(self, window):
        """Presses Ctrl+C in the box and reads what it put on the clipboard."""
        env = {**os.environ, "DISPLAY": self.display}
        marker = f"no copy yet {time.monotonic()}"
        holder = subprocess.Popen(["xclip", "-quiet", "-selection", "clipboard", "-i"], stdin=subprocess.PIPE,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env, text=True)
        holder.stdin.write(marker)
        holder.stdin.close()
        try:
            # Only once the marker holds the clipboard can a copy not lose the race to it.
            self._wait(lambda: self._clipboard(env) == marker, "the clipboard never held the marker")
            self._x("key", "ctrl+c")
            self._wait(lambda: self._clipboard(env) not in (marker, None), "Ctrl+C put nothing on the clipboard")
            return self._clipboard(env)
        finally:
            if holder.poll() is None:
                holder.kill()
            holder.wait()

    @staticmethod
    def _clipboard(env):
        result = subprocess.run(["xclip", "-o", "-selection", "clipboard"], capture_output=True, env=env)
        return result.stdout.decode("utf-8", "replace") if result.returncode == 0 else None

    @staticmethod
    def _button_place(proc, bus, answer):
        """Where the button of an answer is: by its place in the box's own order (the button
        names are in the desktop's language), which stands from right to left on the screen."""
        buttons = sorted(bus.ask(op="box", pid=proc.pid).get("buttons", []), key=lambda b: b[1])[::-1]
        index = BUTTON_INDEX.get(len(buttons), {}).get(answer)
        if index is None:
            raise AssertionError(f"no button {answer!r} to click among {buttons!r}")
        return buttons[index][1], buttons[index][2]

    def _answer(self, proc, window, answer, bus):
        before = getattr(answer, "before", None)
        if callable(before):
            before()
        if answer in ("yes", "no", "cancel", "ok"):
            x, y = self._button_place(proc, bus, answer)
            self._x("mousemove", str(x), str(y))
            self._x("click", "1")
        elif answer == "enter":
            self._x("key", "Return")
        elif answer == "escape":
            self._x("key", "Escape")
        elif answer == "close":
            bus.ask(op="close", window=window)
        elif answer.startswith("key:"):
            self._x("key", *answer[4:].split())
        else:
            raise ValueError(f"unknown answer {answer!r}")
        self._wait(lambda: str(window) not in self._windows(proc.pid), f"the box stayed open after {answer!r}")
