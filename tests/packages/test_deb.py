"""The Debian package: lintian's verdict, and a user's life with it.

The package is installed with dpkg into a throw-away root (its own dpkg database, so that
nothing on this machine changes and parallel runs do not meet), used by an unprivileged
user whose settings live in ~/.config/morvalen/, and removed again with dpkg -r.
"""

import json
import os
import re
import shutil
import stat
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "e2e"))
from face_desktop import DesktopFace  # noqa: E402
from harness import Session  # noqa: E402
import user_units  # noqa: E402

DEB = os.environ.get("MORVALEN_DEB", "")
WITH_GTK = os.environ.get("MORVALEN_WITH_GTK") == "1"  # the build has the desktop dialogs
MODULE = "/usr/lib/morvalen/morvalen-gtk.so"
VIEW_MODULE = "/usr/lib/morvalen/morvalen-tasks-gtk.so"
ICON = "/usr/share/icons/hicolor/scalable/apps/morvalen.svg"
METAINFO = "/usr/share/metainfo/example.c_seed_ba68ba58.Morvalen.metainfo.xml"
SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
USER = 65534  # nobody: no home of its own, no rights in the package's folders


def root_cmd(*cmd):
    """A command that needs root, through sudo when the tests run as a user."""
    return list(cmd) if os.geteuid() == 0 else ["sudo", "-n", *cmd]


def control_field(name):
    out = subprocess.run(["dpkg-deb", "-f", DEB, name], capture_output=True, text=True, check=True)
    return out.stdout.strip()


class PackageTestCase(unittest.TestCase):
    def setUp(self):
        if not DEB or not os.path.exists(DEB):
            self.fail("MORVALEN_DEB must name the built package")


class LintianTest(PackageTestCase):
    def test_lintian_finds_no_error_and_no_warning(self):
        # Warnings fail too: every tag left is an info tag, listed here for the log.
        result = subprocess.run(
            ["lintian", "--fail-on", "error,warning", "--display-info", "--no-cfg", DEB],
            capture_output=True, text=True)
        print(result.stdout, end="")
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)


class DataFilesTest(PackageTestCase):
    """The files a desktop and a software centre read: valid, and naming the icon the package
    puts into the icon theme."""

    def test_menu_entry_metainfo_and_icon(self):
        root = tempfile.mkdtemp(prefix="morvalen-deb-")
        self.addCleanup(shutil.rmtree, root, True)
        subprocess.run(["dpkg-deb", "-x", DEB, root], check=True)
        entry = os.path.join(root, "usr/share/applications/morvalen.desktop")
        for cmd in (["desktop-file-validate", entry],
                    ["appstreamcli", "validate", "--no-net", os.path.join(root, METAINFO.lstrip("/"))]):
            with self.subTest(cmd[0]):
                result = subprocess.run(cmd, capture_output=True, text=True)
                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                self.assertNotRegex(result.stdout, r"(?m)^[EW]: ")
        with open(entry) as f:
            self.assertIn("\nIcon=morvalen\n", f.read())
        with open(os.path.join(root, ICON.lstrip("/")), "rb") as packaged, \
                open(os.path.join(SOURCE, "dist", "icons", "morvalen.svg"), "rb") as drawn:
            self.assertEqual(packaged.read(), drawn.read())


class ControlTest(PackageTestCase):
    def test_depends_come_from_the_binaries_and_gtk_is_only_recommended(self):
        depends = control_field("Depends")
        self.assertRegex(depends, r"(^|, )libc6 \(>= [0-9.]+\)")
        self.assertNotIn("gtk", depends)
        if WITH_GTK:
            self.assertRegex(control_field("Recommends"), r"(^|, )libgtk-3-0 \(>= [0-9.]+\)")
        self.assertEqual(control_field("Package"), "morvalen")
        self.assertEqual(control_field("Section"), "utils")
        description = control_field("Description")
        self.assertGreater(len(description.splitlines()), 3, description)


class InstalledPackageTest(PackageTestCase):
    """Install, use as a user, remove: one story, in order."""

    def setUp(self):
        super().setUp()
        self.root = tempfile.mkdtemp(prefix="morvalen-root-")
        os.chmod(self.root, 0o755)
        admin = os.path.join(self.root, "var", "lib", "dpkg")
        for sub in ("info", "updates"):
            os.makedirs(os.path.join(admin, sub))
        open(os.path.join(admin, "status"), "w").close()
        self.home = tempfile.mkdtemp(prefix="morvalen-home-")
        os.chmod(self.home, 0o700)
        if os.geteuid() == 0:
            os.chown(self.home, USER, USER)
        self.user = USER if os.geteuid() == 0 else None
        self.cwd = self.home

    def tearDown(self):
        shutil.rmtree(self.root, ignore_errors=True)
        shutil.rmtree(self.home, ignore_errors=True)

    def dpkg(self, *args):
        # The empty root has no libc6 package; the libraries are this machine's.
        result = subprocess.run(root_cmd("dpkg", f"--root={self.root}", "--force-depends", *args),
                                capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        return result.stdout

    def path(self, packaged):
        return os.path.join(self.root, packaged.lstrip("/"))

    def as_user(self, *cmd, **kw):
        prefix = []
        if self.user is not None:
            prefix = ["setpriv", f"--reuid={USER}", f"--regid={USER}", "--clear-groups"]
        env = {"PATH": "/usr/bin:/bin", "HOME": self.home, "LC_ALL": "C.UTF-8"}
        return subprocess.run([*prefix, *cmd], env=env, cwd=self.home, capture_output=True,
                              text=True, **kw)

    def session(self, args=()):
        return Session(self.path("/usr/bin/morvalen"), args, env={"HOME": self.home},
                       cwd=self.home, user=self.user)

    def first_start_through_the_view(self, ini):
        """The packaged view on a desktop (Xvfb, a window manager, the user's own session bus),
        read through AT-SPI: it offers to create the settings, makes them from the packaged
        sample where Morvalen reads them and opens them with the desktop's opener."""
        face = DesktopFace()
        face.start_round()
        self.addCleanup(face.end_round)
        # A stand-in for the desktop's "open with", noting what it was asked to open.
        tools = os.path.join(self.home, "bin")
        opened = os.path.join(self.home, "opened.txt")
        os.mkdir(tools)
        with open(os.path.join(tools, "xdg-open"), "w") as f:
            f.write(f'#!/bin/sh\nprintf "%s\\n" "$*" >> "{opened}"\n')
        os.chmod(os.path.join(tools, "xdg-open"), 0o755)
        if self.user is not None:
            os.chown(tools, USER, USER)
        bus = face._bus(self.user)
        env = {"PATH": tools + ":/usr/bin:/bin", "HOME": self.home, "LC_ALL": "C.UTF-8",
               "DISPLAY": face.display, "DBUS_SESSION_BUS_ADDRESS": bus.address}
        prefix = [] if self.user is None else ["setpriv", f"--reuid={USER}", f"--regid={USER}",
                                               "--clear-groups"]
        proc = subprocess.Popen([*prefix, self.path("/usr/bin/morvalen-tasks")], env=env, cwd=self.home,
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL, start_new_session=True)
        self.addCleanup(lambda: proc.poll() is None and (proc.kill(), proc.wait()))

        def view(until):
            deadline = time.monotonic() + 20
            last = None
            while time.monotonic() < deadline:
                last = bus.ask(op="view", pid=proc.pid)
                if last and last["buttons"] and all(b[3] for b in last["buttons"]) and until(last):
                    return last
                time.sleep(0.1)
            raise AssertionError(f"the view did not show: {last!r}")

        def click(shown, name):
            button = [b for b in shown["buttons"] if b[0] == name][0]
            face._x("mousemove", str(button[1]), str(button[2]), "click", "1")

        sample = self.path("/usr/share/morvalen/morvalen.sample.ini")
        shown = view(lambda v: True)
        self.assertEqual([b[0] for b in shown["buttons"]], ["Create settings", "Close"])
        self.assertIn(f"makes {ini} from the sample {sample}", shown["labels"][0])
        click(shown, "Create settings")
        shown = view(lambda v: "Ask now" in [b[0] for b in v["buttons"]])
        self.assertEqual([r[0] for r in shown["tables"]["Tasks"]["rows"]],
                         ["Plants", "Backup", "Stretch", "Welcome", "Signatures"])
        with open(ini, "rb") as f, open(sample, "rb") as s:
            self.assertEqual(f.read(), s.read())
        self.assertEqual(os.stat(ini).st_uid, os.stat(self.home).st_uid)
        with open(opened) as f:
            self.assertEqual(f.read(), ini + "\n")
        click(shown, "Close")
        self.assertEqual(proc.wait(timeout=20), 0)

    def ini_values(self, path):
        values, section = {}, None
        with open(path) as f:
            for line in f:
                line = line.strip()
                if line.startswith("[") and line.endswith("]"):
                    section = line[1:-1]
                elif "=" in line and not line.startswith(";") and section:
                    key, _, value = line.partition("=")
                    values[(section, key)] = value
        return values

    def check_hourly_runs(self, autostart):
        """The packaged units start the packaged program; turned on for a user, they pass
        systemd's checks (here as copies naming the program in the throw-away root)."""
        unit_dir = self.path("/usr/lib/systemd/user")
        self.assertEqual(user_units.unit_value(os.path.join(unit_dir, "morvalen.service"), "ExecStart"),
                         "/usr/bin/morvalen")
        why = user_units.available()
        if why:
            print(f"hourly runs not tried: {why}")
            return
        user = user_units.UserHome()
        try:
            on = user.run(autostart, "on", "--hourly")
            self.assertEqual(on.returncode, 0, on.stderr)
            written = [os.path.join(user.units, n) for n in ("morvalen.service", "morvalen.timer")]
            self.assertEqual(user_units.exec_start(written[0]), [self.path("/usr/bin/morvalen")])
            self.assertEqual(user.verify(*written), (0, ""))
            with open(written[1]) as mine, open(os.path.join(unit_dir, "morvalen.timer")) as packaged:
                self.assertEqual(mine.read().split("\n", 1)[1], packaged.read())
            self.assertEqual(user.run(autostart, "status").stdout.splitlines()[1], "hourly: on, morvalen.timer")
            self.assertEqual(user.run(autostart, "off").returncode, 0)
            self.assertFalse(os.path.exists(written[0]))
        finally:
            user.remove()

    def test_install_use_and_remove(self):
        self.dpkg("-i", DEB)
        installed = [p for p in self.dpkg("-L", "morvalen").splitlines() if p and p != "/."]
        files = [p for p in installed if not os.path.isdir(self.path(p))]
        self.assertEqual(sorted(files), sorted([
            "/usr/bin/morvalen",
            "/usr/bin/morvalen-autostart",
            "/usr/bin/morvalen-tasks",
            "/usr/lib/systemd/user/morvalen.service",
            "/usr/lib/systemd/user/morvalen.timer",
            "/usr/share/applications/morvalen.desktop",
            ICON,
            METAINFO,
            "/usr/share/doc/morvalen/changelog.gz",
            "/usr/share/doc/morvalen/copyright",
            "/usr/share/man/man1/morvalen-autostart.1.gz",
            "/usr/share/man/man1/morvalen.1.gz",
            "/usr/share/man/man1/morvalen-tasks.1.gz",
            "/usr/share/man/man5/morvalen.ini.5.gz",
            "/usr/share/morvalen/morvalen.sample.ini",
        ] + ([MODULE, VIEW_MODULE] if WITH_GTK else [])))
        for p in files:
            st = os.stat(self.path(p))
            self.assertEqual((st.st_uid, st.st_gid), (0, 0), p)
            self.assertFalse(st.st_mode & (stat.S_IWGRP | stat.S_IWOTH), p)
        self.assertFalse(any(p.startswith("/etc/") for p in installed), installed)

        # Without settings the program says nothing and makes nothing.
        session = self.session()
        self.assertEqual(session.run([]), [])
        self.assertEqual(session.exit_code, 0)
        self.assertEqual(os.listdir(self.home), [])

        # The user takes the sample as their own settings: through the menu entry's view on a
        # desktop, else by hand.
        config = os.path.join(self.home, ".config", "morvalen")
        ini = os.path.join(config, "morvalen.ini")
        if WITH_GTK:
            self.first_start_through_the_view(ini)
        else:
            result = self.as_user("sh", "-c", 'mkdir -p "$1" && cp "$2" "$1/morvalen.ini"', "sh",
                                  config, self.path("/usr/share/morvalen/morvalen.sample.ini"))
            self.assertEqual(result.returncode, 0, result.stderr)

        boxes = self.session(["?"]).run([""])
        sample = self.path("/usr/share/morvalen/morvalen.sample.ini")
        self.assertIn(f"For more info see instructions in {sample}.\nYour settings file: {ini}\n",
                      boxes[0].prompt)
        if WITH_GTK:
            # The packaged executable finds the packaged dialog module when it has a box to
            # show (here on a display that is not there, so the box falls back and is logged).
            run = self.as_user("env", "LD_DEBUG=files", "DISPLAY=:64999",
                               self.path("/usr/bin/morvalen"), "?", stdin=subprocess.DEVNULL)
            # It is loaded by its path with the links and ".." resolved, the path whose
            # owners and modes it checked.
            self.assertIn(f"file={os.path.realpath(self.path('/usr/lib/morvalen/morvalen-gtk.so'))} ",
                          run.stderr)

        # The menu entry opens the view, which finds its packaged window module.
        with open(self.path("/usr/share/applications/morvalen.desktop")) as f:
            self.assertIn("\nExec=morvalen-tasks\n", f.read())
        if WITH_GTK:
            run = self.as_user("env", "LD_DEBUG=files", "DISPLAY=:64999",
                               self.path("/usr/bin/morvalen-tasks"), stdin=subprocess.DEVNULL)
            self.assertIn(f"file={os.path.realpath(self.path(VIEW_MODULE))} ", run.stderr)

        # The first start after taking the sample asks nothing the user did not set up, and
        # the view agrees: five example tasks, none due, no problem.
        session = self.session()
        self.assertEqual(session.run([]), [])
        self.assertEqual(session.exit_code, 0, session.output)
        view = self.as_user(self.path("/usr/bin/morvalen-tasks"), "--json")
        self.assertEqual(view.returncode, 0, view.stderr)
        doc = json.loads(view.stdout)
        self.assertEqual((doc["settings"], doc["sample"]), (ini, sample))
        self.assertEqual([t["section"] for t in doc["tasks"]],
                         ["Plants", "Backup", "Stretch", "Welcome", "Signatures"])
        self.assertEqual([t for t in doc["tasks"] if t["due"]] + doc["problems"], [])

        # Switched on by emptying a date, a reminder is asked; No moves it to its next date.
        with open(ini) as f:
            text = f.read()
        with open(ini, "w") as f:
            f.write(text.replace("TaskText=Water the plants\nDateRemind=2100-01-01",
                                 "TaskText=Water the plants\nDateRemind="))
        session = self.session()
        boxes = session.run(["n", ""])
        self.assertEqual(session.exit_code, 0, session.output)
        self.assertEqual(boxes[0].title, "Task 1/1: Plants")
        match = re.fullmatch(r".* has not been executed, next date is (.*)\.", boxes[1].prompt)
        self.assertIsNotNone(match, boxes[1].prompt)
        self.assertEqual(self.ini_values(ini)[("Plants", "DateRemind")], match.group(1))
        self.assertEqual(os.stat(ini).st_uid, os.stat(self.home).st_uid)
        # The dates are remembered: nothing is due on the next start.
        self.assertEqual(self.session().run([]), [])

        # Autostart for this user alone, pointing at the packaged executable.
        entry = os.path.join(self.home, ".config", "autostart", "morvalen.desktop")
        autostart = self.path("/usr/bin/morvalen-autostart")
        self.assertEqual(self.as_user(autostart, "on").returncode, 0)
        with open(entry) as f:
            self.assertIn(f'\nExec="{self.path("/usr/bin/morvalen")}"\n', f.read())
        self.assertEqual(self.as_user(autostart, "off").returncode, 0)
        self.assertFalse(os.path.exists(entry))
        self.check_hourly_runs(autostart)

        # Removing the package takes every file it brought, and only those.
        self.dpkg("-r", "morvalen")
        left = []
        for top, dirs, names in os.walk(self.root):
            if top == self.root:
                dirs.remove("var")  # dpkg's own database
            left += [os.path.join(top, n) for n in dirs + names]
        self.assertEqual(left, [])
        self.assertTrue(os.path.exists(ini), "the user's settings stay")


if __name__ == "__main__":
    unittest.main()
