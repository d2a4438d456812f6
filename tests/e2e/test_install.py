"""The per-user install (cmake --install into a folder of the user's) and its autostart helper."""

import os
import shutil
import subprocess
import tempfile
import unittest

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
                    "morvalen.sample.ini"]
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
                self.assertEqual((status.returncode, status.stdout), (1, "off\n"))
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


if __name__ == "__main__":
    unittest.main()
