"""A scheduled run: the command line of the service that morvalen-autostart on --hourly
turns on, run as a user service is run (as nobody, standard input from /dev/null, output
to the journal's pipe, the manager's environment, in the home folder), without the
session's display and with it."""

import datetime
import os
import re
import shutil
import subprocess
import tempfile
import unittest

import user_units
from face_desktop import DesktopFace

BUILD_DIR = os.environ.get("MORVALEN_BUILD_DIR", "")
face = DesktopFace()


def setUpModule():
    why = user_units.available()
    if why:
        raise unittest.SkipTest(why)
    ok, why = face.available()
    if not ok:
        raise RuntimeError(f"the desktop face must run in CI: {why}")
    face.start_round()


def tearDownModule():
    face.end_round()


class ScheduledRunTest(unittest.TestCase):
    def setUp(self):
        self.user = user_units.UserHome()
        self.addCleanup(self.user.remove)
        base = tempfile.mkdtemp(prefix="morvalen-scheduled-")
        self.addCleanup(shutil.rmtree, base, True)
        os.chmod(base, 0o755)
        # The user's own per-user install, with settings the user writes.
        self.folder = os.path.join(base, "morvalen")
        result = subprocess.run(["cmake", "--install", BUILD_DIR, "--prefix", self.folder],
                                capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        for top, dirs, names in os.walk(self.folder):
            for name in [top, *(os.path.join(top, n) for n in dirs + names)]:
                os.chown(name, user_units.NOBODY, user_units.NOBODY)
        self.ini = os.path.join(self.folder, "morvalen.ini")
        on = self.user.run(os.path.join(self.folder, "morvalen-autostart"), "on", "--hourly")
        self.assertEqual(on.returncode, 0, on.stderr)
        self.command = user_units.exec_start(os.path.join(self.user.units, "morvalen.service"))
        self.assertEqual(self.command, [os.path.join(self.folder, "morvalen")])

    def write_ini(self, text):
        with open(self.ini, "w") as f:
            f.write(text)
        os.chown(self.ini, user_units.NOBODY, user_units.NOBODY)

    def read_ini(self):
        with open(self.ini) as f:
            return f.read()

    def service_env(self, **session):
        """What the user manager hands a service: its own environment (plus, once a desktop
        session imported them, the session's display and bus) and the service's variables."""
        return {"HOME": self.user.home, "USER": "nobody", "LOGNAME": "nobody", "SHELL": "/usr/sbin/nologin",
                "PATH": "/usr/local/bin:/usr/bin:/bin", "LANG": "C.UTF-8",
                "XDG_RUNTIME_DIR": self.user.runtime, "XDG_CONFIG_HOME": self.user.config,
                "INVOCATION_ID": "4f1e0c8b9d2a4e7f8a6b5c4d3e2f1a0b", "MANAGERPID": str(os.getpid()),
                "JOURNAL_STREAM": "8:12345", **session}

    def run_service(self):
        result = subprocess.run([*user_units.AS_NOBODY, *self.command], env=self.service_env(),
                                cwd=self.user.home, stdin=subprocess.DEVNULL, capture_output=True,
                                text=True, timeout=30)
        return result.returncode, result.stdout, result.stderr

    def test_without_the_sessions_display_nothing_is_asked_or_written(self):
        listing = sorted(os.listdir(self.folder))
        cases = [
            ("nothing due", "[Later]\nDateType=day\nDateRemind=2999-01-01\n", ""),
            ("an hour task due", "[Stretch]\nDateType=hour\nDateTypeValue=1\nDateRemind=2020-01-02 10:00\n",
             f"morvalen: 1 task due in {self.ini} (Stretch), but no display and no terminal to ask in:"
             " left as they are.\n"),
        ]
        for name, text, logged in cases:
            with self.subTest(name):
                self.write_ini(text)
                self.assertEqual(self.run_service(), (0, "", logged))
                self.assertEqual(self.read_ini(), text)
                self.assertEqual(sorted(os.listdir(self.folder)), listing)

    def test_with_the_sessions_display_a_due_hour_task_is_asked(self):
        text = "[Stretch]\nDateType=hour\nDateTypeValue=1\nDateRemind=2020-01-02 10:00\n"
        self.write_ini(text)
        env = self.service_env()
        result = face.run(self.folder, ["no", "ok"], env=env, user=user_units.NOBODY, cwd=self.user.home)
        self.assertEqual(result.exit_code, 0, result.output)
        self.assertEqual([b.title for b in result.boxes], ["Task 1/1: Stretch", "morvalen"])
        next_date = re.search(r"Next date:\t([^\n]*)", result.boxes[0].text).group(1)
        soon = datetime.datetime.now() + datetime.timedelta(hours=1)
        self.assertLess(abs(datetime.datetime.strptime(next_date, "%Y-%m-%d %H:%M") - soon),
                        datetime.timedelta(minutes=2))
        self.assertEqual(self.read_ini(), text.replace("2020-01-02 10:00", next_date))


if __name__ == "__main__":
    unittest.main()
