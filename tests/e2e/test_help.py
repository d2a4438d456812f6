"""Starting the program: the help box, and the silent runs."""

import os
import subprocess

from harness import MorvalenTestCase, Session


def help_text(version, ini):
    return (f"{version}\n\nUtility for handling regularly tasks with given ini-settings.\n\n"
            "The application reads informations from the a file called morvalen.ini.\n"
            "This file is expected in the directory where the exe-file is.\n"
            f"For more info see instructions in {ini}.\n\n"
            "\u00a9 2026 The Morvalen developers")


class HelpTest(MorvalenTestCase):
    def test_question_mark_anywhere_shows_help_and_ends(self):
        self.write_ini("[Backup]\nDateType=day\n")  # due: still no prompt after the help
        for args in (["?"], ["/?"], ["-?"], ["x?y"], ["one", "two?"]):
            with self.subTest(args=args):
                boxes = self.run_program(["", ], args=args)
                self.assertEqual(len(boxes), 1)
                box = boxes[0]
                self.assertEqual(box.title, "ShowHelp")
                self.assertEqual(box.icon, "information")
                self.assertEqual(box.buttons, "[OK]")
                self.assertTrue(box.beeped)
                self.assertEqual(box.prompt, help_text("morvalen V 1.0", self.ini))

    def test_renamed_executable_shows_its_own_name(self):
        for name, version in (("reminder", "reminder"), ("MORVALEN", "MORVALEN V 1.0")):
            with self.subTest(name=name):
                exe = os.path.join(self.dir, name)
                os.link(self.exe, exe)
                session = Session(exe, ["?"], cwd=self.cwd)
                boxes = session.run([""])
                self.assertEqual(boxes[0].prompt, help_text(version, self.ini))

    def test_symlinked_executable_uses_the_real_program_directory(self):
        link = os.path.join(self.cwd, "morvalen-link")
        os.symlink(self.exe, link)
        boxes = Session(link, ["?"], cwd=self.cwd).run([""])
        self.assertIn(f"For more info see instructions in {self.ini}.", boxes[0].prompt)


class SilentRunTest(MorvalenTestCase):
    def test_without_settings_file_nothing_is_said(self):
        session = self.start()
        self.assertEqual(session.run([]), [])
        self.assertEqual(session.exit_code, 0)
        self.assertEqual(session.output, "")

    def test_nothing_due_says_nothing(self):
        self.write_ini("[COMMON]\n[Off]\nDateType=none\n[Later]\nDateType=day\nDateRemind=2099-01-01\n")
        session = self.start()
        self.assertEqual(session.run([]), [])
        self.assertEqual(session.output, "")
        self.assertEqual(session.exit_code, 0)

    def test_other_arguments_are_ignored(self):
        session = self.start(["--help", "/h"])
        self.assertEqual(session.run([]), [])
        self.assertEqual(session.exit_code, 0)
