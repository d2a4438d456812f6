"""The per-user install (cmake --install into a folder of the user's) and its autostart helper."""

import os
import shutil
import subprocess
import tempfile
import unittest

import user_units

BUILD_DIR = os.environ.get("MORVALEN_BUILD_DIR", "")
# GLib reads the desktop entry as a GNOME session does before starting it: the entry must
# load as an application, and its Exec line split into words (then %% undone in each) gives
# the program it starts.
SYSTEM_PYTHON = "/usr/bin/python3"  # Debian's, with python3-gi (scripts/install-deps.sh)
GLIB_PROGRAM = """
import sys, gi
gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib
info = Gio.DesktopAppInfo.new_from_filename(sys.argv[1])
assert info is not None, "not an application"
ok, argv = GLib.shell_parse_argv(info.get_commandline())
print(argv[0].replace("%%", "%"), end="")
"""


class PerUserInstallTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not BUILD_DIR:
            raise AssertionError("MORVALEN_BUILD_DIR must name the build tree")
        cls.base = tempfile.mkdtemp(prefix="morvalen-install-")
        cls.prefix = os.path.join(cls.base, "My Tools")
        cls.install()
        # The folder moved to a name that needs the quoting of a desktop entry (which CMake's
        # own install scripts cannot spell): the install is relocatable. No "%" here: GLib
        # looks for the program before it undoes the %% that the entry rightly holds.
        cls.moved = os.path.join(cls.base, 'my "tools" $HOME `x` back\\slash')
        shutil.copytree(cls.prefix, cls.moved, symlinks=True)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.base, ignore_errors=True)

    @classmethod
    def install(cls):
        result = subprocess.run(["cmake", "--install", BUILD_DIR, "--prefix", cls.prefix],
                                capture_output=True, text=True)
        assert result.returncode == 0, result.stdout + result.stderr

    def setUp(self):
        self.home = tempfile.mkdtemp(prefix="morvalen-home-")
        self.entry = os.path.join(self.home, ".config", "autostart", "morvalen.desktop")

    def tearDown(self):
        shutil.rmtree(self.home, ignore_errors=True)

    def autostart(self, *args, env=None, where=None):
        full = {"PATH": "/usr/bin:/bin", "HOME": self.home}
        full.update(env or {})
        return subprocess.run([os.path.join(where or self.prefix, "morvalen-autostart"), *args],
                              env=full, capture_output=True, text=True)

    def test_install_puts_everything_beside_the_executable_and_keeps_settings(self):
        expected = ["morvalen", "morvalen-autostart", "morvalen-tasks", "morvalen.ini",
                    "morvalen.sample.ini", "morvalen.service", "morvalen.timer"]
        if os.environ.get("MORVALEN_GTK_MODULE"):
            expected += ["morvalen-gtk.so", "morvalen-tasks-gtk.so"]
        self.assertEqual(sorted(os.listdir(self.prefix)), sorted(expected))
        # The icon, in the icon theme of the data folder the install lies in.
        self.assertTrue(os.path.isfile(os.path.join(self.base, "icons", "hicolor", "scalable", "apps",
                                                    "morvalen.svg")))
        ini = os.path.join(self.prefix, "morvalen.ini")
        with open(ini, "wb") as f:
            f.write(b"; mine\n[Off]\nDateType=none\n")
        self.install()
        with open(ini, "rb") as f:
            self.assertEqual(f.read(), b"; mine\n[Off]\nDateType=none\n")

    def test_on_writes_an_entry_that_starts_this_executable(self):
        result = self.autostart("on", where=self.moved)
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(self.entry) as f:
            text = f.read()
        for line in ("[Desktop Entry]", "Type=Application", "Hidden=false",
                     "X-GNOME-Autostart-enabled=true", "Icon=morvalen"):
            self.assertIn(line + "\n", text)
        valid = subprocess.run(["desktop-file-validate", self.entry], capture_output=True, text=True)
        self.assertEqual((valid.returncode, valid.stdout), (0, ""), valid.stderr)
        glib = subprocess.run([SYSTEM_PYTHON, "-c", GLIB_PROGRAM, self.entry],
                              capture_output=True, text=True)
        self.assertEqual(glib.stdout, os.path.join(self.moved, "morvalen"), glib.stderr)
        self.assertEqual(self.autostart("status").returncode, 0)

    def test_the_users_config_folder_is_honoured(self):
        xdg = os.path.join(self.home, "elsewhere")
        for value, place in ((xdg, xdg), ("relative", os.path.join(self.home, ".config"))):
            with self.subTest(XDG_CONFIG_HOME=value):
                self.assertEqual(self.autostart("on", env={"XDG_CONFIG_HOME": value}).returncode, 0)
                self.assertTrue(os.path.isfile(os.path.join(place, "autostart", "morvalen.desktop")))
                self.assertEqual(self.autostart("off", env={"XDG_CONFIG_HOME": value}).returncode, 0)
                self.assertFalse(os.path.exists(os.path.join(place, "autostart", "morvalen.desktop")))

    def test_status_honours_what_a_desktop_switched_off_and_on_switches_it_back(self):
        cases = [("Hidden=false", "Hidden=true"),
                 ("X-GNOME-Autostart-enabled=true", "X-GNOME-Autostart-enabled=false"),
                 ("X-GNOME-Autostart-enabled=true", "X-GNOME-Autostart-enabled = false")]
        for old, new in cases:
            with self.subTest(new=new):
                self.autostart("on")
                with open(self.entry) as f:
                    text = f.read()
                with open(self.entry, "w") as f:
                    f.write(text.replace(old, new))
                status = self.autostart("status")
                self.assertEqual((status.returncode, status.stdout.splitlines()[0]), (1, "sign-in: off"))
                self.assertEqual(self.autostart("on").returncode, 0)
                self.assertEqual(self.autostart("status").returncode, 0)

    def test_off_removes_the_entry_and_wrong_words_are_refused(self):
        self.autostart("on")
        self.assertEqual(self.autostart("off").returncode, 0)
        self.assertFalse(os.path.exists(self.entry))
        self.assertEqual(self.autostart("off").returncode, 0)
        self.assertEqual(self.autostart("status").returncode, 1)
        for args in ((), ("enable",), ("on", "off")):
            with self.subTest(args=args):
                self.assertEqual(self.autostart(*args).returncode, 2)
        self.assertFalse(os.path.exists(os.path.join(self.home, ".config", "autostart", "morvalen.desktop")))

    def test_on_refuses_paths_a_login_entry_cannot_hold(self):
        base = os.fsencode(self.base)
        for name in (b"ends in a line break\n", b"car\rriage", b"tab\there", b"latin1 \xe9t\xe9"):
            with self.subTest(name=name):
                where = os.path.join(base, name)
                shutil.copytree(os.fsencode(self.prefix), where, symlinks=True)
                try:
                    full = {"PATH": "/usr/bin:/bin", "HOME": self.home}
                    result = subprocess.run([os.path.join(where, b"morvalen-autostart"), "on"],
                                            env=full, capture_output=True)
                finally:
                    shutil.rmtree(where)
                self.assertEqual(result.returncode, 1, result.stdout)
                self.assertEqual(result.stdout, b"")
                self.assertIn(b"nothing written", result.stderr)
                self.assertFalse(os.path.exists(self.entry))
        # A name beyond ASCII in UTF-8 is fine.
        where = os.path.join(self.base, "T\u00e2ches \u2014 \u65e5\u672c")
        shutil.copytree(self.prefix, where, symlinks=True)
        try:
            self.assertEqual(self.autostart("on", where=where).returncode, 0)
            glib = subprocess.run([SYSTEM_PYTHON, "-c", GLIB_PROGRAM, self.entry],
                                  capture_output=True, text=True)
            self.assertEqual(glib.stdout, os.path.join(where, "morvalen"), glib.stderr)
        finally:
            shutil.rmtree(where)


class HourlyRunsTest(unittest.TestCase):
    """morvalen-autostart on --hourly, on, off and status, as nobody with a settings folder of
    its own, with systemd as the user's service manager and without."""

    @classmethod
    def setUpClass(cls):
        why = user_units.available()
        if why:
            raise unittest.SkipTest(why)
        if not BUILD_DIR:
            raise AssertionError("MORVALEN_BUILD_DIR must name the build tree")
        cls.base = tempfile.mkdtemp(prefix="morvalen-hourly-")
        os.chmod(cls.base, 0o755)
        # A folder name that systemd takes once quoted, %% undone.
        cls.folder = os.path.join(cls.base, "my tools $HOME `x` 100%")
        result = subprocess.run(["cmake", "--install", BUILD_DIR, "--prefix", cls.folder],
                                capture_output=True, text=True)
        assert result.returncode == 0, result.stdout + result.stderr
        # And one that systemd refuses to start a program from.
        cls.quoted = os.path.join(cls.base, 'my "tools"')
        shutil.copytree(cls.folder, cls.quoted, symlinks=True)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.base, ignore_errors=True)

    def setUp(self):
        self.user = user_units.UserHome()
        self.addCleanup(self.user.remove)
        self.wants = os.path.join(self.user.units, "graphical-session.target.wants", "morvalen.timer")

    def autostart(self, *args, systemd=True, folder=None):
        return self.user.run(os.path.join(folder or self.folder, "morvalen-autostart"), *args,
                             systemd=systemd)

    def entry_text(self):
        with open(self.user.entry) as f:
            return f.read()

    def our_units(self):
        if not os.path.isdir(self.user.units):
            return []
        return sorted(n for n in os.listdir(self.user.units) if n.startswith("morvalen"))

    def test_on_hourly_plain_on_and_off(self):
        entry, service = self.user.entry, os.path.join(self.user.units, "morvalen.service")
        timer = os.path.join(self.user.units, "morvalen.timer")
        on = self.autostart("on", "--hourly")
        self.assertEqual((on.returncode, on.stdout, on.stderr),
                         (0, f"Morvalen starts at every login and every hour: {entry}, morvalen.timer\n", ""))
        self.assertEqual(self.our_units(), ["morvalen.service", "morvalen.timer"])
        for unit in (service, timer):
            self.assertEqual(os.stat(unit).st_uid, user_units.NOBODY)
        # Enabled for the graphical session, as systemctl enables it.
        self.assertEqual(os.readlink(self.wants), timer)
        self.assertEqual(user_units.exec_start(service), [os.path.join(self.folder, "morvalen")])
        self.assertEqual(self.user.verify(service, timer), (0, ""))
        # Hourly on the calendar: every hour mark, an hour apart, whatever the day.
        calendar = subprocess.run(["systemd-analyze", "calendar", "--iterations=3",
                                   user_units.unit_value(timer, "OnCalendar")],
                                  capture_output=True, text=True, env={"TZ": "UTC", "PATH": "/usr/bin:/bin"})
        marks = [line.split("(in UTC): ")[-1] for line in calendar.stdout.splitlines()
                 if "(in UTC)" in line or "Next elapse" in line or "Iter." in line]
        self.assertEqual(len(marks), 3, calendar.stdout)
        self.assertTrue(all(m.rstrip().endswith(":00:00 UTC") for m in marks), marks)
        # The session that systemd runs starts Morvalen through the timer alone.
        self.assertIn("\nX-systemd-skip=true\n", self.entry_text())
        status = self.autostart("status")
        self.assertEqual((status.returncode, status.stdout),
                         (0, f"sign-in: on, {entry}\nhourly: on, morvalen.timer\n"))

        # Plain "on": at sign-in only.
        self.assertEqual(self.autostart("on").returncode, 0)
        self.assertFalse(os.path.lexists(self.wants))
        self.assertEqual(self.our_units(), [])
        self.assertNotIn("X-systemd-skip", self.entry_text())
        self.assertEqual(self.autostart("status").stdout, f"sign-in: on, {entry}\nhourly: off\n")

        self.assertEqual(self.autostart("on", "--hourly").returncode, 0)
        off = self.autostart("off")
        self.assertEqual((off.returncode, off.stdout), (0, "Morvalen no longer starts by itself.\n"))
        self.assertFalse(os.path.lexists(self.wants))
        self.assertEqual(self.our_units(), [])
        self.assertFalse(os.path.exists(entry))
        status = self.autostart("status")
        self.assertEqual((status.returncode, status.stdout), (1, "sign-in: off\nhourly: off\n"))

    def test_the_units_installed_beside_a_packaged_helper_are_enabled_as_they_are(self):
        # The package's layout: bin/ with the program and the helper, lib/systemd/user/ with
        # units whose ExecStart names that program; systemd finds them through XDG_DATA_DIRS.
        root = os.path.join(self.base, "packaged")
        bindir, unitdir = os.path.join(root, "bin"), os.path.join(root, "lib", "systemd", "user")
        os.makedirs(bindir, exist_ok=True)
        os.makedirs(unitdir, exist_ok=True)
        for name in ("morvalen", "morvalen-autostart"):
            shutil.copy2(os.path.join(self.folder, name), bindir)
        with open(os.path.join(self.folder, "morvalen.service")) as f:
            service = f.read().replace("ExecStart=/usr/bin/morvalen", "ExecStart=" + os.path.join(bindir, "morvalen"))
        with open(os.path.join(unitdir, "morvalen.service"), "w") as f:
            f.write(service)
        shutil.copy2(os.path.join(self.folder, "morvalen.timer"), unitdir)
        env = self.user.env(XDG_DATA_DIRS=os.path.join(root, "lib"))
        helper = os.path.join(bindir, "morvalen-autostart")
        on = self.user.run(helper, "on", "--hourly", env=env)
        self.assertEqual(on.returncode, 0, on.stderr)
        self.assertEqual(os.readlink(self.wants), os.path.join(unitdir, "morvalen.timer"))
        self.assertEqual(self.our_units(), [])  # nothing written: the package's units serve
        self.assertEqual(self.user.run(helper, "status", env=env).stdout.splitlines()[1],
                         "hourly: on, morvalen.timer")
        self.assertEqual(self.user.run(helper, "off", env=env).returncode, 0)
        self.assertFalse(os.path.lexists(self.wants))

    def test_what_cannot_be_turned_on_is_refused_and_left_alone(self):
        refused = self.autostart("on", "--hourly", folder=self.quoted)
        self.assertEqual(refused.returncode, 1)
        self.assertIn("systemd cannot start a program whose path holds a quote or a backslash",
                      refused.stderr)
        self.assertFalse(os.path.exists(self.user.entry))
        self.assertEqual(self.our_units(), [])
        # A unit of the user's own under our name stays, in on and in off.
        mine = "[Unit]\nDescription=mine\n"
        self.user.run("sh", "-c", 'mkdir -p "$1" && printf "$2" > "$1/morvalen.service"', "sh",
                      self.user.units, mine)
        for args in (("on", "--hourly"), ("off",)):
            with self.subTest(args=args):
                self.autostart(*args)
                with open(os.path.join(self.user.units, "morvalen.service")) as f:
                    self.assertEqual(f.read(), mine)
        self.assertEqual(self.autostart("on", "--hourly").returncode, 1)
        self.assertFalse(os.path.lexists(self.wants))
        for args in ((), ("on", "--daily"), ("--hourly",), ("off", "--hourly")):
            with self.subTest(args=args):
                self.assertEqual(self.autostart(*args).returncode, 2)

    def test_without_systemd_the_sign_in_entry_alone(self):
        entry = self.user.entry
        on = self.autostart("on", "--hourly", systemd=False)
        self.assertEqual((on.returncode, on.stdout),
                         (0, f"Morvalen starts at every login: {entry}\n"
                             "No hourly runs: systemd is not your service manager here.\n"))
        self.assertNotIn("X-systemd-skip", self.entry_text())
        self.assertFalse(os.path.exists(self.user.units))
        status = self.autostart("status", systemd=False)
        self.assertEqual((status.returncode, status.stdout),
                         (0, f"sign-in: on, {entry}\n"
                             "hourly: not available, systemd is not your service manager here\n"))
        self.assertEqual(self.autostart("off", systemd=False).returncode, 0)
        self.assertFalse(os.path.exists(entry))
        self.assertEqual(self.autostart("status", systemd=False).returncode, 1)


if __name__ == "__main__":
    unittest.main()
