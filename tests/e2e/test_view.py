"""morvalen-tasks, the view of the chores, as scripts and panels use it (--list, --json) and
as a user asks it for help; its due decisions checked against what the run then asks."""

import json
import os
import shutil
import subprocess
import tempfile
import time
import unittest

from harness import MorvalenTestCase

TASKS_EXE = os.environ.get("MORVALEN_TASKS_EXE", "")
PAST = "2001-02-03"
FUTURE = "2099-01-01"
LONG = "echo " + "x" * 160

# name, settings file (None: there is none), exit status, tasks due, problem kinds
CASES = [
    ("none", None, 3, [], []),
    ("nothing due",
     f"[COMMON]\nNowText=jetzt\n[Plants]\nDateType=week\nDateTypeValue=2\nDateRemind={FUTURE}\n"
     "[Off]\nDateType=none\n[Once]\nDateType=once\nDateRemind=" + FUTURE + "\n", 0, [], []),
    ("some due",
     f"[Backup]\nDateType=week\nDateRemind={PAST}\n[Later]\nDateType=day\nDateRemind={FUTURE}\n"
     "[Hourly]\nDateType=hour\nDateTypeValue=3\n", 1, ["Backup", "Hourly"], []),
    ("missing entries",
     f"[A]\nDateType=day\nDateRemind={PAST}\n[B]\nTaskText=b\n", 2, ["A"], ["missing_entries"]),
    ("illegal DateType",
     f"[A]\nDateType=Day\nDateRemind={PAST}\n", 2, ["A"], ["illegal_date_type"]),
    ("antivirus without command or reference",
     "[Scan]\nDateType=day\nTaskType=antivirus\n", 2, [],
     ["missing_task_command", "missing_reference_file"]),
    ("reference not found",
     "[Scan]\nDateType=day\nTaskType=antivirus\nTaskCommand=true\nReferenceFile=nowhere.dat\n", 2,
     [], ["reference_not_found"]),
    ("command too long",
     f"[Copy]\nDateType=day\nDateRemind={FUTURE}\nTaskCommand={LONG}\n", 2, [], ["command_too_long"]),
    ("unreadable date",
     "[Odd]\nDateType=day\nDateRemind=someday\n", 2, ["Odd"], ["unreadable_date"]),
    ("section list too long",
     "".join(f"[{'S%03d' % i}{'x' * 40}]\nDateType=none\n" for i in range(60)), 2, [],
     ["section_list_too_long"]),
]

def window_rows(doc):
    """The rows the window shows for the tasks of a --json document, cell by cell."""
    return [[t["section"], t["text"], t["rhythm"], t["reminder"] or "-",
             "since " + t["since"] if t["due"] else "no", t["next"]] for t in doc["tasks"]]


WINDOW_HEADERS = ["Task", "Text", "Rhythm", "Reminder date", "Due now", "Next date if done now"]

TASK_FIELDS = {"section": str, "text": str, "date_type": str, "every": int, "rhythm": str,
               "reminder": str, "due": bool, "since": str, "next": str}
PROBLEM_FIELDS = {"kind": str, "section": str, "message": str, "hint": str}
TOP_FIELDS = {"settings": str, "exists": bool, "sample": str, "status": int, "asks": bool,
              "tasks": list, "problems": list}


class ViewTestCase(MorvalenTestCase):
    def setUp(self):
        super().setUp()
        if not TASKS_EXE or not os.path.exists(TASKS_EXE):
            self.fail("MORVALEN_TASKS_EXE must name the built view")
        self.tasks = os.path.join(self.dir, "morvalen-tasks")
        shutil.copy2(TASKS_EXE, self.tasks)

    def view(self, *args, exe=None):
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": self.cwd, "LC_ALL": "C.UTF-8"}
        return subprocess.run([exe or self.tasks, *args], cwd=self.cwd, env=env, capture_output=True,
                              text=True, timeout=20, stdin=subprocess.DEVNULL)

    def check_schema(self, doc):
        for fields, objects in ((TOP_FIELDS, [doc]), (TASK_FIELDS, doc["tasks"]),
                                (PROBLEM_FIELDS, doc["problems"])):
            for o in objects:
                self.assertEqual(set(o), set(fields), o)
                for key, kind in fields.items():
                    self.assertIsInstance(o[key], kind, (key, o))

    def asked_by_the_run(self):
        """The tasks the run asks about (each answered Cancel) and the other boxes' prompts."""
        session = self.start()
        asked, others = [], []
        while True:
            box = session.next_box()
            if box is None:
                break
            if box.title.startswith("Task ") and box.buttons == "[Yes/No/Cancel]":
                asked.append(box.title.split(": ", 1)[1])
                session.answer("c")
            else:
                others.append(box.prompt)
                session.answer("")
        self.assertEqual(session.exit_code, 0, session.output)
        return asked, others


class JsonAndRunTest(ViewTestCase):
    def test_each_settings_file_against_the_run(self):
        for name, ini, status, due, kinds in CASES:
            with self.subTest(name):
                if os.path.exists(self.ini):
                    os.remove(self.ini)
                if ini is not None:
                    self.write_ini(ini)
                before = self.read_ini() if ini is not None else None
                result = self.view("--json")
                self.assertEqual(result.returncode, status, result.stderr)
                doc = json.loads(result.stdout)
                self.check_schema(doc)
                self.assertEqual(doc["status"], status)
                self.assertEqual(doc["settings"], self.ini)
                self.assertEqual(doc["exists"], ini is not None)
                self.assertEqual([t["section"] for t in doc["tasks"] if t["due"]], due)
                self.assertEqual([p["kind"] for p in doc["problems"]], kinds)
                for p in doc["problems"]:
                    self.assertTrue(p["hint"], p)
                # The text table tells the same, with the same status.
                listed = self.view("--list")
                self.assertEqual(listed.returncode, status)
                for t in doc["tasks"]:
                    self.assertIn(t["section"], listed.stdout)
                for p in doc["problems"]:
                    self.assertIn(p["hint"], listed.stdout)
                if ini is None:
                    self.assertFalse(os.path.exists(self.ini))  # the view makes nothing
                    continue
                self.assertEqual(self.read_ini(), before)  # and writes nothing
                # What the run then asks is what the view said would be asked.
                asked, others = self.asked_by_the_run()
                self.assertEqual(asked, due if doc["asks"] else [])
                messages = [p["message"] for p in doc["problems"]]
                for prompt in others:
                    self.assertIn(prompt.rstrip("\n"), messages)

    def test_a_task_due_now_says_since_as_the_prompt_does(self):
        self.write_ini("[COMMON]\nNowText=jetzt\n[A]\nDateType=week\nDateTypeValue=2\n"
                       f"[B]\nDateType=day\nDateRemind={FUTURE}\n")
        doc = json.loads(self.view("--json").stdout)
        a, b = doc["tasks"]
        self.assertEqual((a["due"], a["since"], a["rhythm"], a["every"]), (True, "jetzt", "every 2 weeks", 2))
        self.assertEqual((b["due"], b["since"], b["rhythm"]), (False, "", "every day"))


class OptionsTest(ViewTestCase):
    def test_help_and_version_print_and_end(self):
        self.write_ini(f"[A]\nDateType=day\nDateRemind={PAST}\n")
        before = self.read_ini()
        for exe in (self.tasks, self.exe):
            for args, first in ((["--help"], "Usage: "), (["-h"], "Usage: "),
                                (["--version"], os.path.basename(exe))):
                with self.subTest(exe=os.path.basename(exe), args=args):
                    result = self.view(*args, exe=exe)
                    self.assertEqual(result.returncode, 0, result.stderr)
                    self.assertTrue(result.stdout.startswith(first), result.stdout)
                    self.assertIn(self.ini, result.stdout) if args != ["--version"] else None
                    self.assertEqual(result.stderr, "")
        self.assertEqual(self.read_ini(), before)
        self.assertEqual(self.view("--version", exe=self.exe).stdout.splitlines()[0], "morvalen V 1.0")
        # --help runs no reminder: in a terminal, not one box comes.
        session = self.start(["--help"])
        self.assertIsNone(session.next_box())
        self.assertIn("Usage: morvalen", session.output)

    def test_an_unknown_option_is_refused(self):
        result = self.view("--bogus")
        self.assertEqual(result.returncode, 64)
        self.assertEqual(result.stdout, "")
        self.assertIn("unknown option '--bogus'", result.stderr)


WIN_TASKS_EXE = os.environ.get("MORVALEN_WIN_TASKS_EXE", "")
WINE = shutil.which("wine64") or "/usr/lib/wine/wine64"


class WindowsJsonTest(unittest.TestCase):
    """The Windows build under Wine: the same table, the same answers."""

    def setUp(self):
        if not WIN_TASKS_EXE:
            self.skipTest("the Windows build's test (MORVALEN_WIN_TASKS_EXE) runs under Wine")
        self.dir = tempfile.mkdtemp(prefix="morvalen-view-win-")
        self.addCleanup(shutil.rmtree, self.dir, True)
        self.exe = os.path.join(self.dir, "morvalen-tasks.exe")
        shutil.copy2(WIN_TASKS_EXE, self.exe)
        self.ini = os.path.join(self.dir, "morvalen.ini")

    def view(self, *args):
        env = dict(os.environ, WINEDEBUG="-all")
        env.pop("DISPLAY", None)
        return subprocess.run([WINE, self.exe, *args], cwd=self.dir, env=env, capture_output=True,
                              timeout=120, stdin=subprocess.DEVNULL)

    def test_each_settings_file(self):
        for name, ini, status, due, kinds in CASES:
            with self.subTest(name):
                if os.path.exists(self.ini):
                    os.remove(self.ini)
                if ini is not None:
                    with open(self.ini, "wb") as f:
                        f.write(ini.replace("\n", "\r\n").encode())
                result = self.view("--json")
                self.assertEqual(result.returncode, status, result.stderr)
                doc = json.loads(result.stdout.decode("utf-8"))
                self.assertEqual(doc["status"], status)
                self.assertTrue(doc["settings"].lower().endswith("\\morvalen.ini"), doc["settings"])
                self.assertEqual([t["section"] for t in doc["tasks"] if t["due"]], due)
                self.assertEqual([p["kind"] for p in doc["problems"]], kinds)

    def test_version_and_unknown_option(self):
        result = self.view("--version")
        self.assertEqual(result.returncode, 0)
        self.assertTrue(result.stdout.decode().startswith("morvalen-tasks 1.0"), result.stdout)
        self.assertEqual(self.view("--bogus").returncode, 64)


WIN_EXE = os.environ.get("MORVALEN_WIN_EXE", "")
WIN_VIEW_READER = os.environ.get("MORVALEN_WIN_VIEW_READER", "")
WIN_SAMPLE = os.environ.get("MORVALEN_WIN_SAMPLE", "")


class WindowsWindowTest(unittest.TestCase):
    """The list-view window of the Windows build under Wine on Xvfb, read by the test-only
    reader (win32/view_reader.cpp) in the same prefix."""

    @classmethod
    def setUpClass(cls):
        if not WIN_TASKS_EXE:
            raise unittest.SkipTest("the Windows build's test runs under Wine")
        from harness import start_xvfb
        cls.xvfb, cls.display = start_xvfb("1280x800x24")

    @classmethod
    def tearDownClass(cls):
        cls.xvfb.terminate()
        cls.xvfb.wait(timeout=10)

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="morvalen-view-win-")
        self.addCleanup(shutil.rmtree, self.dir, True)
        for src, name in ((WIN_TASKS_EXE, "morvalen-tasks.exe"), (WIN_EXE, "morvalen.exe"),
                          (WIN_VIEW_READER, "view_reader.exe"), (WIN_SAMPLE, "morvalen.sample.ini")):
            shutil.copy2(src, os.path.join(self.dir, name))
        self.ini = os.path.join(self.dir, "morvalen.ini")
        self.env = dict(os.environ, WINEDEBUG="-all", DISPLAY=self.display)
        self.proc = None

    def tearDown(self):
        if self.proc and self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        self.kill_started_here()

    def kill_started_here(self):
        """Programs the view started for this test's files (Notepad for Create settings)."""
        mark = ("Z:" + self.dir.replace("/", "\\")).encode()
        for entry in os.listdir("/proc"):
            if entry.isdigit() and int(entry) != os.getpid():
                try:
                    with open(f"/proc/{entry}/cmdline", "rb") as f:
                        cmdline = f.read()
                except OSError:
                    continue
                if mark in cmdline and b"morvalen-tasks" not in cmdline:
                    try:
                        os.kill(int(entry), 9)
                    except ProcessLookupError:
                        pass

    def wine(self, *args, timeout=120):
        return subprocess.run([WINE, *args], cwd=self.dir, env=self.env, capture_output=True,
                              timeout=timeout, stdin=subprocess.DEVNULL)

    def start(self):
        # The prefix's server is up before the view and the reader start side by side: two
        # programs starting it at once can leave one of them waiting for good.
        self.wine(os.path.join(self.dir, "view_reader.exe"), "read", "0")
        self.proc = subprocess.Popen([WINE, os.path.join(self.dir, "morvalen-tasks.exe")], cwd=self.dir,
                                     env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)

    def read(self, until=lambda v: True):
        deadline = time.monotonic() + 120
        last = None
        while time.monotonic() < deadline:
            try:
                out = self.wine(os.path.join(self.dir, "view_reader.exe"), "read", "10000", timeout=30)
            except subprocess.TimeoutExpired:
                # A reader that started while Wine was still making the desktop of the
                # display can wait for good; a new one does not.
                continue
            last = json.loads(out.stdout.decode())
            if "none" not in last and until(last):
                return last
            time.sleep(0.2)
        raise AssertionError(f"no such window; last seen {last!r}")

    def press(self, name):
        self.assertEqual(self.wine(os.path.join(self.dir, "view_reader.exe"), "press", name).returncode, 0)

    def write(self, text):
        with open(self.ini, "wb") as f:
            f.write(text.replace("\n", "\r\n").encode())

    def test_rows_and_problems_against_json(self):
        for name, ini, status, due, kinds in CASES:
            if ini is None or name == "section list too long":
                continue
            with self.subTest(name):
                self.write(ini)
                doc = json.loads(self.wine(os.path.join(self.dir, "morvalen-tasks.exe"), "--json").stdout)
                self.start()
                view = self.read()
                self.assertEqual(view["title"], "Morvalen tasks")
                self.assertTrue(view["heading"].startswith("Settings: " + doc["settings"]), view["heading"])
                tasks = view["tables"]["Tasks"]
                self.assertEqual(tasks["headers"], WINDOW_HEADERS)
                self.assertEqual(tasks["rows"], window_rows(doc))
                self.assertEqual([r[0] for r in tasks["rows"] if r[4] != "no"], due)
                if kinds:
                    self.assertEqual([[r[0], r[2]] for r in view["tables"]["Problems"]["rows"]],
                                     [[p["section"] or "-", p["hint"]] for p in doc["problems"]])
                else:
                    self.assertNotIn("Problems", view["tables"])
                self.assertEqual(view["buttons"], [["Ask now", True], ["Edit settings", True],
                                                   ["Close", True]])
                self.press("Close")
                self.assertEqual(self.proc.wait(timeout=60), 0)

    def answer(self, button):
        out = self.wine(os.path.join(self.dir, "view_reader.exe"), "answer", button, "30000")
        return json.loads(out.stdout.decode())

    def test_ask_now_runs_the_run_and_shows_its_outcome(self):
        self.write(f"[Backup]\nDateType=week\nDateRemind={PAST}\n[Later]\nDateType=day\nDateRemind={FUTURE}\n")
        self.start()
        view = self.read()
        self.assertEqual([r[4] != "no" for r in view["tables"]["Tasks"]["rows"]], [True, False])
        self.press("Ask now")
        box = self.answer("No")
        self.assertEqual(box.get("title"), "Task 1/1: Backup")
        self.assertIn("has not been executed", self.answer("OK").get("text", ""))  # the notice of No
        view = self.read(lambda v: v["tables"]["Tasks"]["rows"][0][4] == "no")
        self.assertNotEqual(view["tables"]["Tasks"]["rows"][0][3], PAST)  # the run's new date
        self.press("Close")
        self.assertEqual(self.proc.wait(timeout=60), 0)

    def test_escape_closes_and_first_start_creates_the_settings(self):
        self.start()
        view = self.read()
        self.assertEqual(view["buttons"], [["Create settings", True], ["Close", True]])
        self.assertIn("There is no settings file yet", view["heading"])
        self.press("Create settings")
        view = self.read(lambda v: v["tables"]["Tasks"]["rows"])
        with open(self.ini, "rb") as f, open(WIN_SAMPLE, "rb") as s:
            self.assertEqual(f.read(), s.read())
        self.assertEqual([r[4] for r in view["tables"]["Tasks"]["rows"]], ["no"] * 5)
        # The keyboard: Escape, sent to the window's own X window, closes it.
        self.kill_started_here()  # the editor that Create settings opened
        focused = json.loads(self.wine(os.path.join(self.dir, "view_reader.exe"), "focus").stdout)
        self.assertTrue(focused["focused"], focused)
        subprocess.run(["xdotool", "windowfocus", "--sync", str(focused["xid"])], env=self.env, check=True,
                       timeout=10)
        subprocess.run(["xdotool", "key", "Escape"], env=self.env, check=True, timeout=10)
        self.assertEqual(self.proc.wait(timeout=60), 0)
