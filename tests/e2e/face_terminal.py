"""The terminal face: the Linux executable in a pseudo-terminal, answered line by line."""

import glob
import os
import re
import shutil

import harness
from face import Box, Face, RunResult

EXE = os.environ.get("MORVALEN_EXE", "")
# The line typed for each answer token; "close" is the end of input.
LINES = {"yes": "y", "no": "n", "cancel": "c", "ok": "", "enter": "", "escape": "\x1b"}
DISMISSED = re.compile(r"((?:\[OK\] |\[Yes/No\] |\[Yes/No/Cancel\] )(?:\([^()\n]*\) )?)\n\n")


def faketime_library():
    found = sorted(glob.glob("/usr/lib/*/faketime/libfaketime.so.1"))
    return found[0] if found else None


def fake_clock_env(clock):
    """The environment that makes a program see clock as now (libfaketime, clock running)."""
    if clock is None:
        return {}
    return {"LD_PRELOAD": faketime_library() or "",
            "FAKETIME": clock.strftime("@%Y-%m-%d %H:%M:%S"),
            "FAKETIME_DONT_FAKE_MONOTONIC": "1", "NO_FAKE_STAT": "1"}


def terminal_box(raw_box):
    """A box as the terminal printed it (harness.PrintedBox), in the faces' common form."""
    return Box(raw_box.title, raw_box.prompt, raw_box.icon,
               tuple(raw_box.buttons.strip("[]").split("/")), raw_box.beeped)


class TerminalFace(Face):
    name = "terminal"
    screenshot_dir = None

    def available(self):
        if not EXE or not os.path.exists(EXE):
            return False, "MORVALEN_EXE does not name the built Linux executable"
        if not faketime_library():
            return False, "libfaketime is not installed"
        return True, ""

    def install(self, program_dir, exe_name="morvalen"):
        shutil.copy2(EXE, os.path.join(program_dir, exe_name))

    def run(self, program_dir, answers, args=(), clock=None, env=None, user=None, cwd=None,
            exe_name="morvalen", typing=None, keyboard_stays=True):
        if typing is not None:
            raise ValueError("the terminal is itself the window typed in: no typing elsewhere")
        full_env = fake_clock_env(clock)
        full_env.update(env or {})
        session = harness.Session(os.path.join(program_dir, exe_name), args, env=full_env,
                                  cwd=cwd, user=user)
        answers = list(answers)
        while True:
            box = session.next_box()
            if box is None:
                break
            if not answers:
                session.kill()
                raise AssertionError(f"unexpected box {box!r}; boxes so far {session.boxes!r}")
            token = answers.pop(0)
            if getattr(token, "before", None):
                token.before()
            if token == "close":
                session.close_input()
                # The input stays at its end: every later box is dismissed at once.
                self._dismissed(session, session.drain())
                break
            session.answer(LINES[token])
        return RunResult([terminal_box(b) for b in session.boxes], session.exit_code, session.output)

    @staticmethod
    def _dismissed(session, rest):
        # After the first box's "\n\n", each later box ends with its answer line and "\n\n".
        rest = rest[2:] if rest.startswith("\n\n") else rest
        pieces = DISMISSED.split(rest)
        if pieces[-1].strip():
            raise AssertionError(f"output after the last box: {pieces[-1]!r}")
        for text, marker in zip(pieces[0::2], pieces[1::2]):
            session.boxes.append(harness.PrintedBox((text + marker).lstrip("\n")))
