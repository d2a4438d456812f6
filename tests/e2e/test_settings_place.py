"""Where the settings file is found: beside the executable, else in the user's settings folder."""

import datetime
import os
import shutil
import tempfile

from harness import MorvalenTestCase, today


class SettingsPlaceTest(MorvalenTestCase):
    def setUp(self):
        super().setUp()
        self.home = tempfile.mkdtemp(prefix="morvalen-home-")
        self.xdg = tempfile.mkdtemp(prefix="morvalen-xdg-")

    def tearDown(self):
        shutil.rmtree(self.home, ignore_errors=True)
        shutil.rmtree(self.xdg, ignore_errors=True)
        super().tearDown()

    def put(self, path, text):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(text)

    def named_in_help(self, env):
        boxes = self.run_program([""], args=["?"], env=env)
        line = [l for l in boxes[0].prompt.split("\n") if l.startswith("For more info see")]
        return line[0][len("For more info see instructions in "):-1]

    def test_the_file_used_is_named_in_the_help(self):
        in_home = os.path.join(self.home, ".config", "morvalen", "morvalen.ini")
        in_xdg = os.path.join(self.xdg, "morvalen", "morvalen.ini")
        cases = [
            # (files present, XDG_CONFIG_HOME or None, the file expected)
            ((in_home,), None, in_home),
            ((in_home,), "", in_home),
            ((in_home, in_xdg), self.xdg, in_xdg),
            ((in_home, in_xdg), self.xdg + "/", in_xdg),
            ((in_home,), self.xdg, self.ini),  # XDG_CONFIG_HOME set: ~/.config is not looked at
            ((in_home, in_xdg), "relative/dir", in_home),  # a relative one is ignored
            ((self.ini, in_home, in_xdg), self.xdg, self.ini),
            ((), None, self.ini),
            ((), "locked", in_xdg),  # no file, and none can be made beside: the settings folder
        ]
        for present, xdg, expected in cases:
            with self.subTest(present=present, xdg=xdg):
                for path in (self.ini, in_home, in_xdg):
                    if os.path.exists(path):
                        os.remove(path)
                for path in present:
                    self.put(path, "[COMMON]\n")
                env = {"HOME": self.home}
                locked = xdg == "locked"
                if locked:
                    xdg = self.xdg
                    os.chmod(self.dir, 0o555)  # as an installed program's folder
                if xdg is not None:
                    env["XDG_CONFIG_HOME"] = xdg
                try:
                    self.assertEqual(self.named_in_help(env), expected)
                finally:
                    os.chmod(self.dir, 0o755)

    def test_answer_is_stored_in_the_users_settings_folder(self):
        ini = os.path.join(self.home, ".config", "morvalen", "morvalen.ini")
        self.put(ini, "[Backup]\nDateType=day\nDateRemind=01/02/2020\n")
        boxes = self.run_program(["n", ""], env={"HOME": self.home})
        self.assertEqual(boxes[0].title, "Task 1/1: Backup")
        tomorrow = (today() + datetime.timedelta(days=1)).isoformat()  # as Morvalen writes dates
        with open(ini) as f:
            self.assertEqual(f.read(), f"[Backup]\nDateType=day\nDateRemind={tomorrow}\n")
        self.assertFalse(os.path.exists(self.ini))
        self.assertEqual(self.run_program([], env={"HOME": self.home}), [])

    def test_without_settings_nothing_is_made(self):
        session = self.start(env={"HOME": self.home, "XDG_CONFIG_HOME": self.xdg})
        self.assertEqual(session.run([]), [])
        self.assertEqual(session.output, "")
        self.assertEqual(os.listdir(self.home), [])
        self.assertEqual(os.listdir(self.xdg), [])
        self.assertEqual(os.listdir(self.dir), ["morvalen"])
