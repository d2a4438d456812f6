"""Plays the scenario table through every face: TerminalScenarios, DesktopScenarios and
WindowsScenarios. One test per scenario; ctest runs one class per face. What a face must do
is face.py.

A face that cannot run here is skipped with its reason, except in CI (CI=true), where that
is a failure, so that nothing is silently left out.
"""

import atexit
import calendar
import datetime
import functools
import os
import shutil
import sys
import tempfile
import time
import unittest

import scenarios
from harness import wait_for_file
from scenarios import COMMANDS, FIXTURES, SCENARIOS, SecondRun, Wait


class Token(str):
    """An answer token with a step to take right before it is given."""

    def __new__(cls, text, before=None):
        token = super().__new__(cls, text)
        token.before = before
        return token


def add_months(day, months):
    month = day.month - 1 + months
    year, month = day.year + month // 12, month % 12 + 1
    return day.replace(year=year, month=month, day=min(day.day, calendar.monthrange(year, month)[1]))


class Place:
    """A path as the program shows it; {dir:name} is a file in that directory."""

    def __init__(self, face, path):
        self.face, self.path = face, path

    def __format__(self, format_spec):
        return self.face.format_path(os.path.join(self.path, format_spec) if format_spec else self.path)


class Commands:
    def __init__(self, values, platform):
        self.values, self.platform = values, platform

    def __format__(self, name):
        return COMMANDS[self.platform][name].format_map(self.values)


@functools.lru_cache(maxsize=None)
def plain_exec():
    """The helper that starts task commands without the fake clock, copied to a short path
    that every user may run (a command line must stay within the value buffer, and the
    checkout may lie in a private folder)."""
    built = os.environ.get("MORVALEN_PLAIN_EXEC")
    if not built:
        raise AssertionError("MORVALEN_PLAIN_EXEC must name the built helper")
    folder = tempfile.mkdtemp(prefix="mv-")
    os.chmod(folder, 0o755)
    atexit.register(shutil.rmtree, folder, ignore_errors=True)
    return shutil.copy(built, os.path.join(folder, "plain_exec"))


class PlainExec:
    """{plain_exec}: looked for only where a Linux command names it."""

    def __format__(self, format_spec):
        return plain_exec()


class Values(dict):
    """The placeholders of one scenario on one face (see scenarios.py)."""

    def __init__(self, face, scenario, program_dir, cwd):
        super().__init__()
        self.face, self.scenario = face, scenario
        self.now = scenario.clock or datetime.datetime.now()
        self.update(dir=Place(face, program_dir), cwd=Place(face, cwd),
                    ini=Place(face, os.path.join(program_dir, "morvalen.ini")),
                    command=Commands(self, "windows" if face.name == "windows" else "posix"),
                    plain_exec=PlainExec())

    def date(self, value, with_time=False):
        return self.face.format_date(value, with_time, locale=self.scenario.locale)

    def __missing__(self, key):
        unit, sign, count = key.partition("+") if "+" in key else key.partition("-")
        n = int(count) * (1 if sign == "+" else -1)
        if unit == "day":
            return self.date(self.now.date() + datetime.timedelta(days=n))
        if unit == "month":
            return self.date(add_months(self.now.date(), n))
        if unit == "hour":
            return self.date(self.now + datetime.timedelta(hours=n), with_time=True)
        raise KeyError(key)

    def fill(self, text):
        return text.format_map(self)


def expected_boxes(boxes, values):
    return [(values.fill(b.title), values.fill(b.text), b.icon, tuple(b.buttons), b.beeped)
            for b in boxes]


def shown_boxes(result, expected):
    """The boxes as shown; where the face or the table cannot tell the beep, the table's."""
    out = []
    for i, b in enumerate(result.boxes):
        want = expected[i][4] if i < len(expected) else None
        beeped = b.beeped if b.beeped is not None and want is not None else want
        out.append((b.title, b.text, b.icon, tuple(b.buttons), beeped))
    return out


def wait_for_start(path, text, timeout=10):
    def wait():
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            try:
                with open(path) as f:
                    if f.read().startswith(text):
                        time.sleep(0.05)
                        return
            except OSError:
                pass
            time.sleep(0.02)
    return wait


class ScenarioCase(unittest.TestCase):
    face_class = None
    face = None

    @classmethod
    def setUpClass(cls):
        face = cls.face_class()
        ok, why = face.available()
        if not ok:
            if os.environ.get("CI") == "true":
                raise AssertionError(f"the {face.name} face cannot run in CI: {why}")
            raise unittest.SkipTest(f"{face.name} face unavailable: {why}")
        cls.started = time.monotonic()
        face.start_round()
        cls.face = face

    @classmethod
    def tearDownClass(cls):
        if cls.face:
            cls.face.end_round()
            print(f"\n{cls.face.name} round: {time.monotonic() - cls.started:.1f} s",
                  file=sys.stderr)

    def play(self, scenario):
        face = self.face
        s = scenario.for_face(face.name)
        program_dir = tempfile.mkdtemp(prefix="morvalen-e2e-")
        cwd = tempfile.mkdtemp(prefix="morvalen-cwd-")
        self.addCleanup(shutil.rmtree, program_dir, True)
        self.addCleanup(shutil.rmtree, cwd, True)
        for d in (program_dir, cwd):
            os.chmod(d, 0o755)
        exe_name = s.exe_name or "morvalen"
        face.install(program_dir, exe_name)
        values = Values(face, s, program_dir, cwd)
        ini = os.path.join(program_dir, "morvalen.ini")
        written = None
        if s.ini is not None:
            written = scenarios.encoded(values.fill(s.ini), s.encoding)
            with open(ini, "wb") as f:
                f.write(written)
        for fixture in s.fixtures:
            FIXTURES[fixture](program_dir)
        env = {"LC_ALL": s.locale} if s.locale else {}
        run = dict(clock=s.clock, env=env, user=s.user, cwd=cwd, exe_name=exe_name,
                   typing=s.typing, keyboard_stays=s.keyboard_stays)
        second = dict(clock=s.clock, env=env, user=s.user, cwd=cwd, exe_name=exe_name, args=s.args)
        answers, befores = [], []
        for a in s.answers:
            if isinstance(a, Wait):
                befores.append(wait_for_start(os.path.join(program_dir, a.name), a.text))
            elif isinstance(a, SecondRun):
                befores.append(lambda: self.second_run(face, program_dir, second))
            else:
                steps = befores
                answers.append(Token(a, (lambda steps=steps: [step() for step in steps]) if steps else None))
                befores = []
        face.label = s.name
        result = face.run(program_dir, answers, args=s.args, **run)

        expected = expected_boxes(s.boxes, values)
        self.assertEqual(shown_boxes(result, expected), expected)
        self.assertEqual(result.exit_code, 0)
        if not s.boxes and result.output is not None:
            if s.prints is None:
                self.assertEqual(result.output, "")  # a silent run prints nothing at all
            else:
                self.assertTrue(result.output.startswith(s.prints), result.output)
        if s.after is None:
            self.assertFalse(os.path.exists(ini))
        else:
            with open(ini, "rb") as f:
                now = f.read()
            want = written if s.after == "unchanged" else scenarios.encoded(values.fill(s.after), s.encoding)
            self.assertEqual(now, want)
        if s.trace is not None:
            trace = wait_for_file(os.path.join(program_dir, "trace.txt"), len(s.trace))
            self.assertEqual(trace, s.trace)
        if s.absent:
            time.sleep(0.5)
            for name in s.absent:
                self.assertFalse(os.path.exists(os.path.join(program_dir, name)), name)
        if s.rerun is not None:
            again = face.run(program_dir, [], **run)
            self.assertEqual(shown_boxes(again, []), expected_boxes(s.rerun, values))


    def second_run(self, face, program_dir, run):
        result = face.run_while_asking(program_dir, **run)
        self.assertEqual((result.boxes, result.exit_code), ([], 0))
        if result.output is not None:
            ini = os.path.join(program_dir, "morvalen.ini")
            self.assertEqual(result.output, f"morvalen: another run of {ini} is still asking; this one ends.\n")


def face_case(class_name, face_class):
    body = {"face_class": face_class}
    for s in SCENARIOS:
        body[f"test_{s.name}"] = (lambda s: lambda self: self.play(s))(s)
    return type(class_name, (ScenarioCase,), body)


from face_desktop import DesktopFace  # noqa: E402
from face_terminal import TerminalFace  # noqa: E402
from face_windows import WindowsFace  # noqa: E402

TerminalScenarios = face_case("TerminalScenarios", TerminalFace)
DesktopScenarios = face_case("DesktopScenarios", DesktopFace)
WindowsScenarios = face_case("WindowsScenarios", WindowsFace)


class TableTest(unittest.TestCase):
    """The table itself: every face difference gives its reason and names real fields."""

    def test_differences_are_explained(self):
        fields = set(scenarios.Scenario.__dataclass_fields__)
        for s in SCENARIOS:
            for face, d in s.differs.items():
                with self.subTest(s.name, face=face):
                    self.assertIn(face, ("terminal", "desktop", "windows"))
                    self.assertTrue(d.reason.strip())
                    self.assertLessEqual(set(d.fields), fields)

    def test_names_are_unique(self):
        names = [s.name for s in SCENARIOS]
        self.assertEqual(len(names), len(set(names)))
