"""The Windows face: the real morvalen.exe under Wine on Xvfb.

A test-only reader (win32/msgbox_reader.cpp, built by the windows preset) runs in the same
Wine prefix and reports each message box: its title, text, buttons and icon. Answers are real
key presses sent to the box's own X window (its mnemonic letter, Escape, Enter, Alt+F4) or a
click on a button without a mnemonic. The clock is set with libfaketime in LD_PRELOAD; the
wineserver and the reader run on the real clock. A run as another user gets a prefix of its
own, cloned from the round's prefix.
"""

import json
import os
import re
import select
import shutil
import signal
import subprocess
import tempfile
import time

from face import Box, Face, RunResult
from face_terminal import fake_clock_env, faketime_library
from harness import as_user, start_xvfb

WIN_EXE = os.environ.get("MORVALEN_WIN_EXE", "")
READER = os.environ.get("MORVALEN_WIN_READER", "")
WINE = shutil.which("wine64") or "/usr/lib/wine/wine64"
TIMEOUT = 30
# How long a box may stay after its answer before the answer counts as ignored.
IGNORED_AFTER = 3.0
KEYS = {"escape": "Escape", "enter": "Return", "close": "alt+F4"}
BUTTON_INDEX = {3: {"yes": 0, "no": 1, "cancel": 2}, 2: {"yes": 0, "no": 1}, 1: {"ok": 0}}


def windows_box(raw):
    """A message box as the reader reported it, in the faces' common form. A beep under Wine
    leaves no trace to read."""
    return Box(raw["title"].replace("\r\n", "\n"), (raw["text"] or "").replace("\r\n", "\n"),
               raw["icon"], tuple(b["text"].replace("&", "") for b in raw["buttons"]), None)


class Prefix:
    """One Wine prefix for one user, with its wineserver kept alive by the running reader."""

    def __init__(self, path, display, home, user=None, locale="en_US.UTF-8"):
        self.path, self.user = path, user
        self.env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": home,
                    "WINEPREFIX": path, "WINEDEBUG": "-all", "DISPLAY": display,
                    "WINEDLLOVERRIDES": "mscoree,mshtml=", "LC_ALL": locale}
        self.reader = None

    def create(self):
        self.wine("wineboot", "-i")
        self.configure()

    def configure(self):
        # Without a window manager, Wine would wait two seconds for one to withdraw every
        # window it hides; windows it does not hand to a window manager are hidden at once.
        self.wine("reg", "add", r"HKCU\Software\Wine\X11 Driver", "/v", "Managed", "/d", "N", "/f")

    def wine(self, *args):
        subprocess.run(as_user(self.user, [WINE, *args], {}), env=self.env, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=180)

    def clone_for(self, user, path, home):
        """A prefix of user's own, made of hard links to this one (the registry copied)."""
        def link(source, target):
            try:
                os.link(source, target)
            except FileNotFoundError:
                pass  # the running server's scratch files (reg*.tmp) come and go meanwhile

        # The running server of this prefix lives in "wineserver" and saves the registry
        # through temporary files: neither belongs in the clone.
        shutil.copytree(self.path, path, symlinks=True, copy_function=link,
                        ignore=lambda folder, names: [
                            n for n in names if folder == self.path and
                            (n == "wineserver" or n.endswith(".tmp"))])
        for name in os.listdir(path):
            if name.endswith(".reg"):
                os.unlink(os.path.join(path, name))
                shutil.copy2(os.path.join(self.path, name), os.path.join(path, name))
        subprocess.run(["chown", "-R", f"{user}:{user}", path, home], check=True)
        clone = Prefix(path, self.env["DISPLAY"], home, user)
        clone.configure()  # the registry on disk may not hold it yet
        return clone

    def start(self, reader):
        # Started without the fake clock, so the wineserver it brings up keeps the real one.
        self.reader = subprocess.Popen(as_user(self.user, [WINE, reader], {}), env=self.env,
                                       stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                       stderr=subprocess.DEVNULL, cwd=self.env["HOME"])
        self.next_box(0, 0, timeout=120)  # waits until Wine is up

    def focus(self, hwnd):
        if not self.ask(f"focus {hwnd}")["focused"]:
            raise AssertionError(f"box {hwnd} could not be brought to the foreground")

    def next_box(self, last, ms, timeout=TIMEOUT):
        return self.ask(f"next {last} {ms}", timeout)

    def ask(self, command, timeout=TIMEOUT):
        self.reader.stdin.write(f"{command}\n".encode())
        self.reader.stdin.flush()
        deadline = time.monotonic() + timeout
        while True:
            ready, _, _ = select.select([self.reader.stdout], [], [], deadline - time.monotonic())
            line = self.reader.stdout.readline() if ready else b""
            if not line:
                raise AssertionError("the message box reader did not answer")
            if line.startswith(b"{"):  # Wine may say something of its own first
                return json.loads(line)

    def stop(self):
        if self.reader:
            try:
                self.reader.stdin.close()
                self.reader.wait(timeout=10)
            except (OSError, subprocess.TimeoutExpired):
                self.reader.kill()
        subprocess.run(as_user(self.user, ["wineserver", "-k"], {}), env=self.env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def xdotool(display, *args):
    subprocess.run(["xdotool", *args], check=True, timeout=10, stdout=subprocess.DEVNULL,
                   env=dict(os.environ, DISPLAY=display))


class WindowsFace(Face):
    name = "windows"

    def __init__(self):
        self.screenshot_dir = os.environ.get("MORVALEN_SCREENSHOTS") or None
        self.label = "box"
        self.shots = 0
        self.root = self.xvfb = self.display = None
        self.prefixes = {}

    def available(self):
        for what, path in (("MORVALEN_WIN_EXE", WIN_EXE), ("MORVALEN_WIN_READER", READER)):
            if not path or not os.path.exists(path):
                return False, f"{what} does not name a built file"
        for tool in ("Xvfb", "xdotool", "setpriv", "wineserver", "xterm"):
            if not shutil.which(tool):
                return False, f"{tool} is not installed"
        if not os.path.exists(WINE):
            return False, "wine64 is not installed"
        if not faketime_library():
            return False, "libfaketime is not installed"
        if self.screenshot_dir and not shutil.which("import"):
            return False, "screenshots need ImageMagick's import"
        return True, ""

    def start_round(self):
        try:
            self._start_round()
        except BaseException:
            self.end_round()
            raise

    def _start_round(self):
        self.root = tempfile.mkdtemp(prefix="morvalen-wine-")
        os.chmod(self.root, 0o755)
        # Another user's prefix may not reach into the checkout (a private clone folder).
        self.reader_exe = shutil.copy(READER, self.root)
        self.xvfb, self.display = start_xvfb("1280x1024x24")
        home = os.path.join(self.root, "home")
        os.mkdir(home)
        prefix = self.prefixes[None] = Prefix(os.path.join(self.root, "prefix"), self.display, home)
        prefix.create()
        prefix.start(self.reader_exe)
        if self.screenshot_dir:
            os.makedirs(self.screenshot_dir, exist_ok=True)

    def end_round(self):
        for prefix in self.prefixes.values():
            prefix.stop()
        self.prefixes = {}
        if self.xvfb:
            self.xvfb.terminate()
            self.xvfb.wait(timeout=10)
        if self.root:
            shutil.rmtree(self.root, ignore_errors=True)

    def prefix_for(self, user):
        if user not in self.prefixes:
            home = os.path.join(self.root, f"home-{user}")
            os.mkdir(home)
            prefix = self.prefixes[user] = self.prefixes[None].clone_for(
                user, os.path.join(self.root, f"prefix-{user}"), home)
            prefix.start(self.reader_exe)
        return self.prefixes[user]

    def install(self, program_dir, exe_name="morvalen"):
        shutil.copy2(WIN_EXE, os.path.join(program_dir, exe_name + ".exe"))

    @staticmethod
    def format_date(value, with_time=False, locale=None):
        """Wine's short dates: en-US M/d/yyyy, German d.M.yyyy; hour tasks add HH:MM."""
        if locale and locale.startswith("de_"):
            text = f"{value.day}.{value.month}.{value.year}"
        else:
            text = f"{value.month}/{value.day}/{value.year}"
        return text + value.strftime(" %H:%M") if with_time else text

    @staticmethod
    def format_path(path):
        return "Z:" + path.replace("/", "\\")

    def prefix_for_locale(self, locale):
        """A prefix made in locale from the start. Wine keeps the user's locale settings in
        the prefix's registry and rewrites them whenever a process starts in another locale,
        so runs that switch locales in one prefix could see the other one's date forms."""
        if locale not in self.prefixes:
            home = os.path.join(self.root, f"home-{locale}")
            os.mkdir(home)
            prefix = Prefix(os.path.join(self.root, f"prefix-{locale}"), self.display, home,
                            locale=locale)
            prefix.create()
            prefix.start(self.reader_exe)
            self.prefixes[locale] = prefix
        return self.prefixes[locale]

    def run(self, program_dir, answers, args=(), clock=None, env=None, user=None, cwd=None,
            exe_name="morvalen", typing=None, keyboard_stays=True):
        """Plays one run. typing: a sentence the user types into a terminal window (xterm on
        the same X server, running `cat > file`) that has the keyboard while the first box
        comes up: the box must answer nothing, and leave the keyboard there unless
        keyboard_stays is false."""
        terminal = self._terminal() if typing is not None else None
        try:
            return self._run(program_dir, answers, args, clock, env, user, cwd, exe_name, typing, terminal,
                             keyboard_stays)
        finally:
            if terminal:
                terminal[0].kill()
                terminal[0].wait()
                shutil.rmtree(terminal[2], ignore_errors=True)

    def _terminal(self):
        folder = tempfile.mkdtemp(prefix="morvalen-typed-")
        path = os.path.join(folder, "typed.txt")
        proc = subprocess.Popen(["xterm", "-geometry", "110x45+0+0", "-e", "sh", "-c", 'exec cat > "$0"', path],
                                env=dict(os.environ, DISPLAY=self.display), stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        deadline = time.monotonic() + TIMEOUT
        window = ""
        while not window or not os.path.exists(path):
            if time.monotonic() > deadline:
                raise AssertionError("the terminal window did not come up")
            time.sleep(0.05)
            window = self._x("search", "--onlyvisible", "--pid", str(proc.pid)).split()
            window = window[0] if window else ""
        xdotool(self.display, "windowfocus", "--sync", window)
        return proc, window, folder

    def _x(self, *args):
        return subprocess.run(["xdotool", *args], capture_output=True, text=True, timeout=10,
                              env=dict(os.environ, DISPLAY=self.display)).stdout.strip()

    def _typed_elsewhere(self, prefix, box, typer, typing, terminal, program_dir, keyboard_stays):
        """The first box came while the user typed into the terminal: nothing is answered, and
        (keyboard_stays) it leaves the keyboard there, so that the terminal gets every letter."""
        ini = os.path.join(program_dir, "morvalen.ini")
        with open(ini, "rb") as f:
            settings = f.read()
        typer.wait(timeout=TIMEOUT)
        xdotool(self.display, "key", "Return")
        path = os.path.join(terminal[2], "typed.txt")
        deadline = time.monotonic() + TIMEOUT
        while keyboard_stays:
            with open(path, encoding="utf-8", errors="replace") as f:
                typed = f.read()
            if typed == typing + "\n":
                break
            if time.monotonic() > deadline:
                raise AssertionError(f"the terminal did not get every letter typed: {typed!r} for {typing!r}")
            time.sleep(0.05)
        if keyboard_stays and self._x("getwindowfocus") != terminal[1]:
            raise AssertionError(f"box {box['title']!r} took the keyboard from the terminal")
        time.sleep(0.3)  # the last keys have arrived
        self._still_shown(prefix, box, "the typing answered box")
        with open(ini, "rb") as f:
            if f.read() != settings:
                raise AssertionError("the typing changed the settings file")
        if os.path.exists(os.path.join(program_dir, "trace.txt")):
            raise AssertionError("the typing started a task's command")

    def _early_answers(self, prefix, box):
        """Right after the box came to the front, Enter and a click on its default button
        answer nothing."""
        prefix.focus(box["hwnd"])
        xdotool(self.display, "windowfocus", "--sync", str(box["xid"]))
        xdotool(self.display, "key", "Return")
        button = box["buttons"][0]
        xdotool(self.display, "mousemove", str(button["x"]), str(button["y"]), "click", "1")
        time.sleep(0.2)
        self._still_shown(prefix, box, "a key or a click as it came up answered box")

    @staticmethod
    def _still_shown(prefix, box, failure):
        reply = prefix.next_box(box["hwnd"], 100)
        if reply.get("box") is not None or not reply.get("alive"):
            raise AssertionError(f"{failure} {box['title']!r}: {reply!r}")

    def _run(self, program_dir, answers, args, clock, env, user, cwd, exe_name, typing, terminal,
             keyboard_stays):
        locale = (env or {}).get("LC_ALL")
        if locale and locale != self.prefixes[None].env["LC_ALL"]:
            if user is not None:
                raise AssertionError("a scenario in another locale runs as the usual user")
            prefix = self.prefix_for_locale(locale)
        else:
            prefix = self.prefix_for(user)
        full_env = {**prefix.env, **fake_clock_env(clock), **(env or {})}
        exe = os.path.join(program_dir, exe_name + ".exe")
        cmd = as_user(user, [WINE, exe, *args], full_env)
        proc = subprocess.Popen(cmd, env=full_env, cwd=cwd or program_dir,
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL, start_new_session=True)
        answers = list(answers)
        boxes, last, answered_at = [], None, 0.0
        deadline = time.monotonic() + TIMEOUT
        typer = None
        if typing is not None:
            typer = subprocess.Popen(["xdotool", "type", "--delay", "40", typing],
                                     env=dict(os.environ, DISPLAY=self.display))
        try:
            while True:
                reply = prefix.next_box(last["hwnd"] if last else 0, 150)
                box = reply.get("box")
                if box is None and reply["alive"] and time.monotonic() - answered_at > IGNORED_AFTER:
                    box = last  # the answer was ignored: the same box is still asking
                if box is not None:
                    if typer and not boxes:
                        self._typed_elsewhere(prefix, box, typer, typing, terminal, program_dir, keyboard_stays)
                    if typer and box is not last:
                        self._early_answers(prefix, box)
                    boxes.append(windows_box(box))
                    if not answers:
                        raise AssertionError(f"unexpected box {boxes[-1]!r}; boxes so far {boxes[:-1]!r}")
                    self._answer(prefix, box, answers.pop(0))
                    last, answered_at = box, time.monotonic()
                elif proc.poll() is not None and not reply["alive"]:
                    break
                if time.monotonic() > deadline:
                    raise AssertionError(f"the run did not end within {TIMEOUT}s; boxes {boxes!r}")
        except BaseException:
            os.killpg(proc.pid, signal.SIGKILL)
            proc.wait()
            raise
        finally:
            if typer:
                if typer.poll() is None:
                    typer.kill()
                typer.wait()
        return RunResult(boxes, proc.returncode)

    @staticmethod
    def _bring_to_front(prefix, box):
        """Makes the box the foreground window until its buttons answer, as a user clicks a
        box again that a started program's window came in front of."""
        for _ in range(8):
            prefix.focus(box["hwnd"])
            if prefix.ask(f"ready {box['hwnd']} 1500")["ready"]:
                return
        raise AssertionError(f"the buttons of box {box['title']!r} never came alive")

    def _answer(self, prefix, box, token):
        if getattr(token, "before", None):
            token.before()
        xid = str(box["xid"])
        # Keys go to the box's own X window, once Wine has made it the active window too
        # (a started console program may have taken the foreground meanwhile), and once its
        # buttons answer: a box ignores keys and clicks for a moment after it came up.
        self._bring_to_front(prefix, box)
        self._screenshot(box)
        if token in KEYS or token.startswith("key:"):
            xdotool(self.display, "windowfocus", "--sync", xid)
            xdotool(self.display, "key", *(token[4:].split() if token.startswith("key:") else [KEYS[token]]))
            return
        index = BUTTON_INDEX.get(len(box["buttons"]), {}).get(token)
        if index is None:
            raise AssertionError(f"no button for {token!r} in {box['buttons']!r}")
        button = box["buttons"][index]
        mnemonic = re.search(r"&(\w)", button["text"])
        if mnemonic:
            xdotool(self.display, "windowfocus", "--sync", xid)
            xdotool(self.display, "key", mnemonic.group(1).lower())
        else:
            xdotool(self.display, "mousemove", str(button["x"]), str(button["y"]), "click", "1")

    def _screenshot(self, box):
        if not self.screenshot_dir:
            return
        # The reader reports a box once it is readable; its text may still be painting.
        time.sleep(0.3)
        self.shots += 1
        name = re.sub(r"[^A-Za-z0-9]+", "-", f"{self.label}-{box['title']}").strip("-")
        path = os.path.join(self.screenshot_dir, f"windows-{self.shots:03d}-{name}.png")
        subprocess.run(["import", "-display", self.display, "-window", str(box["xid"]), path],
                       check=True, timeout=20)
