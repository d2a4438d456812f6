"""morvalen-tasks, the view of the chores, as scripts and panels use it (--list, --json) and
as a user asks it for help; its due decisions checked against what the run then asks."""

import json
import os
import shutil
import subprocess
import tempfile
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
