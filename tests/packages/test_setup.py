"""The Windows packages: the per-user setup installed, reinstalled and removed silently under
Wine in a prefix of its own, and the portable zip."""

import glob
import json
import os
import shutil
import subprocess
import tempfile
import unittest
import xml.etree.ElementTree as ET
import zipfile

SETUP = os.environ.get("MORVALEN_SETUP", "")
ZIP = os.environ.get("MORVALEN_ZIP", "")
SAMPLE = os.environ.get("MORVALEN_SAMPLE", "")
RECORDER = os.environ.get("MORVALEN_SCHTASKS_RECORDER", "")
TASK_NS = {"t": "http://schemas.microsoft.com/windows/2004/02/mit/task"}
WINE = "/usr/lib/wine/wine64"
UNINSTALL_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Morvalen"
PLACE_KEY = r"HKCU\Software\Morvalen"  # where a reinstall finds the folder


def read(path):
    with open(path, "rb") as f:
        return f.read()


class SetupTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.prefix = tempfile.mkdtemp(prefix="morvalen-setup-")
        # No menu entries of this machine's own desktop for the shortcuts made in the prefix.
        cls.env = dict(os.environ, WINEPREFIX=cls.prefix, WINEDEBUG="-all",
                       WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d")
        cls.wine("wineboot", "-i")
        users = [d for d in glob.glob(os.path.join(cls.prefix, "drive_c", "users", "*"))
                 if os.path.basename(d) != "Public"]
        assert len(users) == 1, users
        cls.profile = users[0]
        cls.programs = os.path.join(cls.profile, "AppData", "Roaming", "Microsoft", "Windows",
                                    "Start Menu", "Programs")
        cls.instdir = os.path.join(cls.profile, "AppData", "Local", "Programs", "Morvalen")
        cls.win_instdir = "C:\\users\\%s\\AppData\\Local\\Programs\\Morvalen" % os.path.basename(users[0])

    @classmethod
    def tearDownClass(cls):
        subprocess.run(["wineserver", "-k"], env=cls.env, capture_output=True)
        shutil.rmtree(cls.prefix, ignore_errors=True)

    @classmethod
    def wine(cls, *args, check=True):
        """Runs a program in the prefix and waits until every process it started has ended
        (the uninstaller runs on from a copy of itself) and the registry is written."""
        result = subprocess.run([WINE, *args], env=cls.env, capture_output=True, timeout=120)
        subprocess.run(["wineserver", "-w"], env=cls.env, timeout=120)
        if check:
            assert result.returncode == 0, (args, result.returncode, result.stderr[-2000:])
        return result

    def registry(self, key):
        result = subprocess.run([WINE, "reg", "query", key], env=self.env,
                                capture_output=True, timeout=60)
        values = {}
        for line in result.stdout.decode("utf-8", "replace").splitlines():
            parts = line.strip().split(None, 2)
            if len(parts) == 3 and parts[1].startswith("REG_"):
                values[parts[0]] = parts[2]
        return values

    def shortcuts(self):
        return {
            "menu": os.path.join(self.programs, "Morvalen", "Morvalen.lnk"),
            "settings": os.path.join(self.programs, "Morvalen", "Morvalen settings.lnk"),
            # Wine spells the folder "StartUp"; Windows file names ignore case.
            "sign-in": os.path.join(self.programs, self.startup_folder(), "Morvalen.lnk"),
        }

    def tasks(self):
        """The tasks registered in the prefix: Wine keeps each as a file named after it."""
        folder = os.path.join(self.prefix, "drive_c", "windows", "system32", "tasks")
        return sorted(os.listdir(folder)) if os.path.isdir(folder) else []

    def startup_folder(self):
        return next(n for n in os.listdir(self.programs) if n.lower() == "startup")

    @staticmethod
    def points_at(link, name):
        data = read(link)
        return name.encode() in data or name.encode("utf-16-le") in data

    def test_install_reinstall_and_uninstall_keep_the_users_settings(self):
        if not SETUP or not os.path.exists(SETUP):
            self.fail("MORVALEN_SETUP must name the built setup")
        # A 64-bit setup (PE32+): a 32-bit one would "succeed" under this Wine and install nothing.
        image = read(SETUP)
        pe = int.from_bytes(image[0x3C:0x40], "little")
        self.assertEqual((image[pe:pe + 4], image[pe + 24:pe + 26]), (b"PE\0\0", b"\x0b\x02"))
        self.wine(SETUP, "/S")
        self.assertEqual(sorted(os.listdir(self.instdir)),
                         ["Uninstall.exe", "morvalen-tasks.exe", "morvalen.exe", "morvalen.ini",
                          "morvalen.sample.ini"])
        ini = os.path.join(self.instdir, "morvalen.ini")
        self.assertEqual(read(ini), read(SAMPLE))
        self.assertEqual(read(os.path.join(self.instdir, "morvalen.sample.ini")), read(SAMPLE))
        # The first sign-in after the setup asks nothing: the view finds the installed settings
        # with every example task not due and no problem.
        view = self.wine(os.path.join(self.instdir, "morvalen-tasks.exe"), "--json")
        doc = json.loads(view.stdout.decode("utf-8"))
        self.assertEqual(doc["status"], 0, doc)
        self.assertEqual(len(doc["tasks"]), 5)
        self.assertEqual([t for t in doc["tasks"] if t["due"]] + doc["problems"], [])

        links = self.shortcuts()
        for kind in ("menu", "settings"):
            self.assertTrue(os.path.isfile(links[kind]), kind)
        self.assertTrue(self.points_at(links["menu"], "morvalen-tasks.exe"))
        self.assertTrue(self.points_at(links["settings"], "morvalen.ini"))
        # The task of the user's own starts Morvalen at sign-in, so no shortcut does.
        self.assertFalse(os.path.exists(links["sign-in"]))
        tasks = self.tasks()
        self.assertEqual(len(tasks), 1, tasks)
        self.assertRegex(tasks[0], r"^Morvalen \(.+\)$")
        self.check_kept_task(tasks[0])

        self.assertEqual(self.registry(PLACE_KEY).get("(Default)"), self.win_instdir)
        entry = self.registry(UNINSTALL_KEY)
        self.assertEqual(entry.get("DisplayName"), "Morvalen")
        self.assertEqual(entry.get("DisplayVersion"), "1.0.0")
        self.assertEqual(entry.get("Publisher"), "The Morvalen developers")
        self.assertEqual(entry.get("InstallLocation"), self.win_instdir)
        self.assertEqual(entry.get("UninstallString"), '"%s\\Uninstall.exe"' % self.win_instdir)
        size_kb = int(entry.get("EstimatedSize", "0"), 16)
        files_kb = sum(os.path.getsize(os.path.join(self.instdir, n)) for n in os.listdir(self.instdir)) // 1024
        self.assertTrue(files_kb <= size_kb <= files_kb + 8, (size_kb, files_kb))

        # The user's own settings; the installed program runs on them (nothing is due).
        mine = "; my chores \u00e4\r\n[Off]\r\nDateType=none\r\nDateRemind=\r\n".encode("cp1252")
        with open(ini, "wb") as f:
            f.write(mine)
        run = self.wine(os.path.join(self.instdir, "morvalen.exe"), check=False)
        self.assertEqual(run.returncode, 0, run.stderr[-2000:])
        self.assertEqual(read(ini), mine)

        # A second install replaces the program but not the settings, and leaves one task.
        self.wine(SETUP, "/S")
        self.assertEqual(read(ini), mine)
        self.assertTrue(os.path.isfile(os.path.join(self.instdir, "morvalen.exe")))
        self.assertEqual(self.tasks(), tasks)
        # Without the hourly option: the sign-in shortcut, and the task is gone; with it again,
        # the other way round.
        self.wine(SETUP, "/S", "/NOHOURLY")
        self.assertEqual(self.tasks(), [])
        self.assertTrue(self.points_at(links["sign-in"], "morvalen.exe"))
        self.wine(SETUP, "/S")
        self.assertEqual(self.tasks(), tasks)
        self.assertFalse(os.path.exists(links["sign-in"]))

        self.wine(os.path.join(self.instdir, "Uninstall.exe"), "/S")
        self.assertEqual(os.listdir(self.instdir), ["morvalen.ini"])
        self.assertEqual(read(ini), mine)
        for kind, link in links.items():
            self.assertFalse(os.path.exists(link), kind)
        self.assertFalse(os.path.exists(os.path.join(self.programs, "Morvalen")))
        self.assertEqual(self.registry(UNINSTALL_KEY), {})
        self.assertEqual(self.registry(PLACE_KEY), {})
        self.assertEqual(self.tasks(), [])
        self.check_task_as_handed_over(tasks[0])

    def check_kept_task(self, name):
        """What Wine keeps of the registered task: its description and settings."""
        with open(os.path.join(self.prefix, "drive_c", "windows", "system32", "tasks", name), "rb") as f:
            kept = ET.fromstring(f.read().decode("utf-8-sig").split("-->", 1)[-1])
        self.assertEqual(kept.findtext("t:RegistrationInfo/t:Description", namespaces=TASK_NS),
                         "Morvalen asks about the chores that are due.")
        settings = {e.tag.split("}")[1]: e.text for e in kept.find("t:Settings", TASK_NS)}
        for key, value in (("MultipleInstancesPolicy", "IgnoreNew"), ("StartWhenAvailable", "true"),
                           ("DisallowStartIfOnBatteries", "false"), ("StopIfGoingOnBatteries", "false"),
                           ("ExecutionTimeLimit", "PT0S"), ("Enabled", "true")):
            self.assertEqual(settings.get(key), value, key)

    def check_task_as_handed_over(self, name):
        """The whole task as the setup hands it to schtasks (Wine drops the triggers, the
        principal and the action when it stores it): schtasks replaced by a recorder."""
        if not RECORDER or not os.path.exists(RECORDER):
            self.fail("MORVALEN_SCHTASKS_RECORDER must name the test's stand-in for schtasks")
        system32 = os.path.join(self.prefix, "drive_c", "windows", "system32")
        shutil.copy(RECORDER, os.path.join(system32, "schtasks.exe"))
        env, type(self).env = self.env, dict(self.env, WINEDLLOVERRIDES=self.env["WINEDLLOVERRIDES"] + ";schtasks.exe=n")
        try:
            self.wine(SETUP, "/S")
            self.wine(os.path.join(self.instdir, "Uninstall.exe"), "/S")
        finally:
            type(self).env = env
        drive = os.path.join(self.prefix, "drive_c")
        calls = [line.split("\t") for line in read(os.path.join(drive, "schtasks-calls.txt"))
                 .decode("utf-16-le").splitlines()]
        self.assertEqual([c[:4] for c in calls], [["/Delete", "/F", "/TN", name], ["/Create", "/F", "/TN", name],
                                                 ["/Delete", "/F", "/TN", name]])
        self.assertEqual(calls[1][4], "/XML")
        copies = sorted(n for n in os.listdir(drive) if n.startswith("schtasks-task-"))
        self.assertEqual(len(copies), 1, copies)
        data = read(os.path.join(drive, copies[0]))
        self.assertEqual(data[:2], b"\xff\xfe")  # UTF-16 LE, as its declaration says
        task = ET.fromstring(data.decode("utf-16"))
        ns = TASK_NS
        user = task.findtext("t:Principals/t:Principal/t:UserId", namespaces=ns)
        self.assertTrue(user)
        self.assertEqual(task.findtext("t:Principals/t:Principal/t:LogonType", namespaces=ns), "InteractiveToken")
        self.assertEqual(task.findtext("t:Principals/t:Principal/t:RunLevel", namespaces=ns), "LeastPrivilege")
        triggers = task.find("t:Triggers", ns)
        self.assertEqual([t.tag.split("}")[1] for t in triggers], ["LogonTrigger", "SessionStateChangeTrigger"])
        logon, unlock = triggers
        self.assertEqual(logon.findtext("t:UserId", namespaces=ns), user)
        self.assertEqual(logon.findtext("t:Repetition/t:Interval", namespaces=ns), "PT1H")
        self.assertEqual(logon.findtext("t:Repetition/t:StopAtDurationEnd", namespaces=ns), "false")
        self.assertIsNone(logon.find("t:Repetition/t:Duration", ns))  # hourly for as long as signed in
        self.assertEqual(unlock.findtext("t:StateChange", namespaces=ns), "SessionUnlock")
        self.assertEqual(unlock.findtext("t:UserId", namespaces=ns), user)
        self.assertEqual(task.findtext("t:Actions/t:Exec/t:Command", namespaces=ns),
                         '"%s\\morvalen.exe"' % self.win_instdir)
        self.assertEqual(self.tasks(), [])


class SetupFileTest(unittest.TestCase):
    def test_setup_carries_the_copyright_and_the_programs_icon(self):
        if not SETUP or not os.path.exists(SETUP):
            self.fail("MORVALEN_SETUP must name the built setup")
        with open(SETUP, "rb") as f:
            data = f.read()
        # The version resource, as Explorer shows it on the file's properties page.
        key = "LegalCopyright\0".encode("utf-16-le")
        value = "Copyright 2026 The Morvalen developers\0".encode("utf-16-le")
        at = data.find(key)
        self.assertNotEqual(at, -1, "no LegalCopyright in the setup's version resource")
        # The value follows its key, after the padding to the next four bytes.
        self.assertEqual(data[at + len(key):at + len(key) + 4 + len(value)].lstrip(b"\0")[:len(value)], value)
        # The setup's own icon is the program's: its 256-pixel image, stored as PNG.
        icon = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "dist", "icons",
                            "morvalen.ico")
        with open(icon, "rb") as f:
            ico = f.read()
        png = ico[ico.index(b"\x89PNG"):]
        self.assertTrue(png in data, "the setup's icon is not the program's")


class PortableZipTest(unittest.TestCase):
    def test_zip_holds_the_program_and_ready_settings(self):
        if not ZIP or not os.path.exists(ZIP):
            self.fail("MORVALEN_ZIP must name the built zip")
        with zipfile.ZipFile(ZIP) as z:
            names = sorted(z.namelist())
            top = os.path.basename(ZIP)[: -len(".zip")]
            self.assertEqual(names, [f"{top}/morvalen-tasks.exe", f"{top}/morvalen.exe",
                                     f"{top}/morvalen.ini", f"{top}/morvalen.sample.ini"])
            self.assertEqual(z.read(f"{top}/morvalen.ini"), read(SAMPLE))
            self.assertEqual(z.read(f"{top}/morvalen.exe")[:2], b"MZ")


if __name__ == "__main__":
    unittest.main()
