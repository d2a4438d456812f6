"""The window of morvalen-tasks on a desktop (Xvfb, a window manager, the accessibility bus):
its rows, problems and actions read through AT-SPI, over the same table of settings files as
--json, and what Ask now, Edit settings, Create settings and the keyboard do."""

import json
import os
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

from face_desktop import DesktopFace
from test_view import CASES, FUTURE, PAST, WINDOW_HEADERS, window_rows

EXE = os.environ.get("MORVALEN_EXE", "")
TASKS_EXE = os.environ.get("MORVALEN_TASKS_EXE", "")
GTK_MODULE = os.environ.get("MORVALEN_GTK_MODULE", "")
VIEW_MODULE = os.environ.get("MORVALEN_VIEW_MODULE", "")
SAMPLE = os.environ.get("MORVALEN_SAMPLE", "")
SCREENSHOTS = os.environ.get("MORVALEN_SCREENSHOTS") or None
TIMEOUT = 20


class ViewWindowTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        for var, path in (("MORVALEN_TASKS_EXE", TASKS_EXE), ("MORVALEN_VIEW_MODULE", VIEW_MODULE)):
            if not path or not os.path.exists(path):
                raise AssertionError(f"{var} must name the built file")
        cls.face = DesktopFace()
        ok, why = cls.face.available()
        if not ok:
            if os.environ.get("CI") == "true":
                raise AssertionError(f"the desktop face must run in CI: {why}")
            raise unittest.SkipTest(why)
        cls.face.start_round()

    @classmethod
    def tearDownClass(cls):
        cls.face.end_round()

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="morvalen-view-desktop-")
        self.addCleanup(shutil.rmtree, self.dir, True)
        os.chmod(self.dir, 0o755)
        for src, name in ((EXE, "morvalen"), (GTK_MODULE, "morvalen-gtk.so"),
                          (TASKS_EXE, "morvalen-tasks"), (VIEW_MODULE, "morvalen-tasks-gtk.so"),
                          (SAMPLE, "morvalen.sample.ini")):
            shutil.copy2(src, os.path.join(self.dir, name))
        self.ini = os.path.join(self.dir, "morvalen.ini")
        # A stand-in for the desktop's "open with": it notes what it was asked to open.
        self.bin = os.path.join(self.dir, "bin")
        os.mkdir(self.bin)
        self.opened = os.path.join(self.dir, "opened.txt")
        with open(os.path.join(self.bin, "xdg-open"), "w") as f:
            f.write(f'#!/bin/sh\nprintf "%s\\n" "$*" >> "{self.opened}"\n')
        os.chmod(os.path.join(self.bin, "xdg-open"), 0o755)
        self.proc = None

    def tearDown(self):
        if self.proc and self.proc.poll() is None:
            os.killpg(self.proc.pid, signal.SIGKILL)
            self.proc.wait()

    def start(self):
        env = dict(self.face.desktop_env(), HOME=self.dir, LC_ALL="C.UTF-8",
                   PATH=self.bin + ":" + os.environ.get("PATH", "/usr/bin:/bin"))
        self.proc = subprocess.Popen([os.path.join(self.dir, "morvalen-tasks")], cwd=self.dir, env=env,
                                     stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL, start_new_session=True)

    def view(self, until=lambda v: True):
        """The window as read through AT-SPI, once it is up, takes input and satisfies until."""
        deadline = time.monotonic() + TIMEOUT
        last = None
        while time.monotonic() < deadline:
            last = self.face.probe(op="view", pid=self.proc.pid)
            if last and last["buttons"] and all(b[3] for b in last["buttons"]) and until(last):
                return last
            time.sleep(0.1)
        raise AssertionError(f"no such window within {TIMEOUT}s; last seen: {last!r}")

    def click(self, view, name):
        button = [b for b in view["buttons"] if b[0] == name]
        self.assertEqual(len(button), 1, view["buttons"])
        self.face._x("mousemove", str(button[0][1]), str(button[0][2]), "click", "1")

    def ended(self):
        self.assertEqual(self.proc.wait(timeout=TIMEOUT), 0)

    def shot(self, name):
        if SCREENSHOTS:
            os.makedirs(SCREENSHOTS, exist_ok=True)
            subprocess.run(["import", "-window", "root", os.path.join(SCREENSHOTS, f"view-{name}.png")],
                           env=self.face.desktop_env(), check=True)

    def json(self):
        env = {"PATH": "/usr/bin:/bin", "HOME": self.dir, "LC_ALL": "C.UTF-8"}
        out = subprocess.run([os.path.join(self.dir, "morvalen-tasks"), "--json"], cwd=self.dir, env=env,
                             capture_output=True, text=True, timeout=TIMEOUT)
        return json.loads(out.stdout)

    def child_of(self, pid):
        deadline = time.monotonic() + TIMEOUT
        while time.monotonic() < deadline:
            for entry in os.listdir("/proc"):
                if entry.isdigit():
                    try:
                        with open(f"/proc/{entry}/stat") as f:
                            fields = f.read().rsplit(")", 1)[1].split()
                    except OSError:
                        continue
                    if int(fields[1]) == pid:
                        return int(entry)
            time.sleep(0.05)
        raise AssertionError("the run did not start")

    def box(self, pid):
        """The run's box once its buttons answer. The user clicked Ask now in the view, which
        keeps the keyboard: a box never takes it from the window last used, so the user
        gives it to the box (as a click on it would)."""
        deadline = time.monotonic() + TIMEOUT
        while time.monotonic() < deadline:
            for window in self.face._x("search", "--onlyvisible", "--pid", str(pid), check=False).split():
                self.face._x("windowactivate", window, check=False)
            box = self.face.probe(op="box", pid=pid)
            if box and box["buttons"] and box.get("alive", True):  # its buttons answer now
                return box
            time.sleep(0.1)
        raise AssertionError("the run showed no box")

    def test_rows_and_problems_over_the_table_of_settings_files(self):
        for name, ini, status, due, kinds in CASES:
            if ini is None:
                continue  # the first start has a test of its own
            with self.subTest(name):
                self.write(ini)
                doc = self.json()
                self.start()
                view = self.view()
                self.assertEqual(view["title"], "Morvalen tasks")
                tasks = view["tables"]["Tasks"]
                self.assertEqual(tasks["headers"], WINDOW_HEADERS)
                self.assertEqual(tasks["rows"], window_rows(doc))
                self.assertEqual([r[0] for r in tasks["rows"] if r[4] != "no"], due)
                if kinds:
                    problems = view["tables"]["Problems"]
                    self.assertEqual(problems["headers"], ["Task", "Problem", "What to write instead"])
                    self.assertEqual([[r[0], r[2]] for r in problems["rows"]],
                                     [[p["section"] or "-", p["hint"]] for p in doc["problems"]])
                else:
                    self.assertNotIn("Problems", view["tables"])
                self.assertIn(f"Settings: {self.ini}", view["labels"][0])
                self.assertEqual([b[0] for b in view["buttons"]], ["Ask now", "Edit settings", "Close"])
                self.shot(name.replace(" ", "-"))
                self.click(view, "Close")
                self.ended()

    def write(self, text):
        with open(self.ini, "w") as f:
            f.write(text)

    def test_ask_now_runs_the_run_and_shows_its_outcome(self):
        self.write(f"[Backup]\nDateType=week\nDateRemind={PAST}\n[Later]\nDateType=day\nDateRemind={FUTURE}\n")
        self.start()
        view = self.view()
        self.assertEqual([r[4] != "no" for r in view["tables"]["Tasks"]["rows"]], [True, False])
        self.click(view, "Ask now")
        run = self.child_of(self.proc.pid)
        box = self.box(run)
        self.assertEqual(box["title"], "Task 1/1: Backup")
        self.shot("ask-now")
        self.face.probe(op="press", pid=run, button="No")
        deadline = time.monotonic() + TIMEOUT
        while time.monotonic() < deadline:  # the notice of No, then the run ends
            box = self.face.probe(op="box", pid=run)
            if box and box["buttons"] and box.get("alive", True):
                self.face.probe(op="press", pid=run, button="OK")
                break
            time.sleep(0.1)
        view = self.view(lambda v: v["tables"]["Tasks"]["rows"][0][4] == "no")
        self.assertNotEqual(view["tables"]["Tasks"]["rows"][0][3], PAST)  # the run's new date
        self.face._x("key", "Escape")
        self.ended()

    def test_first_start_creates_the_settings_from_the_sample_and_opens_them(self):
        self.start()
        view = self.view()
        self.assertEqual([b[0] for b in view["buttons"]], ["Create settings", "Close"])
        self.assertIn("There is no settings file yet", view["labels"][0])
        self.assertIn(os.path.join(self.dir, "morvalen.sample.ini"), view["labels"][0])
        self.assertEqual(view["tables"]["Tasks"]["rows"], [])
        self.shot("first-start")
        self.click(view, "Create settings")
        view = self.view(lambda v: "Ask now" in [b[0] for b in v["buttons"]])
        with open(self.ini, "rb") as f, open(SAMPLE, "rb") as s:
            self.assertEqual(f.read(), s.read())
        with open(self.opened) as f:
            self.assertEqual(f.read(), self.ini + "\n")
        rows = view["tables"]["Tasks"]["rows"]
        self.assertEqual([r[0] for r in rows], ["Plants", "Backup", "Stretch", "Welcome", "Signatures"])
        self.assertEqual([r[4] for r in rows], ["no"] * 5)
        self.shot("sample")
        # The keyboard alone: the letter of Close (without Alt) ends the view.
        self.face._x("key", "c")
        self.ended()
        # The next start of Morvalen asks nothing.
        run = subprocess.run([os.path.join(self.dir, "morvalen")], cwd=self.dir, capture_output=True,
                             env={"PATH": "/usr/bin:/bin", "HOME": self.dir}, stdin=subprocess.DEVNULL,
                             timeout=TIMEOUT)
        self.assertEqual((run.returncode, run.stderr), (0, b""))

    def test_edit_settings_opens_the_file_and_never_writes_it(self):
        self.write("[A]\nDateType=day\n")
        before = os.stat(self.ini)
        self.start()
        view = self.view()
        self.click(view, "Edit settings")
        view = self.view()
        with open(self.opened) as f:
            self.assertEqual(f.read(), self.ini + "\n")
        self.click(view, "Close")
        self.ended()
        after = os.stat(self.ini)
        self.assertEqual((after.st_mtime_ns, after.st_size), (before.st_mtime_ns, before.st_size))
