"""Starting the program through a symbolic link (the rest of the start is in scenarios.py)."""

import os

from harness import MorvalenTestCase, Session
from scenarios import help_box


def help_text(version, ini):
    """The help box's text for the settings path ini (the desktop test reads it from here)."""
    return help_box(version).text.replace("{ini}", ini)


class SymlinkTest(MorvalenTestCase):
    def test_symlinked_executable_uses_the_real_program_directory(self):
        link = os.path.join(self.cwd, "morvalen-link")
        os.symlink(self.exe, link)
        boxes = Session(link, ["?"], cwd=self.cwd).run([""])
        self.assertIn(f"For more info see instructions in {self.ini}.", boxes[0].prompt)
