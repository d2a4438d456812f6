"""What every face of the scenario table is: the contract test_scenarios.py plays through.

A face starts the real program in one way of asking (a terminal, the desktop dialogs, the
Windows message boxes under Wine), answers each box it shows with the scenario's answer
tokens and reads the box back. To add a face, subclass Face in a face_<name>.py, fill in
what is marked, and give it a class in test_scenarios.py and a test in tests/CMakeLists.txt.

Answer tokens: "yes", "no", "cancel", "ok" (that button), "enter", "escape", "close" (the
window's close button, or the end of input); the window faces also take "key:<keys>", keys
pressed in xdotool's notation ("key:alt+n"). A token may carry a callable `before`, to be
called right before it is given (to wait for a started command, say).
"""

from dataclasses import dataclass, field
from typing import Optional


@dataclass(frozen=True)
class Box:
    """One box: as a face saw it, or as the scenario table expects it. icon: "error",
    "question", "warning", "information" or None. beeped: None where the face cannot hear
    the beep (or the table does not check it)."""
    title: str
    text: str
    icon: Optional[str]
    buttons: tuple
    beeped: Optional[bool] = False
    # The desktop's extras: the box's Ctrl+C text, what the window manager was told, the
    # button names from left to right as on the screen (buttons is the box's own order, the
    # default first), and the texts the accessibility interface reads outside the buttons.
    copy: Optional[str] = field(default=None, repr=False, compare=False)
    window: Optional[dict] = field(default=None, repr=False, compare=False)
    shown: Optional[tuple] = field(default=None, repr=False, compare=False)
    texts: Optional[list] = field(default=None, repr=False, compare=False)


@dataclass
class RunResult:
    """One run: the boxes in order, the exit code, and what it printed (None where the face
    cannot see it)."""
    boxes: list
    exit_code: int
    output: Optional[str] = None


def linux_date(value, with_time=False):
    """How the Linux build writes a date: ISO 8601 in every locale, hour tasks with the time."""
    return value.strftime("%Y-%m-%d %H:%M" if with_time else "%Y-%m-%d")


class Face:
    name = None  # "terminal", "desktop", "windows": the key of a difference in the table
    # The scenario being played, set before each run (a face names screenshots after it).
    label = None

    def available(self):
        """(True, "") when the face can run here, else (False, why)."""
        raise NotImplementedError

    def start_round(self):
        """Called once before the first scenario (a display, a Wine prefix)."""

    def end_round(self):
        """Called once after the last scenario."""

    def install(self, program_dir, exe_name="morvalen"):
        """Puts the program into program_dir under exe_name (and what it needs beside it)."""
        raise NotImplementedError

    @staticmethod
    def format_date(value, with_time=False, locale=None):
        """A date (with its time for hour tasks) as the program writes it in locale (None:
        the face's own); by default the Linux build's, which is the same in every locale."""
        return linux_date(value, with_time)

    @staticmethod
    def format_path(path):
        """A path of this machine as the program shows it."""
        return path

    def run(self, program_dir, answers, args=(), clock=None, env=None, user=None, cwd=None,
            exe_name="morvalen", typing=None, keyboard_stays=True):
        """Starts program_dir/exe_name with args and answers its boxes with answers, in order.
        clock: the datetime the program sees as now (None: the real clock); env: variables
        added to the run's environment; user: the uid to run as (None: this one); cwd: the
        working directory. typing (the window faces): a sentence the user types into a
        terminal window that has the keyboard while the first box comes up; the face checks
        that nothing was answered or changed meanwhile and, with keyboard_stays, that the
        terminal got every letter. Returns a RunResult once the program has ended."""
        raise NotImplementedError

