"""Drives the real Morvalen executable in a pseudo-terminal, the way a user answers its boxes.

Each test copies the executable into a fresh folder (its program directory), writes the
settings file there, starts it in a pty and answers every box it shows. A box on the
terminal is a title line (with the icon kind in brackets), the prompt, and one answer line
such as "[Yes/No/Cancel] (y, n, c) "; the program then waits for one line of input.
"""

import datetime
import os
import re
import pty
import select
import shutil
import signal
import subprocess
import tempfile
import termios
import time
import unittest

EXE = os.environ.get("MORVALEN_EXE", "")
SAMPLE = os.environ.get("MORVALEN_SAMPLE", "")
# The answer line: the buttons, and for a question the letters it takes ("(j/y, n, c) ").
ANSWER_LINE = re.compile(r"(\[(?:OK|Yes/No|Yes/No/Cancel)\] )(\([^()\n]*\) )?\Z")
TIMEOUT = 20
# The exit code of a sanitizer finding in the checked build (tests/sanitize/options.cpp).
SANITIZER_EXIT = 86


def as_user(user, cmd, env):
    """cmd run as user (a uid) when given. A preloaded library (the fake clock) is handed on
    only to the program itself: loaded into setpriv, it would set up its state as root."""
    if user is None:
        return cmd
    preloaded = [f"{k}={env.pop(k)}" for k in list(env)
                 if k == "LD_PRELOAD" or k.startswith("FAKETIME") or k == "NO_FAKE_STAT"]
    return ["setpriv", f"--reuid={user}", f"--regid={user}", "--clear-groups", "env", *preloaded, *cmd]


def start_xvfb(screen, extra=(), **popen):
    """A private Xvfb server on a display number it picks itself: (process, ":N"). screen is
    its size and depth (1280x800x24); extra are more server options, popen more of Popen's."""
    read_fd, write_fd = os.pipe()
    try:
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", screen,
                                 "-nolisten", "tcp", *extra], pass_fds=(write_fd,),
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, **popen)
    finally:
        os.close(write_fd)
    with os.fdopen(read_fd, "rb") as f:
        number = f.readline()
    if not number.endswith(b"\n"):
        xvfb.kill()
        xvfb.wait()
        raise RuntimeError("Xvfb did not start")
    return xvfb, ":" + number.decode().strip()


class PrintedBox:
    """A box as the terminal printed it; buttons is its answer line ("[Yes/No]")."""

    def __init__(self, raw):
        self.beeped = raw.startswith("\a")
        raw = raw.lstrip("\a")
        self.accepts = None
        line = ANSWER_LINE.search(raw)
        if line:
            self.buttons = line.group(1).strip()
            self.accepts = line.group(2).strip() if line.group(2) else None
            raw = raw[: line.start()]
        head, _, prompt = raw.partition("\n")
        self.title, self.icon = head, None
        if head.endswith("]") and " [" in head:
            self.title, _, icon = head.rpartition(" [")
            self.icon = icon[:-1]
        # The prompt's CR LF breaks arrive as line breaks; the last one closes the prompt.
        self.prompt = prompt[:-1] if prompt.endswith("\n") else prompt

    def __repr__(self):
        return f"PrintedBox({self.title!r}, {self.icon!r}, {self.buttons!r}, {self.prompt!r})"


class Session:
    """One run of the program in a pty. answers: the lines to type, one per box, in order."""

    def __init__(self, exe, args=(), env=None, cwd=None, user=None):
        self.boxes = []
        self.output = ""
        full_env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": cwd or "/tmp",
                    "LC_ALL": "C.UTF-8", "TERM": "dumb"}
        full_env.update(env or {})
        cmd = as_user(user, [exe, *args], full_env)
        self.pid, self.fd = pty.fork()
        if self.pid == 0:  # child: a quiet terminal without echo or output translation
            try:
                attrs = termios.tcgetattr(0)
                attrs[1] &= ~termios.OPOST
                attrs[3] &= ~termios.ECHO
                termios.tcsetattr(0, termios.TCSANOW, attrs)
                if cwd:
                    os.chdir(cwd)
                os.execvpe(cmd[0], cmd, full_env)
            finally:
                os._exit(127)
        self._buffer = ""
        self.exit_code = None

    def _read(self, timeout):
        ready, _, _ = select.select([self.fd], [], [], timeout)
        if not ready:
            return None
        try:
            data = os.read(self.fd, 65536)
        except OSError:
            return b""
        return data

    def next_box(self):
        """The next box shown, or None once the program has ended."""
        deadline = time.monotonic() + TIMEOUT
        while True:
            if ANSWER_LINE.search(self._buffer):
                box = PrintedBox(self._buffer.lstrip("\n"))
                self.output += self._buffer
                self._buffer = ""
                self.boxes.append(box)
                return box
            left = deadline - time.monotonic()
            if left <= 0:
                os.kill(self.pid, signal.SIGKILL)
                raise AssertionError(f"no box within {TIMEOUT}s; output so far: {self._buffer!r}")
            data = self._read(left)
            if data is None:
                continue
            if data == b"":
                self.output += self._buffer
                self._finish()
                return None
            self._buffer += data.decode("utf-8", "replace")

    def drain(self):
        """Everything the program prints until it ends, read without answering."""
        deadline = time.monotonic() + TIMEOUT
        while time.monotonic() < deadline:
            data = self._read(deadline - time.monotonic())
            if data == b"":
                rest, self._buffer = self._buffer, ""
                self.output += rest
                self._finish()
                return rest
            if data:
                self._buffer += data.decode("utf-8", "replace")
        os.kill(self.pid, signal.SIGKILL)
        raise AssertionError(f"program did not end; output: {self._buffer!r}")

    def kill(self):
        os.kill(self.pid, signal.SIGKILL)

    def answer(self, line):
        os.write(self.fd, (line + "\n").encode())

    def close_input(self):
        """The end of input, as when the terminal goes away: ^D on an empty line."""
        os.write(self.fd, b"\x04")

    def _finish(self):
        _, status = os.waitpid(self.pid, 0)
        os.close(self.fd)
        self.exit_code = os.waitstatus_to_exitcode(status)
        if self.exit_code == SANITIZER_EXIT:
            raise AssertionError(f"sanitizer finding; output: {self.output}")

    def run(self, answers):
        """Answers the boxes in turn; returns all boxes. More boxes than answers fail."""
        answers = list(answers)
        while True:
            box = self.next_box()
            if box is None:
                return self.boxes
            if not answers:
                os.kill(self.pid, signal.SIGKILL)
                raise AssertionError(f"unexpected box {box!r}; boxes so far {self.boxes!r}")
            self.answer(answers.pop(0))


class MorvalenTestCase(unittest.TestCase):
    """A test with its own program directory holding a copy of the executable."""

    exe_name = "morvalen"

    def setUp(self):
        if not EXE or not os.path.exists(EXE):
            self.fail("MORVALEN_EXE must name the built executable")
        self.dir = tempfile.mkdtemp(prefix="morvalen-e2e-")
        os.chmod(self.dir, 0o755)
        self.exe = os.path.join(self.dir, self.exe_name)
        shutil.copy2(EXE, self.exe)
        self.ini = os.path.join(self.dir, "morvalen.ini")
        # The working directory differs from the program directory, as in real use.
        self.cwd = tempfile.mkdtemp(prefix="morvalen-cwd-")

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)
        shutil.rmtree(self.cwd, ignore_errors=True)

    def write_ini(self, text, newline="\n"):
        with open(self.ini, "wb") as f:
            f.write(text.replace("\n", newline).encode("utf-8"))

    def read_ini(self):
        with open(self.ini, "rb") as f:
            return f.read()

    def start(self, args=(), **kw):
        kw.setdefault("cwd", self.cwd)
        return Session(self.exe, args, **kw)

    def run_program(self, answers=(), args=(), **kw):
        session = self.start(args, **kw)
        boxes = session.run(answers)
        self.assertEqual(session.exit_code, 0, session.output)
        return boxes


def today():
    return datetime.date.today()


def wait_for_file(path, lines=1, timeout=10):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if os.path.exists(path):
            with open(path) as f:
                if len(f.read().splitlines()) >= lines:
                    break
        time.sleep(0.02)
    time.sleep(0.2)
    if not os.path.exists(path):
        return []
    with open(path) as f:
        return f.read().splitlines()
